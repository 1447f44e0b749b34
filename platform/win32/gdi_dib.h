// gdi_dib.h: device-independent bitmaps: the Windows bitmap records (BITMAPINFOHEADER, RGBQUAD),
// drawing a DIB into a DC (StretchDIBits, SetDIBitsToDevice) and logical palettes.
//
// A DIB is bottom-up (a positive height) or top-down (negative), 1, 4, 8 bits per pixel through
// its colour table, or 24 and 32 bits per pixel BGR; rows padded to 4 bytes. Only BI_RGB (no
// compression) is drawn. The display is true-colour: a palette selected and realised changes
// no colours (RealizePalette answers 0), and drawing uses the DIB's own colour table.
//
// Error contract: StretchDIBits and SetDIBitsToDevice answer 0 and draw nothing for a null or
// unsupported header, a colour table usage other than DIB_RGB_COLORS, or pixel data shorter
// than the header says (bitsSize); otherwise the number of rows drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType = 0;
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Palettes.
struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};

// The colour table is given with its entry count, so that a short table is never read past its
// end; likewise the pixel data with its size. The source y counts from the bottom row of a
// bottom-up DIB, as Windows counts it, for both calls.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, size_t bitsSize, const BITMAPINFOHEADER* header, const RGBQUAD* colours,
                  size_t colourCount, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, size_t bitsSize, const BITMAPINFOHEADER* header,
                      const RGBQUAD* colours, size_t colourCount, UINT usage);

namespace vt::win32 {

// The bytes of one padded row, and of the pixel data, of a DIB; 0 for a header that is not
// drawable (width or height 0 or over 32768, bit count not 1/4/8/24/32, compression).
size_t DibRowBytes(const BITMAPINFOHEADER& header);
size_t DibImageBytes(const BITMAPINFOHEADER& header);
// The DIB as top-down 0x00RRGGBB pixels; false when it cannot be read (see above).
bool DibToPixels(const BITMAPINFOHEADER& header, const RGBQUAD* colours, size_t colourCount, const void* bits,
                 size_t bitsSize, std::vector<uint32_t>& out);

} // namespace vt::win32
