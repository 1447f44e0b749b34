// CString.cpp: the 8-bit string value class (see CString.h for the contract).
#include "platform/mfc/CString.h"

#include "platform/com/comerror.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Implements a string value over one std::string, m_s, working on bytes throughout. Extraction
// methods clamp their arguments and return new strings, while modifying methods change m_s in
// place and return either the string itself, for chaining, or a count or length. The span, token
// and trim methods share the small character tests at the top. All printf-style formatting ends in
// AppendFormatV, which measures before it writes. Direct writes through GetBuffer must be followed
// by ReleaseBuffer to set the length again.
inline unsigned char Fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// A fixed list instead of the C library's isspace, so the locale has no influence and bytes above
// 127 are never taken for spaces.
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The zero test is needed because strchr also finds the terminator, which would make a zero byte a
// member of every set. A null set has no members.
inline bool InSet(char c, const char* set)
{
    return set && c != '\0' && std::strchr(set, c) != nullptr;
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

// A bad index gives a zero byte, which looks the same as a zero byte held in the text.
char CString::GetAt(int i) const
{
    if (i < 0 || i >= GetLength())
        return '\0';
    return m_s[static_cast<size_t>(i)];
}

void CString::SetAt(int i, char ch)
{
    if (i >= 0 && i < GetLength())
        m_s[static_cast<size_t>(i)] = ch;
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

// The start is clamped first, so that the remaining length used for the count cannot be negative.
// On "hello", Mid(3, 10) becomes start 3, count 2 and gives "lo".
CString CString::Mid(int first, int count) const
{
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return CString(m_s.substr(0, static_cast<size_t>(Clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const
{
    count = Clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], set))
        ++n;
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const
{
    size_t n = 0;
    while (n < m_s.size() && !InSet(m_s[n], set))
        ++n;
    return CString(m_s.substr(0, n));
}

// Skips leading delimiters, so tokens are never empty. On "a,,b" with "," the calls give "a"
// (start becomes 2), "b" (start becomes 5), then an empty string with start -1. Callers loop until
// start is negative; the last real token still leaves it at 0 or above.
CString CString::Tokenize(const char* delims, int& start) const
{
    if (start < 0) {
        return CString();
    }
    if (!delims || !*delims) {
        if (start < GetLength())
            return Mid(start);
        start = -1;
        return CString();
    }
    int pos = start;
    while (pos < GetLength() && InSet(m_s[static_cast<size_t>(pos)], delims))
        ++pos;
    if (pos >= GetLength()) {
        start = -1;
        return CString();
    }
    int end = pos;
    while (end < GetLength() && !InSet(m_s[static_cast<size_t>(end)], delims))
        ++end;
    start = end + 1;
    return Mid(pos, end - pos);
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    size_t p = m_s.find(ch, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const
{
    if (start < 0)
        start = 0;
    // A start equal to the length is allowed here, unlike in the character search, so an empty sub
    // is found at the very end.
    if (start > GetLength() || !sub)
        return -1;
    size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const
{
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const
{
    for (size_t i = 0; i < m_s.size(); ++i)
        if (InSet(m_s[i], set))
            return static_cast<int>(i);
    return -1;
}

// Testing only the first string for its end is enough: if the other ends sooner, its zero differs
// from the current byte and stops the loop. "abC" against "ABD" stops at the third byte and gives
// 'c' - 'd' = -1.
int CString::CompareNoCase(const char* s) const
{
    if (!s)
        s = "";
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
    while (*a && Fold(*a) == Fold(*b)) {
        ++a;
        ++b;
    }
    return static_cast<int>(Fold(*a)) - static_cast<int>(Fold(*b));
}

// Kept out of line: inlined into every caller, the optimiser's string-copy checks misread the
// null test and warn about copies that cannot happen.
CString& CString::operator=(const char* s)
{
    m_s = s ? s : "";
    return *this;
}

// Bytes outside a to z are left alone, so multi-byte UTF-8 characters survive.
CString& CString::MakeUpper()
{
    for (char& c : m_s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_s)
        c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

// The right end goes first, so that erasing at the front has fewer bytes to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

// Counts first and erases once, which moves the remaining text a single time.
CString& CString::TrimLeft()
{
    size_t n = 0;
    while (n < m_s.size() && IsSpace(m_s[n]))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    size_t n = 0;
    while (n < m_s.size() && m_s[n] == ch)
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], set))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_s.empty() && IsSpace(m_s.back()))
        m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch)
{
    while (!m_s.empty() && m_s.back() == ch)
        m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    while (!m_s.empty() && InSet(m_s.back(), set))
        m_s.pop_back();
    return *this;
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m_s)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

// Builds the result in a second string, left to right, and never searches inserted text. Replacing
// "aa" by "b" in "aaa" gives "ba" and a count of 1. An empty search text is refused, as it would
// match at every position without advancing.
int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    if (!to)
        to = "";
    const size_t fl = std::strlen(from), tl = std::strlen(to);
    int n = 0;
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t p = m_s.find(from, pos, fl);
        if (p == std::string::npos)
            break;
        out.append(m_s, pos, p - pos);
        out.append(to, tl);
        pos = p + fl;
        ++n;
    }
    // Without a match the text is left untouched and the partial copy is dropped.
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

// Out-of-range positions insert at the nearer end; the answer is the new length.
int CString::Insert(int index, char ch)
{
    m_s.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    if (s)
        m_s.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), s);
    return GetLength();
}

// A negative index becomes 0 without shortening the count, so Delete(-2, 3) removes the first
// three bytes.
int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(Clamp(count, 0, GetLength() - index)));
    return GetLength();
}

// Only shortens; a negative or larger length changes nothing.
void CString::Truncate(int length)
{
    if (length >= 0 && length < GetLength())
        m_s.resize(static_cast<size_t>(length));
}

void CString::Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    FormatV(fmt, ap);
    va_end(ap);
}

// Clears first, so a null format or a formatting failure leaves the string empty.
void CString::FormatV(const char* fmt, va_list args)
{
    m_s.clear();
    AppendFormatV(fmt, args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(fmt, ap);
    va_end(ap);
}

// Runs vsnprintf twice, once to measure and once to write behind the existing text. With 3 bytes
// held and 5 to add, the string grows to 9, is written from position 3 and is cut to 8. A failed
// or empty result leaves the text as it was.
void CString::AppendFormatV(const char* fmt, va_list args)
{
    if (!fmt)
        return;
    va_list measure;
    // The first pass uses up its argument list, so it works on a copy and leaves args for the
    // second.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (n <= 0)
        return;
    const size_t old = m_s.size();
    // The extra byte takes the terminating zero that vsnprintf writes; the last resize removes it.
    m_s.resize(old + static_cast<size_t>(n) + 1);
    std::vsnprintf(&m_s[old], static_cast<size_t>(n) + 1, fmt, args);
    m_s.resize(old + static_cast<size_t>(n));
}

// Grows the string itself, not just its capacity, so GetLength reports the larger size until
// ReleaseBuffer is called. After GetBuffer(260) and a copy of "abc", ReleaseBuffer() sets the
// length to 3. Any change of the string may invalidate the pointer.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(static_cast<size_t>(length > 0 ? length : 0));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_s.c_str()));
    // Clamped to the present size, so releasing can shorten the text but never extend it.
    m_s.resize(static_cast<size_t>(Clamp(newLength, 0, GetLength())));
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
// A null b adds nothing, as += ignores it; a null a in the next overload counts as empty.
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

char16_t* CString::AllocSysString() const
{
    BSTR s = vt::com::Utf8ToBstr(m_s);
    // A null result is turned into an exception, so callers never receive null.
    if (!s)
        _com_issue_error(E_OUTOFMEMORY);
    return s;
}
