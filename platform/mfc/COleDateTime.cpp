// COleDateTime.cpp: DATE values to and from calendar parts (proleptic Gregorian calendar,
// times rounded to the second).
#include "platform/mfc/COleDateTime.h"

#include <cmath>
#include <cstdint>

namespace {

// Days from 1 March of year 0 to the date (the civil-days algorithm), then shifted so that
// 30 December 1899 is day 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // The year is taken to start in March, so January and February belong to the year before and a
    // leap day comes last, where it shifts no other month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0, and (153 * month + 2) / 5 gives the days before a month: 31 for April
    // (month 1), 275 for December (month 9).
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The result counts from 1 January 1970; callers subtract kDayZero to get a DATE day.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365. On the last day of an era,
    // 146096, they give 145999 / 365 = 399; without them the year would come out as 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// This is -25569, the distance from 1 January 1970 back to day 0.
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

// The DATE as whole days (from day 0) and seconds within the day.
void Split(DATE dt, int64_t& day, int& seconds)
{
    // Negative DATEs keep their fraction counted forward: -1.25 is 29 Dec 1899, 06:00.
    double whole = std::trunc(dt);
    double frac = std::fabs(dt - whole);
    // Rounds to the nearest second, since most times have no exact binary fraction and truncation
    // could lose a second.
    int64_t s = std::llround(frac * 86400.0);
    day = static_cast<int64_t>(whole);
    if (s >= 86400) {
        s -= 86400;
        day += dt < 0 ? -1 : 1;
    }
    seconds = static_cast<int>(s);
}

} // namespace

// A constructor cannot return the failure code: bad parts leave the value at 0 and the status
// invalid, so check GetStatus.
COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes the table, so the order of these tests matters.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > (month == 2 && leap ? 29 : days[month - 1]) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        m_status = invalid;
        return 1;
    }
    const int64_t d = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDayZero;
    const double frac = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before day 0 the time is subtracted, to match how Split reads it: 29 December 1899, 06:00 is
    // day -1 with 0.25, stored as -1.25.
    m_dt = d >= 0 ? static_cast<double>(d) + frac : static_cast<double>(d) - frac;
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    if (m_status != valid)
        return false;
    int64_t day;
    int seconds;
    Split(m_dt, day, seconds);
    int y, m, d;
    CivilFromDays(day + kDayZero, y, m, d);
    st = SYSTEMTIME();
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(seconds / 3600);
    st.wMinute = static_cast<WORD>(seconds / 60 % 60);
    st.wSecond = static_cast<WORD>(seconds % 60);
    // The inner + 7 lifts a negative remainder. Day 0 gives -25569 % 7 = -5, then (-5 + 7 + 4) % 7
    // = 6, a Saturday.
    st.wDayOfWeek = static_cast<WORD>(((day + kDayZero) % 7 + 7 + 4) % 7); // 1 Jan 1970 was a Thursday
    return true;
}

// Each getter repeats the whole conversion and answers -1 unless the status is valid; to read
// several parts, one GetAsSystemTime call is cheaper.
#define VT_PART(name, field)              \
    int COleDateTime::name() const        \
    {                                     \
        SYSTEMTIME st;                    \
        return GetAsSystemTime(st) ? st.field : -1; \
    }
VT_PART(GetYear, wYear)
VT_PART(GetMonth, wMonth)
VT_PART(GetDay, wDay)
VT_PART(GetHour, wHour)
VT_PART(GetMinute, wMinute)
VT_PART(GetSecond, wSecond)
#undef VT_PART
