// CString_resources.cpp: CString::LoadString and the "%1"/"%2" formatting of resource strings.
#include "platform/mfc/CString_resources.h"

#include <string>

// Looks up strings by id in the current resource module and puts them into CStrings, either as
// they are or with inserts filled in by FormatInserts. LoadString reads into a local first and
// moves it into the string only on success, whereas the formatting functions empty their output
// when the id is not found.
BOOL CString::LoadString(UINT id)
{
    std::string text;
    if (!vt::win32::FindResourceString(nullptr, id, text))
        return FALSE; // the string keeps what it held
    m_s = std::move(text);
    return TRUE;
}

void AfxFormatString1(CString& out, UINT id, LPCSTR s1)
{
    // The pattern is held in a local, so out is not touched before the lookup has been decided.
    std::string pattern;
    if (!vt::win32::FindResourceString(nullptr, id, pattern)) {
        out.Empty();
        return;
    }
    out = vt::win32::FormatInserts(pattern, {s1});
}

void AfxFormatString2(CString& out, UINT id, LPCSTR s1, LPCSTR s2)
{
    std::string pattern;
    if (!vt::win32::FindResourceString(nullptr, id, pattern)) {
        out.Empty();
        return;
    }
    out = vt::win32::FormatInserts(pattern, {s1, s2});
}

void AfxFormatStrings(CString& out, LPCSTR pattern, const LPCSTR* inserts, int count)
{
    // A null array or a count of 0 or less passes no inserts, so a negative count never turns into
    // a huge size_t.
    out = vt::win32::FormatInserts(pattern ? pattern : "", inserts, count > 0 && inserts ? static_cast<size_t>(count) : 0);
}
