// decode_tga.cpp: our own strict TGA reader: colour-mapped (8 or 16-bit indexes), true
// colour (15/16/24/32-bit) and grey (8-bit, or 16-bit with alpha) pictures, raw or
// run-length coded (runs may cross rows), any of the four origins. A 32-bit picture whose
// alpha bytes are all zero is opaque, as many writers leave them so. Data that ends before
// the last pixel fails.
#include "platform/imagekit/decoders.h"

#include <algorithm>

namespace vt::imagekit {

namespace {

bool Fail(std::string& error, const char* text)
{
    error = std::string("TGA: ") + text;
    return false;
}

// A pixel of `bytes` bytes (or a colour-map entry) as straight 0xAARRGGBB.
uint32_t Colour(const uint8_t* p, uint32_t depth, bool grey, bool alpha16)
{
    if (grey)
        return depth == 16 ? (static_cast<uint32_t>(p[1]) << 24) | (p[0] * 0x010101u) : 0xFF000000u | (p[0] * 0x010101u);
    switch (depth) {
    case 15:
    case 16: {
        uint32_t v = p[0] | (p[1] << 8);
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        uint32_t a = (depth == 16 && alpha16) ? ((v & 0x8000) ? 255 : 0) : 255;
        return (a << 24) | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24:
        return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
    default:
        return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
    }
}

} // namespace

bool DecodeTga(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    out = Picture();
    ByteReader r(data, size);
    const uint8_t* h = r.take(18);
    if (!h)
        return Fail(error, "Truncated header");
    uint32_t idLength = h[0], cmapType = h[1], type = h[2];
    uint32_t cmapFirst = h[3] | (h[4] << 8), cmapLength = h[5] | (h[6] << 8), cmapDepth = h[7];
    uint32_t width = h[12] | (h[13] << 8), height = h[14] | (h[15] << 8), depth = h[16], desc = h[17];
    uint32_t kind = type & ~8u;
    bool rle = (type & 8) != 0;
    bool mapped = kind == 1, grey = kind == 3;
    auto validDepth = [](uint32_t d) { return d == 15 || d == 16 || d == 24 || d == 32; };
    if ((kind != 1 && kind != 2 && kind != 3) || type > 11 || cmapType > 1 || (desc & 0xC0))
        return Fail(error, "Unsupported image type");
    if (mapped && (cmapType != 1 || cmapLength == 0 || !validDepth(cmapDepth) || (depth != 8 && depth != 16)))
        return Fail(error, "Bad colour map");
    if (kind == 2 && (!validDepth(depth) || (cmapType == 1 && !validDepth(cmapDepth))))
        return Fail(error, "Unsupported bit depth");
    if (grey && (cmapType != 0 || (depth != 8 && depth != 16)))
        return Fail(error, "Unsupported bit depth");
    if (!CheckSize(width, height, error))
        return false;
    uint32_t alphaBits = desc & 15;
    bool alpha16 = alphaBits == 1;
    if (!r.skip(idLength))
        return Fail(error, "Truncated header");
    // The colour map: kept for mapped pictures, skipped otherwise.
    std::vector<uint32_t> map;
    if (cmapType == 1) {
        uint32_t entryBytes = (cmapDepth + 7) / 8;
        const uint8_t* m = r.take(static_cast<uint64_t>(cmapLength) * entryBytes);
        if (!m)
            return Fail(error, "Truncated colour map");
        if (mapped) {
            map.resize(cmapLength);
            for (uint32_t i = 0; i < cmapLength; ++i)
                map[i] = Colour(m + static_cast<size_t>(i) * entryBytes, cmapDepth, false, alpha16 || cmapDepth == 32);
        }
    }
    const uint32_t bytes = (depth + 7) / 8;
    // Raw pixels must all be there before their memory is taken; a run packet gives at most
    // 128 pixels.
    if (!rle && r.left() / bytes < static_cast<uint64_t>(width) * height)
        return Fail(error, "Truncated pixel data");
    if (rle && r.left() / (1 + bytes) < static_cast<uint64_t>(width) * height / 128)
        return Fail(error, "Truncated pixel data");
    if (!AllocatePicture(out, width, height, error))
        return false;
    auto pixel = [&](const uint8_t* p) -> uint32_t {
        if (!mapped)
            return Colour(p, depth, grey, alpha16);
        uint32_t index = depth == 16 ? static_cast<uint32_t>(p[0] | (p[1] << 8)) : p[0];
        return index >= cmapFirst && index - cmapFirst < map.size() ? map[index - cmapFirst] : 0xFF000000u;
    };
    const bool right = (desc & 0x10) != 0, top = (desc & 0x20) != 0;
    const uint64_t total = static_cast<uint64_t>(width) * height;
    auto put = [&](uint64_t i, uint32_t v) {
        uint32_t y = static_cast<uint32_t>(i / width), x = static_cast<uint32_t>(i % width);
        out.row(top ? y : height - 1 - y)[right ? width - 1 - x : x] = v;
    };
    uint64_t i = 0;
    while (i < total) {
        uint32_t count = 1;
        bool run = false;
        if (rle) {
            uint32_t head;
            if (!r.u8(head)) {
                out = Picture();
                return Fail(error, "Truncated pixel data");
            }
            count = (head & 0x7F) + 1;
            run = (head & 0x80) != 0;
        }
        const uint8_t* p = r.take(static_cast<uint64_t>(run ? 1 : count) * bytes);
        if (!p) {
            out = Picture();
            return Fail(error, "Truncated pixel data");
        }
        for (uint32_t k = 0; k < count && i < total; ++k, ++i)
            put(i, pixel(run ? p : p + static_cast<size_t>(k) * bytes));
    }
    // Straight alpha to premultiplied; a picture whose alpha is zero everywhere is opaque.
    bool hasAlpha = depth == 32 || (depth == 16 && (grey || alpha16)) || (mapped && (cmapDepth == 32 || alpha16));
    if (hasAlpha && std::none_of(out.pixels.begin(), out.pixels.end(), [](uint32_t v) { return (v >> 24) != 0; }))
        hasAlpha = false;
    if (!hasAlpha)
        for (uint32_t& v : out.pixels)
            v |= 0xFF000000u;
    else
        PremultiplyAll(out.pixels.data(), out.pixels.size());
    return true;
}

} // namespace vt::imagekit
