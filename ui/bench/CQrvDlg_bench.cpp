// CQrvDlg_bench.cpp: a data-manager dialog (template 505) moved 1,000 times, writing its window
// position to the preference store on every move, against the same dialog without a position
// key (the move alone), in interleaved rounds of one run; prints the medians and their ratio.
// The registry is a folder of its own; a position that was not stored, or a dialog that did
// not move, fails the benchmark.
#include "ui/CQrvDlg.h"

#include "coordination/QrvStoreSeams.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"

#include "platform/win32/resources.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kMoves = 1000;

class BenchDlg : public CQrvDlg {
public:
    explicit BenchDlg(const char* key) : CQrvDlg(505, key, nullptr) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        InitLayout();
        return TRUE;
    }
};

struct Setup {
    std::filesystem::path folder;
    HINSTANCE module = nullptr;
    Setup()
    {
        char name[] = "/tmp/vt-ui-bench-XXXXXX";
        folder = mkdtemp(name) ? name : "";
        setenv("VELLUMTIDE_REGISTRY", (folder / "registry").c_str(), 1);
        module = ::LoadResourceModule(VT_UI_RESOURCES);
        AfxSetResourceHandle(module);
    }
    ~Setup()
    {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
};

Setup& Env()
{
    static Setup setup;
    return setup;
}

void Moves(benchmark::State& state, const char* key)
{
    if (!Env().module) {
        state.SkipWithError("the resource module did not load");
        return;
    }
    BenchDlg dlg(key);
    if (!dlg.Create(505, nullptr)) {
        state.SkipWithError("the dialog was not made");
        return;
    }
    int x = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            x = 10 + i % 200;
            dlg.SetWindowPos(nullptr, x, 20 + i % 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RECT r{};
    dlg.GetWindowRect(&r);
    if (r.left != x)
        state.SkipWithError("the dialog did not move");
    if (*key) {
        WINDOWPLACEMENT wp{};
        if (!PrefsGet()->ReadWindowPlacement(key, wp) || wp.rcNormalPosition.left != x)
            state.SkipWithError("the last position was not stored");
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    dlg.DestroyWindow();
}

void MoveStoring(benchmark::State& state) { Moves(state, "Dialog Bench Position"); }
void MoveOnly(benchmark::State& state) { Moves(state, ""); }

std::map<std::string, std::vector<double>> g_perMove; // microseconds, by benchmark

class Keeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                g_perMove[r.run_name.function_name].push_back(r.real_accumulated_time / static_cast<double>(r.iterations) /
                                                              kMoves * 1e6);
        ConsoleReporter::ReportRuns(runs);
    }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // The catalogue benchmarks store menu trees read from the catalogue model.
    QrvStoreSeamsInstall();
    benchmark::Initialize(&argc, argv);
    const char* env = std::getenv("VT_BENCH_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 5;
    for (int i = 0; i < rounds; ++i) {
        benchmark::RegisterBenchmark("MoveStoring", MoveStoring)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("MoveOnly", MoveOnly)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    Keeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double storing = Median(g_perMove["MoveStoring"]), only = Median(g_perMove["MoveOnly"]);
    std::printf("\n%d moves, medians of %d rounds: storing the position %.2f us per move, without a key %.2f us per "
                "move; ratio %.2f\n",
                kMoves, rounds, storing, only, only > 0 ? storing / only : 0.0);
    benchmark::Shutdown();
    return storing > 0 && only > 0 ? 0 : 1;
}
