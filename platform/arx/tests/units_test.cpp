// units_test.cpp: architectural distance formatting and parsing as tables of cases.
#include "platform/arx/units.h"

#include <gtest/gtest.h>

#include <string>

// Drives the distance formatter and parser through tables of literal cases, then joins them in a
// round trip. Modes 4 and an unknown 7 are used; decimal mode is not exercised here. Each case
// calls the function afresh, and SCOPED_TRACE names the failing row.
TEST(Units, FormatsArchitectural)
{
    // Precision is the exponent of the denominator: at 0 the value 120.75 rounds to 121 whole
    // inches, shown as 10 feet 1 inch.
    struct Case {
        double value;
        int prec;
        const char* text;
    } cases[] = {
        {0, 5, "0'-0\""},
        {36, 5, "3'-0\""},
        {36.5, 5, "3'-0 1/2\""},
        {5, 5, "0'-5\""},
        {0.5, 5, "0'-0 1/2\""},
        {13.25, 5, "1'-1 1/4\""},
        {11.99, 5, "1'-0\""},               // rounds up to a whole foot and carries
        {0.015625, 5, "0'-0 1/32\""},        // 1/64 rounds half away from zero
        {0.01, 5, "0'-0\""},                 // below half of 1/32
        {1.0 / 32 * 3, 5, "0'-0 3/32\""},
        {1.0 / 32 * 3, 3, "0'-0 1/8\""},     // coarser precision rounds to 1/8
        {-36.5, 5, "-3'-0 1/2\""},
        {-0.001, 5, "0'-0\""},               // rounds to zero: no sign
        {120.75, 0, "10'-1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " p" + std::to_string(c.prec));
        char buf[64];
        ASSERT_EQ(RTNORM, acdbRToS(c.value, 4, c.prec, buf));
        EXPECT_STREQ(c.text, buf);
    }
}

TEST(Units, FormatRefusesWhatItCannotShow)
{
    // Starts non-empty so that the empty text expected below proves the refused call cleared it.
    char buf[64] = "x";
    EXPECT_EQ(RTERROR, acdbRToS(1e300, 4, 5, buf));
    EXPECT_STREQ("", buf);
    EXPECT_EQ(RTERROR, acdbRToS(1.0, 7, 5, buf)); // unknown unit mode
    // Room for four characters and the terminator; a cut text still counts as RTNORM.
    char small[5];
    ASSERT_EQ(RTNORM, acdbRToS(36.5, 4, 5, small, sizeof small));
    EXPECT_STREQ("3'-0", small); // cut to the buffer, always terminated
}

TEST(Units, ParsesArchitectural)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"3'-0\"", true, 36},
        {"3'-6 1/2\"", true, 42.5},
        {"3'6-1/2\"", true, 42.5},
        {"3'6\"", true, 42},
        {"3'", true, 36},
        {"6\"", true, 6},
        {"6", true, 6},
        {"6.5", true, 6.5},
        {"6 1/2", true, 6.5},
        {"1/2\"", true, 0.5},
        {"2.5'", true, 30},
        {"  -3'-0 1/2\"  ", true, -36.5},
        {"0'-0 1/32\"", true, 1.0 / 32},
        {"", false, 0},
        {"abc", false, 0},
        {"3''", false, 0},
        {"1/0", false, 0},
        {"3'-6x", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker that no row expects as its value, so a failed parse that wrote to it would
        // show.
        double v = -99;
        int rc = acdbDisToF(c.text, 4, &v);
        if (c.ok) {
            ASSERT_EQ(RTNORM, rc);
            EXPECT_DOUBLE_EQ(c.value, v);
        } else {
            EXPECT_EQ(RTERROR, rc);
            EXPECT_EQ(-99, v); // untouched on failure
        }
    }
}

TEST(Units, FormattedTextParsesBack)
{
    // Each value is a whole multiple of 1/32 inch, the finest step at precision 5, so nothing is
    // lost in rounding. A value such as 0.01 would come back as 0.
    for (double v : {0.0, 36.0, 36.5, 13.25, -120.75, 1.0 / 32, 1234.5}) {
        SCOPED_TRACE(v);
        char buf[64];
        ASSERT_EQ(RTNORM, acdbRToS(v, 4, 5, buf));
        double back = 0;
        ASSERT_EQ(RTNORM, acdbDisToF(buf, 4, &back));
        EXPECT_DOUBLE_EQ(v, back);
    }
}
