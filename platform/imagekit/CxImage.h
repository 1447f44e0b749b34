// CxImage.h: the image kit's picture: decodes a file or memory block of any common format
// (found from the bytes, never from a name), answers its size, and draws itself stretched
// into a rectangle of a device context.
//
// Formats: JPEG, PNG (with alpha), GIF (the first frame, with its transparent colour), TIFF
// (the first page), BMP, ICO, PCX, TGA and WBMP. WMF and anything else is refused as an
// unknown format. Pictures up to 16,384 pixels a side and 32 million pixels in all; larger
// ones are refused from their header, before any pixel memory is taken.
//
// Error contract: Decode answers false for empty, unknown, truncated, oversized or
// otherwise broken input and then holds no picture (IsValid() false, size 0 x 0);
// GetLastError() says why ("" after a success). Nothing is thrown, printed or ended.
// Draw answers 0, and draws nothing, without a picture or for an empty rectangle.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The format of a picture; CXIMAGE_FORMAT_UNKNOWN asks Decode to find it from the bytes.
enum CxImageFormat : DWORD {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_ICO = 5,
    CXIMAGE_FORMAT_TIF = 6,
    CXIMAGE_FORMAT_TGA = 7,
    CXIMAGE_FORMAT_PCX = 8,
    CXIMAGE_FORMAT_WBMP = 9,
};

class CxImage {
public:
    CxImage() = default;
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // Decodes the file from its current position to its end (at most 256 MB are read).
    // `imageType` CXIMAGE_FORMAT_UNKNOWN finds the format from the bytes; another value
    // reads them as that format only.
    bool Decode(FILE* file, DWORD imageType);
    bool Decode(const BYTE* buffer, DWORD size, DWORD imageType);

    bool IsValid() const { return !m_pixels.empty(); }
    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }
    // The format of the picture held (CXIMAGE_FORMAT_UNKNOWN when none).
    DWORD GetType() const { return m_type; }
    const char* GetLastError() const { return m_error.c_str(); }
    // Pixel (x, y), top row 0, as premultiplied 0xAARRGGBB; 0 outside the picture.
    uint32_t GetPixelArgb(long x, long y) const;

    // Stretches the picture into the logical rectangle (x, y, cx, cy) of the DC, without
    // keeping its aspect, through the DC's origin and clip, blended over what is there.
    // The DC's stretch mode picks the sampling (HALFTONE averages). Nonzero when drawn.
    long Draw(HDC hdc, long x, long y, long cx, long cy) const;
    long Draw(HDC hdc, const RECT& rect) const;

private:
    void Clear();
    std::vector<uint32_t> m_pixels;
    DWORD m_width = 0;
    DWORD m_height = 0;
    DWORD m_type = CXIMAGE_FORMAT_UNKNOWN;
    std::string m_error;
};
