// CRGuiListCADProp.cpp: the CAD property and CAD value lists, their rows' look and the drag
// that starts from a row.
#include "ui/CRGuiListCADProp.h"

#include "ui/CRGuiImgStore.h"

#include "datastore/CQrvEntMapEdit.h"
#include "foundation/SysClipboard.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/COleDataSource.h"

namespace {

// Draws the rows and heading of the CAD property and value lists and starts a drag from a pressed
// row. What a row shows and what it drags come from virtual methods, so the value rows override
// those and inherit painting, sizing and mouse handling unchanged.
enum { CLR_ROW = 12, CLR_ROW_FOCUS = 13, CLR_TEXT = 14 };

} // namespace

CRGuiListCADProp::CRGuiListCADProp()
{
    m_typeName = "ListCADProp";
}

int CRGuiListCADProp::GetRowHeight()
{
    return Metric(RGM_TEXTHEIGHT) + 2;
}

void CRGuiListCADProp::DrawHeader(const RECT*)
{
    if (!m_root || m_header.bottom <= m_header.top)
        return;
    // With a right edge of 200 and a scroll bar of 16, the heading cell ends at 181.
    const int split = m_header.right - Metric(RGM_SCROLLWIDTH) - 3;
    RECT cell = {m_header.left, m_header.top, split, m_header.bottom};
    if (cell.right > cell.left)
        m_root->DrawHeaderCell(&cell, m_heading, GetFontIndex(), FALSE);
    // In a header narrower than the scroll bar, split falls left of the header, so the empty cell
    // starts at the header's own edge.
    RECT rest = {split > m_header.left ? split : m_header.left, m_header.top, m_header.right, m_header.bottom};
    if (rest.right > rest.left)
        m_root->DrawHeaderCell(&rest, "", GetFontIndex(), FALSE);
}

CRGuiLRowCADProp::CRGuiLRowCADProp(CQrvEntCADProp* prop) : m_prop(prop)
{
    m_typeName = "LRowCADProp";
    m_tabStop = TRUE;
}

CString CRGuiLRowCADProp::TextGet()
{
    return m_prop ? m_prop->name : CString("(none)");
}

CString CRGuiLRowCADProp::DisplayGet()
{
    if (!m_prop)
        return "(none)";
    // The name stands in when the property has no display text.
    return m_prop->display.IsEmpty() ? m_prop->name : m_prop->display;
}

CString CRGuiLRowCADProp::DragTextGet()
{
    return m_prop ? m_prop->name : CString();
}

void CRGuiLRowCADProp::CalcSize(int cx, int)
{
    m_cx = cx;
    m_cy = Metric(RGM_TEXTHEIGHT) + 2;
}

void CRGuiLRowCADProp::Draw(const RECT*)
{
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const COLORREF back = store->m_colors[m_root->GetFocusWidget() == this ? CLR_ROW_FOCUS : CLR_ROW];
    RECT r;
    GetRect(&r);
    m_root->FillRect(&r, back);
    RECT text = r;
    text.left += Metric(RGM_GAP);
    if (text.right > text.left)
        m_root->DrawText(&text, 0, GetFontIndex(), store->m_colors[CLR_TEXT], back, DisplayGet(), FALSE);
}

BOOL CRGuiLRowCADProp::OnMouse(int event, UINT flags, int x, int y)
{
    // The base class handles the press first; the row is then repainted, as its background depends
    // on the focus.
    const BOOL handled = CRGuiLRow::OnMouse(event, flags, x, y);
    if (event != RGM_LDOWN || !m_root)
        return handled;
    Invalidate();
    COleDataSource* source = GetDragSource();
    // Drops the data of an earlier drag before the new text is cached.
    source->Empty();
    HGLOBAL mem = AllocGlobalText(DragTextGet());
    if (!mem)
        return TRUE;
    // From here the data source owns the memory block, so it is not freed in this method.
    source->CacheGlobalData(static_cast<CLIPFORMAT>(EntMapCadPropClipFormat()), mem);
    RECT r;
    GetScreenRect(&r);
    source->DoDragDrop(DROPEFFECT_COPY, &r);
    return TRUE;
}

// The base gets no property, which is why the text, display and drag methods are overridden to use
// m_value.
CRGuiLRowCADPropVal::CRGuiLRowCADPropVal(const char* value) : CRGuiLRowCADProp(nullptr), m_value(value ? value : "")
{
    m_typeName = "LRowCADPropVal";
}

CString CRGuiLRowCADPropVal::DisplayGet()
{
    return m_value.IsEmpty() ? CString("<none>") : m_value;
}
