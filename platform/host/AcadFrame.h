// AcadFrame.h: the host's main frame (acedGetAcadFrame): its menu bar (the pop-ups of the
// menu-bar model), the documents' views (child windows, the current document's shown), the
// command line (a control bar docked at the bottom: acedGetAcadDockCmdLine), control bars of
// applications docked on any side or floating, and the current document's status bar with the
// visible panes. Painted with the GDI layer; headless unless --display.
//
// Layout, from the outside in: the menu bar row at the top and the status bar row at the
// bottom; between them the dock bars (top and bottom at the whole width, then left and right);
// the views take what is left.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CFrameWnd.h"

class AcApDocument;

namespace vt::host {

class AcadWinApp;
class AcadView;

// The command line: the last lines of the transcript, docked at the bottom of the frame.
class AcadCommandLine : public CControlBar {
public:
    static const UINT kId = 0xE810;
    static const int kLines = 3;
    BOOL Create(CFrameWnd* frame);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class AcadFrame : public CFrameWnd {
public:
    AcadFrame();
    ~AcadFrame() override;
    // Enables docking on every side and docks the command line at the bottom.
    void SetUpBars();
    CWnd* CommandLine() const;
    // The views' area in client coordinates (the last layout's).
    RECT ViewArea() const { return m_viewArea; }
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
    void GetLayoutArea(RECT& area) override;
    void PlaceRemainder(const RECT& rest) override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    std::map<AcApDocument*, std::unique_ptr<AcadView>> m_views;
    std::unique_ptr<AcadCommandLine> m_commandLine;
    RECT m_viewArea{0, 0, 0, 0};
};

// The last `count` lines of a transcript as the command line shows them, the newest last; a
// carriage return starts its line again.
std::vector<std::string> CommandLineText(const std::string& transcript, size_t count);

// Draws the document's current space as its view shows it into the rectangle of a DC.
void DrawView(HDC dc, const RECT& area, AcApDocument* doc, const double center[3], double size);

} // namespace vt::host
