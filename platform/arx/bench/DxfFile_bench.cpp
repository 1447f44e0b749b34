// DxfFile_bench.cpp: the cost of drawings of 10,000, 100,000 and 1,000,000 lines: reading,
// reading and saving untouched, and reading and opening every entity for write, each step's
// processor time, bytes per second and peak memory; dxflib's read of the same files (the
// reading baseline: it keeps plain structs) and ezdxf's read and save measured in the same run,
// beside them. Also reading a drawing of many layers and block definitions beside ezdxf.
//
// Each drawing is written once per size by a child process; every measured step runs in a
// child of its own, so that its peak resident size is that of the step alone, and is timed by
// the child's processor time, which other work on a busy machine disturbs less than the clock.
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
#include <vector>

#ifdef VT_HAVE_DXFLIB
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "testing/DxfTexts.h"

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

double CpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long FileBytes(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// What a child measured: the processor time (user and system) of each of its two steps and
// its peak resident size; peakKb < 0 when the work failed.
struct ChildFigures {
    double firstCpu = 0, secondCpu = 0;
    long peakKb = -1;
};

// Runs `first` and then `second` (either may be null) on a database of its own in a child
// process, which other work of this process does not disturb. The child ends without tearing
// the database down: only the work is measured.
using Step = bool (*)(AcDbDatabase&, const std::string&, const std::string&);
ChildFigures RunInChild(Step first, Step second, const std::string& path, const std::string& saved)
{
    ChildFigures out;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return out;
    pid_t child = fork();
    if (child == 0) {
        AcDbDatabase db(false, true);
        ChildFigures f;
        double t = CpuSeconds();
        bool ok = !first || first(db, path, saved);
        f.firstCpu = CpuSeconds() - t;
        t = CpuSeconds();
        ok = ok && (!second || second(db, path, saved));
        f.secondCpu = CpuSeconds() - t;
        struct rusage use;
        getrusage(RUSAGE_SELF, &use);
        f.peakKb = ok ? use.ru_maxrss : -1;
        (void)!write(pipeFd[1], &f, sizeof f);
        _exit(0);
    }
    close(pipeFd[1]);
    if (read(pipeFd[0], &out, sizeof out) != static_cast<ssize_t>(sizeof out)) out.peakKb = -1;
    if (child > 0) waitpid(child, nullptr, 0);
    close(pipeFd[0]);
    return out;
}

bool ReadStep(AcDbDatabase& db, const std::string& path, const std::string&)
{
    return db.readDwgFile(path.c_str()) == Acad::eOk;
}

bool SaveStep(AcDbDatabase& db, const std::string&, const std::string& saved)
{
    return db.saveAs(saved.c_str()) == Acad::eOk;
}

// Opens every entity of model space for write and closes it again, as a command that touches
// them all would (the model then keeps what it wrote at the read, packed).
bool OpenForWriteStep(AcDbDatabase& db, const std::string&, const std::string&)
{
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return false;
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    bool ok = true;
    for (; it && !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        if (it->getEntity(e, AcDb::kForWrite) != Acad::eOk) {
            ok = false;
            break;
        }
        e->close();
    }
    delete it;
    ms->close();
    return ok;
}

#ifdef VT_HAVE_DXFLIB
// dxflib's read of the same file, keeping what it reads as plain structs (lines, and a count of
// everything else): the reading baseline.
struct DxflibKeeper : DL_CreationAdapter {
    std::vector<DL_LineData> lines;
    size_t others = 0;
    void addLine(const DL_LineData& d) override { lines.push_back(d); }
    void addLayer(const DL_LayerData&) override { ++others; }
    void addBlock(const DL_BlockData&) override { ++others; }
};

ChildFigures DxflibRead(const std::string& path)
{
    ChildFigures out;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return out;
    pid_t child = fork();
    if (child == 0) {
        ChildFigures f;
        const double t = CpuSeconds();
        DL_Dxf dxf;
        DxflibKeeper keeper;
        const bool ok = dxf.in(path, &keeper) && !keeper.lines.empty();
        f.firstCpu = CpuSeconds() - t;
        struct rusage use;
        getrusage(RUSAGE_SELF, &use);
        f.peakKb = ok ? use.ru_maxrss : -1;
        (void)!write(pipeFd[1], &f, sizeof f);
        _exit(0);
    }
    close(pipeFd[1]);
    if (read(pipeFd[0], &out, sizeof out) != static_cast<ssize_t>(sizeof out)) out.peakKb = -1;
    if (child > 0) waitpid(child, nullptr, 0);
    close(pipeFd[0]);
    return out;
}
#endif

// ezdxf's read and save of the file in its own process: the CPU time of each and the peak
// resident size of the process (the interpreter's own included); peakKb < 0 when it failed.
ChildFigures EzdxfReadAndSave(const std::string& path)
{
    ChildFigures out;
    const std::string command = "/usr/bin/python3 -c 'import sys, time, resource, ezdxf\n"
                                "t = time.process_time()\n"
                                "doc = ezdxf.readfile(sys.argv[1])\n"
                                "r = time.process_time() - t\n"
                                "t = time.process_time()\n"
                                "doc.saveas(sys.argv[1] + \".ezdxf.dxf\")\n"
                                "s = time.process_time() - t\n"
                                "print(r, s, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)' '" +
                                path + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    if (std::fscanf(p, "%lf %lf %ld", &out.firstCpu, &out.secondCpu, &out.peakKb) != 3) out.peakKb = -1;
    if (pclose(p) != 0) out.peakKb = -1;
    std::remove((path + ".ezdxf.dxf").c_str());
    return out;
}

void Report(benchmark::State& state, const std::string& path, const ChildFigures& f, const char* first, const char* second)
{
    const double mb = static_cast<double>(FileBytes(path)) / 1e6;
    state.counters["file_MB"] = mb;
    state.counters[std::string(first) + "_cpu_s"] = f.firstCpu;
    if (f.firstCpu > 0) state.counters[std::string(first) + "_MBps"] = mb / f.firstCpu;
    if (second) {
        state.counters[std::string(second) + "_cpu_s"] = f.secondCpu;
        if (f.secondCpu > 0) state.counters[std::string(second) + "_MBps"] = mb / f.secondCpu;
    }
    state.counters["peak_RSS_MB"] = static_cast<double>(f.peakKb) / 1024.0;
    state.counters["peak_per_file_B"] = static_cast<double>(f.peakKb) * 1024.0 / (mb * 1e6);
}

// Reading a drawing of many lines: the child's CPU time, bytes per second and peak memory;
// dxflib's read of the same file from the same run beside it (the reading baseline).
void BM_Read(benchmark::State& state)
{
    const std::string& path = Drawing(static_cast<int>(state.range(0)));
    ChildFigures f;
    for (auto _ : state) {
        f = RunInChild(ReadStep, nullptr, path, std::string());
        if (f.peakKb < 0) state.SkipWithError("the drawing did not read");
        state.SetIterationTime(f.firstCpu);
    }
    Report(state, path, f, "read", nullptr);
#ifdef VT_HAVE_DXFLIB
    const ChildFigures d = DxflibRead(path);
    if (d.peakKb > 0) {
        state.counters["dxflib_read_cpu_s"] = d.firstCpu;
        state.counters["dxflib_peak_MB"] = static_cast<double>(d.peakKb) / 1024.0;
        state.counters["x_dxflib"] = f.firstCpu / d.firstCpu;
    }
#endif
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileBytes(path));
}
BENCHMARK(BM_Read)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reading the drawing and saving it untouched: each step's CPU time, the peak of both; the ratio
// of both together to dxflib's read alone of the same file in the same run.
void BM_ReadAndSave(benchmark::State& state)
{
    const std::string& path = Drawing(static_cast<int>(state.range(0)));
    const std::string saved = path + ".saved.dwg";
    ChildFigures f;
    for (auto _ : state) {
        f = RunInChild(ReadStep, SaveStep, path, saved);
        if (f.peakKb < 0) state.SkipWithError("the drawing did not read or save");
        state.SetIterationTime(f.firstCpu + f.secondCpu);
    }
    std::remove(saved.c_str());
    Report(state, path, f, "read", "save");
#ifdef VT_HAVE_DXFLIB
    const ChildFigures d = DxflibRead(path);
    if (d.peakKb > 0) {
        state.counters["dxflib_read_cpu_s"] = d.firstCpu;
        state.counters["x_dxflib"] = (f.firstCpu + f.secondCpu) / d.firstCpu;
    }
#endif
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * FileBytes(path));
}
BENCHMARK(BM_ReadAndSave)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reading the drawing and opening every entity for write: the peak memory of both.
void BM_ReadAndOpenForWrite(benchmark::State& state)
{
    const std::string& path = Drawing(static_cast<int>(state.range(0)));
    ChildFigures f;
    for (auto _ : state) {
        f = RunInChild(ReadStep, OpenForWriteStep, path, std::string());
        if (f.peakKb < 0) state.SkipWithError("the drawing did not read or open");
        state.SetIterationTime(f.firstCpu + f.secondCpu);
    }
    Report(state, path, f, "read", "open_for_write");
}
BENCHMARK(BM_ReadAndOpenForWrite)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ezdxf's read and save of the same drawings, for the table beside the figures above.
void BM_EzdxfReadAndSave(benchmark::State& state)
{
    const std::string& path = Drawing(static_cast<int>(state.range(0)));
    ChildFigures f;
    for (auto _ : state) {
        f = EzdxfReadAndSave(path);
        if (f.peakKb < 0) state.SkipWithError("ezdxf (/usr/bin/python3 with python3-ezdxf) did not read or save the drawing");
        state.SetIterationTime(f.firstCpu + f.secondCpu);
    }
    Report(state, path, f, "read", "save");
}
BENCHMARK(BM_EzdxfReadAndSave)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// An R2018 drawing whose header holds `variables` variables of other programs (texts,
// integers, reals and points in turn), written once per size.
const std::string& HeaderDrawing(int variables)
{
    static Folder folder;
    static std::map<int, std::string> made;
    if (auto it = made.find(variables); it != made.end()) return it->second;
    const std::string text = vt::testing::ManyVariablesDrawing(variables);
    const std::string path = folder.path + "/header-" + std::to_string(variables) + ".dwg";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return made[variables] = path;
}

// Reading and saving a drawing of a header of many variables: in time and memory in proportion
// to its bytes (a header variable is found by name in constant time).
void BM_ReadAndSaveHeader(benchmark::State& state)
{
    const std::string& path = HeaderDrawing(static_cast<int>(state.range(0)));
    const std::string saved = path + ".saved.dwg";
    ChildFigures f;
    for (auto _ : state) {
        f = RunInChild(ReadStep, SaveStep, path, saved);
        if (f.peakKb < 0) state.SkipWithError("the drawing did not read or save");
        state.SetIterationTime(f.firstCpu + f.secondCpu);
    }
    std::remove(saved.c_str());
    Report(state, path, f, "read", "save");
    state.counters["us_per_variable"] = (f.firstCpu + f.secondCpu) * 1e6 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReadAndSaveHeader)->Arg(5000)->Arg(40000)->Arg(80000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
