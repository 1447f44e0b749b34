// CRGuiBtnQrv2Img.cpp: the picture button.
#include "ui/CRGuiBtnQrv2Img.h"

#include "ui/CRGuiImgStore.h"

// Shows one of two sprites by pressed state, with layout tied to the normal one.
CRGuiBtnQrv2Img::CRGuiBtnQrv2Img(int nCmd, int normalSprite, int pressedSprite)
    : CRGuiBtn(nCmd, 0), m_normal(normalSprite), m_pressedSprite(pressedSprite)
{
}

void CRGuiBtnQrv2Img::CalcSize(int, int)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    // The offered size is ignored, and the pressed sprite is drawn into the same rectangle, so
    // pressing does not move the neighbours.
    m_cx = store->SpriteWidth(m_normal);
    m_cy = store->SpriteHeight(m_normal);
}

void CRGuiBtnQrv2Img::Draw(const RECT*)
{
    if (!m_visible || !m_root)
        return;
    RECT r;
    GetRect(&r);
    CRGuiImgStore::Get()->DrawImage(m_pressed ? m_pressedSprite : m_normal, &r, m_root);
}
