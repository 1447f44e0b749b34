// registry_bench.cpp: the cost of a registry read (open, query, close: what the drive mapping
// does on every path) and of a write (lock, re-read, temporary file, fsync, rename), on a
// hive of a few hundred values, beside a plain stat of the hive file.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/win32/registry.h"

namespace {

// Building it makes a private registry in a fresh temporary folder and fills one key with 301
// values; destroying it deletes the folder with the hive.
struct Fixture {
    std::string root;
    Fixture()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vt-bench-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        // Must come before the first registry call, so that the hive lands under root, where
        // BM_StatOfHiveFile looks for it.
        setenv("VELLUMTIDE_REGISTRY", root.c_str(), 1);
        HKEY k = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                       nullptr);
        for (int i = 0; i < 300; ++i) {
            std::string name = "Value" + std::to_string(i);
            std::string text = "Z:\\some\\folder\\" + std::to_string(i);
            // The size counts the ending NUL: for i = 0 the text has 16 characters, so 17 bytes
            // are stored.
            RegSetValueEx(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
        }
        // 9 characters and the NUL make 10.
        RegSetValueEx(k, "D", 0, REG_SZ, reinterpret_cast<const BYTE*>("/mnt/data"), 10);
        RegCloseKey(k);
    }
    ~Fixture() { std::filesystem::remove_all(root); }
};

// Built on the first call and shared by the benchmarks, so each calls it before its loop to keep
// the set-up untimed.
Fixture& F()
{
    static Fixture f;
    return f;
}

void BM_StatOfHiveFile(benchmark::State& state)
{
    std::string hive = F().root + "/HKEY_CURRENT_USER.reg";
    struct stat st {};
    for (auto _ : state)
        benchmark::DoNotOptimize(::stat(hive.c_str(), &st));
}
BENCHMARK(BM_StatOfHiveFile);

void BM_ReadDriveValue(benchmark::State& state)
{
    // Called only for its effect: run alone, this benchmark would otherwise find no prepared key.
    F();
    for (auto _ : state) {
        HKEY k = nullptr;
        char buf[MAX_PATH];
        // The query overwrites size with the value's byte count, so each pass sets it anew.
        DWORD size = sizeof buf, type = 0;
        RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives", 0, KEY_READ, &k);
        // Stored as "D", asked for as "d": the lookup ignores case.
        benchmark::DoNotOptimize(RegQueryValueEx(k, "d", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size));
        RegCloseKey(k);
    }
}
BENCHMARK(BM_ReadDriveValue);

void BM_WriteValue(benchmark::State& state)
{
    F();
    HKEY k = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives", 0, KEY_ALL_ACCESS, &k);
    DWORD n = 0;
    for (auto _ : state) {
        // A new number each pass makes every write a real change; the one name is replaced, so the
        // hive stays at 302 values.
        ++n;
        benchmark::DoNotOptimize(RegSetValueEx(k, "Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4));
    }
    RegCloseKey(k);
}
BENCHMARK(BM_WriteValue)->Unit(benchmark::kMicrosecond);

} // namespace
