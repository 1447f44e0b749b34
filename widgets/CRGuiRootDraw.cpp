// CRGuiRootDraw.cpp: the drawing services every widget of a tree draws through: the paint DC
// (the flicker-free memory DC during WM_PAINT, else a window DC held by use count), clips,
// the font table, text measuring, frames, fills, images, scroll-bar parts, tracking lines and
// the pop-up menu.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiMenuItem.h"

#include "platform/imagekit/CxImage.h"
#include "platform/win32/ui.h"

#include <cstring>

namespace {

// The 50 % checker of active scroll tracks: one brush for the process, made on first use.
CBrush* CheckerBrush()
{
    // The lambda runs on the first call alone; later calls get the same pointer, which is shared,
    // so no caller may delete the brush.
    static CBrush* brush = [] {
        // WORD entries, because rows of a monochrome bitmap are padded to 16 bits even when it is
        // 8 pixels wide.
        static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        CBitmap pattern;
        pattern.CreateBitmap(8, 8, 1, 1, rows);
        CBrush* b = new CBrush;
        b->CreatePatternBrush(&pattern);
        return b;
    }();
    return brush;
}

int RectWidth(const RECT* r) { return r->right - r->left; }
int RectHeight(const RECT* r) { return r->bottom - r->top; }

void Deflate(RECT* r)
{
    ::InflateRect(r, -1, -1);
}

} // namespace

CDC* CRGuiRoot::GetPaintDC()
{
    // Nested users share one DC. The count also rises while the DC is null (no window), so each
    // call needs its own ReleasePaintDC, whatever was returned.
    if (m_paintDC || m_dcUse > 0) {
        ++m_dcUse;
        return m_paintDC;
    }
    // Reached by the outermost call, before the DC is taken; the matching AfterPaint follows when
    // the last user lets go.
    if (m_activeCtrl)
        m_activeCtrl->BeforePaint();
    m_paintDC = m_hWnd ? CWnd::GetDC() : nullptr;
    // A newly fetched DC has no font of the table selected; -1 makes the next SelectFont really
    // select one.
    m_curFont = -1;
    m_dcUse = 1;
    return m_paintDC;
}

void CRGuiRoot::ReleasePaintDC()
{
    // A surplus release is ignored, so the count cannot go negative.
    if (m_dcUse <= 0)
        return;
    if (--m_dcUse > 0)
        return;
    if (m_paintDC)
        CWnd::ReleaseDC(m_paintDC);
    m_paintDC = nullptr;
    m_curFont = -1;
    // Called after the DC and count are reset, so a GetPaintDC made from here would start a new
    // cycle.
    if (m_activeCtrl)
        m_activeCtrl->AfterPaint();
}

// Saves the DC state and font index in `saved`, then narrows the clip to its intersection with
// `r`, so nested clips can shrink but not grow. A null `r` saves without clipping. Each call pairs
// with a PopClip given the same array.
void CRGuiRoot::PushClip(const RECT* r, int saved[2])
{
    saved[0] = m_paintDC ? m_paintDC->SaveDC() : 0;
    saved[1] = m_curFont;
    if (m_paintDC && r)
        m_paintDC->IntersectClipRect(r);
    ++m_clipDepth;
}

void CRGuiRoot::PopClip(const int saved[2])
{
    if (m_paintDC && saved[0])
        m_paintDC->RestoreDC(saved[0]);
    // RestoreDC also brings back the font that was selected at the push. The recorded index must
    // go back with it, or SelectFont would skip a selection that is needed.
    m_curFont = saved[1];
    if (m_clipDepth > 0)
        --m_clipDepth;
}

void CRGuiRoot::InitFonts()
{
    // Fills entry 0, the fallback that SelectFont and AddFont rely on. A table with entries is
    // left alone, so a later change of m_font does not reach entry 0 through here.
    if (m_fonts.GetSize() > 0)
        return;
    if (m_font)
        m_fonts.Add(new CRGuiFont(*m_font));
    else
        m_fonts.Add(new CRGuiFont("Tahoma", 8));
}

CFont* CRGuiRoot::GetDefaultFont()
{
    InitFonts();
    return m_fonts[0]->GetFont(0);
}

// Returns the table index for a font, reusing an equal entry: adding a font equal to entry 1
// returns 1 and the table does not grow. Null gives 0, the default font.
int CRGuiRoot::AddFont(const CRFont* font)
{
    InitFonts();
    if (!font)
        return 0;
    for (INT_PTR i = 0; i < m_fonts.GetSize(); ++i)
        if (m_fonts[i]->IsEqual(*font))
            return static_cast<int>(i);
    return static_cast<int>(m_fonts.Add(new CRGuiFont(*font)));
}

void CRGuiRoot::SelectFont(int index)
{
    InitFonts();
    // An index outside the table means entry 0.
    if (index < 0 || index >= m_fonts.GetSize())
        index = 0;
    // Selecting the current font again costs nothing. This relies on m_curFont matching the DC,
    // which GetPaintDC, ReleasePaintDC and PopClip each maintain.
    if (index == m_curFont)
        return;
    CFont* font = m_fonts[index]->GetFont(0);
    // An entry that yields no font is replaced by entry 0, and the index follows, so m_curFont
    // names the font really used.
    if (!font) {
        index = 0;
        font = m_fonts[0]->GetFont(0);
    }
    if (m_paintDC && font)
        m_paintDC->SelectObject(font);
    // Recorded even without a DC; the reset to -1 in GetPaintDC keeps this from hiding the first
    // selection on a later DC.
    m_curFont = index;
}

namespace {

// Selects the widget's font for a measurement and puts the previous one back afterwards.
class MeasureScope {
public:
    MeasureScope(CRGuiRoot* root, CRGui* fontOf) : m_root(root)
    {
        m_dc = root->GetPaintDC();
        // Read after GetPaintDC, because an outermost call resets the index to -1, while a nested
        // one keeps the font the caller is drawing with.
        m_previous = root->m_curFont;
        root->SelectFont(fontOf ? fontOf->GetFontIndex() : 0);
    }
    ~MeasureScope()
    {
        // -1 means no table font was selected before, so there is nothing to put back. The font
        // must be restored before the release, which may give up the DC.
        if (m_previous >= 0 && m_previous != m_root->m_curFont)
            m_root->SelectFont(m_previous);
        m_root->ReleasePaintDC();
    }
    // A copy would release the DC a second time and upset the use count.
    MeasureScope(const MeasureScope&) = delete;
    MeasureScope& operator=(const MeasureScope&) = delete;
    CDC* dc() const { return m_dc; }

private:
    CRGuiRoot* m_root;
    CDC* m_dc;
    int m_previous;
};

} // namespace

int CRGuiRoot::GetAveCharWidth(CRGui* fontOf)
{
    MeasureScope scope(this, fontOf);
    TEXTMETRIC tm{};
    // The result is 0 when there is no DC or the metrics cannot be read, so callers must allow for
    // a zero width.
    return scope.dc() && scope.dc()->GetTextMetrics(&tm) ? tm.tmAveCharWidth : 0;
}

void CRGuiRoot::GetTextExtent(SIZE* out, const char* text, CRGui* fontOf)
{
    MeasureScope scope(this, fontOf);
    // Cleared first, so null text or a missing DC yields 0 by 0 instead of leaving the caller's
    // values. The text is measured as one line; line breaks in it do not add height.
    out->cx = out->cy = 0;
    if (scope.dc() && text) {
        CSize size = scope.dc()->GetTextExtent(text, static_cast<int>(strlen(text)));
        out->cx = size.cx;
        out->cy = size.cy;
    }
}

int CRGuiRoot::GetTextHeight(CRGui* fontOf)
{
    MeasureScope scope(this, fontOf);
    TEXTMETRIC tm{};
    return scope.dc() && scope.dc()->GetTextMetrics(&tm) ? tm.tmHeight : 0;
}

int CRGuiRoot::CalcTextHeight(const char* text, int width, CRGui* fontOf)
{
    MeasureScope scope(this, fontOf);
    if (!scope.dc() || !text)
        return 0;
    RECT r = {0, 0, width, 1000};
    // DT_CALCRECT draws nothing and returns the height of the text wrapped at `width`. The 1000 is
    // just a starting bottom, not a limit, since this mode extends the rectangle as needed.
    return scope.dc()->DrawText(text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
}

int CRGuiRoot::MeasureMaxWidth(const std::vector<CString>& texts, CRGui* fontOf)
{
    // One scope spans the whole loop, so the DC and font are set up once and not per text. An
    // empty list gives 0.
    MeasureScope scope(this, fontOf);
    int widest = 0;
    if (!scope.dc())
        return 0;
    for (const CString& t : texts) {
        CSize size = scope.dc()->GetTextExtent(t.GetString(), t.GetLength());
        if (size.cx > widest)
            widest = size.cx;
    }
    return widest;
}

void CRGuiRoot::AdjustFrameRect(RECT* r, UINT state)
{
    int fw = m_metrics[RGM_FRAMEWIDTH], fh = m_metrics[RGM_FRAMEHEIGHT];
    // A focused frame is drawn two pixels thick by DrawFocusFrame, so a metric of 1 becomes 2
    // here. With both metrics 1, a rectangle 0,0,100,20 shrinks to 1,1,99,19, or to 2,2,98,18 with
    // focus. Other metric values are used as they are.
    if (state & RGS_FOCUS) {
        if (fw == 1)
            fw = 2;
        if (fh == 1)
            fh = 2;
    }
    ::InflateRect(r, -fw, -fh);
}

void CRGuiRoot::FillRect(const RECT* r, COLORREF c)
{
    // Empty and inverted rectangles stop here, which lets callers pass strips and edges without
    // checking them.
    if (!r || r->right <= r->left || r->bottom <= r->top)
        return;
    if (CDC* dc = GetPaintDC())
        dc->FillSolidRect(r, c);
    // Stands outside the `if` because GetPaintDC counts a use even when it returns null.
    ReleasePaintDC();
}

void CRGuiRoot::FillFieldRect(const RECT* r)
{
    FillRect(r, m_colors[RGC_CLR_FIELD]);
}

void CRGuiRoot::FillAround(const RECT* outer, const RECT* inner)
{
    // Clipped to `outer`, so an inner rectangle that sticks out cannot produce strips beyond it.
    // With no overlap the whole outer area is filled.
    RECT in = *inner;
    ::IntersectRect(&in, &in, outer);
    if (::IsRectEmpty(&in)) {
        FillFieldRect(outer);
        return;
    }
    const COLORREF c = m_colors[RGC_CLR_FIELD];
    // Left and right strips take the full height; top and bottom fill just the gap between them,
    // so no pixel is painted twice and the inner area stays untouched. For outer 0,0,100,50 and
    // inner 10,5,90,45 they are 0,0,10,50 then 90,0,100,50 then 10,0,90,5 then 10,45,90,50.
    RECT strips[4] = {{outer->left, outer->top, in.left, outer->bottom},
                      {in.right, outer->top, outer->right, outer->bottom},
                      {in.left, outer->top, in.right, in.top},
                      {in.left, in.bottom, in.right, outer->bottom}};
    for (const RECT& s : strips)
        FillRect(&s, c);
}

void CRGuiRoot::DrawLine(int x1, int y1, int x2, int y2)
{
    DrawLineColor(x1, y1, x2, y2, m_colors[RGC_CLR_LINE]);
}

void CRGuiRoot::DrawLineColor(int x1, int y1, int x2, int y2, COLORREF c)
{
    if (CDC* dc = GetPaintDC()) {
        // Grids draw a line per cell in one colour: the pen is kept for the next line.
        if (!m_linePen.m_hObject || m_linePenColor != c) {
            // The old pen can be deleted because each call deselects it before returning; GDI does
            // not properly delete a pen that is still selected.
            m_linePen.DeleteObject();
            m_linePen.CreatePen(PS_SOLID, 1, c);
            m_linePenColor = c;
        }
        CPen* old = dc->SelectObject(&m_linePen);
        // LineTo leaves out its end point: a line from 0,5 to 10,5 covers x 0 to 9.
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
        dc->SelectObject(old);
    }
    ReleasePaintDC();
}

void CRGuiRoot::DrawFrame(const RECT* r, COLORREF c)
{
    // Edges are one-pixel fills lying inside the rectangle, as right and bottom are exclusive.
    // Callers can therefore Deflate by one and draw the next ring directly inside.
    RECT edges[4] = {{r->left, r->top, r->right, r->top + 1},
                     {r->left, r->bottom - 1, r->right, r->bottom},
                     {r->left, r->top, r->left + 1, r->bottom},
                     {r->right - 1, r->top, r->right, r->bottom}};
    for (const RECT& e : edges)
        FillRect(&e, c);
}

void CRGuiRoot::DrawRoundFrame(const RECT* r, COLORREF c)
{
    // Each edge stops one pixel short at both ends, leaving the four corner pixels as they were.
    // For 0,0,10,10 the top edge covers x 1 to 8.
    RECT edges[4] = {{r->left + 1, r->top, r->right - 1, r->top + 1},
                     {r->left + 1, r->bottom - 1, r->right - 1, r->bottom},
                     {r->left, r->top + 1, r->left + 1, r->bottom - 1},
                     {r->right - 1, r->top + 1, r->right, r->bottom - 1}};
    for (const RECT& e : edges)
        FillRect(&e, c);
}

void CRGuiRoot::DrawBlueFrame(const RECT* r)
{
    DrawFrame(r, RGB(0, 0, 255));
}

void CRGuiRoot::Draw3DFrame(CDC* dc, const RECT* r, int style)
{
    // Left and top edges with one pen, right and bottom with the other.
    static const int pens[4][2] = {{0, 1}, {0, 2}, {1, 0}, {2, 0}};
    // Styles 2 and 3 are styles 0 and 1 with the two pens swapped, which turns a raised look into
    // a sunken one or back. Other values count as 0.
    if (style < 0 || style > 3)
        style = 0;
    // A DC passed in is used without touching the use count; null borrows the paint DC, which is
    // then released below.
    const BOOL own = dc == nullptr;
    if (own)
        dc = GetPaintDC();
    if (dc && r->right > r->left && r->bottom > r->top) {
        CPen* old = dc->SelectObject(&m_pens[pens[style][0]]);
        // The strokes form one path, so their order matters: each LineTo starts where the last
        // ended. The first pen stops before the top right pixel, which the second pen draws. The
        // last stroke runs to left - 1 so that it covers the bottom left pixel, over the first
        // pen's.
        dc->MoveTo(r->left, r->bottom - 1);
        dc->LineTo(r->left, r->top);
        dc->LineTo(r->right - 1, r->top);
        dc->SelectObject(&m_pens[pens[style][1]]);
        dc->LineTo(r->right - 1, r->bottom - 1);
        dc->LineTo(r->left - 1, r->bottom - 1);
        dc->SelectObject(old);
    }
    if (own)
        ReleasePaintDC();
}

void CRGuiRoot::DrawFocusFrame(RECT* r, UINT state)
{
    // `r` is moved inward past what was drawn, two pixels with focus and one without, so the
    // caller can go on with the interior.
    if (state & RGS_FOCUS) {
        DrawFrame(r, m_colors[RGC_CLR_FRAMEFOCUS]);
        Deflate(r);
        DrawFrame(r, m_colors[RGC_CLR_FRAMEFOCUS]);
        Deflate(r);
    } else {
        DrawFrame(r, m_colors[RGC_CLR_FRAME]);
        Deflate(r);
    }
}

void CRGuiRoot::DrawWidgetFrame(RECT* r, UINT state)
{
    if (state & RGS_FRAMED)
        DrawFocusFrame(r, state);
}

void CRGuiRoot::DrawBtnFrame(RECT* r, UINT state, BOOL pressed)
{
    // Both branches shrink `r` by two pixels, so the content does not shift when the focus
    // changes. `pressed` matters in this branch alone, where it swaps the pens of both rings.
    if ((state & RGS_FOCUS) && !(state & RGS_READONLY)) {
        Draw3DFrame(nullptr, r, pressed ? 0 : 2);
        Deflate(r);
        Draw3DFrame(nullptr, r, pressed ? 1 : 3);
        Deflate(r);
    } else {
        DrawFrame(r, m_colors[RGC_CLR_FRAMELIGHT]);
        Deflate(r);
        DrawFrame(r, m_colors[RGC_CLR_FIELDFOCUS]);
        Deflate(r);
    }
}

void CRGuiRoot::DrawSplitterBarH(RECT* r)
{
    Draw3DFrame(nullptr, r, 2);
    Deflate(r);
    FillRect(r, m_colors[RGC_CLR_FACE]);
}

void CRGuiRoot::DrawSplitterBarV(RECT* r)
{
    // The frame and fill look the same in either direction, so one painter serves both. `r` comes
    // back one pixel smaller on each side.
    DrawSplitterBarH(r);
}

void CRGuiRoot::DrawListBack(RECT* r, UINT state)
{
    // Either branch draws three rings and a fourth follows for both, so `r` shrinks by four pixels
    // per side whatever the state: 100 by 60 becomes 92 by 52.
    if (state & 1) {
        Draw3DFrame(nullptr, r, 2);
        Deflate(r);
        DrawFrame(r, m_colors[RGC_CLR_SHADOW]);
        Deflate(r);
        Draw3DFrame(nullptr, r, 0);
    } else {
        DrawFrame(r, m_colors[RGC_CLR_FIELD]);
        Deflate(r);
        DrawFrame(r, m_colors[RGC_CLR_FRAMELIGHT]);
        Deflate(r);
        DrawFrame(r, m_colors[RGC_CLR_FIELD]);
    }
    Deflate(r);
    DrawFrame(r, m_colors[RGC_CLR_FIELD]);
    Deflate(r);
}

void CRGuiRoot::DrawImageCentered(CDC* dc, const RECT* r, int cx, int cy, int image)
{
    // Without an image list, or with an index outside it, nothing is drawn and no DC is taken.
    if (!m_images.GetSafeHandle() || image < 0 || image >= m_images.GetImageCount())
        return;
    const BOOL own = dc == nullptr;
    if (own)
        dc = GetPaintDC();
    if (dc) {
        // Centred; an image larger than the rectangle is cut to it, centrally.
        const int w = RectWidth(r), h = RectHeight(r);
        IMAGELISTDRAWPARAMS p;
        p.i = image;
        p.hdcDst = dc->m_hDC;
        // Example: a 20 by 20 image in a 12 by 30 rectangle draws 12 by 20 pixels, starting 4
        // pixels into the image, at the left edge and 5 pixels below the top.
        p.cx = cx < w ? cx : w;
        p.cy = cy < h ? cy : h;
        p.x = r->left + (w - p.cx) / 2;
        p.y = r->top + (h - p.cy) / 2;
        p.xBitmap = (cx - p.cx) / 2;
        p.yBitmap = (cy - p.cy) / 2;
        p.fStyle = ILD_TRANSPARENT;
        // The image list takes a zero size to mean the whole image, so an empty rectangle must not
        // get that far.
        if (p.cx > 0 && p.cy > 0)
            m_images.DrawIndirect(&p);
    }
    if (own)
        ReleasePaintDC();
}

int CRGuiRoot::GetButtonImage(int kind, BOOL active)
{
    // Images lie in pairs, active first: kind 3 gives 6 or 7. Kind 4 is the exception and uses 16
    // or 17 instead of 8 or 9.
    return (kind == 4 ? 16 : 2 * kind) + (active ? 0 : 1);
}

void CRGuiRoot::DrawImageButton(const RECT* r, int kind, BOOL pressed, UINT state)
{
    RECT inner = *r;
    DrawBtnFrame(&inner, state, pressed);
    // The same test as in DrawBtnFrame, so that image and frame agree on whether the button is
    // active.
    const BOOL active = (state & RGS_FOCUS) && !(state & RGS_READONLY);
    DrawImageCentered(nullptr, &inner, 20, 20, GetButtonImage(kind, active));
}

void CRGuiRoot::DrawCheckMark(const RECT* r, BOOL set)
{
    DrawImageCentered(nullptr, r, m_metrics[RGM_CHECKWIDTH], m_metrics[RGM_CHECKHEIGHT], set ? 15 : 14);
}

void CRGuiRoot::DrawBitmap(CBitmap* bitmap, const RECT* src, const RECT* dst)
{
    if (!bitmap || !bitmap->m_hObject)
        return;
    CDC* dc = GetPaintDC();
    if (dc) {
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* old = memory.SelectObject(bitmap);
        const int sw = RectWidth(src), sh = RectHeight(src), dw = RectWidth(dst), dh = RectHeight(dst);
        // Copied at its own size, never stretched; what does not fit is cut off evenly. A 40 by 10
        // source in a 20 by 30 target copies 20 by 10 pixels from source x offset 10 to target y
        // offset 10.
        const int cw = sw < dw ? sw : dw, ch = sh < dh ? sh : dh;
        const int x = dst->left + (dw - cw) / 2, y = dst->top + (dh - ch) / 2;
        dc->BitBlt(x, y, cw, ch, &memory, src->left + (sw - cw) / 2, src->top + (sh - ch) / 2, SRCCOPY);
        // The bitmap belongs to the caller and must leave the memory DC before that DC is
        // destroyed, since a bitmap can be selected into just one DC at a time.
        memory.SelectObject(old);
    }
    ReleasePaintDC();
}

void CRGuiRoot::DrawImage(const CxImage* image, const RECT* r)
{
    if (!image || !image->IsValid() || !r)
        return;
    if (CDC* dc = GetPaintDC())
        image->Draw(dc->m_hDC, *r);
    ReleasePaintDC();
}

void CRGuiRoot::DrawFieldBack(const RECT* r, BOOL thumb, UINT state)
{
    RECT rect = *r;
    // Without bit 1 the part is flat: a thumb is told from the track by its one-pixel frame alone.
    // With it, a thumb gets two 3D rings and a face fill, and a track gets the checker.
    if (!(state & 1)) {
        if (thumb) {
            DrawFrame(&rect, m_colors[RGC_CLR_FRAMELIGHT]);
            Deflate(&rect);
        }
        FillRect(&rect, m_colors[RGC_CLR_FIELD]);
        return;
    }
    if (thumb) {
        Draw3DFrame(nullptr, &rect, 2);
        Deflate(&rect);
        Draw3DFrame(nullptr, &rect, 3);
        Deflate(&rect);
        FillRect(&rect, m_colors[RGC_CLR_FACE]);
        return;
    }
    // The checker goes to the DC's own FillRect, past the empty test in CRGuiRoot::FillRect, so it
    // is repeated here.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    if (CDC* dc = GetPaintDC()) {
        // A monochrome pattern brush has no colours of its own: it takes the DC's text and
        // background colours. Both are put back because the DC is shared with other drawing.
        const COLORREF oldText = dc->SetTextColor(m_colors[RGC_CLR_LIGHT]);
        const COLORREF oldBack = dc->SetBkColor(m_colors[RGC_CLR_FACE]);
        dc->FillRect(&rect, CheckerBrush());
        dc->SetTextColor(oldText);
        dc->SetBkColor(oldBack);
    }
    ReleasePaintDC();
}

void CRGuiRoot::DrawTreeLines(int kind, const RECT* r, COLORREF c)
{
    // The vertical part runs along the left edge and the branch leaves at mid height. Since line
    // ends are exclusive, rows stacked without a gap join without overlap. For a row from 0 to 20,
    // kind 1 covers y 10 to 19, and kind 2 covers y 0 to 9 plus the branch at y 10.
    const int mid = (r->top + r->bottom) / 2;
    switch (kind) {
    case 1:
        DrawLineColor(r->left, mid, r->left, r->bottom, c);
        break;
    case 2:
        DrawLineColor(r->left, r->top, r->left, mid, c);
        DrawLineColor(r->left, mid, r->right, mid, c);
        break;
    case 3:
        DrawLineColor(r->left, r->top, r->left, r->bottom, c);
        break;
    case 4:
        DrawLineColor(r->left, r->top, r->left, r->bottom, c);
        DrawLineColor(r->left, mid, r->right, mid, c);
        break;
    default:
        break;
    }
}

namespace {

// Inverts a line straight on the window: a column at x (vertical) or a row at y, limited to
// `within` when given.
void InvertLine(HWND hwnd, BOOL vertical, int at, const RECT* within)
{
    RECT client;
    ::GetClientRect(hwnd, &client);
    RECT line = vertical ? RECT{at, client.top, at + 1, client.bottom} : RECT{client.left, at, client.right, at + 1};
    // A line that misses the given area is left alone; otherwise just the shared part is inverted.
    if (within && !::IntersectRect(&line, &line, within))
        return;
    HDC dc = ::GetDC(hwnd);
    if (!dc)
        return;
    // R2_NOT inverts the pixels and ignores the pen colour, so drawing the same line twice
    // restores what was there. Moving a line depends on this.
    const int oldRop = ::SetROP2(dc, R2_NOT);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    if (vertical) {
        ::MoveToEx(dc, at, line.top, nullptr);
        ::LineTo(dc, at, line.bottom);
    } else {
        ::MoveToEx(dc, line.left, at, nullptr);
        ::LineTo(dc, line.right, at);
    }
    ::SelectObject(dc, oldPen);
    ::SetROP2(dc, oldRop);
    ::ReleaseDC(hwnd, dc);
}

// Moves the inverted line from `current` to `wanted` (-1 or outside the client: none).
void MoveTrackLine(HWND hwnd, BOOL vertical, int& current, int wanted)
{
    // An unchanged position must return here, as inverting the line again would erase it.
    if (!hwnd || wanted == current)
        return;
    if (current >= 0)
        InvertLine(hwnd, vertical, current, nullptr);
    // Set before the new position is tested, so a position outside the client leaves no line
    // recorded. In a client 300 wide, 299 draws a line while 300 just removes the old one.
    current = -1;
    RECT client;
    ::GetClientRect(hwnd, &client);
    const int limit = vertical ? client.right : client.bottom;
    if (wanted >= 0 && wanted < limit) {
        InvertLine(hwnd, vertical, wanted, nullptr);
        current = wanted;
    }
}

} // namespace

void CRGuiRoot::DrawTrackLineH(int y)
{
    // m_trackH goes by reference and is updated to the line now visible; a `y` of -1 removes it.
    MoveTrackLine(m_hWnd, FALSE, m_trackH, y);
}

void CRGuiRoot::DrawTrackLineV(int x)
{
    MoveTrackLine(m_hWnd, TRUE, m_trackV, x);
}

void CRGuiRoot::RestoreTrackLines(const RECT* painted)
{
    // The paint drew over the part of a recorded line inside the painted area: invert that part
    // again so that the next move removes a whole line and leaves no stray pixels.
    if (m_trackV >= 0)
        InvertLine(m_hWnd, TRUE, m_trackV, painted);
    if (m_trackH >= 0)
        InvertLine(m_hWnd, FALSE, m_trackH, painted);
}

void CRGuiRoot::DrawText(const RECT* r, int justify, int fontIndex, COLORREF text, COLORREF back, const char* s,
                         BOOL wordBreak)
{
    // The background is filled even for null or empty text, so a cleared field loses its old
    // contents.
    FillRect(r, back);
    if (!s || !*s)
        return;
    if (CDC* dc = GetPaintDC()) {
        SelectFont(fontIndex);
        dc->SetTextColor(text);
        dc->SetBkColor(back);
        dc->SetBkMode(TRANSPARENT);
        RECT rr = *r;
        // A `justify` of 1 centres, 2 aligns right, and other values align left. DT_NOPREFIX
        // prints an ampersand as it is instead of underlining the next character.
        UINT format = (justify == 1 ? DT_CENTER : justify == 2 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_NOPREFIX;
        if (wordBreak)
            format |= DT_WORDBREAK;
        dc->DrawText(s, -1, &rr, format);
    }
    ReleasePaintDC();
}

void CRGuiRoot::DrawTextTransparent(const RECT* r, int justify, int fontIndex, COLORREF text, const char* s,
                                    BOOL wordBreak)
{
    // Nothing is filled here: the text goes over whatever is already drawn, and empty text changes
    // nothing.
    if (!s || !*s)
        return;
    if (CDC* dc = GetPaintDC()) {
        SelectFont(fontIndex);
        dc->SetTextColor(text);
        dc->SetBkMode(TRANSPARENT);
        RECT rr = *r;
        UINT format = (justify == 1 ? DT_CENTER : justify == 2 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_NOPREFIX;
        if (wordBreak)
            format |= DT_WORDBREAK;
        dc->DrawText(s, -1, &rr, format);
    }
    ReleasePaintDC();
}

void CRGuiRoot::SetCursorShape(int shape)
{
    if (shape < 0 || shape > 2)
        shape = 0;
    // The shape is recorded and also shown at once, as Windows would otherwise not ask for a
    // cursor until the next mouse message.
    m_cursorShape = shape;
    ::SetCursor(m_cursors[shape]);
}

void CRGuiRoot::GetCheckRect(CRGui* w, RECT* out)
{
    RECT r;
    w->GetRect(&r);
    const UINT state = w->GetDrawState();
    // The frame is taken off first, so the box is aligned within the interior, using the same
    // thickness rule as AdjustFrameRect.
    if (state & RGS_FRAMED)
        AdjustFrameRect(&r, state);
    const int cw = m_metrics[RGM_CHECKWIDTH], ch = m_metrics[RGM_CHECKHEIGHT];
    POINT o;
    // The origin is an offset from the interior's top left corner, hence the additions below. An
    // interior at 10,10 with offset 4,2 and a 13 by 13 box gives 14,12,27,25.
    w->GetAlignedOrigin(&o, cw, ch, &r);
    ::SetRect(out, r.left + o.x, r.top + o.y, r.left + o.x + cw, r.top + o.y + ch);
}

namespace {

HMENU BuildMenu(const CRGuiMenuItem* item, int depth)
{
    HMENU menu = ::CreatePopupMenu();
    for (; item; item = item->m_next) {
        if (item->m_flags & CRGuiMenuItem::SEPARATOR) {
            ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (item->m_flags & CRGuiMenuItem::CHECKED)
            flags |= MF_CHECKED;
        if (item->m_flags & CRGuiMenuItem::GRAYED)
            flags |= MF_GRAYED;
        // The depth limit ends the recursion even if submenus link back to each other. Past it, an
        // item with a submenu is added as a plain command with its own id.
        if (item->m_submenu && depth < 16)
            ::AppendMenu(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(item->m_submenu, depth + 1)),
                         item->m_text);
        else
            ::AppendMenu(menu, flags, item->m_id, item->m_text);
    }
    return menu;
}

} // namespace

UINT CRGuiRoot::TrackMenu(CRGuiMenuItem* items, int x, int y)
{
    if (!items)
        return 0;
    HMENU menu = BuildMenu(items, 0);
    POINT p = {x, y};
    // `x` and `y` are client coordinates of this window, while the pop-up call wants screen
    // coordinates.
    if (m_hWnd)
        ::ClientToScreen(m_hWnd, &p);
    // TPM_RETURNCMD returns the chosen id here instead of sending a command message. Cancelling
    // gives 0, so an item with id 0 cannot be told from no choice. Destroying the top menu
    // afterwards also destroys the submenus attached to it.
    const BOOL chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
    return chosen > 0 ? static_cast<UINT>(chosen) : 0;
}
