// icon.h: icons. LoadIcon (window.h) makes an icon from an ICON entry of a resource module,
// whose file is a PNG image (any size; its transparency kept); the icon is shared, lives as
// long as its module and is the same handle for every load of the same entry. DrawIcon and
// DrawIconEx blend it over what a device context holds.
//
// Error contract: LoadIcon answers null with ERROR_RESOURCE_NAME_NOT_FOUND for an entry the
// module lacks (and for the system's own icons, none of which is offered), ERROR_INVALID_HANDLE
// for a module that is not loaded, ERROR_FILE_NOT_FOUND for a file that is not there and
// ERROR_INVALID_DATA for one that is not a readable PNG.
// DrawIcon, DrawIconEx and DestroyIcon answer FALSE with ERROR_INVALID_CURSOR_HANDLE for a
// handle that is not an icon or cursor; DrawIconEx answers FALSE with ERROR_INVALID_PARAMETER
// for flags that draw neither image nor mask. A standard cursor draws nothing.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_COMPAT 0x0004u
#define DI_DEFAULTSIZE 0x0008u

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif

// Draws the icon at (x, y) in the system's icon size (SM_CXICON x SM_CYICON).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Draws the icon at (x, y) in cx x cy (0: the image's own size, or the system's icon size with
// DI_DEFAULTSIZE). DI_NORMAL blends the image over the target by its transparency, DI_IMAGE
// alone copies it without (transparent pixels come out black), DI_MASK alone draws the mask
// (black where the image is opaque, white elsewhere). `flickerFreeBrush` (may be null) fills
// the rectangle first; `step` (animation frame) is ignored.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFreeBrush, UINT flags);
// DrawState: an image drawn in a state. Only icons are drawn (DST_ICON, `data` the HICON, in
// cx x cy, or the icon's own size when cx or cy is 0): DSS_NORMAL as DrawIconEx draws it,
// DSS_DISABLED embossed, the icon's shape in the 3-D highlight colour one pixel down and
// right under the same shape in the button-shadow colour. `brush` and `callback` are not
// used. FALSE with ERROR_INVALID_PARAMETER for any other kind of image, and as DrawIconEx
// for a handle that is not an icon.
#define DST_COMPLEX 0x0000u
#define DST_TEXT 0x0001u
#define DST_PREFIXTEXT 0x0002u
#define DST_ICON 0x0003u
#define DST_BITMAP 0x0004u
#define DSS_NORMAL 0x0000u
#define DSS_UNION 0x0010u
#define DSS_DISABLED 0x0020u
#define DSS_MONO 0x0080u
#define DSS_RIGHT 0x8000u
typedef BOOL (*DRAWSTATEPROC)(HDC dc, LPARAM data, WPARAM wData, int cx, int cy);
BOOL DrawState(HDC dc, HBRUSH brush, DRAWSTATEPROC callback, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags);
#define DrawStateA DrawState
// Shared icons (all that LoadIcon makes) stay with their module: TRUE, nothing freed.
BOOL DestroyIcon(HICON icon);
