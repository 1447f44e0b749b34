// gdi.h: device contexts and drawing: window and memory DCs, bitmaps, pens, brushes (solid
// and 8 x 8 monochrome pattern), fonts from LOGFONT, regions and clipping, the window origin,
// lines, rectangles, polygons, pixel copies with raster operations, and text.
//
// Pixels are exact: a rectangle (l, t, r, b) covers columns l..r-1 and rows t..b-1; a line
// leaves out its end point; a pattern brush is aligned to the DC's device origin (the
// window's client corner, or the bitmap's corner) moved by SetBrushOrgEx, whatever the
// window origin. Monochrome bitmaps and pattern brushes draw their 0 bits in the text colour
// and their 1 bits in the background colour. Fonts: every face resolves through fontconfig
// to the DejaVu faces installed with the system (Tahoma, Arial, MS Sans Serif and the
// default GUI font to DejaVu Sans), so text measures the same on every machine.
//
// Error contract: calls with a handle that is not a DC or object of the right kind answer
// FALSE / 0 / null (GDI_ERROR for SelectObject of a region, CLR_INVALID for colours) and
// leave out-parameters untouched. A stock object is never deleted (DeleteObject answers
// TRUE and does nothing); deleting an object that is selected into a DC is refused (FALSE).
#pragma once

#include "platform/win32/display.h"
#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Raster operations of pens (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Raster operations of pixel copies.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

#define TRANSPARENT 1
#define OPAQUE 2

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_PATTERN 3

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define TECHNOLOGY 2
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))
#define GDI_ERROR 0xFFFFFFFFu

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define LF_FACESIZE 32

// DrawText formats.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_TABSTOP 0x00000080u
#define DT_NOCLIP 0x00000100u
#define DT_EXTERNALLEADING 0x00000200u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_EDITCONTROL 0x00002000u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_MODIFYSTRING 0x00010000u
#define DT_WORD_ELLIPSIS 0x00040000u

#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

#define TA_LEFT 0
#define TA_TOP 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define COLORONCOLOR 3
#define HALFTONE 4

#define BDR_RAISEDOUTER 0x0001u
#define BDR_SUNKENOUTER 0x0002u
#define BDR_RAISEDINNER 0x0004u
#define BDR_SUNKENINNER 0x0008u
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001u
#define BF_TOP 0x0002u
#define BF_RIGHT 0x0004u
#define BF_BOTTOM 0x0008u
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_ADJUST 0x2000u

struct LOGFONT {
    LONG lfHeight = 0; // < 0: character height in pixels; > 0: cell height; 0: the default
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    CHAR lfFaceName[LF_FACESIZE] = {};
};
typedef LOGFONT LOGFONTA;
typedef LOGFONT* LPLOGFONT;

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    BYTE tmFirstChar = 0x20;
    BYTE tmLastChar = 0xFF;
    BYTE tmDefaultChar = 0x1F;
    BYTE tmBreakChar = 0x20;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
typedef TEXTMETRIC TEXTMETRICA;
typedef TEXTMETRIC* LPTEXTMETRIC;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    LPVOID bmBits = nullptr;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    ULONG_PTR lbHatch = 0; // BS_PATTERN: the HBITMAP
};

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

// Rectangles and points (the user calls CRect and friends build on).
BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT p);
BOOL EqualRect(const RECT* a, const RECT* b);
// Answer FALSE and an empty rectangle when the result is empty.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
// a * b / c rounded to nearest; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Device contexts.
HDC CreateCompatibleDC(HDC hdc); // a memory DC holding a 1 x 1 monochrome bitmap
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);                  // answers the saved level (1, 2 ...)
BOOL RestoreDC(HDC hdc, int savedDc); // a level, or -1 for the last one saved
int GetDeviceCaps(HDC hdc, int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_FONT 6
#define OBJ_BITMAP 7
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// BITMAP for bitmaps, LOGFONT for fonts, LOGPEN, LOGBRUSH; answers the bytes written.
int GetObject(HGDIOBJ object, int size, void* out);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP or OBJ_REGION; 0 for no object.
#define OBJ_REGION 8
DWORD GetObjectType(HGDIOBJ object);
#define GetObjectA GetObject

// Coordinates: device = logical - window origin + viewport origin.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* out);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC hdc, POINT* out);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC hdc, POINT* out);
BOOL LPtoDP(HDC hdc, POINT* points, int count);
BOOL DPtoLP(HDC hdc, POINT* points, int count);

// Clipping (logical coordinates). Answer the region kind (NULLREGION, SIMPLEREGION,
// COMPLEXREGION) or ERROR.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// A region in device coordinates; null removes the clip set by the calls above.
int SelectClipRgn(HDC hdc, HRGN region);
int GetClipBox(HDC hdc, RECT* rect);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// Attributes.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);

// Objects.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap); // the pattern is copied (8 x 8 from the corner)
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Monochrome when planes * bitsPerPixel is 1: rows of bits padded to 16 bits, most
// significant bit first, 1 = white. Other depths: 32-bit 0x00RRGGBB pixels (or black).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height); // black
HFONT CreateFontIndirect(const LOGFONT* font);
#define CreateFontIndirectA CreateFontIndirect
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
#define CreateFontA CreateFont

// Regions (device coordinates).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* rect);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);

// Drawing.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL LineTo(HDC hdc, int x, int y); // leaves out the end point
BOOL GetCurrentPositionEx(HDC hdc, POINT* out);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count); // alternate fill with the brush, outline with the pen
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
// Fills with the brush (a brush handle or a system colour index + 1), whatever the ROP2.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
// The dotted focus frame, drawn by inverting: drawing it twice removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);

// Text (UTF-8; bytes that are not UTF-8 are read as Latin-1).
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length);
#define TextOutA TextOut
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx);
#define ExtTextOutA ExtTextOut
// Answers the height of the text drawn (DT_CALCRECT: of the text measured, and the rectangle
// becomes the text's bounds). DT_VCENTER and DT_BOTTOM act only with DT_SINGLELINE.
// A length of -1 means up to the terminating zero.
int DrawText(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format);
#define DrawTextA DrawText
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, SIZE* size);
#define GetTextExtentPoint32A GetTextExtentPoint32
#define GetTextExtentPoint GetTextExtentPoint32
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
#define GetTextMetricsA GetTextMetrics
int GetTextFace(HDC hdc, int size, LPSTR face);

namespace vt::win32 {

// Premultiplied 0xAARRGGBB pixels (top row first, `stride` pixels from one row to the next)
// stretched into the logical rectangle (x, y, width, height) of any DC (window, memory or
// printer page) through its origin and clip, and blended over what is there: a pixel of
// alpha 0 keeps the target. The DC's stretch mode picks the sampling: COLORONCOLOR (the
// default) takes the nearest source pixel as StretchBlt does, HALFTONE averages. FALSE, and
// nothing drawn, for a bad DC, no pixels, sizes of 0 or less, or a stride below the width.
BOOL StretchPremultipliedPixels(HDC hdc, int x, int y, int width, int height, const uint32_t* pixels, int pixelWidth,
                                int pixelHeight, int stride);
// The pixels of a bitmap as PNG (for tests and for looking at a memory DC's result).
bool SaveBitmapPng(HBITMAP bitmap, const std::string& path);
// A bitmap read from a PNG file; null when it cannot be read.
HBITMAP LoadPngBitmap(const std::string& path);
// The face fontconfig gives for a requested one ("Tahoma" -> "DejaVu Sans").
std::string ResolvedFontFace(const std::string& face);
// GDI objects that exist now (stock objects not counted), for tests that check leaks.
size_t GdiObjectCount();
// Called with the handle of every GDI object that is destroyed (by DeleteObject, or a memory
// DC's own bitmap by DeleteDC), after it is gone and before its address can be reused, so that
// a layer keeping state per handle drops it. One observer per process; null removes it.
using GdiObjectDeletedHook = void (*)(HGDIOBJ object);
void SetGdiObjectDeletedHook(GdiObjectDeletedHook hook);

} // namespace vt::win32
