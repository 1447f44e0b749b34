// windowplacement.h: WINDOWPLACEMENT, the saved position of a window (normal rectangle,
// minimised and maximised positions, show command), as GetWindowPlacement fills it.
#pragma once

#include "platform/win32/types.h"

struct WINDOWPLACEMENT {
    UINT length = 0;
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
typedef WINDOWPLACEMENT* LPWINDOWPLACEMENT;
