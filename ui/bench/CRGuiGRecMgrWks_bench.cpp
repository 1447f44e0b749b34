// CRGuiGRecMgrWks_bench.cpp: the worksheet grid of a worksheet of 20,000 pages (records in
// naming-value order, columns and cell templates, then freed), against std::stable_sort of
// the same naming keys with the same byte comparison, in the same run. The pages lie in the
// worksheet out of name order, with repeated names. Prints the medians and their ratio; a
// grid in another order than the baseline's fails the benchmark.
#include "ui/CRGuiGRecMgrWks.h"
#include "ui/CRGuiGridQrv.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kPages = 20000;

struct Keyed {
    const char* key;
    CQrvSheetPage* page;
};

struct Env {
    CQrvProject* project = nullptr;
    CQrvSheet* sheet = nullptr;
    std::vector<Keyed> keys; // in the worksheet's page order
    Env()
    {
        project = new CQrvProject;
        sheet = new CQrvSheet(project);
        sheet->SheetID = "W1";
        sheet->Name = "Doors";
        const char* names[] = {"Mark", "Width", "Height", "Finish", "Notes"};
        for (int i = 0; i < 5; ++i) {
            auto* d = new CQrvPropDefn;
            d->DefID.Format("P-%d", i);
            d->Name = names[i];
            d->DataType = QRV_DT_STRING;
            d->Mutability = i == 0 ? QRV_MU_REQD : QRV_MU_EDIT;
            d->Order = i + 1;
            sheet->PropDefnAdd(d);
        }
        // Pages added in number order, then named: the names do not follow the page order.
        std::vector<std::pair<const char*, CQrvSheetPage*>> named;
        std::vector<CString> numbers(kPages);
        for (int i = 0; i < kPages; ++i) {
            auto* page = new CQrvSheetPage;
            page->Page = i + 1;
            numbers[i].Format("%06d", i + 1);
            named.emplace_back(numbers[i].GetString(), page);
        }
        sheet->PagesAddSorted(named);
        unsigned seed = 12345;
        for (int i = 0; i < sheet->PageCount(); ++i) {
            seed = seed * 1103515245u + 12345u;
            CString name;
            name.Format("D-%u", (seed >> 8) % 5000); // about four pages per name
            CQrvSheetPage* page = sheet->PageAt(i);
            page->PropValGetAdd("P-0", TRUE)->Value = name;
            page->PropValGetAdd("P-1", TRUE)->Value = "900";
            if (i % 50 == 0)
                page->DltState = QRV_PAGE_DELETED;
        }
        project->RegisterSheet(sheet);
        for (int i = 0; i < sheet->PageCount(); ++i) {
            CQrvSheetPage* page = sheet->PageAt(i);
            if (page->DltState == QRV_PAGE_LIVE)
                keys.push_back({page->PropValGetAdd("P-0", FALSE)->Value.GetString(), page});
        }
    }
};

Env& TheEnv()
{
    static Env env;
    return env;
}

std::vector<double> g_grid, g_base;

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void WorksheetGrid(benchmark::State& state)
{
    Env& env = TheEnv();
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        CRGuiGridQrv* grid = CreateWorksheetGrid(env.project, "W1");
        const auto b = std::chrono::steady_clock::now();
        if (!grid) {
            state.SkipWithError("no grid");
            return;
        }

        // The baseline: the same keys, sorted stably with the same comparison.
        const auto c = std::chrono::steady_clock::now();
        std::vector<Keyed> sorted = env.keys;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Keyed& x, const Keyed& y) { return std::strcmp(x.key, y.key) < 0; });
        const auto d = std::chrono::steady_clock::now();

        auto* records = static_cast<CRGuiGRecMgrWks*>(grid->m_source);
        bool same = records->GetRecordCount() == static_cast<int>(sorted.size());
        for (int i = 0; same && i < records->GetRecordCount(); ++i)
            same = records->GetPageAt(i) == sorted[i].page;
        delete grid;
        if (!same) {
            state.SkipWithError("the grid's order differs from the stable sort's");
            return;
        }
        g_grid.push_back(Ms(a, b));
        g_base.push_back(Ms(c, d));
        state.counters["records"] = static_cast<double>(sorted.size());
    }
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void WorksheetGridRatio(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const double grid = Median(g_grid), base = Median(g_base);
    if (grid <= 0 || base <= 0) {
        state.SkipWithError("no successful round to compare");
        return;
    }
    std::printf("\nworksheet grid over %d pages: CreateWorksheetGrid %.2f ms, stable_sort of the keys %.2f ms "
                "(medians of %zu); ratio %.2f\n",
                kPages, grid, base, g_grid.size(), grid / base);
    state.counters["ratio"] = grid / base;
}

BENCHMARK(WorksheetGrid)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorksheetGridRatio)->Iterations(1);

} // namespace
