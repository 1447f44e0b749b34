// ClipboardText.h: text on the clipboard as a program's copy and paste commands put it there and
// find it, for the clipboard's tests.
#pragma once

#include "platform/win32/clipboard.h"

#include <cstring>
#include <string>

namespace vt::win32::testing {

// A new global block holding `text` and its terminator.
inline HGLOBAL TextBlock(const char* text)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
    GlobalUnlock(h);
    return h;
}

// Copies `text` (null: no text) as CF_TEXT, with rows in the CSV format when `rows` is set.
inline void Copy(const char* text, const char* rows = nullptr)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    if (text)
        SetClipboardData(CF_TEXT, TextBlock(text));
    if (rows)
        SetClipboardData(RegisterClipboardFormat("CSV"), TextBlock(rows));
    CloseClipboard();
}

// The CF_TEXT a paste finds: "<none>" when there is none, "<not open>" when the clipboard
// could not be opened.
inline std::string Paste()
{
    if (!OpenClipboard(nullptr))
        return "<not open>";
    std::string text = "<none>";
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        text.assign(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

} // namespace vt::win32::testing
