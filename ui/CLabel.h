// CLabel.h: a static text with its own colours and font, optional flashing of its text or
// background (timer 1, every 500 ms) and a link behaviour: a click opens the link target (or,
// without one, the label's own text) with the shell, as one argument. Every setter returns the
// label so calls chain.
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CStatic.h"

class CLabel : public CStatic {
public:
    CLabel();
    ~CLabel() override;

    CLabel& SetText(const CString& text);
    CLabel& SetTextColor(COLORREF colour);
    // Replaces the background brush (no redraw).
    CLabel& SetBkColor(COLORREF colour);
    CLabel& SetFontBold(BOOL bold);
    CLabel& SetFontItalic(BOOL italic);
    CLabel& SetFontUnderline(BOOL underline);
    // The character height in logical units.
    CLabel& SetFontSize(int size);
    // A face name longer than 31 characters is cut to 31.
    CLabel& SetFontName(const CString& face);
    CLabel& SetSunken(BOOL sunken);
    CLabel& SetBorder(BOOL border);
    // TRUE: the text blinks; FALSE: flashing stops and the text is back.
    CLabel& FlashText(BOOL on);
    // TRUE: the background blinks between the main and the alternate brush; FALSE: flashing
    // stops and the main brush shows.
    CLabel& FlashBackground(BOOL on);
    // Whether the label takes clicks (SS_NOTIFY).
    CLabel& SetLink(BOOL link);
    CLabel& SetLinkCursor(HCURSOR cursor);

    CString m_link; // what a click opens; empty: the window text
    COLORREF m_textColor;
    HBRUSH m_brush;
    HBRUSH m_altBrush;
    LOGFONT m_logFont;
    CFont m_font;
    CString m_savedText;
    BOOL m_phase = FALSE;
    BOOL m_flashing = FALSE;
    BOOL m_isLink = TRUE;
    int m_flashMode = 0; // 0 none, 1 text, 2 background
    HCURSOR m_linkCursor = nullptr;

protected:
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    void RemakeFont();
    void Redraw();
    void StopFlashing();
};
