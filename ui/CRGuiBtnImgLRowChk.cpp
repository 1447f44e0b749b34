// CRGuiBtnImgLRowChk.cpp: the check row's picture button.
#include "ui/CRGuiBtnImgLRowChk.h"

#include "ui/CRGuiBtnImgHost.h"
#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiCont.h"

// Draws the sprite its parent row supplies, asking again on each draw so that a change of the
// pressed state needs no stored picture.
CRGuiBtnImgLRowChk::CRGuiBtnImgLRowChk(int nCmd, int nData) : CRGuiBtn(nCmd, nData)
{
    m_typeName = "BtnManAsn";
    m_tabStop = FALSE;
}

void CRGuiBtnImgLRowChk::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

int CRGuiBtnImgLRowChk::GetImage()
{
    // The cast gives null for a parent that does not implement the interface; the resulting -1
    // makes Draw paint nothing.
    auto* host = dynamic_cast<CRGuiBtnImgHost*>(m_parent);
    return host ? host->GetBtnImage(m_pressed) : -1;
}

void CRGuiBtnImgLRowChk::Draw(const RECT*)
{
    if (!m_visible || !m_root)
        return;
    const int sprite = GetImage();
    if (sprite < 0)
        return;
    RECT r;
    GetRect(&r);
    CRGuiImgStore::Get()->DrawImage(sprite, &r, m_root);
}
