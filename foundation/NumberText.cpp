// NumberText.cpp: decimal, integer and feet-inch text (see NumberText.h).
#include "foundation/NumberText.h"

#include <cmath>
#include <cstdint>

namespace {

// Turns typed text into numbers, and lengths in feet into feet-inch text and back. The two cursor
// readers share one pattern: they scan with a local pointer, write the caller's cursor back on
// success and on failure, and set the result only on success. The whole-text checks call them and
// then insist that nothing but blanks is left. Feet-inch text goes through its own state machine,
// and the formatter's rounding absorbs the slightly small inch factor used there.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const char kMsgGeneral[] = "Invalid Feet/Inch.  Enter as \"5-2\" or \"5-2 1/2\"";
const char kMsgDashes[] = "Invalid Feet/Inch (multiple dashes).  Enter as \"5-2\" or \"5-2 1/2\"";
const char kMsgSpaces[] = "Invalid Feet/Inch (multiple spaces).  Enter as \"5-2\" or \"5-2 1/2\"";
const char kMsgZero[] = "Invalid Feet/Inch (denominator is zero).  Enter as \"5-2\" or \"5-2 1/2\"";

const double kInchFeet = 0.08333; // the factor the stored values were made with, not 1/12

} // namespace

BOOL ParseDecimalAt(const char*& cursor, double& out, int maxDecimals)
{
    const char* p = cursor;
    while (IsBlank(*p))
        ++p;
    double value = 0.0, factor = 1.0;
    bool dot = false, minus = false;
    int decimals = 0;
    for (;; ++p) {
        char c = *p;
        if (IsDigit(c)) {
            if (!dot) {
                value = value * 10 + (c - '0');
            } else {
                // The weight shrinks before it is used, so "2.5" gives 2 + 5 * 0.1. Trailing zeros
                // count as decimals too: "1.50" has two.
                factor *= 0.1;
                value += (c - '0') * factor;
                ++decimals;
            }
        } else if (c == '.') {
            if (dot) {
                cursor = p + 1;
                return FALSE;
            }
            dot = true;
        } else if (c == '-') {
            if (minus) {
                cursor = p + 1;
                return FALSE;
            }
            // The sign is only noted here and applied after the loop, so "12-3" reads as -123.
            minus = true;
        } else {
            break;
        }
    }
    // The cursor moves before the decimals are checked: a number with too many is consumed, while
    // out keeps its old value.
    cursor = p;
    if (decimals > maxDecimals)
        return FALSE;
    out = minus ? -value : value;
    return TRUE;
}

BOOL IsDecimalText(const char* text, double& out, int maxDecimals)
{
    const char* p = text ? text : "";
    if (!ParseDecimalAt(p, out, maxDecimals))
        return FALSE;
    // out is already set here: "12x" returns FALSE but leaves 12 in out.
    while (IsBlank(*p))
        ++p;
    return *p == '\0';
}

BOOL ParseIntegerAt(const char*& cursor, int& out)
{
    const char* p = cursor;
    while (IsBlank(*p))
        ++p;
    uint32_t value = 0; // wraps like the 32-bit original; no overflow check
    bool minus = false;
    for (;; ++p) {
        char c = *p;
        if (IsDigit(c)) {
            value = value * 10u + static_cast<uint32_t>(c - '0');
        } else if (c == '-') {
            if (minus) {
                cursor = p + 1;
                return FALSE;
            }
            minus = true;
        } else {
            break;
        }
    }
    cursor = p;
    // Negating while still unsigned avoids signed overflow for "-2147483648".
    if (minus)
        value = 0u - value;
    out = static_cast<int>(value);
    return TRUE;
}

BOOL IsIntegerText(const char* text, int& out)
{
    const char* p = text ? text : "";
    if (!ParseIntegerAt(p, out))
        return FALSE;
    while (IsBlank(*p))
        ++p;
    return *p == '\0';
}

BOOL ParseFeetInch(const char* text, double& feet, CString& error)
{
    error.Empty();
    CString t(text ? text : "");
    // Outer blanks go first, so a blank met in the loop is an inner one and falls under the state
    // rules.
    t.Trim();
    // States: feet digits, after the dash, inch digits, after the blank, numerator after
    // the blank, after the slash, denominator digits.
    enum { Feet, Dash, Inch, Blank, Num, Slash, Den } st = Feet;
    // Doubles, so that n / d below keeps its fraction.
    double f = 0, i = 0, n = 0, d = 0;
    bool feetDigits = false;
    const char* p = t.GetString();
    for (;; ++p) {
        char c = *p;
        bool digit = IsDigit(c);
        int v = digit ? c - '0' : 0;
        // A blank is allowed only between the inch digits and a fraction.
        if (c == ' ' && st != Inch) {
            error = kMsgSpaces;
            return FALSE;
        }
        if (st == Feet) {
            if (digit) {
                f = f * 10 + v;
                feetDigits = true;
            } else if (c == '-') {
                if (!feetDigits)
                    return FALSE;
                st = Dash;
            } else if (c == '/') {
                error = kMsgGeneral;
                return FALSE;
            } else {
                return FALSE; // the end (digits alone or nothing) or a foreign character
            }
            continue;
        }
        // The feet state has used up the one dash allowed, so "5-2-1" fails here.
        if (c == '-') {
            error = kMsgDashes;
            return FALSE;
        }
        // A character that fits the state continues the loop; a break leaves the switch for the
        // general message. The terminator returns or breaks in each state, so the scan ends there
        // at the latest.
        switch (st) {
        case Dash:
            if (digit) {
                i = v;
                st = Inch;
                continue;
            }
            break;
        case Inch:
            if (digit) {
                i = i * 10 + v;
                continue;
            }
            if (c == ' ') {
                st = Blank;
                continue;
            }
            if (c == '/') { // the digits after the dash were the numerator
                // Example: "5-1/2" arrives with i = 1, which becomes n = 1 and leaves 0 whole
                // inches.
                n = i;
                i = 0;
                st = Slash;
                continue;
            }
            if (c == '\0') {
                feet = f + i * kInchFeet;
                return TRUE;
            }
            break;
        case Blank:
            if (digit) {
                n = v;
                st = Num;
                continue;
            }
            break;
        case Num:
            if (digit) {
                n = n * 10 + v;
                continue;
            }
            if (c == '/') {
                st = Slash;
                continue;
            }
            break;
        case Slash:
            if (digit) {
                d = v;
                st = Den;
                continue;
            }
            break;
        case Den:
            if (digit) {
                d = d * 10 + v;
                continue;
            }
            if (c == '\0') {
                if (d == 0) {
                    error = kMsgZero;
                    return FALSE;
                }
                // Example: "5-2 1/2" gives 5 + (1 / 2 + 2) * 0.08333 = 5.208325.
                feet = f + (n / d + i) * kInchFeet;
                return TRUE;
            }
            break;
        default:
            break;
        }
        error = kMsgGeneral;
        return FALSE;
    }
}

// Splits off whole feet, then whole inches, and rounds the rest to the nearest 1/denominator.
// Example: 5.208325 with denominator 16 leaves 2.4999 inches, so i = 2 and n = 8, written as "5-2
// 1/2".
void FormatFeetInch(double feet, CString& out, int denominator)
{
    int f = static_cast<int>(feet);
    double r = (feet - std::floor(feet)) * 12;
    int i = static_cast<int>(r);
    int n = static_cast<int>((r - std::floor(r)) * denominator + 0.5);
    // A fraction rounded up to a full inch carries into the inches and, at 12, into the feet.
    // Without this, "5-6", read as 5.49998, would come out as "5-5 1/1" with denominator 16.
    if (n == denominator) {
        n = 0;
        if (++i == 12) {
            i = 0;
            ++f;
        }
    }
    // Halving both is enough for a denominator that is a power of two: 8/16 becomes 1/2 in three
    // rounds.
    while (n != 0 && n % 2 == 0 && denominator % 2 == 0) {
        n /= 2;
        denominator /= 2;
    }
    if (n != 0)
        out.Format("%d-%d %d/%d", f, i, n, denominator);
    else
        out.Format("%d-%d", f, i);
}
