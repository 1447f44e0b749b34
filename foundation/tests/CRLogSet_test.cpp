// CRLogSet_test.cpp: the message log: messages, counts, copies, its text and publishing.
#include "foundation/CRLogSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "testing/TempDir.h"
#include "testing/UiScript.h"

using vt::testing::ReadFileBytes;
using vt::testing::TempDir;

namespace {

// Exercises the message log through its public calls: messages go in at levels 0, 1 and 2 and come
// back by index, as counts, as copies, as a text file and as a published file. A subclass
// overrides the continue query, so a cancel flag stops an operation and also leaves an error in
// the log. The text and publishing tests set the time zone or the temporary folder in the
// environment before the log writes, because the output depends on them.
class ValidationLog : public CRLogSet {
public:
    bool cancelled = false;
    int CanContinue() override
    {
        if (!cancelled)
            return 1;
        // Each call made after cancelling adds another error, so asking twice leaves two messages.
        AddError("Validation aborted by user");
        return 0;
    }
};

} // namespace

TEST(CRLogSet, MessagesLevelsAndCounts)
{
    CRLogSet set;
    set.AddInfo("Start");
    set.AddWarning("w");
    set.AddError("e");
    set.AddErrorF("%d of %s", 2, "errors");
    set.AddF(1, "%s", "second warning");
    int warnings = -1;
    // The result counts level 2, the pointer receives level 1: AddError and AddErrorF make two
    // errors, AddWarning and AddF(1, ...) two warnings.
    EXPECT_EQ(set.CountErrors(&warnings), 2);
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(set.CountErrors(), 2);
    int level = -1;
    EXPECT_STREQ(set.GetAt(3, &level), "2 of errors");
    EXPECT_EQ(level, 2);
    set.SetTextF(0, "Start %s", "again");
    EXPECT_STREQ(set.GetAt(0), "Start again");
    set.SetText(1, "changed");
    EXPECT_STREQ(set.GetAt(1), "changed");
    EXPECT_EQ(set.CanContinue(), 1);

    CRLog log(2, "x");
    log.Format("%s-%d", "fmt", 7);
    EXPECT_STREQ(log.text, "fmt-7");
    EXPECT_GT(log.time, 1000000000);
}

TEST(CRLogSet, CopiesKeepTheMessagesTimes)
{
    CRLogSet set;
    CRLog old(1, "old message");
    // A fixed past time cannot be mistaken for the time at which the copy is made.
    old.time = 1109671200;
    set.AddCopy(old);
    set.AddInfo("new");
    CRLogSet copy(set);
    CRLogSet assigned;
    // Assignment has to replace the contents; if it appended, the count below would be 3.
    assigned.AddError("dropped");
    assigned = set;
    for (const CRLogSet* s : {&copy, &assigned}) {
        ASSERT_EQ(s->GetCount(), 2);
        EXPECT_EQ(s->GetLog(0)->time, 1109671200);
        EXPECT_STREQ(s->GetAt(1), "new");
        // Different addresses show that each set holds its own log objects.
        EXPECT_NE(s->GetLog(0), set.GetLog(0));
    }
    set.RemoveAll();
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(CRLogSet, ASubclassStopsTheOperation)
{
    ValidationLog log;
    EXPECT_EQ(log.CanContinue(), 1);
    log.cancelled = true;
    EXPECT_EQ(log.CanContinue(), 0);
    EXPECT_EQ(log.CanContinue(), 0);
    EXPECT_EQ(log.CountErrors(), 2);
    EXPECT_STREQ(log.GetAt(0), "Validation aborted by user");
}

TEST(CRLogSet, TextLinesStartInOneColumn)
{
    TempDir dir;
    vt::testing::ScopedEnv tz("TZ", "UTC0");
    CRLogSet set;
    const char* texts[] = {"Start", "w", "e"};
    for (int i = 0; i < 3; ++i) {
        CRLog log(i, texts[i]);
        log.time = 1109671200 + i; // 10:00:00 UTC
        set.AddCopy(log);
    }
    ASSERT_TRUE(set.WriteText(dir.file("log.txt").c_str()));
    // A level 0 line has blanks in place of the label, as many as " Warning: " takes up.
    EXPECT_EQ(ReadFileBytes(dir.file("log.txt")),
              "10:00:00          Start\r\n"
              "10:00:01 Warning: w\r\n"
              "10:00:02 Error:   e\r\n");
    // A missing parent folder is not created; the write reports FALSE.
    EXPECT_FALSE(set.WriteText(dir.file("missing/log.txt").c_str()));
}

TEST(CRLogSet, PublishShowsATemporaryFileAndDeletesIt)
{
    TempDir dir;
    vt::testing::ScopedEnv tmp("TMPDIR", dir.path());
    CRLogSet set;
    set.AddInfo("Start");
    set.AddError("e");
    vt::testing::UiScript ui;
    ui.shellOpen(".txt");
    set.Publish();
    std::vector<vt::testing::UiCall> calls = ui.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "shell open");
    EXPECT_TRUE(std::regex_search(calls[0].text, std::regex("Pub[0-9A-Fa-f]+\\.txt$"))) << calls[0].text;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no text or placeholder file is left";
    EXPECT_EQ(set.GetCount(), 2) << "publishing does not empty the log";
}
