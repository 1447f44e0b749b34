// CQrvDTbl_bench.cpp: the database layer beside raw SQLite doing the same work, in interleaved
// rounds (medians printed with their ratios): a prefix walk of VT_BENCH_RECORDS records
// (100,000 by default) through CQrvDCursor against one range query, and a prefix walk of
// VT_BENCH_WALK records (10,000) against one prepared range query over the same rows of the
// same file; CQrvDTbl::Write against a
// prepared insert with the same durability (write-ahead log, full sync, one commit per write),
// CPU time, on tmpfs; exact reads. Then a project of 1,000, 10,000 and 100,000 pages built as
// one piece of bulk work and opened and loaded whole (SheetListGet, SheetPagesLoad): the first
// load of each (the heap grows) and the median of the loads after it, with CPU time per page,
// the part of it in the kernel, the page faults, the heap held per page and the part spent
// freeing the pages.
//
// The baseline talks to SQLite directly, which the product's code never does: it is the
// yardstick the engine stand-in is measured against. VT_BENCH_ROUNDS sets the rounds (3; each
// project is loaded once more than that), VT_BENCH_PAGES the largest project (100,000).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDCvtBaseProj.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "platform/win32/resources.h"

namespace {

int EnvInt(const char* name, int fallback)
{
    const char* env = std::getenv(name);
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : fallback;
}

int Records() { return EnvInt("VT_BENCH_RECORDS", 100000); }

std::string Key(int i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "1-%d", i);
    return buf;
}

// One line of object text, about the size of a page record.
const std::string kPayload = "{PageDBID=\"1-2-3\" PageNum=\"A-101\" Values=(\"Width\" \"3'-0\\\"\" \"Height\" \"7'-0\\\"\" "
                             "\"Material\" \"Hollow metal\" \"Finish\" \"Painted\")}";

// A folder on tmpfs when there is one, so that the write figures are CPU, not the disk.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                          : std::filesystem::temp_directory_path();
        path = base / ("vt-bench-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// The layer: one table like the project database's pages (key1 30, no key2).
struct Layer {
    Folder folder;
    std::unique_ptr<CQrvDBase> db = std::make_unique<CQrvDBase>();
    CQrvDTbl* tbl = db->TblAdd("Page", FALSE, 30, FALSE, 0, FALSE);
    Layer()
    {
        CString error;
        if (!db->OpenCreate((folder.path / "bench.qrvprj").c_str(), "0002", error))
            std::fprintf(stderr, "%s\n", error.GetString());
    }
};

// Raw SQLite with the engine's durability settings.
struct Raw {
    Folder folder;
    sqlite3* db = nullptr;
    Raw()
    {
        sqlite3_open((folder.path / "raw.db").c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                     "CREATE TABLE t(k BLOB PRIMARY KEY NOT NULL, v BLOB NOT NULL);",
                     nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close(db); }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    }
};

std::unique_ptr<Layer> g_layer;  // filled by the write benchmark, walked and read later
std::unique_ptr<Raw> g_raw;

void LayerWrite(benchmark::State& state)
{
    const int n = Records();
    for (auto _ : state) {
        state.PauseTiming();
        g_layer = std::make_unique<Layer>();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            if (!g_layer->tbl->Write(Key(i).c_str(), "", kPayload.c_str()))
                state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void RawWrite(benchmark::State& state)
{
    const int n = Records();
    for (auto _ : state) {
        state.PauseTiming();
        g_raw = std::make_unique<Raw>();
        state.ResumeTiming();
        sqlite3_stmt* s = g_raw->Prepare("INSERT INTO t(k, v) VALUES(?1, ?2)");
        for (int i = 0; i < n; ++i) {
            std::string k = Key(i);
            sqlite3_bind_blob(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(s, 2, kPayload.data(), static_cast<int>(kPayload.size()), SQLITE_STATIC);
            if (sqlite3_step(s) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void LayerRead(benchmark::State& state)
{
    if (!g_layer) {
        state.SkipWithError("run the write benchmarks first");
        return;
    }
    const int n = Records();
    CString p;
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            if (!g_layer->tbl->Read(Key(i).c_str(), &p, 0, FALSE))
                state.SkipWithError("read failed");
    state.SetItemsProcessed(state.iterations() * n);
}

void RawRead(benchmark::State& state)
{
    if (!g_raw) {
        state.SkipWithError("run the write benchmarks first");
        return;
    }
    const int n = Records();
    sqlite3_stmt* s = g_raw->Prepare("SELECT v FROM t WHERE k = ?1");
    std::string p;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            std::string k = Key(i);
            sqlite3_bind_blob(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) != SQLITE_ROW)
                state.SkipWithError("read failed");
            p.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            sqlite3_reset(s);
        }
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations() * n);
}

void LayerWalk(benchmark::State& state)
{
    if (!g_layer) {
        state.SkipWithError("run the write benchmarks first");
        return;
    }
    const int n = Records();
    for (auto _ : state) {
        CQrvDCursor c(g_layer->tbl, 0, TRUE);
        CString p;
        int seen = 0;
        for (BOOL more = c.First("1-", &p, FALSE); more; more = c.Next(&p, FALSE))
            ++seen;
        if (seen != n)
            state.SkipWithError("walk missed records");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void RawWalk(benchmark::State& state)
{
    if (!g_raw) {
        state.SkipWithError("run the write benchmarks first");
        return;
    }
    const int n = Records();
    // The prefix as a key range: "1-" up to the next text after every key that begins with it.
    sqlite3_stmt* s = g_raw->Prepare("SELECT k, v FROM t WHERE k >= CAST('1-' AS BLOB) AND k < CAST('1.' AS BLOB) ORDER BY k");
    std::string p;
    for (auto _ : state) {
        int seen = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            p.assign(static_cast<const char*>(sqlite3_column_blob(s, 1)), static_cast<size_t>(sqlite3_column_bytes(s, 1)));
            ++seen;
        }
        sqlite3_reset(s);
        if (seen != n)
            state.SkipWithError("walk missed records");
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations() * n);
}

// One file for the walk against a range query: a table of VT_BENCH_WALK records (10,000) under
// the prefix "1-" and as many under "2-", walked through CQrvDCursor by the layer and read by
// one prepared range query (k >= ? AND k < ?) over the same rows of the same file, through a
// connection of the benchmark's own.
struct OneFile {
    Layer layer;
    sqlite3* db = nullptr;
    sqlite3_stmt* range = nullptr;
    std::string error;
    int walked = EnvInt("VT_BENCH_WALK", 10000);
    OneFile()
    {
        CQrvDBaseWork work(layer.db.get());
        for (int prefix = 1; prefix <= 2; ++prefix)
            for (int i = 0; i < walked; ++i) {
                char key[32];
                std::snprintf(key, sizeof key, "%d-%d", prefix, i);
                if (!layer.tbl->Write(key, "", kPayload.c_str()))
                    error = "write failed";
            }
        if (!work.Commit())
            error = "commit failed";
        const std::string path = (layer.folder.path / "bench.qrvprj").string();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            error = "the file does not open in SQLite";
            return;
        }
        // The table's rows: the one member table of the file.
        sqlite3_stmt* member = nullptr;
        std::string table;
        if (sqlite3_prepare_v2(db, "SELECT id FROM vt_member", -1, &member, nullptr) == SQLITE_OK &&
            sqlite3_step(member) == SQLITE_ROW)
            table.append("m").append(std::to_string(sqlite3_column_int64(member, 0)));
        if (sqlite3_step(member) != SQLITE_DONE)
            table.clear();
        sqlite3_finalize(member);
        const std::string sql = "SELECT rec FROM " + table + " WHERE k0 >= ?1 AND k0 < ?2 ORDER BY k0";
        if (table.empty() || sqlite3_prepare_v2(db, sql.c_str(), -1, &range, nullptr) != SQLITE_OK)
            error = "no member table to query";
    }
    ~OneFile()
    {
        sqlite3_finalize(range);
        sqlite3_close(db);
    }
};
std::unique_ptr<OneFile> g_oneFile;

OneFile* OneFileGet(benchmark::State& state)
{
    if (!g_oneFile)
        g_oneFile = std::make_unique<OneFile>();
    if (!g_oneFile->error.empty()) {
        state.SkipWithError(g_oneFile->error.c_str());
        return nullptr;
    }
    return g_oneFile.get();
}

void CursorWalkOneFile(benchmark::State& state)
{
    OneFile* f = OneFileGet(state);
    if (!f)
        return;
    for (auto _ : state) {
        CQrvDCursor c(f->layer.tbl, 0, TRUE);
        CString p;
        int seen = 0;
        for (BOOL more = c.First("1-", &p, FALSE); more; more = c.Next(&p, FALSE))
            seen += p.GetLength() == static_cast<int>(kPayload.size());
        if (seen != f->walked || c.Failed()) {
            state.SkipWithError("walk missed records");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * f->walked);
}

void RangeQueryOneFile(benchmark::State& state)
{
    OneFile* f = OneFileGet(state);
    if (!f)
        return;
    std::string p;
    for (auto _ : state) {
        sqlite3_bind_blob(f->range, 1, "1-", 2, SQLITE_STATIC);
        sqlite3_bind_blob(f->range, 2, "1.", 2, SQLITE_STATIC);
        int seen = 0, rc;
        while ((rc = sqlite3_step(f->range)) == SQLITE_ROW) {
            p.assign(static_cast<const char*>(sqlite3_column_blob(f->range, 0)),
                     static_cast<size_t>(sqlite3_column_bytes(f->range, 0)));
            ++seen;
        }
        sqlite3_reset(f->range);
        if (rc != SQLITE_DONE || seen != f->walked) {
            state.SkipWithError("range query missed records");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * f->walked);
}

// The project database: the process-wide object over a file named in the preferences.
struct Project {
    Folder folder;
    std::string path = (folder.path / "bench.qrvprj").string();
    HINSTANCE module = nullptr;
    Project()
    {
        setenv("VELLUMTIDE_REGISTRY", (folder.path / "registry").c_str(), 1);
        std::string error;
        module = vt::win32::LoadResourceModuleFromText(
            "STRINGTABLE\nBEGIN\n    33100 \"Software\\\\QRV\\\\LUMO\\\\Preferences\"\nEND\n", "prefs.rc", "", &error);
        AfxSetResourceHandle(module);
        // The file is made first, so that opening it asks nothing.
        CQrvDCvtBaseProj converter;
        delete converter.DBaseOpen(path.c_str(), kProjDBaseVersion);
        PrefsGet()->Write(kPrefDBaseProject, path.c_str());
    }
    ~Project()
    {
        ProjDBaseFree();
        PrefsFree();
        if (module)
            FreeResourceModule(module);
    }
};

constexpr int kPagesPerSheet = 100;

// Sheets of 100 pages, each page with a GUID and a few values; every tenth page has an
// entity assignment. All of it as one piece of bulk work.
bool ProjectBuild(int pages)
{
    CQrvDBaseProj* db = ProjDBaseGet();
    if (!db->IsOpen())
        return false;
    CQrvDBaseWork work(db->DBaseGet());
    bool ok = true;
    for (int s = 0; s * kPagesPerSheet < pages; ++s) {
        CQrvSheet sheet;
        sheet.SheetDBID.Format("1-%d", s);
        sheet.SheetID.Format("S%d", s);
        sheet.PageLast = kPagesPerSheet;
        ok = db->SheetPut(&sheet) && ok;
        for (int p = 1; p <= kPagesPerSheet && s * kPagesPerSheet + p <= pages; ++p) {
            CQrvSheetPage page;
            CString id;
            id.Format("1-%d-%d", s, p);
            page.PageDBIDSet(id);
            page.PageGUID.Format("%08d-2222-3333-4444-555555555555", s * kPagesPerSheet + p);
            for (const char* def : {"Width", "Height", "Material"}) {
                CQrvPropVal* v = page.PropValGetAdd(def, TRUE);
                v->Value.Format("%s of %d", def, p);
            }
            ok = db->PagePut(&page) && ok;
            if (p % 10 == 0) {
                CQrvEntityAsn asn;
                asn.DwgDBID = "1-900";
                asn.EntInstID.Format("E%d", s * kPagesPerSheet + p);
                asn.PageSet(id);
                ok = db->EntityAsnPut(&asn) && ok;
            }
        }
    }
    return work.Commit() && ok;
}

double ProcessCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double SystemCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) * 1e-6;
}

// Resident memory of the process in bytes (what it holds of the system's memory).
double Resident()
{
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

long PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// Where a load's CPU time went: in the kernel (reading the file and, on the first load of a
// process, taking the memory the pages need from the system), and freeing the pages; the
// page faults of the load, and the heap the loaded worksheets hold before they are freed.
struct LoadParts {
    std::vector<double> system, freeing;  // seconds per load, in the order run
    std::vector<long> faults;             // page faults per load
    std::vector<double> heap;             // bytes of the C library's heap the loaded worksheets hold
    std::vector<double> resident;         // growth of resident memory while loading
};
std::map<int, LoadParts> g_loadParts;  // by pages

// Opens the project and loads every page of every worksheet, then frees them; answers the
// pages loaded.
int ProjectLoad(LoadParts* parts)
{
    const double system = SystemCpu();
    const long faults = PageFaults();
    ProjDBaseFree();
    CQrvDBaseProj* db = ProjDBaseGet();
    const size_t heapBefore = mallinfo2().uordblks;
    const double residentBefore = Resident();
    CTypedPtrArray<CPtrArray, CQrvSheet*> sheets;
    db->SheetListGet("1", sheets);
    int pages = 0;
    for (INT_PTR i = 0; i < sheets.GetSize(); ++i) {
        db->SheetPagesLoad(sheets[i]);
        pages += sheets[i]->PageCount();
    }
    const size_t heapLoaded = mallinfo2().uordblks;
    const double residentLoaded = Resident();
    const double freeing = ProcessCpu();
    SheetArrayFree(sheets);
    if (parts) {
        parts->freeing.push_back(ProcessCpu() - freeing);
        parts->system.push_back(SystemCpu() - system);
        parts->faults.push_back(PageFaults() - faults);
        parts->heap.push_back(static_cast<double>(heapLoaded) - static_cast<double>(heapBefore));
        parts->resident.push_back(residentLoaded - residentBefore);
    }
    return pages;
}

std::map<int, std::unique_ptr<Project>> g_projects;

void ProjectBuildBench(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        g_projects.clear();
        auto project = std::make_unique<Project>();
        state.ResumeTiming();
        if (!ProjectBuild(pages))
            state.SkipWithError("build failed");
        state.PauseTiming();
        ProjDBaseFree();
        g_projects[pages] = std::move(project);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pages);
}

void ProjectLoadBench(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    for (auto _ : state)
        if (ProjectLoad(&g_loadParts[pages]) != pages)
            state.SkipWithError("pages missing");
    state.SetItemsProcessed(state.iterations() * pages);
    ProjDBaseFree();
}

struct Times {
    std::vector<double> real, cpu;  // seconds per item
};
std::map<std::string, Times> g_times;  // by benchmark family

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Keeps each run's time per item for the medians and ratios printed at the end.
class TimeKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) {
                failed = true;
                continue;
            }
            auto items = r.counters.find("items_per_second");
            if (items == r.counters.end() || items->second.value <= 0)
                continue;
            double perItem = r.GetAdjustedRealTime() / 1e9 * 1.0;  // ns (Unit kNanosecond)
            double n = items->second.value * r.GetAdjustedRealTime() / 1e9;
            std::string family = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            g_times[family].real.push_back(r.GetAdjustedRealTime() / 1e9 / n);
            g_times[family].cpu.push_back(r.GetAdjustedCPUTime() / 1e9 / n);
            (void)perItem;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false; // a measured piece of work failed: the program fails
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int rounds = EnvInt("VT_BENCH_ROUNDS", 3);
    // Interleaved rounds: each pair of layer and baseline runs back to back, round after round.
    for (int r = 0; r < rounds; ++r) {
        benchmark::RegisterBenchmark("LayerWrite", LayerWrite)->Iterations(1)->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark("RawWrite", RawWrite)->Iterations(1)->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark("LayerWalk", LayerWalk)->Iterations(1)->Unit(benchmark::kNanosecond)->UseRealTime();
        benchmark::RegisterBenchmark("RawWalk", RawWalk)->Iterations(1)->Unit(benchmark::kNanosecond)->UseRealTime();
        benchmark::RegisterBenchmark("LayerRead", LayerRead)->Iterations(1)->Unit(benchmark::kNanosecond)->UseRealTime();
        benchmark::RegisterBenchmark("RawRead", RawRead)->Iterations(1)->Unit(benchmark::kNanosecond)->UseRealTime();
        benchmark::RegisterBenchmark("CursorWalkOneFile", CursorWalkOneFile)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("RangeQueryOneFile", RangeQueryOneFile)->Unit(benchmark::kMicrosecond);
    }
    const int most = EnvInt("VT_BENCH_PAGES", 100000);
    for (int pages = 1000; pages <= most; pages *= 10) {
        benchmark::RegisterBenchmark("ProjectBuild", ProjectBuildBench)->Arg(pages)->Iterations(1)->Unit(benchmark::kNanosecond)->UseRealTime();
        for (int r = 0; r <= rounds; ++r)
            benchmark::RegisterBenchmark("ProjectLoad", ProjectLoadBench)->Arg(pages)->Iterations(1)->Unit(benchmark::kNanosecond)->UseRealTime();
    }
    TimeKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_layer.reset();
    g_raw.reset();
    g_oneFile.reset();
    g_projects.clear();
    CQrvDBaseEngineClose();

    std::printf("\nMedians of %d interleaved rounds, %d records; time per record (us); ratio layer/raw\n", rounds,
                Records());
    auto row = [](const char* work, const char* layer, const char* raw, bool cpu, const char* goal) {
        const Times& l = g_times[layer];
        const Times& b = g_times[raw];
        double a = Median(cpu ? l.cpu : l.real) * 1e6, z = Median(cpu ? b.cpu : b.real) * 1e6;
        std::printf("%-26s %10.3f %10.3f %8.2fx   (goal %s)\n", work, a, z, z > 0 ? a / z : 0.0, goal);
    };
    std::printf("%-26s %10s %10s %9s\n", "work", "layer", "raw", "ratio");
    row("prefix walk (real)", "LayerWalk", "RawWalk", false, "<= 1.5x");
    row("write (CPU, tmpfs)", "LayerWrite", "RawWrite", true, "<= 1.2x");
    row("exact read (real)", "LayerRead", "RawRead", false, "-");
    std::printf("%-26s %10.3f %10.3f %8.2fx   (goal <= 1.3x; %d records, one file, cursor vs one range query)\n",
                "prefix walk, 1 file (CPU)", Median(g_times["CursorWalkOneFile"].cpu) * 1e6,
                Median(g_times["RangeQueryOneFile"].cpu) * 1e6,
                Median(g_times["RangeQueryOneFile"].cpu) > 0
                    ? Median(g_times["CursorWalkOneFile"].cpu) / Median(g_times["RangeQueryOneFile"].cpu)
                    : 0.0,
                EnvInt("VT_BENCH_WALK", 10000));
    std::printf("\nProject of sheets of %d pages, built as one piece of work, then opened and loaded whole\n",
                kPagesPerSheet);
    std::printf("(load: opening, SheetListGet, SheetPagesLoad of every worksheet, freeing. The first load of each\n"
                " size grows the heap: the kernel hands out and zeroes the memory of every page, which later loads\n"
                " reuse; medians of the %d loads after it. faults: page faults of the load; heap B/pg: bytes of the\n"
                " C library's heap the loaded worksheets hold, per page; RSS B/pg: growth of resident memory)\n",
                rounds);
    std::printf("%8s %8s %8s | %8s %8s %9s %8s %8s %8s %8s | %8s %8s %9s %8s %8s\n", "pages", "build s",
                "us/page", "1st s", "1st CPU", "CPU us/pg", "of it sys", "faults", "heap B/pg", "RSS B/pg", "later s",
                "CPU s", "CPU us/pg", "freeing", "faults");
    for (int pages = 1000; pages <= most; pages *= 10) {
        const Times& b = g_times["ProjectBuild/" + std::to_string(pages)];
        Times l = g_times["ProjectLoad/" + std::to_string(pages)];
        LoadParts parts = g_loadParts[pages];
        if (l.real.empty() || parts.system.empty())
            continue;
        double bp = Median(b.real);
        double fr = l.real.front(), fc = l.cpu.front(), fs = parts.system.front();
        double ff = static_cast<double>(parts.faults.front()), fh = parts.heap.front() / pages;
        double fm = parts.resident.front() / pages;
        if (l.real.size() > 1) {
            l.real.erase(l.real.begin());
            l.cpu.erase(l.cpu.begin());
            parts.freeing.erase(parts.freeing.begin());
            parts.faults.erase(parts.faults.begin());
        }
        std::vector<double> laterFaults(parts.faults.begin(), parts.faults.end());
        double lp = Median(l.real), lc = Median(l.cpu);
        std::printf("%8d %8.3f %8.2f | %8.3f %8.3f %9.2f %8.3f %8.0f %8.0f %8.0f | %8.3f %8.3f %9.2f %8.3f %8.0f\n",
                    pages, bp * pages, bp * 1e6, fr * pages, fc * pages, fc * 1e6, fs, ff, fh, fm, lp * pages,
                    lc * pages, lc * 1e6, Median(parts.freeing), Median(laterFaults));
    }
    if (reporter.failed)
        std::printf("\nA measured piece of work failed (see above): no figure of it is printed.\n");
    return reporter.failed ? 1 : 0;
}
