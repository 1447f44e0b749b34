// CRGuiContProj_bench.cpp: the project list over a database of 10,000 projects: the grid
// filled from the database and laid out, the first paint of the window and one page scrolled
// down and repainted, against the database's own project list read (ProjListGet) of the same
// database in the same run. Prints the medians and their ratio. A list that did not show the
// projects, or a scroll that did not move, fails the benchmark.
#include "ui/CRGuiContProj.h"
#include "ui/CRGuiGRecMgrProj.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/CRGuiImgStore.h"

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDCvtBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVScroll.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kProjects = 10000;
constexpr int kWidth = 1000, kHeight = 700;

// The constructor leaves by plain return on failure, so the object still counts as built: ok stays
// false, and the destructor runs at exit and cleans up whatever was made up to that point.
struct Env {
    std::filesystem::path folder;
    HINSTANCE module = nullptr;
    CWnd host;
    CRGuiRoot* root = nullptr;
    CRGuiContProj* panel = nullptr;
    bool ok = false;
    Env()
    {
        // mkdtemp writes the real name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vt-projlist-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        // Preferences and the database of this run only.
        ProjDBaseFree();
        PrefsFree();
        setenv("VELLUMTIDE_REGISTRY", (folder / "registry").c_str(), 1);
        module = ::LoadResourceModule(VT_UI_RESOURCES);
        if (!module)
            return;
        AfxSetResourceHandle(module);
        // The database file is made first, so that opening it asks nothing.
        const std::string path = (folder / "bench.qrvprj").string();
        CQrvDCvtBaseProj converter;
        // The object DBaseOpen returns is deleted at once, since only the file is wanted. The
        // result is not tested here, and delete accepts null; the check that counts is IsOpen
        // below, after the preference has been pointed at this path.
        delete converter.DBaseOpen(path.c_str(), kProjDBaseVersion);
        PrefsGet()->Write(kPrefDBaseProject, path.c_str());
        CQrvDBaseProj* db = ProjDBaseGet();
        if (!db->IsOpen())
            return;
        {
            // One CQrvDBaseWork spans all the puts and is committed once after the last. A failure
            // inside the loop returns before Commit and leaves ok false. The block ends the work
            // object before the window is built.
            CQrvDBaseWork work(db->DBaseGet());
            for (int i = 0; i < kProjects; ++i) {
                CQrvProjInfo info;
                if (!db->ProjDBIDAlloc(info.ProjDBID))
                    return;
                info.ProjName.Format("Project %05d", i);
                info.ProjNum.Format("P-%05d", i);
                info.Client.Format("Client %d", i % 97);
                info.ActvSys = i % 3 ? "ARCH" : "INT";
                // Numbers 0, 10, 20 and so on are inactive, 1,000 of the 10,000. The checks in
                // ProjectList expect the full 10,000, so both Fill and ProjListGet are called with
                // TRUE and must count these as well.
                info.Inactive = i % 10 == 0;
                if (!db->ProjPut(&info))
                    return;
            }
            if (!work.Commit())
                return;
        }
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = "VtProjListBench";
        ::RegisterClass(&wc);
        host.CreateEx(0, "VtProjListBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
        root = new CRGuiRoot;
        RECT r = {0, 0, kWidth, kHeight};
        root->Create(&host, r, 100);
        panel = new CRGuiContProj;
        root->Add(panel);
        root->RecalcLayout();
        // Set last, so it is true only when each earlier step got through and the root has a
        // window.
        ok = root->m_hWnd != nullptr;
    }
    // The root goes before the host window it was created on, and the database and preferences are
    // released before their folder is removed. The panel was added to the root and has no delete
    // of its own here. The error_code form of remove_all reports failure through ec instead of
    // throwing, which matters in a destructor.
    ~Env()
    {
        delete root;
        if (host.m_hWnd)
            host.DestroyWindow();
        ProjDBaseFree();
        PrefsFree();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Built on the first call, which ProjectList makes before its timed loop, so storing the projects
// is not part of any round.
Env& TheEnv()
{
    static Env env;
    return env;
}

// A round adds one value to each vector or to neither, so the two medians cover the same rounds.
std::vector<double> g_list, g_base; // milliseconds per round

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void ProjectList(benchmark::State& state)
{
    Env& env = TheEnv();
    if (!env.ok) {
        state.SkipWithError("the database or the window was not made");
        return;
    }
    CRGuiGridQrv* grid = env.panel->GetGrid();
    CRGuiGRecMgrProj* records = env.panel->GetRecords();
    for (auto _ : state) {
        // The list's work: filled and laid out, painted, one page down and painted again.
        const auto a = std::chrono::steady_clock::now();
        records->Fill(TRUE);
        // The previous round left the list one page down. Going back to record 0 makes the rounds
        // equal and lets the check below compare the top record with rows alone.
        records->SetTopRecord(0);
        env.root->RecalcLayout();
        grid->Refresh(0);
        const auto a1 = std::chrono::steady_clock::now();
        env.root->Invalidate();
        // Invalidate only marks the window; pumping the messages makes the paint happen inside the
        // measured span.
        vt::win32::test::PumpMessages();
        const auto a2 = std::chrono::steady_clock::now();
        const int rows = grid->GetRowCount();
        // The bar's position is set first and the command sent after it, so the grid is told of a
        // move already made. With 25 rows and the top at 0, the position becomes 25 and the top
        // record must then be 25.
        grid->m_vScroll->m_pos = grid->GetTopRecord() + rows;
        grid->OnCommand(RGC_VSCROLL, 0, 0);
        vt::win32::test::PumpMessages();
        const auto b = std::chrono::steady_clock::now();
        if (records->GetRecordCount() != kProjects || rows < 10 || grid->GetTopRecord() != rows) {
            state.SkipWithError("the list did not show the projects or did not scroll");
            return;
        }
        // Each round overwrites these counters, so the report shows the last round's parts, while
        // the medians come from the vectors.
        state.counters["fill_ms"] = Ms(a, a1);
        state.counters["paint_ms"] = Ms(a1, a2);
        state.counters["scroll_ms"] = Ms(a2, b);
        state.counters["rows"] = rows;

        // The baseline: the database's project list alone.
        const auto c = std::chrono::steady_clock::now();
        CTypedPtrArray<CPtrArray, CQrvProjInfo*> projects;
        ProjDBaseGet()->ProjListGet(TRUE, projects);
        // The count is taken before the array is freed. Freeing the records belongs to the
        // baseline's time.
        const INT_PTR n = projects.GetSize();
        ProjInfoArrayFree(projects);
        const auto d = std::chrono::steady_clock::now();
        if (n != kProjects) {
            state.SkipWithError("the database did not list every project");
            return;
        }
        g_list.push_back(Ms(a, b));
        g_base.push_back(Ms(c, d));
    }
}
// Takes a copy, so sorting leaves the caller's samples in round order. Nine values give index 4,
// the fifth smallest; an even count gives the upper of the two middle values, and no values give
// 0.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ProjectListRatio(benchmark::State& state)
{
    // The library expects a benchmark to run its loop, even when there is nothing to time.
    for (auto _ : state) {
    }
    const double list = Median(g_list), base = Median(g_base);
    // A median is 0 when no round succeeded, or when this benchmark is run alone; stopping here
    // also avoids dividing by zero.
    if (list <= 0 || base <= 0) {
        state.SkipWithError("no successful round to compare");
        return;
    }
    std::printf("\nproject list over %d projects: Fill + first paint + one page scroll %.2f ms, ProjListGet alone "
                "%.2f ms (medians of %zu); ratio %.2f\n",
                kProjects, list, base, g_list.size(), list / base);
    state.counters["ratio"] = list / base;
}

// Registered before the ratio, which reads the samples this one leaves behind. UseRealTime reports
// wall clock time, the same kind of time Ms measures.
BENCHMARK(ProjectList)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProjectListRatio)->Iterations(1);

} // namespace
