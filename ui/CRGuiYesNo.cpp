// CRGuiYesNo.cpp: the Yes / No choice's layout, drawing, mouse, keys and focus.
#include "ui/CRGuiYesNo.h"

#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"

namespace {

// Shows one value as two radio marks and turns presses and keys into changes of it. CalcSize fixes
// the two choice rectangles that Draw and OnMouse share, so layout has to come first. Changes go
// through Store to the subclass's ValueStore, which updates m_value, and Refresh brings outside
// changes in through ValueLoad. OnFocusChange keeps a copy of the value in m_committed for
// CancelEdit to return to.
const char kYes[] = "Yes";
const char kNo[] = "No";

} // namespace

CRGuiYesNo::CRGuiYesNo()
{
    m_typeName = "YesNo";
    m_tabStop = TRUE;
}

void CRGuiYesNo::CalcSize(int cx, int)
{
    int h = Metric(RGM_LINEHEIGHT);
    if (GetDrawState() & RGS_FRAMED)
        h += 2 * Metric(RGM_FRAMEWIDTH);
    m_cx = cx;
    m_cy = h;
    SIZE yes = {0, 0}, no = {0, 0};
    if (m_root) {
        m_root->GetTextExtent(&yes, kYes, this);
        m_root->GetTextExtent(&no, kNo, this);
    }
    // Each choice is radio, gap, word, with three gaps between the two: with a radio of 12, a gap
    // of 4 and a Yes 20 wide, Yes spans 0 to 36 and No starts at 48.
    const int radio = Metric(RGM_CHECKWIDTH), gap = Metric(RGM_GAP);
    ::SetRect(&m_rectYes, 0, 0, radio + gap + yes.cx, h);
    const int left = m_rectYes.right + 3 * gap;
    ::SetRect(&m_rectNo, left, 0, left + radio + gap + no.cx, h);
}

void CRGuiYesNo::Draw(const RECT*)
{
    if (!m_root)
        return;
    const UINT state = GetDrawState();
    RECT r;
    GetRect(&r);
    if ((state & RGS_FRAMED) && (state & RGS_FOCUS))
        m_root->DrawFocusFrame(&r, state);
    COLORREF back = m_root->m_colors[state & RGS_FOCUS ? RGC_CLR_FIELDFOCUS : RGC_CLR_FIELD];
    GetBkColor(this, &back);
    m_root->FillRect(&r, back);
    const int radio = Metric(RGM_CHECKWIDTH), gap = Metric(RGM_GAP);
    const struct {
        const RECT& rect;
        const char* text;
        BOOL set;
    } choices[] = {{m_rectYes, kYes, m_value == 1}, {m_rectNo, kNo, m_value == 0}};
    for (const auto& c : choices) {
        // Centres the mark in the choice's height: a height of 20 and a radio of 12 leave 4 above.
        const int top = m_y + c.rect.top + (c.rect.bottom - c.rect.top - radio) / 2;
        RECT mark = {m_x + c.rect.left, top, m_x + c.rect.left + radio, top + radio};
        // The toolkit's radio pictures are 20 x 20 around a mark of the radio size: cut centrally.
        m_root->DrawImageCentered(nullptr, &mark, 20, 20, c.set ? 15 : 14);
        RECT text = {mark.right + gap, m_y + c.rect.top, m_x + c.rect.right, m_y + c.rect.bottom};
        // A widget too narrow for the word shows the mark alone.
        if (text.right > r.right)
            text.right = r.right;
        if (text.right > text.left)
            m_root->DrawText(&text, 0, GetFontIndex(), m_root->m_colors[m_readOnly ? RGC_CLR_TEXTRO : RGC_CLR_TEXT],
                             back, c.text, FALSE);
    }
}

BOOL CRGuiYesNo::CanLoseFocus()
{
    return TRUE;
}

void CRGuiYesNo::Store(int value)
{
    ValueStore(value);
    Invalidate();
}

BOOL CRGuiYesNo::CancelEdit()
{
    // With the value already the committed one there is nothing to undo, so nothing is stored or
    // redrawn.
    if (m_value == m_committed)
        return FALSE;
    Store(m_committed);
    return TRUE;
}

void CRGuiYesNo::OnFocusChange(const CRGuiPath&, const CRGuiPath&)
{
    // The copy is taken only while this widget holds the focus; after a loss the call just
    // redraws.
    if (m_root && m_root->GetFocusWidget() == this) {
        m_root->TakeWindowFocus();
        m_committed = m_value;
    }
    Invalidate();
}

BOOL CRGuiYesNo::OnChar(UINT ch)
{
    if (m_readOnly)
        return CRGui::OnChar(ch);
    if (m_root)
        m_root->DispatchCommand(RGC_SHOWFOCUS, 0);
    switch (ch) {
    case ' ':
        Store(m_value == 1 ? 0 : 1);
        return TRUE;
    case 'Y':
    case 'y':
        Store(1);
        return TRUE;
    case 'N':
    case 'n':
        Store(0);
        return TRUE;
    default:
        return CRGui::OnChar(ch);
    }
}

BOOL CRGuiYesNo::OnMouse(int event, UINT flags, int x, int y)
{
    if (event != RGM_LDOWN)
        return CRGui::OnMouse(event, flags, x, y);
    if (!m_root)
        return TRUE;
    // Focus is requested before storing, because OnFocusChange must copy the old value into
    // m_committed before the press changes it.
    if (m_root->GetFocusWidget() != this)
        SetFocus(x, y);
    if (m_readOnly)
        return TRUE;
    const POINT p = {x - m_x, y - m_y};
    if (::PtInRect(&m_rectYes, p) && m_value != 1)
        Store(1);
    else if (::PtInRect(&m_rectNo, p) && m_value != 0)
        Store(0);
    return TRUE;
}

BOOL CRGuiYesNo::Refresh(int flags)
{
    return ValueLoad(flags);
}
