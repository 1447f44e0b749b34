// CLabel.cpp: the label's colours, fonts, flashing and link.
#include "ui/CLabel.h"

#include "platform/mfc/CDC.h"
#include "platform/win32/ui.h"

#include <cstring>

namespace {
// Draws a static control with its own colours and font by answering the colour message reflected
// to it. The font setters edit one LOGFONT and rebuild the font from it, so each change keeps the
// others. Flashing runs on a single timer: m_flashMode picks what a tick changes and m_phase which
// half of the cycle is showing, and starting either kind first ends the one that runs.
const UINT_PTR kFlashTimer = 1;
const UINT kFlashMs = 500;
} // namespace

BEGIN_MESSAGE_MAP(CLabel, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLabel::CLabel()
    : m_textColor(::GetSysColor(COLOR_WINDOWTEXT)), m_brush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))),
      m_altBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)))
{
    m_logFont = LOGFONT{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof m_logFont, &m_logFont);
    m_font.CreateFontIndirect(&m_logFont);
}

CLabel::~CLabel()
{
    ::DeleteObject(m_brush);
    ::DeleteObject(m_altBrush);
}

void CLabel::Redraw()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CLabel::RemakeFont()
{
    // CreateFontIndirect attaches a new handle, so the CFont has to give up the old one first.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
    Redraw();
}

CLabel& CLabel::SetText(const CString& text)
{
    SetWindowText(text);
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF colour)
{
    m_textColor = colour;
    Redraw();
    return *this;
}

CLabel& CLabel::SetBkColor(COLORREF colour)
{
    ::DeleteObject(m_brush);
    m_brush = ::CreateSolidBrush(colour);
    return *this;
}

CLabel& CLabel::SetFontBold(BOOL bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    RemakeFont();
    return *this;
}

CLabel& CLabel::SetFontItalic(BOOL italic)
{
    m_logFont.lfItalic = italic ? 1 : 0;
    RemakeFont();
    return *this;
}

CLabel& CLabel::SetFontUnderline(BOOL underline)
{
    m_logFont.lfUnderline = underline ? 1 : 0;
    RemakeFont();
    return *this;
}

CLabel& CLabel::SetFontSize(int size)
{
    // A negative lfHeight asks for character height without internal leading, so 12 is stored as
    // -12.
    m_logFont.lfHeight = -size;
    RemakeFont();
    return *this;
}

CLabel& CLabel::SetFontName(const CString& face)
{
    const size_t room = sizeof m_logFont.lfFaceName - 1;
    std::strncpy(m_logFont.lfFaceName, face.GetString(), room);
    // strncpy writes no terminator when the name fills the room, so a 40-character name keeps its
    // first 31 characters and gets its end here.
    m_logFont.lfFaceName[room] = '\0';
    RemakeFont();
    return *this;
}

CLabel& CLabel::SetSunken(BOOL sunken)
{
    if (sunken)
        ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
    else
        ModifyStyleEx(WS_EX_STATICEDGE, 0, SWP_FRAMECHANGED);
    return *this;
}

CLabel& CLabel::SetBorder(BOOL border)
{
    if (border)
        ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    else
        ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
    return *this;
}

void CLabel::StopFlashing()
{
    if (!m_flashing)
        return;
    // Runs before m_flashMode is cleared, since a stop during the blank half must put the saved
    // text back.
    if (m_flashMode == 1)
        SetWindowText(m_savedText);
    KillTimer(kFlashTimer);
    m_flashing = FALSE;
    m_flashMode = 0;
    m_phase = FALSE;
    if (m_hWnd)
        Invalidate(TRUE);
}

CLabel& CLabel::FlashText(BOOL on)
{
    StopFlashing();
    if (on) {
        // StopFlashing has already restored any blinking text, so a second FlashText(TRUE) saves
        // the real text and not the blank.
        GetWindowText(m_savedText);
        m_phase = FALSE;
        m_flashing = TRUE;
        SetTimer(kFlashTimer, kFlashMs, nullptr);
        m_flashMode = 1;
    }
    return *this;
}

CLabel& CLabel::FlashBackground(BOOL on)
{
    StopFlashing();
    if (on) {
        m_phase = FALSE;
        m_flashing = TRUE;
        SetTimer(kFlashTimer, kFlashMs, nullptr);
        m_flashMode = 2;
    }
    return *this;
}

CLabel& CLabel::SetLink(BOOL link)
{
    m_isLink = link ? TRUE : FALSE;
    // Without SS_NOTIFY a static control is transparent to the mouse and clicks go to the window
    // beneath it.
    if (link)
        ModifyStyle(0, SS_NOTIFY);
    else
        ModifyStyle(SS_NOTIFY, 0);
    return *this;
}

CLabel& CLabel::SetLinkCursor(HCURSOR cursor)
{
    m_linkCursor = cursor;
    return *this;
}

HBRUSH CLabel::CtlColor(CDC* dc, UINT ctlColor)
{
    if (ctlColor == CTLCOLOR_STATIC) {
        dc->SelectObject(&m_font);
        dc->SetTextColor(m_textColor);
        dc->SetBkMode(TRANSPARENT);
    }
    // With m_phase starting FALSE, background flashing begins on the alternate brush and the first
    // tick, after 500 ms, brings the main one.
    if (m_flashMode == 2 && !m_phase)
        return m_altBrush;
    return m_brush;
}

void CLabel::OnTimer(UINT_PTR id)
{
    // Flipping first means the first tick blanks the text and the second, at 1000 ms, restores it.
    m_phase = !m_phase;
    if (m_flashMode == 1) {
        SetWindowText(m_phase ? CString("") : m_savedText);
    } else if (m_flashMode == 2) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    CStatic::OnTimer(id);
}

void CLabel::OnLButtonDown(UINT flags, CPoint point)
{
    CString target = m_link;
    if (target.IsEmpty())
        GetWindowText(target);
    // A target that cannot be opened is left alone: there is nothing to tell the user.
    ::ShellExecute(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
    CStatic::OnLButtonDown(flags, point);
}

BOOL CLabel::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_linkCursor) {
        ::SetCursor(m_linkCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(wnd, hitTest, message);
}
