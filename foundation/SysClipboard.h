// SysClipboard.h: text in global memory blocks and on the clipboard, as the drag sources and
// the grid's copy command hand it around.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/globalmem.h"

// A new shareable block (GMEM_DDESHARE) of length + 1 bytes holding a copy of the text; null
// when the block cannot be had.
HGLOBAL AllocGlobalText(const char* text);
// Copies the block's zero-terminated text into out. The copy never reads past the block: a
// block without a terminator gives all its bytes. A handle that cannot be locked gives "".
void GetGlobalText(HGLOBAL mem, CString& out);
// Puts the text on the clipboard as CF_TEXT for the window. When the clipboard cannot be
// opened nothing happens; when the copy cannot be made the clipboard is left as it was. The
// clipboard is closed again in every case.
void SetClipboardText(HWND owner, const char* text);
