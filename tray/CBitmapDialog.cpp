// CBitmapDialog.cpp: background painting, palette messages and dragging by the client area;
// the minimised look of the program's dialogs.
#include "tray/CBitmapDialog.h"

#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/win32/icon.h"
#include "platform/win32/sysparams.h"
#include "platform/mfc/afxmsg.h"

// Keeps a dialog's background in step with a stored choice and lets its client area act as a title
// bar. The two setters record a colour or a picture and invalidate the window if there is one, so
// they also work before it is created. The next erase message reads that state, paints
// accordingly, and falls back to the base class when the brush or picture is absent.
BEGIN_MESSAGE_MAP(CBitmapDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CBitmapDialog::CBitmapDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CBitmapDialog::SetBackgroundColour(COLORREF colour)
{
    m_colour = colour;
    // The wrapper holds one GDI handle at a time, so the old brush goes before a new one is made.
    if (m_brush.GetSafeHandle())
        m_brush.DeleteObject();
    m_brush.CreateSolidBrush(colour);
    m_background = ColourBackground;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL CBitmapDialog::SetBackgroundImage(LPCTSTR bmpFile, int layout)
{
    // A file that cannot be opened leaves the old picture; one that opens but is refused empties
    // m_image, and OnEraseBkgnd then uses the default background.
    if (!m_image.Load(bmpFile))
        return FALSE;
    m_layout = layout;
    m_background = BitmapBackground;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL CBitmapDialog::OnEraseBkgnd(CDC* dc)
{
    RECT client{};
    GetClientRect(&client);
    if (m_background == ColourBackground && m_brush.GetSafeHandle()) {
        ::FillRect(dc->m_hDC, &client, static_cast<HBRUSH>(m_brush.GetSafeHandle()));
        return TRUE;
    }
    if (m_background == BitmapBackground && !m_image.IsEmpty()) {
        // A top-down bitmap has a negative height; as a tiling step it would never reach the
        // bottom edge.
        const int w = m_image.Width(), h = std::abs(m_image.Height());
        switch (m_layout) {
        case Tile:
            for (int y = 0; y < client.bottom; y += h)
                for (int x = 0; x < client.right; x += w)
                    m_image.DrawAt(dc, x, y);
            return TRUE;
        case Stretch: m_image.DrawStretched(dc, 0, 0, client.right, client.bottom); return TRUE;
        // Centre and unknown layouts erase first, as the picture may not cover the client area. A
        // picture 400 wide in a client of 300 starts at -50, losing 50 on each side.
        default:
            CDialog::OnEraseBkgnd(dc);
            m_image.DrawAt(dc, (client.right - w) / 2, (client.bottom - h) / 2);
            return TRUE;
        }
    }
    return CDialog::OnEraseBkgnd(dc);
}

BOOL CBitmapDialog::OnQueryNewPalette()
{
    if (m_image.Palette() && m_hWnd) {
        // A true-colour display: realising the palette changes no colour, so nothing is
        // repainted and the answer is FALSE.
        CClientDC dc(this);
        return FALSE;
    }
    return static_cast<BOOL>(Default());
}

void CBitmapDialog::OnPaletteChanged(CWnd* changedBy)
{
    if (m_image.Palette() && m_hWnd && changedBy && changedBy->m_hWnd != m_hWnd &&
        !::IsChild(m_hWnd, changedBy->m_hWnd))
        return; // realised in the background: no colour changes on a true-colour display
    Default();
}

void CBitmapDialog::OnMouseMove(UINT flags, CPoint point)
{
    // The comparison is exact, so holding Shift, Ctrl or another button prevents the drag. Capture
    // is released first so that the caption's move loop can take the mouse.
    if (flags == MK_LBUTTON) {
        ::ReleaseCapture();
        ::SendMessage(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    CDialog::OnMouseMove(flags, point);
}

void PaintMinimisedIcon(CWnd* wnd, HICON icon)
{
    CPaintDC dc(wnd);
    wnd->SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    RECT client{};
    wnd->GetClientRect(&client);
    // The +1 rounds an odd remainder up: a client of 37 and an icon of 32 give (5 + 1) / 2 = 3.
    const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc.GetSafeHdc(), x, y, icon);
}
