// CheckStatus.cpp: a non-zero drawing-database status shown in a message box.
#include "cad/CheckStatus.h"

#include "platform/mfc/CString.h"
#include "platform/win32/ui.h"

Acad::ErrorStatus CheckStatus(const char* sourceName, int line, Acad::ErrorStatus status)
{
    if (status == Acad::eOk) return status;
    CString text;
    text.Format("%s : Line #%d - %s", sourceName ? sourceName : "", line, acadErrorStatusText(status));
    AfxMessageBox(text, MB_OK);
    return status;
}
