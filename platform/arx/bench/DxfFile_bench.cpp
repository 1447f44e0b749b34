// DxfFile_bench.cpp: reading a saved drawing of many lines: the time, and the peak memory of a
// process that does nothing but the read (beside the size of the file it reads); and reading a
// drawing of many layers and block definitions, by the read's process CPU time beside ezdxf's
// reading the same file (the independent reader the tests use), in the same run; and reading a
// drawing of many lines and saving it again.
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
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbSymbolTable.h"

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

// Runs `work` on a database of its own in a child process and gives the child's peak memory in
// KiB, -1 when the work failed; `seconds` is the wall time from the fork to the child's answer,
// `cpuSeconds` the child's own processor time (user and system), which other work on a busy
// machine disturbs less. The child ends without tearing the database down: only the work is
// measured.
long PeakKbOfChild(bool (*work)(AcDbDatabase&, const std::string&, const std::string&), const std::string& path,
                   const std::string& saved, double& seconds, double& cpuSeconds)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        AcDbDatabase db(false, true);
        bool ok = work(db, path, saved);
        struct rusage use;
        getrusage(RUSAGE_SELF, &use);
        long answer[2] = {ok ? use.ru_maxrss : -1,
                          (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000000L + use.ru_utime.tv_usec + use.ru_stime.tv_usec};
        (void)!write(pipeFd[1], answer, sizeof answer);
        _exit(0);
    }
    long answer[2] = {-1, 0};
    if (read(pipeFd[0], answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) answer[0] = -1;
    const long peakKb = answer[0];
    cpuSeconds = static_cast<double>(answer[1]) / 1e6;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (child > 0) waitpid(child, nullptr, 0);
    close(pipeFd[0]);
    close(pipeFd[1]);
    return peakKb;
}

void BM_ReadDrawing(benchmark::State& state)
{
    const std::string& path = Drawing(static_cast<int>(state.range(0)));
    double peakMb = 0, seconds = 0, cpu = 0, cpuTotal = 0;
    for (auto _ : state) {
        const long peakKb = PeakKbOfChild(
            [](AcDbDatabase& db, const std::string& p, const std::string&) {
                return db.readDwgFile(p.c_str()) == Acad::eOk;
            },
            path, std::string(), seconds, cpu);
        cpuTotal += cpu;
        if (peakKb < 0)
            state.SkipWithError("the drawing did not read");
        peakMb = peakKb / 1024.0;
        state.SetIterationTime(seconds);
    }
    struct stat st;
    stat(path.c_str(), &st);
    state.counters["file_MB"] = static_cast<double>(st.st_size) / (1024.0 * 1024.0);
    state.counters["child_CPU_s"] = cpuTotal / static_cast<double>(state.iterations());
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["peak_per_entity_B"] = peakMb * 1024 * 1024 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReadDrawing)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reading the drawing and saving it again (each line keeps the groups it read and is written
// with them merged): the time of both, and the peak memory of the process.
void BM_ReadAndSaveDrawing(benchmark::State& state)
{
    const std::string& path = Drawing(static_cast<int>(state.range(0)));
    const std::string saved = path + ".saved.dwg";
    double peakMb = 0, cpuTotal = 0;
    for (auto _ : state) {
        double seconds = 0, cpu = 0;
        const long peakKb = PeakKbOfChild(
            [](AcDbDatabase& db, const std::string& p, const std::string& out) {
                return db.readDwgFile(p.c_str()) == Acad::eOk && db.saveAs(out.c_str()) == Acad::eOk;
            },
            path, saved, seconds, cpu);
        cpuTotal += cpu;
        if (peakKb < 0)
            state.SkipWithError("the drawing did not read or save");
        peakMb = peakKb / 1024.0;
        state.SetIterationTime(seconds);
    }
    std::remove(saved.c_str());
    state.counters["child_CPU_s"] = cpuTotal / static_cast<double>(state.iterations());
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["peak_per_entity_B"] = peakMb * 1024 * 1024 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReadAndSaveDrawing)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A drawing of `records` layers and as many block definitions (one line each), written by a
// child; empty when it could not be written.
std::string TablesDrawing(int records)
{
    static Folder folder;
    std::string path = folder.path + "/tables-" + std::to_string(records) + ".dwg";
    if (std::filesystem::exists(path))
        return path;
    pid_t child = fork();
    if (child == 0) {
        AcDbDatabase db;
        AcDbLayerTable* layers = nullptr;
        AcDbBlockTable* blocks = nullptr;
        if (db.getLayerTable(layers, AcDb::kForWrite) != Acad::eOk || db.getBlockTable(blocks, AcDb::kForWrite) != Acad::eOk)
            _exit(1);
        for (int i = 0; i < records; ++i) {
            const std::string n = std::to_string(i);
            AcDbLayerTableRecord* layer = new AcDbLayerTableRecord();
            layer->setName(("Layer-" + n).c_str());
            layer->setColorIndex(1 + i % 255);
            if (layers->add(layer) != Acad::eOk)
                _exit(1);
            layer->close();
            AcDbBlockTableRecord* block = new AcDbBlockTableRecord();
            block->setName(("Block-" + n).c_str());
            AcDbObjectId blockId;
            if (blocks->add(blockId, block) != Acad::eOk)
                _exit(1);
            AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(i, 1, 0));
            block->appendAcDbEntity(line);
            line->close();
            block->close();
        }
        layers->close();
        blocks->close();
        _exit(db.saveAs(path.c_str()) == Acad::eOk ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? path : std::string();
}

double CpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ezdxf's read of the file: the CPU time of its readfile call in its own process; negative
// when it failed.
double EzdxfCpuSeconds(const std::string& path)
{
    const std::string command = "/usr/bin/python3 -c 'import sys, time, ezdxf\n"
                                "t = time.process_time()\n"
                                "doc = ezdxf.readfile(sys.argv[1])\n"
                                "print(time.process_time() - t)' '" + path + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    double seconds = -1;
    if (std::fscanf(p, "%lf", &seconds) != 1)
        seconds = -1;
    return pclose(p) == 0 ? seconds : -1;
}

// The read's process CPU time per iteration; ezdxf's for the same file beside it.
void BM_ReadTables(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const std::string path = TablesDrawing(records);
    if (path.empty()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        int pipeFd[2];
        if (pipe(pipeFd) != 0) {
            state.SkipWithError("pipe");
            break;
        }
        pid_t child = fork();
        if (child == 0) {
            const double start = CpuSeconds();
            AcDbDatabase db(false, true);
            AcDbLayerTable* layers = nullptr;
            bool ok = db.readDwgFile(path.c_str()) == Acad::eOk && db.getLayerTable(layers, AcDb::kForRead) == Acad::eOk;
            if (ok) {
                ok = layers->has(("Layer-" + std::to_string(records - 1)).c_str());
                layers->close();
            }
            double seconds = ok ? CpuSeconds() - start : -1;
            (void)!write(pipeFd[1], &seconds, sizeof seconds);
            _exit(0); // the database is not torn down: only the read is measured
        }
        double seconds = -1;
        (void)!read(pipeFd[0], &seconds, sizeof seconds);
        waitpid(child, nullptr, 0);
        close(pipeFd[0]);
        close(pipeFd[1]);
        if (seconds < 0) {
            state.SkipWithError("the drawing did not read");
            break;
        }
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    const double theirs = EzdxfCpuSeconds(path);
    if (theirs <= 0) {
        state.SkipWithError("ezdxf (/usr/bin/python3 with python3-ezdxf) did not read the drawing");
        return;
    }
    ours /= static_cast<double>(state.iterations());
    state.counters["ezdxf_cpu_ms"] = theirs * 1e3;
    state.counters["x_ezdxf"] = ours / theirs;
    state.counters["us_per_record"] = ours * 1e6 / (2.0 * records);
}
BENCHMARK(BM_ReadTables)->Arg(5000)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
