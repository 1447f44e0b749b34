// notarbor.cpp: the keynotes application's module libnotarbor.so ("NOTARBOR.arx" to the host):
// the application object, which binds the plug-in's functions when the module loads, its two
// commands, the keynote window's creation, and the exports acrxEntryPoint, acrxGetApiVersion,
// showDockingTreeWindow, showDockingTreeWindowOn and showDockingTreeWindowOff.
#include <string>

#include "keynotes/CNotarbor.h"
#include "platform/host/AcRxArxApp.h"
#include "platform/host/aced.h"
#include "platform/mfc/AfxExtensionModule.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/ModuleResources.h"
#include "platform/win32/modules.h"
#include "platform/win32/resources.h"
#include "plugin/CRegVal.h"

#define NOTARBOR_EXPORT extern "C" __attribute__((visibility("default")))

extern const char kNotarborResourceScript[];

NOTARBOR_EXPORT void showDockingTreeWindow(int show);

namespace {

typedef int (*TreeButtonFn)();

// The file names the plug-in's editions are installed under, in the order they are looked for.
const char* const kPlugInModules[] = {"TESSAPLAN_2006.arx", "QRV_AutoCAD.arx", "TESSAPLAN.arx", "QRV_AutoCAD7.arx",
                                      "TESSAPLAN_2007.arx"};

// The keynote window's bar style: WS_CHILD | WS_MINIMIZE | CBRS_BORDER_ANY | CBRS_SIZE_DYNAMIC.
const UINT kBarStyle = 0x60000F04u;

// Control-bar ids are handed out from 0xE820 on; the first bar gets 0xE821.
UINT g_barCount = 1;

AFX_EXTENSION_MODULE g_extension;
HINSTANCE g_resources = nullptr;
HINSTANCE g_previousResources = nullptr;

void TreeOffCommand()
{
    showDockingTreeWindow(0);
}

void TreeOnCommand()
{
    showDockingTreeWindow(1);
}

} // namespace

class CNotarborApp : public AcRxArxApp {
public:
    CNotarborApp();
    ~CNotarborApp() override;

    AcRx::AppRetCode On_kInitAppMsg(void* pkt) override;
    AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override;

    HINSTANCE m_hCommandResource = nullptr;
    UINT m_nBarId = static_cast<UINT>(-1);
    TreeButtonFn m_pfnTreeButtonOn = nullptr;
    TreeButtonFn m_pfnTreeButtonOff = nullptr;
    CNotarbor* m_pWindow = nullptr; // the keynote window, once made
};

namespace {
CNotarborApp* g_app = nullptr;
} // namespace

CNotarborApp::CNotarborApp()
{
    m_hCommandResource = nullptr;
    m_bUnlocked = true;
    m_bMDIAware = true;
    g_app = this;
    AddCommand("QRVNotarbor", "_qrvtreeoff", "qrvtreeoff", ACRX_CMD_TRANSPARENT, &TreeOffCommand, m_hCommandResource);
    AddCommand("QRVNotarbor", "_qrvtreeon", "qrvtreeon", ACRX_CMD_TRANSPARENT, &TreeOnCommand, m_hCommandResource);
    // The plug-in, when one of its editions is loaded already; Notarbor never loads it itself.
    HMODULE plugIn = nullptr;
    for (const char* name : kPlugInModules)
        if ((plugIn = GetModuleHandle(name))) break;
    if (!plugIn) return;
    m_pfnTreeButtonOn = reinterpret_cast<TreeButtonFn>(GetProcAddress(plugIn, "setTreeButtonOn"));
    m_pfnTreeButtonOff = reinterpret_cast<TreeButtonFn>(GetProcAddress(plugIn, "setTreeButtonOff"));
    g_pfnNotarborMappingTest = reinterpret_cast<NotarborMappingTestFn>(GetProcAddress(plugIn, "IsMappedItem"));
    g_pfnNotarborDragData = reinterpret_cast<NotarborDragDataFn>(GetProcAddress(plugIn, "fillDragData"));
    // Until the user clicks an item, the plug-in holds these.
    if (g_pfnNotarborDragData) g_pfnNotarborDragData("TESTDescript", "TESTKey", 8);
}

CNotarborApp::~CNotarborApp()
{
    g_pfnNotarborMappingTest = nullptr;
    g_pfnNotarborDragData = nullptr;
    if (g_app == this) g_app = nullptr;
}

AcRx::AppRetCode CNotarborApp::On_kInitAppMsg(void*)
{
    // The keynote window is made hidden now, so the tree loads once at the start.
    showDockingTreeWindow(0);
    return AcRx::kRetOK;
}

AcRx::AppRetCode CNotarborApp::On_kUnloadAppMsg(void*)
{
    // The window's code leaves with the module: the window goes first, out of the frame.
    if (m_pWindow) {
        if (m_pWindow->m_hWnd && ::IsWindow(m_pWindow->m_hWnd)) m_pWindow->DestroyWindow();
        delete m_pWindow;
        m_pWindow = nullptr;
    }
    return AcRx::kRetOK;
}

IMPLEMENT_ARX_ENTRYPOINT(CNotarborApp)

// Makes the keynote window as a floating bar of `frame`, hidden; null when the bar cannot be
// made (a later show request tries again).
CNotarbor* CreateDockingTreeWindow(CFrameWnd* frame, HINSTANCE resource, UINT style)
{
    if (!frame || !frame->m_hWnd) return nullptr;
    AfxSetResourceHandle(resource);
    CNotarbor* window = new CNotarbor;
    const UINT id = 0xE820u + g_barCount++;
    if (g_app) g_app->m_nBarId = id;
    window->m_hResource = resource;
    const BOOL made = window->Create(frame, IDD_NOTARBOR, style, id);
    AfxSetResourceHandle(resource);
    if (!made) {
        delete window;
        return nullptr;
    }
    window->EnableDocking(CBRS_ALIGN_ANY);
    frame->FloatControlBar(window, CPoint(100, 100), CBRS_ALIGN_TOP);
    frame->ShowControlBar(window, FALSE, TRUE);
    return window;
}

NOTARBOR_EXPORT void showDockingTreeWindow(int show)
{
    if (!g_app) return;
    CFrameWnd* frame = acedGetAcadFrame();
    if (!g_app->m_pWindow) {
        g_app->m_pWindow = CreateDockingTreeWindow(frame, acedGetAcadResourceInstance(), kBarStyle);
        return;
    }
    if (!frame) return;
    if (show) {
        CPreferences prefs;
        // Another file, or the same file changed on disk since the tree read it.
        if (g_app->m_pWindow->DatabaseChanged(prefs.DBFile)) g_app->m_pWindow->LoadTree();
    }
    frame->ShowControlBar(g_app->m_pWindow, show, FALSE);
}

NOTARBOR_EXPORT void showDockingTreeWindowOn()
{
    showDockingTreeWindow(1);
}

NOTARBOR_EXPORT void showDockingTreeWindowOff()
{
    showDockingTreeWindow(0);
}

// The application-interface version the module was built for, exported under the C name
// acrxGetApiVersion (the host's own function of that name has C++ linkage).
NOTARBOR_EXPORT int ModuleApiVersion() __asm__("acrxGetApiVersion");
int ModuleApiVersion()
{
    return VT_ACRX_API_VERSION;
}

// Attach: the module becomes an extension library whose resources (the keynote window's
// template and the tree's images) take part in the resource search; the host refuses the
// module when that fails. Detach undoes it.
NOTARBOR_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extension, instance)) return FALSE;
        g_previousResources = AfxGetResourceHandle();
        std::string why;
        g_resources = vt::mfc::LoadLibraryResourceScript(kNotarborResourceScript, "Notarbor.rc", "", why);
        if (g_resources) g_extension.hResource = reinterpret_cast<HMODULE>(g_resources);
        new CDynLinkLibrary(g_extension);
        InitAcUiDLL();
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extension);
        if (g_resources) FreeResourceModule(g_resources);
        g_resources = nullptr;
    }
    return TRUE;
}
