// AcadFrame.h: the host's main frame (acedGetAcadFrame): its menu bar (the pop-ups of the
// menu-bar model), the documents' views (child windows, the current document's shown), and the
// current document's status bar with the visible panes. Painted with the GDI layer; headless
// unless --display.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/mfc/CFrameWnd.h"

class AcApDocument;

namespace vt::host {

class AcadWinApp;
class AcadView;

class AcadFrame : public CFrameWnd {
public:
    AcadFrame();
    ~AcadFrame() override;
    // The title follows the current document ("vellumtide-cad - <title>").
    void Refresh();
    // The frame's client area as a PNG file.
    bool Snapshot(const std::string& posixPath);

    // The documents' views: made hidden when a document opens, shown while it is current (the
    // others hidden), destroyed when it closes.
    void AddView(AcApDocument* doc);
    void ShowViewOf(AcApDocument* doc);
    void RemoveView(AcApDocument* doc);
    CWnd* ViewOf(AcApDocument* doc) const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    RECT viewArea();
    std::map<AcApDocument*, std::unique_ptr<AcadView>> m_views;
};

// Draws the document's current space as its view shows it into the rectangle of a DC.
void DrawView(HDC dc, const RECT& area, AcApDocument* doc, const double center[3], double size);

} // namespace vt::host
