// CRTxtTok.cpp: one token of the object text format and its conversions.
#include "foundation/CRTxtTok.h"

#include <cstdlib>
#include <cstring>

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
        CString s;
        Unescape(s);
        return s.IsEmpty() ? 0 : static_cast<int32_t>(static_cast<signed char>(s.str()[0]));
    }
    if (type != CRTxtTokNumber)
        return 0;
    const uint32_t radix = (flags & CRTxtTokOctal) ? 8 : (flags & CRTxtTokHex) ? 16 : 10;
    uint32_t value = 0;
    for (unsigned char c : text) {
        int d = HexValue(c);
        if (d < 0)
            continue; // x, suffix letters and a decimal point are skipped
        value = value * radix + static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(value);
}

double CRTxtTok::GetDouble() const
{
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

void CRTxtTok::Unescape(CString& out) const
{
    std::string& o = out.str();
    const std::string_view s = text;
    const size_t n = s.size();
    const char* b = s.data();
    o.clear();
    size_t i = 0;
    for (;;) {
        // The bytes up to the next backslash go over as they are.
        const char* bs = static_cast<const char*>(std::memchr(b + i, '\\', n - i));
        const size_t stop = bs ? static_cast<size_t>(bs - b) : n;
        o.append(b + i, stop - i);
        if (!bs)
            return;
        i = stop + 1;
        if (i >= n)
            return; // a backslash ending the text is dropped
        unsigned char c = static_cast<unsigned char>(s[i]);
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
            return; // an escape of value 0 ends the text
        o.push_back(static_cast<char>(value));
        ++i;
    }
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
