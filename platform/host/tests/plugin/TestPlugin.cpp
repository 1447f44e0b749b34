// TestPlugin.cpp: the application the host's tests load. It logs every entry message, DllMain
// call and notification it gets (one line each) to the file named by VT_TEST_PLUGIN_LOG, and
// registers commands that prompt, ask in a message box, queue input, lock, run built-ins and
// add a pane.
//
// Switches (environment): VT_TEST_PLUGIN_LOCKED keeps the application locked;
// VT_TEST_PLUGIN_LEAK leaves a command and its editor reactor registered at unload;
// VT_TEST_PLUGIN_SIGNAL_IN_SAVE=N sends the process signal N halfway through writing the bytes
// of each save of a drawing (not of an automatic save); VT_TEST_PLUGIN_PAUSE_IN="<COMMAND> <n>"
// pauses the command's long work at its n-th step until a stop is asked (see pauseStep).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <string>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/AcDbFiler.h"
#include "platform/arx/DrawingFile.h"
#include "platform/arx/DrawingStop.h"
#include "platform/host/EndSignals.h"
#include "platform/host/Host.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcEdUIContext.h"
#include "platform/host/AcEditor.h"
#include "platform/host/AcRxArxApp.h"
#include "platform/host/aced.h"
#include "platform/win32/modules.h"
#include "platform/win32/ui.h"
#include "testing/Guard.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void logLine(const std::string& line)
{
    const char* path = std::getenv("VT_TEST_PLUGIN_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string title(AcApDocument* doc)
{
    return doc ? doc->docTitle() : "-";
}

// VT_TEST_PLUGIN_SIGNAL_IN_SAVE: the save's write, which writes half of what it is given,
// sends the signal, and lets the save's loop write the rest.
ssize_t (*g_realWrite)(int, const void*, size_t) = nullptr;
ssize_t writeHalfThenSignal(int fd, const void* data, size_t size)
{
    vt::arx::SaveCalls().write = g_realWrite;
    const ssize_t n = g_realWrite(fd, data, size > 1 ? size / 2 : size);
    ::kill(::getpid(), std::atoi(std::getenv("VT_TEST_PLUGIN_SIGNAL_IN_SAVE")));
    return n;
}

void signalInSave(const std::string& target)
{
    if (!std::getenv("VT_TEST_PLUGIN_SIGNAL_IN_SAVE") || target.size() < 4 || target.compare(target.size() - 4, 4, ".sv$") == 0)
        return;
    g_realWrite = vt::arx::SaveCalls().write;
    vt::arx::SaveCalls().write = writeHalfThenSignal;
}

// VT_TEST_PLUGIN_PAUSE_IN="<COMMAND> <n>": the n-th step of the command's work, counted from
// its start (a question of the drawing layer's stop check, asked by a document's read or save;
// an object appended to a drawing or modified, as MOVE's are), logs "paused at <n>" and waits there
// until the host is asked to stop (a signal, a Ctrl-C), then the work goes on. A test so sends
// its signal while the work is under way whatever the machine's speed, and times what follows
// from its own sending. "<COMMAND> <n> on": the question it paused at answers that the work goes
// on, so that what follows is the work up to its next step (none after the last). When the
// command is over, "<COMMAND> steps <k>" logs how many steps its work had.
struct PauseIn {
    std::string command;
    long at = 0;
    bool goesOn = false;
    long seen = -1; // -1: the command is not running
};
PauseIn g_pause;
vt::arx::DrawingStopCheck g_hostCheck = nullptr;

// Whether this step is the one paused at (then over: a stop was asked).
bool pauseStep()
{
    if (g_pause.seen < 0 || ++g_pause.seen != g_pause.at) return false;
    logLine("paused at " + std::to_string(g_pause.at));
    // A guard against a test that never asks: the work goes on after ten minutes (times
    // VT_TEST_GUARD_FACTOR, testing/Guard.h).
    for (long i = 0, n = vt::testing::GuardSeconds(600) * 1000L; i < n && !vt::host::StopRequested(); ++i) ::usleep(1000);
    return true;
}

bool checkWithPause()
{
    if (pauseStep() && g_pause.goesOn) return false;
    return g_hostCheck && g_hostCheck();
}

void pauseInstall()
{
    const char* spec = std::getenv("VT_TEST_PLUGIN_PAUSE_IN");
    char command[64] = "", on[8] = "";
    long at = 0;
    if (!spec || std::sscanf(spec, "%63s %ld %7s", command, &at, on) < 2 || at <= 0) return;
    g_pause.command = command;
    g_pause.at = at;
    g_pause.goesOn = std::strcmp(on, "on") == 0;
    g_hostCheck = vt::arx::SetDrawingStopCheck(&checkWithPause);
}

void pauseUninstall()
{
    if (g_pause.command.empty()) return;
    // The host's check goes back, unless the host has put in another meanwhile.
    const vt::arx::DrawingStopCheck now = vt::arx::SetDrawingStopCheck(g_hostCheck);
    if (now != &checkWithPause) vt::arx::SetDrawingStopCheck(now);
    g_pause = PauseIn();
}

void commandBegins(const ACHAR* c)
{
    if (!g_pause.command.empty() && g_pause.command == c) g_pause.seen = 0;
}

void commandOver(const ACHAR* c)
{
    if (g_pause.command.empty() || g_pause.command != c) return;
    logLine(g_pause.command + " steps " + std::to_string(g_pause.seen));
    g_pause.seen = -1;
}

class LogEditorReactor : public AcEditorReactor {
public:
    void commandWillStart(const ACHAR* c) override
    {
        logLine(std::string("commandWillStart ") + c);
        commandBegins(c);
    }
    void commandEnded(const ACHAR* c) override
    {
        commandOver(c);
        logLine(std::string("commandEnded ") + c);
        if (std::strcmp(c, "TESTQUEUE") == 0)
            acDocManager->sendStringToExecute(acDocManager->curDocument(), "TESTECHO fromreactor\n", false, false, false);
    }
    void commandCancelled(const ACHAR* c) override
    {
        commandOver(c);
        logLine(std::string("commandCancelled ") + c);
    }
    void commandFailed(const ACHAR* c) override
    {
        commandOver(c);
        logLine(std::string("commandFailed ") + c);
    }
    void unknownCommand(const ACHAR* c, AcDbVoidPtrArray*) override { logLine(std::string("unknownCommand ") + c); }
    void beginSave(AcDbDatabase*, const ACHAR* n) override
    {
        logLine(std::string("beginSave ") + n);
        signalInSave(n);
    }
    void saveComplete(AcDbDatabase*, const ACHAR* n) override { logLine(std::string("saveComplete ") + n); }
    void abortSave(AcDbDatabase*) override { logLine("abortSave"); }
    void dwgFileOpened(AcDbDatabase*, ACHAR* n) override { logLine(std::string("dwgFileOpened ") + n); }
};

class LogDocReactor : public AcApDocManagerReactor {
public:
    void documentCreateStarted(AcApDocument* d) override { logLine("documentCreateStarted " + title(d)); }
    void documentCreated(AcApDocument* d) override { logLine("documentCreated " + title(d)); }
    void documentToBeDestroyed(AcApDocument* d) override { logLine("documentToBeDestroyed " + title(d)); }
    void documentDestroyed(const ACHAR* n) override { logLine(std::string("documentDestroyed ") + n); }
    void documentBecameCurrent(AcApDocument* d) override { logLine("documentBecameCurrent " + title(d)); }
    void documentToBeActivated(AcApDocument* d) override { logLine("documentToBeActivated " + title(d)); }
    void documentToBeDeactivated(AcApDocument* d) override { logLine("documentToBeDeactivated " + title(d)); }
    void documentActivated(AcApDocument* d) override { logLine("documentActivated " + title(d)); }
};

class LogPane : public AcPane {
public:
    void OnLButtonDown(UINT, CPoint) override { logLine("pane clicked " + title(acDocManager->curDocument())); }
};

class LogContextMenu : public AcEdUIContext {
public:
    void* getMenuContext(const AcRxClass* cls, const AcDbObjectIdArray& ids) override
    {
        logLine(std::string("getMenuContext ") + cls->name() + " " + std::to_string(ids.length()));
        return this;
    }
    void onCommand(uint32_t id) override { logLine("onCommand " + std::to_string(id)); }
    void OnUpdateMenu() override { logLine("OnUpdateMenu"); }
};

// The application's custom class: a persistent reactor that logs what happens to the objects
// it is attached to.
class VtTestReactor : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(VtTestReactor);
    void erased(const AcDbObject* obj, bool erasing) override
    {
        logLine(std::string(erasing ? "erased " : "unerased ") + handleOf(obj));
    }
    void copied(const AcDbObject* obj, const AcDbObject* copy) override
    {
        logLine("copied " + handleOf(obj) + " to " + handleOf(copy));
    }
    static std::string handleOf(const AcDbObject* o)
    {
        char buf[20] = "";
        o->objectId().handle().getIntoAsciiBuffer(buf, sizeof buf);
        return buf;
    }
};
ACRX_DXF_DEFINE_MEMBERS(VtTestReactor, AcDbObject, 0, 0, 0, VTTESTREACTOR, VtTest)

// Logs every MText appended, and whether the host said a drop was in progress.
class LogDbReactor : public AcDbDatabaseReactor {
public:
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override
    {
        if (AcDbMText::cast(obj)) logLine(std::string("appended MText drop=") + (vt::host::DropInProgress() ? "1" : "0"));
        pauseStep();
    }
    void objectModified(const AcDbDatabase*, const AcDbObject*) override { pauseStep(); }
};

LogEditorReactor* g_editorReactor = nullptr;
LogDbReactor* g_dbReactor = nullptr;
LogDocReactor* g_docReactor = nullptr;
LogContextMenu* g_menu = nullptr;

void cmdLock()
{
    AcApDocument* doc = acDocManager->curDocument();
    int before = doc->myLockMode();
    acDocManager->lockDocument(doc, AcAp::kWrite);
    int nested = doc->myLockMode();
    acDocManager->unlockDocument(doc);
    acutPrintf("\nlock %d %d %d", before, nested, static_cast<int>(doc->myLockMode()));
}

void cmdPrompts()
{
    ads_point p;
    int rc = acedGetPoint(nullptr, "\nPoint: ", p);
    acutPrintf("\npoint %d %g,%g", rc, rc == RTNORM ? p[0] : 0.0, rc == RTNORM ? p[1] : 0.0);
    char text[133] = "";
    rc = acedGetString(0, "\nWord: ", text);
    acutPrintf("\nstring %d %s", rc, text);
    ads_real r = 0;
    rc = acedGetReal("\nNumber: ", &r);
    acutPrintf("\nreal %d %g", rc, r);
    int i = 0;
    rc = acedGetInt("\nInteger: ", &i);
    acutPrintf("\nint %d %d", rc, i);
    ads_name e;
    rc = acedEntSel("\nEntity: ", e, p);
    acutPrintf("\nentsel %d", rc);
}

// TESTASK: a question in a message box; Yes draws a line. The answer goes to the transcript and
// the log.
void cmdAsk()
{
    acutPrintf("\nasking");
    const int answer = MessageBox(nullptr, "Draw a line?", "TESTASK", MB_YESNOCANCEL);
    logLine("answer " + std::to_string(answer));
    acutPrintf("\nanswer %d", answer);
    if (answer != IDYES) return;
    ads_point a = {0, 0, 0}, b = {7, 7, 0};
    acedCommand(RTSTR, "_LINE", RTPOINT, a, RTPOINT, b, RTSTR, "", RTNONE);
}

void cmdTransparent()
{
    acutPrintf("\ntransparent ran");
}

void cmdQueue()
{
    acDocManager->sendStringToExecute(acDocManager->curDocument(), "TESTECHO fromcommand\n", false, false, false);
    acutPrintf("\nqueued");
}

void cmdEcho()
{
    char text[133] = "";
    if (acedGetString(0, "\nEcho: ", text) == RTNORM) acutPrintf("\necho %s", text);
}

void cmdSelect()
{
    char mode[133] = "";
    acedGetString(0, "\nMode: ", mode);
    ads_name ss;
    const char* prompts[2] = {"\nPick some: ", "\nRemove some: "};
    int rc = acedSSGet(mode[0] ? mode : nullptr, std::strcmp(mode, "_:$") == 0 ? prompts : nullptr, nullptr, nullptr, ss);
    int32_t n = 0;
    if (rc == RTNORM) {
        acedSSLength(ss, &n);
        acedSSFree(ss);
    }
    acutPrintf("\nselected %d %d", rc, n);
}

void cmdRunLine()
{
    ads_point a = {0, 0, 0}, b = {5, 5, 0};
    int rc = acedCommand(RTSTR, "_LINE", RTPOINT, a, RTPOINT, b, RTSTR, "", RTNONE);
    acutPrintf("\nacedCommand %d", rc);
}

void cmdPane()
{
    AcApStatusBar* bar = acDocManager->curDocument()->drawingStatusBar();
    LogPane* pane = new LogPane();
    pane->SetText("Test");
    pane->SetMinWidth(bar->GetTextWidth("Test"));
    acutPrintf("\npane %d width %d", bar->Add(pane), pane->GetMinWidth());
}

void cmdMenu()
{
    acutPrintf("\nmenu added %d", acedAddObjectContextMenu(AcDbEntity::desc(), g_menu, nullptr) ? 1 : 0);
}

void cmdLeakHelper()
{
}

// TESTTAG: extended data, an extension dictionary and the persistent reactor on an entity.
void cmdTag()
{
    ads_name en;
    ads_point pt;
    if (acedEntSel("\nTag: ", en, pt) != RTNORM) return;
    AcDbObjectId id;
    acdbGetObjectId(id, en);
    acdbRegApp("VTTEST");
    AcDbDatabase* db = id.database();
    VtTestReactor* reactor = new VtTestReactor();
    AcDbDictionary* nod = nullptr;
    AcDbObjectId reactorId;
    if (db->getNamedObjectsDictionary(nod, AcDb::kForWrite) == Acad::eOk) {
        nod->setAt(("VTTEST_REACTOR_" + std::to_string(nod->numEntries())).c_str(), reactor, reactorId);
        reactor->close();
        nod->close();
    }
    AcDbEntity* e = nullptr;
    if (acdbOpenObject(e, id, AcDb::kForWrite) != Acad::eOk) return;
    resbuf* xd = acutNewRb(1001);
    xd->resval.rstring = acutNewString("VTTEST");
    xd->rbnext = acutNewRb(1000);
    xd->rbnext->resval.rstring = acutNewString("tagged");
    e->setXData(xd);
    acutRelRb(xd);
    e->createExtensionDictionary();
    e->addPersistentReactor(reactorId);
    e->close();
    acutPrintf("\ntagged");
}

} // namespace

EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    logLine(reason == DLL_PROCESS_ATTACH ? "DllMain attach" : "DllMain detach");
    return TRUE;
}

EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        logLine("kInitAppMsg");
        if (!std::getenv("VT_TEST_PLUGIN_LOCKED")) acrxUnlockApplication(pkt);
        acrxRegisterAppMDIAware(pkt);
        acedRegCmds->addCommand("VTTEST", "TESTLOCK", "TESTLOCK", ACRX_CMD_MODAL, cmdLock);
        acedRegCmds->addCommand("VTTEST", "TESTPROMPTS", "TESTPROMPTS", ACRX_CMD_MODAL, cmdPrompts);
        acedRegCmds->addCommand("VTTEST", "TESTASK", "TESTASK", ACRX_CMD_MODAL, cmdAsk);
        acedRegCmds->addCommand("VTTEST", "TESTTRANS", "TESTTRANS", ACRX_CMD_TRANSPARENT, cmdTransparent);
        acedRegCmds->addCommand("VTTEST", "TESTQUEUE", "TESTQUEUE", ACRX_CMD_MODAL, cmdQueue);
        acedRegCmds->addCommand("VTTEST", "TESTECHO", "TESTECHO", ACRX_CMD_MODAL, cmdEcho);
        acedRegCmds->addCommand("VTTEST", "TESTSELECT", "TESTSELECT", ACRX_CMD_MODAL, cmdSelect);
        acedRegCmds->addCommand("VTTEST", "TESTRUNLINE", "TESTRUNLINE", ACRX_CMD_MODAL, cmdRunLine);
        acedRegCmds->addCommand("VTTEST", "TESTPANE", "TESTPANE", ACRX_CMD_MODAL, cmdPane);
        acedRegCmds->addCommand("VTTEST", "TESTMENU", "TESTMENU", ACRX_CMD_MODAL, cmdMenu);
        acedRegCmds->addCommand("VTTEST", "TESTTAG", "TESTTAG", ACRX_CMD_MODAL, cmdTag);
        acedRegCmds->addCommand("VTLEAK", "TESTLEAK", "TESTLEAK", ACRX_CMD_MODAL, cmdLeakHelper);
        // A reactor left behind by an earlier load (VT_TEST_PLUGIN_LEAK) was taken off the
        // editor by the host; this load makes a new one.
        delete g_editorReactor;
        g_editorReactor = new LogEditorReactor();
        acedEditor->addReactor(g_editorReactor);
        g_docReactor = new LogDocReactor();
        acDocManager->addReactor(g_docReactor);
        g_menu = new LogContextMenu();
        VtTestReactor::rxInit();
        acrxBuildClassHierarchy();
        g_dbReactor = new LogDbReactor();
        pauseInstall();
        break;
    case AcRx::kUnloadAppMsg:
        logLine("kUnloadAppMsg");
        pauseUninstall();
        acedRegCmds->removeGroup("VTTEST");
        acedRemoveObjectContextMenu(AcDbEntity::desc(), g_menu);
        delete g_menu;
        g_menu = nullptr;
        for (AcApDocumentIterator* it = acDocManager->newAcApDocumentIterator(); it; delete it, it = nullptr)
            for (; !it->done(); it->step()) it->document()->database()->removeReactor(g_dbReactor);
        delete g_dbReactor;
        g_dbReactor = nullptr;
        deleteAcRxClass(VtTestReactor::desc());
        acDocManager->removeReactor(g_docReactor);
        delete g_docReactor;
        g_docReactor = nullptr;
        if (!std::getenv("VT_TEST_PLUGIN_LEAK")) {
            acedRegCmds->removeGroup("VTLEAK");
            acedEditor->removeReactor(g_editorReactor);
            delete g_editorReactor;
            g_editorReactor = nullptr;
        }
        break;
    case AcRx::kLoadDwgMsg:
        logLine("kLoadDwgMsg " + title(acDocManager->curDocument()));
        acDocManager->curDocument()->database()->addReactor(g_dbReactor);
        break;
    case AcRx::kUnloadDwgMsg:
        logLine("kUnloadDwgMsg " + title(acDocManager->curDocument()));
        acDocManager->curDocument()->database()->removeReactor(g_dbReactor);
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
