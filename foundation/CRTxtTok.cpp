// CRTxtTok.cpp: one token of the object text format and its conversions.
#include "foundation/CRTxtTok.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

CRTxtTok::CRTxtTok(const CRTxtTok& other) : CObject()
{
    *this = other;
}

CRTxtTok& CRTxtTok::operator=(const CRTxtTok& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    flags = other.flags;
    if (type == CRTxtTokPunct) {
        punct = other.punct;
    } else {
        punct = 0;
        own.assign(other.text.data(), other.text.size()); // keeps this token's capacity
        text = own;
    }
    return *this;
}

void CRTxtTok::Keep()
{
    if (Held())
        return;
    own.assign(text.data(), text.size());
    text = own;
}

void CRTxtTok::DropLast()
{
    Keep();
    if (!own.empty())
        own.pop_back();
    text = own;
}

void CRTxtTok::Append(const char* first, const char* last)
{
    Keep();
    if (first && last && last >= first)
        own.append(first, static_cast<size_t>(last - first + 1));
    text = own;
}

bool CRTxtTok::IsInteger() const
{
    return type == CRTxtTokChar || (type == CRTxtTokNumber && !(flags & CRTxtTokReal));
}

int32_t CRTxtTok::GetInt() const
{
    if (type == CRTxtTokChar) {
        if (flags & CRTxtTokPlain)
            return text.empty() ? 0 : static_cast<int32_t>(static_cast<signed char>(text[0]));
        CString s;
        Unescape(s);
        return s.IsEmpty() ? 0 : static_cast<int32_t>(static_cast<signed char>(s.str()[0]));
    }
    if (type != CRTxtTokNumber)
        return 0;
    const uint32_t radix = (flags & CRTxtTokOctal) ? 8 : (flags & CRTxtTokHex) ? 16 : 10;
    uint32_t value = 0;
    for (unsigned char c : text) {
        if (static_cast<unsigned char>(c - '0') < 10) {
            value = value * radix + static_cast<uint32_t>(c - '0');
            continue;
        }
        int d = HexValue(c);
        if (d < 0)
            continue; // x, suffix letters and a decimal point are skipped
        value = value * radix + static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(value);
}

double CRTxtTok::GetDouble() const
{
    // Digits with a decimal point and at most a suffix, as numbers are written: the digits as
    // an integer below 2^53 divided by a power of ten, both exact (CRTxtDecimalValue).
    {
        uint64_t m = 0;
        int digits = 0, after = -1; // after: digits after the point (-1: no point yet)
        size_t i = 0;
        const size_t n = text.size();
        for (; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= '0' && c <= '9') {
                if (++digits > 15)
                    break; // may not fit in 2^53: converted below
                m = m * 10 + (c - '0');
                if (after >= 0)
                    ++after;
            } else if (c == '.' && after < 0) {
                after = 0;
            } else {
                break;
            }
        }
        // The conversion stops at a suffix letter as it does at the end; an exponent, a hex
        // form or more digits are left to it.
        const bool ends = i == n || text[i] == 'f' || text[i] == 'F' || text[i] == 'l' || text[i] == 'L';
        if (digits > 0 && digits <= 15 && ends)
            return CRTxtDecimalValue(m, after);
    }

    // The text ends where the token does, not where the line does: converted from a
    // terminated copy, so that the conversion never reads on past the token.
    char small[64];
    if (text.size() < sizeof small) {
        std::memcpy(small, text.data(), text.size());
        small[text.size()] = 0;
        return std::strtod(small, nullptr);
    }
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

namespace {

// Unescapes the n bytes at s into w, returning the end of what was written. The `readable`
// bytes at s (at least n) may be read: sixteen are read at once wherever they lie inside them,
// also past the text's end (the bytes after it are then left out), and stored at once at w,
// which therefore needs room for n + 16 bytes (the writing never gets ahead of the reading).
char* UnescapeInto(const char* s, size_t n, size_t readable, char* w)
{
    size_t i = 0;
    for (;;) {
        // The bytes up to the next backslash go over as they are.
#if defined(__SSE2__)
        while (i < n && readable - i >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w), x);
            auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))));
            const size_t left = n - i;
            if (left < 16)
                m &= (1u << left) - 1;
            if (m) {
                const unsigned k = static_cast<unsigned>(__builtin_ctz(m));
                w += k;
                i += k;
                break;
            }
            const size_t k = left < 16 ? left : 16;
            w += k;
            i += k;
        }
#endif
        while (i < n && s[i] != '\\')
            *w++ = s[i++];
        if (i >= n)
            return w;
        if (++i >= n)
            return w; // a backslash ending the text is dropped
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned value;
        switch (c) {
        case 'a': value = 7; break;
        case 'b': value = 8; break;
        case 'f': value = 12; break;
        case 'n': value = 10; break;
        case 'r': value = 13; break;
        case 't': value = 9; break;
        case 'v': value = 11; break;
        case 'x':
        case 'X': {
            uint8_t acc = 0;
            while (i + 1 < n && HexValue(static_cast<unsigned char>(s[i + 1])) >= 0)
                acc = static_cast<uint8_t>(acc * 16 + HexValue(static_cast<unsigned char>(s[++i])));
            value = acc & 0x7F;
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                uint8_t acc = static_cast<uint8_t>(c - '0');
                while (i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '7')
                    acc = static_cast<uint8_t>(acc * 8 + (s[++i] - '0'));
                value = acc & 0x7F;
            } else {
                value = c;
            }
            break;
        }
        if (value == 0)
            return w; // an escape of value 0 ends the text
        *w++ = static_cast<char>(value);
        ++i;
    }
}

} // namespace

void CRTxtTok::Unescape(CString& out, size_t readable) const
{
    std::string& o = out.str();
    const size_t n = text.size();
    if (flags & CRTxtTokPlain) {
        o.assign(text.data(), n);
        return;
    }
    // Straight into out, made room for the whole text (no escape makes it longer) and the
    // sixteen bytes a store may reach past it, and then cut to what was written. The text may
    // be out's own bytes: then it is read from a copy.
    const auto at = reinterpret_cast<uintptr_t>(text.data());
    const auto own0 = reinterpret_cast<uintptr_t>(o.data());
    if (at >= own0 && at <= own0 + o.capacity()) {
        const std::string copy(text);
        o.resize(n + 16);
        o.resize(static_cast<size_t>(UnescapeInto(copy.data(), n, n, o.data()) - o.data()));
        return;
    }
    o.resize(n + 16);
    o.resize(static_cast<size_t>(UnescapeInto(text.data(), n, readable > n ? readable : n, o.data()) - o.data()));
}

void CRTxtTok::AppendTo(CString& out) const
{
    if (!out.IsEmpty() && (flags & CRTxtTokBlank))
        out += ' ';
    switch (type) {
    case CRTxtTokPunct:
        out += punct;
        break;
    case CRTxtTokChar:
        out += '\'';
        out.str().append(text);
        out += '\'';
        break;
    case CRTxtTokString:
        out += '"';
        out.str().append(text);
        out += '"';
        break;
    default:
        out.str().append(text);
        break;
    }
}
