// commdlg.cpp: the common dialogs' last error, one per thread.
#include "platform/win32/commdlg.h"

namespace {

thread_local DWORD t_commDlgError = 0;

} // namespace

DWORD CommDlgExtendedError()
{
    return t_commDlgError;
}

namespace vt::win32 {

void SetCommDlgError(DWORD code)
{
    t_commDlgError = code;
}

} // namespace vt::win32
