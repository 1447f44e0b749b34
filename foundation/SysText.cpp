// SysText.cpp: form encoding, URL parts, XML escapes, comma lists, hash and name suffix.
#include "foundation/SysText.h"

#include <cstdint>
#include <cstring>

namespace {

// Converts between plain text and encoded forms: hexadecimal bytes, form encoding, URL parts, XML
// character references and comma lists, with a small hash and a name counter beside them. The
// parsers that take a cursor by reference move it past what they read, so successive calls walk
// through one text. The list writers append, putting a comma first when the text already holds
// something. List items carry no names, so they must be read in the order they were written.
bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The terminating zero also gives -1, so loops over digits stop at the end of the text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char kHexUpper[] = "0123456789ABCDEF";

} // namespace

BOOL IsUrlUnsafe(char c)
{
    return IsAsciiAlnum(static_cast<unsigned char>(c)) ? FALSE : TRUE;
}

// Reads two digits and moves the cursor only on success: "4A" gives 4 * 16 + 10 = 74. The second
// character is looked at only after a valid first one, so the read does not pass the terminator.
int ParseHexByte(const char*& cursor)
{
    int hi = HexValue(cursor[0]);
    if (hi < 0)
        return -1;
    int lo = HexValue(cursor[1]);
    if (lo < 0)
        return -1;
    cursor += 2;
    return hi * 16 + lo;
}

// Moves out on by two and writes no terminator; the caller provides the room and keeps the length.
void WriteHexByte(int byte, char*& out)
{
    *out++ = kHexUpper[(byte >> 4) & 0xF];
    *out++ = kHexUpper[byte & 0xF];
}

// Encodes for a form: "a b&" becomes "a+b%26". The unsigned copy of the character keeps both table
// indexes within 0 to 15.
void UrlEncode(const char* text, CString& out)
{
    std::string s;
    for (const char* p = text ? text : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsAsciiAlnum(c)) {
            s += static_cast<char>(c);
        } else if (c == ' ') {
            s += '+';
        } else {
            s += '%';
            s += kHexUpper[c >> 4];
            s += kHexUpper[c & 0xF];
        }
    }
    out = CString(std::move(s));
}

void XmlEscape(const char* text, CString& out)
{
    std::string s;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case ' ': s += "&#32;"; break;
        case '&': s += "&#38;"; break;
        case '<': s += "&#60;"; break;
        case '>': s += "&#62;"; break;
        default: s += *p; break;
        }
    }
    out = CString(std::move(s));
}

BOOL IsEmailAddress(const char* text)
{
    if (!text)
        return FALSE;
    const char* at = std::strchr(text, '@');
    if (!at || std::strchr(at + 1, '@'))
        return FALSE;
    return std::strchr(at + 1, '.') ? TRUE : FALSE;
}

BOOL GetUrlPart(const char* url, int part, CString& out)
{
    // States: 0 scheme, 1 host, 2 port, 3 path, 4 the rest ("?" or "#" on).
    int state = 0;
    std::string buf;
    auto result = [&]() {
        out = CString(buf);
        return TRUE;
    };
    const char* p = url ? url : "";
    for (;;) {
        char c = *p;
        if (c == '\0') {
            // Host, port and path may end with the text; a scheme may not, as it needs its "://".
            if (state >= 1 && state <= 3 && state == part)
                return result();
            return FALSE;
        }
        if (c == '%') {
            const char* q = p + 1;
            int b = ParseHexByte(q);
            if (b < 0)
                return FALSE;
            // Decoded bytes skip the switch below, so "%3A" or "%2F" counts as data and not as a
            // delimiter.
            buf += static_cast<char>(b);
            p = q;
            continue;
        }
        switch (state) {
        case 0:
            if (c == ':') {
                if (p[1] != '/' || p[2] != '/')
                    return FALSE;
                if (part == 0)
                    return result();
                state = 1;
                buf.clear();
                p += 3;
                continue;
            }
            if (c == '/' || c == '?' || c == '#')
                return FALSE;
            break;
        case 1:
        case 2:
            if (c == ':' && state == 1) {
                if (part == 1)
                    return result();
                state = 2;
                buf.clear();
                ++p;
                continue;
            }
            if (c == ':')
                return FALSE;
            if (c == '/') {
                if (part == state)
                    return result();
                state = 3;
                buf.clear();
                ++p;
                continue;
            }
            [[fallthrough]];
        case 3:
            if (c == ':')
                return FALSE;
            if (c == '?' || c == '#') {
                if (part == state)
                    return result();
                return FALSE; // no part is taken from the rest
            }
            break;
        default:
            return FALSE;
        }
        buf += c;
        ++p;
    }
}

// Reads decimal, or hexadecimal after a lower-case "0x": "0x1f,7" gives 31 and leaves the cursor
// at "7". An item that does not begin with a digit gives 0, and larger values wrap at 32 bits.
int ParseListNumber(const char*& cursor)
{
    const char* p = cursor;
    uint32_t v = 0;
    if (p[0] == '0' && p[1] == 'x') {
        p += 2;
        for (int h; (h = HexValue(*p)) >= 0; ++p)
            v = v * 16u + static_cast<uint32_t>(h);
    } else {
        for (; *p >= '0' && *p <= '9'; ++p)
            v = v * 10u + static_cast<uint32_t>(*p - '0');
    }
    // Skips whatever follows the digits, so one call always uses up one whole item.
    while (*p && *p != ',')
        ++p;
    if (*p == ',')
        ++p;
    cursor = p;
    return static_cast<int>(v);
}

// Negative values are written as their unsigned 32-bit form: -1 becomes 4294967295, which
// ParseListNumber turns back into -1.
void AppendListNumber(CString& text, int value, BOOL hex)
{
    if (!text.IsEmpty())
        text += ',';
    // Values are 32-bit, as the stored lists were written.
    if (hex)
        text.AppendFormat("0x%x", static_cast<unsigned>(static_cast<uint32_t>(value)));
    else
        text.AppendFormat("%u", static_cast<unsigned>(static_cast<uint32_t>(value)));
}

void ParseListNumbers(const char*& cursor, std::vector<DWORD>& values)
{
    values.clear();
    // Ends because each call moves the cursor on at least one character. "1,,2" gives 1, 0, 2, and
    // a comma at the very end adds no value.
    while (*cursor)
        values.push_back(static_cast<DWORD>(ParseListNumber(cursor)));
}

void AppendListNumbers(CString& text, const std::vector<DWORD>& values)
{
    for (DWORD v : values)
        AppendListNumber(text, static_cast<int>(v), FALSE);
}

void ParseNumberPair(const char*& cursor, POINT& pt)
{
    // Separate statements fix the order in which the cursor is read: x first, then y.
    pt.x = ParseListNumber(cursor);
    pt.y = ParseListNumber(cursor);
}

void ParseNumberPair(const char*& cursor, SIZE& size)
{
    size.cx = ParseListNumber(cursor);
    size.cy = ParseListNumber(cursor);
}

void AppendNumberPair(CString& text, const POINT& pt)
{
    AppendListNumber(text, pt.x, FALSE);
    AppendListNumber(text, pt.y, FALSE);
}

void AppendNumberPair(CString& text, const SIZE& size)
{
    AppendListNumber(text, size.cx, FALSE);
    AppendListNumber(text, size.cy, FALSE);
}

void ParseListRect(const char*& cursor, RECT& rect)
{
    rect.left = ParseListNumber(cursor);
    rect.top = ParseListNumber(cursor);
    rect.right = ParseListNumber(cursor);
    rect.bottom = ParseListNumber(cursor);
}

void AppendListRect(CString& text, const RECT& rect)
{
    AppendListNumber(text, rect.left, FALSE);
    AppendListNumber(text, rect.top, FALSE);
    AppendListNumber(text, rect.right, FALSE);
    AppendListNumber(text, rect.bottom, FALSE);
}

// Undoes the escaping of AppendListText: from "a\,b,c" it takes "a,b" and leaves the cursor at
// "c".
void ParseListText(const char*& cursor, CString& out)
{
    std::string s;
    const char* p = cursor;
    while (*p && *p != ',') {
        if (*p == '\\') {
            ++p;
            // A backslash at the very end has nothing to escape and is dropped.
            if (!*p)
                break;
        }
        s += *p++;
    }
    if (*p == ',')
        ++p;
    cursor = p;
    out = CString(std::move(s));
}

void AppendListText(CString& text, const char* item)
{
    if (!text.IsEmpty())
        text += ',';
    for (const char* p = item ? item : ""; *p; ++p) {
        // The backslash needs escaping too, or the reader would take it as the start of an escape.
        if (*p == ',' || *p == '\\')
            text += '\\';
        text += *p;
    }
}

// Gives a value from 0 to 255. Setting bit 0x20 makes ASCII letters hash alike in both cases, and
// the length is added last: "ab" and "AB" both give 0x3A + 2 = 60.
int TextHash8(const char* text)
{
    int32_t h = 0;
    int32_t len = 0;
    for (const char* p = text ? text : ""; *p; ++p, ++len) {
        int32_t c = static_cast<signed char>(*p);
        // For h from 0 to 255 this rotates eight bits right by two: 0x61 becomes 0x18 | 0x40 =
        // 0x58.
        h = ((h >> 2) | static_cast<int32_t>(static_cast<uint32_t>(h) << 6)) & 0xFF;
        h ^= (c | 0x20);
    }
    return (h + len) & 0xFF;
}

// Changes only the last character or appends one: "Page1" becomes "Page2", "Page" becomes "Page2"
// and "Page9" becomes "Page92". An empty name stays empty.
void BumpNameSuffix(CString& name)
{
    int n = name.GetLength();
    if (n == 0)
        return;
    char last = name.GetAt(n - 1);
    if (last >= '0' && last <= '8')
        name.SetAt(n - 1, static_cast<char>(last + 1));
    else
        name += '2';
}
