// CRPrefs.cpp: field codecs and typed operations of the preference stores.
#include "foundation/CRPrefs.h"

#include <cstdint>
#include <string>

namespace {

// Stores typed values as text fields separated by semicolons and reads them back. Each Parse
// function takes the cursor by reference and leaves it behind the field it read, so compound
// values are read by calling the simple parsers in the order in which the Append functions wrote
// them. The CRPrefs methods put this on top of Read and Write, which fetch and store one text by
// name.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Puts the separator in front of a new field instead of behind it, so a text does not end in one;
// the parsers accept the end of the text as the end of a field.
void Separate(CString& text)
{
    if (!text.IsEmpty())
        text += ';';
}

} // namespace

// For 12;-5 the first call returns 12 and leaves the cursor on the minus sign; the second returns
// -5. An empty field gives 0. Another character ends the number and is not consumed.
int ParseIntField(const char*& cursor)
{
    uint32_t value = 0; // wraps past nine digits instead of overflowing
    bool negative = false;
    const char* p = cursor;
    while (*p) {
        char c = *p;
        if (c == ';') {
            ++p;
            break;
        }
        if (c == '-')
            negative = true;
        else if (c >= '0' && c <= '9')
            value = value * 10u + static_cast<uint32_t>(c - '0');
        else
            break;
        ++p;
    }
    cursor = p;
    // Negating in unsigned arithmetic avoids signed overflow.
    return static_cast<int>(negative ? 0u - value : value);
}

// 1f gives 1 * 16 + 15 = 31. Beyond eight digits the upper ones are shifted out.
DWORD ParseHexField(const char*& cursor)
{
    DWORD value = 0;
    const char* p = cursor;
    while (*p) {
        if (*p == ';') {
            ++p;
            break;
        }
        int d = HexDigit(*p);
        if (d < 0)
            break;
        value = value * 16u + static_cast<DWORD>(d);
        ++p;
    }
    cursor = p;
    return value;
}

// A backslash makes the next character literal, so a\;b;c yields a;b and leaves the cursor on c. A
// lone backslash at the end of the text is dropped.
void ParseEscapedField(const char*& cursor, CString& out)
{
    std::string s;
    const char* p = cursor;
    while (*p) {
        if (*p == ';') {
            ++p;
            break;
        }
        if (*p == '\\') {
            ++p;
            if (!*p)
                break;
        }
        s += *p++;
    }
    cursor = p;
    out = CString(std::move(s));
}

void ParsePointField(const char*& cursor, LONG& x, LONG& y)
{
    x = ParseIntField(cursor);
    y = ParseIntField(cursor);
}

void ParseRectField(const char*& cursor, RECT& rect)
{
    rect.left = ParseIntField(cursor);
    rect.top = ParseIntField(cursor);
    rect.right = ParseIntField(cursor);
    rect.bottom = ParseIntField(cursor);
}

// The item count comes first, as in 2;a;b. Items are appended, so the caller must clear the list
// if it should hold nothing else.
void ParseStringListField(const char*& cursor, CStringArray& list)
{
    int count = ParseIntField(cursor);
    for (int i = 0; i < count; ++i) {
        CString item;
        ParseEscapedField(cursor, item);
        list.Add(item);
    }
}

// The field order must match FormatWindowPlacement. Fields missing from a short or null text
// become 0.
void ParseWindowPlacement(const char* text, WINDOWPLACEMENT& wp)
{
    const char* p = text ? text : "";
    // Windows expects the structure's size here; it is not part of the stored text.
    wp.length = sizeof(WINDOWPLACEMENT);
    wp.flags = ParseHexField(p);
    wp.showCmd = ParseHexField(p);
    ParsePointField(p, wp.ptMinPosition.x, wp.ptMinPosition.y);
    ParsePointField(p, wp.ptMaxPosition.x, wp.ptMaxPosition.y);
    ParseRectField(p, wp.rcNormalPosition);
}

void AppendIntField(CString& text, int value)
{
    Separate(text);
    text.AppendFormat("%d", value);
}

void AppendHexField(CString& text, DWORD value)
{
    Separate(text);
    text.AppendFormat("%x", static_cast<unsigned>(value));
}

// Adds the value as it stands, so a semicolon in it would be read back as a field boundary;
// AppendEscapedField is for free text.
void AppendTextField(CString& text, const char* value)
{
    Separate(text);
    text += value;
}

// Counterpart of ParseEscapedField: a;b is stored as a\;b, and null as an empty field.
void AppendEscapedField(CString& text, const char* value)
{
    Separate(text);
    for (const char* p = value ? value : ""; *p; ++p) {
        if (*p == ';' || *p == '\\')
            text += '\\';
        text += *p;
    }
}

void AppendPointField(CString& text, LONG x, LONG y)
{
    AppendIntField(text, x);
    AppendIntField(text, y);
}

void AppendRectField(CString& text, const RECT& rect)
{
    AppendIntField(text, rect.left);
    AppendIntField(text, rect.top);
    AppendIntField(text, rect.right);
    AppendIntField(text, rect.bottom);
}

void AppendStringListField(CString& text, const CStringArray& list)
{
    AppendIntField(text, static_cast<int>(list.GetSize()));
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        AppendEscapedField(text, list.GetAt(i));
}

void FormatWindowPlacement(const WINDOWPLACEMENT& wp, CString& text)
{
    text.Empty();
    AppendHexField(text, wp.flags);
    AppendHexField(text, wp.showCmd);
    AppendPointField(text, wp.ptMinPosition.x, wp.ptMinPosition.y);
    AppendPointField(text, wp.ptMaxPosition.x, wp.ptMaxPosition.y);
    AppendRectField(text, wp.rcNormalPosition);
}

// FALSE leaves value unchanged, so a caller can preset a default. A stored text without digits
// still succeeds and gives 0.
BOOL CRPrefs::ReadInt(const char* name, int& value)
{
    CString text;
    if (!Read(name, text))
        return FALSE;
    const char* p = text;
    value = ParseIntField(p);
    return TRUE;
}

void CRPrefs::WriteInt(const char* name, int value)
{
    CString text;
    text.Format("%d", value);
    Write(name, text);
}

BOOL CRPrefs::ReadBool(const char* name, BOOL& value)
{
    int v = 0;
    if (!ReadInt(name, v))
        return FALSE;
    // Any nonzero number reads as 1.
    value = v != 0 ? 1 : 0;
    return TRUE;
}

void CRPrefs::WriteBool(const char* name, BOOL value)
{
    WriteInt(name, value);
}

BOOL CRPrefs::ReadHex(const char* name, DWORD& value)
{
    CString text;
    if (!Read(name, text))
        return FALSE;
    const char* p = text;
    value = ParseHexField(p);
    return TRUE;
}

void CRPrefs::WriteHex(const char* name, DWORD value)
{
    CString text;
    text.Format("%x", static_cast<unsigned>(value));
    Write(name, text);
}

// Doubles are stored as whole hundredths, so 123 reads as 1.23.
BOOL CRPrefs::ReadDouble(const char* name, double& value)
{
    int v = 0;
    if (!ReadInt(name, v))
        return FALSE;
    value = v * 0.01;
    return TRUE;
}

void CRPrefs::WriteDouble(const char* name, double value)
{
    // The cast cuts off further decimals instead of rounding: 1.239 is stored as 123.
    WriteInt(name, static_cast<int>(value * 100));
}

// When nothing is stored under the name, wp is not touched.
BOOL CRPrefs::ReadWindowPlacement(const char* name, WINDOWPLACEMENT& wp)
{
    CString text;
    if (!Read(name, text))
        return FALSE;
    ParseWindowPlacement(text, wp);
    return TRUE;
}
