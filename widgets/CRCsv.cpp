// CRCsv.cpp: writing and reading comma-separated fields, and the number test that decides
// which fields stay bare.
#include "widgets/CRCsv.h"

#include "foundation/SysClipboard.h"

#include <string>

namespace {

// Builds CSV text field by field in m_text and reads it back through a position the caller keeps.
// When writing, AddField puts a comma before a field if m_column shows the row already has one,
// and EndRow closes the row and clears that count. When reading, SetText or ReadClipboard replaces
// the text and NextField walks it. Both directions share m_text, so loading text discards whatever
// was being written.
BOOL IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

UINT CRCsv::GetFormat()
{
    static const UINT format = ::RegisterClipboardFormat("CSV");
    return format;
}

BOOL CRCsv::IsNumber(const char* text)
{
    if (!text)
        return FALSE;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    BOOL digits = FALSE, point = FALSE, first = TRUE;
    while (*p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            digits = TRUE;
        } else if (c == '.') {
            if (point)
                return FALSE;
            point = TRUE;
        } else if (c == '-') {
            // "-5" and "5-" both count as numbers. In "5-3" the loop stops behind the minus, and
            // the check for trailing characters then finds the 3 and rejects it.
            if (!first) {
                ++p; // a minus after the first character is the number's last one
                break;
            }
        } else if (IsBlank(c)) {
            break;
        } else {
            return FALSE;
        }
        first = FALSE;
        ++p;
    }
    // Without this test "-", "." and an all-blank text would be written bare.
    if (!digits)
        return FALSE;
    for (; *p; ++p)
        if (!IsBlank(*p))
            return FALSE;
    return TRUE;
}

void CRCsv::Reset()
{
    m_column = 0;
    m_rows = 0;
    m_text.Empty();
}

void CRCsv::AddField(const char* text)
{
    if (!text)
        text = "";
    if (m_column > 0)
        m_text += ",";
    std::string out;
    if (IsNumber(text)) {
        const char* b = text;
        while (IsBlank(*b))
            ++b;
        // IsNumber lets only blanks follow the number, so the first blank is its end: " 12 " is
        // written as 12.
        const char* e = b;
        while (*e && !IsBlank(*e))
            ++e;
        out.assign(b, e);
    } else {
        // Room for the worst case, where every character is a quote and gets doubled, plus the
        // enclosing quotes.
        out.reserve(std::char_traits<char>::length(text) * 2 + 3);
        out += '"';
        for (const char* p = text; *p; ++p) {
            if (*p == '"')
                out += '"';
            out += *p;
        }
        out += '"';
    }
    m_text += out.c_str();
    ++m_column;
}

void CRCsv::EndRow()
{
    m_text += "\r\n";
    m_column = 0;
    ++m_rows;
}

void CRCsv::SetText(const char* text)
{
    m_text = text ? text : "";
    m_column = 0;
    m_rows = 0;
}

BOOL CRCsv::ReadClipboard()
{
    const UINT format = GetFormat();
    if (!::IsClipboardFormatAvailable(format))
        return FALSE;
    if (!::OpenClipboard(nullptr))
        return FALSE;
    HANDLE data = ::GetClipboardData(format);
    if (!data) {
        ::CloseClipboard();
        return FALSE;
    }
    CString text;
    // The handle still belongs to the clipboard, so the text is copied out before CloseClipboard
    // and the handle is not freed here.
    GetGlobalText(static_cast<HGLOBAL>(data), text);
    SetText(text);
    ::CloseClipboard();
    return TRUE;
}

// For "a,b",5 with the quotes in the text, the first call gives a,b, returns 2 and leaves *pos at
// 6; the second gives 5, returns 0 and leaves *pos at 7.
int CRCsv::NextField(int* pos, CString& field)
{
    field.Empty();
    const int len = m_text.GetLength();
    int i = *pos < 0 ? 0 : *pos;
    if (i >= len) {
        *pos = len;
        return 0;
    }
    const char* s = m_text;
    std::string out;
    BOOL quoted = FALSE;
    if (s[i] == '"') {
        quoted = TRUE;
        ++i;
    }
    for (; i < len; ++i) {
        const char c = s[i];
        if (c == '\r' || c == '\n') {
            if (i + 1 < len && (s[i + 1] == '\r' || s[i + 1] == '\n'))
                ++i;
            *pos = i + 1;
            field = out.c_str();
            return 1;
        }
        if (quoted && c == '"') {
            // Inside quotes a doubled quote stands for one quote character; a single one ends the
            // quoting, after which a comma separates fields again.
            if (i + 1 < len && s[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                quoted = FALSE;
            }
            continue;
        }
        if (!quoted && c == ',') {
            *pos = i + 1;
            field = out.c_str();
            return 2;
        }
        out += c;
    }
    *pos = len;
    field = out.c_str();
    return 0;
}
