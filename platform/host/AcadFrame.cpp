// AcadFrame.cpp: the host's frame window and its command line (views are drawn in ViewDraw.cpp).
#include "platform/host/AcadFrame.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcadView.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/HostImpl.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/win32/display.h"
#include "platform/win32/mnemonic.h"

namespace vt::host {

namespace {

// GetLayoutArea cuts these two strips off the client area and OnPaint draws into them. Both must
// use the same heights, or the views would cover the menu or the status text.
const int kMenuHeight = 22;
const int kStatusHeight = 22;

} // namespace

// ---- the command line ------------------------------------------------------------------------

namespace {
// 16 pixels for each line, the same step OnPaint uses, plus 6: the first line starts at y = 3,
// which leaves 3 pixels over at the bottom. Change the two together.
const int kCommandLineHeight = AcadCommandLine::kLines * 16 + 6;
} // namespace

BEGIN_MESSAGE_MAP(AcadCommandLine, CControlBar)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL AcadCommandLine::Create(CFrameWnd* frame)
{
    // The class gets no background brush; OnPaint fills the whole client area itself.
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    RECT r{0, 0, 400, kCommandLineHeight};
    if (!CreateEx(0, cls, "Command Line", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r, frame, kId)) return FALSE;
    AttachToFrame(frame, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP);
    EnableDocking(CBRS_ORIENT_HORZ);
    return TRUE;
}

CSize AcadCommandLine::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // 32767 is the MFC way to ask for all the room the frame has in the stretched direction; the
    // other direction keeps its fixed size.
    if (bStretch && bHorz) return CSize(32767, kCommandLineHeight);
    if (bStretch) return CSize(400, 32767);
    return CSize(400, kCommandLineHeight);
}

void AcadCommandLine::OnPaint()
{
    CPaintDC paint(this);
    HDC dc = paint.GetSafeHdc();
    RECT r;
    GetClientRect(&r);
    HBRUSH back = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &r, back);
    DeleteObject(back);
    // The background is painted by now, so without a host the window is plain white.
    Host::Impl* h = CurrentImpl();
    if (!h) return;
    const std::vector<std::string> lines = CommandLineText(h->transcript, kLines);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int y = 3;
    for (size_t i = 0; i < lines.size(); ++i, y += 16)
        TextOut(dc, 4, y, lines[i].c_str(), static_cast<int>(lines[i].size()));
    SelectObject(dc, oldFont);
}

// Replays the transcript one character at a time as a terminal would and keeps the last count
// lines. For "ab\rcd\nx", the return after "ab" sets the flag, "c" clears the line and "cd" is
// built, the newline stores it, and the result is "cd" and "x". In "ab\r\n" the newline comes
// straight after the return, so "ab" is stored whole.
std::vector<std::string> CommandLineText(const std::string& transcript, size_t count)
{
    std::vector<std::string> lines;
    std::string line;
    bool returned = false;
    for (char c : transcript) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            // After a return to the line's start (not a CR LF line end), what follows takes the
            // line's place: a prompt printed again, or wiped with spaces.
            if (returned) line.clear();
            line += c;
        }
        // Set anew for each character, so only the one right after a return can clear the line.
        returned = c == '\r';
    }
    // The text after the last newline counts as a line even when empty. The result thus has at
    // least one line before the cut, and a transcript ending in a newline shows a blank last line.
    lines.push_back(line);
    // The oldest lines go: with 5 lines and a count of 3, the first 2 are erased.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

// ---- the frame ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(AcadFrame, CFrameWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

AcadFrame::AcadFrame() = default;

AcadFrame::~AcadFrame()
{
    // The command line goes before the frame's dock bars.
    if (m_commandLine && m_commandLine->m_hWnd) m_commandLine->DestroyWindow();
    m_commandLine.reset();
}

void AcadFrame::SetUpBars()
{
    if (!m_hWnd) return;
    EnableDocking(CBRS_ALIGN_ANY);
    auto line = std::make_unique<AcadCommandLine>();
    if (line->Create(this)) {
        DockControlBar(line.get(), AFX_IDW_DOCKBAR_BOTTOM);
        // The frame keeps the bar only once its window exists. If Create fails, the object is
        // freed at the end of this function and CommandLine answers null.
        m_commandLine = std::move(line);
    }
    RecalcLayout();
}

CWnd* AcadFrame::CommandLine() const
{
    return m_commandLine && m_commandLine->m_hWnd ? m_commandLine.get() : nullptr;
}

void AcadFrame::GetLayoutArea(RECT& area)
{
    RECT all{0, 0, 0, 0};
    if (m_hWnd) GetClientRect(&all);
    // The maximum keeps the bottom from rising above the top in a very low window. With a client
    // height of 30, 30 - 22 = 8 lies above the menu's edge at 22, so the bottom becomes 22 and the
    // area is empty.
    area = RECT{all.left, all.top + kMenuHeight, all.right, std::max(all.top + kMenuHeight, all.bottom - kStatusHeight)};
}

void AcadFrame::PlaceRemainder(const RECT& rest)
{
    m_viewArea = rest;
    for (auto& [d, view] : m_views) {
        (void)d;
        // Hidden views are moved as well, so ShowViewOf only has to show and hide.
        view->MoveWindow(&rest);
    }
    Invalidate();
}

void AcadFrame::AddView(AcApDocument* doc)
{
    if (!m_hWnd || !doc || m_views.count(doc)) return;
    auto view = std::make_unique<AcadView>(doc);
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
    // Without a width there is no usable place for the view yet, so the layout is run first.
    if (m_viewArea.right <= m_viewArea.left) RecalcLayout();
    // The style lacks WS_VISIBLE, so a new view stays hidden until ShowViewOf. When creation fails
    // nothing is stored, and a later AddView for the same document tries again.
    if (!view->Create(cls, doc->docTitle(), WS_CHILD | WS_CLIPSIBLINGS, m_viewArea, this, 0)) return;
    m_views[doc] = std::move(view);
}

void AcadFrame::ShowViewOf(AcApDocument* doc)
{
    // The others are hidden first, so two views never share the area. A document without a view
    // leaves them all hidden, and OnPaint then fills the area.
    for (auto& [d, view] : m_views)
        if (d != doc) view->ShowWindow(SW_HIDE);
    auto it = m_views.find(doc);
    if (it != m_views.end()) it->second->ShowWindow(SW_SHOW);
}

void AcadFrame::RemoveView(AcApDocument* doc)
{
    auto it = m_views.find(doc);
    if (it == m_views.end()) return;
    // The window is destroyed while its object is still whole; erasing the entry then frees the
    // object.
    it->second->DestroyWindow();
    m_views.erase(it);
}

CWnd* AcadFrame::ViewOf(AcApDocument* doc) const
{
    auto it = m_views.find(doc);
    return it == m_views.end() ? nullptr : it->second.get();
}

void AcadFrame::Refresh()
{
    Host::Impl* h = CurrentImpl();
    AcApDocument* doc = h ? h->cur() : nullptr;
    std::string title = "vellumtide-cad";
    if (doc) title += std::string(" - ") + doc->docTitle();
    SetWindowText(title.c_str());
    // UpdateWindow paints at once instead of waiting for the message loop. The command line and
    // the view are windows of their own, so each is invalidated and updated separately below.
    Invalidate();
    UpdateWindow();
    if (CWnd* line = CommandLine()) {
        line->Invalidate();
        line->UpdateWindow();
    }
    // With no current document this looks up null, which AddView never stores, so the step is
    // skipped.
    if (CWnd* view = ViewOf(doc)) {
        view->Invalidate();
        view->UpdateWindow();
    }
}

bool AcadFrame::Snapshot(const std::string& posixPath)
{
    // The painting is done when Refresh returns, so the picture shows the present state.
    Refresh();
    return vt::win32::SaveWindowPng(m_hWnd, posixPath);
}

void AcadFrame::OnPaint()
{
    CPaintDC paint(this);
    HDC dc = paint.GetSafeHdc();
    RECT all;
    GetClientRect(&all);
    Host::Impl* h = CurrentImpl();
    AcApDocument* doc = h ? h->cur() : nullptr;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // The menu bar.
    RECT menu{all.left, all.top, all.right, all.top + kMenuHeight};
    HBRUSH face = CreateSolidBrush(RGB(236, 236, 236));
    FillRect(dc, &menu, face);
    SetTextColor(dc, RGB(0, 0, 0));
    int x = 8;
    if (h && h->winApp) {
        AcadMenuBar* bar = h->winApp->GetAcadApplication()->MenuBar();
        for (int32_t i = 0; i < bar->Count(); ++i) {
            std::string name = vt::win32::StripMnemonics(bar->Item(i)->Name());
            TextOut(dc, x, menu.top + 4, name.c_str(), static_cast<int>(name.size()));
            SIZE s{0, 0};
            GetTextExtentPoint32(dc, name.c_str(), static_cast<int>(name.size()), &s);
            // The next name starts 16 pixels after this one: a name 40 pixels wide at x = 8 puts
            // the next at 64.
            x += s.cx + 16;
        }
    }
    // The view area: the current document's view window paints it; without one, the background.
    RECT view = m_viewArea;
    if (!doc || !ViewOf(doc)) {
        HBRUSH back = CreateSolidBrush(RGB(33, 40, 48));
        FillRect(dc, &view, back);
        DeleteObject(back);
    }
    // The status bar: the visible panes of the current document, from the right.
    RECT status{all.left, all.bottom - kStatusHeight, all.right, all.bottom};
    FillRect(dc, &status, face);
    // The brush fills both the menu and the status strip, so it can be deleted only here.
    DeleteObject(face);
    SetTextColor(dc, RGB(0, 0, 0));
    if (h && !h->statusLine.empty())
        TextOut(dc, 8, status.top + 4, h->statusLine.c_str(), static_cast<int>(h->statusLine.size()));
    // The panes are painted after the status text, so where a long text reaches them they cover
    // it.
    if (doc) {
        AcApStatusBar* sb = doc->drawingStatusBar();
        int right = status.right - 8;
        // Going from the last index down while moving left puts the pane added last at the right
        // edge and keeps the order of adding from left to right.
        for (int i = sb->GetPaneCount() - 1; i >= 0; --i) {
            AcPane* p = sb->GetPane(i);
            if (!p->IsVisible()) continue;
            const std::string& t = p->GetText();
            SIZE s{0, 0};
            GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &s);
            // The wider of text and minimum width, plus 4 pixels on each side. A text of 30 with a
            // minimum of 50 gives 58; with right at 792 the pane spans 734 to 792, and the next
            // one ends at 730, after a gap of 4.
            int w = std::max(static_cast<int>(s.cx), p->GetMinWidth()) + 8;
            RECT r{right - w, status.top + 2, right, status.bottom - 2};
            HBRUSH pb = CreateSolidBrush(p->GetStyle() == 8 ? RGB(200, 220, 255) : RGB(236, 236, 236));
            FillRect(dc, &r, pb);
            DeleteObject(pb);
            TextOut(dc, r.left + 4, status.top + 4, t.c_str(), static_cast<int>(t.size()));
            right -= w + 4;
        }
    }
    SelectObject(dc, oldFont);
}

} // namespace vt::host
