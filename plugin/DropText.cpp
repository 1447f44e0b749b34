// DropText.cpp: the keynote drop text written and read: "QRVCLIPTEXT|key|title" with the
// separator and the escape character escaped in both texts.
#include "plugin/DropText.h"

#include <cstring>

namespace {

const char kDropPrefix[] = "QRVCLIPTEXT|";

void AppendEscaped(CString& out, const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\\' || *p == '|')
            out += '\\';
        out += *p;
    }
}

// Reads from `p` up to the end, or (with `stopAtBar`) up to the first "|" without a backslash
// before it, answering the character after that "|" (null at the end); a backslash followed by
// "|" or by a backslash gives that second character.
const char* ReadEscaped(const char* p, CString& out, bool stopAtBar)
{
    out.Empty();
    for (; *p; ++p) {
        if (*p == '\\' && (p[1] == '|' || p[1] == '\\')) {
            out += *++p;
            continue;
        }
        if (*p == '|' && stopAtBar)
            return p + 1;
        out += *p;
    }
    return nullptr;
}

} // namespace

CString FormatDropText(const char* key, const char* title)
{
    CString text(kDropPrefix);
    AppendEscaped(text, key);
    text += '|';
    AppendEscaped(text, title);
    return text;
}

bool SplitDropText(const char* text, CString& key, CString& title)
{
    const size_t prefix = sizeof kDropPrefix - 1;
    if (!text || std::strncmp(text, kDropPrefix, prefix) != 0)
        return false;
    CString readKey, readTitle;
    if (const char* rest = ReadEscaped(text + prefix, readKey, true))
        ReadEscaped(rest, readTitle, false);
    key = readKey;
    title = readTitle;
    return true;
}
