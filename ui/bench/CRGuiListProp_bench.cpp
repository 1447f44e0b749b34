// CRGuiListProp_bench.cpp: the page property list in History mode on a page of 300 definitions
// with 20 stored versions: SetPage, layout and one repaint of the window, against a plain
// baseline in the same run: FillSolidRect and DrawText of the same cell texts, in the same
// font, into the same rectangles of the same window DC. Prints the medians and their ratio.
// Fewer rows or version columns than the page has, or a window the repaint did not draw the
// history into, fails the benchmark.
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/CRGuiListProp.h"

#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDefns = 300;
constexpr int kVersions = 20;
constexpr int kWidth = 1600, kHeight = 900;

struct Page {
    CQrvSheet sheet;
    CQrvSheetPage* page = nullptr;
    Page()
    {
        sheet.SheetID = "N-BENCH";
        sheet.Name = "Bench";
        for (int i = 0; i < kDefns; ++i) {
            auto* d = new CQrvPropDefn;
            d->DefID.Format("P-%03d", i);
            d->Name.Format("Property %d", i);
            d->Order = i + 1;
            // Text fields, suggestion fields with a list, Yes / No choices.
            if (i % 3 == 1) {
                d->ListType = QRV_LT_LOOKUP_SINGLE;
                CQrvList list;
                for (const char* l : {"Oak", "Maple", "Steel"})
                    list.ItemAdd("", l);
                d->ListSet(&list);
            } else if (i % 3 == 2) {
                d->DataType = QRV_DT_BOOLEAN;
            }
            sheet.PropDefnAdd(d);
        }
        page = new CQrvSheetPage;
        page->PageDBIDSet("BENCH-1");
        page->SheetSet(&sheet);
        for (int v = 0; v < kVersions; ++v) {
            CString user;
            user.Format("user%d", v % 4);
            for (int i = 0; i < kDefns; ++i) {
                if ((i + v) % 4 != 0)
                    continue; // each version changes a quarter of the values
                CString id;
                id.Format("P-%03d", i);
                const CQrvPropDefn* d = sheet.PropDefnGet(id);
                CString value;
                value.Format(i % 3 == 2 ? (v % 2 ? "true" : "false") : "value %d.%d", i, v);
                page->PropValSet(*d, value, v % 5 == 0, v % 7 == 0 ? "check" : "", 1700000000 + v * 3600, user, v + 1);
            }
        }
    }
    ~Page() { delete page; }
};

struct Env {
    HINSTANCE module = nullptr;
    CWnd host;
    CRGuiRoot* root = nullptr;
    CRGuiListProp* list = nullptr;
    Env()
    {
        module = ::LoadResourceModule(VT_UI_RESOURCES);
        AfxSetResourceHandle(module);
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = "VtListPropBench";
        ::RegisterClass(&wc);
        host.CreateEx(0, "VtListPropBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
        root = new CRGuiRoot;
        RECT r = {0, 0, kWidth, kHeight};
        root->Create(&host, r, 100);
        list = new CRGuiListProp(nullptr);
        list->m_histMode = TRUE;
        root->Add(list);
        root->RecalcLayout();
    }
};

Env& TheEnv()
{
    static Env env;
    return env;
}

std::vector<double> g_list, g_base; // milliseconds per round

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The cells, names and their rectangles the history repaint draws.
struct Cell {
    RECT r;
    CString text;
};

std::vector<Cell> PaintedCells(CRGuiListProp* list)
{
    std::vector<Cell> cells;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int g = list->Metric(RGM_GAP);
    int y0 = 0;
    const int bottom = y0 + list->ContentHeight(&y0);
    for (int i = list->m_first; i < list->GetCount(); ++i) {
        CRGuiLRowProp* row = list->RowGet(i);
        RECT rr;
        row->GetRect(&rr);
        if (rr.top >= bottom)
            break;
        const int nameLeft = rr.left + g + store->m_sizes[5] + store->m_sizes[6];
        cells.push_back({{nameLeft, rr.top, nameLeft + store->m_sizes[7], rr.bottom}, row->m_defn->Name});
        int x = nameLeft + store->m_sizes[7] + store->m_sizes[8] + list->m_rowWidest + g;
        for (int c = list->m_histFirst; c < list->HistColCount() && x < rr.right; ++c) {
            const int w = list->HistColGet(c)->WidthGet();
            cells.push_back({{x, rr.top, x + w, rr.bottom}, row->m_histCells[c].m_value});
            x += w;
        }
    }
    return cells;
}

void ListPropHistory(benchmark::State& state)
{
    Env& env = TheEnv();
    if (!env.module || !env.root || !env.root->m_hWnd) {
        state.SkipWithError("the window or the resource module was not made");
        return;
    }
    Page data;
    for (auto _ : state) {
        // The list's work: the page put in, laid out, the window repainted once.
        const auto a = std::chrono::steady_clock::now();
        env.list->SetPage(data.page, &data.sheet);
        const auto a1 = std::chrono::steady_clock::now();
        env.root->RecalcLayout();
        const auto a2 = std::chrono::steady_clock::now();
        env.root->Invalidate();
        vt::win32::test::PumpMessages();
        const auto b = std::chrono::steady_clock::now();
        state.counters["setpage_ms"] = Ms(a, a1);
        state.counters["layout_ms"] = Ms(a1, a2);
        state.counters["paint_ms"] = Ms(a2, b);
        if (env.list->GetCount() != kDefns || env.list->HistColCount() != kVersions || !env.list->HistColGet(0) ||
            env.list->RowGet(0)->m_histCells.size() != kVersions + 1u) {
            state.SkipWithError("the list did not show the page's rows and versions");
            return;
        }
        const std::vector<Cell> cells = PaintedCells(env.list);
        // A grey separator at the first cell's left edge: the history was drawn.
        if (cells.size() < 2 ||
            vt::win32::GetWindowPixel(env.root->m_hWnd, cells[1].r.left, cells[1].r.top + 2) !=
                CRGuiImgStore::Get()->m_colors[25]) {
            state.SkipWithError("the repaint did not draw the history cells");
            return;
        }
        // The baseline: the same texts, font and rectangles, filled and drawn plainly.
        const auto c = std::chrono::steady_clock::now();
        CDC* dc = env.root->GetPaintDC();
        env.root->SelectFont(env.list->GetFontIndex());
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(0);
        for (const Cell& cell : cells) {
            RECT r = cell.r;
            dc->FillSolidRect(&r, 0xFFFFFF);
            dc->DrawText(cell.text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        env.root->ReleasePaintDC();
        const auto d = std::chrono::steady_clock::now();
        g_list.push_back(Ms(a, b));
        g_base.push_back(Ms(c, d));
        state.counters["cells"] = static_cast<double>(cells.size());
    }
    env.list->SetPage(nullptr, nullptr);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ListPropHistoryRatio(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const double list = Median(g_list), base = Median(g_base);
    if (list <= 0 || base <= 0) {
        state.SkipWithError("no successful round to compare");
        return;
    }
    std::printf("\nproperty list, %d definitions x %d versions, History: SetPage + layout + repaint %.2f ms, "
                "FillSolidRect + DrawText of the painted cells %.3f ms (medians of %zu); ratio %.0f\n",
                kDefns, kVersions, list, base, g_list.size(), list / base);
    state.counters["ratio"] = list / base;
}

BENCHMARK(ListPropHistory)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListPropHistoryRatio)->Iterations(1);

} // namespace
