// CTime.cpp: local and UTC breakdown through the C library (tzset, localtime_r, mktime).
#include "platform/mfc/CTime.h"

#include <string>

namespace {

bool Breakdown(int64_t t, bool local, struct tm* out)
{
    if (t < 0)
        return false;
    time_t tt = static_cast<time_t>(t);
    tzset();
    return (local ? localtime_r(&tt, out) : gmtime_r(&tt, out)) != nullptr;
}

CString FormatTm(int64_t t, bool local, const char* format)
{
    struct tm tmv {};
    if (!format || !Breakdown(t, local, &tmv))
        return CString();
    // A marker character at the end tells an empty result from a buffer that was too small.
    std::string fmt = std::string(format) + "|";
    std::string buf(fmt.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 16; ++attempt) {
        size_t n = strftime(buf.data(), buf.size(), fmt.c_str(), &tmv);
        if (n > 0) {
            buf.resize(n - 1);
            return CString(std::move(buf));
        }
        buf.resize(buf.size() * 2);
    }
    return CString();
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
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = hour;
    tmv.tm_min = minute;
    tmv.tm_sec = second;
    tmv.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
    tzset();
    time_t t = mktime(&tmv);
    m_time = static_cast<int64_t>(t);
}

CTime CTime::GetCurrentTime()
{
    return CTime(time(nullptr));
}

struct tm* CTime::GetLocalTm(struct tm* out) const
{
    return out && Breakdown(m_time, true, out) ? out : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* out) const
{
    return out && Breakdown(m_time, false, out) ? out : nullptr;
}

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
int CTime::GetDayOfWeek() const { return Field(&tm::tm_wday, 1); }

CString CTime::Format(const char* format) const
{
    return FormatTm(m_time, true, format);
}

CString CTime::FormatGmt(const char* format) const
{
    return FormatTm(m_time, false, format);
}
