// AcadFrame.cpp: the host's frame window and the drawing of a view with the GDI layer.
#include "platform/host/AcadFrame.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/AcadView.h"
#include "platform/host/AcadWinApp.h"
#include "platform/host/HostImpl.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/win32/display.h"
#include "platform/win32/mnemonic.h"

namespace vt::host {

namespace {

const int kMenuHeight = 22;
const int kStatusHeight = 22;

struct ViewMap {
    double cx, cy, scale;
    RECT area;
    POINT at(const AcGePoint3d& p) const
    {
        POINT q;
        q.x = static_cast<LONG>(std::lround((area.left + area.right) / 2.0 + (p.x - cx) * scale));
        q.y = static_cast<LONG>(std::lround((area.top + area.bottom) / 2.0 - (p.y - cy) * scale));
        return q;
    }
};

void drawLine(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SetPixelV(dc, b.x, b.y, RGB(255, 255, 255));
}

// A table: its grid (no line inside a merged range) and each cell's text centred in its cell,
// coloured as the cell says (1 red, 2 yellow, anything else white).
void drawTable(HDC dc, const ViewMap& vm, AcDbTable* t)
{
    const int rows = static_cast<int>(t->numRows()), cols = static_cast<int>(t->numColumns());
    const AcGePoint3d at = t->position();
    std::vector<double> x(1, at.x), y(1, at.y);
    for (int c = 0; c < cols; ++c) x.push_back(x.back() + t->columnWidth(c));
    for (int r = 0; r < rows; ++r) y.push_back(y.back() - t->rowHeight(r));
    auto pt = [&](double px, double py) { return vm.at(AcGePoint3d(px, py, 0)); };
    drawLine(dc, pt(x.front(), y.front()), pt(x.back(), y.front()));
    drawLine(dc, pt(x.front(), y.front()), pt(x.front(), y.back()));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            int r0 = r, r1 = r, c0 = c, c1 = c;
            t->isMergedCell(r, c, &r0, &r1, &c0, &c1);
            if (c == c1) drawLine(dc, pt(x[c + 1], y[r]), pt(x[c + 1], y[r + 1]));
            if (r == r1) drawLine(dc, pt(x[c], y[r + 1]), pt(x[c + 1], y[r + 1]));
            if (r != r0 || c != c0) continue;
            const char* text = t->textStringConst(r, c);
            if (!text || !*text) continue;
            const AcCmColor colour = t->contentColor(r, c);
            SetTextColor(dc, colour.colorIndex() == 1 ? RGB(255, 64, 64)
                             : colour.colorIndex() == 2 ? RGB(255, 255, 0) : RGB(255, 255, 255));
            SIZE size{};
            GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
            const POINT mid = pt((x[c0] + x[c1 + 1]) / 2, (y[r0] + y[r1 + 1]) / 2);
            TextOut(dc, mid.x - size.cx / 2, mid.y - size.cy / 2, text, static_cast<int>(std::strlen(text)));
        }
    SetTextColor(dc, RGB(255, 255, 255));
}

void drawEntity(HDC dc, const ViewMap& vm, AcDbEntity* e)
{
    if (AcDbLine* l = AcDbLine::cast(e)) {
        drawLine(dc, vm.at(l->startPoint()), vm.at(l->endPoint()));
    } else if (AcDbCircle* c = AcDbCircle::cast(e)) {
        const int n = 72;
        POINT prev = vm.at(c->center() + AcGeVector3d(c->radius(), 0, 0));
        for (int i = 1; i <= n; ++i) {
            double a = 2 * M_PI * i / n;
            POINT p = vm.at(c->center() + AcGeVector3d(c->radius() * std::cos(a), c->radius() * std::sin(a), 0));
            drawLine(dc, prev, p);
            prev = p;
        }
    } else if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
        for (unsigned int i = 1; i < pl->numVerts(); ++i) {
            AcGePoint2d a, b;
            pl->getPointAt(i - 1, a);
            pl->getPointAt(i, b);
            drawLine(dc, vm.at(AcGePoint3d(a.x, a.y, 0)), vm.at(AcGePoint3d(b.x, b.y, 0)));
        }
    } else if (AcDbText* t = AcDbText::cast(e)) {
        POINT p = vm.at(t->position());
        TextOut(dc, p.x, p.y - 12, t->textStringConst(), static_cast<int>(std::strlen(t->textStringConst())));
    } else if (AcDbMText* mt = AcDbMText::cast(e)) {
        POINT p = vm.at(mt->location());
        TextOut(dc, p.x, p.y, mt->contentsConst(), static_cast<int>(std::strlen(mt->contentsConst())));
    } else if (AcDbTable* t = AcDbTable::cast(e)) {
        drawTable(dc, vm, t);
    } else {
        // Anything else (block references, the add-on's objects): a cross at its extents' centre.
        AcDbExtents ext;
        if (e->getGeomExtents(ext) != Acad::eOk) return;
        AcGePoint3d mid((ext.minPoint().x + ext.maxPoint().x) / 2, (ext.minPoint().y + ext.maxPoint().y) / 2, 0);
        if (AcDbBlockReference* br = AcDbBlockReference::cast(e)) mid = br->position();
        POINT p = vm.at(mid);
        drawLine(dc, POINT{p.x - 4, p.y - 4}, POINT{p.x + 4, p.y + 4});
        drawLine(dc, POINT{p.x - 4, p.y + 4}, POINT{p.x + 4, p.y - 4});
    }
}

} // namespace

void DrawView(HDC dc, const RECT& area, AcApDocument* doc, const double center[3], double size)
{
    HBRUSH back = CreateSolidBrush(RGB(33, 40, 48));
    FillRect(dc, &area, back);
    DeleteObject(back);
    if (!doc) return;
    int height = area.bottom - area.top;
    ViewMap vm{center[0], center[1], height / (size > 0 ? size : 1), area};
    int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    for (const AcDbObjectId& id : CurrentSpaceEntities(doc)) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
        drawEntity(dc, vm, e);
        e->close();
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RestoreDC(dc, saved);
}

// ---- the command line ------------------------------------------------------------------------

namespace {
const int kCommandLineHeight = AcadCommandLine::kLines * 16 + 6;
} // namespace

BEGIN_MESSAGE_MAP(AcadCommandLine, CControlBar)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL AcadCommandLine::Create(CFrameWnd* frame)
{
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    RECT r{0, 0, 400, kCommandLineHeight};
    if (!CreateEx(0, cls, "Command Line", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r, frame, kId)) return FALSE;
    AttachToFrame(frame, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP);
    EnableDocking(CBRS_ORIENT_HORZ);
    return TRUE;
}

CSize AcadCommandLine::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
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
    Host::Impl* h = CurrentImpl();
    if (!h) return;
    // The last lines of the transcript, the newest at the bottom.
    std::vector<std::string> lines;
    std::string line;
    for (char c : h->transcript) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const size_t first = lines.size() > static_cast<size_t>(kLines) ? lines.size() - kLines : 0;
    int y = 3;
    for (size_t i = first; i < lines.size(); ++i, y += 16)
        TextOut(dc, 4, y, lines[i].c_str(), static_cast<int>(lines[i].size()));
    SelectObject(dc, oldFont);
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
    area = RECT{all.left, all.top + kMenuHeight, all.right, std::max(all.top + kMenuHeight, all.bottom - kStatusHeight)};
}

void AcadFrame::PlaceRemainder(const RECT& rest)
{
    m_viewArea = rest;
    for (auto& [d, view] : m_views) {
        (void)d;
        view->MoveWindow(&rest);
    }
    Invalidate();
}

void AcadFrame::AddView(AcApDocument* doc)
{
    if (!m_hWnd || !doc || m_views.count(doc)) return;
    auto view = std::make_unique<AcadView>(doc);
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
    if (m_viewArea.right <= m_viewArea.left) RecalcLayout();
    if (!view->Create(cls, doc->docTitle(), WS_CHILD | WS_CLIPSIBLINGS, m_viewArea, this, 0)) return;
    m_views[doc] = std::move(view);
}

void AcadFrame::ShowViewOf(AcApDocument* doc)
{
    for (auto& [d, view] : m_views)
        if (d != doc) view->ShowWindow(SW_HIDE);
    auto it = m_views.find(doc);
    if (it != m_views.end()) it->second->ShowWindow(SW_SHOW);
}

void AcadFrame::RemoveView(AcApDocument* doc)
{
    auto it = m_views.find(doc);
    if (it == m_views.end()) return;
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
    Invalidate();
    UpdateWindow();
    if (CWnd* line = CommandLine()) {
        line->Invalidate();
        line->UpdateWindow();
    }
    if (CWnd* view = ViewOf(doc)) {
        view->Invalidate();
        view->UpdateWindow();
    }
}

bool AcadFrame::Snapshot(const std::string& posixPath)
{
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
    DeleteObject(face);
    SetTextColor(dc, RGB(0, 0, 0));
    if (h && !h->statusLine.empty())
        TextOut(dc, 8, status.top + 4, h->statusLine.c_str(), static_cast<int>(h->statusLine.size()));
    if (doc) {
        AcApStatusBar* sb = doc->drawingStatusBar();
        int right = status.right - 8;
        for (int i = sb->GetPaneCount() - 1; i >= 0; --i) {
            AcPane* p = sb->GetPane(i);
            if (!p->IsVisible()) continue;
            const std::string& t = p->GetText();
            SIZE s{0, 0};
            GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &s);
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
