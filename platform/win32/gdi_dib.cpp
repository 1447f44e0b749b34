// gdi_dib.cpp: DIB pixels turned into a bitmap of the cairo-backed GDI and drawn with
// StretchBlt.
#include "platform/win32/gdi_dib.h"

#include <cstdlib>

#include "platform/win32/gdi.h"

namespace vt::win32 {

// Turns the pixel rows of a DIB into a top-down array of 0x00RRGGBB values and draws them through
// a temporary bitmap and memory DC. DibRowBytes is the gate for the header: its 0 makes
// DibToPixels fail, and Blit then answers 0 before it creates any GDI object. StretchDIBits and
// SetDIBitsToDevice only convert the source y to a top-down one and pass the rest on to Blit.
size_t DibRowBytes(const BITMAPINFOHEADER& h)
{
    const long w = h.biWidth;
    const long height = std::labs(static_cast<long>(h.biHeight));
    if (w <= 0 || w > 32768 || height == 0 || height > 32768 || h.biCompression != BI_RGB)
        return 0;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32: break;
    default: return 0;
    }
    // Rounds the bits of a row up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 units, so 32 bytes for 30 bytes of colour.
    return ((static_cast<size_t>(w) * h.biBitCount + 31) / 32) * 4;
}

size_t DibImageBytes(const BITMAPINFOHEADER& h)
{
    return DibRowBytes(h) * static_cast<size_t>(std::labs(static_cast<long>(h.biHeight)));
}

bool DibToPixels(const BITMAPINFOHEADER& h, const RGBQUAD* colours, size_t colourCount, const void* bits,
                 size_t bitsSize, std::vector<uint32_t>& out)
{
    const size_t row = DibRowBytes(h);
    // The row test must stay beside the size test: an unsupported header has an image size of 0,
    // which any bitsSize would satisfy.
    if (!row || !bits || DibImageBytes(h) > bitsSize)
        return false;
    const int w = h.biWidth;
    const int height = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    const auto* data = static_cast<const uint8_t*>(bits);
    out.assign(static_cast<size_t>(w) * height, 0);
    auto colour = [&](unsigned index) -> uint32_t {
        // An index beyond the table, or a missing table, gives black instead of a read past the
        // end.
        if (!colours || index >= colourCount)
            return 0;
        const RGBQUAD& q = colours[index];
        return (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
    };
    for (int y = 0; y < height; ++y) {
        // In a bottom-up DIB of 3 rows, output row 0 comes from stored row 2.
        const uint8_t* src = data + row * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        uint32_t* dst = out.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            switch (h.biBitCount) {
            // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right by 5.
            case 1: dst[x] = colour((src[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: dst[x] = colour((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
            case 8: dst[x] = colour(src[x]); break;
            case 24: {
                const uint8_t* p = src + 3 * x;
                dst[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
                break;
            }
            default: {
                const uint8_t* p = src + 4 * x;
                dst[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
                break;
            }
            }
        }
    }
    return true;
}

namespace {

// Draws rows [top, top + rows) (top-down) of the DIB, source rectangle in top-down pixels.
int Blit(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
         size_t bitsSize, const BITMAPINFOHEADER* header, const RGBQUAD* colours, size_t colourCount, UINT usage,
         DWORD rop)
{
    std::vector<uint32_t> pixels;
    if (!dc || !header || usage != DIB_RGB_COLORS ||
        !DibToPixels(*header, colours, colourCount, bits, bitsSize, pixels))
        return 0;
    const int w = header->biWidth, h = std::abs(header->biHeight);
    HBITMAP bmp = CreateBitmap(w, h, 1, 32, pixels.data());
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    StretchBlt(dc, x, y, width, height, mem, sx, sy, sw, sh, rop);
    // The bitmap is taken out of the DC before both are deleted, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    return h;
}

} // namespace

} // namespace vt::win32

int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, size_t bitsSize, const BITMAPINFOHEADER* header, const RGBQUAD* colours,
                  size_t colourCount, UINT usage, DWORD rop)
{
    if (!header)
        return 0;
    // Source y counts from the bottom row of a bottom-up DIB.
    const int h = std::abs(header->biHeight);
    // With h = 100, srcY = 10 and srcHeight = 20 the top-down start is 70: rows 70 to 89 are the
    // ones 10 to 29 above the bottom.
    const int top = header->biHeight > 0 ? h - srcY - srcHeight : srcY;
    return vt::win32::Blit(dc, x, y, width, height, srcX, top, srcWidth, srcHeight, bits, bitsSize, header, colours,
                           colourCount, usage, rop);
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT /*startScan*/,
                      UINT /*scanLines*/, const void* bits, size_t bitsSize, const BITMAPINFOHEADER* header,
                      const RGBQUAD* colours, size_t colourCount, UINT usage)
{
    if (!header)
        return 0;
    const int h = std::abs(header->biHeight);
    const int w = static_cast<int>(width), hh = static_cast<int>(height);
    // The source rectangle takes the destination's size, so Blit never stretches here.
    const int top = header->biHeight > 0 ? h - srcY - hh : srcY;
    return vt::win32::Blit(dc, x, y, w, hh, srcX, top, w, hh, bits, bitsSize, header, colours, colourCount, usage,
                           SRCCOPY);
}
