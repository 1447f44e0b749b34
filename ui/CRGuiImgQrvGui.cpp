// CRGuiImgQrvGui.cpp: size and drawing of a store picture.
#include "ui/CRGuiImgQrvGui.h"

#include "ui/CRGuiImgStore.h"

#include "widgets/CRGuiRoot.h"

CRGuiImgQrvGui::CRGuiImgQrvGui(int sprite, int colour, BOOL fixedWidth, BOOL fixedHeight)
    : m_sprite(sprite), m_fixedWidth(fixedWidth), m_fixedHeight(fixedHeight)
{
    m_typeName = "ImgQrvGui";
    CRGuiImgStore* store = CRGuiImgStore::Get();
    // The index is checked here because m_colors is read without a test: a colour of -1, or of 38
    // and above, gives a white background.
    m_background = colour >= 0 && colour < CRGuiImgStore::COLOR_COUNT ? store->m_colors[colour] : RGB(255, 255, 255);
}

void CRGuiImgQrvGui::CalcSize(int cx, int cy)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    m_cx = m_fixedWidth ? store->SpriteWidth(m_sprite) : cx;
    m_cy = m_fixedHeight ? store->SpriteHeight(m_sprite) : cy;
}

void CRGuiImgQrvGui::Draw(const RECT*)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    // The fill comes first, since a sprite smaller than the widget leaves a border that DrawImage
    // does not paint.
    m_root->FillRect(&r, m_background);
    CRGuiImgStore::Get()->DrawImage(m_sprite, &r, m_root);
}
