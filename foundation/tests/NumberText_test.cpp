// NumberText_test.cpp: decimal, integer and feet-inch text.
#include "foundation/NumberText.h"

#include <gtest/gtest.h>

// Checks the conversions between text and numbers: decimals and integers read from text, a decimal
// reader that moves a cursor, and feet-inch text both read and written. Apart from the cursor
// test, the tests walk tables of cases and put the text of the row in a trace, so that a failure
// names its row. Success is reported apart from the value, and the parser tables compare the value
// only where success is expected.
TEST(NumberText, DecimalTexts)
{
    struct Case {
        const char* text;
        int maxDecimals;
        BOOL ok;
        double want;
    };
    // One minus counts wherever it stands: "3.25-" gives -3.25 and "12-3" gives -123, while a
    // second one fails. Decimals are counted as written, so "12.50" needs two places although its
    // last zero adds nothing. Text without digits, such as "-" or ".", is a successful 0.
    const Case cases[] = {
        {"12.50", 2, TRUE, 12.5},  {"12.50", 1, FALSE, 0},   {"", 2, TRUE, 0},       {"   ", 2, TRUE, 0},
        {"1.2.3", 9, FALSE, 0},    {"1e5", 9, FALSE, 0},     {"-3.25", 2, TRUE, -3.25}, {"3.25-", 2, TRUE, -3.25},
        {"12-3", 0, TRUE, -123},   {"--1", 0, FALSE, 0},     {"-", 0, TRUE, 0},      {".", 0, TRUE, 0},
        {"  7  ", 0, TRUE, 7},     {"7 x", 0, FALSE, 7},     {"0.125", 99, TRUE, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        double v = 0;
        EXPECT_EQ(IsDecimalText(c.text, v, c.maxDecimals), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.want);
        }
    }
}

TEST(NumberText, DecimalCursorStopsAtTheFirstOtherCharacter)
{
    const char* text = " 4.5x";
    const char* p = text;
    double v = 0;
    ASSERT_TRUE(ParseDecimalAt(p, v, 9));
    EXPECT_DOUBLE_EQ(v, 4.5);
    // The blank, "4", "." and "5" are consumed, which leaves the cursor on the "x" at index 4.
    EXPECT_EQ(p, text + 4);
    p = "1.2.3";
    const char* start = p;
    EXPECT_FALSE(ParseDecimalAt(p, v, 9));
    EXPECT_EQ(p, start + 4); // just behind the second dot
}

TEST(NumberText, IntegerTexts)
{
    struct Case {
        const char* text;
        BOOL ok;
        int want;
    };
    const Case cases[] = {
        {"5", TRUE, 5}, {"5-", TRUE, -5}, {"-5", TRUE, -5}, {"--5", FALSE, 0}, {" 42 ", TRUE, 42},
        {"4 2", FALSE, 0}, {"1.5", FALSE, 0}, {"", TRUE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        int v = 0;
        EXPECT_EQ(IsIntegerText(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.want);
        }
    }
}

TEST(NumberText, FeetInchValuesAndMessages)
{
    const char* dashes = "Invalid Feet/Inch (multiple dashes).  Enter as \"5-2\" or \"5-2 1/2\"";
    const char* spaces = "Invalid Feet/Inch (multiple spaces).  Enter as \"5-2\" or \"5-2 1/2\"";
    const char* zero = "Invalid Feet/Inch (denominator is zero).  Enter as \"5-2\" or \"5-2 1/2\"";
    const char* general = "Invalid Feet/Inch.  Enter as \"5-2\" or \"5-2 1/2\"";
    struct Case {
        const char* text;
        BOOL ok;
        double want;
        const char* error;
    };
    // An inch counts as 0.08333 feet, not 1/12, so "5-6" gives 5.49998; the tolerance of 1e-12
    // would expose a change of that factor. Rows such as "52" and "-5" fail with an empty message,
    // so failure shows in the return value and not in the message.
    const Case cases[] = {
        {"5-2", TRUE, 5 + 2 * 0.08333, ""},
        {"5-2 1/2", TRUE, 5 + 2.5 * 0.08333, ""},
        {"5-1/2", TRUE, 5 + 0.5 * 0.08333, ""},
        {"5-6", TRUE, 5.49998, ""},
        {"  12-11 3/16  ", TRUE, 12 + (3.0 / 16 + 11) * 0.08333, ""},
        {"5-2-1", FALSE, 0, dashes},
        {"5-2  1/2", FALSE, 0, spaces},
        {"5 -2", FALSE, 0, spaces},
        {"5-2 1/0", FALSE, 0, zero},
        {"5-", FALSE, 0, general},
        {"5-2 ", TRUE, 5 + 2 * 0.08333, ""}, // trailing blanks are ignored
        {"5-2 1", FALSE, 0, general},
        {"5-2 1/", FALSE, 0, general},
        {"5-x", FALSE, 0, general},
        {"5/2-1", FALSE, 0, general},
        {"5-2/3/4", FALSE, 0, general},
        {"52", FALSE, 0, ""},
        {"", FALSE, 0, ""},
        {"-5", FALSE, 0, ""},
        {"5a-2", FALSE, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        double v = -1;
        // Starting from old text proves that success and the silent failures clear the message.
        CString error("stale");
        EXPECT_EQ(ParseFeetInch(c.text, v, error), c.ok);
        EXPECT_STREQ(error, c.error);
        if (c.ok) {
            EXPECT_NEAR(v, c.want, 1e-12);
        }
    }
}

TEST(NumberText, FormatFeetInch)
{
    struct Case {
        double feet;
        int den;
        const char* want;
    };
    // Inches are rounded to the nearest 1/den and carried: 0.99999 feet is 11.99988 inches, which
    // rounds to 12 and becomes "1-0". Fractions are reduced, so 3.25 inches is 3 4/16 and prints
    // as "3 1/4".
    const Case cases[] = {
        {5.49998, 16, "5-6"},
        {5.5 + 0.5 / 12, 16, "5-6 1/2"},
        {0.99999, 16, "1-0"},
        {12 + 3.25 / 12, 16, "12-3 1/4"},
        {2 + 1.0 / 16 / 12, 16, "2-0 1/16"},
        {0, 16, "0-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        CString s;
        FormatFeetInch(c.feet, s, c.den);
        EXPECT_STREQ(s, c.want);
    }
}
