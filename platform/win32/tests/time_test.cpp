// time_test.cpp: local and UTC breakdown, the standard bias, and strftime under a set TZ.
#include "platform/win32/time.h"

#include <gtest/gtest.h>

#include "testing/TempDir.h"

TEST(Time, BreakdownAndBiasUnderTz)
{
    struct Case {
        const char* zone;
        int64_t utc;            // seconds since 1970
        const char* local;      // "%Y-%m-%d %H:%M:%S" in the zone
        int isdst;
        // The sign runs against the usual UTC offset: Berlin is one hour ahead and has -60, New
        // York five hours behind and has 300. The value is the same in summer and winter.
        LONG standardBias;      // UTC = local standard time + bias
        // Added to the standard bias while daylight time is in force. For Berlin in summer that is
        // -60 + -60 = -120 minutes, so 10:00 UTC is 12:00 local.
        LONG daylightBias;
    };
    const Case cases[] = {
        {"Europe/Berlin", 1784887200, "2026-07-24 12:00:00", 1, -60, -60},       // 10:00 UTC, summer
        {"Europe/Berlin", 1768989600, "2026-01-21 11:00:00", 0, -60, -60},       // 10:00 UTC, winter
        {"America/New_York", 1784887200, "2026-07-24 06:00:00", 1, 300, -60},
        {"America/New_York", 1768989600, "2026-01-21 05:00:00", 0, 300, -60},
        {"Asia/Kolkata", 1768989600, "2026-01-21 15:30:00", 0, -330, 0},         // no daylight time
        {"UTC", 1768989600, "2026-01-21 10:00:00", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.local);
        vt::testing::ScopedEnv tz("TZ", c.zone);
        // Must follow the change of TZ, since the C runtime keeps the zone it read earlier until
        // it is told to read the variable again.
        _tzset();
        struct tm local, utc;
        __time64_t t = c.utc;
        ASSERT_EQ(_localtime64_s(&local, &t), 0);
        ASSERT_EQ(_gmtime64_s(&utc, &t), 0);
        EXPECT_EQ(vt::win32::FormatTime("%Y-%m-%d %H:%M:%S", local), c.local);
        // Both instants in the table fall at 10:00 UTC, so one expected text serves all rows.
        EXPECT_EQ(vt::win32::FormatTime("%H:%M", utc), "10:00");
        EXPECT_EQ(local.tm_isdst, c.isdst);
        // The way back from local time needs tm_isdst as the breakdown set it. It comes after the
        // other checks on local because the call may rewrite the fields it is given.
        EXPECT_EQ(_mktime64(&local), t);
        // An unlikely start value, so that a call which reports success without writing is caught
        // even in the UTC row, where the right answer is 0.
        LONG bias = 12345;
        ASSERT_TRUE(vt::win32::StandardBiasMinutes(bias));
        EXPECT_EQ(bias, c.standardBias);
        TIME_ZONE_INFORMATION z;
        ASSERT_NE(GetTimeZoneInformation(&z), TIME_ZONE_ID_INVALID);
        EXPECT_EQ(z.Bias, c.standardBias);
        EXPECT_EQ(z.DaylightBias, c.daylightBias);
    }
}

TEST(Time, ZoneChangesInWindowsForm)
{
    vt::testing::ScopedEnv tz("TZ", "Europe/Berlin");
    TIME_ZONE_INFORMATION z;
    DWORD id = GetTimeZoneInformation(&z);
    // Which of the two comes back depends on the day the test runs, so both are accepted.
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    // Last Sunday of March at 02:00, last Sunday of October at 03:00.
    EXPECT_EQ(z.DaylightDate.wMonth, 3);
    EXPECT_EQ(z.DaylightDate.wDayOfWeek, 0);
    // In this form wDay is not a date but counts the weekday within the month, and 5 stands for
    // the last one. Together with wDayOfWeek 0 it means the last Sunday.
    EXPECT_EQ(z.DaylightDate.wDay, 5);
    EXPECT_EQ(z.DaylightDate.wHour, 2);
    EXPECT_EQ(z.StandardDate.wMonth, 10);
    EXPECT_EQ(z.StandardDate.wDay, 5);
    // Each change is given in the local time in force just before it: the clock reaches 03:00
    // daylight time and goes back to 02:00.
    EXPECT_EQ(z.StandardDate.wHour, 3);
}

TEST(Time, FileTimesAndFormatting)
{
    FILETIME ft = vt::win32::FileTimeFromUnix(0);
    // A file time counts units of 100 nanoseconds from 1601. The 11644473600 seconds from there to
    // 1970, times 10000000, give this number.
    EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ULL);
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wDayOfWeek, 4); // a Thursday
    FILETIME back;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
    EXPECT_EQ(vt::win32::UnixFromFileTime(back), 0);
    st.wMonth = 4;
    // 31 April does not exist, and the conversion must refuse it rather than roll over to 1 May.
    st.wDay = 31;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &back));

    struct tm t = {};
    // Years count from 1900 and months from 0, so 104 and 11 mean December 2004.
    t.tm_year = 104;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 7;
    EXPECT_EQ(vt::win32::FormatTime("%m/%d/%y %H:%M:%S", t), "12/31/04 23:59:07");
    // The result has 5004 characters, so the formatter has to find a large enough buffer by itself
    // and still expand the %Y at the end.
    std::string longFormat(5000, 'x');
    EXPECT_EQ(vt::win32::FormatTime((longFormat + "%Y").c_str(), t), longFormat + "2004");
    // strftime returns 0 both for an empty result and for a buffer that is too small, so an empty
    // format has to be told apart from a reason to try a bigger buffer.
    EXPECT_EQ(vt::win32::FormatTime("", t), "");

    __time64_t now = 0;
    EXPECT_EQ(_time64(&now), now);
    EXPECT_GT(now, 1700000000);
}
