// decode_wbmp.cpp: our own WBMP reader (type 0: one bit a pixel, 1 white, 0 black, rows
// padded to whole bytes, sizes as 7-bit groups). Extension headers are refused.
#include "platform/imagekit/decoders.h"

namespace vt::imagekit {

namespace {

bool Fail(std::string& error, const char* text)
{
    error = std::string("WBMP: ") + text;
    return false;
}

// A size as groups of 7 bits, most significant first, the top bit set on all but the last.
// Three groups hold every size up to the limit; longer ones are refused.
bool ReadSize(ByteReader& r, uint64_t& v)
{
    v = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t b;
        if (!r.u8(b))
            return false;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

} // namespace

bool DecodeWbmp(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    out = Picture();
    ByteReader r(data, size);
    uint32_t type, fixed;
    if (!r.u8(type) || !r.u8(fixed))
        return Fail(error, "Truncated header");
    if (type != 0 || fixed != 0)
        return Fail(error, "Unsupported WBMP type");
    uint64_t width, height;
    if (!ReadSize(r, width) || !ReadSize(r, height))
        return Fail(error, "Bad header");
    if (!CheckSize(width, height, error))
        return false;
    uint64_t rowBytes = (width + 7) / 8;
    const uint8_t* p = r.take(rowBytes * height);
    if (!p)
        return Fail(error, "Truncated pixel data");
    if (!AllocatePicture(out, width, height, error))
        return false;
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t* row = p + static_cast<size_t>(y) * rowBytes;
        uint32_t* dst = out.row(y);
        for (uint32_t x = 0; x < out.width; ++x)
            dst[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return true;
}

} // namespace vt::imagekit
