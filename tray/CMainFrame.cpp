// CMainFrame.cpp: the tray frame: icon added at creation and removed at shut-down, clicks on
// it, the pop-up menu from the resources (commands without a handler shown disabled), the
// panel, the data-manager connection and its commands, the exit paths, painting and the size
// limits.
#include "tray/CMainFrame.h"

#include <cstdio>
#include <cstring>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "platform/win32/minmaxinfo.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"
#include "tray/CPlansmithApp.h"
#include "keynotes/CKeynoteDb.h"
#include "platform/com/comutil.h"
#include "platform/com/runtime.h"
#include "platform/mfc/AfxModuleState.h"
#include "platform/mfc/COleException.h"
#include "tray/CPlansmithDlg.h"
#include "tray/CPlansmithDlgAutoProxy.h"
#include "tray/CQRVDialog.h"
#include "tray/CSettingsDlg.h"
#include "tray/container/CDoorwayClient.h"

#include <memory>

// Runs the window behind the tray icon. Mouse messages from the icon reach WindowProc, which
// toggles the panel or opens the menu, and the chosen command comes back through the message map
// below. The panel, the keynote dialog and the data-manager connection are made on first need,
// held by pointer and released in OnDestroy. The exit paths first ask CanExit, then remove the
// icon, destroy the window and post the quit message. The object deletes itself when its window is
// gone, so no member may be touched after DestroyWindow.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_GETMINMAXINFO, &CMainFrame::OnGetMinMaxInfo)
    ON_COMMAND(32774, &CMainFrame::OnConfigure)
    ON_COMMAND(32773, &CMainFrame::OnCheckUpdates)
    ON_COMMAND(32791, &CMainFrame::OnForceReinstall)
    ON_COMMAND(113, &CMainFrame::OnExit)
    ON_COMMAND(32792, &CMainFrame::OnAbout)
    ON_COMMAND(32790, &CMainFrame::OnShowPanel)
    ON_COMMAND(KEYNOTE_DLG_SHOW, &CMainFrame::OnShowKeynotes)
    ON_MESSAGE(PLANSMITH_WM_MAPKEYNOTE, &CMainFrame::OnMapKeynote)
END_MESSAGE_MAP()

namespace {

const unsigned char kSchemes[4][5][3] = {
    {{255, 0, 0}, {255, 127, 127}, {255, 191, 191}, {255, 207, 207}, {255, 239, 239}},
    {{0, 207, 0}, {63, 207, 63}, {191, 255, 191}, {199, 255, 199}, {239, 255, 239}},
    {{0, 0, 255}, {127, 127, 255}, {191, 191, 255}, {207, 207, 255}, {239, 239, 255}},
    {{127, 127, 127}, {175, 175, 175}, {207, 207, 207}, {217, 217, 217}, {239, 239, 239}},
};

} // namespace

// The mask keeps the scheme within the four rows (5 gives 1) and the remainder wraps the shade (7
// gives 2). The index must not be negative, because % keeps the sign.
COLORREF SchemeColour(int scheme, int index)
{
    const unsigned char* c = kSchemes[scheme & 3][index % 5];
    return RGB(c[0], c[1], c[2]);
}

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    // The application's pointers are cleared only while they still name this frame, so destroying
    // an old frame does not detach a newer one.
    if (CPlansmithApp* app = ThePlansmithApp(); app && app->m_pFrame == this) {
        app->m_pFrame = nullptr;
        if (app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
    }
}

// This runs after the window's last message. The frame must therefore be allocated with new, and
// its owner must not delete it after the window is destroyed.
void CMainFrame::PostNcDestroy() { delete this; }

// The shell identifies an icon by window and ID together, so adding and removing both fill the
// data here. It needs a live m_hWnd.
void CMainFrame::FillIconData(NOTIFYICONDATA& data) const
{
    data = NOTIFYICONDATA();
    data.hWnd = m_hWnd;
    data.uID = PLANSMITH_TRAY_ICON_ID;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = PLANSMITH_TRAY_MESSAGE;
    data.hIcon = m_hIcon;
    std::string tip("QRV Server ");
    if (CPlansmithApp* app = ThePlansmithApp())
        tip += static_cast<const char*>(app->m_version);
    // strncpy leaves no terminator when the text fills the buffer, hence the explicit zero in the
    // last byte.
    std::strncpy(data.szTip, tip.c_str(), sizeof data.szTip - 1);
    data.szTip[sizeof data.szTip - 1] = '\0';
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    m_titleBitmap.LoadBitmap(132);
    m_hIcon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(101));
    NOTIFYICONDATA data;
    FillIconData(data);
    // A refused icon does not fail the creation; the flag makes later removal depend on an icon
    // having really been added.
    m_iconAdded = Shell_NotifyIcon(NIM_ADD, &data) != FALSE;
    return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PLANSMITH_TRAY_MESSAGE) {
        switch (static_cast<UINT>(lParam)) {
        // The second press of a double-click arrives as WM_LBUTTONDBLCLK, not as another
        // button-down. Handling both makes each press toggle, so a double-click toggles the panel
        // twice.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: TogglePanel(); break;
        case WM_RBUTTONDOWN: ShowTrayMenu(); break;
        default: break;
        }
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // A zero lParam and a zero high word mark a menu command; controls pass their window handle
    // and accelerators a high word of 1. Only unhandled menu commands are logged.
    if (lParam == 0 && HIWORD(wParam) == 0)
        std::fprintf(stderr, "[tray] the menu has no command %u\n", static_cast<unsigned>(LOWORD(wParam)));
    return FALSE;
}

BOOL CMainFrame::ShowTrayMenu()
{
    HMENU menu = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(PLANSMITH_TRAY_MENU));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup) {
        // Resources without the tray menu (or with an empty one): nothing to show.
        if (menu)
            DestroyMenu(menu);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    POINT pt{};
    GetCursorPos(&pt);
    // A tray menu closes on a click elsewhere only if its owner is in the foreground. The WM_NULL
    // posted afterwards is the customary companion of this call, letting the menu's task switch
    // finish.
    SetForegroundWindow();
    // The frame greys the commands it has no handler for as the menu opens, and gets the
    // chosen one as WM_COMMAND through its message map.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    ::PostMessage(m_hWnd, WM_NULL, 0, 0);
    // Destroying the loaded menu also destroys its submenu, so popup needs no call of its own.
    DestroyMenu(menu);
    return TRUE;
}

// More than a query: while an automation proxy is attached it hides the frame and refuses, so the
// program keeps running out of sight.
BOOL CMainFrame::CanExit()
{
    if (m_pAutoProxy) {
        ShowWindow(SW_HIDE);
        return FALSE;
    }
    return TRUE;
}

BOOL CMainFrame::Shutdown()
{
    if (!CanExit())
        return FALSE;
    CPlansmithApp* app = ThePlansmithApp();
    // The icon goes while m_hWnd is still valid. Clearing the flag stops OnDestroy, which
    // DestroyWindow triggers below, from removing it a second time.
    if (m_iconAdded) {
        NOTIFYICONDATA data;
        FillIconData(data);
        Shell_NotifyIcon(NIM_DELETE, &data);
        m_iconAdded = false;
    }
    if (app)
        app->DeleteOwnProxy();
    DestroyWindow(); // deletes this object
    // The frame was the main window: the program ends.
    ::PostQuitMessage(0);
    return TRUE;
}

void CMainFrame::OnDestroy()
{
    // The panel and the keynote dialog go with the frame, and so does the connection to the
    // data manager.
    delete m_pPanel;
    m_pPanel = nullptr;
    delete m_pKeynoteDlg;
    m_pKeynoteDlg = nullptr;
    ReleaseDataManager();
    // Still set only when the window is destroyed by a route other than Shutdown or OnClose, which
    // clear the flag themselves.
    if (m_iconAdded) {
        NOTIFYICONDATA data;
        FillIconData(data);
        Shell_NotifyIcon(NIM_DELETE, &data);
        m_iconAdded = false;
    }
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnClose()
{
    // Returning without calling the base class keeps the window alive, though CanExit has hidden
    // it.
    if (!CanExit())
        return;
    if (m_iconAdded) {
        NOTIFYICONDATA data;
        FillIconData(data);
        Shell_NotifyIcon(NIM_DELETE, &data);
        m_iconAdded = false;
    }
    DestroyWindow();
    ::PostQuitMessage(0);
}

// Claiming the erase is done avoids flicker, since OnPaint covers the whole client area in one
// copy.
BOOL CMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CMainFrame::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap canvas;
    // The canvas is made compatible with the paint DC, not with the memory DC, which starts with a
    // monochrome 1 by 1 bitmap and would give a monochrome canvas.
    canvas.CreateCompatibleBitmap(&dc, client.right, client.bottom);
    CBitmap* oldCanvas = memory.SelectObject(&canvas);
    memory.FillSolidRect(&client, SchemeColour(m_colourScheme, 2));
    if (m_titleBitmap.GetSafeHandle()) {
        CDC title;
        title.CreateCompatibleDC(&dc);
        CBitmap* old = title.SelectObject(&m_titleBitmap);
        memory.BitBlt(0, 0, 150, 13, &title, 0, 0, SRCCOPY);
        title.SelectObject(old);
    }
    dc.BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
    // The canvas is destroyed before the memory DC, in reverse order of declaration, so it must be
    // deselected first.
    memory.SelectObject(oldCanvas);
}

LRESULT CMainFrame::OnGetMinMaxInfo(WPARAM, LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!info)
        return 0;
    // Equal minimum and maximum widths fix the frame at 150 pixels, the width of the title strip
    // OnPaint copies; only the height can vary, from 480 to 1600.
    info->ptMinTrackSize = POINT{150, 480};
    info->ptMaxTrackSize = POINT{150, 1600};
    info->ptMaxSize.x = 150;
    return 0;
}

void CMainFrame::OnConfigure()
{
    CSettingsDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnCheckUpdates()
{
    CPlansmithApp* app = ThePlansmithApp();
    // A download in progress turns the command into a notice, so no second check starts beside it.
    // OnForceReinstall has the same guard and differs only in passing TRUE.
    if (g_bDownloading)
        app->ShowNotice("Currently downloading...");
    else
        app->CheckForUpdates(FALSE);
}

void CMainFrame::OnForceReinstall()
{
    CPlansmithApp* app = ThePlansmithApp();
    if (g_bDownloading)
        app->ShowNotice("Currently downloading...");
    else
        app->CheckForUpdates(TRUE);
}

void CMainFrame::OnExit()
{
    CPlansmithApp* app = ThePlansmithApp();
    if (g_bDownloading) {
        app->ShowNotice("Please wait until downloading is completed.");
        return;
    }
    app->DeleteOwnProxy();
    // Without this, CanExit would see the proxy and Shutdown would hide the frame instead of
    // ending the program. Shutdown calls DeleteOwnProxy again, so that call has to bear
    // repetition.
    m_pAutoProxy = nullptr;
    Shutdown();
}

void CMainFrame::OnAbout() {}

// The pointer alone proves nothing: a failed attempt leaves an unconnected client object behind.
// Ask this before using m_pDoorway.
BOOL CMainFrame::HasDataManager() const { return m_pDataManager && m_pDataManager->m_bConnected; }

BOOL CMainFrame::ConnectDataManager()
{
    // Any earlier client is dropped first, so the frame holds at most one. The new one is told
    // this window's handle only if it connected.
    ReleaseDataManager();
    m_pDataManager = new CDoorwayClient;
    if (m_pDataManager->m_bConnected)
        CDoorwayClient::Answer(
            m_pDataManager->m_pDoorway->SetTalkBackWindowHandle(static_cast<long>(reinterpret_cast<intptr_t>(m_hWnd))),
            "SetTalkBackWindowHandle");
    return m_pDataManager->m_bConnected;
}

void CMainFrame::ReleaseDataManager()
{
    // Makes the application's module state current until the function returns. With no client the
    // delete below does nothing, so this can be called at any time.
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    delete m_pDataManager;
    m_pDataManager = nullptr;
    // Comes after the delete, because a COM library can be unloaded only once its objects are
    // released.
    CoFreeUnusedLibraries();
}

BOOL CMainFrame::EnsureDataManager()
{
    // The short circuit keeps a working connection and tries a new one only when there is none;
    // the message appears only after that attempt fails.
    if (HasDataManager() || ConnectDataManager())
        return TRUE;
    AfxMessageBox(150, MB_ICONINFORMATION);
    return FALSE;
}

CQRVDialog* CMainFrame::OpenPanel()
{
    if (!EnsureDataManager())
        return nullptr;
    if (!m_pPanel)
        m_pPanel = new CQRVDialog(this);
    // A panel object without a window is kept but reported as null, so callers need just one test.
    return m_pPanel->m_hWnd ? m_pPanel : nullptr;
}

void CMainFrame::TogglePanel()
{
    if (CQRVDialog* panel = OpenPanel())
        panel->ShowWindow(panel->IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

void CMainFrame::OnShowPanel()
{
    if (CQRVDialog* panel = OpenPanel()) {
        panel->SetTopMost(TRUE);
        panel->ShowWindow(SW_SHOW);
    }
}

void CMainFrame::OnProject()
{
    if (!EnsureDataManager())
        return;
    BSTR name = nullptr, id = nullptr;
    const HRESULT hr = CDoorwayClient::Answer(
        m_pDataManager->m_pDoorway->OpenSelectedProject2(_bstr_t("NoDrawing").GetBSTR(), &name, &id),
        "OpenSelectedProject2");
    // The caller owns returned BSTRs. Neither text is used here, and SysFreeString accepts null
    // when nothing was returned.
    SysFreeString(name);
    SysFreeString(id);
    if (hr == S_FALSE) // nothing opened: the next command connects anew
        ReleaseDataManager();
}

void CMainFrame::OnWorkSheets()
{
    if (!EnsureDataManager())
        return;
    short shown = 0;
    CDoorwayClient::Answer(m_pDataManager->m_pDoorway->WorkSheetTree(&shown), "WorkSheetTree");
}

// Calls the interface method it is given, so five commands share one body. Unlike OnProject and
// OnWorkSheets it does not try to connect: without a connection the command silently does nothing.
void CMainFrame::ShowDataManagerWindow(HRESULT (IDoorway::*member)(short*), const char* name)
{
    short shown = 0; // not looked at
    // The raw pointer is fetched because ->* does not go through the smart pointer's own ->
    // operator.
    if (HasDataManager())
        CDoorwayClient::Answer((m_pDataManager->m_pDoorway.GetInterfacePtr()->*member)(&shown), name);
}

void CMainFrame::OnCatalogue() { ShowDataManagerWindow(&IDoorway::Catalogue, "Catalogue"); }

void CMainFrame::OnSchedule() { ShowDataManagerWindow(&IDoorway::Schedule, "Schedule"); }

void CMainFrame::OnSpecifications() { ShowDataManagerWindow(&IDoorway::Specifications, "Specifications"); }

void CMainFrame::OnUserPrefs() { ShowDataManagerWindow(&IDoorway::UserPrefs, "UserPrefs"); }

void CMainFrame::OnSetup() { ShowDataManagerWindow(&IDoorway::Setup, "Setup"); }

void CMainFrame::OnLaunchKeynotes()
{
    if (!m_pKeynoteDlg)
        m_pKeynoteDlg = new CPlansmithDlg(this);
    else
        m_pKeynoteDlg->ShowWindow(SW_SHOW);
}

void CMainFrame::OnShowKeynotes()
{
    // The first request creates the dialog; later ones forward the command to it, provided it has
    // a window.
    if (!m_pKeynoteDlg)
        OnLaunchKeynotes();
    else if (m_pKeynoteDlg->m_hWnd)
        m_pKeynoteDlg->SendMessage(WM_COMMAND, KEYNOTE_DLG_SHOW);
}

LRESULT CMainFrame::OnMapKeynote(WPARAM wParam, LPARAM lParam)
{
    // The two texts are the sender's heap objects, handed over with the message.
    std::unique_ptr<CString> key(reinterpret_cast<CString*>(wParam));
    // Both texts are owned before the first return, so they are freed on every path, even without
    // a connection. The sender must allocate them with new and not touch them after the message is
    // handled.
    std::unique_ptr<CString> title(reinterpret_cast<CString*>(lParam));
    if (!EnsureDataManager())
        return 0;
    try {
        // A null text is passed on as an empty string.
        _bstr_t mapId(key ? static_cast<const char*>(*key) : "");
        _bstr_t shown(title ? static_cast<const char*>(*title) : "");
        CDoorwayClient::Answer(m_pDataManager->m_pDoorway->Mapper(mapId.GetBSTR(), shown.GetBSTR()), "Mapper");
    } catch (const _com_error& e) {
        ReportComError(e, "MainFrm", 591);
        return -1;
    } catch (COleDispatchException* e) {
        ReportDispatchError(e);
        // MFC exceptions are caught by pointer and must be released with Delete, after the report
        // has read them. All three handlers return -1, while a missing connection returns 0 like
        // success.
        e->Delete();
        return -1;
    } catch (COleException* e) {
        ReportOleError(e);
        e->Delete();
        return -1;
    }
    return 0;
}
