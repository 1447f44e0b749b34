// decoders.cpp: the size limits, pixel memory, premultiplication and format detection that
// every decoder of the image kit shares.
#include "platform/imagekit/decoders.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vt::imagekit {

bool CheckSize(uint64_t width, uint64_t height, std::string& error)
{
    if (width == 0 || height == 0) {
        error = "Image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        error = "Image too large (" + std::to_string(width) + " x " + std::to_string(height) +
                " pixels; the limit is 16384 pixels a side and 32 million pixels in all)";
        return false;
    }
    return true;
}

bool AllocatePicture(Picture& out, uint64_t width, uint64_t height, std::string& error)
{
    if (!CheckSize(width, height, error))
        return false;
    try {
        out.pixels.assign(static_cast<size_t>(width * height), 0u);
    } catch (const std::bad_alloc&) {
        error = "Out of memory for an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        out.pixels.clear();
        return false;
    }
    out.width = static_cast<uint32_t>(width);
    out.height = static_cast<uint32_t>(height);
    return true;
}

void PremultiplyAll(uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        uint32_t a = p >> 24;
        if (a != 255)
            pixels[i] = Premultiply((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
    }
}

bool ReadWholeFile(FILE* file, size_t cap, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    try {
        size_t used = 0;
        for (;;) {
            if (out.size() - used < 65536)
                out.resize(std::min(std::max<size_t>(out.size() * 2, 65536), cap + 1));
            size_t want = out.size() - used;
            size_t got = std::fread(out.data() + used, 1, want, file);
            used += got;
            if (used > cap) {
                error = "File too large (more than " + std::to_string(cap >> 20) + " MB)";
                out.clear();
                return false;
            }
            if (got < want)
                break;
        }
        out.resize(used);
    } catch (const std::bad_alloc&) {
        error = "Out of memory reading the file";
        out.clear();
        return false;
    }
    if (std::ferror(file)) {
        error = "Read error";
        out.clear();
        return false;
    }
    return true;
}

namespace {

bool Starts(const uint8_t* data, size_t size, const char* magic, size_t n)
{
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// A WBMP (type 0) header whose size matches the file exactly: it has no signature, so only
// a file of exactly the right length is taken for one.
bool LooksLikeWbmp(const uint8_t* data, size_t size)
{
    if (size < 4 || data[0] != 0 || data[1] != 0)
        return false;
    size_t pos = 2;
    uint64_t dims[2] = {0, 0};
    for (uint64_t& v : dims) {
        for (int i = 0;; ++i) {
            if (pos >= size || i == 3)
                return false;
            uint8_t b = data[pos++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        if (v == 0 || v > kMaxSide)
            return false;
    }
    return pos + (dims[0] + 7) / 8 * dims[1] == size;
}

// A TGA header of a kind the decoder reads, with consistent fields: TGA has no signature.
bool LooksLikeTga(const uint8_t* d, size_t size)
{
    if (size < 18)
        return false;
    unsigned cmapType = d[1], type = d[2], cmapEntry = d[7], depth = d[16];
    unsigned cmapLength = d[5] | (d[6] << 8);
    unsigned width = d[12] | (d[13] << 8), height = d[14] | (d[15] << 8);
    if (width == 0 || height == 0 || (d[17] & 0xC0) != 0)
        return false;
    switch (type & ~8u) {
    case 1:
        return (type == 1 || type == 9) && cmapType == 1 && cmapLength > 0 && (depth == 8 || depth == 16) &&
               (cmapEntry == 15 || cmapEntry == 16 || cmapEntry == 24 || cmapEntry == 32);
    case 2:
        return cmapType <= 1 && (depth == 15 || depth == 16 || depth == 24 || depth == 32) &&
               (cmapType == 0 || cmapEntry == 15 || cmapEntry == 16 || cmapEntry == 24 || cmapEntry == 32);
    case 3:
        return cmapType == 0 && (depth == 8 || depth == 16);
    default:
        return false;
    }
}

} // namespace

Format DetectFormat(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return Format::Unknown;
    if (Starts(data, size, "\xFF\xD8\xFF", 3))
        return Format::Jpeg;
    if (Starts(data, size, "\x89PNG\r\n\x1A\n", 8))
        return Format::Png;
    if (Starts(data, size, "GIF87a", 6) || Starts(data, size, "GIF89a", 6))
        return Format::Gif;
    if (Starts(data, size, "II*\0", 4) || Starts(data, size, "MM\0*", 4) || Starts(data, size, "II+\0", 4) ||
        Starts(data, size, "MM\0+", 4))
        return Format::Tiff;
    if (Starts(data, size, "BM", 2))
        return Format::Bmp;
    if (size >= 6 && Starts(data, size, "\0\0\1\0", 4) && (data[4] | data[5]) != 0)
        return Format::Ico;
    if (size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[1] != 1 && data[2] == 1)
        return Format::Pcx;
    if (LooksLikeWbmp(data, size))
        return Format::Wbmp;
    if (LooksLikeTga(data, size))
        return Format::Tga;
    return Format::Unknown;
}

} // namespace vt::imagekit
