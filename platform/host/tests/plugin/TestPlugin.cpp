// TestPlugin.cpp: the application the host's tests load. It logs every entry message, DllMain
// call and notification it gets (one line each) to the file named by VT_TEST_PLUGIN_LOG, and
// registers commands that prompt, queue input, lock, run built-ins and add a pane.
//
// Switches (environment): VT_TEST_PLUGIN_LOCKED keeps the application locked;
// VT_TEST_PLUGIN_LEAK leaves a command and its editor reactor registered at unload.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcEdUIContext.h"
#include "platform/host/AcEditor.h"
#include "platform/host/AcRxArxApp.h"
#include "platform/host/aced.h"
#include "platform/win32/modules.h"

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

class LogEditorReactor : public AcEditorReactor {
public:
    void commandWillStart(const ACHAR* c) override { logLine(std::string("commandWillStart ") + c); }
    void commandEnded(const ACHAR* c) override
    {
        logLine(std::string("commandEnded ") + c);
        if (std::strcmp(c, "TESTQUEUE") == 0)
            acDocManager->sendStringToExecute(acDocManager->curDocument(), "TESTECHO fromreactor\n", false, false, false);
    }
    void commandCancelled(const ACHAR* c) override { logLine(std::string("commandCancelled ") + c); }
    void commandFailed(const ACHAR* c) override { logLine(std::string("commandFailed ") + c); }
    void unknownCommand(const ACHAR* c, AcDbVoidPtrArray*) override { logLine(std::string("unknownCommand ") + c); }
    void beginSave(AcDbDatabase*, const ACHAR* n) override { logLine(std::string("beginSave ") + n); }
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

LogEditorReactor* g_editorReactor = nullptr;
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
        acedRegCmds->addCommand("VTTEST", "TESTTRANS", "TESTTRANS", ACRX_CMD_TRANSPARENT, cmdTransparent);
        acedRegCmds->addCommand("VTTEST", "TESTQUEUE", "TESTQUEUE", ACRX_CMD_MODAL, cmdQueue);
        acedRegCmds->addCommand("VTTEST", "TESTECHO", "TESTECHO", ACRX_CMD_MODAL, cmdEcho);
        acedRegCmds->addCommand("VTTEST", "TESTSELECT", "TESTSELECT", ACRX_CMD_MODAL, cmdSelect);
        acedRegCmds->addCommand("VTTEST", "TESTRUNLINE", "TESTRUNLINE", ACRX_CMD_MODAL, cmdRunLine);
        acedRegCmds->addCommand("VTTEST", "TESTPANE", "TESTPANE", ACRX_CMD_MODAL, cmdPane);
        acedRegCmds->addCommand("VTTEST", "TESTMENU", "TESTMENU", ACRX_CMD_MODAL, cmdMenu);
        acedRegCmds->addCommand("VTLEAK", "TESTLEAK", "TESTLEAK", ACRX_CMD_MODAL, cmdLeakHelper);
        g_editorReactor = new LogEditorReactor();
        acedEditor->addReactor(g_editorReactor);
        g_docReactor = new LogDocReactor();
        acDocManager->addReactor(g_docReactor);
        g_menu = new LogContextMenu();
        break;
    case AcRx::kUnloadAppMsg:
        logLine("kUnloadAppMsg");
        acedRegCmds->removeGroup("VTTEST");
        acedRemoveObjectContextMenu(AcDbEntity::desc(), g_menu);
        delete g_menu;
        g_menu = nullptr;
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
        break;
    case AcRx::kUnloadDwgMsg:
        logLine("kUnloadDwgMsg " + title(acDocManager->curDocument()));
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
