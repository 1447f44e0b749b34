// clipboard.h: the clipboard of the process: open and close, empty, data by format as global
// memory blocks, and formats registered by name.
//
// One clipboard serves every window and thread of the process, and its text (CF_TEXT) is
// shared with the user's other programs: through the X11 CLIPBOARD selection while a display is
// open, else through a per-user channel. Closing the clipboard after emptying or setting it
// offers its text to them; when another program takes the clipboard, the next open, or a look
// at a closed clipboard, finds that program's text (as CF_TEXT only) in place of everything
// this process held. Other formats stay in the process that set them.
//
// It must be opened before it is emptied, written or read, and only one thread of the process
// has it open at a time (its content holds still while it is open). Data handed to
// SetClipboardData belongs to the clipboard from then on: it is freed when the clipboard is
// emptied or the format is set again. Registered formats get ids from 0xC000 up; one name
// (compared without case) keeps its id for the life of the process.
//
// Error contract: OpenClipboard fails with ERROR_ACCESS_DENIED while another thread has the
// clipboard open; EmptyClipboard, SetClipboardData and GetClipboardData fail with
// ERROR_CLIPBOARD_NOT_OPEN when the calling thread has not opened it; CloseClipboard likewise.
// GetClipboardData gives null for a format the clipboard does not hold. RegisterClipboardFormat
// gives 0 for an empty name. The handle from GetClipboardData stays the clipboard's.
#pragma once

#include "platform/win32/globalmem.h"
#include "platform/win32/types.h"

#include <string>

typedef WORD CLIPFORMAT;

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Puts `data` under `format` (replacing and freeing what was there); returns `data`, or null
// when the clipboard is not open. A null `data` is refused (ERROR_INVALID_PARAMETER).
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after `format` in the order they were set; 0 starts, 0 ends.
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
UINT RegisterClipboardFormat(LPCSTR name);
#define RegisterClipboardFormatA RegisterClipboardFormat
// Copies a registered format's name (cut to size - 1 bytes); 0 for a format that is not registered.
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
#define GetClipboardFormatNameA GetClipboardFormatName

namespace vt::win32 {

// Empties and closes the clipboard whoever has it open, and empties it for the user's other
// programs too (between tests).
void ResetClipboard();

} // namespace vt::win32
