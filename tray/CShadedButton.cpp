// CShadedButton.cpp: the shaded button: latching, hover, and drawing its strip's cells.
#include "tray/CShadedButton.h"

#include <cstring>

#include "platform/mfc/afxmsg.h"
#include "platform/win32/gdi.h"

#ifndef ANTIALIASED_QUALITY
#define ANTIALIASED_QUALITY 4
#endif

BEGIN_MESSAGE_MAP(CShadedButton, CButton)
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

const PixelImage& BeadOf(FaceStyle& style)
{
    if (style.bead.pixels.empty())
        style.bead = RenderBead(style);
    return style.bead;
}

CShadedButton::CShadedButton()
{
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = 700;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    std::strncpy(lf.lfFaceName, "Tahoma", sizeof lf.lfFaceName - 1);
    m_font.CreateFontIndirect(&lf);
}

CShadedButton::~CShadedButton() = default;

void CShadedButton::SetFaceStyle(FaceStyle* style)
{
    if (!style)
        return;
    m_pStyle = style;
    m_bRebuild = 1;
}

void CShadedButton::PreSubclassWindow()
{
    if (GetStyle() & 0xF)
        m_bDefault = 1;
    ModifyStyle(0xF, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

void CShadedButton::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_bToggle)
        m_bLatched = !m_bLatched;
    if (m_bAlwaysLatch)
        m_bLatched = 1;
    Default();
    (void)flags;
    (void)point;
}

void CShadedButton::OnMouseMove(UINT flags, CPoint point)
{
    RECT client{};
    GetClientRect(&client);
    if (::PtInRect(&client, point)) {
        const bool newly = !m_bMouseOver;
        m_bMouseOver = 1;
        if (m_bHover && newly) {
            SetCapture();
            Invalidate(FALSE);
        }
    } else {
        m_bMouseOver = 0;
        ::ReleaseCapture();
        if (m_bHover)
            Invalidate(FALSE);
    }
    Default();
    (void)flags;
}

void CShadedButton::OnCaptureChanged(CWnd* wnd)
{
    if (!wnd || wnd->m_hWnd != m_hWnd) {
        m_bMouseOver = 0;
        if (m_bHover)
            Invalidate(FALSE);
    }
    Default();
}

int CShadedButton::StateFor(UINT itemState) const
{
    int state = 1;
    if (m_bHover && m_bMouseOver)
        state = 4;
    if (itemState & ODS_DISABLED)
        state = 0;
    else if (itemState & ODS_SELECTED)
        state = 3;
    else if (m_bLatched)
        state = 2;
    return state;
}

void CShadedButton::MakeStrip(const RECT& rect, const CString& text, HDC reference)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const bool remake = std::memcmp(&rect, &m_storedRect, sizeof rect) != 0 || m_bRebuild;
    if (remake) {
        m_storedRect = rect;
        m_bRebuild = 0;
        ++m_stripBuilds;
    } else if (text == m_lastText) {
        return;
    }
    m_lastText = text;
    // The faces, then the text of each state drawn into its cell.
    PixelImage strip;
    if (m_pStyle) {
        const PixelImage& bead = BeadOf(*m_pStyle); // sets the style's half size
        strip = BuildFaceStrip(bead, m_pStyle->halfSize, w, h, GetSysColor(COLOR_BTNFACE));
    }
    else
        strip = BuildFaceStrip(PixelImage(), 0, w, h, GetSysColor(COLOR_BTNFACE));
    if (w <= 0 || h <= 0) {
        m_strip = strip;
        return;
    }
    std::vector<uint32_t> rgb(strip.pixels.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
        const COLORREF c = strip.pixels[i];
        rgb[i] = (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }
    HBITMAP bmp = CreateBitmap(w, 5 * h, 1, 32, rgb.data());
    HDC dc = CreateCompatibleDC(reference);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, m_font.GetSafeHandle());
    for (int i = 0; i < 5; ++i) {
        RECT cell{0, i * h, w, (i + 1) * h};
        SetTextColor(dc, m_textColours[i]);
        DrawText(dc, text, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RestoreDC(dc, saved);
    for (int y = 0; y < 5 * h; ++y)
        for (int x = 0; x < w; ++x)
            strip.at(x, y) = GetPixel(dc, x, y);
    SelectObject(dc, oldBmp);
    DeleteDC(dc);
    DeleteObject(bmp);
    m_strip = std::move(strip);
}

void CShadedButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CString text;
    GetWindowText(text);
    MakeStrip(item->rcItem, text, item->hDC);
    const int w = item->rcItem.right - item->rcItem.left, h = item->rcItem.bottom - item->rcItem.top;
    if (w <= 0 || h <= 0)
        return;
    const int state = StateFor(item->itemState);
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = m_strip.at(x, state * h + y);
            rgb[static_cast<size_t>(y) * w + x] =
                (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
        }
    HBITMAP bmp = CreateBitmap(w, h, 1, 32, rgb.data());
    HDC mem = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
}
