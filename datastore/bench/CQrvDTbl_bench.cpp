// CQrvDTbl_bench.cpp: writes, exact reads and a prefix-cursor walk of 100,000 records through
// CQrvDTbl, beside the same work done on raw SQLite with the same durability (write-ahead log,
// full sync, one commit per write); prints records per second for each and the ratio.
//
// The baseline talks to SQLite directly, which the product's code never does: it is the
// yardstick the engine stand-in is measured against. VT_BENCH_RECORDS sets the record count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDTbl.h"

namespace {

int Records()
{
    const char* env = std::getenv("VT_BENCH_RECORDS");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 100000;
}

std::string Key(int i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "1-%d", i);
    return buf;
}

// One line of object text, about the size of a page record.
const std::string kPayload = "{PageDBID=\"1-2-3\" PageNum=\"A-101\" Values=(\"Width\" \"3'-0\\\"\" \"Height\" \"7'-0\\\"\" "
                             "\"Material\" \"Hollow metal\" \"Finish\" \"Painted\")}";

struct Folder {
    std::filesystem::path path;
    Folder()
    {
        path = std::filesystem::temp_directory_path() / ("vt-bench-" + std::to_string(std::rand()) + "-" +
                                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

std::map<std::string, double> g_rate;  // records per second by benchmark name

void Report(benchmark::State& state, const char* name, int n)
{
    state.counters["records/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(n);
    (void)name;
}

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

std::unique_ptr<Layer> g_layer;
std::unique_ptr<Raw> g_raw;

void LayerWrite(benchmark::State& state)
{
    const int n = Records();
    for (auto _ : state) {
        g_layer = std::make_unique<Layer>();
        for (int i = 0; i < n; ++i)
            if (!g_layer->tbl->Write(Key(i).c_str(), "", kPayload.c_str()))
                state.SkipWithError("write failed");
    }
    Report(state, "write", n);
}

void RawWrite(benchmark::State& state)
{
    const int n = Records();
    for (auto _ : state) {
        g_raw = std::make_unique<Raw>();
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
    Report(state, "write", n);
}

void LayerRead(benchmark::State& state)
{
    const int n = Records();
    CString p;
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            if (!g_layer->tbl->Read(Key(i).c_str(), &p, 0, FALSE))
                state.SkipWithError("read failed");
    Report(state, "read", n);
}

void RawRead(benchmark::State& state)
{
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
    Report(state, "read", n);
}

void LayerWalk(benchmark::State& state)
{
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
    Report(state, "walk", n);
}

void RawWalk(benchmark::State& state)
{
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
    Report(state, "walk", n);
}

// The same walk on raw SQLite one statement per step, as an engine call that seeks past the
// last key does: this shows what a separate read per step costs by itself.
void RawWalkStep(benchmark::State& state)
{
    const int n = Records();
    sqlite3_stmt* s = g_raw->Prepare("SELECT k, v FROM t WHERE k > ?1 ORDER BY k LIMIT 1");
    std::string p;
    for (auto _ : state) {
        int seen = 0;
        std::string last = "1-";
        for (;;) {
            sqlite3_bind_blob(s, 1, last.data(), static_cast<int>(last.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) != SQLITE_ROW)
                break;
            last.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            p.assign(static_cast<const char*>(sqlite3_column_blob(s, 1)), static_cast<size_t>(sqlite3_column_bytes(s, 1)));
            sqlite3_reset(s);
            if (last.compare(0, 2, "1-") != 0)
                break;
            ++seen;
        }
        sqlite3_reset(s);
        if (seen != n)
            state.SkipWithError("walk missed records");
    }
    sqlite3_finalize(s);
    Report(state, "walk", n);
}

// Keeps each benchmark's records per second for the ratios printed at the end.
class RateKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("records/s");
            if (it != r.counters.end())
                g_rate[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(LayerWrite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawWrite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LayerRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LayerWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawWalkStep)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_layer.reset();
    g_raw.reset();
    CQrvDBaseEngineClose();
    std::printf("\n%-6s %16s %16s %8s   (%d records)\n", "work", "CQrvDTbl rec/s", "raw SQLite rec/s", "ratio",
                Records());
    for (const char* w : {"Write", "Read", "Walk"}) {
        double layer = g_rate[std::string("Layer") + w + "/iterations:1/real_time"];
        double raw = g_rate[std::string("Raw") + w + "/iterations:1/real_time"];
        std::printf("%-6s %16.0f %16.0f %8.2f\n", w, layer, raw, raw > 0 ? layer / raw : 0.0);
    }
    double layer = g_rate["LayerWalk/iterations:1/real_time"];
    double step = g_rate["RawWalkStep/iterations:1/real_time"];
    std::printf("%-6s %16.0f %16.0f %8.2f   (raw SQLite with one statement per step)\n", "Walk", layer, step,
                step > 0 ? layer / step : 0.0);
    return 0;
}
