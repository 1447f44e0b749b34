// COleDateTime.h: a date and time as an OLE automation DATE: days since 30 December 1899
// (day 0) with the time of day as the fraction. Negative values count days back from day 0,
// with the fraction still counted forward within its day. Only the parts the system uses:
// construction from parts, the parts back, SetTime/SetDateTime, the SYSTEMTIME conversions.
#pragma once

#include "platform/win32/time.h"
#include "platform/win32/types.h"

typedef double DATE;

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(DATE value) : m_dt(value) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const SYSTEMTIME& st);

    // Answers 0 (and sets the status valid) or 1 (status invalid, value unchanged).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    // The time of day on day 0 (30 December 1899).
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    DateTimeStatus GetStatus() const { return m_status; }
    operator DATE() const { return m_dt; }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};
