// CRGuiTabSetProp.cpp: the tab set's look and its two tabs.
#include "ui/CRGuiTabSetProp.h"

#include "foundation/CRFont.h"
#include "ui/CRGuiImgStore.h"

namespace {
// Colours of the image store used by the tabs.
enum { kOutline = 29, kSelectedFill = 20, kBand = 21, kText = 22 };
const COLORREF kUnselectedFill = 0xD2BDB9;
const COLORREF kDisabledText = 0xFFFFFF;
} // namespace

CRGuiTabSetProp::CRGuiTabSetProp()
{
    const COLORREF* colors = CRGuiImgStore::Get()->m_colors;
    m_inset = 4;
    m_band = 2;
    m_outlineColor = colors[kOutline];
    m_selectedFill = colors[kSelectedFill];
    m_unselectedFill = kUnselectedFill;
    m_disabledTextColor = kDisabledText;
    m_textColor = colors[kText];
    m_bandColor = colors[kBand];
    m_font = new CRFont;
    m_font->face = "Tahoma";
    m_font->ptSize = 8;
    m_font->bold = TRUE;
    AddTab(RGC_TAB_LATEST, "Latest");
    AddTab(RGC_TAB_HISTORY, "History");
    m_selected = 0;
}
