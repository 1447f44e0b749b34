// CButtonTips.cpp: the icon button: owner-drawn style, mouse tracking for the flat look, and
// drawing the frame, icon and text of each state into a memory bitmap.
#include "specserver/CButtonTips.h"

#include "platform/win32/sysparams.h"

// Draws an icon button in its normal, lit, pressed, focused and disabled states, and gives it a
// tooltip. OnMouseMove and OnKillFocus keep mouseOver up to date and invalidate the button;
// DrawItem then reads that flag with the item state to pick icon, colours and frame. SetIcon and
// SetFlat may be called before the window exists, since they only store values until there is one
// to repaint. The tooltip is made by DrawItem and fed by PreTranslateMessage.
IMPLEMENT_DYNAMIC(CButtonTips, CButton)

BEGIN_MESSAGE_MAP(CButtonTips, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CButtonTips::CButtonTips()
    : backOut(::GetSysColor(COLOR_BTNFACE)), textOut(::GetSysColor(COLOR_BTNTEXT)),
      backIn(::GetSysColor(COLOR_BTNFACE)), textIn(::GetSysColor(COLOR_BTNTEXT))
{
}

CButtonTips::~CButtonTips()
{
    delete tip;
}

BOOL CButtonTips::SetIcon(HINSTANCE instance, UINT in, UINT out, int width, int height)
{
    // The iconIn test matters because both ids start at 0, which alone must not count as loaded.
    if (keepLook || (iconIn && in == idIn && out == idOut))
        return FALSE;
    HICON loadedIn = ::LoadIcon(instance, MAKEINTRESOURCE(in));
    HICON loadedOut = out ? ::LoadIcon(instance, MAKEINTRESOURCE(out)) : loadedIn;
    // Both handles are checked before a field changes, so a failed load leaves the earlier icons
    // and sizes in use.
    if (!loadedIn || !loadedOut)
        return FALSE;
    iconIn = loadedIn;
    iconOut = loadedOut;
    idIn = in;
    idOut = out;
    iconWidth = width;
    iconHeight = height;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CButtonTips::SetFlat(BOOL on)
{
    flat = on;
    if (m_hWnd)
        Invalidate();
}

void CButtonTips::PreSubclassWindow()
{
    if (!keepLook) {
        // Owner-drawn, keeping every other style bit but the button's type.
        const UINT style = static_cast<UINT>(GetStyle() & 0xFFFFu & ~static_cast<DWORD>(BS_TYPEMASK));
        // BM_SETSTYLE takes the low word, where the button styles lie. For example 0x2001
        // (BS_MULTILINE with BS_DEFPUSHBUTTON) loses its type to become 0x2000 and is sent as
        // 0x200B.
        SendMessage(BM_SETSTYLE, style | BS_OWNERDRAW, TRUE);
    }
    CButton::PreSubclassWindow();
}

BOOL CButtonTips::PreTranslateMessage(MSG* msg)
{
    if (tip && tip->m_hWnd)
        tip->RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}

void CButtonTips::OnMouseMove(UINT flags, CPoint point)
{
    CButton::OnMouseMove(flags, point);
    if ((!flat && !alwaysTrack) || keepLook)
        return;
    // The first move over the button takes the capture, so that later moves arrive even from
    // outside it; that is how leaving is noticed.
    if (GetCapture() != this) {
        if (GetActiveWindow() && GetOwner()) {
            mouseOver = TRUE;
            SetCapture();
            Invalidate();
        }
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        if (mouseOver) {
            mouseOver = FALSE;
            Invalidate();
        }
        // With the left button still down the capture is kept, so the press can end outside the
        // button.
        if (!(flags & MK_LBUTTON))
            ::ReleaseCapture();
    }
}

void CButtonTips::OnKillFocus(CWnd* newWnd)
{
    CButton::OnKillFocus(newWnd);
    if (flat) {
        mouseOver = FALSE;
        Invalidate();
    }
}

void CButtonTips::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (tip && !tip->m_hWnd) { // the button was made again: so is its tooltip
        delete tip;
        tip = nullptr;
    }
    // tipText is read just here, so a text changed after the tooltip is made does not reach it.
    if (!tip && !tipText.IsEmpty()) {
        tip = new CToolTipCtrl;
        tip->Create(this);
        tip->AddTool(this, tipText);
        tip->Activate(TRUE);
    }
    const CRect item(dis->rcItem);
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    const bool focused = (dis->itemState & ODS_FOCUS) != 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    const bool lit = mouseOver || pressed;

    CDC* screen = CDC::FromHandle(dis->hDC);
    CDC dc;
    dc.CreateCompatibleDC(screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(screen, item.Width(), item.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    // The bitmap starts at 0,0 whatever the item's position; the BitBlt at the end puts it at
    // item.left and item.top.
    CRect r(0, 0, item.Width(), item.Height());

    if (!flat && focused) {
        // A raised button with the focus gets a black outer line, and everything after is laid out
        // one pixel further in.
        CBrush black(RGB(0, 0, 0));
        dc.FrameRect(&r, &black);
        r.DeflateRect(1, 1);
    }
    dc.FillSolidRect(&r, lit ? backIn : backOut);
    if (pressed && !flat) {
        CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
        dc.FrameRect(&r, &shadow);
    } else if (pressed && flat && drawBorder) {
        dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (!pressed && !flat) {
        dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
        CRect inner = r;
        inner.DeflateRect(1, 1);
        dc.Draw3dRect(&inner, ::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    } else if (flat && mouseOver && drawBorder) {
        dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
    if (!flat && focused) {
        CRect focus = r;
        focus.DeflateRect(3, 3);
        dc.DrawFocusRect(&focus);
    }

    CString title;
    GetWindowText(title);
    const bool withText = showText && !title.IsEmpty();
    CRect textRect = r;
    HICON icon = lit ? iconIn : iconOut;
    if (icon) {
        CPoint at;
        if (!withText) {
            // Centred: a 32-pixel icon in a 40-pixel width starts at (40 - 32) / 2 = 4.
            at = CPoint(r.left + (r.Width() - iconWidth) / 2, r.top + (r.Height() - iconHeight) / 2);
        } else if (iconAlign == 0) {
            at = CPoint(r.left + 3, r.top + (r.Height() - iconHeight) / 2);
            // With r.left 0 and a 32-pixel icon the text area starts at 3 + 32 + 3 = 38.
            textRect.left = at.x + iconWidth + 3;
        } else {
            at = CPoint(r.left + (r.Width() - iconWidth) / 2, r.top + 3);
            textRect.top = at.y + iconHeight;
        }
        if (pressed)
            at.Offset(1, 1);
        dc.DrawState(at, CSize(iconWidth, iconHeight), icon, disabled ? DSS_DISABLED : DSS_NORMAL);
    }
    if (withText) {
        CFont* font = GetFont();
        CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
        dc.SetBkMode(TRANSPARENT);
        const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (disabled) {
            // The disabled look: the text embossed in the 3-D colours.
            CRect lower = textRect;
            // The highlight copy lies one pixel down and right; the shadow copy is drawn over it
            // at the normal place.
            lower.OffsetRect(1, 1);
            dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
            dc.DrawText(title, &lower, format);
            dc.SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        } else {
            dc.SetTextColor(lit ? textIn : textOut);
        }
        dc.DrawText(title, &textRect, format);
        if (oldFont)
            dc.SelectObject(oldFont);
    }
    screen->BitBlt(item.left, item.top, item.Width(), item.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap must be out of the context before it is destroyed, and as the later local it is
    // destroyed first.
    dc.SelectObject(oldBitmap);
}
