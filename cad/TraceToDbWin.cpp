// TraceToDbWin.cpp: the debug trace into a "DBWin" window's edit control.
#include "cad/TraceToDbWin.h"

#include <cstdarg>

#include "platform/mfc/CString.h"
#include "platform/win32/ctl_edit.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"

namespace {
// A line with its CR LF fits the trace's 200-character line.
constexpr int kLineChars = 200 - 2;
} // namespace

void TraceToDbWin(const char* format, ...)
{
    HWND top = FindWindowA("DBWin", nullptr);
    if (!top) return;
    HWND edit = GetWindow(top, GW_CHILD);
    if (!edit) return;
    CString line;
    if (format) {
        va_list ap;
        va_start(ap, format);
        line.FormatV(format, ap);
        va_end(ap);
    }
    if (line.GetLength() > kLineChars) {
        int cut = kLineChars;
        // Back to the first byte of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line = line.Left(cut);
    }
    line += "\r\n";
    SendMessage(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.GetString()));
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
}
