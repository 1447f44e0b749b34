// CRGuiRootPaint.cpp: the root's painters of the basic controls (check box, combo, edit,
// edit-drop), of tabs and of the grid's header and row-number cells, so that every field of
// every tree looks alike.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiChkBox.h"
#include "widgets/CRGuiCombo.h"
#include "widgets/CRGuiEdit.h"
#include "widgets/CRGuiGrid.h"
#include "widgets/CRGuiTabSet.h"

namespace {

// The field background of a widget: white when focused, else the field colour; ancestors
// may replace it.
COLORREF FieldBack(CRGuiRoot* root, CRGui* w, UINT state)
{
    COLORREF c = root->m_colors[state & RGS_FOCUS ? RGC_CLR_FIELDFOCUS : RGC_CLR_FIELD];
    w->GetBkColor(w, &c);
    return c;
}

// The text of a field inside `area`: inset 3 pixels left and right, 1 top and bottom, the
// right edge one more pixel to the left.
void FieldText(CRGuiRoot* root, CRGui* w, RECT area, COLORREF back, UINT state, const char* text, BOOL wordBreak)
{
    root->FillRect(&area, back);
    RECT t = {area.left + 3, area.top + 1, area.right - 4, area.bottom - 1};
    if (t.right <= t.left || t.bottom <= t.top)
        return;
    const COLORREF fg = root->m_colors[state & RGS_READONLY ? RGC_CLR_TEXTRO : RGC_CLR_TEXT];
    root->DrawText(&t, w->m_justify, w->GetFontIndex(), fg, back, text, wordBreak);
}

// A field with an optional drop button at its right end.
void DrawDropField(CRGuiRoot* root, CRGui* w, BOOL button, BOOL pressed, BOOL busy, const char* text, BOOL wordBreak)
{
    const UINT state = w->GetDrawState();
    const COLORREF back = FieldBack(root, w, state);
    RECT r;
    w->GetRect(&r);
    root->DrawWidgetFrame(&r, state);
    if (button) {
        RECT b;
        root->GetDropButtonRect(w, &b);
        root->DrawImageButton(&b, busy ? 4 : 0, pressed, state);
        r.right = b.left;
    }
    FieldText(root, w, r, back, state, text, wordBreak);
}

} // namespace

void CRGuiRoot::DrawChkBox(CRGuiChkBox* box)
{
    const UINT state = box->GetDrawState();
    const COLORREF back = FieldBack(this, box, state);
    RECT r;
    box->GetRect(&r);
    if ((state & RGS_FRAMED) && (state & RGS_FOCUS))
        DrawFocusFrame(&r, state);
    FillRect(&r, back);
    RECT square;
    GetCheckRect(box, &square);
    const BOOL checked = box->GetCheck() != 0;
    const int image = state & RGS_FOCUS ? (checked ? 8 : 9) : (checked ? 10 : 11);
    DrawImageCentered(nullptr, &square, 14, 14, image);
}

void CRGuiRoot::DrawCombo(CRGuiCombo* combo)
{
    DrawDropField(this, combo, combo->IsButtonShown(), combo->m_pressed, combo->m_busy, combo->GetShownText(), FALSE);
}

void CRGuiRoot::DrawEdit(CRGuiEdit* edit)
{
    DrawDropField(this, edit, FALSE, FALSE, FALSE, edit->m_text, edit->m_multiLine);
}

void CRGuiRoot::DrawEditDrop(CRGuiEdit* edit, BOOL button, BOOL pressed, BOOL busy, const char* text)
{
    DrawDropField(this, edit, button, pressed, busy, text, edit->m_multiLine);
}

void CRGuiRoot::DrawTab(CRGuiTabSet* tabs, int index)
{
    if (index < 0 || index >= tabs->m_tabs.GetSize())
        return;
    COLORREF outline, fill, text, band;
    tabs->GetTabColors(index, &outline, &fill, &text, &band);
    RECT r;
    tabs->GetTabRect(index, &r);
    const BOOL selected = index == tabs->m_selected;
    const int bottom = selected ? r.bottom : r.bottom - tabs->m_inset;
    const int height = bottom - r.top;
    if (height <= 0)
        return;
    // Row by row from the top: the sides move one pixel outward per two pixels downwards,
    // so the tab is narrowest at its top.
    for (int y = r.top; y < bottom; ++y) {
        const int in = (bottom - 1 - y) / 2;
        const int left = r.left + in, right = r.right - in;
        if (right - left < 2)
            continue;
        RECT row = {left + 1, y, right - 1, y + 1};
        FillRect(&row, fill);
        RECT l = {left, y, left + 1, y + 1}, rr = {right - 1, y, right, y + 1};
        FillRect(&l, outline);
        FillRect(&rr, outline);
    }
    const int topIn = (height - 1) / 2;
    RECT top = {r.left + topIn, r.top, r.right - topIn, r.top + 1};
    FillRect(&top, outline);
    const int slant = (r.bottom - r.top - tabs->m_inset) / 2;
    const int gap = m_metrics[RGM_GAP];
    RECT caption = {r.left + slant + gap, r.top + (selected ? 0 : 0), r.right - slant - gap, bottom};
    DrawTextTransparent(&caption, 1, tabs->GetFontIndex(), text, tabs->m_tabs[index]->caption, FALSE);
    if (selected && tabs->m_band > 0) {
        RECT left = {tabs->m_x, r.bottom - tabs->m_band, r.left, r.bottom};
        RECT right = {r.right, r.bottom - tabs->m_band, tabs->m_x + tabs->m_cx, r.bottom};
        if (left.right > left.left)
            FillRect(&left, band);
        if (right.right > right.left)
            FillRect(&right, band);
    }
}

void CRGuiRoot::DrawHeaderCell(const RECT* r, const char* text, int fontIndex, BOOL highlight)
{
    DrawText(r, 1, fontIndex, m_colors[RGC_CLR_TEXT], m_colors[highlight ? RGC_CLR_SELECT : RGC_CLR_FIELDFOCUS], text,
             FALSE);
}

void CRGuiRoot::DrawRowHeaderCell(CRGuiGrid* grid, int row, const RECT* r, const char* text)
{
    RECT frame = *r;
    frame.right -= 1;
    if (frame.right <= frame.left)
        return;
    Draw3DFrame(nullptr, &frame, 3);
    RECT inner = frame;
    ::InflateRect(&inner, -1, -1);
    const COLORREF back = m_colors[grid->IsRowSelected(row) ? RGC_CLR_SELECT : RGC_CLR_FACE];
    if (inner.right > inner.left && inner.bottom > inner.top)
        DrawText(&inner, 1, grid->GetFontIndex(), m_colors[RGC_CLR_TEXT], back, text, FALSE);
    DrawLineColor(r->right - 1, r->top, r->right - 1, r->bottom, m_colors[RGC_CLR_LINE]);
}
