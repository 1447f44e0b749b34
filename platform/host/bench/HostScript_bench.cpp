// HostScript_bench.cpp: the host running a script of 20,000 LINE commands, a COPY of all and a
// SAVE, against appending and saving the same lines through the drawing database directly, in
// the same run. The ratio of the two is what the host's command loop, prompts, notifications
// and locks cost on top of the database; it is printed at the end. A host that does not start,
// a script that fails or leaves a prompt unanswered, or a drawing that is not written fails the
// benchmark (and the program). Unless told otherwise, both are repeated 7 times in turns (the
// ratio is of their medians).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/Host.h"
#include "platform/win32/path_map.h"
#include "testing/BenchTimes.h"

namespace {

const int kLines = 20000;

std::string Folder()
{
    static std::string path = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vt-host-bench-XXXXXX").string();
        return std::string(mkdtemp(tmpl.data()));
    }();
    return path;
}

std::string Script(const std::string& file)
{
    std::string s;
    s.reserve(kLines * 32);
    for (int i = 0; i < kLines; ++i)
        s += "LINE " + std::to_string(i) + ",0 " + std::to_string(i) + ",10 \n";
    s += "COPY ALL  0,0 0,20\nSAVEAS " + file + "\n";
    return s;
}

void BM_HostScript(benchmark::State& state)
{
    std::string file = Folder() + "/host.dwg";
    std::string script = Script(file);
    for (auto _ : state) {
        std::filesystem::remove(file);
        vt::host::Host host;
        if (!host.start(vt::host::HostOptions())) {
            state.SkipWithError("the host did not start");
            return;
        }
        host.feed(script);
        const bool failed = !host.failure().empty() || !host.unansweredPrompts().empty();
        host.stop();
        if (failed || !std::filesystem::exists(file)) {
            state.SkipWithError("the script failed or wrote no drawing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
// Each repetition runs for at least a second, so that each is timed over many runs: with the
// default half second the host ran once, its first run (the heap growing, every page touched for
// the first time), against the direct work's later, warm runs.
BENCHMARK(BM_HostScript)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The baseline: the same lines (and their copies) appended and saved through the database.
void BM_DatabaseDirect(benchmark::State& state)
{
    std::string file = vt::win32::PosixToWindowsPath(Folder() + "/direct.dwg");
    for (auto _ : state) {
        AcDbDatabase db(true, true);
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
        for (int copy = 0; copy < 2; ++copy)
            for (int i = 0; i < kLines; ++i) {
                AcDbLine* l = new AcDbLine(AcGePoint3d(i, copy * 20, 0), AcGePoint3d(i, 10 + copy * 20, 0));
                ms->appendAcDbEntity(l);
                l->close();
            }
        ms->close();
        if (db.saveAs(file.c_str()) != Acad::eOk) {
            state.SkipWithError("the drawing was not written");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DatabaseDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class RatioReporter : public vt::testing::BenchTimes {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double host = ms("BM_HostScript"), direct = ms("BM_DatabaseDirect");
        std::printf("\nthe host running the script: %.1f ms; the same work on the database directly: %.1f ms; "
                    "ratio %.2f (goal <= 1.5)\n",
                    host, direct, direct > 0 ? host / direct : 0.0);
        std::filesystem::remove_all(Folder());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!vt::testing::InitializeInterleaved(argc, argv, 7))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
