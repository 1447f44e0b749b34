// QrvWindowPos.h: the stored position of a data-manager dialog or window, brought back onto
// the screen: a position saved on a screen that is no longer there (or a larger desktop)
// would otherwise open the window out of the user's reach.
#pragma once

#include "platform/win32/types.h"

// Moves a normal rectangle into the work area, keeping its size (its top-left corner inside
// when it is the larger).
void KeepInWorkArea(RECT& r);
// Applies the window placement stored under the preference value `key`, its normal rectangle
// kept in the work area; FALSE (nothing changed) when no placement is stored.
BOOL RestoreWindowPos(HWND wnd, const char* key);
