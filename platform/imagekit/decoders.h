// decoders.h: what the image kit's decoders share: the decoded picture (premultiplied
// 0xAARRGGBB pixels, top row first), the size limits checked before any pixel memory is
// taken, bounds-checked reading of little- and big-endian fields, format detection, and one
// entry per format. Included only by platform/imagekit .cpp files and its tests.
//
// Every decoder answers true with `out` filled, or false with `error` set and `out` left
// empty; none throws, prints, exits, or takes memory beyond the limits for hostile input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vt::imagekit {

constexpr uint32_t kMaxSide = 16384;            // pixels a side
constexpr uint64_t kMaxPixels = 32'000'000;     // pixels in all
constexpr size_t kMaxInputBytes = 256u << 20;   // bytes read from a file
constexpr size_t kMaxLibraryMemory = 256u << 20; // working memory a library may take for one picture

// The formats, numbered as the kit's public format constants.
enum class Format { Unknown = 0, Bmp, Gif, Jpeg, Png, Ico, Tiff, Tga, Pcx, Wbmp };

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB, width * height, top row first

    uint32_t* row(uint32_t y) { return pixels.data() + static_cast<size_t>(y) * width; }
};

// Checks the limits, then takes zeroed (transparent) pixel memory. False with the error
// "Image too large ..." or "Image has no pixels ..." or "Out of memory ...".
bool AllocatePicture(Picture& out, uint64_t width, uint64_t height, std::string& error);
// The limits alone, for decoders that learn the size before they can allocate.
bool CheckSize(uint64_t width, uint64_t height, std::string& error);

// 0xAARRGGBB from straight (not premultiplied) components.
inline uint32_t Premultiply(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    auto mul = [](uint32_t c, uint32_t alpha) {
        uint32_t t = c * alpha + 128;
        return (t + (t >> 8)) >> 8;
    };
    if (a == 255)
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    return (a << 24) | (mul(r, a) << 16) | (mul(g, a) << 8) | mul(b, a);
}
inline uint32_t Opaque(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }
// Premultiplies pixels that hold straight 0xAARRGGBB values, in place.
void PremultiplyAll(uint32_t* pixels, size_t count);

// Bounds-checked reading of a byte range: every read past the end answers false.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t size() const { return m_size; }
    size_t pos() const { return m_pos; }
    size_t left() const { return m_size - m_pos; }
    bool seek(uint64_t pos)
    {
        if (pos > m_size)
            return false;
        m_pos = static_cast<size_t>(pos);
        return true;
    }
    bool skip(uint64_t n) { return n <= left() && seek(m_pos + n); }
    bool u8(uint32_t& v)
    {
        if (left() < 1)
            return false;
        v = m_data[m_pos++];
        return true;
    }
    bool u16le(uint32_t& v)
    {
        if (left() < 2)
            return false;
        v = m_data[m_pos] | (m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    bool u32le(uint32_t& v)
    {
        if (left() < 4)
            return false;
        v = static_cast<uint32_t>(m_data[m_pos]) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
            (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) | (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return true;
    }
    // n bytes from the current position (null when fewer are left), then moves past them.
    const uint8_t* take(uint64_t n)
    {
        if (n > left())
            return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += static_cast<size_t>(n);
        return p;
    }
    const uint8_t* data() const { return m_data; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Reads a file from its position to its end into `out`: false with the error "File too
// large (more than N MB)" once more than `cap` bytes came, or "Read error".
bool ReadWholeFile(FILE* file, size_t cap, std::vector<uint8_t>& out, std::string& error);

// The format the bytes are in (never the name): signatures first, then the strict header
// checks of the formats without one (WBMP, TGA). WMF and anything else is Unknown.
Format DetectFormat(const uint8_t* data, size_t size);

bool DecodeBmp(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodeIco(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodeGif(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodeTiff(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodeTga(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodePcx(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodeWbmp(const uint8_t* data, size_t size, Picture& out, std::string& error);

// A device-independent bitmap as BMP files and icons hold it: `header` is where its info
// header starts; `pixelOffset` where its pixels start (0: right after the colour table);
// an icon's DIB has twice its height, the lower half being the 1-bit transparency mask.
bool DecodeDib(const uint8_t* data, size_t size, size_t header, size_t pixelOffset, bool icon, Picture& out,
               std::string& error);

} // namespace vt::imagekit
