// CKeynoteDb_bench.cpp: loading a standard keynote file of 20,000 keynotes over 49 divisions
// with CKeynoteDb::Load (49 queries through the data-access objects), against one plain libmdb
// scan of the same table in the same run; and filling Notarbor's keynote tree from the same file
// (LoadTree, with a mapping test per keynote) against CKeynoteDb::Load, and from a file whose
// 20,000 rows all sit in one section of one division (sorted insertion among 19,998 siblings).
// Prints the ratios. The whole program runs on one processor (the one it starts on), and so does
// the reading child the data-access layer starts for the file: the load and the scan are timed
// by the wall clock, so that the load counts the child's work as well as its own. Unless told
// otherwise, every benchmark is repeated 9 times in turns with the others (the ratios are of
// their medians).
#include "keynotes/CKeynoteDb.h"
#include "keynotes/CNotarbor.h"
#include "platform/host/Host.h"
#include "platform/host/aced.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "plugin/CRegVal.h"

#include "platform/ado/tests/fixtures/JetFixtureWriter.h"
#include "testing/BenchTimes.h"

#include <benchmark/benchmark.h>
#include <mdbtools.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vt::ado::fixtures;

const std::string& FixturePath()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "vt-keynote-bench.mdb").string();
        JetTable t{"KEYNOTES",
                   {{"ID", JetType::AutoNumber},
                    {"DIV", JetType::Text, 2},
                    {"MFORMAT", JetType::Text, 30},
                    {"ROOT", JetType::Bool},
                    {"NODE", JetType::Bool},
                    {"TITLE", JetType::Memo}},
                   {}};
        for (int i = 0; i < 20000; ++i) {
            int division = 1 + (i * 31) % 49; // divisions interleaved, keys out of order
            char key[32];
            std::snprintf(key, sizeof key, "%02d %02d %02d.%c", division, (i * 7) % 100, i % 100, 'A' + i % 26);
            char div[4];
            std::snprintf(div, sizeof div, "%02d", division);
            t.rows.push_back({std::nullopt, std::string(div), std::string(key), i % 400 == 0 ? "1" : "0",
                              i % 50 == 0 ? "1" : "0", "Keynote text number " + std::to_string(i) + " - as an office writes it"});
        }
        std::string error = WriteJetDatabase(p, {t});
        if (!error.empty())
            std::fprintf(stderr, "fixture: %s\n", error.c_str());
        return p;
    }();
    return path;
}

std::string WindowsFixturePath()
{
    std::string path = "Z:" + FixturePath();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void BM_KeynoteLoad(benchmark::State& state)
{
    const std::string path = WindowsFixturePath();
    for (auto _ : state) {
        CKeynoteDb db(path.c_str());
        if (!db.Open(true)) {
            state.SkipWithError("open failed");
            return;
        }
        int n = db.Load();
        if (n != 20000) {
            state.SkipWithError("wrong count");
            return;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_KeynoteLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainLibmdbScan(benchmark::State& state)
{
    for (auto _ : state) {
        MdbHandle* mdb = mdb_open(FixturePath().c_str(), MDB_NOFLAGS);
        if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE)) {
            state.SkipWithError("libmdb did not open the file");
            if (mdb)
                mdb_close(mdb);
            return;
        }
        MdbTableDef* table = mdb_read_table_by_name(mdb, const_cast<gchar*>("KEYNOTES"), MDB_TABLE);
        if (!table || !mdb_read_columns(table)) {
            state.SkipWithError("libmdb found no table");
            mdb_close(mdb);
            return;
        }
        std::vector<std::vector<char>> bound(table->num_cols, std::vector<char>(MDB_BIND_SIZE + 1));
        for (unsigned i = 0; i < table->num_cols; ++i)
            mdb_bind_column(table, static_cast<int>(i) + 1, bound[i].data(), nullptr);
        mdb_rewind_table(table);
        long rows = 0;
        while (mdb_fetch_row(table))
            ++rows;
        benchmark::DoNotOptimize(rows);
        mdb_free_tabledef(table);
        mdb_close(mdb);
        if (rows != 20000) {
            state.SkipWithError("wrong count");
            return;
        }
    }
}
BENCHMARK(BM_PlainLibmdbScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plug-in's mapping test as Notarbor calls it: one in seven keynotes is not mapped.
std::set<std::string>& Unmapped()
{
    static std::set<std::string> keys;
    return keys;
}

int MappingTest(const char* key)
{
    return Unmapped().count(key) ? 0 : 1;
}

std::string OneSectionFile()
{
    return (std::filesystem::temp_directory_path() / "vt-keynote-bench-one.mdb").string();
}

// A standard file of one division: its heading, one section, and 19,998 keynotes in it.
std::string OneSectionPath()
{
    static const std::string path = [] {
        std::string p = OneSectionFile();
        JetTable t{"KEYNOTES",
                   {{"ID", JetType::AutoNumber},
                    {"DIV", JetType::Text, 2},
                    {"MFORMAT", JetType::Text, 30},
                    {"ROOT", JetType::Bool},
                    {"NODE", JetType::Bool},
                    {"TITLE", JetType::Memo}},
                   {}};
        t.rows.push_back({std::nullopt, std::string("01"), std::string("01 00 00"), "1", "0", "DIVISION"});
        t.rows.push_back({std::nullopt, std::string("01"), std::string("01 00 01"), "0", "1", "SECTION"});
        for (int i = 0; i < 19998; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "01 10 %05d.%c", (i * 7919) % 19998, 'A' + i % 26);
            t.rows.push_back({std::nullopt, std::string("01"), std::string(key), "0", "0", "Keynote " + std::to_string(i)});
        }
        std::string error = WriteJetDatabase(p, {t});
        if (!error.empty())
            std::fprintf(stderr, "fixture: %s\n", error.c_str());
        std::string w = "Z:" + p;
        for (char& c : w)
            if (c == '/')
                c = '\\';
        return w;
    }();
    return path;
}

void BM_NotarborLoadTree(benchmark::State& state)
{
    // The host's frame with the keynote window docked in it, over the bench's own registry.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "vt-notarbor-bench";
    std::filesystem::create_directories(home / "registry");
    ::setenv("VELLUMTIDE_REGISTRY", (home / "registry").c_str(), 1);
    ::setenv("VELLUMTIDE_HOME", home.c_str(), 1);
    const std::string file = state.range(0) ? OneSectionPath() : WindowsFixturePath();
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", file.c_str(), 0, TRUE);
    vt::host::Host host;
    vt::host::HostOptions options;
    if (!host.start(options)) {
        state.SkipWithError("host did not start");
        return;
    }
    HINSTANCE resources = LoadResourceModule(VT_NOTARBOR_RC);
    AfxSetResourceHandle(resources);
    auto window = std::make_unique<CNotarbor>();
    window->m_hResource = resources;
    if (!window->Create(acedGetAcadFrame(), IDD_NOTARBOR, 0x60000F04u, 59425)) {
        state.SkipWithError("no keynote window");
        return;
    }
    // The window's content (the tree control) is set up when its posted initialisation runs.
    vt::win32::test::PumpMessages();
    g_pfnNotarborMappingTest = &MappingTest;
    for (int i = 0; i < 20000; i += 7) {
        int division = 1 + (i * 31) % 49;
        char key[32];
        std::snprintf(key, sizeof key, "%02d %02d %02d.%c", division, (i * 7) % 100, i % 100, 'A' + i % 26);
        Unmapped().insert(key);
    }
    for (auto _ : state) {
        if (!window->LoadTree()) {
            state.SkipWithError("LoadTree failed");
            break;
        }
        if (window->m_tree.GetCount() != 20000) {
            state.SkipWithError("wrong count");
            break;
        }
    }
    g_pfnNotarborMappingTest = nullptr;
    window.reset();
    host.stop();
    FreeResourceModule(resources);
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_NotarborLoadTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class RatioReporter : public vt::testing::BenchTimes {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double load = ms("BM_KeynoteLoad"), scan = ms("BM_PlainLibmdbScan"), tree = ms("BM_NotarborLoadTree/0"),
               oneSection = ms("BM_NotarborLoadTree/1");
        std::printf("\nCKeynoteDb::Load of 20,000 keynotes over 49 divisions, wall time with its reading child on the "
                    "same processor: %.1f ms; one plain libmdb scan: %.1f ms; ratio %.2f (goal <= 2.0)\n",
                    load, scan, scan > 0 ? load / scan : 0.0);
        std::printf("CNotarbor::LoadTree of the same file with the mapping test per keynote: %.1f ms; "
                    "ratio to CKeynoteDb::Load %.2f\n",
                    tree, load > 0 ? tree / load : 0.0);
        std::printf("CNotarbor::LoadTree of 20,000 rows in one section: %.1f ms; ratio to the spread file %.2f\n",
                    oneSection, tree > 0 ? oneSection / tree : 0.0);
        std::filesystem::remove(FixturePath());
        std::filesystem::remove(OneSectionFile());
    }
};

} // namespace

int main(int argc, char** argv)
{
#ifdef VT_JET_READER_PROGRAM
    ::setenv("VELLUMTIDE_JET_READER", VT_JET_READER_PROGRAM, 0); // as a program finds it beside itself
#endif
    if (!vt::testing::InitializeInterleaved(argc, argv, 9))
        return 1;
    // One processor for the program and the children it starts (they inherit it).
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu >= 0 ? cpu : 0, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        std::fprintf(stderr, "could not keep the program on one processor: the load's child may run beside it\n");
    else
        std::printf("program and reading child on processor %d\n", cpu >= 0 ? cpu : 0);
    FixturePath();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
