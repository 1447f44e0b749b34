// CQrvDlg.cpp: the dialog base: layout at initialisation, anchors on resize, the stored
// window position.
#include "ui/CQrvDlg.h"

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "ui/QrvWindowPos.h"
#include "widgets/CRGuiRoot.h"

// Lays out a dialog once, then keeps its anchors, widget tree and stored position in step with
// later moves and resizes. m_initialised gates the storing, and an empty position key switches it
// off altogether.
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
    if (!m_positionKey.IsEmpty())
        RestoreWindowPos(m_hWnd, m_positionKey);
    // Set only after RestoreWindowPos, so the WM_MOVE and WM_SIZE of creation and restoring do not
    // overwrite the stored position.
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
        // WM_SIZE can come while the dialog is being created, before InitLayout has attached the
        // root.
        if (m_root && m_root->m_hWnd)
            m_root->RecalcLayout();
        m_anchors.Invalidate();
    }
    StorePosition();
}
