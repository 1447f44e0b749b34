// imagelist.h: image lists: a row of equal-sized images cut from a bitmap, with a mask made
// from a mask colour, drawn into a DC (transparently where the mask says so).
//
// Error contract: ImageList_Create answers null for sizes of 0 or below; ImageList_Add and
// ImageList_AddMasked answer -1 for a bad list or bitmap; ImageList_Draw answers FALSE for a
// bad list, DC or index.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

struct _IMAGELIST;
typedef _IMAGELIST* HIMAGELIST;

#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
#define ILC_COLOR4 0x0004u
#define ILC_COLOR8 0x0008u
#define ILC_COLOR16 0x0010u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u
#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u
#define ILD_MASK 0x0010u
#define ILD_IMAGE 0x0020u
#define ILD_ROP 0x0040u
#ifndef CLR_NONE
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u
#endif

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Cuts the bitmap into images of the list's width (left to right); answers the index of the
// first one added. `mask` (monochrome, 1 = transparent) may be null.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same with the pixels of `maskColor` transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// Draws image `index` with its top-left corner at (x, y): transparent pixels are left alone
// unless the list has a background colour and ILD_NORMAL is asked; ILD_MASK draws the mask
// (black where opaque, white where transparent).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
// What ImageList_DrawIndirect draws: image i of the list, the part (xBitmap, yBitmap, cx, cy)
// of it (cx or cy 0: the image's size) at (x, y). rgbBk CLR_DEFAULT takes the list's
// background colour. With ILD_ROP the image's own pixels (mask not applied; outside the image:
// white) are copied with the ternary raster operation dwRop, which may use the DC's brush.
struct IMAGELISTDRAWPARAMS {
    DWORD cbSize = sizeof(IMAGELISTDRAWPARAMS);
    HIMAGELIST himl = nullptr;
    int i = 0;
    HDC hdcDst = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    int xBitmap = 0;
    int yBitmap = 0;
    COLORREF rgbBk = CLR_DEFAULT;
    COLORREF rgbFg = CLR_DEFAULT;
    UINT fStyle = ILD_NORMAL;
    DWORD dwRop = 0x00CC0020u; // SRCCOPY
};
BOOL ImageList_DrawIndirect(const IMAGELISTDRAWPARAMS* params);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

// The drag image: one per process, shown over a locked window while a drag runs. BeginDrag
// takes image `index` of `list` with its hot spot (the list is used, not copied: keep it until
// EndDrag); DragEnter locks a window and shows the image with its hot spot at the window
// point (x, y); DragMove moves it; DragLeave hides it and unlocks; DragShowNolock shows or
// hides it without locking; EndDrag hides it and ends the drag. Under the image the window's
// pixels are kept and put back when it moves or hides, so a window must be redrawn only while
// the image is hidden (as the standard tree view does around its drop highlight). Points are
// client coordinates of the locked window. Calls without a drag answer FALSE.
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragLeave(HWND lock);
BOOL ImageList_DragShowNolock(BOOL show);
void ImageList_EndDrag();
// Remembers a cursor image to go with the drag image (it is not drawn: the stand-in's cursor
// has no pixels); FALSE for a bad list or index.
BOOL ImageList_SetDragCursorImage(HIMAGELIST list, int index, int dxHotspot, int dyHotspot);
// The list being dragged (null: none), the point it is at and its hot spot.
HIMAGELIST ImageList_GetDragImage(POINT* point, POINT* hotspot);
