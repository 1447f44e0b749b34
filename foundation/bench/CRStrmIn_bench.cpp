// CRStrmIn_bench.cpp: reading speed of the object stream readers. A generated export-layout
// file (VT_BENCH_MB megabytes, 32 by default) is read through CRStrmTxtIn, the same records
// in their one-line database form through CRStrmStrIn, and the same file bytes by a plain
// line scan (the text-mode line reader alone, no tokenizing), and the C library's fgets over the
// file and over a file of the one-line records (one per line) as the baselines, in
// VT_BENCH_ROUNDS interleaved rounds (5). Prints the median MB/s of each and the median and the
// range of the readers' per-round speed as a share of fgets over the same lines.
#include <benchmark/benchmark.h>

#include <algorithm>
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

void BM_FileReader(benchmark::State& state)
{
    Data& d = GetData();
    for (auto _ : state) {
        CRStrmTxtIn in;
        if (!in.Open(d.path.c_str()))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(ReadItems(in));
        if (in.GetErrorCount())
            state.SkipWithError(in.GetErrorMessage(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.fileBytes));
}

void BM_StringReader(benchmark::State& state)
{
    Data& d = GetData();
    for (auto _ : state) {
        CRStrmStrIn in;
        int64_t sum = 0;
        for (const std::string& r : d.records)
            sum += ReadItems(*in.SetText(r.c_str()));
        benchmark::DoNotOptimize(sum);
        if (in.GetErrorCount())
            state.SkipWithError(in.GetErrorMessage(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.recordBytes));
}

void BM_PlainLineScan(benchmark::State& state)
{
    Data& d = GetData();
    for (auto _ : state) {
        auto file = vt::win32::TextFile::Open(d.path, vt::win32::TextFile::Mode::Read);
        if (!file)
            state.SkipWithError("open failed");
        std::string line;
        size_t bytes = 0;
        while (file->ReadLine(line))
            bytes += line.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.fileBytes));
}

// fgets over a file into a buffer large enough for every line, touching each line's bytes.
size_t Fgets(const std::string& path)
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

void BM_FgetsFile(benchmark::State& state)
{
    Data& d = GetData();
    for (auto _ : state)
        benchmark::DoNotOptimize(Fgets(d.path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.fileBytes));
}

void BM_FgetsRecords(benchmark::State& state)
{
    Data& d = GetData();
    for (auto _ : state)
        benchmark::DoNotOptimize(Fgets(d.linesPath));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.recordBytes));
}

// Console output plus a summary. Each round runs every benchmark once, fgets right before the
// reader it is the baseline of, so that both see the same load on the machine; the summary
// gives each reader's speed as a share of fgets in its own round, the median over the rounds,
// by CPU time and by wall time, with the median MB/s (10^6 bytes per second) of each.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end() || r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            // bytes_per_second is by CPU time; the wall-clock rate follows from the two times.
            const double cpu = it->second.value / 1e6;
            const double real = r.real_accumulated_time > 0 ? cpu * r.cpu_accumulated_time / r.real_accumulated_time : 0;
            Rates& rates = byName[r.run_name.function_name];
            rates.cpu.push_back(cpu);
            rates.real.push_back(real);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nfile %.1f MB, one-line records %.1f MB; medians of %zu interleaved rounds\n",
                    GetData().fileBytes / 1e6, GetData().recordBytes / 1e6, byName["BM_FgetsFile"].cpu.size());
        std::printf("%-18s %12s %12s\n", "", "MB/s (CPU)", "MB/s (wall)");
        for (auto& [name, r] : byName)
            std::printf("%-18s %12.1f %12.1f\n", name.c_str(), Median(r.cpu), Median(r.real));
        Ratio("CRStrmTxtIn against fgets over the same file: ", "BM_FileReader", "BM_FgetsFile", "0.5");
        Ratio("CRStrmStrIn against fgets over the same lines:", "BM_StringReader", "BM_FgetsRecords", "0.33");
        std::filesystem::remove(GetData().path);
        std::filesystem::remove(GetData().linesPath);
    }

private:
    struct Rates {
        std::vector<double> cpu, real;
    };

    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    // The median of the per-round ratios of reader to baseline.
    void Ratio(const char* what, const char* reader, const char* baseline, const char* goal)
    {
        const Rates& a = byName[reader];
        const Rates& b = byName[baseline];
        std::vector<double> cpu, real;
        for (size_t i = 0; i < a.cpu.size() && i < b.cpu.size(); ++i) {
            cpu.push_back(b.cpu[i] > 0 ? a.cpu[i] / b.cpu[i] : 0);
            real.push_back(b.real[i] > 0 ? a.real[i] / b.real[i] : 0);
        }
        std::printf("%s %.3f of its speed by CPU time, %.3f by wall time (goal >= %s)\n", what, Median(cpu),
                    Median(real), goal);
        if (!cpu.empty())
            std::printf("    every round: %.3f-%.3f by CPU time, %.3f-%.3f by wall time\n",
                        *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()),
                        *std::min_element(real.begin(), real.end()), *std::max_element(real.begin(), real.end()));
    }

    std::map<std::string, Rates> byName;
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
        benchmark::RegisterBenchmark("BM_FgetsRecords", BM_FgetsRecords)->Unit(benchmark::kMillisecond)->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_StringReader", BM_StringReader)->Unit(benchmark::kMillisecond)->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_FgetsFile", BM_FgetsFile)->Unit(benchmark::kMillisecond)->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_FileReader", BM_FileReader)->Unit(benchmark::kMillisecond)->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_PlainLineScan", BM_PlainLineScan)->Unit(benchmark::kMillisecond)->MinTime(0.3);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
