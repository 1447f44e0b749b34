// CRTraceLog_test.cpp: the trace log's file, headers, text mode and its two writers.
#include "foundation/CRTraceLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "testing/TempDir.h"

using vt::testing::ReadFileBytes;
using vt::testing::TempDir;

namespace {

// Date, time, a blank, 43 equal signs and CR LF, 63 bytes in all. The tests append the expected
// messages to this pattern.
const std::string kHeader = "\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d ={43}\r\n";

// The log is one shared instance, so it is released before and after each test; otherwise a path
// set by one test would still be in force in the next. TearDown runs before dir is destroyed, so
// the log lets go of its file first.
class TraceLog : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { CRTraceLog::Release(); }
    void TearDown() override { CRTraceLog::Release(); }

    static int Headers(const std::string& text)
    {
        std::regex re(kHeader);
        return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
    }
};

} // namespace

TEST_F(TraceLog, SilentWithoutAPath)
{
    CRTraceLog* log = CRTraceLog::Get();
    EXPECT_EQ(log, CRTraceLog::Get());
    log->Printf("nothing %d\n", 1);
    log->SetPath("");
    log->Printf("still nothing\n");
    // Neither a missing nor an empty path may create a file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(TraceLog, HeaderThenMessagesInTextMode)
{
    CRTraceLog* log = CRTraceLog::Get();
    log->SetPath(dir.windows("trace.txt").c_str());
    // Without a line feed the line stays open, and the next message continues it with no header or
    // break between them: "a" and "b\n" give "ab".
    log->Printf("a");
    log->Printf("b\n");
    log->Printf("%s=%d\n", "count", 42);
    std::string text = ReadFileBytes(dir.file("trace.txt"));
    // regex_match has to cover the whole text, so a second header or a stray byte would fail here.
    EXPECT_TRUE(std::regex_match(text, std::regex(kHeader + "ab\r\ncount=42\r\n"))) << text;
}

TEST_F(TraceLog, OneHeaderPerOpening)
{
    CRTraceLog* log = CRTraceLog::Get();
    std::string a = dir.windows("a.txt"), b = dir.windows("b.txt");
    log->SetPath(a.c_str());
    log->Printf("1\n");
    log->SetPath(a.c_str()); // the same path: nothing happens
    log->Printf("2\n");
    EXPECT_EQ(Headers(ReadFileBytes(dir.file("a.txt"))), 1);

    log->SetPath(b.c_str());
    log->Printf("3\n");
    log->SetPath(a.c_str()); // A -> B -> A: reopened, a new header at the next message
    // Still 1, because setting the path writes nothing; the header waits for the next message.
    EXPECT_EQ(Headers(ReadFileBytes(dir.file("a.txt"))), 1);
    log->Printf("4\n");
    std::string text = ReadFileBytes(dir.file("a.txt"));
    EXPECT_EQ(Headers(text), 2);
    EXPECT_TRUE(std::regex_match(text, std::regex(kHeader + "1\r\n2\r\n" + kHeader + "4\r\n"))) << text;
    EXPECT_TRUE(std::regex_match(ReadFileBytes(dir.file("b.txt")), std::regex(kHeader + "3\r\n")));

    CRTraceLog::Release(); // a new instance starts without a path
    // Goes nowhere, as the count of 2 headers in a.txt confirms below.
    CRTraceLog::Get()->Printf("5\n");
    EXPECT_EQ(Headers(ReadFileBytes(dir.file("a.txt"))), 2);
}

TEST_F(TraceLog, AFileThatCannotBeOpenedDropsMessagesUntilItCan)
{
    CRTraceLog* log = CRTraceLog::Get();
    log->SetPath(dir.windows("later\\trace.txt").c_str());
    // The folder does not exist yet, so this message is dropped and not kept for later.
    log->Printf("lost\n");
    std::filesystem::create_directory(dir.file("later"));
    // The open is tried again with this message, and the header comes first as in any newly opened
    // file.
    log->Printf("kept\n");
    EXPECT_TRUE(std::regex_match(ReadFileBytes(dir.file("later/trace.txt")), std::regex(kHeader + "kept\r\n")));
}

TEST_F(TraceLog, LongMessagesAreWrittenWhole)
{
    CRTraceLog* log = CRTraceLog::Get();
    log->SetPath(dir.file("t.txt").c_str());
    // Far longer than a usual formatting buffer, so a cut or split text would show.
    std::string big(70000, 'x');
    log->Printf("<%s>\n", big.c_str());
    std::string text = ReadFileBytes(dir.file("t.txt"));
    EXPECT_NE(text.find("<" + big + ">\r\n"), std::string::npos);
}

TEST_F(TraceLog, TwoThreadsNeverBreakALine)
{
    CRTraceLog* log = CRTraceLog::Get();
    log->SetPath(dir.file("threads.txt").c_str());
    const int kLines = 10000;
    auto writer = [log](char tag) {
        for (int i = 0; i < kLines; ++i)
            log->Printf("%c %05d %s\n", tag, i, "some text that makes the line longer than a few bytes");
    };
    std::thread t1(writer, 'A'), t2(writer, 'B');
    // Both writers must be done before the file is read, or lines could be missing from the
    // counts.
    t1.join();
    t2.join();
    std::istringstream in(ReadFileBytes(dir.file("threads.txt")));
    std::string line;
    std::getline(in, line);
    // getline removes the line feed but leaves the CR, so the line feed is put back to match the
    // header pattern.
    ASSERT_TRUE(std::regex_match(line + "\n", std::regex(kHeader))) << line;
    int next[2] = {0, 0}; // each writer's lines arrive whole and in its own order
    int count = 0;
    while (std::getline(in, line)) {
        // Anything not starting with B is taken as A's line; a torn or empty line then fails the
        // comparison below.
        int who = line[0] == 'B' ? 1 : 0;
        char want[128];
        // Builds the one line this writer may have next, such as "A 00000 some text ...". It takes
        // 62 characters with the CR, well within the 128. A lost, repeated or mixed line differs
        // from it.
        std::snprintf(want, sizeof want, "%c %05d some text that makes the line longer than a few bytes\r",
                      who ? 'B' : 'A', next[who]);
        ASSERT_EQ(line, want);
        ++next[who];
        ++count;
    }
    EXPECT_EQ(count, 2 * kLines);
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

TEST_F(TraceLog, TheSwitchedOnPathLandsInTheUsersDataFolder)
{
    // Nothing in the test creates fresh/home, so finding the file there shows that the folders are
    // made on the way. Both variables are set before SetPath, so that the path resolves inside the
    // temporary folder.
    vt::testing::ScopedEnv home("VELLUMTIDE_HOME", dir.path() + "/fresh/home");
    vt::testing::ScopedEnv reg("VELLUMTIDE_REGISTRY", dir.path() + "/reg");
    CRTraceLog* log = CRTraceLog::Get();
    log->SetPath(kTraceLogSwitchedOnPath);
    log->Printf("switched on\n");
    std::string text = ReadFileBytes(dir.file("fresh/home/c/Debug.txt"));
    EXPECT_TRUE(std::regex_match(text, std::regex(kHeader + "switched on\r\n"))) << text;
}

// The log may hold anything the program saw: only its owner reads it, also when the file was
// there before with wider permissions.
TEST_F(TraceLog, OnlyItsOwnerMayReadTheFile)
{
    std::string made = dir.file("made.txt"), before = dir.file("before.txt");
    { std::ofstream(before) << "old\n"; }
    // Set explicitly, so the wider starting permissions do not depend on the umask of the test
    // run.
    std::filesystem::permissions(before, std::filesystem::perms(0644));
    for (const std::string& path : {made, before}) {
        SCOPED_TRACE(path);
        CRTraceLog::Get()->SetPath(path.c_str());
        CRTraceLog::Get()->Printf("line\n");
        // The mask keeps the nine read, write and execute bits; 0600 leaves reading and writing to
        // the owner alone.
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
    }
    EXPECT_EQ(ReadFileBytes(before).substr(0, 4), "old\n") << "appended to, not replaced";
}
