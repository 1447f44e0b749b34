// CRTxtScan.h: the byte classes and scanners of the object text format, shared by the tokenizer
// (CRTxtRaw.cpp) and CRTxtRaw::ScanItem, defined here inline so that a reader takes the usual
// items straight from a line without a call (numbers in other forms and raw values of several
// tokens are scanned by functions of CRTxtRaw.cpp). Included by the tokenizer and the readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/CRTxtRaw.h"
#include "foundation/CRTxtTok.h"

namespace crtxt {

enum CharClass : unsigned char {
    ClsIllegal,
    ClsBlank,
    ClsDQuote,
    ClsSQuote,
    ClsDot,
    ClsSlash,
    ClsDigit,
    ClsLetter,
    ClsPunct,
    ClsEnd,
};

constexpr std::array<unsigned char, 256> MakeClassTable()
{
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char k = ClsIllegal;
        if (c == 0)
            k = ClsEnd;
        else if (c == 0x09 || c == 0x0B || c == 0x0C || c == 0x20)
            k = ClsBlank;
        else if (c == '"')
            k = ClsDQuote;
        else if (c == '\'')
            k = ClsSQuote;
        else if (c == '.')
            k = ClsDot;
        else if (c == '/')
            k = ClsSlash;
        else if (c >= '0' && c <= '9')
            k = ClsDigit;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            k = ClsLetter;
        else if (c >= 0x21 && c <= 0x7E)
            k = ClsPunct;
        t[static_cast<size_t>(c)] = k;
    }
    return t;
}

inline constexpr std::array<unsigned char, 256> kClass = MakeClassTable();

// Bytes that go on an identifier (letters, digits, underscore).
constexpr std::array<bool, 256> MakeIdentTable()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = kClass[static_cast<size_t>(c)] == ClsLetter || kClass[static_cast<size_t>(c)] == ClsDigit;
    return t;
}
inline constexpr std::array<bool, 256> kIdent = MakeIdentTable();

// Bytes that stop the plain run of a literal: the end of the line, a backslash, the quote.
constexpr std::array<bool, 256> MakeStopTable(unsigned char quote)
{
    std::array<bool, 256> t{};
    t[0] = t['\\'] = t[quote] = true;
    return t;
}
inline constexpr std::array<bool, 256> kStopString = MakeStopTable('"');
inline constexpr std::array<bool, 256> kStopChar = MakeStopTable('\'');

inline unsigned char Cls(unsigned char c) { return kClass[c]; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsIdentChar(unsigned char c) { return kIdent[c]; }
inline bool IsHexDigit(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsOctDigit(unsigned char c) { return c >= '0' && c <= '7'; }

// The closing quote of the string whose opening quote is at p, when it closes on this line
// (null when it does not); plain is cleared when the string holds a backslash.
inline const unsigned char* StringEnd(const unsigned char* p, uint16_t& plain)
{
    const unsigned char* q = p + 1;
    for (;;) {
        while (!kStopString[*q])
            ++q;
        if (*q != '\\' || q[1] == 0)
            break;
        plain = 0;
        q += 2; // the backslash and the byte it escapes
    }
    return *q == '"' ? q : nullptr;
}

// StringEnd for a string on a line that ends (in a zero byte) at end: sixteen bytes at a time.
inline const unsigned char* StringEndBefore(const unsigned char* p, const unsigned char* end, uint16_t& plain)
{
#if defined(__SSE2__)
    const unsigned char* q = p + 1;
    for (;;) {
        for (;;) {
            if (end - q < 16) {
                while (!kStopString[*q])
                    ++q;
                break;
            }
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))),
                                              _mm_cmpeq_epi8(x, _mm_setzero_si128()));
            if (const int m = _mm_movemask_epi8(stop)) {
                q += __builtin_ctz(static_cast<unsigned>(m));
                break;
            }
            q += 16;
        }
        if (*q != '\\' || q[1] == 0)
            break;
        plain = 0;
        q += 2; // the backslash and the byte it escapes
    }
    return *q == '"' ? q : nullptr;
#else
    (void)end;
    return StringEnd(p, plain);
#endif
}

// The end of the identifier that starts at p, or null when a final backslash leaves it open.
inline const unsigned char* IdentEnd(const unsigned char* p)
{
    const unsigned char* q = p + 1;
    while (IsIdentChar(*q))
        ++q;
    return q[0] == '\\' && q[1] == 0 ? nullptr : q;
}

// IdentEnd for an identifier on a line that ends (in a zero byte) at end: its first 17 bytes
// classified at once.
inline const unsigned char* IdentEndBefore(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    if (end - p >= 17) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        // Letters whatever their case (bytes from 0x80 up are negative, so none of these).
        const __m128i lower = _mm_or_si128(x, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
        const __m128i ident = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(x, _mm_set1_epi8('_')));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(ident)) & 0xFFFFu;
        const unsigned char* q = p + 1;
        if (others) {
            q += __builtin_ctz(others);
        } else {
            q += 16;
            while (IsIdentChar(*q))
                ++q;
        }
        return q[0] == '\\' && q[1] == 0 ? nullptr : q;
    }
#else
    (void)end;
#endif
    return IdentEnd(p);
}

inline const unsigned char* SkipBlanks(const unsigned char* p)
{
    if (*p > ' ') // no byte above the space is a blank
        return p;
    while (Cls(*p) == ClsBlank)
        ++p;
    return p;
}

// Takes the number that starts at p; returns the first byte not taken and adds the number's
// flags to flags.
const unsigned char* ScanNumber(const unsigned char* p, uint16_t& flags);

// The rest of a raw value in parentheses (see CRTxtItemRaw), from p, the end of its first
// token at count levels of parentheses: the closing parenthesis, or null when the tokens
// there are not all plain or their gaps are not all at most one space. last receives the end
// of the last token.
const unsigned char* RawValueEnd(const unsigned char* p, const unsigned char* end, int count, const unsigned char*& last);

// The end of the number at p (a digit, or a point before one) when it is a decimal number as numbers are mostly
// written (see CRTxtItemInt and CRTxtItemReal), its token and value set in item and kind set
// to Int or Real; else null, nothing changed. The token ends where ScanNumber ends it.
inline const unsigned char* DecimalEnd(const unsigned char* p, CRTxtItem& item, int& kind)
{
    const unsigned char* q = p;
    uint64_t m = 0;
    if (*p != '0') {
        for (; IsDigit(*q); ++q)
            m = m * 10 + (*q - '0');
        if (*q != '.' && *q != 'e' && *q != 'E') {
            item.value.SetView(CRTxtTokNumber, 0, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
            item.number = static_cast<int32_t>(static_cast<uint32_t>(m));
            kind = CRTxtItemInt;
            return q;
        }
        if (*q != '.')
            return nullptr;
    } else if (p[1] != '.') {
        return nullptr; // octal or hex
    } else {
        q = p + 1;
    }
    const unsigned char* const point = q++;
    for (; IsDigit(*q); ++q)
        m = m * 10 + (*q - '0');
    // A second point, an exponent or more digits than convert exactly: ScanNumber and the
    // token's own conversion take it.
    if (*q == '.' || *q == 'e' || *q == 'E' || q - p - 1 > 15)
        return nullptr;
    item.value.SetView(CRTxtTokNumber, CRTxtTokReal, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    item.real = CRTxtDecimalValue(m, static_cast<int>(q - point - 1));
    kind = CRTxtItemReal;
    return q;
}

} // namespace crtxt

[[gnu::always_inline]] inline int CRTxtRaw::ScanItem(const char* at, const char* lineEnd, CRTxtItem& item)
{
    using namespace crtxt;
    const unsigned char* const end = reinterpret_cast<const unsigned char*>(lineEnd);
    const unsigned char* p = SkipBlanks(reinterpret_cast<const unsigned char*>(at));
    unsigned char c = *p;
    if (Cls(c) != ClsLetter) {
        if (c == '}') {
            item.next = reinterpret_cast<const char*>(p + 1);
            return CRTxtItemClose;
        }
        if (c == 0 || (c == '/' && p[1] == '/'))
            return CRTxtItemLineEnd;
        return CRTxtItemFallback;
    }
    const unsigned char* q = IdentEndBefore(p, end);
    if (!q)
        return CRTxtItemFallback;
    item.name = std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    p = SkipBlanks(q);
    c = *p;
    if (c == '{') {
        item.next = reinterpret_cast<const char*>(p + 1);
        return CRTxtItemObject;
    }
    unsigned char close;
    if (c == '(')
        close = ')';
    else if (c == '=')
        close = ';';
    else
        return CRTxtItemFallback;
    p = SkipBlanks(p + 1);
    c = *p;
    const unsigned char k = Cls(c);
    const unsigned char* const first = p;
    int kind = CRTxtItemProperty;
    if (close == ')' && ((k == ClsPunct && c != '{' && c != '}' && c != ')' && c != '-') || (k == ClsDot && !IsDigit(p[1])) ||
                         (k == ClsSlash && p[1] != '*' && p[1] != '/'))) {
        // A raw value that starts with a punctuation character.
        const unsigned char* last;
        p = RawValueEnd(p + 1, end, c == '(' ? 2 : 1, last);
        if (!p)
            return CRTxtItemFallback;
        item.raw = std::string_view(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first));
        item.next = reinterpret_cast<const char*>(p + 1);
        return CRTxtItemRaw;
    }
    if (k == ClsDQuote) {
        uint16_t plain = CRTxtTokPlain;
        q = StringEndBefore(p, end, plain);
        if (!q)
            return CRTxtItemFallback;
        item.value.SetView(CRTxtTokString, plain, reinterpret_cast<const char*>(p + 1), static_cast<size_t>(q - p - 1));
        ++q;
    } else if (k == ClsLetter) {
        q = IdentEndBefore(p, end);
        if (!q)
            return CRTxtItemFallback;
        item.value.SetView(CRTxtTokIdent, 0, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    } else if (k == ClsDigit || (k == ClsDot && IsDigit(p[1]))) {
        q = DecimalEnd(p, item, kind);
        if (!q) {
            uint16_t fl = 0;
            q = ScanNumber(p, fl);
            item.value.SetView(CRTxtTokNumber, fl, reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
        }
    } else {
        return CRTxtItemFallback;
    }
    p = SkipBlanks(q);
    if (*p == close) {
        item.next = reinterpret_cast<const char*>(p + 1);
        return kind;
    }
    if (close != ')')
        return CRTxtItemFallback;
    // A raw value of several tokens.
    const unsigned char* last;
    p = RawValueEnd(q, end, 1, last);
    if (!p)
        return CRTxtItemFallback;
    item.raw = std::string_view(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first));
    item.next = reinterpret_cast<const char*>(p + 1);
    return CRTxtItemRaw;
}
