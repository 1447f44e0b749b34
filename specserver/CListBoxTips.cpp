// CListBoxTips.cpp: the list box that makes its tooltip on its first frame paint.
#include "specserver/CListBoxTips.h"

IMPLEMENT_DYNAMIC(CListBoxTips, CListBox)

BEGIN_MESSAGE_MAP(CListBoxTips, CListBox)
    ON_WM_NCPAINT()
END_MESSAGE_MAP()

CListBoxTips::~CListBoxTips()
{
    delete tip;
}

void CListBoxTips::OnNcPaint()
{
    if (tip && !tip->m_hWnd) { // the box was made again: so is its tooltip
        delete tip;
        tip = nullptr;
    }
    if (!tipText.IsEmpty() && !tip) {
        tip = new CToolTipCtrl;
        tip->Create(this);
        tip->AddTool(this, tipText);
        tip->SendMessage(TTM_ACTIVATE, TRUE);
    }
    Default();
}

BOOL CListBoxTips::PreTranslateMessage(MSG* msg)
{
    if (tip && tip->m_hWnd)
        tip->RelayEvent(msg);
    return CListBox::PreTranslateMessage(msg);
}
