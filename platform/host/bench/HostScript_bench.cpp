// HostScript_bench.cpp: the host running a script of 20,000 LINE commands, a COPY of all and a
// SAVE, against appending and saving the same lines through the drawing database directly, in
// the same run. The ratio of the two is what the host's command loop, prompts, notifications
// and locks cost on top of the database.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/host/Host.h"
#include "platform/win32/path_map.h"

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
        vt::host::Host host;
        host.start(vt::host::HostOptions());
        host.feed(script);
        host.stop();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_HostScript)->Unit(benchmark::kMillisecond);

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
        db.saveAs(file.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DatabaseDirect)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
