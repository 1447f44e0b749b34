// CxImage.cpp: the kit's picture: reads the bytes (a file is read whole, up to a cap), finds
// the format from them, hands them to that format's decoder, and draws the premultiplied
// pixels through the GDI stand-in's blending stretch.
#include "platform/imagekit/CxImage.h"

#include "platform/imagekit/decoders.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <climits>
#include <new>

using namespace vt::imagekit;

namespace {

using DecodeFn = bool (*)(const uint8_t*, size_t, Picture&, std::string&);

DecodeFn DecoderOf(Format f)
{
    switch (f) {
    case Format::Bmp:
        return DecodeBmp;
    case Format::Gif:
        return DecodeGif;
    case Format::Jpeg:
        return DecodeJpeg;
    case Format::Png:
        return DecodePng;
    case Format::Ico:
        return DecodeIco;
    case Format::Tiff:
        return DecodeTiff;
    case Format::Tga:
        return DecodeTga;
    case Format::Pcx:
        return DecodePcx;
    case Format::Wbmp:
        return DecodeWbmp;
    // Covers the unknown format and any value outside the list. Decode takes the null as a
    // refusal, so a new format needs its own case here.
    default:
        return nullptr;
    }
}

} // namespace

void CxImage::Clear()
{
    // Swapping with an empty temporary gives the memory back, which clear() would not have to do;
    // at 4 bytes a pixel, 32 million pixels hold 128 MB. m_error is left alone, for the caller to
    // set.
    std::vector<uint32_t>().swap(m_pixels);
    m_width = m_height = 0;
    m_type = CXIMAGE_FORMAT_UNKNOWN;
}

bool CxImage::Decode(FILE* file, DWORD imageType)
{
    // Comes before any check, so that a failed call cannot leave the previous picture behind.
    Clear();
    if (!file) {
        m_error = "No file";
        return false;
    }
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(file, kMaxInputBytes, bytes, m_error))
        return false;
    // The cap on the input keeps the size within a DWORD. A file with nothing left to read ends
    // here as "Empty input".
    return Decode(bytes.data(), static_cast<DWORD>(bytes.size()), imageType);
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imageType)
{
    Clear();
    if (!buffer || size == 0) {
        m_error = "Empty input";
        return false;
    }
    // The casts here and at m_type below need Format and CxImageFormat to share their numbers;
    // renumbering one would pick the wrong decoder.
    Format format = imageType == CXIMAGE_FORMAT_UNKNOWN ? DetectFormat(buffer, size) : static_cast<Format>(imageType);
    // The range is tested on the caller's own number, so 10 or more finds no decoder whatever the
    // cast made of it.
    DecodeFn decode = imageType <= CXIMAGE_FORMAT_WBMP ? DecoderOf(format) : nullptr;
    if (!decode) {
        m_error = imageType == CXIMAGE_FORMAT_UNKNOWN ? "Unknown image format" : "Unsupported image type";
        return false;
    }
    // Decoding goes into a local picture, and the members change only after success. A decoder
    // that fails halfway leaves this object empty.
    Picture picture;
    std::string error;
    if (!decode(buffer, size, picture, error)) {
        m_error = error.empty() ? "Unreadable image" : error;
        return false;
    }
    m_pixels.swap(picture.pixels);
    m_width = picture.width;
    m_height = picture.height;
    m_type = static_cast<DWORD>(format);
    m_error.clear();
    return true;
}

uint32_t CxImage::GetPixelArgb(long x, long y) const
{
    // Without a picture both sizes are 0, so this test also keeps the empty vector from being
    // indexed.
    if (x < 0 || y < 0 || static_cast<DWORD>(x) >= m_width || static_cast<DWORD>(y) >= m_height)
        return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + static_cast<size_t>(x)];
}

long CxImage::Draw(HDC hdc, long x, long y, long cx, long cy) const
{
    // long can be wider than int, so values are refused here before the casts below could cut
    // them.
    if (!IsValid() || cx <= 0 || cy <= 0 || x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX || cx > INT_MAX ||
        cy > INT_MAX)
        return 0;
    return vt::win32::StretchPremultipliedPixels(hdc, static_cast<int>(x), static_cast<int>(y), static_cast<int>(cx),
                                                 static_cast<int>(cy), m_pixels.data(), static_cast<int>(m_width),
                                                 static_cast<int>(m_height), static_cast<int>(m_width))
               ? 1
               : 0;
}

long CxImage::Draw(HDC hdc, const RECT& rect) const
{
    // Widening before the subtraction avoids int overflow where long is wider. A reversed
    // rectangle gives a negative size, which the other Draw refuses.
    return Draw(hdc, rect.left, rect.top, static_cast<long>(rect.right) - rect.left,
                static_cast<long>(rect.bottom) - rect.top);
}
