// CTime_test.cpp: breakdown in a set time zone, construction from local fields, formatting
// and arithmetic.
#include "platform/mfc/CTime.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/TempDir.h"

using vt::testing::ScopedEnv;

namespace {
// Zone rules written out, so that no zone database is needed.
const char* const kUtc = "UTC0";
// A TZ offset is what is added to local time to reach UTC, so a zone nine hours east of it has -9.
const char* const kTokyo = "JST-9";
// Daylight time runs from the second Sunday in March to the first Sunday in November, one hour
// ahead of standard time.
const char* const kNewYork = "EST5EDT,M3.2.0,M11.1.0";
} // namespace

TEST(CTime, BreakdownFollowsTheZone)
{
    struct Case {
        const char* id;
        const char* tz;
        time_t t;
        int year, month, day, hour, minute, second, dayOfWeek;
    };
    // Days of the week count from Sunday as 1, so the epoch, a Thursday, is 5. 1700000000 is
    // 22:13:20 UTC on 14 November; nine hours more make it 07:13:20 on the 15th in Tokyo.
    // 4102444800 does not fit in 32 signed bits.
    const Case cases[] = {
        {"epoch in UTC", kUtc, 0, 1970, 1, 1, 0, 0, 0, 5},
        {"epoch in Tokyo", kTokyo, 0, 1970, 1, 1, 9, 0, 0, 5},
        {"Tokyo crosses midnight", kTokyo, 1700000000, 2023, 11, 15, 7, 13, 20, 4},
        {"New York standard time", kNewYork, 1700000000, 2023, 11, 14, 17, 13, 20, 3},
        {"New York daylight time", kNewYork, 1689000000, 2023, 7, 10, 10, 40, 0, 2},
        {"after 2038", kUtc, 4102444800, 2100, 1, 1, 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set before the CTime is made and read, since the fields depend on the zone in force.
        ScopedEnv tz("TZ", c.tz);
        CTime t(c.t);
        EXPECT_EQ(t.GetYear(), c.year);
        EXPECT_EQ(t.GetMonth(), c.month);
        EXPECT_EQ(t.GetDay(), c.day);
        EXPECT_EQ(t.GetHour(), c.hour);
        EXPECT_EQ(t.GetMinute(), c.minute);
        EXPECT_EQ(t.GetSecond(), c.second);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(t.GetTime(), static_cast<int64_t>(c.t));
    }
}

TEST(CTime, FromLocalFields)
{
    struct Case {
        const char* id;
        const char* tz;
        int year, month, day, hour, minute, second;
        int64_t want;
    };
    // The first three rows are the reverse of the breakdown test. Fields out of range give -1 and
    // are not carried over as mktime would do: month 13 does not become January of the next year.
    const Case cases[] = {
        {"UTC", kUtc, 2023, 11, 14, 22, 13, 20, 1700000000},
        {"Tokyo", kTokyo, 2023, 11, 15, 7, 13, 20, 1700000000},
        {"New York summer", kNewYork, 2023, 7, 10, 10, 40, 0, 1689000000},
        {"month 13", kUtc, 2023, 13, 1, 0, 0, 0, -1},
        {"day 0", kUtc, 2023, 1, 0, 0, 0, 0, -1},
        {"hour 24", kUtc, 2023, 1, 1, 24, 0, 0, -1},
        {"year 1899", kUtc, 1899, 1, 1, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ScopedEnv tz("TZ", c.tz);
        CTime t(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(t.GetTime(), c.want);
    }
    ScopedEnv tz("TZ", kUtc);
    CTime invalid(2023, 13, 1, 0, 0, 0);
    // Although -1 could be read as the second before the epoch, it counts as no time here, so
    // there is neither a year nor a text.
    EXPECT_EQ(invalid.GetYear(), -1);
    EXPECT_EQ(invalid.Format("%Y"), "");
}

TEST(CTime, FormatLocalAndGmt)
{
    ScopedEnv tz("TZ", kTokyo);
    CTime t(static_cast<time_t>(1700000000));
    struct Case {
        const char* id;
        CString got;
        std::string want;
    };
    // The result has 3004 characters, to go past a buffer of modest size. The C library's strftime
    // answers 0 both for an empty result and for a buffer too small, which is why the empty format
    // has a row too.
    const std::string longFormat(3000, 'x');
    const Case cases[] = {
        {"local", t.Format("%Y-%m-%d %H:%M:%S"), "2023-11-15 07:13:20"},
        {"gmt", t.FormatGmt("%Y-%m-%d %H:%M:%S"), "2023-11-14 22:13:20"},
        {"zone name", t.Format("%Z"), "JST"},
        {"empty format", t.Format(""), ""},
        {"long result", t.Format((longFormat + "%Y").c_str()), longFormat + "2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(std::string(c.got.GetString()), c.want);
    }
}

TEST(CTime, ArithmeticAndComparison)
{
    CTime a(static_cast<time_t>(1000000));
    CTimeSpan span(1, 2, 3, 4);
    // 86400 + 2 * 3600 + 3 * 60 + 4 = 93784.
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    EXPECT_EQ(span.GetDays(), 1);
    // The getters below GetDays give what is left after the larger units, so this is 2 and not 26.
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    CTime b = a + span;
    EXPECT_EQ(b.GetTime(), 1093784);
    EXPECT_EQ((b - a).GetTotalSeconds(), 93784);
    EXPECT_EQ((b - span), a);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b >= a);
    EXPECT_TRUE(a != b);
    b -= span;
    EXPECT_TRUE(a == b);
    CTime now = CTime::GetCurrentTime();
    // The clock is the real one, so there is just a lower bound to check.
    EXPECT_GT(now.GetTime(), 1700000000);
}
