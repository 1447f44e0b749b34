// FuzzCheck.h: what the fuzz targets share: a check that stops the run (so that the fuzzer
// keeps the input and the seed replay fails), and a scratch file for readers that take a path.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

// Stops the process when an expectation of the target does not hold.
#define VT_FUZZ_CHECK(condition)                                                                 \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

namespace vt::testing {

// A folder of this process for the files a target writes, made once and reused.
inline const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/vt-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        static std::string toRemove = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(toRemove, ignored);
        });
        return std::string(made);
    }();
    return folder;
}

// Writes bytes to a file of the fuzz folder and gives its path.
inline std::string FuzzFile(const std::string& name, const void* data, size_t size)
{
    std::string path = FuzzFolder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

} // namespace vt::testing
