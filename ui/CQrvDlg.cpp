// CQrvDlg.cpp: the dialog base: layout at initialisation, anchors on resize, the stored
// window position.
#include "ui/CQrvDlg.h"

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/sysparams.h"

namespace {

// Moves a normal rectangle into the work area, keeping its size (its top-left corner inside
// when it is the larger).
void KeepInWorkArea(RECT& r)
{
    RECT work{};
    if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = r.left, y = r.top;
    if (x + w > work.right)
        x = work.right - w;
    if (y + h > work.bottom)
        y = work.bottom - h;
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    r = {x, y, x + w, y + h};
}

} // namespace

BEGIN_MESSAGE_MAP(CQrvDlg, CDialog)
ON_WM_MOVE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CQrvDlg::CQrvDlg(UINT templateId, const char* positionKey, CWnd* parent)
    : CDialog(templateId, parent), m_positionKey(positionKey ? positionKey : ""), m_anchors(TRUE)
{
}

CQrvDlg::~CQrvDlg()
{
    delete m_root;
    m_root = nullptr;
}

void CQrvDlg::DoDataExchange(CDataExchange*) {}

void CQrvDlg::InitLayout()
{
    m_anchors.Init(this);
    if (m_root) {
        m_root->AttachToControl(this, RGUI_ROOT_CONTROL_ID);
        m_root->Refresh(0);
    }
    WINDOWPLACEMENT wp{};
    if (!m_positionKey.IsEmpty() && PrefsGet()->ReadWindowPlacement(m_positionKey, wp)) {
        KeepInWorkArea(wp.rcNormalPosition);
        ::SetWindowPlacement(m_hWnd, &wp);
    }
    m_initialised = TRUE;
    ShowWindow(SW_SHOW);
    if (m_root && m_root->m_hWnd)
        m_root->TakeWindowFocus();
}

void CQrvDlg::StorePosition()
{
    if (m_initialised && !m_positionKey.IsEmpty())
        PrefsGet()->SaveWindowPlacement(m_positionKey, m_hWnd);
}

void CQrvDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    StorePosition();
}

void CQrvDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_anchors.OnSize()) {
        if (m_root && m_root->m_hWnd)
            m_root->RecalcLayout();
        m_anchors.Invalidate();
    }
    StorePosition();
}
