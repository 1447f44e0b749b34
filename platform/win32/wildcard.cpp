// wildcard.cpp: case-insensitive name comparison and Windows wildcard matching over UTF-8.
#include "platform/win32/wildcard.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <vector>

namespace vt::win32 {
namespace {

// The C.UTF-8 locale gives the case table of every script; without it, ASCII letters only.
locale_t CaseLocale()
{
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xDC80 && c <= 0xDCFF) // an undecodable byte, kept as itself
        return c;
    locale_t loc = CaseLocale();
    return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

// Decodes UTF-8 into code points; a byte that does not start a valid sequence becomes
// U+DC80..U+DCFF so that it still compares as itself.
std::vector<char32_t> Decode(const std::string& s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xDC00 + b);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

std::vector<char32_t> Folded(const std::string& s)
{
    std::vector<char32_t> v = Decode(s);
    for (char32_t& c : v)
        c = Fold(c);
    return v;
}

// Glob match of folded code points: '*' any run, '?' one character.
bool Glob(const std::vector<char32_t>& p, const std::vector<char32_t>& n)
{
    size_t pi = 0, ni = 0, starP = SIZE_MAX, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

bool Contains(const std::vector<char32_t>& v, char32_t c)
{
    for (char32_t x : v)
        if (x == c)
            return true;
    return false;
}

} // namespace

bool NamesEqualNoCase(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    // ASCII names (the common case) without decoding.
    bool ascii = true;
    for (char c : a)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    for (char c : b)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    return Folded(a) == Folded(b);
}

bool NameLessNoCase(const std::string& a, const std::string& b)
{
    std::vector<char32_t> fa = Folded(a), fb = Folded(b);
    if (fa != fb)
        return fa < fb;
    return a < b;
}

bool HasWildcards(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    std::vector<char32_t> p = Folded(pattern), n = Folded(name);
    if (p == std::vector<char32_t>{U'*', U'.', U'*'})
        return true;
    if (Glob(p, n))
        return true;
    size_t len = p.size();
    // "a.*" also matches "a".
    if (len >= 2 && p[len - 1] == U'*' && p[len - 2] == U'.') {
        std::vector<char32_t> stem(p.begin(), p.end() - 2);
        if (!Contains(n, U'.') && Glob(stem, n))
            return true;
    }
    // "*." matches only names without a dot.
    if (len >= 2 && p[len - 1] == U'.' && p[len - 2] != U'.') {
        std::vector<char32_t> stem(p.begin(), p.end() - 1);
        if (!Contains(n, U'.') && Glob(stem, n))
            return true;
    }
    return false;
}

} // namespace vt::win32
