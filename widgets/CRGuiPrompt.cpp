// CRGuiPrompt.cpp: a caption and one child. The caption ends at the left fraction of the width
// and the child ends at the right fraction; both edges are dragged with a horizontal drag
// handler and kept as "Pcnt" ("500;900" for the defaults) in the layout store.
#include "widgets/CRGuiPrompt.h"

#include "widgets/CRGuiCnfg.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

#include <cmath>
#include <cstdio>

namespace {

int Round(double v)
{
    // Halves go up: 100.5 becomes 101.
    return static_cast<int>(std::floor(v + 0.5));
}

double Clamp(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

CRGuiPrompt::CRGuiPrompt(const char* text, CRGui* child) : m_text(text)
{
    if (child)
        Add(child);
}

void CRGuiPrompt::CalcSize(int cx, int cy)
{
    (void)cy;
    if (cx < 0)
        cx = 0;
    const int th = Metric(RGM_TEXTHEIGHT);
    // The child starts one pixel after the caption edge. With cx = 200 and the default fractions,
    // left is 101 and the child gets 180 - 101 = 79 pixels.
    const int left = Round(cx * m_left) + 1;
    m_cx = cx;
    CRGuiMem* mem = GetMem(0);
    if (!mem) {
        m_cy = th;
        m_textOffset = 0;
        return;
    }
    int width = Round(cx * m_right) - left;
    mem->child->CalcSize(width > 0 ? width : 0, 0);
    const int ch = mem->child->m_cy;
    mem->x = left;
    // The lower of the two is centred on the other: text 18 and child 10 put the child at y = 4,
    // while a child of 30 moves the text down by 6.
    if (ch < th) {
        m_cy = th;
        m_textOffset = 0;
        mem->y = (th - ch) / 2;
    } else {
        m_cy = ch;
        m_textOffset = (ch - th) / 2;
        mem->y = 0;
    }
}

void CRGuiPrompt::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT own, inner;
    GetRect(&own);
    CRGui* child = GetChild(0);
    if (child)
        child->GetRect(&inner);
    else
        inner = {own.right, own.top, own.right, own.bottom};
    m_root->FillAround(&own, &inner);
    RECT text = {m_x, m_y + m_textOffset, inner.left - Metric(RGM_GAP), m_y + m_textOffset + Metric(RGM_TEXTHEIGHT)};
    m_root->DrawTextTransparent(&text, 2, GetFontIndex(), m_color, m_text, FALSE);
    if (child)
        child->Draw(clip);
}

int CRGuiPrompt::EdgeX(int edge) const
{
    return m_x + Round(m_cx * (edge == 0 ? m_left : m_right));
}

BOOL CRGuiPrompt::OnMouse(int event, UINT flags, int x, int y)
{
    // A prompt of no width has no edges to drag.
    if (m_root && m_cx > 0) {
        const int gap = Metric(RGM_GAP);
        for (int edge = 0; edge < 2; ++edge) {
            const int ex = EdgeX(edge);
            // Both strips lie outside the child: one ends at the left edge, the other begins at
            // the right edge. With a gap of 4 and ex = 100, the left strip covers x 96 to 99.
            RECT bar = edge == 0 ? RECT{ex - gap, m_y, ex, m_y + m_cy} : RECT{ex, m_y, ex + gap, m_y + m_cy};
            POINT p = {x, y};
            if (::PtInRect(&bar, p)) {
                // Remembered for OnCommand, since RGC_HDRAG carries a coordinate but not which
                // edge was moved.
                m_dragged = edge;
                CRGuiMsHndlrHDrag* h = new CRGuiMsHndlrHDrag(this, &bar, RGC_HDRAG);
                h->m_start = ex;
                m_root->SetMouseHandler(h);
                return TRUE;
            }
        }
    }
    // Clears the edge, so that a later RGC_HDRAG from elsewhere goes on to the container code.
    m_dragged = 2;
    return CRGuiCont::OnMouse(event, flags, x, y);
}

BOOL CRGuiPrompt::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code != RGC_HDRAG || m_dragged == 2)
        return CRGuiCont::OnCommand(code, arg, data);
    if (m_cx <= 0)
        return TRUE;
    // The final x as a fraction of the width: arg 90 with m_x = 10 and m_cx = 200 gives 0.4. The
    // limits below keep the edges at least 0.05 apart.
    const double f = (static_cast<double>(arg) - m_x) / m_cx;
    if (m_dragged == 0)
        m_left = Clamp(f, 0.1, m_right - 0.05);
    else
        m_right = Clamp(f, m_left + 0.05, 0.95);
    Relayout();
    Invalidate();
    if (m_root)
        m_root->ShowFocus(FALSE);
    return TRUE;
}

void CRGuiPrompt::ExchangeCnfg(const char* path, CRGuiCnfg* store, BOOL save)
{
    if (!store)
        return;
    CString key(path ? path : "");
    key += "/Pcnt";
    if (save) {
        CString value;
        value.Format("%d;%d", Round(m_left * 1000), Round(m_right * 1000));
        store->Write(key, value);
        return;
    }
    CString value;
    if (!store->Read(key, value))
        return;
    int left = 0, right = 0;
    char rest = 0;
    // The %c catches trailing text: "500;900x" converts three fields and is refused, as is "500"
    // with one. The current fractions then stay.
    if (std::sscanf(value.GetString(), "%d;%d%c", &left, &right, &rest) != 2)
        return;
    // Restored fractions keep the limits that dragging keeps.
    m_right = Clamp(right / 1000.0, 0.15, 0.95);
    // The right edge must be settled first because it limits the left one: "950;300" gives 0.3 and
    // then 0.25.
    m_left = Clamp(left / 1000.0, 0.1, m_right - 0.05);
}
