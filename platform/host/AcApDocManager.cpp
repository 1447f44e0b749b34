// AcApDocManager.cpp: documents, locks, queues, and the host's open, switch, close and save
// sequences with their notifications (order in AcApDocManager.h).
#include "platform/host/AcApDocManager.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/DrawingStop.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcadFrame.h"
#include "platform/host/AutosaveCopies.h"
#include "platform/host/EndSignals.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/win32/resources.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/path_map.h"

namespace vt::host {
AcDbDatabaseReactor* NewModificationReactor();
} // namespace vt::host

using namespace vt::host;

// ---- documents ---------------------------------------------------------------------------------

AcApDocument::AcApDocument(std::unique_ptr<AcDbDatabase> db)
    : m_db(std::move(db)), m_modReactor(NewModificationReactor()), m_statusBar(std::make_unique<AcApStatusBar>())
{
    m_db->addReactor(m_modReactor.get());
}

AcApDocument::~AcApDocument()
{
    if (m_db) m_db->removeReactor(m_modReactor.get());
}

void AcApDocument::vtReplaceDatabase(std::unique_ptr<AcDbDatabase> db)
{
    m_db->removeReactor(m_modReactor.get());
    m_db = std::move(db);
    m_db->addReactor(m_modReactor.get());
}

void AcApDocument::vtSetFileName(const std::string& windowsPath, bool saved)
{
    m_fileName = windowsPath;
    if (saved) {
        m_cDoc.SetPathName(windowsPath.c_str());
    } else {
        m_cDoc.SetPathName("");
        m_cDoc.SetTitle(windowsPath.c_str());
    }
}

bool AcApDocument::vtUnlock()
{
    if (m_locks == 0) return false;
    --m_locks;
    return true;
}

bool AcApDocument::isQuiescent() const
{
    Host::Impl* h = CurrentImpl();
    return !h || h->frames.empty();
}

// ---- the manager -------------------------------------------------------------------------------

AcApDocManager* acDocManagerPtr()
{
    Host::Impl* h = CurrentImpl();
    return h ? h->docs.get() : nullptr;
}

AcApDocument* AcApDocManager::document(const AcDbDatabase* db) const
{
    if (!db) return nullptr;
    for (const auto& d : m_docs)
        if (d->database() == db) return d.get();
    return nullptr;
}

bool AcApDocManager::vtHas(const AcApDocument* doc) const
{
    for (const auto& d : m_docs)
        if (d.get() == doc) return true;
    return false;
}

AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const
{
    std::vector<AcApDocument*> docs;
    for (const auto& d : m_docs) docs.push_back(d.get());
    return new AcApDocumentIterator(std::move(docs));
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode, const ACHAR*, const ACHAR*,
                                               bool)
{
    if (!doc || !vtHas(doc)) return Acad::eInvalidInput;
    if (mode != AcAp::kWrite && mode != AcAp::kAutoWrite && mode != AcAp::kProtectedAutoWrite &&
        mode != AcAp::kXWrite)
        return Acad::eOk; // read locks do not change what may be written
    doc->vtLock();
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc)
{
    if (!doc || !vtHas(doc)) return Acad::eInvalidInput;
    return doc->vtUnlock() ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* doc, AcAp::DocLockMode mode, bool activate)
{
    if (!doc || !vtHas(doc)) return Acad::eInvalidInput;
    if (activate) return activateDocument(doc);
    m_current = doc;
    if (mode == AcAp::kWrite) doc->vtLock();
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* doc, bool)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !doc || !vtHas(doc)) return Acad::eInvalidInput;
    h->activate(doc);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* doc, const ACHAR* str, bool activate, bool,
                                                      bool bEchoString)
{
    if (!doc || !str || !vtHas(doc)) return Acad::eInvalidInput;
    QueuedInput q;
    q.text = str;
    q.echo = bEchoString;
    doc->vtPending().push_back(q);
    if (activate && doc != m_active) activateDocument(doc);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::appContextOpenDocument(const ACHAR* pszDrawingName)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !pszDrawingName) return Acad::eInvalidInput;
    return h->openDocument(pszDrawingName, false) ? Acad::eOk : Acad::eFileNotFound;
}

Acad::ErrorStatus AcApDocManager::appContextNewDocument(const ACHAR*)
{
    Host::Impl* h = CurrentImpl();
    if (!h) return Acad::eInvalidInput;
    return h->openDocument("", true) ? Acad::eOk : Acad::eFileNotFound;
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* doc)
{
    Host::Impl* h = CurrentImpl();
    if (!h || !doc || !vtHas(doc)) return Acad::eInvalidInput;
    h->closeDocument(doc, false);
    return Acad::eOk;
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

void AcApDocManager::pushResourceHandle(HINSTANCE hNewResourceHandle)
{
    m_resourceStack.push_back(AfxGetResourceHandle());
    AfxSetResourceHandle(hNewResourceHandle);
}

void AcApDocManager::popResourceHandle()
{
    if (m_resourceStack.empty()) return;
    AfxSetResourceHandle(m_resourceStack.back());
    m_resourceStack.pop_back();
}

AcApDocument* AcApDocManager::vtAdd(std::unique_ptr<AcApDocument> doc)
{
    m_docs.push_back(std::move(doc));
    return m_docs.back().get();
}

std::unique_ptr<AcApDocument> AcApDocManager::vtRemove(AcApDocument* doc)
{
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
        if (it->get() == doc) {
            std::unique_ptr<AcApDocument> d = std::move(*it);
            m_docs.erase(it);
            if (m_current == doc) m_current = nullptr;
            if (m_active == doc) m_active = nullptr;
            return d;
        }
    }
    return nullptr;
}

// ---- the host's sequences ----------------------------------------------------------------------

namespace vt::host {

std::string Host::Impl::templatePath() const
{
    return vt::win32::PosixToWindowsPath(vt::win32::SharedFile("host/template.dwg"));
}

void Host::Impl::sendToApps(AcRx::AppMsgCode msg, void* pkt)
{
    std::vector<LoadedApp*> list;
    for (auto& a : apps) list.push_back(a.get());
    for (LoadedApp* a : list)
        if (a->entry) a->entry(msg, pkt);
}

void Host::Impl::activate(AcApDocument* doc, bool tellActivated)
{
    AcApDocument* old = docs->mdiActiveDocument();
    if (old == doc && docs->curDocument() == doc) return;
    std::vector<AcApDocManagerReactor*> rs = docs->vtReactors();
    if (old && old != doc)
        for (AcApDocManagerReactor* r : rs) r->documentToBeDeactivated(old);
    for (AcApDocManagerReactor* r : rs) r->documentToBeActivated(doc);
    docs->vtSetCurrent(doc);
    docs->vtSetActive(doc);
    if (mainFrame) mainFrame->ShowViewOf(doc);
    acdbHostApplicationServices()->setWorkingDatabase(doc->database());
    for (AcApDocManagerReactor* r : rs) r->documentBecameCurrent(doc);
    if (tellActivated)
        for (AcApDocManagerReactor* r : docs->vtReactors()) r->documentActivated(doc);
}

void Host::Impl::failScript(const std::string& why)
{
    if (!opts.script) return;
    failure = why;
    print("The script ends here: " + why + "\n");
    main.clear();
    mainPos = 0;
    injected.clear();
    quit = true;
}

namespace {
// A document's read, which a signal or a Ctrl-C stops part-way (DrawingStop.h): the half-read
// drawing holds nothing to keep.
Acad::ErrorStatus readDocument(AcDbDatabase& db, const std::string& windowsPath)
{
    const vt::arx::StoppableWork stoppable(&db);
    return db.readDwgFile(windowsPath.c_str());
}
} // namespace

AcApDocument* Host::Impl::openDocument(const std::string& path, bool isNew)
{
    std::string windowsPath;
    if (!isNew) {
        bool posix = !path.empty() && path[0] == '/';
        windowsPath = posix ? vt::win32::PosixToWindowsPath(path) : path;
        std::string full;
        if (!posix && vt::win32::NormalizeWindowsPath(windowsPath, vt::win32::CurrentDirectoryWindows(), full))
            windowsPath = full;
    }
    std::unique_ptr<AcDbDatabase> db;
    bool mapped = false;
    FileIdentity onDisk;
    std::string lockPath; // the drawing's POSIX path, whose lock this host takes
    if (isNew) {
        db = std::make_unique<AcDbDatabase>(false, true);
        std::string tmpl = templatePath();
        if (db->readDwgFile(tmpl.c_str()) != Acad::eOk) db = std::make_unique<AcDbDatabase>(true, true);
    } else {
        db = std::make_unique<AcDbDatabase>(false, true);
        std::string posix;
        mapped = vt::win32::MapWindowsPath(windowsPath, posix);
        struct stat st {};
        std::string reason;
        Acad::ErrorStatus es = Acad::eOk;
        if (mapped && ::stat(posix.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
            reason = "the file is empty";
        } else if ((es = readDocument(*db, windowsPath)) == Acad::eUserBreak) {
            // A signal or a Ctrl-C stopped the read: the half-read drawing is dropped.
            print("\n*Cancel* " + EscapeControls(mapped ? vt::win32::PathForUser(windowsPath) : path) + " was not opened.\n");
            return nullptr;
        } else if (es != Acad::eOk) {
            reason = db->vtLastFileErrorText(); // the reason alone (bytes of the file in it kept whole)
        } else if (*db->vtLastFileNote()) {
            print("\n" + EscapeControls(db->vtLastFileNote()) + "\n"); // what the reading says of the drawing
        }
        if (!reason.empty()) {
            openError = "Cannot open " + EscapeControls(mapped ? vt::win32::PathForUser(windowsPath) : path) + ": " +
                        EscapeControls(reason);
            print("\n" + openError + "\n");
            return nullptr;
        }
        // External references show their drawings' current contents, read again at each open.
        if (acdbResolveCurrentXRefs(db.get()) != Acad::eOk) print("\nSome external references could not be read.\n");
        if (mapped) {
            onDisk = IdentityOf(posix);
            lockPath = posix;
        }
    }
    std::vector<AcApDocManagerReactor*> rs = docs->vtReactors();
    auto owned = std::make_unique<AcApDocument>(std::move(db));
    AcApDocument* doc = owned.get();
    if (isNew)
        doc->vtSetFileName("Drawing" + std::to_string(++drawingCounter) + ".dwg", false);
    else
        doc->vtSetFileName(windowsPath, true);
    doc->vtSetOnDisk(onDisk);
    if (!lockPath.empty()) takeFileLock(doc, lockPath);
    // A copy of the drawing that an earlier session kept and that is newer than the file is
    // offered (unless another host has the drawing open: the copy may be its own).
    const bool recovered = !lockPath.empty() && doc->vtReadOnly().empty() && offerAutosave(doc, lockPath);
    for (AcApDocManagerReactor* r : rs) r->documentCreateStarted(doc);
    doc->vtSetLastSaveTime(static_cast<double>(std::time(nullptr)));
    docs->vtAdd(std::move(owned));
    if (mainFrame) mainFrame->AddView(doc);
    activate(doc, false);
    sendToApps(AcRx::kLoadDwgMsg, doc);
    for (AcApDocManagerReactor* r : docs->vtReactors()) r->documentCreated(doc);
    for (AcApDocManagerReactor* r : docs->vtReactors()) r->documentActivated(doc);
    if (!isNew && editor) {
        std::string name = doc->fileName();
        for (AcEditorReactor* r : editor->vtReactors()) r->dwgFileOpened(doc->database(), name.data());
    }
    // A drawing opened from an automatic save holds changes its file does not.
    doc->vtSetModified(recovered);
    return doc;
}

namespace {
// A drawing as questions name it: one saved before by its file as the user knows it (the POSIX
// path), a new one by its name.
std::string ShownName(AcApDocument* doc)
{
    const std::string path = doc->cDoc()->GetPathName().GetString();
    return path.empty() ? std::string(doc->fileName()) : EscapeControls(vt::win32::PathForUser(path));
}
} // namespace

bool Host::Impl::closeDocument(AcApDocument* doc, bool askToSave)
{
    if (askToSave && editor) {
        // Applications put their unsaved work into the drawing before the question, or keep it open.
        AcEditor::vtTakeVeto();
        for (AcEditorReactor* r : editor->vtReactors()) r->beginDocClose(doc->database());
        if (AcEditor::vtTakeVeto()) {
            print("\n" + ShownName(doc) + " stays open.\n");
            return false;
        }
    }
    if (askToSave && doc->vtModified()) {
        // A question that finds no answer at all (the script or the terminal has ended) is
        // no decision to throw the changes away: they are kept in a copy, and said so.
        const size_t unansweredBefore = unanswered.size();
        bool yes = true;
        const std::string shown = ShownName(doc);
        int rc = askYesNo("\nSave changes to " + shown + "? [Yes/No] <Yes>: ", true, yes);
        if (rc == RTCAN && unanswered.size() == unansweredBefore) return false;
        if (rc == RTCAN) {
            keepUnsavedChanges(doc);
        } else if (!yes) {
            dropAutosaves(doc); // the user threw the changes away, their copies with them
        } else if (yes) {
            std::string target = doc->cDoc()->GetPathName().GetString();
            if (target.empty()) {
                std::string name;
                rc = prompt("\nSave drawing as <" + std::string(doc->fileName()) + ">: ", name, false,
                            vt::win32::CommandPromptKind::String);
                if (rc == RTCAN && unanswered.size() != unansweredBefore) {
                    keepUnsavedChanges(doc);
                } else if (rc != RTNORM) {
                    return false;
                } else {
                    target = name[0] == '/' ? vt::win32::PosixToWindowsPath(name) : name;
                }
            }
            if (!target.empty() && !saveDocument(doc, target, false)) {
                // A question of the save (overwrite a file changed on disk?) found no answer:
                // as for the save question itself, the changes are kept in a copy.
                if (unanswered.size() == unansweredBefore) return false;
                keepUnsavedChanges(doc);
                target.clear();
            }
            // An application that could not store its part of the changes during the save
            // leaves the drawing marked changed: the drawing stays open, as when the save fails.
            if (!target.empty() && doc->vtModified()) {
                print("\n" + shown + " still has changes that were not saved; it stays open.\n");
                return false;
            }
        }
    }
    AcApDocument* wasCurrent = cur();
    docs->vtSetCurrent(doc);
    sendToApps(AcRx::kUnloadDwgMsg, doc);
    for (AcApDocManagerReactor* r : docs->vtReactors()) r->documentToBeDestroyed(doc);
    doc->drawingStatusBar()->RemoveAll(FALSE);
    lastErased.erase(doc);
    if (mainFrame) mainFrame->RemoveView(doc);
    views.erase(doc);
    std::string name = doc->fileName();
    std::unique_ptr<AcApDocument> gone = docs->vtRemove(doc);
    if (acdbHostApplicationServices()->workingDatabase() == gone->database())
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    gone.reset();
    for (AcApDocManagerReactor* r : docs->vtReactors()) r->documentDestroyed(name.c_str());
    AcApDocument* next = (wasCurrent && wasCurrent != doc) ? wasCurrent : nullptr;
    if (!next && !docs->vtDocuments().empty()) next = docs->vtDocuments().back().get();
    if (next) activate(next);
    return true;
}

void Host::Impl::dropAutosaves(AcApDocument* doc)
{
    for (const std::string& copy : {doc->vtAutosaveCopy(), doc->vtRecoveredFrom()})
        if (!copy.empty()) std::remove(copy.c_str());
    doc->vtSetAutosaveCopy("");
    doc->vtSetRecoveredFrom("");
}

namespace {
std::string localTime(time_t t)
{
    struct tm tm {};
    char buf[32];
    ::localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

// When and by which host a copy was written: "2026-12-17 01:30, process 4242 on ws-3".
std::string copyOrigin(const FoundCopy& c)
{
    std::string text = localTime(c.written.tv_sec);
    if (c.session.process > 0) text += ", process " + std::to_string(c.session.process);
    text += " on " + (c.session.machine.empty() ? std::string("a machine not named") : EscapeControls(c.session.machine));
    if (c.session.window > 1) text += ", its window " + std::to_string(c.session.window) + " of the drawing";
    return text;
}

bool writtenAfter(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}
} // namespace

bool Host::Impl::offerAutosave(AcApDocument* doc, const std::string& posix)
{
    const std::string folder = self->autosaveFolder();
    const CopiesOfDrawing found = FindCopies(folder, AutosaveDigestOf(posix), sessionTag, ::geteuid());
    const std::string shown = EscapeControls(posix);
    for (const LeftAlone& l : found.leftAlone) {
        std::string said = "\n";
        said += EscapeControls(l.path);
        said += " has the name of an automatic save of " + shown + " but is " + l.why + ": it is left alone.\n";
        print(said);
    }
    if (found.copies.empty()) return false;
    struct stat file {};
    const bool fileThere = ::stat(posix.c_str(), &file) == 0;
    if (found.copies.size() > 1) {
        print("\n" + std::to_string(found.copies.size()) + " automatic saves of " + shown +
              " hold work its file may not, the newest first:\n");
        for (const FoundCopy& c : found.copies) print("  " + EscapeControls(c.path) + " (" + copyOrigin(c) + ")\n");
    }
    // Each copy in turn, the newest first, until one is opened: a copy declined is removed, the
    // others are kept for the next opening.
    const std::string keptThere = "; they stay in " + EscapeControls(folder) + ", and the next OPEN of " + shown +
                                  " offers them again.\n";
    // A script (or piped input) answers every offer of this OPEN with its one Yes or No line
    // right after the OPEN; without one, each offer takes its own default.
    char scripted = 0; // 'Y', 'N', 'D' (no answer), 0 until the first offer
    bool kept = false; // a copy kept by its default
    for (size_t k = 0; k < found.copies.size(); ++k) {
        const FoundCopy& c = found.copies[k];
        const std::string copyShown = EscapeControls(c.path);
        // A copy the file was written after may hold less than the file (another user's work
        // saved since): it replaces the file's contents only when the user says so.
        const bool older = fileThere && writtenAfter(file.st_mtim, c.written);
        const bool defaultYes = !older;
        const std::string question = "\nAn automatic save of " + shown + " is kept in " + copyShown + " (" + copyOrigin(c) +
                                     ")" + (older ? "; the file was written after it" : "") +
                                     ". Open the automatic save instead? [Yes/No] <" + (defaultYes ? "Yes" : "No") + ">: ";
        bool yes = defaultYes, byDefault = false;
        int rc = RTNORM;
        if (opts.script && !EndSignal()) {
            if (!scripted) {
                const char given = scriptAnswer();
                scripted = given ? given : 'D';
            }
            if (scripted == 'D') {
                byDefault = true;
                print(question + (defaultYes ? "Yes" : "No") + " (the script gives no answer here: the default)\n");
            } else if (k == 0) {
                rc = askYesNo(question, defaultYes, yes); // the script's line, read and echoed
            } else {
                yes = scripted == 'Y';
                print(question + (yes ? "Yes" : "No") + " (the script's answer to this OPEN)\n");
            }
        } else {
            rc = askYesNo(question, defaultYes, yes, &byDefault);
        }
        if (rc != RTNORM) {
            print("\n" + shown + " is opened as it is on disk. Its automatic saves are kept" + keptThere);
            return false;
        }
        if (!yes && byDefault) {
            kept = true;
            print("\nThe automatic save " + copyShown + " is kept.\n");
            continue;
        }
        if (!yes) {
            std::remove(c.path.c_str());
            print("\nThe automatic save " + copyShown + " is removed.\n");
            continue;
        }
        auto db = std::make_unique<AcDbDatabase>(false, true);
        if (db->readDwgFile(vt::win32::PosixToWindowsPath(c.path).c_str()) != Acad::eOk) {
            print("\nCannot open the automatic save " + copyShown + ": " + EscapeControls(db->vtLastFileErrorText()) +
                  "; it is kept.\n");
            kept = true;
            continue;
        }
        if (acdbResolveCurrentXRefs(db.get()) != Acad::eOk) print("\nSome external references could not be read.\n");
        // The drawing's own file is the database's (applications look the drawing up by it);
        // the copy stays its original file, as read.
        db->vtSetFileName(doc->fileName());
        doc->vtReplaceDatabase(std::move(db));
        doc->vtSetRecoveredFrom(c.path);
        print("\n" + shown + " is opened from its automatic save " + copyShown +
              ": its changes are not saved yet; a save writes them to " + shown + ".\n");
        if (k + 1 < found.copies.size()) print("\nIts other automatic saves are kept" + keptThere);
        return true;
    }
    if (kept) print("\n" + shown + " is opened as it is on disk. The automatic saves not declined are kept" + keptThere);
    return false;
}

void Host::Impl::keepUnsavedChanges(AcApDocument* doc)
{
    std::string copy;
    // A drawing saved before is named by its file as the user knows it, a new one by its name.
    const std::string path = doc->cDoc()->GetPathName().GetString();
    const std::string shown = path.empty() ? std::string(doc->fileName()) : vt::win32::PathForUser(path);
    std::string text("\nChanges to ");
    text += shown;
    if (Autosave(*this, doc, &copy)) {
        copy = vt::win32::PathForUser(copy);
        text += " were not saved: the question found no answer. They are kept in ";
        text += copy;
        text += ".";
        text += OfferedAgain(!path.empty());
        text += "\n";
        unsavedAtClose.push_back(shown + " (kept in " + copy + ")");
    } else {
        text += " were not saved: the question found no answer, and no copy could be kept. They are lost.\n";
        unsavedAtClose.push_back(shown + " (lost)");
    }
    print(text);
}

std::string OfferedAgain(bool savedDrawing)
{
    return savedDrawing ? " The drawing's next OPEN offers them." : "";
}

char YesOrNo(const std::string& answer)
{
    std::string a = Upper(answer);
    if (!a.empty() && a[0] == '_') a.erase(0, 1); // the global form of a keyword
    if (a.empty()) return 0;
    if (std::string("YES").compare(0, a.size(), a) == 0) return 'Y';
    if (std::string("NO").compare(0, a.size(), a) == 0) return 'N';
    return 0;
}

int Host::Impl::askYesNo(const std::string& text, bool defaultYes, bool& yes, bool* tookDefault)
{
    if (tookDefault) *tookDefault = false;
    for (;;) {
        std::string answer;
        // Blanks before the answer are no empty answer: " Yes" is yes.
        const int rc = prompt(text, answer, true, vt::win32::CommandPromptKind::Keyword, true);
        if (rc == RTCAN) return RTCAN;
        if (rc == RTNONE) {
            yes = defaultYes;
            if (tookDefault) *tookDefault = true;
            return RTNORM;
        }
        if (const char k = YesOrNo(answer)) {
            yes = k == 'Y';
            return RTNORM;
        }
        print("Invalid option keyword: answer Yes or No.\n");
    }
}

char Host::Impl::scriptAnswer()
{
    std::string line;
    if (!nextLine(line)) return 0;
    const size_t from = line.find_first_not_of(" \t");
    const size_t to = line.find_last_not_of(" \t");
    return from == std::string::npos ? 0 : YesOrNo(line.substr(from, to + 1 - from));
}

int Host::Impl::askAtOpen(const std::string& text, bool defaultYes, bool& yes)
{
    // A script answers only with a Yes or No line: its other lines are commands, written for
    // the drawing, not for a question it could not know would be asked.
    if (opts.script && !EndSignal() && !scriptAnswer()) {
        yes = defaultYes;
        print(text + (defaultYes ? "Yes" : "No") + " (the script gives no answer here: the default)\n");
        return RTNORM;
    }
    return askYesNo(text, defaultYes, yes);
}

namespace {
// Why a drawing whose lock another holds may not be written: "it is open in another host: ...".
std::string heldBy(const DrawingLock::Result& got)
{
    if (got.otherName) return "it is open in another host under another name of the same file";
    // This host's own lock: the drawing is open here already, in another document.
    if (got.owner.isThisProcess()) return "it is open in this host already";
    return "it is open in another host: " + EscapeControls(got.owner.describe());
}
} // namespace

void Host::Impl::tellFormerLock(const std::string& shown, const DrawingLock::Result& got)
{
    const std::string who = EscapeControls(got.owner.describe());
    if (got.former == DrawingLock::Former::kEnded)
        print("\nThe lock on " + shown + " left by " + who + ", whose host has ended, is taken over.\n");
    else if (got.former == DrawingLock::Former::kCopied)
        print("\nThe lock file beside " + shown + " was made for another file (" + who +
              ") and came with a copy of the drawing: it is replaced by this host's.\n");
}

void Host::Impl::takeFileLock(AcApDocument* doc, const std::string& posix)
{
    DrawingLock::Result got = DrawingLock::Take(posix);
    const std::string shown = EscapeControls(posix);
    switch (got.outcome) {
    case DrawingLock::Outcome::kTaken:
        tellFormerLock(shown, got);
        doc->vtSetFileLock(std::move(got.lock));
        break;
    case DrawingLock::Outcome::kHeld: {
        const std::string where = heldBy(got);
        doc->vtSetReadOnly(where);
        print("\n" + shown + " is " + where.substr(6) +
              ". It is opened read-only: QSAVE is refused while it is; SAVEAS saves it under another name.\n");
        break;
    }
    case DrawingLock::Outcome::kUnavailable:
        print("\nNo lock can be kept beside " + shown + " (" + EscapeControls(got.error) +
              "): another host that opens the drawing is not told that it is open here.\n");
        break;
    }
}

bool Host::Impl::mayWrite(AcApDocument* doc, const std::string& posix, std::unique_ptr<DrawingLock>& newLock)
{
    const std::string shown = EscapeControls(posix);
    std::string own;
    const std::string ownWindows = doc->cDoc()->GetPathName().GetString();
    const std::string target = LockedPathOf(posix);
    const bool ownFile = !ownWindows.empty() && vt::win32::MapWindowsPath(ownWindows, own) && LockedPathOf(own) == target;
    // The lock is asked for at each save: the host that made the drawing read-only may have
    // closed it since, and a lock file someone removed is no protection.
    DrawingLock* held = doc->vtFileLock();
    if (!held || held->drawing() != target || !held->stillHeld()) {
        if (held && held->drawing() == target) doc->vtSetFileLock(nullptr); // its record locks must not stand in the way
        DrawingLock::Result got = DrawingLock::Take(posix);
        if (got.outcome == DrawingLock::Outcome::kHeld) {
            const std::string why = heldBy(got);
            if (ownFile) doc->vtSetReadOnly(why);
            print("\nCannot save " + shown + ": " + why + (ownFile ? ". SAVEAS saves the drawing under another name.\n" : ".\n"));
            return false;
        }
        if (got.outcome == DrawingLock::Outcome::kTaken) {
            tellFormerLock(shown, got);
            if (ownFile && !doc->vtReadOnly().empty())
                print("\n" + shown + " is no longer open in another host: it is saved, and this host has it now.\n");
        }
        newLock = std::move(got.lock); // none when no lock can be kept there: the save goes on
    }
    // Another file of that name (a colleague's drawing, a typo) is replaced only when the user
    // says so.
    if (!ownFile && !mayReplace(posix)) return false;
    // The file changed on disk since this host read or wrote it (another program saved it):
    // overwriting it would discard that work without a word, so the user is asked.
    if (ownFile && doc->vtOnDisk().exists) {
        const FileIdentity now = IdentityOf(posix);
        if (now.exists && now != doc->vtOnDisk()) {
            bool yes = false;
            const int rc = askYesNo("\n" + shown + " was changed on disk since it was opened here. Overwrite it? [Yes/No] <No>: ",
                                    false, yes);
            if (rc != RTNORM || !yes) {
                print("\n" + shown + " was not saved.\n");
                return false;
            }
        }
    }
    return true;
}

bool Host::Impl::mayReplace(const std::string& posix, const char* notDone)
{
    struct stat st {};
    if (::lstat(posix.c_str(), &st) != 0) return true;
    const std::string shown = EscapeControls(posix);
    bool yes = false;
    const int rc = askAtOpen("\n" + shown + " already exists. Replace it? [Yes/No] <No>: ", false, yes);
    if (rc == RTNORM && yes) return true;
    print("\n" + shown + " was not " + notDone + ".\n");
    return false;
}

bool Host::Impl::mayWritePicture(const std::string& posix)
{
    const std::string shown = EscapeControls(posix), target = LockedPathOf(posix);
    for (const auto& d : docs->vtDocuments()) {
        std::string own;
        const std::string path = d->cDoc()->GetPathName().GetString();
        if (!path.empty() && vt::win32::MapWindowsPath(path, own) && LockedPathOf(own) == target) {
            print("\nCannot write " + shown + ": it is a drawing open in this host.\n");
            return false;
        }
    }
    struct stat st {};
    if (::stat(posix.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    // The file's lock tells whether another host has it open (a lock taken to look is let go
    // at once, its lock file removed).
    const DrawingLock::Result got = DrawingLock::Take(posix);
    if (got.outcome == DrawingLock::Outcome::kHeld) {
        print("\nCannot write " + shown + ": " + heldBy(got) + ".\n");
        return false;
    }
    return mayReplace(posix, "written");
}

namespace {
// A drawing format as users know it: "R12 (AC1009)".
std::string FormatName(const std::string& acadver)
{
    static const std::pair<const char*, const char*> kReleases[] = {
        {"AC1002", "R2.6"}, {"AC1003", "R9"},    {"AC1004", "R10"},   {"AC1006", "R10"},   {"AC1009", "R12"},
        {"AC1012", "R13"},  {"AC1014", "R14"},   {"AC1015", "R2000"}, {"AC1018", "R2004"}, {"AC1021", "R2007"},
        {"AC1024", "R2010"}, {"AC1027", "R2013"}, {"AC1032", "R2018"}};
    for (const auto& [code, release] : kReleases)
        if (acadver == code) return std::string(release) + " (" + acadver + ")";
    return EscapeControls(acadver);
}
} // namespace

bool Host::Impl::saveDocument(AcApDocument* doc, const std::string& windowsPath, bool autosave)
{
    // The drawing's own saves take the target's lock (a drawing another host has open is not
    // written) and ask before overwriting a file changed on disk; automatic saves write copies.
    std::unique_ptr<DrawingLock> newLock;
    std::string posix;
    const bool mapped = !autosave && vt::win32::MapWindowsPath(windowsPath, posix);
    if (mapped && !mayWrite(doc, posix, newLock)) return false;
    AcDbDatabase* db = doc->database();
    std::vector<AcEditorReactor*> rs = editor ? editor->vtReactors() : std::vector<AcEditorReactor*>();
    for (AcEditorReactor* r : rs) r->beginSave(db, windowsPath.c_str());
    Acad::ErrorStatus es = Acad::eOk;
    if (autosave) {
        // An automatic save is never stopped: it is what keeps the changes when the host ends.
        es = db->saveAs(windowsPath.c_str());
    } else {
        // A Ctrl-C stops the drawing's own save; a signal that ends the host lets it finish,
        // which is sooner done than the automatic save that would keep its changes instead.
        const vt::arx::StoppableWork stoppable(db);
        const SaveUnderWay saving;
        es = db->saveAs(windowsPath.c_str());
    }
    if (es == Acad::eUserBreak) {
        // A signal or a Ctrl-C stopped the save: the file is as it was, the changes still here.
        for (AcEditorReactor* r : editor->vtReactors()) r->abortSave(db);
        print("\n*Cancel* " + EscapeControls(vt::win32::PathForUser(windowsPath)) + " was not saved; the file is as it was.\n");
        return false;
    }
    if (es != Acad::eOk) {
        for (AcEditorReactor* r : editor->vtReactors()) r->abortSave(db);
        print("\nCannot save " + EscapeControls(vt::win32::PathForUser(windowsPath)) + ": " +
              EscapeControls(db->vtLastFileErrorText()) + "\n");
        return false;
    }
    if (!autosave) {
        // The file saved is the one this document now has open: its lock replaces the former
        // file's, and a drawing opened read-only is no longer.
        if (newLock || (mapped && doc->vtFileLock() && doc->vtFileLock()->drawing() != LockedPathOf(posix)))
            doc->vtSetFileLock(std::move(newLock));
        if (mapped) doc->vtSetReadOnly("");
        doc->vtSetFileName(windowsPath, true);
        doc->vtSetModified(false);
        doc->vtSetLastSaveTime(static_cast<double>(std::time(nullptr)));
        // The drawing holds its changes now: its automatic saves are no longer needed.
        dropAutosaves(doc);
        // A drawing of a format older than R2000, or of none named, is saved in the current
        // one: said once.
        if ((!db->vtConvertedFrom().empty() || db->vtNamedNoVersion()) && !doc->vtConversionTold()) {
            print("\n" + EscapeControls(vt::win32::PathForUser(windowsPath)) +
                  (db->vtConvertedFrom().empty() ? std::string(" named no version")
                                                 : " was a drawing of " + FormatName(db->vtConvertedFrom())) +
                  ": it is saved as one of " + FormatName(db->vtSavedVersion()) + ".\n");
            doc->vtSetConversionTold();
        }
        // A drawing saved in a later format than it was read in, for objects its format
        // cannot hold: said once.
        if (const std::string why = db->vtUpgradedFor(); !why.empty() && !doc->vtUpgradeTold()) {
            print("\n" + EscapeControls(vt::win32::PathForUser(windowsPath)) + " is saved as one of " +
                  FormatName(db->vtSavedVersion()) + ": it now holds " + why + ".\n");
            doc->vtSetUpgradeTold();
        }
    }
    for (AcEditorReactor* r : editor->vtReactors()) r->saveComplete(db, windowsPath.c_str());
    // The file as it stands once the save is complete, applications' own writes of it included:
    // the next save compares with that, and the document's lock moves to it.
    if (mapped) {
        if (DrawingLock* lock = doc->vtFileLock(); lock && lock->drawing() == LockedPathOf(posix)) lock->follow();
        doc->vtSetOnDisk(IdentityOf(posix));
    }
    return true;
}

} // namespace vt::host

std::string Host::autosaveFolder() const
{
    return vt::win32::DriveFolder('C') + "/Vellumtide/Autosave";
}
