// HtmlSelection_test.cpp: marks hit in runs and between them, selections in either
// direction, and the copied text's spaces and line breaks. Runs are measured at 10 pixels a
// character.
#include "platform/html/HtmlSelection.h"

#include <gtest/gtest.h>

namespace {

using namespace vt::html;

// The width grows by the byte, not by the character, so a two-byte UTF-8 character measures 20
// pixels. The last test relies on that.
int TenEach(const TextRun&, size_t bytes)
{
    return static_cast<int>(bytes) * 10;
}

class HtmlSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Line 1: "Hello world" as two runs; line 2: "again".
        Add("Hello", 0, 0);
        // "Hello" covers x 0 to 50 and "world" starts at 60, which leaves a 10-pixel gap for the
        // missing space. Runs are numbered in the order added: 0, 1, 2.
        Add("world", 60, 0);
        Add("again", 0, 20);
    }
    void Add(const char* text, int x, int y)
    {
        TextRun r;
        r.text = text;
        r.x = x;
        r.y = y;
        // Must agree with TenEach, or the end of a run and its last character boundary would fall
        // at different places.
        r.width = static_cast<int>(r.text.size()) * 10;
        r.height = 18;
        s.AddRun(r);
    }
    HtmlSelection s;
};

TEST_F(HtmlSelectionTest, HitsFindTheNearestRunAndBoundary)
{
    // x 26 lies between the boundaries at 20 and 30 and is nearer 30, so offset 3; x 24 gives 2.
    // In the gap, 53 is 3 pixels from the end of "Hello" and 7 from the start of "world", so run 0
    // wins.
    struct Case {
        const char* name;
        int x, y, run;
        size_t offset;
    } cases[] = {
        {"inside a word, nearer the next boundary", 26, 5, 0, 3},
        {"inside a word, nearer the previous boundary", 24, 5, 0, 2},
        {"in the gap between words: the nearer end", 53, 5, 0, 5},
        {"right of the line", 300, 5, 1, 5},
        {"left of a line", -20, 25, 2, 0},
        {"below everything: the last line", 17, 400, 2, 2},
        {"above everything: the first line", 62, -50, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextMark m = s.Hit(c.x, c.y, TenEach);
        EXPECT_EQ(m.run, c.run);
        EXPECT_EQ(m.offset, c.offset);
    }
    EXPECT_EQ(s.RunAt(60, 0), 1);
    // One pixel further right is still inside "world", yet answers -1: RunAt matches a run's
    // starting point, not its area.
    EXPECT_EQ(s.RunAt(61, 0), -1);
}

TEST_F(HtmlSelectionTest, TextJoinsWordsBySpacesAndLinesByBreaksInEitherDirection)
{
    // Marks are {run, byte offset}. The backwards case goes from "ag|ain" to "Hell|o" and must
    // give the same text as the forward drag. A selection that covers only the gap between two
    // words yields no text, not even a space.
    struct Case {
        const char* name;
        TextMark a, b;
        const char* text;
    } cases[] = {
        {"within a word", {0, 1}, {0, 4}, "ell"},
        {"across words", {0, 3}, {1, 2}, "lo wo"},
        {"across lines", {1, 1}, {2, 5}, "orld\nagain"},
        {"dragged backwards", {2, 2}, {0, 4}, "o world\nag"},
        {"empty", {1, 2}, {1, 2}, ""},
        {"from the end of one word to the start of the next", {0, 5}, {1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.Select(c.a, c.b);
        EXPECT_EQ(s.SelectedText(), c.text);
    }
    s.Select({0, 3}, {2, 1});
    // Both start at 9, which no run here can answer, so the 0 and 5 below must have been written
    // by the call.
    size_t from = 9, to = 9;
    EXPECT_TRUE(s.SelectedPart(1, &from, &to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 5u);
    EXPECT_FALSE(s.SelectedPart(3, &from, &to)) << "no such run";
    s.Clear();
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.Hit(5, 5, TenEach).run, -1) << "no runs: nowhere";
}

TEST_F(HtmlSelectionTest, HitsFallBetweenUtf8Characters)
{
    s.Clear();
    // The character boundaries are at bytes 0, 2, 3 and 5. Offsets 1 and 4 would cut a character
    // in half and copy broken text.
    Add("\xC3\xA9t\xC3\xA9", 0, 0); // 3 characters in 5 bytes, measured per byte here
    for (int x = 0; x <= 50; ++x) {
        const size_t offset = s.Hit(x, 5, TenEach).offset;
        EXPECT_TRUE(offset == 0 || offset == 2 || offset == 3 || offset == 5) << "x " << x << ": " << offset;
    }
}

} // namespace
