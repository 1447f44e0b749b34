// CRStrmIn_bench.cpp: reading speed of the object stream readers. A generated export-layout
// file (VT_BENCH_MB megabytes, 32 by default) is read through CRStrmTxtIn, the same records
// in their one-line database form through CRStrmStrIn, and the same file bytes by a plain
// line scan (the text-mode line reader alone, no tokenizing), and the C library's fgets over the
// file and over a file of the one-line records (one per line) as the baselines. Prints MB/s of
// each and the readers' speed as a share of fgets over the same lines.
#include <benchmark/benchmark.h>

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

BENCHMARK(BM_FgetsFile)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_FgetsRecords)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_FileReader)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_StringReader)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_PlainLineScan)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// Console output plus a summary of MB/s (10^6 bytes per second) and ratios. The summary takes
// the best repetition of each benchmark, which is the least disturbed by other load on the
// machine.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end() || r.run_type != Run::RT_Iteration)
                continue;
            double& best = mbps[r.run_name.function_name];
            if (it->second.value / 1e6 > best)
                best = it->second.value / 1e6;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double base = mbps["BM_PlainLineScan"];
        std::printf("\nfile %.1f MB, one-line records %.1f MB\n", GetData().fileBytes / 1e6,
                    GetData().recordBytes / 1e6);
        for (const auto& [name, v] : mbps)
            std::printf("%-18s best %9.1f MB/s  ratio to plain line scan %.3f\n", name.c_str(), v, base > 0 ? v / base : 0.0);
        const double file = mbps["BM_FileReader"], fgetsFile = mbps["BM_FgetsFile"];
        const double str = mbps["BM_StringReader"], fgetsLines = mbps["BM_FgetsRecords"];
        std::printf("CRStrmTxtIn against fgets over the same file:  %.3f of its speed (goal >= 0.5)\n",
                    fgetsFile > 0 ? file / fgetsFile : 0.0);
        std::printf("CRStrmStrIn against fgets over the same lines: %.3f of its speed (goal >= 0.33)\n",
                    fgetsLines > 0 ? str / fgetsLines : 0.0);
        std::filesystem::remove(GetData().path);
        std::filesystem::remove(GetData().linesPath);
    }

private:
    std::map<std::string, double> mbps;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GetData();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
