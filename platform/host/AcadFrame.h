// AcadFrame.h: the host's main frame (acedGetAcadFrame): its menu bar (the pop-ups of the
// menu-bar model), the current document's view of its current space, and that document's
// status bar with the visible panes. Painted with the GDI layer; headless unless --display.
#pragma once

#include <string>

#include "platform/mfc/CFrameWnd.h"

class AcApDocument;

namespace vt::host {

class AcadWinApp;
struct ViewState;

class AcadFrame : public CFrameWnd {
public:
    AcadFrame() = default;
    // The title follows the current document ("vellumtide-cad - <title>").
    void Refresh();
    // The frame's client area as a PNG file.
    bool Snapshot(const std::string& posixPath);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// Draws the document's current space as its view shows it into the rectangle of a DC.
void DrawView(HDC dc, const RECT& area, AcApDocument* doc, const double center[3], double size);

} // namespace vt::host
