// CBitmapDialog.h: a dialog that paints its own background (the default, a solid colour, or a
// bitmap tiled, stretched or centred), realises the bitmap's palette, and can be dragged by any
// point of its client area with the left button.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CGdiObject.h"
#include "tray/CDibImage.h"

// Paints `icon` centred in the client area of a minimised window, over the background that
// WM_ICONERASEBKGND erases: how the program's dialogs look when minimised.
void PaintMinimisedIcon(CWnd* wnd, HICON icon);

class CBitmapDialog : public CDialog {
public:
    enum Layout { Tile = 0, Stretch = 1, Centre = 2 };
    enum Background { DefaultBackground = 0, ColourBackground = 1, BitmapBackground = 2 };

    explicit CBitmapDialog(UINT templateId = 0, CWnd* parent = nullptr);

    BOOL SetBackgroundColour(COLORREF colour);
    // The bitmap background (a way to choose it that the dialog itself does not offer).
    BOOL SetBackgroundImage(LPCTSTR bmpFile, int layout);

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* changedBy);
    afx_msg void OnMouseMove(UINT flags, CPoint point);

    CDibImage m_image;
    int m_layout = Tile;
    COLORREF m_colour = 0;
    CBrush m_brush;
    int m_background = DefaultBackground;

protected:
    DECLARE_MESSAGE_MAP()
};
