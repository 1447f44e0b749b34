// decode_pcx.cpp: our own strict PCX reader: run-length data of 1-bit planes (black and
// white, or up to 4 planes through the header's 16 colours), 2/4/8-bit palette pixels (8-bit
// through the 256-colour table at the end of the file), and 24/32-bit colour planes. Runs
// may cross rows, as writers produce them; a run or table that reaches past the data fails.
#include "platform/imagekit/decoders.h"

namespace vt::imagekit {

namespace {

bool Fail(std::string& error, const char* text)
{
    error = std::string("PCX: ") + text;
    return false;
}

} // namespace

bool DecodePcx(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    out = Picture();
    if (size < 128 || data[0] != 0x0A || data[2] != 1)
        return Fail(error, "Not a PCX file");
    const uint8_t* h = data;
    uint32_t bits = h[3], planes = h[65];
    uint32_t xmin = h[4] | (h[5] << 8), ymin = h[6] | (h[7] << 8);
    uint32_t xmax = h[8] | (h[9] << 8), ymax = h[10] | (h[11] << 8);
    uint32_t bytesPerLine = h[66] | (h[67] << 8);
    if (xmax < xmin || ymax < ymin)
        return Fail(error, "Image has no pixels");
    uint64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    bool indexed = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4 || bits == 8) && planes == 1);
    bool colour = bits == 8 && (planes == 3 || planes == 4);
    if (!indexed && !colour)
        return Fail(error, "Unsupported bit depth");
    if (!CheckSize(width, height, error))
        return false;
    if (static_cast<uint64_t>(bytesPerLine) * 8 < width * bits)
        return Fail(error, "Bad line length");
    // The 256-colour table sits in the last 769 bytes, after the pixel data.
    size_t end = size;
    uint32_t palette[256];
    if (bits == 8 && planes == 1) {
        if (size < 128 + 769 || data[size - 769] != 0x0C)
            return Fail(error, "Missing 256-colour table");
        end = size - 769;
        for (int i = 0; i < 256; ++i)
            palette[i] = Opaque(data[end + 1 + i * 3], data[end + 2 + i * 3], data[end + 3 + i * 3]);
    } else if (bits * planes == 1) {
        palette[0] = Opaque(0, 0, 0);
        palette[1] = Opaque(255, 255, 255);
    } else {
        for (int i = 0; i < 16; ++i)
            palette[i] = Opaque(h[16 + i * 3], h[17 + i * 3], h[18 + i * 3]);
    }
    // Two bytes of runs give at most 63 bytes of lines: data too short for the lines fails
    // before their memory is taken.
    const uint64_t needed = static_cast<uint64_t>(bytesPerLine) * planes * height;
    if (end < 128 || (end - 128) / 2 < needed / 63)
        return Fail(error, "Truncated pixel data");
    if (!AllocatePicture(out, width, height, error))
        return false;
    const size_t lineBytes = static_cast<size_t>(bytesPerLine) * planes;
    std::vector<uint8_t> line(lineBytes);
    size_t pos = 128;
    uint32_t runLeft = 0;
    uint8_t runValue = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (size_t i = 0; i < lineBytes; ++i) {
            while (runLeft == 0) { // a run of length 0 gives no byte: read on
                if (pos >= end) {
                    out = Picture();
                    return Fail(error, "Truncated pixel data");
                }
                uint8_t b = data[pos++];
                if ((b & 0xC0) == 0xC0) {
                    if (pos >= end) {
                        out = Picture();
                        return Fail(error, "Truncated pixel data");
                    }
                    runLeft = b & 0x3F;
                    runValue = data[pos++];
                } else {
                    runLeft = 1;
                    runValue = b;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        uint32_t* row = out.row(y);
        for (uint64_t x = 0; x < width; ++x) {
            if (colour) {
                uint32_t r = line[x], g = line[bytesPerLine + x], b = line[2 * static_cast<size_t>(bytesPerLine) + x];
                uint32_t a = planes == 4 ? line[3 * static_cast<size_t>(bytesPerLine) + x] : 255;
                row[x] = Premultiply(r, g, b, a);
            } else {
                uint32_t index = 0;
                for (uint32_t p = 0; p < planes; ++p) {
                    const uint8_t* plane = line.data() + static_cast<size_t>(p) * bytesPerLine;
                    uint64_t bit = x * bits;
                    uint32_t value = (plane[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    index |= value << (p * bits);
                }
                row[x] = palette[index];
            }
        }
    }
    return true;
}

} // namespace vt::imagekit
