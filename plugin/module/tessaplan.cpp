// tessaplan.cpp: the plug-in module libtessaplan.so ("TESSAPLAN.arx" to the host): DllMain,
// the entry point acrxEntryPoint, and the five functions the keynotes application binds. Only
// these are exported; the system's libraries stay inside the module.
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvResourceGuard.h"
#include "foundation/CRKeyword.h"
#include "platform/mfc/AfxExtensionModule.h"
#include "platform/host/AcRxArxApp.h"
#include "platform/win32/modules.h"
#include "plugin/Tessaplan.h"

#define TESSAPLAN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
HINSTANCE g_instance = nullptr;
// The module's extension-library record: the module shares the host's framework.
AFX_EXTENSION_MODULE g_extension;
} // namespace

// Attach: the extension library is initialised (the host refuses the module when that fails),
// the application object made over it and the library listed. Detach undoes it in turn.
TESSAPLAN_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        if (!AfxInitExtensionModule(g_extension, instance))
            return FALSE;
        new Tessaplan(instance, &g_extension);
        new CDynLinkLibrary(g_extension);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extension);
        delete TessaplanGet();
        // The readers' keyword indexes live as long as the module: freed here, when nothing of
        // it runs any more, so that an unloaded module leaves none behind. The data manager's
        // shutdown cannot free them: readers of a later start in the same process still use them.
        ReleaseKeywordIndexes();
        g_instance = nullptr;
    }
    return TRUE;
}

TESSAPLAN_EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt)
{
    Tessaplan* app = TessaplanGet();
    return app ? app->OnEntryMessage(msg, pkt) : AcRx::kRetError;
}

// The application-interface version the module was built for, exported under the C name
// acrxGetApiVersion (the host's own function of that name has C++ linkage).
TESSAPLAN_EXPORT int ModuleApiVersion() __asm__("acrxGetApiVersion");
int ModuleApiVersion()
{
    return VT_ACRX_API_VERSION;
}

// The mapping tests are called from the keynotes application, with its resources current (it
// loads its tree while the plug-in starts): the data manager's settings name their registry
// key in the plug-in's own resources, so those are made current for the call.
TESSAPLAN_EXPORT short IsMappedItem(const char* key)
{
    CQrvResourceGuard resources(GetResourceModule());
    CQrvProjMgr* mgr = ProjMgrGet();
    if (!mgr)
        return 0;
    return mgr->MapExists(key ? key : "") ? 1 : 0;
}

TESSAPLAN_EXPORT short doesMapExist(const char* key)
{
    CQrvResourceGuard resources(GetResourceModule());
    return ProjMgrGet()->MapExists(key ? key : "") ? 1 : 0;
}

TESSAPLAN_EXPORT int fillDragData(const char* description, const char* key, int kind)
{
    if (Tessaplan* app = TessaplanGet())
        app->FillDragData(description, key, kind);
    return kind;
}

TESSAPLAN_EXPORT int setTreeButtonOn()
{
    if (Tessaplan* app = TessaplanGet())
        app->SetStatusButtonState(123, FALSE, TRUE);
    return 0;
}

TESSAPLAN_EXPORT int setTreeButtonOff()
{
    if (Tessaplan* app = TessaplanGet())
        app->SetStatusButtonState(123, FALSE, FALSE);
    return 0;
}
