// CTime.h: a moment as seconds since 1970-01-01 00:00 UTC (64-bit), broken down in the local
// time zone (TZ is honoured) or in UTC; and CTimeSpan, a signed number of seconds.
//
// Built from local calendar fields, a CTime takes the zone's daylight rule at that date
// unless dst says otherwise (-1: decide, 0: standard time, 1: daylight time). Fields outside
// their ranges (year before 1900, month 1..12, day 1..31, hour 0..23, minute and second
// 0..59) give the invalid time -1. A time before 1970 is not broken down: every Get* answers
// -1 and Format "". Format takes strftime formats (results up to 64 KB).
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/mfc/CString.h"

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(int64_t seconds) : m_span(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds)
        : m_span(((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds)
    {
    }

    LONGLONG GetDays() const { return m_span / 86400; }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_span; }
    LONG GetSeconds() const { return static_cast<LONG>(m_span - GetTotalMinutes() * 60); }
    int64_t GetTimeSpan() const { return m_span; }

    CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_span + o.m_span); }
    CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_span - o.m_span); }
    CTimeSpan& operator+=(CTimeSpan o) { m_span += o.m_span; return *this; }
    CTimeSpan& operator-=(CTimeSpan o) { m_span -= o.m_span; return *this; }
    CTimeSpan operator-() const { return CTimeSpan(-m_span); }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    int64_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(time_t t) : m_time(static_cast<int64_t>(t)) {}
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();

    int64_t GetTime() const { return m_time; }
    // Local breakdown; GetDayOfWeek is 1 for Sunday to 7 for Saturday.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;
    // The broken-down time (local or UTC) in *out; null when the time cannot be broken down.
    struct tm* GetLocalTm(struct tm* out) const;
    struct tm* GetGmtTm(struct tm* out) const;

    CString Format(const char* format) const;
    CString FormatGmt(const char* format) const;

    CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
    CTime operator+(CTimeSpan s) const { return CTime(static_cast<time_t>(m_time + s.GetTimeSpan())); }
    CTime operator-(CTimeSpan s) const { return CTime(static_cast<time_t>(m_time - s.GetTimeSpan())); }
    CTime& operator+=(CTimeSpan s) { m_time += s.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan s) { m_time -= s.GetTimeSpan(); return *this; }
    bool operator==(const CTime& o) const { return m_time == o.m_time; }
    auto operator<=>(const CTime& o) const { return m_time <=> o.m_time; }

private:
    int Field(int tm::*field, int offset) const;

    int64_t m_time = 0;
};
