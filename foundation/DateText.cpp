// DateText.cpp: calendar day numbers and ISO-8601 date-time text (see DateText.h).
#include "foundation/DateText.h"

#include "platform/win32/time.h"

namespace {

bool BreakDown(int64_t t, bool local, std::tm& out)
{
    return local ? vt::win32::LocalBreakdown(t, out) : vt::win32::UtcBreakdown(t, out);
}

int64_t MinutesOf(const std::tm& tm)
{
    return static_cast<int64_t>(CalendarDayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)) * 1440 +
           tm.tm_hour * 60 + tm.tm_min;
}

// Offset of local time from UTC at the instant t, in seconds (local = UTC + offset).
bool LocalOffsetAt(int64_t t, int64_t& offset)
{
    std::tm utc{}, loc{};
    if (!BreakDown(t, false, utc) || !BreakDown(t, true, loc))
        return false;
    offset = (MinutesOf(loc) - MinutesOf(utc)) * 60 + (loc.tm_sec - utc.tm_sec);
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int CalendarDayNumber(int year, int month, int day)
{
    if (year < 1900)
        return 0;
    int yy = year - 1900;
    int n = static_cast<int>((month + 2) * 30.55 - 91 + day);
    if (month > 2)
        n -= (yy % 4 == 0) ? 1 : 2;
    return n + 365 * yy + (yy + 3) / 4;
}

void CalendarDayToDate(int dayNumber, int* year, int* month, int* day)
{
    int yy = (dayNumber - 1) / 366;
    int r = dayNumber - (365 * yy + (yy + 3) / 4);
    for (;;) {
        int len = (yy % 4 == 0) ? 366 : 365;
        if (r <= len)
            break;
        r -= len;
        ++yy;
    }
    if (yy % 4 == 0)
        r += 91 + (r > 60 ? 1 : 0);
    else
        r += 91 + (r > 59 ? 2 : 0);
    int q = static_cast<int>(r / 30.55);
    int d = r - static_cast<int>(q * 30.55);
    if (year)
        *year = yy + 1900;
    if (month)
        *month = q - 2;
    if (day)
        *day = d;
}

int DateTimeToSeconds(int year, int month, int day, int hour, int minute, int second)
{
    int64_t s = static_cast<int64_t>(CalendarDayNumber(year, month, day) - 25569) * 86400 + hour * 3600 +
                minute * 60 + second;
    return static_cast<int>(static_cast<uint32_t>(s));
}

void FormatIsoDateTime(int64_t time, CString& out)
{
    std::tm utc{}, loc{};
    bool haveUtc = BreakDown(time, false, utc);
    bool haveLoc = BreakDown(time, true, loc);
    int64_t diff = 0;
    char sign = '+';
    if (haveUtc && haveLoc) {
        int64_t lm = MinutesOf(loc), um = MinutesOf(utc);
        diff = lm < um ? um - lm : lm - um;
        sign = lm < um ? '-' : '+';
    }
    out = haveLoc ? CString(vt::win32::FormatTime("%Y-%m-%dT%H:%M:%S", loc)) : CString();
    out.AppendFormat("%c%02d:%02d", sign, static_cast<int>(diff / 60), static_cast<int>(diff % 60));
}

BOOL ParseIsoDateTime(const char* text, int64_t& out, BOOL allowEmpty)
{
    if (!text || !*text) {
        if (!allowEmpty)
            return FALSE;
        out = 0;
        return TRUE;
    }
    // Fields: year, month, day, hour, minute, second, offset hours, offset minutes.
    int64_t f[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int at = 0;
    enum { Local, Utc, Plus, Minus } zone = Local;
    const char* p = text;
    for (;; ++p) {
        char c = *p;
        if (c == '\0') {
            if (at == 5 || at == 7)
                break;
            return FALSE;
        }
        if (IsDigit(c)) {
            if (f[at] < 100000000) // more digits can only fail the range check
                f[at] = f[at] * 10 + (c - '0');
            continue;
        }
        if ((c == '-' && (at == 0 || at == 1)) || (c == 'T' && at == 2) || (c == ':' && (at == 3 || at == 4 || at == 6))) {
            ++at;
            continue;
        }
        if (at == 5 && c == 'Z' && p[1] == '\0') {
            zone = Utc;
            break;
        }
        if (at == 5 && (c == '+' || c == '-')) {
            zone = c == '+' ? Plus : Minus;
            at = 6;
            continue;
        }
        return FALSE;
    }
    if ((zone == Plus || zone == Minus) && at != 7)
        return FALSE;
    if (f[0] < 1900 || f[0] > 2099 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 || f[4] > 59 ||
        f[5] > 59 || f[6] > 23 || f[7] > 59)
        return FALSE;
    int64_t s = static_cast<int64_t>(CalendarDayNumber(static_cast<int>(f[0]), static_cast<int>(f[1]),
                                                       static_cast<int>(f[2])) -
                                     25569) *
                    86400 +
                f[3] * 3600 + f[4] * 60 + f[5];
    int64_t off = f[6] * 3600 + f[7] * 60;
    switch (zone) {
    case Utc:
        break;
    case Plus:
        s -= off;
        break;
    case Minus:
        s += off;
        break;
    case Local: {
        // s holds the wall-clock time counted as if it were UTC. The instant is s minus the
        // offset in force at that instant; the offset is looked up at the first guess and
        // again at the corrected instant, which settles it across a daylight-saving change.
        int64_t o1 = 0, o2 = 0;
        if (!LocalOffsetAt(s, o1) || !LocalOffsetAt(s - o1, o2))
            return FALSE;
        if (o2 != o1) {
            int64_t o3 = 0;
            if (!LocalOffsetAt(s - o2, o3))
                return FALSE;
            // In the hour that a spring change skips neither offset fits; keep the first guess.
            s -= (o3 == o2) ? o2 : o1;
        } else {
            s -= o1;
        }
        break;
    }
    }
    out = s;
    return TRUE;
}
