// CPlansmithDlg.cpp: the keynote dialog: the tree filled from the keynote database with the data
// manager's mapping test per keynote, the resizer and the size grip, and the dialog's icon.
#include "tray/CPlansmithDlg.h"

#include "keynotes/CKeynoteDb.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileFind.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/icon.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/ui.h"
#include "platform/win32/windowplacement.h"
#include "tray/CPlansmithApp.h"

// Shows the keynotes as a tree in a modeless window that the constructor creates and that closing
// only hides. Creating the window runs OnInitDialog, which prepares the tree, its images, the
// resizer and the size grip; only after that does LoadTree fill the tree from the database path
// held by the application. OnShowOnTop repeats the load before it shows the window again. OnSize
// leaves the grip alone until m_bInitialized says that setup is complete.
BEGIN_MESSAGE_MAP(CPlansmithDlg, CBitmapDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_SIZE()
    ON_COMMAND(KEYNOTE_DLG_SHOW, &CPlansmithDlg::OnShowOnTop)
END_MESSAGE_MAP()

namespace {

// The tree's images, in list order: division heading, section heading, keynote, selected
// keynote, keynote not mapped.
const UINT kTreeBitmaps[5] = {108, 107, 106, 109, 133};

} // namespace

CPlansmithDlg::CPlansmithDlg(CWnd* parent)
    : CBitmapDialog(102, parent), m_tree(CMyTreeCtrl::Variant::Plansmith)
{
    // Loaded before Create, because OnInitDialog runs inside Create and already hands m_hIcon to
    // SetIcon.
    m_hIcon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(101));
    if (Create(102, parent)) {
        ShowWindow(SW_SHOW);
        LoadTree(FALSE);
    }
}

CPlansmithDlg::~CPlansmithDlg()
{
    // The window goes while m_tree, m_grip and the other members still exist; they are destroyed
    // only after this body has run.
    if (m_hWnd)
        DestroyWindow();
}

void CPlansmithDlg::DoDataExchange(CDataExchange* pDX)
{
    CBitmapDialog::DoDataExchange(pDX);
    DDX_Control(pDX, KEYNOTE_DLG_TREE, m_tree);
}

BOOL CPlansmithDlg::OnInitDialog()
{
    // The base call comes first: its data exchange runs DoDataExchange, which ties m_tree to the
    // control that the lines below set up.
    CBitmapDialog::OnInitDialog();
    SetBackgroundColour(RGB(0, 146, 221));
    if (m_pParentWnd)
        m_tree.SetOwnerWindow(m_pParentWnd->m_hWnd);
    // After a mapping request the keynote's images follow the data manager's fresh answer.
    m_tree.SetMappingTest([](const char* key) {
        CPlansmithApp* app = ThePlansmithApp();
        return app && app->IsItemMapped(key) != 0;
    });

    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
    auto* images = new CImageList; // the tree deletes it when it goes
    // White becomes the transparent colour of each bitmap. The order of kTreeBitmaps is the image
    // index LoadTree passes to the tree, so bitmap 108 is image 0 and 133 is image 4.
    images->Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 5);
    for (UINT id : kTreeBitmaps) {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(id))
            images->Add(&bitmap, RGB(255, 255, 255));
    }
    m_tree.SetImageList(images, TVSIL_NORMAL);

    if (CPlansmithApp* app = ThePlansmithApp())
        m_strDbPath = app->m_keynoteDb;
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_resizer.Attach(this);
    m_resizer.SetAnchors(IDCANCEL, 0, CChildResizer::kKeepSize | CChildResizer::kFollowFar);
    m_resizer.SetAnchors(KEYNOTE_DLG_TREE, 0, CChildResizer::kKeepNear | CChildResizer::kFollowFar);

    RECT client{};
    GetClientRect(&client);
    const int cx = GetSystemMetrics(SM_CXHSCROLL), cy = GetSystemMetrics(SM_CYVSCROLL);
    const RECT grip{client.right - cx, client.bottom - cy, client.right, client.bottom};
    m_grip.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN | SBS_SIZEGRIP, grip, this,
                  KEYNOTE_DLG_GRIP);
    // Set last, since size messages can arrive while the window is still being built and the grip
    // does not exist yet.
    m_bInitialized = TRUE;
    return TRUE;
}

// The base handler is not called, because it ends the dialog as a modal one would be ended.
void CPlansmithDlg::OnOK() { ShowWindow(SW_HIDE); }

void CPlansmithDlg::OnCancel() { ShowWindow(SW_HIDE); }

BOOL CPlansmithDlg::LoadTree(BOOL quiet)
{
    CPlansmithApp* app = ThePlansmithApp();
    m_strDbPath = app ? app->m_keynoteDb : CString();
    // The tree is emptied before the file is looked for, so a missing or unreadable database
    // leaves an empty tree, not the former one.
    m_tree.DeleteAllItems();
    m_tree.ForgetLastItems();

    CFileFind find;
    const BOOL found = find.FindFile(m_strDbPath);
    find.Close();
    if (!found) {
        if (!quiet) {
            CString text;
            text.Format("Plansmith is unable to locate the file: '%s'", static_cast<const char*>(m_strDbPath));
            AfxMessageBox(text);
        }
        return FALSE;
    }
    CKeynoteDb db(m_strDbPath);
    if (!db.Open(quiet ? true : false))
        return FALSE;
    db.Load();
    if (!quiet) {
        // The text is shown once and then remembered. A load that leaves nothing out clears the
        // memory, so the same text would be said again if it came back later. Quiet loads neither
        // show it nor change what is remembered.
        if (!db.leftOut.IsEmpty() && db.leftOut != m_strLeftOutSaid)
            AfxMessageBox(db.leftOut);
        m_strLeftOutSaid = db.leftOut;
    }
    for (const std::vector<KeynoteRecord>& division : db.divisions)
        for (const KeynoteRecord& record : division) {
            const int level = record.Level();
            // Only level 2 is put to the mapping test; headings, and keynotes when there is no
            // application object, count as mapped. A mapped keynote gets image 2 and selected
            // image 3, an unmapped one gets 4 for both, and a section heading gets 1 for both.
            const bool mapped = level != 2 || !app || app->IsItemMapped(record.key) != 0;
            const int image = mapped ? level : 4;
            const int selected = mapped ? (level == 2 ? 3 : level) : 4;
            m_tree.InsertKeynoteAtLevel(level == 0 ? record.division : record.key, record.title, level, image,
                                        selected);
        }
    return TRUE;
}

void CPlansmithDlg::OnShowOnTop()
{
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // Refreshes the controls before the reload; the window is shown afterwards whatever LoadTree
    // returns.
    UpdateData(FALSE);
    LoadTree(FALSE);
    ShowWindow(SW_SHOW);
}

void CPlansmithDlg::OnSize(UINT type, int cx, int cy)
{
    CBitmapDialog::OnSize(type, cx, cy);
    m_resizer.Resize();
    if (!m_bInitialized || !m_grip.m_hWnd)
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(m_hWnd, &placement);
    // A maximised window cannot be dragged larger, so the grip is hidden until the window is
    // restored.
    if (placement.showCmd == SW_SHOWMAXIMIZED) {
        m_grip.ShowWindow(SW_HIDE);
        return;
    }
    m_grip.ShowWindow(SW_SHOW);
    RECT client{}, grip{};
    GetClientRect(&client);
    m_grip.GetWindowRect(&grip);
    // The window rectangle is in screen coordinates, so only its width and height are used. With a
    // client area of 400 by 300 and a grip of 17 by 17, the grip moves to 383, 283.
    const int width = grip.right - grip.left, height = grip.bottom - grip.top;
    m_grip.SetWindowPos(nullptr, client.right - width, client.bottom - height, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPlansmithDlg::OnPaint()
{
    // Default processing also validates the window; without it Windows would keep sending paint
    // messages.
    if (!IsIconic()) {
        Default();
        return;
    }
    PaintMinimisedIcon(this, m_hIcon);
}

HCURSOR CPlansmithDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }
