// DateText_test.cpp: day numbers, ISO date-time text and its time zones.
#include "foundation/DateText.h"

#include <gtest/gtest.h>

#include "testing/TempDir.h"

using vt::testing::ScopedEnv;

TEST(DateText, DayNumbersBothWays)
{
    struct Case {
        int y, m, d, n;
    };
    // 29 February 1900 has a number of its own, 60, though the Gregorian calendar has no such day.
    // From March 1900 on the numbers are therefore one higher than a true count: 1 January 1901 is
    // 367, not 366.
    const Case cases[] = {
        {1900, 1, 1, 1}, {1900, 2, 29, 60}, {1900, 3, 1, 61}, {1901, 1, 1, 367},
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2005, 3, 1, 38412}, {2099, 12, 31, 73050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(CalendarDayNumber(c.y, c.m, c.d), c.n);
        int y = 0, m = 0, d = 0;
        CalendarDayToDate(c.n, &y, &m, &d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
    EXPECT_EQ(CalendarDayNumber(1899, 12, 31), 0);
    // A year before 1900 gives 0, not a negative count.
    EXPECT_EQ(CalendarDayNumber(1899, 1, 1), 0);
    int m = -1;
    CalendarDayToDate(61, nullptr, &m, nullptr); // outputs may be null
    EXPECT_EQ(m, 3);
}

TEST(DateText, DayNumbersFollowEveryDayOfTheCentury)
{
    // Consecutive day numbers give consecutive dates, so no month boundary is off by one.
    int py = 1900, pm = 1, pd = 1;
    // Starts at 2 because day 1 is the seed date above; 73050 is 31 December 2099.
    for (int n = 2; n <= 73050; ++n) {
        int y, m, d;
        CalendarDayToDate(n, &y, &m, &d);
        // Three steps count as consecutive: the next day of the month, the 1st of the next month,
        // and 1 January after a December. Day 60 to 61 is the second kind, 29 February to 1 March
        // 1900.
        bool next = (y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1) ||
                    (y == py + 1 && m == 1 && d == 1 && pm == 12);
        // ASSERT ends the test at the first bad day; otherwise one slip could be reported for
        // thousands of days after it.
        ASSERT_TRUE(next) << "day " << n << " gives " << y << "-" << m << "-" << d;
        ASSERT_EQ(CalendarDayNumber(y, m, d), n);
        py = y, pm = m, pd = d;
    }
}

TEST(DateText, DateTimeToSecondsCountsFrom1970)
{
    EXPECT_EQ(DateTimeToSeconds(1970, 1, 1, 0, 0, 0), 0);
    // Day 38412 less day 25569 (1 January 1970) is 12843 days, or 1109635200 seconds; ten hours
    // add 36000.
    EXPECT_EQ(DateTimeToSeconds(2005, 3, 1, 10, 0, 0), 1109671200);
}

TEST(DateText, ParsesUtcAndOffsetTexts)
{
    struct Case {
        const char* text;
        int64_t want;
    };
    // An offset is subtracted to reach UTC, so +01:00 gives 3600 less than the Z text and -01:00
    // gives 3600 more. 31 February runs on into March and lands on the 3rd. The first day of 1900
    // is (1 - 25569) * 86400, one day earlier than a true calendar count.
    const Case cases[] = {
        {"2005-03-01T10:00:00Z", 1109671200},
        {"2005-03-01T10:00:00+01:00", 1109667600},
        {"2005-03-01T10:00:00-01:00", 1109674800},
        {"2005-03-01T10:00:00+05:30", 1109671200 - 19800},
        {"2005-02-31T00:00:00Z", 1109808000}, // the day is checked only against 31
        {"2099-12-31T23:59:59Z", 4102444799},  // beyond 32 bits
        {"1900-01-01T00:00:00Z", -2209075200LL}, // day numbers count 29 February 1900
    };
    ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0"); // must not matter for these
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t t = 0;
        ASSERT_TRUE(ParseIsoDateTime(c.text, t, TRUE));
        EXPECT_EQ(t, c.want);
    }
}

TEST(DateText, RefusesMalformedTextsAndLeavesTheOutput)
{
    const char* bad[] = {
        "2005-03-01 10:00:00",        // blank instead of T
        "2005-03-01T10:00",           // no seconds
        "2005-03-01T10:00:00Zx",      // Z not last
        "2005-03-01t10:00:00Z",       // lower-case t
        "2005-03-01T10:00:00z",       // lower-case z
        "1899-12-31T00:00:00Z",       // year range
        "2100-01-01T00:00:00Z",
        "2005-13-01T00:00:00Z",       // month range
        "2005-00-01T00:00:00Z",
        "2005-03-32T00:00:00Z",
        "2005-03-01T24:00:00Z",
        "2005-03-01T10:60:00Z",
        "2005-03-01T10:00:60Z",
        "2005-03-01T10:00:00+24:00",
        "2005-03-01T10:00:00+01:60",
        "2005-03-01T10:00:00+01",     // offset without minutes
        "2005-03-01T10:00:00+01:00Z",
        "2005-03-01T10-00:00Z",       // separator out of place
        "2005:03-01T10:00:00Z",
        "99999999999999999999-01-01T00:00:00Z",
        "x",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // 42 stands for the caller's earlier value, which a refused text must not touch.
        int64_t t = 42;
        EXPECT_FALSE(ParseIsoDateTime(text, t, TRUE));
        EXPECT_EQ(t, 42);
    }
    int64_t t = 42;
    // The last argument decides whether an empty text is accepted. TRUE turns it into time 0;
    // FALSE refuses it and keeps the old value.
    EXPECT_TRUE(ParseIsoDateTime("", t, TRUE));
    EXPECT_EQ(t, 0);
    t = 42;
    EXPECT_FALSE(ParseIsoDateTime("", t, FALSE));
    EXPECT_EQ(t, 42);
}

TEST(DateText, LocalTimeTakesTheOffsetInForceOnThatDate)
{
    struct Case {
        const char* tz;
        const char* text;
        int64_t want;
    };
    // A text with neither Z nor an offset is read in the zone set by TZ. 10:00 at UTC-4 and 16:00
    // at UTC+2 are both 14:00 UTC, hence the same result for the two July cases. In TZ strings the
    // sign is reversed: CET-1 lies east of Greenwich.
    const Case cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", "2005-07-01T10:00:00", 1120226400}, // summer: UTC-4
        {"EST5EDT,M3.2.0,M11.1.0", "2005-01-15T10:00:00", 1105801200}, // winter: UTC-5
        {"UTC0", "2005-03-01T10:00:00", 1109671200},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2005-07-01T16:00:00", 1120226400}, // UTC+2 in summer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + c.text);
        ScopedEnv tz("TZ", c.tz);
        int64_t t = 0;
        ASSERT_TRUE(ParseIsoDateTime(c.text, t, TRUE));
        EXPECT_EQ(t, c.want);
    }
}

TEST(DateText, FormatWritesLocalTimeWithItsOffsetAndParsesBack)
{
    struct Case {
        const char* tz;
        int64_t t;
        const char* want;
    };
    // The offset printed is the one in force at that moment, so the same zone gives -05:00 in
    // March and -04:00 in July. UTC is written as +00:00, not Z.
    const Case cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 1109689200, "2005-03-01T10:00:00-05:00"},
        {"EST5EDT,M3.2.0,M11.1.0", 1120226400, "2005-07-01T10:00:00-04:00"},
        {"UTC0", 1109671200, "2005-03-01T10:00:00+00:00"},
        {"IST-5:30", 1109671200, "2005-03-01T15:30:00+05:30"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 4102444799, "2100-01-01T00:59:59+01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        ScopedEnv tz("TZ", c.tz);
        CString s;
        FormatIsoDateTime(c.t, s);
        EXPECT_STREQ(s, c.want);
        int64_t back = 0;
        // 4102444800 is the start of 2100 in UTC. The one-day margin leaves out times whose local
        // date may already be 2100, as in the CET case, where 23:59:59 UTC prints as 00:59:59 on 1
        // January.
        if (c.t < 4102444800 - 86400) { // the parser stops at 2099
            ASSERT_TRUE(ParseIsoDateTime(s, back, TRUE));
            EXPECT_EQ(back, c.t);
        }
    }
}
