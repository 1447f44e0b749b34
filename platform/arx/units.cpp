// units.cpp: architectural and decimal distance formatting and parsing.
#include "platform/arx/units.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>

namespace {

// Turns distances into text and back, in architectural or decimal form. The two public functions
// check their pointers, pick a helper by unit mode and hand over a result only when the helper
// succeeds. Formatting rounds first and splits afterwards; parsing moves a Scan cursor through the
// text, rewinding it when a reading does not fit, and accepts only if the cursor ends at the
// terminator. No state outlives a call.
bool formatArchitectural(double val, int prec, std::string& out)
{
    // The limit also keeps the count below in range: 1e14 times the largest denominator, 256, is
    // 2.56e16, which fits a long long.
    if (!std::isfinite(val) || std::fabs(val) > 1e14) return false;
    if (prec < 0) prec = 0;
    if (prec > 8) prec = 8;
    const long long den = 1LL << prec;
    // Rounding once, to a count of the smallest fraction, lets carries fall out of the integer
    // divisions. At precision 5, 13.25 is 424 units: 1 foot of 384, 1 inch of 32, and 8/32,
    // reduced to 1/4.
    long long units = std::llround(std::fabs(val) * static_cast<double>(den));
    bool negative = val < 0 && units != 0;
    long long feet = units / (12 * den);
    long long rem = units % (12 * den);
    long long inches = rem / den;
    long long num = rem % den;
    char buf[96];
    if (num == 0) {
        std::snprintf(buf, sizeof buf, "%s%lld'-%lld\"", negative ? "-" : "", feet, inches);
    } else {
        long long g = std::gcd(num, den);
        std::snprintf(buf, sizeof buf, "%s%lld'-%lld %lld/%lld\"", negative ? "-" : "", feet, inches,
                      num / g, den / g);
    }
    out = buf;
    return true;
}

bool formatDecimal(double val, int prec, std::string& out)
{
    if (!std::isfinite(val) || std::fabs(val) > 1e14) return false;
    if (prec < 0) prec = 0;
    if (prec > 8) prec = 8;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*f", prec, val);
    // Drops the sign of a value that rounded to zero, such as "-0.00", but keeps "-0.05". The move
    // includes the terminator.
    if (std::strcmp(buf, "-0") == 0 || (std::strncmp(buf, "-0.", 3) == 0 && std::strspn(buf + 3, "0") == std::strlen(buf + 3)))
        std::memmove(buf, buf + 1, std::strlen(buf));
    out = buf;
    return true;
}

// A small scanner over the text.
struct Scan {
    const char* p;
    void blanks() { while (*p == ' ' || *p == '\t') ++p; }
    bool digits(std::string& s)
    {
        const char* b = p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        s.assign(b, p);
        return p != b;
    }
    // A decimal number: digits [. digits] or . digits.
    bool number(double& v)
    {
        const char* b = p;
        std::string a, f;
        digits(a);
        if (*p == '.') {
            ++p;
            digits(f);
        }
        // A lone "." has no digits on either side and is not a number; the cursor goes back to
        // where it began.
        if (a.empty() && f.empty()) { p = b; return false; }
        v = std::strtod(std::string(b, p).c_str(), nullptr);
        return true;
    }
    // A fraction n/d (integers, d > 0).
    bool fraction(double& v)
    {
        const char* b = p;
        std::string n, d;
        if (!digits(n) || *p != '/') { p = b; return false; }
        ++p;
        if (!digits(d)) { p = b; return false; }
        double den = std::strtod(d.c_str(), nullptr);
        if (den == 0) { p = b; return false; }
        v = std::strtod(n.c_str(), nullptr) / den;
        return true;
    }
};

// inch part: fraction | number [(' '|'-') fraction]; then an optional '"'.
bool inchPart(Scan& s, double& v)
{
    double a = 0, f = 0;
    // The fraction is tried first, since number() would take the "1" of "1/2" and leave "/2"
    // behind.
    if (s.fraction(a)) {
        v = a;
    } else {
        if (!s.number(a)) return false;
        // A blank or "-" belongs to the inches only if a fraction follows. Otherwise the cursor
        // returns to it, so the caller can skip a trailing blank or reject a stray "-".
        Scan save = s;
        if (*s.p == ' ' || *s.p == '-') {
            ++s.p;
            s.blanks();
            if (s.fraction(f)) a += f;
            else s = save;
        }
        v = a;
    }
    if (*s.p == '"') ++s.p;
    return true;
}

bool parseArchitectural(const char* text, double& out)
{
    Scan s{text};
    s.blanks();
    bool negative = false;
    if (*s.p == '-') { negative = true; ++s.p; s.blanks(); }
    else if (*s.p == '+') { ++s.p; s.blanks(); }
    double total = 0;
    // Whether the first number is feet is known only once the ' mark after it is seen; without it,
    // the text is read again from here as inches.
    Scan start = s;
    double feet = 0;
    if (s.number(feet) && *s.p == '\'') {
        ++s.p;
        total = feet * 12.0;
        Scan afterFeet = s;
        if (*s.p == '-') ++s.p;
        s.blanks();
        double inches = 0;
        if (*s.p != '\0') {
            // Rewinding leaves unread text, so the end check below rejects the whole input, as
            // with a second ' mark.
            if (!inchPart(s, inches)) { s = afterFeet; }
            else total += inches;
        }
    } else {
        s = start;
        double inches = 0;
        if (!inchPart(s, inches)) return false;
        total = inches;
    }
    s.blanks();
    if (*s.p != '\0') return false;
    out = negative ? -total : total;
    return true;
}

bool parseDecimal(const char* text, double& out)
{
    Scan s{text};
    s.blanks();
    bool negative = false;
    if (*s.p == '-') { negative = true; ++s.p; }
    else if (*s.p == '+') ++s.p;
    double v = 0;
    if (!s.number(v)) return false;
    if (*s.p == 'e' || *s.p == 'E') {
        const char* b = s.p;
        ++s.p;
        if (*s.p == '-' || *s.p == '+') ++s.p;
        std::string e;
        // An "e" without digits is put back and then fails the end check; "2e3" gives 2 times
        // 1000.
        if (!s.digits(e)) s.p = b;
        else v *= std::pow(10.0, std::strtod(std::string(b + 1, s.p).c_str(), nullptr));
    }
    s.blanks();
    if (*s.p != '\0') return false;
    out = negative ? -v : v;
    return true;
}

} // namespace

int acdbRToS(ads_real val, int unit, int prec, ACHAR* str, size_t size)
{
    if (!str || size == 0) return RTERROR;
    // Cleared before any formatting, so a refused mode or value leaves an empty text.
    str[0] = '\0';
    std::string text;
    bool ok = false;
    if (unit == 4 || unit == -1) ok = formatArchitectural(val, prec, text);
    else if (unit == 2) ok = formatDecimal(val, prec, text);
    if (!ok) return RTERROR;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(str, text.data(), n);
    str[n] = '\0';
    return RTNORM;
}

int acdbRToS(ads_real val, int unit, int prec, ACHAR* str) { return acdbRToS(val, unit, prec, str, 64); }

int acdbDisToF(const ACHAR* str, int unit, ads_real* v)
{
    if (!str || !v) return RTERROR;
    double out = 0;
    bool ok = false;
    if (unit == 4 || unit == -1) ok = parseArchitectural(str, out);
    else if (unit == 2) ok = parseDecimal(str, out);
    // The parsers write to a local, so the caller's value is still unchanged on this return.
    if (!ok) return RTERROR;
    *v = out;
    return RTNORM;
}
