// commdlg.h: the reason of the calling thread's last failed common dialog (print, font),
// 0 for a cancel.
#pragma once

#include "platform/win32/types.h"

#define CDERR_INITIALIZATION 0x0002

DWORD CommDlgExtendedError();

namespace vt::win32 {

// Set by the common dialogs before they answer.
void SetCommDlgError(DWORD code);

} // namespace vt::win32
