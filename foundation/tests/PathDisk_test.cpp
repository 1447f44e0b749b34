// PathDisk_test.cpp: existence, longest existing folder and folder creation, in a temporary folder.
#include "foundation/PathUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/TempDir.h"

using vt::testing::TempDir;

// Runs the folder functions against a real disk inside temporary folders. CreateFolderPath is
// checked for making nested folders, for accepting those already there, for its error texts and
// for several threads creating one path together. FindExistingFolder is then checked for
// shortening a path to the part that exists. Paths go in mostly in Windows form, while the errors
// name folders in the POSIX form of the disk, so the tests build both forms from the same TempDir.
TEST(PathDisk, CreateFolderPathMakesEveryMissingFolder)
{
    TempDir dir;
    CString error;
    // Mixes both separators in one path; either must divide folders.
    std::string target = dir.windows("a") + "/b\\c";
    ASSERT_TRUE(CreateFolderPath(target.c_str(), error)) << error.GetString();
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_TRUE(FileExists(dir.windows("a\\b\\c").c_str()));
    EXPECT_TRUE(CreateFolderPath(target.c_str(), error)) << "existing folders are fine";

    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("a/file"), "x"));
    std::string blocked = dir.windows("a\\file\\sub");
    EXPECT_FALSE(CreateFolderPath(blocked.c_str(), error));
    const std::string file = dir.file("a/file");
    // The message names the file that stands in the way, not the requested folder below it.
    EXPECT_EQ(error.str(), "\"" + file + "\" exists but isn't a folder") << "the POSIX form";

    // A folder the system refuses is named as the user knows it, with the system's reason.
    std::string longName(300, 'n');
    // A name of 300 characters exceeds the usual limit of 255 bytes, so this folder fails before
    // "x" is reached.
    EXPECT_FALSE(CreateFolderPath(dir.windows("a\\" + longName + "\\x").c_str(), error));
    const std::string refused = dir.file("a/" + longName);
    EXPECT_EQ(error.str(), "Unable to create \"" + refused + "\": File name too long");

    EXPECT_FALSE(CreateFolderPath("\\\\server\\share\\x", error));
    // A search from the end limited to position 0 is a test for the start of the text. Only the
    // start is compared because the system's reason after it can vary.
    EXPECT_EQ(error.str().rfind("Unable to create \"\\\\server\": ", 0), 0u) << error.str();
    EXPECT_GT(error.GetLength(), 28) << "a reason follows";
}

// Two runs making the same folders at once: a folder the other made between the look and the
// create is no failure. Many rounds of several threads on fresh deep paths hit that window.
TEST(PathDisk, CreateFolderPathAcceptsAFolderMadeMeanwhileByAnother)
{
    TempDir dir;
    constexpr int kThreads = 6;
    for (int round = 0; round < 60; ++round) {
        // A new top folder for each round leaves all five levels missing again, so the threads
        // compete at each level.
        const std::string target = dir.windows("r" + std::to_string(round) + "\\a\\b\\c\\d");
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::string said;
        std::mutex lock;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                ++ready;
                // Spinning until all six threads have arrived makes them start almost together,
                // which widens the chance of a collision.
                while (ready < kThreads) {
                }
                CString error;
                if (!CreateFolderPath(target.c_str(), error)) {
                    ++failures;
                    // Several threads may fail at once, and the string, unlike the counters, is
                    // not atomic.
                    std::lock_guard<std::mutex> g(lock);
                    said = error.str();
                }
            });
        // The threads use this round's locals by reference, so they must end before the check
        // below can leave the test. After the joins the text can be read without the lock.
        for (std::thread& t : threads)
            t.join();
        ASSERT_EQ(failures, 0) << "round " << round << ": " << said;
    }
}

TEST(PathDisk, ErrorsNameDataDriveFoldersInBothForms)
{
    TempDir home;
    vt::testing::ScopedEnv env("VELLUMTIDE_HOME", home.path());
    // Drive C: is kept in the folder "c" below the home folder, so "C:\Data" ends up as "c/Data"
    // there.
    std::filesystem::create_directories(home.file("c"));
    CString error;
    ASSERT_TRUE(CreateFolderPath("C:\\Data", error)) << error.GetString();
    ASSERT_TRUE(vt::testing::WriteFileBytes(home.file("c/Data/file"), "x"));
    EXPECT_FALSE(CreateFolderPath("C:\\Data\\file\\sub", error));
    const std::string onDrive = home.file("c/Data/file");
    EXPECT_EQ(error.str(), "\"" + onDrive + " (C:\\Data\\file)\" exists but isn't a folder");
}

TEST(PathDisk, FindExistingFolderCutsBackToAFolder)
{
    TempDir dir;
    CString error;
    ASSERT_TRUE(CreateFolderPath(dir.windows("a\\b").c_str(), error));
    struct Case {
        std::string path;
        std::string want;
    };
    // The path is changed in place. One that already exists keeps its trailing separator, while
    // one that is cut loses the separator behind the last folder left.
    const Case cases[] = {
        {dir.windows("a\\b\\missing\\more.txt"), dir.windows("a\\b")},
        {dir.windows("a\\b\\"), dir.windows("a\\b\\")},
        {dir.windows("a\\x\\"), dir.windows("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CString p(c.path);
        EXPECT_TRUE(FindExistingFolder(p));
        EXPECT_EQ(p.str(), c.want);
    }
    // With no existing folder at any level there is nothing to cut back to, and the call reports
    // failure.
    CString none("nowhere\\at\\all");
    EXPECT_FALSE(FindExistingFolder(none));
    EXPECT_FALSE(FileExists(dir.windows("a\\nothing").c_str()));
}
