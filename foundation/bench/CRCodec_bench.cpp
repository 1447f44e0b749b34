// CRCodec_bench.cpp: speed of the codec buffer's readers on a generated reply-like file
// (VT_BENCH_MB megabytes, 16 by default): raw, gzip, base64 decoding and encoding, and form
// encoding, each beside the baseline of reading the same file whole into a string with one
// fread. Figures are bytes per second of the file read. Run with
// --benchmark_filter=Codec to see these alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/CRCodec.h"

namespace {

// Times the codec on one generated text kept in three forms on disk: plain, gzip and base64. The
// first benchmark to run builds the files through TheFiles, before its timed loop, and the later
// ones share them, so they must leave these three unchanged. Each loop reports its rate from a
// size recorded when the files were written. The directory goes when the static object is
// destroyed at program exit.
struct Files {
    std::string dir, raw, gz, b64;
    size_t rawBytes = 0, gzBytes = 0, b64Bytes = 0;

    Files()
    {
        size_t mb = 16;
        if (const char* env = std::getenv("VT_BENCH_MB"))
            mb = static_cast<size_t>(std::atoi(env));
        // The random suffix keeps runs at the same time out of each other's directory, which the
        // destructor removes whole.
        dir = (std::filesystem::temp_directory_path() / ("vt-codec-bench-" + std::to_string(std::random_device{}()))).string();
        std::filesystem::create_directories(dir);
        raw = dir + "/reply.xml";
        gz = dir + "/reply.gz";
        b64 = dir + "/reply.b64";
        std::string text;
        // Item ids jump about instead of counting up: item 1 gets 7919, and item 127 gets 1005713
        // % 1000003 = 5710. The text stops at the first item that reaches the size, so it may run
        // over by part of an item.
        for (int i = 0; text.size() < (mb << 20); ++i)
            text += "<item id=\"" + std::to_string(i * 7919 % 1000003) + "\" name=\"Door " + std::to_string(i) +
                    "\">Satin chrome, brushed &amp; lacquered</item>\n";
        // The temporary stream closes at the end of this statement, so the text is fully written
        // before the codec reads the file.
        std::ofstream(raw, std::ios::binary) << text;
        rawBytes = text.size();
        CRCodec codec;
        codec.ReadFile(raw.c_str());
        gzBytes = static_cast<size_t>(codec.WriteGzipFile(gz.c_str()));
        codec.ReadFileBase64(raw.c_str());
        b64Bytes = static_cast<size_t>(codec.WriteFile(b64.c_str(), FALSE));
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void BM_Codec_Baseline_FreadWhole(benchmark::State& state)
{
    Files& f = TheFiles();
    for (auto _ : state) {
        // The string is allocated and zero-filled inside the loop, so the baseline pays for its
        // buffer in every iteration too.
        std::string bytes(f.rawBytes, '\0');
        FILE* in = std::fopen(f.raw.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.rawBytes));
}

void BM_Codec_ReadFileAndJoin(benchmark::State& state)
{
    Files& f = TheFiles();
    for (auto _ : state) {
        CRCodec codec;
        codec.ReadFile(f.raw.c_str());
        char* data = codec.GetData();
        benchmark::DoNotOptimize(data);
        // The caller owns the array from GetData; without this delete each iteration would leak
        // one, and its release is part of the time.
        delete[] data;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.rawBytes));
}

void BM_Codec_ReadGzipFile(benchmark::State& state) // bytes: the inflated size
{
    Files& f = TheFiles();
    for (auto _ : state) {
        CRCodec codec;
        benchmark::DoNotOptimize(codec.ReadGzipFile(f.gz.c_str()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.rawBytes));
}

void BM_Codec_WriteGzipFile(benchmark::State& state)
{
    Files& f = TheFiles();
    CRCodec codec;
    // Loaded once, outside the loop, so the figure covers compressing and writing but not reading
    // the source.
    codec.ReadFile(f.raw.c_str());
    // A separate output file in the shared directory: reply.gz stays as it was for the gzip
    // reader, and the destructor removes this one as well.
    const std::string out = f.dir + "/out.gz";
    for (auto _ : state)
        benchmark::DoNotOptimize(codec.WriteGzipFile(out.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.rawBytes));
}

void BM_Codec_ReadFileBase64(benchmark::State& state)
{
    Files& f = TheFiles();
    for (auto _ : state) {
        CRCodec codec;
        benchmark::DoNotOptimize(codec.ReadFileBase64(f.raw.c_str()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.rawBytes));
}

void BM_Codec_ReadBase64File(benchmark::State& state) // bytes: the base64 text read
{
    Files& f = TheFiles();
    for (auto _ : state) {
        CRCodec codec;
        benchmark::DoNotOptimize(codec.ReadBase64File(f.b64.c_str()));
    }
    // Base64 spends 4 characters on 3 bytes, so the rate in decoded bytes is at most three
    // quarters of this figure.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.b64Bytes));
}

void BM_Codec_UrlEncodeBase64Text(benchmark::State& state)
{
    Files& f = TheFiles();
    for (auto _ : state) {
        // Every iteration loads the base64 text afresh with the clock stopped, so UrlEncode starts
        // from the same input each time and the file read is not counted.
        state.PauseTiming();
        CRCodec codec;
        codec.ReadFile(f.b64.c_str());
        state.ResumeTiming();
        codec.UrlEncode();
        benchmark::DoNotOptimize(codec.total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.b64Bytes));
}

// The unit sets only how times are shown; the rates stay in bytes per second.
BENCHMARK(BM_Codec_Baseline_FreadWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Codec_ReadFileAndJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Codec_ReadGzipFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Codec_WriteGzipFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Codec_ReadFileBase64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Codec_ReadBase64File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Codec_UrlEncodeBase64Text)->Unit(benchmark::kMillisecond);

} // namespace
