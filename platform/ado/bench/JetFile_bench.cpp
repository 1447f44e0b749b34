// JetFile_bench.cpp: the memory a keynote file costs the program, per byte of the file, for a
// file that holds the keynote table beside a wide table (100 yes/no columns, 100,000 rows:
// 1.7 MB of file). Measured over opening the file and running a query, as the keynote reader
// does: the system's keynote query (which never names the wide table), and SELECT * of the
// wide table itself (every cell of it kept). The figures are the peak and the kept bytes the
// program allocates (operator new counted), against the file's size, the baseline of the same
// run; a benchmark fails above 8 bytes a file byte.
#include "platform/ado/JetFile.h"
#include "platform/ado/tests/fixtures/JetFixtureWriter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void Count(long long delta)
{
    const long long now = g_live.fetch_add(delta) + delta;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// Every allocation of the program counted by its usable size.
void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void operator delete(void* p) noexcept
{
    if (p) {
        Count(-static_cast<long long>(malloc_usable_size(p)));
        std::free(p);
    }
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

using namespace vt::ado::fixtures;

const double kMostPerFileByte = 8.0;
bool g_failed = false; // a benchmark failed: the program answers 1

void Fail(benchmark::State& state, const char* what, const std::string& detail = std::string())
{
    g_failed = true;
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    state.SkipWithError(what);
}

const std::string& FixturePath()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "vt-jet-wide-bench.mdb").string();
        JetTable keynotes{"KEYNOTES",
                          {{"ID", JetType::AutoNumber},
                           {"DIV", JetType::Text, 2},
                           {"MFORMAT", JetType::Text, 30},
                           {"ROOT", JetType::Bool},
                           {"NODE", JetType::Bool},
                           {"TITLE", JetType::Memo}},
                          {}};
        for (int i = 0; i < 200; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "01 %02d %02d", i / 10, i % 10);
            char title[32];
            std::snprintf(title, sizeof title, "Keynote %d", i);
            keynotes.rows.push_back({std::nullopt, std::string("01"), std::string(key), "0", "0", std::string(title)});
        }
        JetTable wide{"WIDE", {}, {}};
        for (int c = 0; c < 100; ++c) {
            char name[16];
            std::snprintf(name, sizeof name, "F%d", c);
            wide.columns.push_back({std::string(name), JetType::Bool});
        }
        wide.rows.reserve(100000);
        for (int r = 0; r < 100000; ++r) {
            JetRow row;
            row.reserve(100);
            for (int c = 0; c < 100; ++c)
                row.push_back((r + c) % 3 == 0 ? "1" : "0");
            wide.rows.push_back(std::move(row));
        }
        const std::string error = WriteJetDatabase(p, {keynotes, wide});
        if (!error.empty())
            std::fprintf(stderr, "fixture: %s\n", error.c_str());
        return p;
    }();
    return path;
}

// Opens the file, runs `sql` and keeps its result as a recordset keeps it; reports the peak and
// the kept bytes (while the file and the result are held) per byte of the file.
void MeasureQuery(benchmark::State& state, const char* name, const char* sql, size_t expectedRows)
{
    const std::string& path = FixturePath();
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double peak = 0, kept = 0;
    for (auto _ : state) {
        const long long before = g_live.load();
        g_peak.store(before);
        std::string why;
        std::unique_ptr<vt::ado::JetFile> file = vt::ado::JetFile::Open(path, why);
        if (!file) {
            Fail(state, "open failed:", why);
            return;
        }
        vt::ado::JetFailure failure;
        auto statement = vt::ado::JetParse(sql, failure);
        vt::ado::JetResult result;
        if (!statement || !vt::ado::JetRun(*statement, *file, result, failure)) {
            Fail(state, "query failed:", failure.description);
            return;
        }
        if (result.RowCount() != expectedRows) {
            Fail(state, "the query did not answer every row");
            return;
        }
        kept = static_cast<double>(g_live.load() - before);
        peak = static_cast<double>(g_peak.load() - before);
        benchmark::DoNotOptimize(result);
    }
    state.counters["file_bytes"] = fileBytes;
    state.counters["peak_bytes"] = peak;
    state.counters["kept_bytes"] = kept;
    state.counters["peak_per_file_byte"] = peak / fileBytes;
    state.counters["kept_per_file_byte"] = kept / fileBytes;
    std::printf("%s: file %.0f bytes; peak %.0f bytes (%.1fx the file), kept %.0f bytes (%.1fx)\n", name,
                fileBytes, peak, peak / fileBytes, kept, kept / fileBytes);
    if (peak / fileBytes > kMostPerFileByte)
        Fail(state, "the file costs more than 8 bytes of memory a byte of file");
}

void BM_KeynoteQueryBesideAWideTable(benchmark::State& state)
{
    MeasureQuery(state, "keynote query beside a wide table", "SELECT * FROM KEYNOTES WHERE DIV='01' ORDER BY MFORMAT", 200);
}
BENCHMARK(BM_KeynoteQueryBesideAWideTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WideTableWhole(benchmark::State& state)
{
    MeasureQuery(state, "the wide table whole", "SELECT * FROM WIDE", 100000);
}
BENCHMARK(BM_WideTableWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The reading program of this build (the bench does not sit beside it).
    ::setenv("VELLUMTIDE_JET_READER", VT_JET_READER_PROGRAM, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FixturePath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(FixturePath());
    // A benchmark that failed (above the limit, or its work failed) fails the program.
    return g_failed ? 1 : 0;
}
