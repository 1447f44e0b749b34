// DxfFile_bench.cpp: reading a saved drawing of many lines: the time, and the peak memory of a
// process that does nothing but the read (beside the size of the file it reads).
//
// The drawing is written once per size by a child process; each read runs in a child of its
// own, so that its peak resident size is that of the read alone.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vt-bench-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// A drawing of `lines` lines in model space, written by a child so that this process stays
// small.
const std::string& Drawing(int lines)
{
    static Folder folder;
    static std::map<int, std::string> made;
    auto it = made.find(lines);
    if (it != made.end())
        return it->second;
    std::string path = folder.path + "/lines-" + std::to_string(lines) + ".dwg";
    pid_t child = fork();
    if (child == 0) {
        AcDbDatabase db;
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
        for (int i = 0; i < lines; ++i) {
            AcDbLine* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i + 1.5, 2.25, 0));
            ms->appendAcDbEntity(line);
            line->close();
        }
        ms->close();
        _exit(db.saveAs(path.c_str()) == Acad::eOk ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return made[lines] = path;
}

void BM_ReadDrawing(benchmark::State& state)
{
    const std::string& path = Drawing(static_cast<int>(state.range(0)));
    double peakMb = 0, seconds = 0;
    for (auto _ : state) {
        int pipeFd[2];
        if (pipe(pipeFd) != 0)
            state.SkipWithError("pipe");
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            AcDbDatabase db(false, true);
            bool ok = db.readDwgFile(path.c_str()) == Acad::eOk;
            struct rusage use;
            getrusage(RUSAGE_SELF, &use);
            long peakKb = ok ? use.ru_maxrss : -1;
            (void)!write(pipeFd[1], &peakKb, sizeof peakKb);
            _exit(0); // the database is not torn down: only the read is measured
        }
        long peakKb = -1;
        (void)!read(pipeFd[0], &peakKb, sizeof peakKb);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        waitpid(child, nullptr, 0);
        close(pipeFd[0]);
        close(pipeFd[1]);
        if (peakKb < 0)
            state.SkipWithError("the drawing did not read");
        peakMb = peakKb / 1024.0;
        state.SetIterationTime(seconds);
    }
    struct stat st;
    stat(path.c_str(), &st);
    state.counters["file_MB"] = static_cast<double>(st.st_size) / (1024.0 * 1024.0);
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["peak_per_entity_B"] = peakMb * 1024 * 1024 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReadDrawing)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
