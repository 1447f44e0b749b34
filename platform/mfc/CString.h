// CString.h: the 8-bit string value class the system keeps its text in.
//
// Holds bytes (UTF-8 text; embedded zero bytes are kept and counted). Positions and lengths
// are byte counts. Out-of-range positions and counts are clamped, never undefined: Mid, Left
// and Right treat a negative count as 0 and cut at the end; Find answers -1 when nothing is
// found or the start lies past the end. Case mapping and case-insensitive compares work on
// ASCII letters only, as the C locale does. Format goes through one measured vsnprintf call,
// so no argument is ever cut and no fixed buffer can overflow.
#pragma once

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int len) : m_s(s ? std::string(s, len > 0 ? static_cast<size_t>(len) : 0) : std::string()) {}
    explicit CString(char ch, int repeat = 1) : m_s(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string&& s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    // Access
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const char* GetString() const { return m_s.c_str(); }
    operator const char*() const { return m_s.c_str(); }
    char GetAt(int i) const;
    char operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char ch);
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }

    // Assignment and concatenation
    CString& operator=(const char* s);
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }
    void Append(const char* s, int len) { if (s && len > 0) m_s.append(s, static_cast<size_t>(len)); }
    void AppendChar(char ch) { m_s += ch; }

    // Extraction
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    CString Tokenize(const char* delims, int& start) const;

    // Searching
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    // Comparison: <0, 0 or >0, byte-wise unsigned; NoCase folds ASCII letters.
    int Compare(const char* s) const { return CompareBytes(m_s.c_str(), s ? s : ""); }
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }
    int CollateNoCase(const char* s) const { return CompareNoCase(s); }

    // Modification
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* set);
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);
    void Truncate(int length);

    // Formatting (printf-style; the format is always a literal of the system)
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* fmt, va_list args);

    // Raw buffer access: GetBuffer gives room for at least minLength bytes plus a zero;
    // ReleaseBuffer(-1) takes the length up to the first zero byte.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Preallocate(int length) { if (length > 0) m_s.reserve(static_cast<size_t>(length)); }
    void FreeExtra() { m_s.shrink_to_fit(); }

    // String resources of the current resource module (platform/win32 resources).
    BOOL LoadString(UINT id);

    // A new BSTR (UTF-16) holding the text, for an automation result; the caller owns it.
    // Throws E_OUTOFMEMORY as a _com_error when it cannot be allocated.
    char16_t* AllocSysString() const;

    // Compare's order of two texts up to the first zero byte of either; inline, as ordered
    // maps compare keys at every step and keys mostly differ in their first byte.
    static int CompareBytes(const char* a, const char* b)
    {
        if (*a != *b || *a == '\0')
            return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
        return std::strcmp(a, b);
    }

private:
    std::string m_s;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(b == a); }
inline bool operator<(const CString& a, const CString& b) { return CString::CompareBytes(a, b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return CString::CompareBytes(a, b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return CString::CompareBytes(a, b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return CString::CompareBytes(a, b) >= 0; }

typedef CString CStringA;
