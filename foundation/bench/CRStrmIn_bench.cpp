// CRStrmIn_bench.cpp: reading speed of the object stream readers. A generated export-layout
// file (VT_BENCH_MB megabytes, 32 by default) is read through CRStrmTxtIn, and the same records
// in their one-line database form through CRStrmStrIn, each paired with its baseline, the C
// library's fgets over the same lines (the file, touching each line's bytes; a file of the
// one-line records, one per line, only counting the lines):
// every iteration runs a pass of the baseline and then one of the reader, so that both see the
// same load on the machine. VT_BENCH_ROUNDS rounds (5). The text-mode line reader alone (no
// tokenizing) is measured too. Prints the median MB/s of each and the median and the range over
// the rounds of the readers' speed as a share of fgets, by CPU time and by wall time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/CRKeyword.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "foundation/CRStrmTxtIn.h"
#include "foundation/CRStrmTxtOut.h"
#include "platform/win32/textmode.h"

namespace {

const CRKeyword kNames[] = {
    {1, "Page"}, {2, "PageID"}, {3, "Name"}, {4, "Width"}, {5, "Height"}, {6, "Kind"},
    {7, "Props"}, {8, "Prop"}, {9, "Value"}, {10, "Version"}, {11, "Flags"}, {0, nullptr},
};

// Writes one page record with a handful of nested properties.
void WriteRecord(CRStrmOut& out, int n)
{
    char buf[96];
    out.BeginObject("Page");
    std::snprintf(buf, sizeof buf, "12-%d-%d", n / 100, n % 100);
    out.WriteString("PageID", buf);
    std::snprintf(buf, sizeof buf, "Door %d \"main\" entry", n);
    out.WriteString("Name", buf);
    out.WriteInt("Width", 30 + n % 12);
    out.WriteDouble("Height", 84.5 + (n % 7) * 0.25, 6);
    out.WriteIdent("Kind", (n & 1) ? "Door" : "Window");
    out.WriteRaw("Flags", "a b (c d)");
    out.BeginObject("Props");
    for (int p = 0; p < 4; ++p) {
        out.BeginObject("Prop");
        std::snprintf(buf, sizeof buf, "Finish %d", p);
        out.WriteString("Name", buf);
        std::snprintf(buf, sizeof buf, "Satin chrome, brushed\t%d/%d", n, p);
        out.WriteString("Value", buf);
        out.WriteInt("Version", p + 1);
        out.EndObject();
    }
    out.EndObject();
    out.EndObject();
}

struct Data {
    std::string path;
    std::string linesPath;  // the one-line records, one per line
    size_t fileBytes = 0;
    std::vector<std::string> records; // one-line form
    size_t recordBytes = 0;
};

Data& GetData()
{
    static Data data = [] {
        Data d;
        size_t mb = 32;
        if (const char* env = std::getenv("VT_BENCH_MB"))
            mb = static_cast<size_t>(std::strtoul(env, nullptr, 10));
        const size_t target = (mb ? mb : 1) * 1000 * 1000;
        d.path = (std::filesystem::temp_directory_path() / "vt_crstrmin_bench.qrvexp").string();
        CRStrmTxtOut out;
        if (!out.Open(d.path.c_str())) {
            std::fprintf(stderr, "cannot write %s\n", d.path.c_str());
            std::exit(1);
        }
        CRStrmStrOut line;
        for (int n = 0; d.fileBytes < target; ++n) {
            WriteRecord(out, n);
            line.Reset();
            WriteRecord(line, n);
            d.records.emplace_back(line.GetText());
            d.recordBytes += d.records.back().size();
            if ((n & 1023) == 0) {
                out.Close();
                d.fileBytes = static_cast<size_t>(std::filesystem::file_size(d.path));
            }
        }
        out.Close();
        out.CloseFile();
        d.fileBytes = static_cast<size_t>(std::filesystem::file_size(d.path));
        d.linesPath = d.path + ".lines";
        if (FILE* f = std::fopen(d.linesPath.c_str(), "wb")) {
            for (const std::string& r : d.records) {
                std::fwrite(r.data(), 1, r.size(), f);
                std::fputc('\n', f);
            }
            std::fclose(f);
        }
        return d;
    }();
    return data;
}

// Reads items the way a record reader does: name lookup, then a typed getter.
int64_t ReadItems(CRStrmIn& in)
{
    int64_t sum = 0;
    while (in.NextItem()) {
        const int key = in.MatchName(kNames);
        if (in.IsObject()) {
            sum += ReadItems(in);
            continue;
        }
        switch (key) {
        case 4:
        case 10: sum += in.GetInt(); break;
        case 5: sum += static_cast<int64_t>(in.GetDouble()); break;
        default: sum += in.GetString().GetLength(); break;
        }
    }
    return sum;
}

// One pass of the file reader over the file, and of the one-line reader over the records (not
// inlined, so that a profile can pick them out).
[[gnu::noinline]] int64_t ReadFile(const Data& d, benchmark::State& state)
{
    CRStrmTxtIn in;
    if (!in.Open(d.path.c_str()))
        state.SkipWithError("open failed");
    const int64_t sum = ReadItems(in);
    if (in.GetErrorCount())
        state.SkipWithError(in.GetErrorMessage(0));
    return sum;
}

[[gnu::noinline]] int64_t ReadRecords(const Data& d, benchmark::State& state)
{
    CRStrmStrIn in;
    int64_t sum = 0;
    for (const std::string& r : d.records)
        sum += ReadItems(*in.SetText(r.c_str()));
    if (in.GetErrorCount())
        state.SkipWithError(in.GetErrorMessage(0));
    return sum;
}

// fgets over a file into a buffer large enough for every line, touching each line's bytes.
[[gnu::noinline]] size_t Fgets(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    static char line[1 << 16];
    size_t bytes = 0;
    while (std::fgets(line, sizeof line, f))
        bytes += std::strlen(line);
    std::fclose(f);
    return bytes;
}

// fgets over the file of the one-line records (the same bytes, a line break after each), only
// counting the lines.
[[gnu::noinline]] size_t FgetsLines(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    static char line[1 << 16];
    size_t lines = 0;
    while (std::fgets(line, sizeof line, f))
        ++lines;
    std::fclose(f);
    return lines;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A reader and its baseline over the same bytes, one pass of each back to back in every
// iteration, so that both see the same load on the machine; the times of each are summed over
// the round and reported as MB/s (10^6 bytes per second) of each and the reader's speed as a
// share of the baseline's, by CPU time and by wall time.
template <class Baseline, class Reader>
void Pair(benchmark::State& state, size_t bytes, Baseline baseline, Reader reader)
{
    double baseCpu = 0, baseWall = 0, readCpu = 0, readWall = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuSeconds(), w0 = WallSeconds();
        benchmark::DoNotOptimize(baseline());
        const double c1 = ThreadCpuSeconds(), w1 = WallSeconds();
        benchmark::DoNotOptimize(reader());
        const double c2 = ThreadCpuSeconds(), w2 = WallSeconds();
        baseCpu += c1 - c0;
        baseWall += w1 - w0;
        readCpu += c2 - c1;
        readWall += w2 - w1;
    }
    const double mb = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6;
    if (baseCpu <= 0 || readCpu <= 0 || baseWall <= 0 || readWall <= 0)
        return;
    state.counters["base_cpu_MBps"] = mb / baseCpu;
    state.counters["read_cpu_MBps"] = mb / readCpu;
    state.counters["base_wall_MBps"] = mb / baseWall;
    state.counters["read_wall_MBps"] = mb / readWall;
    state.counters["ratio_cpu"] = baseCpu / readCpu;
    state.counters["ratio_wall"] = baseWall / readWall;
}

void BM_FileReaderVsFgets(benchmark::State& state)
{
    const Data& d = GetData();
    Pair(state, d.fileBytes, [&] { return Fgets(d.path); }, [&] { return ReadFile(d, state); });
}

void BM_StringReaderVsFgets(benchmark::State& state)
{
    const Data& d = GetData();
    Pair(
        state, d.recordBytes,
        [&] {
            const size_t lines = FgetsLines(d.linesPath);
            if (lines != d.records.size())
                state.SkipWithError("fgets counted the wrong number of lines");
            return lines;
        },
        [&] { return ReadRecords(d, state); });
}

// The line reader of the file reader alone (no tokenizing).
void BM_PlainLineScan(benchmark::State& state)
{
    Data& d = GetData();
    for (auto _ : state) {
        auto file = vt::win32::TextFile::Open(d.path, vt::win32::TextFile::Mode::Read);
        if (!file)
            state.SkipWithError("open failed");
        size_t bytes = 0, length = 0;
        while (file->ReadLineInPlace(length))
            bytes += length;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.fileBytes));
}

// Console output plus a summary: for each pair, the median of its rounds' MB/s and ratios and
// the range of the ratios over the rounds; the plain line scan's median MB/s.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            failed = failed || r.error_occurred;
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::map<std::string, std::vector<double>>& byCounter = rounds[r.run_name.function_name];
            for (const auto& [key, counter] : r.counters)
                byCounter[key].push_back(counter.value);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nfile %.1f MB, one-line records %.1f MB; medians of %zu interleaved rounds\n",
                    GetData().fileBytes / 1e6, GetData().recordBytes / 1e6,
                    rounds["BM_FileReaderVsFgets"]["ratio_cpu"].size());
        std::printf("%-24s %12s %12s %12s %12s\n", "", "fgets CPU", "reader CPU", "fgets wall", "reader wall");
        for (const char* name : {"BM_FileReaderVsFgets", "BM_StringReaderVsFgets"}) {
            auto& c = rounds[name];
            std::printf("%-24s %12.1f %12.1f %12.1f %12.1f  (MB/s)\n", name, Median(c["base_cpu_MBps"]),
                        Median(c["read_cpu_MBps"]), Median(c["base_wall_MBps"]), Median(c["read_wall_MBps"]));
        }
        std::printf("%-24s %12.1f MB/s (CPU)\n", "BM_PlainLineScan", Median(rounds["BM_PlainLineScan"]["bytes_per_second"]) / 1e6);
        Ratio("CRStrmTxtIn against fgets over the same file: ", "BM_FileReaderVsFgets", "0.5");
        Ratio("CRStrmStrIn against fgets counting the same lines:", "BM_StringReaderVsFgets", "0.5");
        std::filesystem::remove(GetData().path);
        std::filesystem::remove(GetData().linesPath);
    }

private:
    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    void Ratio(const char* what, const char* pair, const char* goal)
    {
        auto& c = rounds[pair];
        const std::vector<double>& cpu = c["ratio_cpu"];
        const std::vector<double>& wall = c["ratio_wall"];
        std::printf("%s %.3f of its speed by CPU time, %.3f by wall time (goal >= %s)\n", what, Median(cpu),
                    Median(wall), goal);
        if (!cpu.empty() && !wall.empty())
            std::printf("    every round: %.3f-%.3f by CPU time, %.3f-%.3f by wall time\n",
                        *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()),
                        *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));
    }

    std::map<std::string, std::map<std::string, std::vector<double>>> rounds; // function, counter, rounds

public:
    bool failed = false; // a measured pass failed: the program fails
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GetData();
    int rounds = 5;
    if (const char* env = std::getenv("VT_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(env));
    for (int r = 0; r < rounds; ++r) {
        benchmark::RegisterBenchmark("BM_StringReaderVsFgets", BM_StringReaderVsFgets)->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark("BM_FileReaderVsFgets", BM_FileReaderVsFgets)->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark("BM_PlainLineScan", BM_PlainLineScan)->Unit(benchmark::kMillisecond)->MinTime(0.3);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
