// CDC.h: CDC, the device-context class over an HDC: object selection, attributes, clipping,
// origins, lines and shapes, fills, pixel copies and text. A CDC made with
// CreateCompatibleDC owns its DC and deletes it; one attached to a window DC does not.
// (CPaintDC and CClientDC come with CWnd.)
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icon.h"

// Wraps an HDC and forwards most calls straight to the GDI function of the same name, with m_hDC
// as the first argument. Drawing objects go in as CGdiObject pointers whose handle is passed on,
// and handles that come back are turned into objects through the FromHandle functions. Ownership
// is the one piece of state besides the handle that steers behaviour: CreateCompatibleDC sets it
// on success, Attach, Detach and DeleteDC clear it, and the destructor deletes the DC when it is
// set. Code that changes the DC for a while keeps the returned old value, or brackets the change
// with SaveDC and RestoreDC.
class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;
    // Copying is barred because two objects that both owned one DC would delete it twice.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Attach and CreateCompatibleDC overwrite this handle, so call them on an object that holds no
    // DC of its own.
    HDC m_hDC = nullptr;
    // Set by whoever prints through this object (a print loop, a preview); drawing code asks
    // IsPrinting to draw straight to the page.
    BOOL m_bPrinting = FALSE;
    BOOL IsPrinting() const { return m_bPrinting; }
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hdc);
    // Gives up the handle together with its ownership: a DC made by CreateCompatibleDC must then
    // be deleted by the caller.
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    // Deletes the held DC without asking whether it is owned, so do not call it on an attached
    // window DC. The handle is cleared, and a second call returns FALSE.
    BOOL DeleteDC();
    // Gives one lasting wrapper per handle value, null for a null handle. The caller must not
    // delete it, and a flag set on it, such as m_bPrinting, is still there when the same handle
    // value is asked for again.
    static CDC* FromHandle(HDC hdc);

    // The pen, brush, font and bitmap overloads return the object selected before; select it back
    // before the new one is deleted. A bare nullptr does not compile here, since it fits several
    // overloads equally well.
    CPen* SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(Select(pen))); }
    CBrush* SelectObject(CBrush* brush) { return CBrush::FromHandle(static_cast<HBRUSH>(Select(brush))); }
    CFont* SelectObject(CFont* font) { return CFont::FromHandle(static_cast<HFONT>(Select(font))); }
    CBitmap* SelectObject(CBitmap* bitmap) { return CBitmap::FromHandle(static_cast<HBITMAP>(Select(bitmap))); }
    // Unlike the other overloads this returns the kind of the resulting clip region, not the
    // former object. GDI copies the region, so the caller may delete it afterwards; null removes
    // the clipping. Region coordinates are device units.
    int SelectObject(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr); }
    CGdiObject* SelectStockObject(int index) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index))); }
    CFont* GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }

    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes a level returned by SaveDC, or a negative number counted back from the newest: after
    // two saves, -1 undoes the second, while 1 undoes both.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }

    // The window origin is the logical point that lands on the viewport origin: in MM_TEXT, after
    // SetWindowOrg(10, 20) with the viewport origin at (0, 0), logical (10, 20) draws at device
    // (0, 0).
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    // Shifts where a pattern brush starts. A tracking line drawn with the halftone brush and
    // PATINVERT disappears only if the origin is the same for both calls.
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }

    // Can only narrow the current clip area, never widen it; getting the former area back takes a
    // RestoreDC or a new clip region.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int SelectClipRgn(CRgn* region) { return SelectObject(region); }
    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to, but not including, the end point, which becomes the
    // new current position.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    // The brush is dereferenced, so it must not be null. The right and bottom edges of the
    // rectangle are not filled.
    void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, static_cast<HBRUSH>(brush->m_hObject)); }
    void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, static_cast<HBRUSH>(brush->m_hObject)); }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    BOOL FillRgn(CRgn* region, CBrush* brush)
    {
        return ::FillRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject));
    }
    // Fills with a colour; like the original, it leaves that colour as the background colour.
    void FillSolidRect(LPCRECT r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // Built from FillSolidRect calls, so bottomRight is left as the DC's background colour.
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    // An icon in a state (DSS_NORMAL, DSS_DISABLED; see DrawState in platform/win32/icon.h).
    BOOL DrawState(CPoint p, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr)
    {
        // The icon travels in the data parameter, and DST_ICON is added here so that callers pass
        // the state flags alone.
        return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, p.x, p.y, size.cx, size.cy,
                           flags | DST_ICON);
    }
    BOOL PatBlt(int x, int y, int cx, int cy, DWORD rop) { return ::PatBlt(m_hDC, x, y, cx, cy, rop); }
    // The framework's 50 % grey brush (pixels alternating as on a chessboard), made once and
    // kept for the process; PatBlt with PATINVERT through it draws a tracking line that a second
    // identical PatBlt takes away.
    static CBrush* GetHalftoneBrush();
    BOOL BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop)
    {
        // A null source is handed on as a null DC, which suits raster operations that read no
        // source, such as PATCOPY.
        return ::BitBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, sx, sy, scx, scy, rop);
    }

    BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOut(m_hDC, x, y, text, length); }
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR text, UINT length, const INT* dx)
    {
        return ::ExtTextOut(m_hDC, x, y, options, r, text, length, dx);
    }
    int DrawText(LPCSTR text, int length, LPRECT r, UINT format) { return ::DrawText(m_hDC, text, length, r, format); }
    int DrawText(const CString& text, LPRECT r, UINT format) { return DrawText(text.GetString(), text.GetLength(), r, format); }
    CSize GetTextExtent(LPCSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }

private:
    // A null object becomes a null handle, for which GDI selects nothing and returns null, so the
    // callers' FromHandle gives null too.
    HGDIOBJ Select(CGdiObject* o) { return ::SelectObject(m_hDC, o ? o->m_hObject : nullptr); }
    bool m_owned = false;
};
