// CRGuiRootPaint.cpp: the root's painters of the basic controls (check box, combo, edit,
// edit-drop), of tabs and of the grid's header and row-number cells, so that every field of
// every tree looks alike.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiChkBox.h"
#include "widgets/CRGuiCombo.h"
#include "widgets/CRGuiEdit.h"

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
