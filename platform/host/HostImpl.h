// HostImpl.h: the running host's state shared by its source files (not for applications).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/AcApDocManager.h"
#include "platform/host/AcEdCommandStack.h"
#include "platform/host/AcEditor.h"
#include "platform/host/AcRxArxApp.h"
#include "platform/host/Host.h"
#include "platform/win32/modules.h"
#include "platform/win32/ui_backend.h"

class AcEdUIContext;

namespace vt::host {

class AcadWinApp;
class AcadFrame;

// One loaded application.
struct LoadedApp {
    std::string name; // the file's stem, as ARX lists it ("vthosttestplugin")
    std::string path; // the file loaded
    HMODULE module = nullptr;
    AcrxEntryPointFn entry = nullptr;
    bool locked = true;
    bool mdiAware = false;
};

// A command being run (commands nest through transparent commands and acedCommand).
struct CommandFrame {
    std::string name;
    bool cancelled = false;
    bool failed = false;
};

enum class BuiltinResult { kOk, kCancelled, kFailed };
typedef BuiltinResult (*BuiltinFn)(Host::Impl& h);
struct Builtin {
    const char* name;
    BuiltinFn fn;
    bool transparent;
};
const std::vector<Builtin>& Builtins();

struct ContextMenuEntry {
    AcRxClass* cls;
    AcEdUIContext* menu;
    const void* appId;
};

struct Host::Impl {
    Host* self = nullptr;
    HostOptions opts;
    bool running = false;
    bool quit = false;
    std::string failure;   // why the start or the script failed
    std::string openError; // the last failed open's message
    std::string transcript;
    size_t taken = 0;
    // Standard output could not be written (its reader has gone): the transcript is still kept,
    // no longer echoed.
    bool outputClosed = false;
    std::vector<std::string> unanswered;
    bool endSelectionNext = false; // the UI layer answered a selection prompt with its picks
    // Documents closed with changes that were not saved because the save question found no
    // answer: "<name> (kept in <copy>)", or "<name> (lost)" when no copy could be written.
    std::vector<std::string> unsavedAtClose;
    // The signal that ended the host (EndSignals.h), 0 while none did, and the changed drawings
    // it kept then: "<name> (kept in <copy>)", or "<name> (lost)" when no copy could be written.
    int endedBy = 0;
    std::vector<std::string> keptAtSignal;

    // Input: tokens injected by acedCommand, the documents' queues, then the main input.
    std::vector<std::string> injected;
    std::string main;
    size_t mainPos = 0;
    std::function<bool(std::string&)> more;

    std::unique_ptr<AcEditor> editor;
    std::unique_ptr<AcEdCommandStack> cmds;
    std::unique_ptr<AcApDocManager> docs;
    std::vector<std::unique_ptr<LoadedApp>> apps;
    std::vector<HMODULE> pinned; // unloaded applications kept in memory (registrations left)
    std::vector<CommandFrame> frames;
    std::vector<ContextMenuEntry> contextMenus;
    std::unique_ptr<AcadWinApp> winApp;
    std::unique_ptr<AcadFrame> mainFrame;
    HINSTANCE resources = nullptr; // the host's resource script (frame title and menu)
    bool displayOpen = false;
    int drawingCounter = 0;
    bool dropping = false;
    // Drops that reached a view, and how many of them a VTWAITDROP has taken.
    int viewDrops = 0;
    int viewDropsTaken = 0;
    std::string statusLine;
    std::map<int64_t, std::vector<AcDbObjectId>> selectionSets;
    int64_t nextSelectionSet = 1;
    std::map<AcApDocument*, std::vector<AcDbObjectId>> lastErased;
    std::map<std::string, std::string> hostVars; // SAVETIME and other session values
    struct View {
        double center[3] = {0, 0, 0};
        double size = 10; // height of the view in drawing units
    };
    std::map<AcApDocument*, View> views;
    int temporaryVectors = 0;
    // Every temporary vector drawn (acedGrDraw), in order; a redraw does not empty it (tests do).
    struct DrawnVector {
        double from[3];
        double to[3];
        int color;
    };
    std::vector<DrawnVector> drawnVectors;
    double lastAutosave = 0;
    // This session in the names of its automatic saves: its start (UTC), process number, run
    // in the process and machine (AutosaveSessionTag).
    std::string sessionTag;
    View& view(AcApDocument* doc) { return views[doc]; }

    // Output.
    void print(const std::string& text);
    // Reads one token for a prompt; false when no input is left. echo: whether to echo it.
    bool readToken(std::string& token, bool blanksEnd, bool commandLevel, bool& echo, bool skipBlanks = false);
    // Whether a whole line of input is there already (injected, queued for the document, or in
    // the input fed), so that the next command needs no wait.
    bool inputWaiting();
    // The line the next prompt would read its answer from, without taking it (an injected
    // token, the current document's queued text, or the main input); false when none is there.
    // In a script run whose input comes as it is read (a pipe), the next line is waited for.
    bool nextLine(std::string& line);
    // Prompts and reads one answer: RTNORM, RTNONE (empty), RTCAN ("^C" or no input).
    // "'NAME" runs a transparent command and asks again. When no typed input is left, the
    // user-interface layer is asked for the answer (the tests' script answers there); a
    // prompt it cannot answer is cancelled and listed in `unanswered`.
    // skipBlanks: blanks before the answer are skipped (a Yes/No answer).
    int prompt(const std::string& text, std::string& answer, bool blanksEnd = true,
               vt::win32::CommandPromptKind kind = vt::win32::CommandPromptKind::Keyword, bool skipBlanks = false);

    // Commands.
    void runLoop();
    // Once SIGTERM or SIGHUP was recorded: keeps every changed drawing in an automatic save,
    // says so, and asks the loop to end (true from then on). False while no signal came.
    bool actOnEndSignal();
    void execute(const std::string& input, bool transparentOnly);
    bool runBuiltin(const std::string& name, bool transparentOnly, bool quiet, BuiltinResult* result = nullptr);
    void runRegistered(AcEdCommand* cmd);
    void fireCommandEnd(const CommandFrame& f);
    CommandFrame* frame() { return frames.empty() ? nullptr : &frames.back(); }

    // Documents.
    AcApDocument* cur() const { return docs ? docs->curDocument() : nullptr; }
    // Whether the document is still open (compared by address only: it may have been closed).
    bool isOpen(const AcApDocument* doc) const;
    // Opens a drawing, or makes a new one; null when it cannot be read, its message (POSIX
    // path, the reader's reason with control bytes escaped) printed and kept in openError.
    AcApDocument* openDocument(const std::string& path, bool isNew);
    // A script's command failed: the rest of the script is dropped and the run ends (only
    // when the input is a script; typed input goes on).
    void failScript(const std::string& why);
    // Makes the document current and active; documentActivated is told unless an opening
    // sequence tells it itself later.
    void activate(AcApDocument* doc, bool tellActivated = true);
    bool closeDocument(AcApDocument* doc, bool askToSave);
    // Saves the document (a copy when autosave). A save of its own refuses a file another host
    // has open (the lock beside it) and the drawing's own file while it is open read-only, asks
    // before overwriting a file that changed on disk since it was read or written, and moves
    // the document's lock to the file saved.
    bool saveDocument(AcApDocument* doc, const std::string& windowsPath, bool autosave);
    // Takes the lock beside a drawing being opened, or makes the document read-only and says
    // who has it; says so when no lock can be kept.
    void takeFileLock(AcApDocument* doc, const std::string& posix);
    // Says what lock file a taken lock replaced (one left by a host that ended, or one copied
    // with the drawing from another file).
    void tellFormerLock(const std::string& shownPath, const DrawingLock::Result& got);
    // Whether the document may be written to that file (see saveDocument); newLock receives the
    // file's lock when the document does not hold it yet.
    bool mayWrite(AcApDocument* doc, const std::string& posix, std::unique_ptr<DrawingLock>& newLock);
    // Whether a file the user named (a drawing saved, a picture) may be written at that POSIX
    // path: true when nothing is there, else the answer to "<path> already exists. Replace it?
    // [Yes/No] <No>" asked as askAtOpen does (no, the default and a question without answer say
    // "<path> was not <notDone>.").
    bool mayReplace(const std::string& posix, const char* notDone = "saved");
    // Whether a picture (PNGOUT, VTSNAP, VTWINSNAP) may be written at that POSIX path: never
    // over a drawing open in this host or another (its lock), whose file would no longer be a
    // drawing; the refusal is said ("Cannot write <path>: it is open in another host: ...").
    // Any other file there is replaced only when the user says so (mayReplace).
    bool mayWritePicture(const std::string& posix);
    // Asks until the answer is yes or no (empty: the default, and tookDefault set): RTNORM with
    // `yes`, or RTCAN. Blanks before the answer are skipped.
    int askYesNo(const std::string& text, bool defaultYes, bool& yes, bool* tookDefault = nullptr);
    // In a script run (or piped input): 'Y' or 'N' when the input's next line is a Yes or No
    // answer (blanks around it aside), else 0. Piped input is waited for until that line is whole.
    char scriptAnswer();
    // A question of an opening or of replacing a file: as askYesNo, but in a script run only a
    // Yes or No line next answers it; else it takes its default, says so, and the script's next line stays for the
    // command it was written for.
    int askAtOpen(const std::string& text, bool defaultYes, bool& yes);
    // Removes this session's automatic save of the document and the copy it was opened from.
    void dropAutosaves(AcApDocument* doc);
    // Opening the drawing at that POSIX path: every automatic save of it that another session
    // left (whatever its age against the file) is listed and offered in turn, the newest first;
    // yes puts that copy's contents in the document (true) and keeps the others, no removes
    // that copy and offers the next, a question without answer keeps them all. The default is
    // yes for a copy newer than the file, and for one the file was written after it is no,
    // which keeps that copy. A script's one answer (or its absence) is taken for every offer.
    // Entries under a copy's name that are no copy the host wrote are left alone and said.
    bool offerAutosave(AcApDocument* doc, const std::string& posix);
    // Keeps the changes of a document whose save question found no answer in an automatic
    // save and says so (or says they are lost when no copy can be written).
    void keepUnsavedChanges(AcApDocument* doc);
    std::string templatePath() const;
    void sendToApps(AcRx::AppMsgCode msg, void* pkt);

    // Applications.
    bool loadApp(const std::string& name, bool quiet);
    bool unloadApp(const std::string& name, bool quiet);
    std::string findApp(const std::string& name) const;
    void removeRegistrationsOf(LoadedApp& app);
};

Host::Impl* CurrentImpl();
// Saves the document into the autosave folder as "<title>_<digest of its path>_<session>.sv$"
// (AutosaveCopies.h; one file per drawing and session, written again at each automatic save);
// its name and DBMOD stay; the copy it was opened from goes, its work being in this one. With
// `written` the path is put there and nothing is printed on success.
bool Autosave(Host::Impl& h, AcApDocument* doc, std::string* written = nullptr);
// The digest of the drawing at that POSIX path in the names of its automatic saves (of the
// file its path names at the end of its links, as its lock).
std::string AutosaveDigestOf(const std::string& posixDrawing);
// Autosaves the current document when SAVETIME minutes have passed since its last save.
void AutosaveWhenDue(Host::Impl& h);

// What follows the name of a copy that keeps a drawing's changes: how to get them back (" The
// drawing's next OPEN offers them." for a drawing with a file; "" for a new one).
std::string OfferedAgain(bool savedDrawing);

// Text helpers.
std::string Upper(std::string s);
// Text as it may reach a terminal: control bytes as \xNN (a damaged file's bytes, a script's
// escape sequences may be in it).
std::string EscapeControls(const std::string& text);
// 'Y' or 'N' for an answer that is yes or no (a keyword or its abbreviation, any case, also in
// its global form "_Y"); 0 for any other answer.
char YesOrNo(const std::string& answer);
bool ParsePoint(const std::string& text, double out[3]);
std::string FormatPoint(const double p[3]);
std::string FormatNumber(double v);
// The entity of the current space with that handle text ("#2A" or "2A"), or null id.
AcDbObjectId EntityByHandle(AcApDocument* doc, const std::string& text);
// The entities of the current space, in handle order.
std::vector<AcDbObjectId> CurrentSpaceEntities(AcApDocument* doc);
// "Model" while model space is current, else the name of the current layout (CTAB).
std::string CurrentLayoutName(AcDbDatabase* db);

// A text dropped on the view: an MText at the drawing point, appended to the current space
// while DropInProgress() answers true. False when it could not be appended.
bool DropText(Host::Impl& h, const double point[3], const std::string& text);
// The client point of the document's view that shows a drawing point, and the other way round.
POINT ViewPointOf(Host::Impl& h, AcApDocument* doc, const double point[3]);
void DrawingPointOf(Host::Impl& h, AcApDocument* doc, POINT client, double out[3]);

} // namespace vt::host
