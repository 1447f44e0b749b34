// TextWrap_test.cpp: word wrapping and multi-line extents measured in a memory DC's font.
#include "foundation/TextWrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures wrapping with a 10-point Arial font in a memory DC, so that limits come from texts
// measured in that same font and not from fixed pixel counts. Lines collects what NextWrappedLine
// yields: each call returns the byte length of the line at the cursor and moves the cursor to the
// next line, or to null after the last. CountWrappedLines must arrive at the same number. TearDown
// selects the old font again, since a font should not be deleted while a DC still uses it.
struct TextWrap : ::testing::Test {
    CDC dc;
    CFont font;
    CFont* old = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(font.CreatePointFont(100, "Arial"));
        old = dc.SelectObject(&font);
    }
    void TearDown() override { dc.SelectObject(old); }
    int Width(const char* s) { return dc.GetTextExtent(s, static_cast<int>(std::strlen(s))).cx; }

    // Every line NextWrappedLine yields.
    std::vector<std::string> Lines(const char* text, int width)
    {
        std::vector<std::string> lines;
        const char* cursor = text;
        // The cap of 100 lines turns a cursor that never becomes null into a failed comparison
        // instead of an endless loop.
        while (cursor && lines.size() < 100) {
            // The start has to be saved, because the call moves the cursor past the line and also
            // past the blanks or line break behind it, which n does not count: "one  \t two" gives
            // n = 3 and then continues at "two".
            const char* start = cursor;
            int n = NextWrappedLine(&dc, cursor, width);
            lines.emplace_back(start, static_cast<size_t>(n));
        }
        return lines;
    }
};

} // namespace

TEST_F(TextWrap, BreaksAtWhiteSpaceAndLineBreaks)
{
    struct Case {
        const char* id;
        const char* text;
        const char* widthOf; // the width is this text's; null: 0 (no limit)
        std::vector<std::string> want;
    } cases[] = {
        {"fits whole", "alpha beta", "alpha beta gamma", {"alpha beta"}},
        {"breaks at the last blank that fits", "alpha beta gamma", "alpha beta", {"alpha beta", "gamma"}},
        {"blanks and tabs skipped at a break", "one  \t two", "one", {"one", "two"}},
        {"width 0: CR LF, CR and LF alone", "a\r\nb\rc\nd", nullptr, {"a", "b", "c", "d"}},
        {"empty lines between breaks", "a\n\nb", nullptr, {"a", "", "b"}},
        {"a trailing break adds no line", "a\r\n", nullptr, {"a"}},
        {"word too wide is cut", "abcdefgh", "abcd", {"abcd", "efgh"}},
        {"never inside a character", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9",
         {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The limit is often exactly the width of the expected line, so a line as wide as the
        // limit must still fit.
        int width = c.widthOf ? Width(c.widthOf) : 0;
        EXPECT_EQ(Lines(c.text, width), c.want);
        EXPECT_EQ(CountWrappedLines(&dc, c.text, width), static_cast<int>(c.want.size()));
    }
}

TEST_F(TextWrap, WidthBelowOneCharacterStillGivesOneCharacterPerLine)
{
    // No letter fits into a width of 1, yet each call must take one character; otherwise the
    // cursor would stand still and a caller's loop would not end.
    EXPECT_EQ(Lines("abc", 1), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CountWrappedLines(&dc, "", 10), 0);
    EXPECT_EQ(CountWrappedLines(&dc, nullptr, 10), 0);
}

TEST_F(TextWrap, MultiLineExtentIsTheWidestLineAndTheSumOfHeights)
{
    CSize one = dc.GetTextExtent("short", 5);
    CSize wide = dc.GetTextExtent("a much longer line", 18);
    // The widest line stands in the middle, so the width of the first or last line cannot pass for
    // the maximum. A CR LF pair must count as one break, or the height would exceed three lines.
    SIZE s = MultiLineTextExtent(&dc, "short\r\na much longer line\r\nshort");
    EXPECT_EQ(s.cx, wide.cx);
    EXPECT_EQ(s.cy, 3 * one.cy);
    s = MultiLineTextExtent(&dc, "short");
    EXPECT_EQ(s.cx, one.cx);
    EXPECT_EQ(s.cy, one.cy);
}
