// time.cpp: the clock, local and UTC breakdown, the time zone's biases and strftime, over the
// C library's zone (TZ re-read on every call).
#include "platform/win32/time.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/error.h"

namespace {

// Answers the Windows and C runtime time calls from the system clock and the C library's calendar
// functions. LocalBreakdown and UtcBreakdown split a count of Unix seconds into fields, which
// ToSystemTime turns into a SYSTEMTIME; a FILETIME counts 100-nanosecond ticks from 1601 and is
// reached by shifting the epoch with this constant. For the zone's rules GetTimeZoneInformation
// scans the year with OffsetAt, narrows a change to its second with FindChange and describes it
// with RuleOf. The zone is state of the whole process, refreshed by tzset before local time is
// worked out.
constexpr int64_t kUnixToFileTimeSeconds = 11644473600LL; // 1601-01-01 to 1970-01-01

void ToSystemTime(const struct tm& t, int ms, SYSTEMTIME* out)
{
    // A struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    // Weekdays start with Sunday as 0 on both sides.
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ms);
}

void NowWithMs(int64_t& seconds, int& ms)
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t total = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    seconds = total / 1000;
    ms = static_cast<int>(total % 1000);
    // Before 1970 the remainder is negative: -1500 ms gives -1 s and -500 ms, which is turned into
    // -2 s and 500 ms.
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
}

// The offset east of UTC in seconds and the daylight flag at t.
bool OffsetAt(int64_t t, long& gmtoff, int& isdst)
{
    struct tm tm;
    if (!vt::win32::LocalBreakdown(t, tm))
        return false;
    gmtoff = tm.tm_gmtoff;
    isdst = tm.tm_isdst;
    return true;
}

// The first second in (lo, hi] at which the daylight flag differs from the one at lo.
int64_t FindChange(int64_t lo, int64_t hi)
{
    long off = 0;
    int dstLo = 0, d = 0;
    OffsetAt(lo, off, dstLo);
    // Halves the span while lo keeps the starting flag and hi the other one, so the caller must
    // pass a span whose ends differ. A week of 604800 seconds takes about 20 rounds.
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        OffsetAt(mid, off, d);
        if ((d > 0) == (dstLo > 0))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// A change of the zone as Windows describes it: month, weekday, week of the month (5 for the
// last), and the local wall-clock time before the change.
SYSTEMTIME RuleOf(int64_t change, long offsetBefore)
{
    SYSTEMTIME r;
    struct tm tm;
    // Adding the old offset and breaking the sum down as UTC gives the wall clock as it stood at
    // the change: 01:00 UTC with an offset of 3600 gives 02:00.
    int64_t local = change + offsetBefore;
    if (!vt::win32::UtcBreakdown(local, tm))
        return r;
    r.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    r.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    int week = (tm.tm_mday - 1) / 7 + 1;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dim = kDays[tm.tm_mon];
    int y = tm.tm_year + 1900;
    if (tm.tm_mon == 1 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        dim = 29;
    // If the same weekday does not come again in the month, this is the last one, even when it is
    // only the fourth. In a month of 31 days the 25th gives 5, while the 24th stays at 4.
    if (tm.tm_mday + 7 > dim)
        week = 5;
    r.wDay = static_cast<WORD>(week);
    r.wHour = static_cast<WORD>(tm.tm_hour);
    r.wMinute = static_cast<WORD>(tm.tm_min);
    return r;
}

void CopyName(char* out, size_t size, const char* name)
{
    // A name too long for the field is cut, and the result still ends with a zero.
    std::snprintf(out, size, "%s", name ? name : "");
}

} // namespace

__time64_t _time64(__time64_t* out)
{
    __time64_t t = vt::win32::Now();
    if (out)
        *out = t;
    return t;
}

int _localtime64_s(struct tm* out, const __time64_t* t)
{
    if (!out || !t || !vt::win32::LocalBreakdown(*t, *out))
        return EINVAL;
    return 0;
}

int _gmtime64_s(struct tm* out, const __time64_t* t)
{
    if (!out || !t || !vt::win32::UtcBreakdown(*t, *out))
        return EINVAL;
    return 0;
}

__time64_t _mktime64(struct tm* t)
{
    if (!t)
        return -1;
    tzset();
    return static_cast<__time64_t>(mktime(t));
}

__time64_t _mkgmtime64(struct tm* t)
{
    if (!t)
        return -1;
    // The fields are taken as UTC, so the zone plays no part. As with mktime, fields out of range
    // are normalized in the caller's struct.
    return static_cast<__time64_t>(timegm(t));
}

void _tzset()
{
    tzset();
}

void GetSystemTime(SYSTEMTIME* out)
{
    int64_t s;
    int ms;
    NowWithMs(s, ms);
    struct tm tm;
    if (out && vt::win32::UtcBreakdown(s, tm))
        ToSystemTime(tm, ms, out);
}

void GetLocalTime(SYSTEMTIME* out)
{
    int64_t s;
    int ms;
    NowWithMs(s, ms);
    struct tm tm;
    if (out && vt::win32::LocalBreakdown(s, tm))
        ToSystemTime(tm, ms, out);
}

void GetSystemTimeAsFileTime(FILETIME* out)
{
    if (!out)
        return;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    int64_t s = ns / 1000000000, rest = ns % 1000000000;
    // Same correction as in NowWithMs: the fraction must count forward from the second, also
    // before 1970.
    if (rest < 0) {
        rest += 1000000000;
        --s;
    }
    *out = vt::win32::FileTimeFromUnix(s, static_cast<long>(rest));
}

BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out)
{
    if (!in || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t ticks = (static_cast<uint64_t>(in->dwHighDateTime) << 32) | in->dwLowDateTime;
    // Values with the top bit set are refused, as they would be negative when read as a signed
    // 64-bit count.
    if (ticks >= 0x8000000000000000ULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t s = static_cast<int64_t>(ticks / 10000000) - kUnixToFileTimeSeconds;
    struct tm tm;
    if (!vt::win32::UtcBreakdown(s, tm)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The ticks count up from 1601, so this remainder is never negative, even for dates before
    // 1970.
    ToSystemTime(tm, static_cast<int>((ticks / 10000) % 1000), out);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out)
{
    if (!in || !out || in->wYear < 1601 || in->wYear > 30827 || in->wMonth < 1 || in->wMonth > 12 || in->wDay < 1 ||
        in->wDay > 31 || in->wHour > 23 || in->wMinute > 59 || in->wSecond > 59 || in->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct tm tm = {};
    tm.tm_year = in->wYear - 1900;
    tm.tm_mon = in->wMonth - 1;
    tm.tm_mday = in->wDay;
    tm.tm_hour = in->wHour;
    tm.tm_min = in->wMinute;
    tm.tm_sec = in->wSecond;
    int64_t s = static_cast<int64_t>(timegm(&tm));
    // timegm normalizes the struct, turning 31 April into 1 May. A day that changed therefore
    // means that the date does not exist. The weekday given in the input is not looked at.
    if (tm.tm_mday != in->wDay) { // 31 April and the like
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = vt::win32::FileTimeFromUnix(s, static_cast<long>(in->wMilliseconds) * 1000000L);
    return TRUE;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* out)
{
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    LONG bias = 0;
    if (!vt::win32::StandardBiasMinutes(bias)) {
        SetLastError(ERROR_INVALID_DATA);
        return TIME_ZONE_ID_INVALID;
    }
    // Filled aside and copied out at the end, so the caller's struct stays untouched when the bias
    // cannot be found.
    TIME_ZONE_INFORMATION z;
    z.Bias = bias;
    tzset();
    CopyName(z.StandardName, sizeof z.StandardName, tzname[0]);
    CopyName(z.DaylightName, sizeof z.DaylightName, tzname[1]);

    // The year's changes: scan the year in steps of a week for a change of the daylight flag.
    int64_t now = vt::win32::Now();
    struct tm tm;
    vt::win32::UtcBreakdown(now, tm);
    struct tm jan = {};
    jan.tm_year = tm.tm_year;
    jan.tm_mday = 1;
    int64_t start = static_cast<int64_t>(timegm(&jan));
    long offPrev = 0;
    int dstPrev = 0;
    OffsetAt(start, offPrev, dstPrev);
    bool haveDaylight = false, haveStandard = false;
    // Compares the daylight flag at both ends of each week. The 53 steps reach 371 days from 1
    // January UTC, a little beyond the year's end, so a late change is not missed.
    for (int64_t t = start; t < start + 366 * 86400; t += 7 * 86400) {
        long off = 0;
        int dst = 0;
        int64_t next = t + 7 * 86400;
        OffsetAt(next, off, dst);
        if ((dst > 0) != (dstPrev > 0)) {
            int64_t change = FindChange(t, next);
            long before = 0, after = 0;
            int d0 = 0, d1 = 0;
            OffsetAt(change - 1, before, d0);
            OffsetAt(change, after, d1);
            if (d1 > 0) {
                z.DaylightDate = RuleOf(change, before);
                // Offsets count east of UTC and biases west, hence the sign: a change from 3600 to
                // 7200 seconds gives -60.
                z.DaylightBias = -static_cast<LONG>((after - before) / 60);
                haveDaylight = true;
            } else {
                z.StandardDate = RuleOf(change, before);
                haveStandard = true;
            }
        }
        dstPrev = dst;
    }
    // A yearly rule needs both changes. With only one of them in the year, the dates and the
    // daylight bias are cleared.
    if (!(haveDaylight && haveStandard)) {
        z.StandardDate = SYSTEMTIME();
        z.DaylightDate = SYSTEMTIME();
        z.DaylightBias = 0;
    }
    *out = z;
    long off = 0;
    int dst = 0;
    if (!haveDaylight || !OffsetAt(now, off, dst))
        return TIME_ZONE_ID_UNKNOWN;
    return dst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

namespace vt::win32 {

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool LocalBreakdown(int64_t t, struct tm& out)
{
    tzset();
    time_t tt = static_cast<time_t>(t);
    struct tm tm;
    if (!localtime_r(&tt, &tm))
        return false;
    // Copied only after success, so a failed conversion leaves the caller's struct as it was.
    out = tm;
    return true;
}

bool UtcBreakdown(int64_t t, struct tm& out)
{
    time_t tt = static_cast<time_t>(t);
    struct tm tm;
    if (!gmtime_r(&tt, &tm))
        return false;
    out = tm;
    return true;
}

bool StandardBiasMinutes(LONG& bias)
{
    // The offset at a moment without daylight time, now or within the coming year, so that
    // the zone's current rules decide rather than its history.
    int64_t now = Now();
    // Looks ahead in steps of 30 days, up to 360, so that a call made in summer finds the offset
    // of the coming winter.
    for (int64_t step = 0; step <= 12; ++step) {
        long off = 0;
        int dst = 0;
        if (!OffsetAt(now + step * 30 * 86400, off, dst))
            return false;
        if (dst == 0) {
            // The sign turns because the bias counts west: an offset of 3600 seconds gives -60
            // minutes.
            bias = static_cast<LONG>(-off / 60);
            return true;
        }
    }
    // Reached when each probe reported daylight time. The C library's timezone already counts
    // seconds west of UTC, so here the sign stays.
    tzset();
    bias = static_cast<LONG>(timezone / 60);
    return true;
}

std::string FormatTime(const char* format, const struct tm& t)
{
    if (!format || !*format)
        return "";
    std::vector<char> buf(128);
    for (;;) {
        size_t n = std::strftime(buf.data(), buf.size(), format, &t);
        if (n > 0)
            return std::string(buf.data(), n);
        // strftime returns 0 both for a buffer that is too small and for a result that is really
        // empty. The buffer grows fourfold from 128 up to 131072 bytes, and after that the answer
        // is taken as empty.
        if (buf.size() >= 65536)
            return "";
        buf.resize(buf.size() * 4);
    }
}

FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds)
{
    FILETIME ft;
    int64_t ticks = (seconds + kUnixToFileTimeSeconds) * 10000000LL + nanoseconds / 100;
    // A FILETIME cannot express a moment before 1601, so such times become 0.
    if (ticks < 0)
        ticks = 0;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

int64_t UnixFromFileTime(const FILETIME& ft)
{
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // Drops the fraction of a second. The division is done while still counting from 1601, so it
    // rounds down for dates before 1970 too; a FILETIME of 0 gives -11644473600.
    return static_cast<int64_t>(ticks / 10000000) - kUnixToFileTimeSeconds;
}

} // namespace vt::win32
