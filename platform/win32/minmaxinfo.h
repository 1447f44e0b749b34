// minmaxinfo.h: the record of WM_GETMINMAXINFO, in which a window states its size limits
// (sizes in pixels). The window stand-in does not enforce them; a window answers them when
// asked.
#pragma once

#include "platform/win32/types.h"

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
typedef MINMAXINFO* LPMINMAXINFO;
