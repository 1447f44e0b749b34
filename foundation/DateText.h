// DateText.h: calendar day numbers (day 1 is 1 January 1900) and ISO-8601 date-time text
// with a time-zone offset, as exchanged with the portal.
//
// Times are 64-bit counts of seconds since 1 January 1970 00:00 UTC. Failures are returned
// as FALSE with the output untouched.
#pragma once

#include <cstdint>

#include "platform/mfc/CString.h"

// Day number of a date: 1 January 1900 is day 1, 1900 counts as a leap year (so 1 March
// 1900 is day 61 and 1 January 1970 day 25569). Years before 1900 give 0. Month and day
// are not checked; right for 1900 to 2099.
int CalendarDayNumber(int year, int month, int day);

// The date of a day number; each output may be null.
void CalendarDayToDate(int dayNumber, int* year, int* month, int* day);

// Seconds since 1970 of a date and time, no time zone applied (32-bit result).
int DateTimeToSeconds(int year, int month, int day, int hour, int minute, int second);

// "%Y-%m-%dT%H:%M:%S" of the local time followed by the zone offset "+hh:mm" / "-hh:mm".
void FormatIsoDateTime(int64_t time, CString& out);

// Parses "YYYY-MM-DDThh:mm:ss" followed by nothing (local time), "Z" (UTC) or "+hh:mm" /
// "-hh:mm". A local time takes the zone's offset in force on that date (daylight saving
// included). An empty text gives 0 when allowEmpty is set. FALSE (out untouched) on any
// malformed text or a field out of range.
BOOL ParseIsoDateTime(const char* text, int64_t& out, BOOL allowEmpty);
