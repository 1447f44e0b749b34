// time.h: the clock and the time zone as the system reads them: 64-bit seconds since 1970
// (UTC), their local and UTC breakdown (struct tm, SYSTEMTIME), the zone's standard bias,
// file times, and strftime into a string of any length. The zone is the C library's: TZ
// when set, else the machine's; every call here re-reads TZ, so a changed TZ applies at once.
//
// Error contract: the breakdown calls answer EINVAL (as an int) and leave their out-parameter
// untouched for a null pointer or a time the C library cannot break down; the Win32-style
// calls answer FALSE with ERROR_INVALID_PARAMETER, GetTimeZoneInformation answers
// TIME_ZONE_ID_INVALID when the zone cannot be read.
#pragma once

#include <ctime>
#include <string>

#include "platform/win32/types.h"

typedef int64_t __time64_t;

__time64_t _time64(__time64_t* out);
int _localtime64_s(struct tm* out, const __time64_t* t);
int _gmtime64_s(struct tm* out, const __time64_t* t);
// Local broken-down time to seconds (tm_isdst < 0 lets the zone decide); -1 when it cannot.
__time64_t _mktime64(struct tm* t);
// UTC broken-down time to seconds; -1 when it cannot.
__time64_t _mkgmtime64(struct tm* t);
void _tzset();

struct SYSTEMTIME {
    WORD wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0,
         wMilliseconds = 0;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME {
    DWORD dwLowDateTime = 0, dwHighDateTime = 0;
};
typedef FILETIME* LPFILETIME;

void GetSystemTime(SYSTEMTIME* out);
void GetLocalTime(SYSTEMTIME* out);
void GetSystemTimeAsFileTime(FILETIME* out);
BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out);
BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out);

#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

// Bias in minutes with the Windows sign: UTC = local time + Bias (Berlin in winter: -60,
// New York in winter: 300). The zone's names are UTF-8 here. StandardDate and DaylightDate
// give the changes of the current year in the Windows form (wYear 0, wMonth, wDayOfWeek,
// wDay = week of the month 1..5 where 5 is the last, wHour, wMinute); wMonth 0 when the zone
// has no daylight time.
struct TIME_ZONE_INFORMATION {
    LONG Bias = 0;
    char StandardName[32] = {};
    SYSTEMTIME StandardDate;
    LONG StandardBias = 0;
    char DaylightName[32] = {};
    SYSTEMTIME DaylightDate;
    LONG DaylightBias = 0;
};
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* out);

namespace vt::win32 {

// Seconds since 1970 UTC.
int64_t Now();
// Local and UTC breakdown; false (out untouched) when the time cannot be broken down.
bool LocalBreakdown(int64_t t, struct tm& out);
bool UtcBreakdown(int64_t t, struct tm& out);
// The zone's standard-time bias in minutes (Windows sign: UTC = local + bias), taken from
// the current rules of the zone; false when the zone cannot be read.
bool StandardBiasMinutes(LONG& bias);
// strftime of the C library into a string of any length; "" for an empty result.
std::string FormatTime(const char* format, const struct tm& t);
// Unix seconds and nanoseconds as a FILETIME, and back.
FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds = 0);
int64_t UnixFromFileTime(const FILETIME& ft);

} // namespace vt::win32
