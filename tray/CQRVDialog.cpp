// CQRVDialog.cpp: the main panel: its buttons and menu hand every command to the tray frame,
// and the data-manager buttons follow whether the data manager has a project activated.
#include "tray/CQRVDialog.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/icon.h"
#include "platform/win32/resources.h"
#include "platform/win32/message.h"
#include "platform/win32/ui.h"
#include "tray/CBitmapDialog.h"
#include "tray/CMainFrame.h"
#include "tray/CPlansmithApp.h"
#include "tray/container/CDoorwayClient.h"

// Turns button clicks and menu commands into calls on the tray frame, which does the actual work.
// The constructor creates the window hidden; OnInitDialog runs inside that call, ties the buttons
// to their styles, enters the panel in the frame and has the application make its automation
// proxy. UpdateButtons asks the data manager for its state and enables four buttons accordingly.
// This happens at setup and after the Project and Catalogue commands, so the buttons show the
// state at the last such moment.
BEGIN_MESSAGE_MAP(CQRVDialog, CDialog)
    ON_BN_CLICKED(PANEL_BUTTON_PROJECT, &CQRVDialog::OnProject)
    ON_BN_CLICKED(PANEL_BUTTON_WORKSHEETS, &CQRVDialog::OnWorkSheets)
    ON_BN_CLICKED(PANEL_BUTTON_CATALOGUE, &CQRVDialog::OnCatalogue)
    ON_BN_CLICKED(PANEL_BUTTON_SCHEDULE, &CQRVDialog::OnSchedule)
    ON_BN_CLICKED(PANEL_BUTTON_SPECIFICATIONS, &CQRVDialog::OnSpecifications)
    ON_COMMAND(1009, &CQRVDialog::OnUserPrefs)
    ON_COMMAND(1010, &CQRVDialog::OnSetup)
    ON_COMMAND(1011, &CQRVDialog::OnExitServer)
    ON_COMMAND(32774, &CQRVDialog::OnConfigure)
    ON_COMMAND(32799, &CQRVDialog::OnLaunchKeynotes)
    ON_COMMAND(32773, &CQRVDialog::OnCheckUpdates)
    ON_COMMAND(32791, &CQRVDialog::OnForceReinstall)
    ON_COMMAND(32792, &CQRVDialog::OnAbout)
    ON_COMMAND(32772, &CQRVDialog::OnShowOnTop)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

namespace {

// The position here is the index into m_buttons and m_styles, so index 2 is Catalogue and index 3
// is Specifications. It is not the order on the screen.
const int kButtonIds[5] = {PANEL_BUTTON_PROJECT, PANEL_BUTTON_WORKSHEETS, PANEL_BUTTON_CATALOGUE,
                           PANEL_BUTTON_SPECIFICATIONS, PANEL_BUTTON_SCHEDULE};

} // namespace

CQRVDialog::CQRVDialog(CMainFrame* frame) : CDialog(131, frame), m_pFrame(frame)
{
    // The icon and m_pFrame must be set before Create, because OnInitDialog uses both before
    // Create returns.
    m_hIcon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(101));
    Create(131, frame);
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    SetTopMost(TRUE);
}

CQRVDialog::~CQRVDialog()
{
    // Destroyed here while the button members still exist, since they are tied to child windows of
    // this one.
    if (m_hWnd)
        DestroyWindow();
}

void CQRVDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 5; ++i)
        DDX_Control(pDX, kButtonIds[i], m_buttons[i]);
}

BOOL CQRVDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which ties m_buttons to their controls before the loop
    // changes them.
    CDialog::OnInitDialog();
    for (int i = 0; i < 5; ++i) {
        m_buttons[i].SetFaceStyle(&m_styles[i]);
        m_buttons[i].m_bToggle = 1; // each click flips the latched look
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    if (m_pFrame)
        m_pFrame->m_pPanel = this;
    CPlansmithApp* app = ThePlansmithApp();
    if (app) {
        // Comes after the panel is entered in the frame, so the new proxy's topMost already finds
        // a panel to act on.
        app->CreateOwnProxy(); // nothing when started by automation or made before
        if (app->m_bNotInstalled) {
            AfxMessageBox("It appears the QRV Cad system has not yet been installed on this system.\n"
                          "Attempting to download the system for installation now.");
            // Posted after the message box has been closed, so the download step waits for the
            // user's acknowledgement.
            app->PostUpdateStep(WM_PLANSMITH_FETCH_MSI);
        }
    }
    UpdateButtons();
    SetTimer(PANEL_TIMER_ID, 10000);
    return TRUE;
}

// Hides the window without the base handler, which is meant to end a modal dialog; the panel
// object and its window stay usable.
void CQRVDialog::OnOK() { ShowWindow(SW_HIDE); }

void CQRVDialog::OnCancel() { ShowWindow(SW_HIDE); }

void CQRVDialog::SetTopMost(BOOL on)
{
    // The flags change only the stacking order: position, size and the active window stay as they
    // are. Without a window the wish is just recorded in m_bTopMost.
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_bTopMost = on;
        UpdateData(FALSE);
    } else {
        m_bTopMost = on;
    }
}

BOOL CQRVDialog::IsDataManagerActive() const
{
    CDoorwayClient* client = m_pFrame ? m_pFrame->m_pDataManager : nullptr;
    // Both the client and its doorway must exist before the question can be asked; a missing one
    // counts as not active.
    if (!client || !client->m_pDoorway)
        return FALSE;
    // Only S_OK counts as active. S_FALSE is a success code too, but it gives FALSE here, as does
    // a failure.
    return CDoorwayClient::Answer(client->m_pDoorway->IsActivated(), "IsActivated") == S_OK ? TRUE : FALSE;
}

void CQRVDialog::UpdateButtons()
{
    if (!m_hWnd)
        return;
    const BOOL active = IsDataManagerActive();
    // Project is left out of the list, because it must stay usable while no project is active.
    for (int id : {PANEL_BUTTON_WORKSHEETS, PANEL_BUTTON_SPECIFICATIONS, PANEL_BUTTON_SCHEDULE, PANEL_BUTTON_CATALOGUE})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(active);
}

void CQRVDialog::OnProject()
{
    if (m_pFrame)
        m_pFrame->OnProject();
    // The command may have changed whether a project is active, so the other buttons are brought
    // up to date at once.
    UpdateButtons();
}

void CQRVDialog::OnWorkSheets()
{
    // Like the handlers below, this passes the command on and does nothing without a frame. The
    // button states are not asked for again.
    if (m_pFrame)
        m_pFrame->OnWorkSheets();
}

void CQRVDialog::OnCatalogue()
{
    if (m_pFrame)
        m_pFrame->OnCatalogue();
    UpdateButtons();
}

void CQRVDialog::OnSchedule()
{
    if (m_pFrame)
        m_pFrame->OnSchedule();
}

void CQRVDialog::OnSpecifications()
{
    if (m_pFrame)
        m_pFrame->OnSpecifications();
}

void CQRVDialog::OnUserPrefs()
{
    if (m_pFrame)
        m_pFrame->OnUserPrefs();
}

void CQRVDialog::OnSetup()
{
    if (m_pFrame)
        m_pFrame->OnSetup();
}

void CQRVDialog::OnExitServer()
{
    if (m_pFrame)
        m_pFrame->OnExit();
}

void CQRVDialog::OnConfigure()
{
    if (m_pFrame)
        m_pFrame->OnConfigure();
}

void CQRVDialog::OnLaunchKeynotes()
{
    if (m_pFrame)
        m_pFrame->OnLaunchKeynotes();
}

void CQRVDialog::OnCheckUpdates()
{
    if (m_pFrame)
        m_pFrame->OnCheckUpdates();
}

void CQRVDialog::OnForceReinstall()
{
    if (m_pFrame)
        m_pFrame->OnForceReinstall();
}

void CQRVDialog::OnAbout()
{
    if (m_pFrame)
        m_pFrame->OnAbout();
}

void CQRVDialog::OnShowOnTop()
{
    // Placed on top before it is shown, so the panel does not first appear behind other windows.
    SetTopMost(TRUE);
    ShowWindow(SW_SHOW);
}

void CQRVDialog::OnPaint()
{
    // Only the minimised panel draws its icon here; otherwise default processing paints and
    // validates the window.
    if (!IsIconic()) {
        Default();
        return;
    }
    PaintMinimisedIcon(this, m_hIcon);
}

// Windows lets icon and cursor handles stand in for each other, so the icon serves as the drag
// image.
HCURSOR CQRVDialog::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }
