// Host.cpp: the host's life, its transcript, its input and its command loop.
//
// The command loop reads a token at "Command: ", finds a registered command (by local, then
// global name; "_" global only) or a built-in one ("." built-in only), and runs it with the
// current document write-locked. Text queued for the current document by sendStringToExecute is
// read before the main input, but only at the command prompt: a command's own prompts never
// read what it queued itself.
#include "platform/host/HostImpl.h"

#include "platform/aec/AecDbObjects.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <strings.h>
#include <unordered_map>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/DrawingStop.h"
#include "platform/host/AcadFrame.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/AutosaveCopies.h"
#include "platform/host/EndSignals.h"
#include "platform/win32/display.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "platform/host/aced.h"

namespace vt::host {

extern const char* const kHostResourceScript; // HostResources.cpp, made from vellumtide-cad.rc

namespace {

// The frame's resources: its title string and its menu bar.
constexpr UINT kMainFrameId = 128;
Host::Impl* g_current = nullptr;

Acad::ErrorStatus checkWriteLock(AcDbDatabase* db)
{
    Host::Impl* h = g_current;
    if (!h || !h->docs || !db) return Acad::eOk;
    AcApDocument* doc = h->docs->document(db);
    if (doc && doc->vtLocks() == 0) return Acad::eLockViolation;
    return Acad::eOk;
}

// Marks a document changed whenever its database changes (DBMOD).
class ModificationReactor : public AcDbDatabaseReactor {
public:
    void objectAppended(const AcDbDatabase* db, const AcDbObject*) override { mark(db); }
    void objectModified(const AcDbDatabase* db, const AcDbObject*) override { mark(db); }
    void objectErased(const AcDbDatabase* db, const AcDbObject*, bool) override { mark(db); }

private:
    static void mark(const AcDbDatabase* db)
    {
        if (!g_current || !g_current->docs) return;
        if (AcApDocument* d = g_current->docs->document(db)) d->vtSetModified(true);
    }
};
} // namespace

Host::Impl* CurrentImpl()
{
    return g_current;
}

Host* CurrentHost()
{
    return g_current ? g_current->self : nullptr;
}

bool DropInProgress()
{
    return g_current && g_current->dropping;
}

bool AddOnPresent()
{
    return g_current && g_current->opts.aec;
}

AcDbDatabaseReactor* NewModificationReactor()
{
    return new ModificationReactor();
}

// ---- text helpers ------------------------------------------------------------------------------

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string EscapeControls(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {
// One coordinate: the whole part must be a number as strtod reads it. Plain decimals ("-12.5")
// are read by from_chars, which gives the same value without strtod's locale and format work.
bool ParseCoordinate(const char* begin, const char* end, double& out)
{
    bool plain = begin != end;
    for (const char* c = begin; c != end && plain; ++c)
        plain = (*c >= '0' && *c <= '9') || *c == '.' || *c == '-';
    if (plain) {
        auto r = std::from_chars(begin, end, out);
        if (r.ec == std::errc() && r.ptr == end) return true;
    }
    std::string part(begin, end);
    if (part.empty()) return false;
    char* stop = nullptr;
    out = std::strtod(part.c_str(), &stop);
    // The whole part, not the text up to a NUL byte inside it.
    return stop == part.c_str() + part.size();
}
} // namespace

bool ParsePoint(const std::string& text, double out[3])
{
    double v[3] = {0, 0, 0};
    size_t start = 0;
    int n = 0;
    bool more = true; // a comma followed the last coordinate read
    while (n < 3 && more) {
        size_t comma = text.find(',', start);
        more = comma != std::string::npos;
        const size_t stop = more ? comma : text.size();
        if (!ParseCoordinate(text.data() + start, text.data() + stop, v[n])) return false;
        ++n;
        start = stop + 1;
    }
    // Two or three coordinates: a fourth is refused, not dropped.
    if (n < 2 || more) return false;
    for (int i = 0; i < 3; ++i) out[i] = v[i];
    return true;
}

std::string FormatNumber(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string FormatPoint(const double p[3])
{
    std::string s = FormatNumber(p[0]) + "," + FormatNumber(p[1]);
    if (p[2] != 0) {
        s += ",";
        s += FormatNumber(p[2]);
    }
    return s;
}

std::vector<AcDbObjectId> CurrentSpaceEntities(AcApDocument* doc)
{
    std::vector<AcDbObjectId> ids;
    if (!doc) return ids;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, doc->database()->currentSpaceId(), AcDb::kForRead) != Acad::eOk) return ids;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (space->newIterator(it) == Acad::eOk) {
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk && !id.isErased()) ids.push_back(id);
        }
        delete it;
    }
    space->close();
    return ids;
}

AcDbObjectId EntityByHandle(AcApDocument* doc, const std::string& text)
{
    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.empty() || !doc) return AcDbObjectId::kNull;
    AcDbHandle handle(hex.c_str());
    for (const AcDbObjectId& id : CurrentSpaceEntities(doc))
        if (id.handle() == handle) return id;
    return AcDbObjectId::kNull;
}

// ---- output and input --------------------------------------------------------------------------

void Host::Impl::print(const std::string& text)
{
    // Messages begin with a line end; at the start of a line it would only leave an empty line.
    const size_t skip = !text.empty() && text[0] == '\n' && (transcript.empty() || transcript.back() == '\n') ? 1 : 0;
    transcript.append(text, skip, std::string::npos);
    if (opts.echoToStdout && !outputClosed && text.size() > skip) {
        // A reader that has gone (a closed pipe, a log that could not be written) ends the
        // echo, never the host: SIGPIPE is ignored by the program, the failure noticed here.
        const size_t n = std::fwrite(text.data() + skip, 1, text.size() - skip, stdout);
        if (n != text.size() - skip || std::fflush(stdout) != 0) {
            const int err = errno;
            outputClosed = true;
            std::fprintf(stderr, "vellumtide-cad: the transcript can no longer be written to standard output (%s); "
                                 "the session goes on\n",
                         std::strerror(err));
        }
    }
}

namespace {
// Reads one token from text at pos: up to a blank (when blanksEnd) or a line end, or the end.
// False when nothing is left.
bool takeToken(const std::string& text, size_t& pos, bool blanksEnd, bool endsAtEnd, std::string& token,
               bool skipBlanks = false)
{
    if (pos >= text.size()) return false;
    size_t start = pos;
    if (skipBlanks)
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    size_t end = start;
    while (end < text.size() && text[end] != '\n' && !(blanksEnd && text[end] == ' ')) ++end;
    if (end == text.size() && !endsAtEnd) return false;
    token = text.substr(start, end - start);
    if (!token.empty() && token.back() == '\r') token.pop_back();
    pos = end < text.size() ? end + 1 : end;
    return true;
}
} // namespace

bool Host::Impl::readToken(std::string& token, bool blanksEnd, bool commandLevel, bool& echo, bool skipBlanks)
{
    echo = true;
    if (!injected.empty()) {
        token = injected.front();
        injected.erase(injected.begin());
        return true;
    }
    if (AcApDocument* d = cur()) {
        QueuedInput& a = d->vtActive();
        if (a.pos >= a.text.size() && commandLevel && !d->vtPending().empty()) {
            a = d->vtPending().front();
            d->vtPending().pop_front();
        }
        if (a.pos < a.text.size()) {
            echo = a.echo;
            return takeToken(a.text, a.pos, blanksEnd, true, token, skipBlanks);
        }
    }
    for (;;) {
        if (takeToken(main, mainPos, blanksEnd, false, token, skipBlanks)) return true;
        std::string more_;
        if (more && more(more_)) {
            main.erase(0, mainPos);
            mainPos = 0;
            main += more_;
            continue;
        }
        // The last token of the input ends at its end.
        return takeToken(main, mainPos, blanksEnd, true, token, skipBlanks);
    }
}

bool Host::Impl::inputWaiting()
{
    if (!injected.empty()) return true;
    if (AcApDocument* d = cur()) {
        const QueuedInput& a = d->vtActive();
        if (a.pos < a.text.size() || !d->vtPending().empty()) return true;
    }
    return main.find('\n', mainPos) != std::string::npos;
}

bool Host::Impl::nextLine(std::string& line)
{
    if (!injected.empty()) {
        line = injected.front();
        return true;
    }
    auto lineAt = [&line](const std::string& text, size_t pos) {
        if (pos >= text.size()) return false;
        const size_t end = text.find('\n', pos);
        line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    if (AcApDocument* d = cur(); d && lineAt(d->vtActive().text, d->vtActive().pos)) return true;
    // A script whose lines come as they are read (a pipe): the next one is waited for, so that
    // a question asked before it came is not answered by the line after it, nor by none.
    if (opts.script && more) {
        std::string more_;
        while (main.find('\n', mainPos) == std::string::npos && more(more_)) {
            main.erase(0, mainPos);
            mainPos = 0;
            main += more_;
        }
    }
    return lineAt(main, mainPos);
}

int Host::Impl::prompt(const std::string& text, std::string& answer, bool blanksEnd, vt::win32::CommandPromptKind kind,
                       bool skipBlanks)
{
    for (;;) {
        // The host is ending on a signal: the command gets no more answers, and the loop keeps
        // the changes in automatic saves.
        if (EndSignal()) {
            print(text);
            print("*Cancel*\n");
            if (CommandFrame* f = frame()) f->cancelled = true;
            return RTCAN;
        }
        bool echo = true;
        std::string token;
        // Typed input that is not there yet is waited for with the question on the screen.
        const bool shownFirst = more && !inputWaiting();
        if (shownFirst) print(text);
        if (!readToken(token, blanksEnd, false, echo, skipBlanks)) {
            // The wait ended because the host is ending on a signal: no answer, no decision.
            if (EndSignal()) {
                if (!shownFirst) print(text);
                print("*Cancel*\n");
                if (CommandFrame* f = frame()) f->cancelled = true;
                return RTCAN;
            }
            // The prompt as the user-interface layer and the list of unanswered prompts show it.
            const std::string shown = text.substr(std::min(text.find_first_not_of('\n'), text.size()));
            // No typed input left: the user-interface layer may answer, as typed. An answer to
            // a selection prompt holds all its picks: the selection's next prompt that finds no
            // input gets the empty answer that ends it.
            std::string typed;
            bool answered = false;
            if (kind == vt::win32::CommandPromptKind::Selection && endSelectionNext) {
                answered = true;
            } else {
                vt::win32::CommandPromptRequest request;
                request.kind = kind;
                request.text = shown;
                answered = vt::win32::CurrentUiBackend().commandPrompt(request, typed);
            }
            if (kind == vt::win32::CommandPromptKind::Selection)
                endSelectionNext = answered && !typed.empty() && typed != "^C";
            if (answered) {
                main.erase(0, mainPos);
                mainPos = 0;
                main += typed;
                main += '\n';
                continue;
            }
            if (!shownFirst) print(text);
            print("*Cancel*\n");
            unanswered.push_back(shown);
            if (CommandFrame* f = frame()) f->cancelled = true;
            return RTCAN;
        }
        if (!shownFirst) print(text);
        if (echo) print(EscapeControls(token));
        print("\n");
        if (token == "^C") {
            print("*Cancel*\n");
            if (CommandFrame* f = frame()) f->cancelled = true;
            return RTCAN;
        }
        if (token.size() > 1 && token[0] == '\'') {
            execute(token, true);
            continue;
        }
        const int rc = token.empty() ? RTNONE : RTNORM;
        answer = std::move(token);
        return rc;
    }
}

// ---- the command loop --------------------------------------------------------------------------

void Host::Impl::runLoop()
{
    while (running && !quit) {
        if (actOnEndSignal()) break;
        // A Ctrl-C that came during the last command was for that command, spent by now.
        TakeInterrupt();
        bool echo = true;
        std::string token;
        // Typed input that is not there yet is waited for with the prompt on the screen.
        const bool shownFirst = more && !inputWaiting();
        if (shownFirst) print("Command: ");
        if (!readToken(token, true, true, echo)) {
            if (shownFirst) print("\n");
            actOnEndSignal(); // the input may have ended because a signal came
            break;
        }
        // Control bytes of the input are echoed as \xNN: a script's escape sequences never
        // reach the terminal as such.
        if (shownFirst) print((echo ? EscapeControls(token) : std::string()) + "\n");
        else if (echo) print("Command: " + EscapeControls(token) + "\n");
        if (token.empty() || token == "^C") continue;
        execute(token, false);
        AutosaveWhenDue(*this);
        if (displayOpen && mainFrame) {
            // On a real display the frame follows every command and handles its messages.
            mainFrame->Refresh();
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        }
        // Waiting for the next command is the application's idle time: the frames and their
        // bars bring their controls' command state up to date. Commands whose input is there
        // already (a script's lines) run back to back, with the idle time after the last.
        if (winApp && !inputWaiting()) {
            LONG count = 0;
            while (winApp->OnIdle(count++)) {
            }
        }
    }
}

bool Host::Impl::actOnEndSignal()
{
    if (endedBy) return true;
    const int sig = EndSignal();
    if (!sig) return false;
    endedBy = sig;
    quit = true;
    // Applications put their unsaved work into their drawings first, so that the copies hold it.
    if (editor)
        for (AcEditorReactor* r : editor->vtReactors()) r->vtEndingOnSignal();
    // Every copy is written before anything is said: a message may block or fail (a terminal
    // gone, a pipe whose reader has ended), a copy must not wait for it.
    struct Kept {
        std::string shown, copy;
        bool saved; // a drawing with a file, whose next opening offers the copy
        bool ok;
    };
    std::vector<Kept> kept;
    for (const auto& d : docs->vtDocuments()) {
        AcApDocument* doc = d.get();
        if (!doc->vtModified()) continue;
        const std::string path = doc->cDoc()->GetPathName().GetString();
        Kept k{path.empty() ? std::string(doc->fileName()) : vt::win32::PathForUser(path), "", !path.empty(), false};
        k.ok = Autosave(*this, doc, &k.copy);
        kept.push_back(std::move(k));
    }
    print(std::string("\n") + EndSignalName(sig) + ": the host ends; changed drawings are kept in automatic saves.\n");
    for (Kept& k : kept) {
        if (k.ok) {
            const std::string copy = vt::win32::PathForUser(k.copy);
            print("Changes to " + k.shown + " are kept in " + copy + "." + OfferedAgain(k.saved) + "\n");
            keptAtSignal.push_back(k.shown + " (kept in " + copy + ")");
        } else {
            print("Changes to " + k.shown + " could not be kept: they are lost.\n");
            keptAtSignal.push_back(k.shown + " (lost)");
        }
    }
    return true;
}

void Host::Impl::execute(const std::string& input, bool transparentOnly)
{
    std::string name = input;
    bool global = false, builtinOnly = false;
    while (!name.empty() && (name[0] == '_' || name[0] == '.' || name[0] == '\'')) {
        if (name[0] == '_') global = true;
        if (name[0] == '.') builtinOnly = true;
        name.erase(0, 1);
    }
    if (name.empty()) return;
    if (!builtinOnly && cmds) {
        AcEdCommand* c = global ? cmds->lookupGlobalCmd(name.c_str()) : cmds->lookupCmd(name.c_str());
        if (c) {
            if (transparentOnly && !(c->commandFlags() & ACRX_CMD_TRANSPARENT)) {
                print("** That command may not be invoked transparently **\n");
                return;
            }
            runRegistered(c);
            return;
        }
    }
    if (runBuiltin(name, transparentOnly, false)) return;
    print("Unknown command \"" + EscapeControls(Upper(name)) + "\".\n");
    if (editor) {
        for (AcEditorReactor* r : editor->vtReactors()) r->unknownCommand(Upper(name).c_str(), nullptr);
    }
}

bool Host::Impl::isOpen(const AcApDocument* doc) const
{
    if (!docs) return false;
    for (const auto& d : docs->vtDocuments())
        if (d.get() == doc) return true;
    return false;
}

void Host::Impl::fireCommandEnd(const CommandFrame& f)
{
    if (!editor) return;
    for (AcEditorReactor* r : editor->vtReactors()) {
        if (f.cancelled)
            r->commandCancelled(f.name.c_str());
        else if (f.failed)
            r->commandFailed(f.name.c_str());
        else
            r->commandEnded(f.name.c_str());
    }
}

void Host::Impl::runRegistered(AcEdCommand* cmd)
{
    CommandFrame f;
    f.name = Upper(cmd->globalName());
    AcRxFunctionPtr fn = cmd->functionAddr();
    bool modal = !(cmd->commandFlags() & ACRX_CMD_TRANSPARENT);
    if (editor)
        for (AcEditorReactor* r : editor->vtReactors()) r->commandWillStart(f.name.c_str());
    AcApDocument* doc = cur();
    if (doc && modal) doc->vtLock();
    frames.push_back(f);
    fn();
    f = frames.back();
    frames.pop_back();
    if (doc && modal && isOpen(doc)) doc->vtUnlock();
    fireCommandEnd(f);
}

bool Host::Impl::runBuiltin(const std::string& name, bool transparentOnly, bool quiet, BuiltinResult* result)
{
    // The built-ins by name in capitals (names compare without case; the last of a name wins).
    static const std::unordered_map<std::string, const Builtin*> byName = [] {
        std::unordered_map<std::string, const Builtin*> m;
        for (const Builtin& c : Builtins()) m[Upper(c.name)] = &c;
        return m;
    }();
    auto found = byName.find(Upper(name));
    if (found == byName.end()) return false;
    const Builtin* b = found->second;
    if (transparentOnly && !b->transparent) {
        print("** That command may not be invoked transparently **\n");
        return true;
    }
    CommandFrame f;
    f.name = Upper(b->name);
    if (editor && !quiet)
        for (AcEditorReactor* r : editor->vtReactors()) r->commandWillStart(f.name.c_str());
    AcApDocument* doc = cur();
    if (doc) doc->vtLock();
    frames.push_back(f);
    BuiltinResult res = b->fn(*this);
    f = frames.back();
    frames.pop_back();
    if (res == BuiltinResult::kCancelled) f.cancelled = true;
    if (res == BuiltinResult::kFailed) f.failed = true;
    if (result) *result = f.cancelled ? BuiltinResult::kCancelled : f.failed ? BuiltinResult::kFailed : BuiltinResult::kOk;
    // The document may have been closed by the command.
    if (doc && isOpen(doc)) doc->vtUnlock();
    if (!quiet) fireCommandEnd(f);
    return true;
}

// ---- life --------------------------------------------------------------------------------------

} // namespace vt::host

using namespace vt::host;

Host::Host() : m(std::make_unique<Impl>())
{
    m->self = this;
}

Host::~Host()
{
    stop();
}

bool Host::start(const HostOptions& options)
{
    if (m->running || g_current) return false;
    m->opts = options;
    g_current = m.get();
    m->running = true;
    m->quit = false;
    m->editor = std::make_unique<AcEditor>();
    acrxSysRegistry()->atPut("AcEditor", m->editor.get());
    m->cmds = std::make_unique<AcEdCommandStack>();
    m->docs = std::make_unique<AcApDocManager>();
    m->hostVars["SAVETIME"] = "10";
    {
        char stamp[32];
        const time_t now = std::time(nullptr);
        struct tm utc {};
        ::gmtime_r(&now, &utc);
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
        // A process may run several hosts one after another (tests do): each is a session.
        static int sessions = 0;
        char machine[256] = {};
        if (::gethostname(machine, sizeof machine - 1) != 0) machine[0] = 0;
        m->sessionTag = AutosaveSessionTag(stamp, static_cast<long>(::getpid()), ++sessions, machine);
    }
    vt::arx::SetWriteOpenCheck(&checkWriteLock);
    // A signal or a Ctrl-C stops the read of a document part-way, a Ctrl-C its save (the
    // documents' reads and saves alone: see DrawingWorkStops).
    vt::arx::SetDrawingStopCheck(&DrawingWorkStops);
    if (options.aec) vt::aec::RegisterClasses();
    if (options.display) {
        m->displayOpen = vt::win32::OpenX11Display();
        if (!m->displayOpen) m->print("No X11 display could be opened; the frame stays off screen.\n");
    }
    // The frame's title and menu bar come from the host's resource script; the menu-bar model
    // starts with the frame's pop-ups.
    std::string why;
    m->resources = vt::win32::LoadResourceModuleFromText(kHostResourceScript, "vellumtide-cad.rc", "", &why);
    if (!m->resources) {
        std::string text("The host's resource script could not be read (");
        text += why;
        text += "); the frame has no menu.\n";
        m->print(text);
    }
    const HINSTANCE savedResources = AfxGetResourceHandle();
    AfxSetResourceHandle(m->resources);
    m->mainFrame = std::make_unique<AcadFrame>();
    if (!m->mainFrame->LoadFrame(kMainFrameId, WS_OVERLAPPEDWINDOW | WS_VISIBLE))
        m->mainFrame.reset();
    else
        m->mainFrame->SetUpBars();
    AfxSetResourceHandle(savedResources);
    m->winApp = std::make_unique<AcadWinApp>(options.aec, m->mainFrame ? m->mainFrame->m_hMenuDefault : nullptr,
                                             m->resources);
    m->failure.clear();
    if (!m->openDocument(options.drawing, options.drawing.empty())) {
        m->failure = options.drawing.empty() ? std::string("no new drawing could be made") : m->openError;
        return false;
    }
    return true;
}

bool Host::load(const std::string& app)
{
    return m->running && m->loadApp(app, false);
}

void Host::feed(const std::string& text)
{
    queue(text);
    run();
}

void Host::queue(const std::string& text)
{
    m->main.erase(0, m->mainPos);
    m->mainPos = 0;
    m->main += text;
}

void Host::setMoreInput(std::function<bool(std::string&)> more)
{
    m->more = std::move(more);
}

void Host::run()
{
    if (m->running) m->runLoop();
}

void Host::stop()
{
    if (!m->running) return;
    // Documents first (each application is told kUnloadDwgMsg), then the applications, as
    // QUIT does: objects of an application's classes die with their drawings before its code.
    while (m->docs && m->cur()) m->closeDocument(m->cur(), false);
    while (m->docs && !m->docs->vtDocuments().empty()) m->closeDocument(m->docs->vtDocuments().front().get(), false);
    while (!m->apps.empty()) {
        LoadedApp* a = m->apps.back().get();
        a->locked = false;
        std::string name = a->name;
        if (!m->unloadApp(name, true)) break;
    }
    for (auto& a : m->apps)
        if (a->module) FreeLibrary(a->module);
    m->apps.clear();
    // Applications kept in memory because they left registrations behind stay loaded for the
    // life of the process: their code may still be reached through what they left.
    m->pinned.clear();
    vt::arx::SetWriteOpenCheck(nullptr);
    vt::arx::SetDrawingStopCheck(nullptr);
    if (m->opts.aec) vt::aec::UnregisterClasses();
    if (m->mainFrame) {
        m->mainFrame->DestroyWindow();
        m->mainFrame.reset();
    }
    if (m->displayOpen) vt::win32::CloseDisplay();
    m->displayOpen = false;
    acrxSysRegistry()->remove("AcEditor");
    m->contextMenus.clear();
    m->winApp.reset();
    if (m->resources) FreeResourceModule(m->resources);
    m->resources = nullptr;
    m->cmds.reset();
    m->docs.reset();
    m->editor.reset();
    m->running = false;
    g_current = nullptr;
}

bool Host::running() const
{
    return m->running;
}

bool Host::quitRequested() const
{
    return m->quit;
}

const std::string& Host::failure() const
{
    return m->failure;
}

const std::string& Host::transcript() const
{
    return m->transcript;
}

std::string Host::takeTranscript()
{
    std::string t = m->transcript.substr(m->taken);
    m->taken = m->transcript.size();
    return t;
}

const std::vector<std::string>& Host::unsavedAtClose() const
{
    return m->unsavedAtClose;
}

int Host::endedBySignal() const
{
    return m->endedBy;
}

const std::vector<std::string>& Host::keptAtSignal() const
{
    return m->keptAtSignal;
}

const std::vector<std::string>& Host::unansweredPrompts() const
{
    return m->unanswered;
}
