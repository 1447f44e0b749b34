// SysMessage.cpp: printf-style message boxes.
#include "foundation/SysMessage.h"

#include <cstdarg>

#include "platform/mfc/CString.h"
#include "platform/win32/ui.h"

// Formats into a CString, which grows to fit, so the message needs no fixed length limit.
void MessageBoxF(const char* format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    AfxMessageBox(text, MB_OK);
}
