// CTime.cpp: local and UTC breakdown through the time calls of platform/win32.
#include "platform/mfc/CTime.h"

#include <string>

#include "platform/win32/time.h"

namespace {

// Turns a count of seconds into calendar fields or formatted text, in local time or UTC, and
// builds such a count from local fields. The getters and formatters all go through Breakdown,
// which refuses negative times; this is how the invalid time -1 set by the constructor shows up
// later as -1 fields, null pointers or empty strings. Nothing is cached, so each getter does its
// own breakdown.
bool Breakdown(int64_t t, bool local, struct tm* out)
{
    if (t < 0)
        return false;
    return local ? vt::win32::LocalBreakdown(t, *out) : vt::win32::UtcBreakdown(t, *out);
}

// A null format gives the same empty string as a time that cannot be broken down.
CString FormatTm(int64_t t, bool local, const char* format)
{
    struct tm tmv {};
    if (!format || !Breakdown(t, local, &tmv))
        return CString();
    return CString(vt::win32::FormatTime(format, tmv));
}

} // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        m_time = -1;
        return;
    }
    struct tm tmv {};
    // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2;
    // Field adds the same offsets back.
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = hour;
    tmv.tm_min = minute;
    tmv.tm_sec = second;
    // Any negative dst becomes -1 and any positive one 1, the values mktime distinguishes.
    tmv.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
    m_time = _mktime64(&tmv);
}

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<time_t>(vt::win32::Now()));
}

// A null out is answered with null before any breakdown is tried.
struct tm* CTime::GetLocalTm(struct tm* out) const
{
    return out && Breakdown(m_time, true, out) ? out : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* out) const
{
    return out && Breakdown(m_time, false, out) ? out : nullptr;
}

// Picks one member of the local breakdown through a member pointer and adds the offset. Failure
// returns -1 before the offset is applied; otherwise an invalid year would read as a plausible
// number such as 1899.
int CTime::Field(int tm::*field, int offset) const
{
    struct tm tmv {};
    if (!Breakdown(m_time, true, &tmv))
        return -1;
    return tmv.*field + offset;
}

int CTime::GetYear() const { return Field(&tm::tm_year, 1900); }
int CTime::GetMonth() const { return Field(&tm::tm_mon, 1); }
int CTime::GetDay() const { return Field(&tm::tm_mday, 0); }
int CTime::GetHour() const { return Field(&tm::tm_hour, 0); }
int CTime::GetMinute() const { return Field(&tm::tm_min, 0); }
int CTime::GetSecond() const { return Field(&tm::tm_sec, 0); }
// tm_wday runs from 0 for Sunday, so 1 is added to reach the 1 to 7 range.
int CTime::GetDayOfWeek() const { return Field(&tm::tm_wday, 1); }

CString CTime::Format(const char* format) const
{
    return FormatTm(m_time, true, format);
}

CString CTime::FormatGmt(const char* format) const
{
    return FormatTm(m_time, false, format);
}
