// CShadedButton.h: an owner-drawn push button with a shaded face: the face style's bead image
// (ShadedFace.h) stretched to the button's size once per state into a strip of five cells,
// with the window text drawn into each; the button copies the cell of its state. It can latch
// (toggle mode, always-latch) and light up under the mouse (hover tracking).
//
// States: 0 disabled, 1 normal, 2 latched, 3 pressed, 4 under the mouse.
#pragma once

#include <memory>

#include "platform/mfc/CButton.h"
#include "platform/mfc/CGdiObject.h"
#include "tray/ShadedFace.h"

class CShadedButton : public CButton {
public:
    CShadedButton();
    ~CShadedButton() override;

    void SetFaceStyle(FaceStyle* style);
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);

    // The state DrawItem shows for an item state (ODS_* bits).
    int StateFor(UINT itemState) const;

    FaceStyle* m_pStyle = nullptr;
    RECT m_storedRect{};
    PixelImage m_strip; // the five faces with their text
    CFont m_font;
    CString m_lastText;
    BYTE m_bDefault = 0, m_bToggle = 0, m_bAlwaysLatch = 0, m_bHover = 0, m_bLatched = 0, m_bMouseOver = 0,
         m_bRebuild = 0;
    COLORREF m_textColours[5] = {RGB(64, 64, 64), 0, 0, 0, 0};
    int m_stripBuilds = 0; // how often the strip was remade (for tests)

protected:
    DECLARE_MESSAGE_MAP()

private:
    void MakeStrip(const RECT& rect, const CString& text, HDC reference);
};

// The bead image of a style, made once per style on first use.
const PixelImage& BeadOf(FaceStyle& style);
