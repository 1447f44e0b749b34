// path_map_bench.cpp: the cost of the Windows-path mapping and of text-mode reading, each
// beside a plain POSIX baseline on the same files (stat of the mapped path; std::getline).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/path_map.h"
#include "platform/win32/textmode.h"

namespace {

// A folder tree and a text file shared by every benchmark of the run.
struct Fixture {
    std::string root;
    std::string file;       // root/Projects/Sample/Drawings/Plan-01.dwg
    std::string text;       // root/lines.txt: 200 000 CR LF lines
    Fixture()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vt-bench-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root + "/Projects/Sample/Drawings");
        file = root + "/Projects/Sample/Drawings/Plan-01.dwg";
        std::ofstream(file) << "x";
        for (int i = 0; i < 200; ++i)
            std::ofstream(root + "/Projects/Sample/Drawings/other-" + std::to_string(i) + ".dwg") << "x";
        text = root + "/lines.txt";
        std::ofstream out(text, std::ios::binary);
        for (int i = 0; i < 200000; ++i)
            out << "line " << i << " of the sample text, with some words in it\r\n";
    }
    ~Fixture() { std::filesystem::remove_all(root); }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

std::string WindowsForm(const std::string& posix, bool upper)
{
    std::string w = vt::win32::PosixToWindowsPath(posix);
    if (upper)
        for (char& c : w)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return w;
}

void BM_StatBaseline(benchmark::State& state)
{
    struct stat st;
    for (auto _ : state)
        benchmark::DoNotOptimize(stat(F().file.c_str(), &st));
}
BENCHMARK(BM_StatBaseline);

void BM_MapExactCase(benchmark::State& state)
{
    std::string w = WindowsForm(F().file, false), out;
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::win32::MapWindowsPath(w, out));
}
BENCHMARK(BM_MapExactCase);

void BM_MapOtherCase(benchmark::State& state)
{
    // Only the last folder and the name in other case: the folder of 200 drawings is scanned.
    std::string w = WindowsForm(F().root, false) + "\\Projects\\Sample\\DRAWINGS\\PLAN-01.DWG", out;
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::win32::MapWindowsPath(w, out));
}
BENCHMARK(BM_MapOtherCase);

void BM_GetlineBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(F().text, std::ios::binary);
        std::string line;
        size_t n = 0;
        while (std::getline(in, line))
            n += line.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_GetlineBaseline)->Unit(benchmark::kMillisecond);

void BM_TextFileReadLine(benchmark::State& state)
{
    for (auto _ : state) {
        auto f = vt::win32::TextFile::Open(F().text, vt::win32::TextFile::Mode::Read);
        std::string line;
        size_t n = 0;
        while (f->ReadLine(line))
            n += line.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_TextFileReadLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
