// FileCommands.cpp: the host's file and application commands (NEW, OPEN, QSAVE, SAVE, SAVEAS,
// CLOSE, QUIT, ARX, APPLOAD), automatic saves, and PNGOUT, which draws the current view of the
// current space into a PNG file with the window layer's GDI.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingFile.h"
#include "platform/host/AcadFrame.h"
#include "platform/host/AutosaveCopies.h"
#include "platform/host/DrawingLock.h"
#include "platform/host/EndSignals.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/win32/gdi.h"
#include "platform/win32/display.h"
#include "platform/win32/path_map.h"

namespace vt::host {

namespace {

std::string windowsForm(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? vt::win32::PosixToWindowsPath(path) : path;
}

std::string withDwg(std::string path)
{
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".dwg";
    return path;
}

bool makePrivateFolder(const std::string& folder)
{
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (!partial.empty()) mkdir(partial.c_str(), 0700);
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    chmod(folder.c_str(), 0700);
    return true;
}

} // namespace

namespace {
// The drawing's title without its extension ("plan" for plan.dwg).
std::string stemOf(const std::string& title)
{
    const size_t dot = title.rfind('.');
    return dot == std::string::npos ? title : title.substr(0, dot);
}
} // namespace

std::string AutosaveDigestOf(const std::string& posixDrawing)
{
    return AutosaveDigest(LockedPathOf(posixDrawing));
}

bool Autosave(Host::Impl& h, AcApDocument* doc, std::string* written)
{
    std::string folder = h.self->autosaveFolder();
    if (!makePrivateFolder(folder)) {
        h.print("\nCannot make the automatic save folder " + folder + ".\n");
        return false;
    }
    // One file per drawing and per session: the drawing's full path (a new drawing's name)
    // names it together with this session, so that two drawings of one title, two hosts and
    // the next session never write over each other's copy. The title is cut where the name
    // would not fit the folder.
    std::string posix;
    const std::string path = doc->cDoc()->GetPathName().GetString();
    const std::string digest = !path.empty() && vt::win32::MapWindowsPath(path, posix) ? AutosaveDigestOf(posix)
                                                                                       : AutosaveDigest(doc->fileName());
    // One copy per window: a second window of the drawing in this host (opened read-only) keeps
    // its own, numbered, never the first window's, nor one a closed window kept its changes in.
    const size_t limit = vt::arx::FileNameLimit(folder);
    std::string file;
    for (int window = 1; file.empty(); ++window) {
        const std::string name = folder + "/" + AutosaveFileName(stemOf(doc->docTitle()), digest,
                                                                 AutosaveWindowTag(h.sessionTag, window), limit);
        if (name == doc->vtAutosaveCopy()) {
            file = name;
            break;
        }
        bool taken = false;
        for (const auto& other : h.docs->vtDocuments())
            taken = taken || (other.get() != doc && other->vtAutosaveCopy() == name);
        struct stat st {};
        if (!taken && ::lstat(name.c_str(), &st) != 0) file = name;
    }
    bool wasModified = doc->vtModified();
    // A copy is no save of the drawing: the database stands for the drawing's file still.
    const ACHAR* before = nullptr;
    doc->database()->getFilename(before);
    const std::string drawingFile = before ? before : "";
    bool ok = h.saveDocument(doc, vt::win32::PosixToWindowsPath(file), true);
    doc->database()->vtSetFileName(drawingFile);
    doc->vtSetModified(wasModified);
    if (ok) {
        // A copy written under the drawing's former name (saved elsewhere since) is replaced.
        if (!doc->vtAutosaveCopy().empty() && doc->vtAutosaveCopy() != file) std::remove(doc->vtAutosaveCopy().c_str());
        doc->vtSetAutosaveCopy(file);
        // The copy the drawing was opened from holds no work this one does not: it goes.
        if (!doc->vtRecoveredFrom().empty() && doc->vtRecoveredFrom() != file) std::remove(doc->vtRecoveredFrom().c_str());
        doc->vtSetRecoveredFrom("");
    }
    if (ok && written) *written = vt::win32::PosixToWindowsPath(file);
    else if (ok) h.print("\nAutomatic save to " + file + " ...\n");
    return ok;
}

void AutosaveWhenDue(Host::Impl& h)
{
    AcApDocument* doc = h.cur();
    if (!doc || !doc->vtModified()) return;
    int minutes = std::atoi(h.hostVars["SAVETIME"].c_str());
    if (minutes <= 0) return;
    double now = static_cast<double>(std::time(nullptr));
    double since = std::max(doc->vtLastSaveTime(), h.lastAutosave);
    if (now - since < minutes * 60.0) return;
    h.lastAutosave = now;
    Autosave(h, doc);
}

BuiltinResult VtAutosave(Host::Impl& h)
{
    return Autosave(h, h.cur()) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

BuiltinResult FileNew(Host::Impl& h)
{
    return h.openDocument("", true) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

BuiltinResult FileOpen(Host::Impl& h)
{
    std::string path;
    int rc = h.prompt("Enter name of drawing to open: ", path, false, vt::win32::CommandPromptKind::String);
    if (rc != RTNORM) return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    if (h.openDocument(path, false)) return BuiltinResult::kOk;
    // A read stopped by a signal or a Ctrl-C is no failure of the script: the host acts on the stop.
    if (StopRequested()) return BuiltinResult::kCancelled;
    h.failScript(h.openError);
    return BuiltinResult::kFailed;
}

namespace {
// A file command that did not complete: cancelled when a signal or a Ctrl-C stopped it (its
// read or save was stopped part-way), else failed.
BuiltinResult notDone()
{
    return StopRequested() ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
}

BuiltinResult saveAsked(Host::Impl& h, const std::string& promptText, bool allowDefault)
{
    AcApDocument* doc = h.cur();
    std::string current = doc->cDoc()->GetPathName().GetString();
    std::string path;
    int rc = h.prompt(promptText, path, false, vt::win32::CommandPromptKind::String);
    if (rc == RTCAN) return BuiltinResult::kCancelled;
    if (path.empty()) {
        if (!allowDefault || current.empty()) return BuiltinResult::kFailed;
        path = current;
    }
    return h.saveDocument(doc, withDwg(windowsForm(path)), false) ? BuiltinResult::kOk : notDone();
}
} // namespace

BuiltinResult FileQsave(Host::Impl& h)
{
    std::string current = h.cur()->cDoc()->GetPathName().GetString();
    if (current.empty()) return saveAsked(h, "Save drawing as: ", false);
    return h.saveDocument(h.cur(), current, false) ? BuiltinResult::kOk : notDone();
}

BuiltinResult FileSave(Host::Impl& h)
{
    std::string current = h.cur()->cDoc()->GetPathName().GetString();
    return saveAsked(h, "Save drawing as <" + (current.empty() ? std::string(h.cur()->fileName()) : vt::win32::PathForUser(current)) + ">: ",
                     true);
}

BuiltinResult FileSaveAs(Host::Impl& h)
{
    return saveAsked(h, "Save drawing as: ", false);
}

BuiltinResult FileClose(Host::Impl& h)
{
    return h.closeDocument(h.cur(), true) ? BuiltinResult::kOk : BuiltinResult::kCancelled;
}

BuiltinResult FileQuit(Host::Impl& h)
{
    if (h.editor)
        for (AcEditorReactor* r : h.editor->vtReactors()) r->beginQuit();
    while (AcApDocument* doc = h.cur()) {
        if (!h.closeDocument(doc, true)) return BuiltinResult::kCancelled;
    }
    h.quit = true;
    return BuiltinResult::kOk;
}

// ARX: "?" lists the applications, "L" loads one, "U" unloads one.
BuiltinResult AppArx(Host::Impl& h)
{
    std::string option;
    int rc = h.prompt("Enter an option [?/Load/Unload]: ", option);
    if (rc != RTNORM) return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    std::string up = Upper(option);
    if (up == "?") {
        for (auto& a : h.apps) h.print(a->name + "\n");
        return BuiltinResult::kOk;
    }
    std::string name;
    if (up == "L" || up == "LOAD") {
        if (h.prompt("Application to load: ", name, false, vt::win32::CommandPromptKind::String) != RTNORM) return BuiltinResult::kCancelled;
        return h.loadApp(name, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
    }
    if (up == "U" || up == "UNLOAD") {
        if (h.prompt("Application to unload: ", name, false, vt::win32::CommandPromptKind::String) != RTNORM) return BuiltinResult::kCancelled;
        return h.unloadApp(name, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
    }
    h.print("Invalid option.\n");
    return BuiltinResult::kFailed;
}

BuiltinResult AppAppload(Host::Impl& h)
{
    std::string name;
    if (h.prompt("Application to load: ", name, false, vt::win32::CommandPromptKind::String) != RTNORM) return BuiltinResult::kCancelled;
    return h.loadApp(name, false) ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

// ---- PNGOUT ------------------------------------------------------------------------------------

namespace {
const int kWidth = 1024, kHeight = 768;

// Writes a picture (`write` makes a PNG file at the path it is given) to the POSIX path: into a
// new file beside it first, which then takes the target's place, so that a write that fails (a
// full disk) leaves the target as it was and no empty or cut file behind; the reason is said
// ("Cannot write <path>: No space left on device."). A device (not a regular file) is written
// as it is; a symbolic link's file is replaced, the link kept.
bool writePicture(Host::Impl& h, const std::string& shown, const std::string& posix,
                  const std::function<bool(const std::string&)>& write)
{
    auto refuse = [&](int err) {
        std::string why = err ? std::strerror(err) : "the picture could not be written";
        h.print("Cannot write " + shown + ": " + why + ".\n");
        return false;
    };
    struct stat st {};
    if (::stat(posix.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = 0;
        return write(posix) || refuse(errno);
    }
    std::string target = posix;
    if (::lstat(posix.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(posix.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    static int written = 0;
    const std::string part = folder + "/" +
                             vt::arx::FileNameWithin("." + name, ".vtpng-" + std::to_string(::getpid()) + "-" +
                                                                     std::to_string(++written),
                                                     vt::arx::FileNameLimit(folder));
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return refuse(errno);
    ::close(fd);
    errno = 0;
    bool ok = write(part);
    int err = errno;
    if (ok) {
        // What a write left in a buffer reaches the disk before the file takes the target's place.
        const int check = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
        ok = check >= 0 && ::fsync(check) == 0;
        if (!ok) err = errno;
        if (check >= 0) ::close(check);
    }
    if (ok && ::rename(part.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (ok) return true;
    ::unlink(part.c_str());
    // A write that ran out of room does not always leave its errno: the folder says so.
    struct statvfs fs {};
    if (!err && ::statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == 0) err = ENOSPC;
    return refuse(err);
}
} // namespace

// VTSNAP file: the frame window (menu bar, view, status bar) as a PNG file; on an X11 display
// also the whole screen as "<file>.screen.png".
BuiltinResult ViewSnap(Host::Impl& h)
{
    std::string path;
    int rc = h.prompt("Enter file name for the frame picture: ", path, false, vt::win32::CommandPromptKind::String);
    if (rc != RTNORM) return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    std::string posix = path;
    if (!path.empty() && path[0] != '/' && !vt::win32::MapWindowsPath(path, posix)) return BuiltinResult::kFailed;
    if (!h.mayWritePicture(posix)) return BuiltinResult::kFailed;
    if (!h.mainFrame) {
        h.print("Cannot write " + vt::win32::PathForUser(path) + ": there is no frame.\n");
        return BuiltinResult::kFailed;
    }
    if (!writePicture(h, vt::win32::PathForUser(path), posix,
                      [&h](const std::string& file) { return h.mainFrame->Snapshot(file); }))
        return BuiltinResult::kFailed;
    // On a real display, the screen as it shows the frame too.
    if (h.displayOpen && !vt::win32::SaveScreenPng(posix + ".screen.png")) h.print("Cannot take the screen picture.\n");
    return BuiltinResult::kOk;
}

BuiltinResult ViewPngout(Host::Impl& h)
{
    std::string path;
    int rc = h.prompt("Enter file name for the PNG image: ", path, false, vt::win32::CommandPromptKind::String);
    if (rc != RTNORM) return rc == RTCAN ? BuiltinResult::kCancelled : BuiltinResult::kFailed;
    std::string posix = path;
    if (!path.empty() && path[0] != '/' && !vt::win32::MapWindowsPath(path, posix)) return BuiltinResult::kFailed;
    if (!h.mayWritePicture(posix)) return BuiltinResult::kFailed;
    Host::Impl::View& v = h.view(h.cur());
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    RECT all{0, 0, kWidth, kHeight};
    DrawView(dc, all, h.cur(), v.center, v.size);
    SelectObject(dc, oldBmp);
    DeleteDC(dc);
    const bool ok = writePicture(h, vt::win32::PathForUser(path), posix,
                                 [bmp](const std::string& file) { return vt::win32::SaveBitmapPng(bmp, file); });
    DeleteObject(bmp);
    return ok ? BuiltinResult::kOk : BuiltinResult::kFailed;
}

} // namespace vt::host
