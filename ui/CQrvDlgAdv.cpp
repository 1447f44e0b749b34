// CQrvDlgAdv.cpp: the panel window: building the kinds of window, the minimum size, the root
// filling the client area, the stored position, and closing.
#include "ui/CQrvDlgAdv.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvProjectPortal.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "portal/CQrvSpecMgr.h"
#include "portal/CQrvWebQue.h"
#include "datastore/CQrvSheetPage.h"
#include "ui/CRGuiCatSwap.h"
#include "ui/CRGuiContProj.h"
#include "ui/CRGuiContProp.h"
#include "ui/CRGuiImgQrvGui.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiMinBottomWks.h"
#include "ui/CRGuiMinLeft.h"
#include "ui/CRGuiContSched.h"
#include "ui/CRGuiVisitorQrvAskSave.h"
#include "ui/CRGuiVisitorQrvPageSel.h"
#include "ui/CRGuiVisitorQrvWksSel.h"
#include "ui/QrvWindowPos.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiHtml.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiSpltH.h"
#include "widgets/CRGuiSpltV.h"

#include <cmath>

namespace {

int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The left pane of a project panel: the foldable pane with its caption and strip picture,
// holding the banner over the division tree of the mode.
CRGuiMinLeft* MenuPane(CQrvProject* project, const char* caption, int sprite, int mode, CRGuiListDivTree** tree)
{
    auto* pane = new CRGuiMinLeft(caption, sprite, 2);
    auto* column = new CRGuiContV;
    column->Add(new CRGuiImgQrvGui(45, 0, FALSE, TRUE));
    *tree = new CRGuiListDivTree(project, mode);
    column->Add(*tree);
    column->m_stretch = 1;
    pane->Add(column);
    return pane;
}

} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgAdv, CDialog)
ON_WM_CLOSE()
ON_WM_MOVE()
ON_WM_SIZE()
ON_WM_SIZING()
ON_MESSAGE(WM_QRV_CURSORINSIDE, &CQrvDlgAdv::OnCursorInside)
END_MESSAGE_MAP()

CQrvDlgAdv::CQrvDlgAdv(CQrvProject* project, CWnd* parent)
    : CDialog(QRV_DLGADV_TEMPLATE, parent), m_project(project), m_parentWnd(parent)
{
}

CQrvDlgAdv::~CQrvDlgAdv()
{
    // The project forgets the window, so that its slots and list never hold a deleted one.
    if (m_project && !m_modal) {
        CQrvProject* project = m_project;
        m_project = nullptr;
        project->OnWndDestroy(this);
    }
    delete m_root;
    m_root = nullptr;
}

void CQrvDlgAdv::DoDataExchange(CDataExchange*) {}

CQrvDlgAdv* CQrvDlgAdv::MakeEmpty(CQrvProject* project, CWnd* parent, const char* title, double minW, double minH,
                                  const char* key, bool create, CRGui* content)
{
    auto* wnd = new CQrvDlgAdv(project, parent);
    wnd->SetMinSize(minW, minH);
    wnd->m_title = title;
    wnd->m_root = new CRGuiRoot;
    if (content)
        wnd->m_root->Add(content);
    wnd->m_positionKey = key;
    if (create && !wnd->Create(QRV_DLGADV_TEMPLATE, parent)) {
        delete wnd;
        return nullptr;
    }
    return wnd;
}

// The project list panel; opened for a project, the panel selects it at start. The window is
// not created: its caller runs it modally and deletes it.
CQrvDlgAdv* CQrvDlgAdv::CreateProjectList(CQrvProject* project, CWnd* parent)
{
    auto* panel = new CRGuiContProj;
    CQrvDlgAdv* wnd = MakeEmpty(project, parent, "QRV Project List", 7.0, 1.5, "DlgProjListPos", false, panel);
    if (project) {
        panel->m_projInfo = project->GetProjInfo();
        wnd->m_mainWidget = panel;
        wnd->m_startupCmd = CRGuiContProj::RGC_PROJ_SELECTCURRENT;
    }
    return wnd;
}

// The catalogue browser beside the catalogue's division tree, over the schedule preview.
CQrvDlgAdv* CQrvDlgAdv::CreateCatalogue(CQrvProject* project, CWnd* parent)
{
    auto* split = new CRGuiSpltV(0.25);
    CRGuiListDivTree* tree = nullptr;
    split->Add(MenuPane(project, "QRV Catalogue Menu", 52, CRGuiListDivTree::MODE_CATALOGUE, &tree));
    auto* right = new CRGuiSpltH(0.75);
    right->Add(new CRGuiCatSwap(project));
    right->Add(new CRGuiMinBottomWks(project, "Schedule Preview", 35, 36, 37));
    split->Add(right);
    return MakeMenuPanel(project, parent, "QRV Catalogue", 7.0, 5.0, "DlgCatMenuPos", split, tree);
}

// The worksheets with pages as a tree on the left; the schedule panel on the right shows the
// worksheet the tree selects.
CQrvDlgAdv* CQrvDlgAdv::CreateWorksheetSchedules(CQrvProject* project, CWnd* parent)
{
    auto* split = new CRGuiSpltV(0.25);
    CRGuiListDivTree* tree = nullptr;
    split->Add(MenuPane(project, "QRV Sched Menu", 53, CRGuiListDivTree::MODE_SCHEDULES, &tree));
    split->Add(new CRGuiContSched(project));
    return MakeMenuPanel(project, parent, "QRV Worksheet Schedules", 7.0, 2.0, "DlgSchMenuPos", split, tree);
}

// One schedule panel; once the window exists it shows the page's worksheet, as the division
// tree selects a worksheet.
CQrvDlgAdv* CQrvDlgAdv::CreateSchedule(CQrvProject* project, CQrvSheetPage* page, CWnd* parent)
{
    CQrvSheet* sheet = project && page ? project->GetSheet(page->SheetID) : nullptr;
    CRGuiVisitorQrvWksSel select(nullptr, project, sheet);
    auto* panel = new CRGuiContSched(project);
    CQrvDlgAdv* wnd = MakeEmpty(project, parent, "QRV Schedule", 7.0, 1.5, "DlgSchNMPos", true, panel);
    if (!wnd)
        return nullptr;
    panel->Accept(&select);
    return wnd;
}

// One specification page in an HTML view. The title shows the address with its password
// masked; only the view's navigation carries it.
CQrvDlgAdv* CQrvDlgAdv::CreateSpecifications(CQrvProject* project, const char* url, CWnd* parent)
{
    auto* view = new CRGuiHtml;
    CString title("QRV Specifications");
    if (url && *url) {
        title += " - ";
        title += QrvMaskSecrets(url);
        view->SetUrl(url);
    }
    return MakeEmpty(project, parent, title, 0, 0, "DlgSpecNMPos", true, view);
}

// The specification previews beside the specifications' division tree. The project's
// information must be complete (else no window) and its changed worksheets are uploaded
// first, so that the previews show them.
CQrvDlgAdv* CQrvDlgAdv::CreateSpecificationsMenu(CQrvProject* project, CWnd* parent)
{
    if (project) {
        CQrvProjectPortal portal(project);
        CQrvSpecMgr spec(&portal);
        if (!spec.ProjInfoCheck())
            return nullptr;
        spec.WksUpload();
    }
    auto* split = new CRGuiSpltV(0.25);
    CRGuiListDivTree* tree = nullptr;
    split->Add(MenuPane(project, "QRV Spec Menu", 54, CRGuiListDivTree::MODE_SPECS, &tree));
    split->Add(new CRGuiHtml);
    return MakeMenuPanel(project, parent, "QRV Specifications", 7.0, 5.0, "DlgSpecMenuPos", split, tree);
}

CQrvDlgAdv* CQrvDlgAdv::CreateWorksheets(CQrvProject* project, CWnd* parent)
{
    auto* split = new CRGuiSpltV(0.25);
    CRGuiListDivTree* tree = nullptr;
    split->Add(MenuPane(project, "QRV Worksheet Menu", 55, CRGuiListDivTree::MODE_WORKSHEETS, &tree));
    auto* right = new CRGuiSpltH(0.75);
    right->Add(new CRGuiContProp(project));
    right->Add(new CRGuiMinBottomWks(project, "Schedule Preview", 35, 36, 37));
    split->Add(right);
    return MakeMenuPanel(project, parent, "QRV Worksheets", 7.0, 5.0, "DlgWksMenuPos", split, tree);
}

// A project panel around its splitter: once the tree lies in the window's root it is filled
// and its first row becomes the widget focused at start.
CQrvDlgAdv* CQrvDlgAdv::MakeMenuPanel(CQrvProject* project, CWnd* parent, const char* title, double minW, double minH,
                                      const char* key, CRGui* content, CRGuiListDivTree* tree)
{
    CQrvDlgAdv* wnd = MakeEmpty(project, parent, title, minW, minH, key, false, content);
    wnd->m_mainWidget = tree->Fill();
    if (!wnd->Create(QRV_DLGADV_TEMPLATE, parent)) {
        delete wnd;
        return nullptr;
    }
    return wnd;
}

// One page editor; once the window exists the page is selected into it with its worksheet,
// as the division tree selects a page.
CQrvDlgAdv* CQrvDlgAdv::CreateWorksheet(CQrvProject* project, CQrvSheetPage* page, CWnd* parent)
{
    auto* editor = new CRGuiContProp(project);
    CQrvDlgAdv* wnd = MakeEmpty(project, parent, "QRV Worksheet", 6.0, 4.0, "DlgWksNMPos", true, editor);
    if (!wnd)
        return nullptr;
    wnd->m_pageWindow = TRUE;
    CQrvSheet* sheet = project && page ? project->GetSheet(page->SheetID) : nullptr;
    CRGuiVisitorQrvPageSel select(nullptr, page, sheet, nullptr);
    editor->Accept(&select);
    return wnd;
}

void CQrvDlgAdv::SetMinSize(double widthInches, double heightInches)
{
    m_minWidthIn = widthInches;
    m_minHeightIn = heightInches;
    if (!m_initialised || !m_hWnd)
        return;
    HDC dc = ::GetDC(m_hWnd);
    m_minHeight = RoundHalfUp(::GetDeviceCaps(dc, LOGPIXELSY) * heightInches);
    m_minWidth = RoundHalfUp(::GetDeviceCaps(dc, LOGPIXELSX) * widthInches);
    ::ReleaseDC(m_hWnd, dc);
    RECT r;
    GetWindowRect(&r);
    bool changed = false;
    if (r.right - r.left < m_minWidth) {
        r.right = r.left + m_minWidth;
        changed = true;
    }
    if (r.bottom - r.top < m_minHeight) {
        r.bottom = r.top + m_minHeight;
        changed = true;
    }
    if (changed)
        MoveWindow(&r, TRUE);
}

void CQrvDlgAdv::FitRoot()
{
    if (!m_root || !m_root->m_hWnd)
        return;
    RECT client, root;
    GetClientRect(&client);
    m_root->GetWindowRect(&root);
    ScreenToClient(&root);
    if (root.left == client.left && root.top == client.top && root.right == client.right &&
        root.bottom == client.bottom)
        return;
    m_root->MoveWindow(&client, FALSE);
    m_root->RecalcLayout();
    m_root->Invalidate();
}

BOOL CQrvDlgAdv::CanClose()
{
    if (!m_root)
        return TRUE;
    CRGuiVisitorQrvAskSave ask(nullptr);
    m_root->Accept(&ask);
    return ask.m_answer;
}

INT_PTR CQrvDlgAdv::DoModal()
{
    m_modal = TRUE;
    const INT_PTR result = CDialog::DoModal();
    m_modal = FALSE;
    return result;
}

void CQrvDlgAdv::DoClose()
{
    if (!CanClose())
        return;
    const int answer = m_project && !m_modal ? m_project->OnWndClose(this) : 0;
    switch (answer) {
    case 0:
        CDialog::OnCancel(); // the dialog's own close: ends the modal loop with IDCANCEL
        break;
    case 1:
        // A single window, already out of the project's list: it forgets the project and
        // goes; PostNcDestroy deletes the object, which is not touched again.
        m_project = nullptr;
        DestroyWindow();
        return;
    default:
        ShowWindow(SW_HIDE); // a panel: the project keeps it for the next time
        break;
    }
    if (m_project && m_project->m_talkBack)
        ::SendMessage(m_project->m_talkBack, WM_QRV_WNDCLOSED, 0, 0);
}

BOOL CQrvDlgAdv::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_initialised = TRUE;
    if (m_root) {
        m_root->AttachToControl(this, RGUI_ROOT_CONTROL_ID);
        m_root->RecalcLayout();
        m_root->Refresh(0);
    }
    if (!m_positionKey.IsEmpty())
        RestoreWindowPos(m_hWnd, m_positionKey);
    SetMinSize(m_minWidthIn, m_minHeightIn);
    FitRoot(); // the template's control leaves a margin; the tree takes the whole client area
    SetWindowText(m_title);
    ShowWindow(SW_SHOW);
    if (m_root && m_root->m_hWnd)
        m_root->TakeWindowFocus();
    if (m_mainWidget && m_root) {
        if (m_startupCmd)
            m_mainWidget->OnCommand(m_startupCmd, 0, 0);
        else
            m_root->SetFocusWidget(m_mainWidget, FALSE);
    }
    return FALSE;
}

void CQrvDlgAdv::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (!m_modal)
        delete this;
}

void CQrvDlgAdv::OnClose() { DoClose(); }

void CQrvDlgAdv::OnCancel() { DoClose(); }

void CQrvDlgAdv::StorePosition()
{
    if (m_initialised && !m_positionKey.IsEmpty())
        PrefsGet()->SaveWindowPlacement(m_positionKey, m_hWnd);
}

void CQrvDlgAdv::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    StorePosition();
}

void CQrvDlgAdv::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (!m_initialised)
        return;
    FitRoot();
    StorePosition();
}

void CQrvDlgAdv::OnSizing(UINT side, LPRECT rect)
{
    CDialog::OnSizing(side, rect);
    if (rect->right - rect->left < m_minWidth)
        rect->right = rect->left + m_minWidth;
    if (rect->bottom - rect->top < m_minHeight)
        rect->bottom = rect->top + m_minHeight;
}

LRESULT CQrvDlgAdv::OnCursorInside(WPARAM, LPARAM)
{
    POINT p{};
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    RECT client;
    GetClientRect(&client);
    return ::PtInRect(&client, p) ? 1 : 0;
}
