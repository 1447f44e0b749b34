// fuzz_replay.cpp: runs one fuzz target's entry point over every file of its seed corpus, so
// that the test run of any compiler replays the seeds and every input that ever found a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzReplay, EverySeedRunsCleanly)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> seeds;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(VT_FUZZ_CORPUS))
        if (e.is_regular_file())
            seeds.push_back(e.path());
    std::sort(seeds.begin(), seeds.end());
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << VT_FUZZ_CORPUS;
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.string());
        std::ifstream in(seed, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}
