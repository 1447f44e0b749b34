// bstr.cpp: BSTR allocation and the UTF-8 / UTF-16 conversions (see bstr.h).
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// The byte count sits in the four bytes before the text.
constexpr size_t kPrefix = sizeof(uint32_t);

} // namespace

void vt::com::AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Decodes one character at text[i], advancing i; malformed input gives U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view text, size_t& i)
{
    unsigned char b = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t c;
    char32_t min;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = static_cast<unsigned char>(text[i + k]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (n & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return c;
}

// Writes the UTF-16 units of `text` from `w` on (room for a unit a byte is enough: four bytes
// give two units; a run of ASCII goes over a unit a byte) and answers the end of what it wrote.
char16_t* WriteUtf16(std::string_view text, char16_t* w)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            *w++ = b;
            ++i;
            continue;
        }
        char32_t c = decodeUtf8(text, i);
        if (c >= 0x10000) {
            c -= 0x10000;
            *w++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *w++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *w++ = static_cast<char16_t>(c);
        }
    }
    return w;
}

} // namespace

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    if (bytes > 0xFFFFFFF0u)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    uint32_t count = static_cast<uint32_t>(bytes);
    std::memcpy(block, &count, kPrefix);
    BSTR s = reinterpret_cast<BSTR>(block + kPrefix);
    if (text)
        std::memcpy(s, text, bytes);
    else
        std::memset(s, 0, bytes);
    s[length] = 0;
    return s;
}

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(vt::com::OleStrLen(text)));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t count;
    std::memcpy(&count, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    return count;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

namespace vt::com {

size_t OleStrLen(LPCOLESTR text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out(text.size(), u'\0');
    out.resize(static_cast<size_t>(WriteUtf16(text, out.data()) - out.data()));
    return out;
}

std::string Utf16ToUtf8(const char16_t* text, size_t length)
{
    // A run of ASCII is copied a byte a unit; anything else is encoded by AppendUtf8.
    std::string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        size_t run = i;
        while (run < length && text[run] < 0x80)
            ++run;
        if (run > i) {
            const size_t at = out.size();
            out.resize(at + (run - i));
            char* w = out.data() + at;
            for (size_t k = i; k < run; ++k)
                *w++ = static_cast<char>(text[k]);
            i = run;
            continue;
        }
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        vt::com::AppendUtf8(out, c);
        ++i;
    }
    return out;
}

BSTR Utf8ToBstr(std::string_view text)
{
    // Converted straight into the string's block, sized for a unit a byte (room enough: four
    // bytes give two units), its length set to the units written: one allocation, no copy.
    if (text.size() > 0xFFFFFFF0u / sizeof(OLECHAR))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + text.size() * sizeof(OLECHAR) + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    BSTR s = reinterpret_cast<BSTR>(block + kPrefix);
    char16_t* w = WriteUtf16(text, reinterpret_cast<char16_t*>(s));
    *w = 0;
    const uint32_t count = static_cast<uint32_t>((w - reinterpret_cast<char16_t*>(s)) * sizeof(OLECHAR));
    std::memcpy(block, &count, kPrefix);
    return s;
}

std::string BstrToUtf8(BSTR text)
{
    return Utf16ToUtf8(text, SysStringLen(text));
}

} // namespace vt::com
