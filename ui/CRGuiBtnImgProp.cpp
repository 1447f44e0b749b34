// CRGuiBtnImgProp.cpp: the property row's picture button.
#include "ui/CRGuiBtnImgProp.h"

#include "ui/CRGuiBtnImgHost.h"
#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiRoot.h"

// Draws the sprite its parent row supplies for the command id; drawing and keyboard access both
// ask GetImage, so they agree on whether there is a picture.
CRGuiBtnImgProp::CRGuiBtnImgProp(int nCmd, int nData) : CRGuiBtn(nCmd, nData)
{
    m_typeName = "BtnProp";
}

void CRGuiBtnImgProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

int CRGuiBtnImgProp::GetImage()
{
    auto* host = dynamic_cast<CRGuiBtnImgHost*>(m_parent);
    return host ? host->GetBtnImage(m_cmd) : -1;
}

BOOL CRGuiBtnImgProp::IsTabStop()
{
    // The row is asked on each call, so the button enters or leaves the tab order as its picture
    // comes and goes.
    return m_visible && GetImage() >= 0;
}

void CRGuiBtnImgProp::Draw(const RECT*)
{
    if (!m_visible || !m_root)
        return;
    const int sprite = GetImage();
    if (sprite < 0)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    RECT r;
    GetRect(&r);
    // The focus frame is drawn first, so the picture is painted over it.
    if (GetDrawState() & RGS_FOCUS)
        m_root->DrawFrame(&r, store->m_colors[19]);
    store->DrawImage(sprite, &r, m_root);
}
