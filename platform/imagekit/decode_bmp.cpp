// decode_bmp.cpp: our own strict reader of device-independent bitmaps, for BMP files and
// icons: core and info headers up to version 5, 1/4/8-bit palettes, 16/24/32-bit pixels
// with or without bit-field masks, RLE8 and RLE4, bottom-up and top-down rows; an icon's
// best entry, as a DIB with its transparency mask or as embedded PNG. Every field is
// bounds-checked against the data before it is used; data that ends early fails.
#include "platform/imagekit/decoders.h"

#include <algorithm>
#include <bit>

namespace vt::imagekit {

namespace {

// Turns a BMP or icon in memory into a Picture of premultiplied pixels. DecodeBmp checks the
// 14-byte file header and DecodeIco picks a directory entry; both hand over to DecodeDib, except
// that an embedded PNG goes to DecodePng. DecodeDib fills one Dib from header, masks and colour
// table, then passes it to DecodeRow for each uncompressed row or to DecodeRle for a whole
// run-length stream. One ByteReader carries the position through all these parts, so they must be
// read in file order. When decoding fails, both entry points empty the picture.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One channel of a bit-field mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    void set(uint32_t m)
    {
        mask = m;
        shift = m ? std::countr_zero(m) : 0;
        uint64_t top = m ? (static_cast<uint64_t>(m) >> shift) : 0;
        // The mask shifted down to bit 0 is also the channel's largest value: 0x7C00 gives shift
        // 10 and max 31.
        max = static_cast<uint32_t>(top);
    }
    uint32_t get(uint32_t px) const
    {
        // An absent channel reads as 0, and this return also keeps the division below away from a
        // max of 0.
        if (!mask)
            return 0;
        uint64_t v = (px & mask) >> shift;
        // Adding max / 2 rounds to nearest: with max 31, a value of 16 becomes (4080 + 15) / 31 =
        // 132, and 31 becomes 255.
        return static_cast<uint32_t>((v * 255 + max / 2) / max);
    }
};

// What DecodeDib learns from the headers. By the time rows are decoded, width and height are
// positive and the direction is held in topDown alone; the channels are used for 16- and 32-bit
// pixels, the palette for 8 bits and fewer.
struct Dib {
    int64_t width = 0, height = 0; // height: of the picture (an icon's half)
    bool topDown = false;
    uint32_t bpp = 0, compression = kRgb;
    Channel r, g, b, a;
    uint32_t palette[256] = {};
    uint32_t colors = 0;
};

bool Fail(std::string& error, const char* text)
{
    error = std::string("BMP: ") + text;
    return false;
}

// A pixel may name an index past a short colour table; it becomes opaque black instead of failing
// the file.
uint32_t PaletteColor(const Dib& d, uint32_t index) { return index < d.colors ? d.palette[index] : Opaque(0, 0, 0); }

// RLE8 and RLE4 into the picture; pixels the stream skips stay transparent.
bool DecodeRle(ByteReader& r, const Dib& d, Picture& out, std::string& error)
{
    int64_t x = 0, y = 0;
    const bool four = d.compression == kRle4;
    auto put = [&](uint32_t index) {
        // Pixels outside the picture are dropped, but x still advances, so an overlong run neither
        // writes out of bounds nor wraps into the next row. Rows count from the bottom, since
        // DecodeDib refuses top-down RLE.
        if (x < d.width && y < d.height)
            out.row(static_cast<uint32_t>(d.height - 1 - y))[x] = PaletteColor(d, index);
        ++x;
    };
    for (;;) {
        uint32_t count, value;
        if (!r.u8(count) || !r.u8(value))
            return Fail(error, "Truncated RLE data");
        if (count > 0) {
            // A run repeats one byte. In RLE4 that byte holds two alternating pixels, high half
            // first: count 5 with value 0x12 gives 1 2 1 2 1.
            for (uint32_t i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            // The end-of-bitmap code is the only successful way out; a stream that stops without
            // it fails on the next read.
            return true;
        } else if (value == 2) {
            uint32_t dx, dy;
            if (!r.u8(dx) || !r.u8(dy))
                return Fail(error, "Truncated RLE data");
            x += dx;
            y += dy;
        } else {
            // A literal stretch is padded to an even byte count, and the padding must be consumed
            // or the next code pair is misread. Five RLE4 pixels fill 3 bytes and take 4.
            uint32_t bytes = four ? (value + 1) / 2 : value;
            const uint8_t* p = r.take(bytes + (bytes & 1));
            if (!p)
                return Fail(error, "Truncated RLE data");
            for (uint32_t i = 0; i < value; ++i)
                put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
        }
    }
}

// One row of uncompressed pixels as straight 0xAARRGGBB.
void DecodeRow(const uint8_t* p, const Dib& d, uint32_t* row)
{
    for (int64_t x = 0; x < d.width; ++x) {
        uint32_t v;
        switch (d.bpp) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
            v = PaletteColor(d, (p[x / 8] >> (7 - x % 8)) & 1);
            break;
        case 4:
            v = PaletteColor(d, (p[x / 2] >> ((x & 1) ? 0 : 4)) & 15);
            break;
        case 8:
            v = PaletteColor(d, p[x]);
            break;
        case 24:
            v = Opaque(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]);
            break;
        default: {
            uint32_t px = d.bpp == 16 ? static_cast<uint32_t>(p[x * 2] | (p[x * 2 + 1] << 8))
                                      : static_cast<uint32_t>(p[x * 4]) | (static_cast<uint32_t>(p[x * 4 + 1]) << 8) |
                                            (static_cast<uint32_t>(p[x * 4 + 2]) << 16) |
                                            (static_cast<uint32_t>(p[x * 4 + 3]) << 24);
            // Without an alpha mask the top byte comes out as 0 here; DecodeDib makes such pixels
            // opaque afterwards.
            v = (d.a.get(px) << 24) | (d.r.get(px) << 16) | (d.g.get(px) << 8) | d.b.get(px);
            break;
        }
        }
        row[x] = v;
    }
}

} // namespace

// Decodes the bitmap whose header starts at offset header in data. A pixelOffset of 0 means that
// the pixels directly follow the colour table; otherwise it counts from the start of data. With
// icon set, the stored height covers the colour rows and the mask rows. A failure can leave out
// partly filled, so callers reset it.
bool DecodeDib(const uint8_t* data, size_t size, size_t header, size_t pixelOffset, bool icon, Picture& out,
               std::string& error)
{
    ByteReader r(data, size);
    Dib d;
    uint32_t hsize;
    if (!r.seek(header) || !r.u32le(hsize))
        return Fail(error, "Truncated header");
    bool core = hsize == 12;
    uint32_t masks[4] = {0, 0, 0, 0};
    uint32_t clrUsed = 0;
    if (core) {
        uint32_t w, h, planes;
        if (!r.u16le(w) || !r.u16le(h) || !r.u16le(planes) || !r.u16le(d.bpp))
            return Fail(error, "Truncated header");
        d.width = w;
        d.height = h;
        if (planes != 1)
            return Fail(error, "Bad plane count");
    } else if (hsize == 40 || hsize == 52 || hsize == 56 || hsize == 108 || hsize == 124) {
        uint32_t w, h, planes;
        if (!r.u32le(w) || !r.u32le(h) || !r.u16le(planes) || !r.u16le(d.bpp) || !r.u32le(d.compression) ||
            !r.skip(12) || !r.u32le(clrUsed) || !r.skip(4))
            return Fail(error, "Truncated header");
        d.width = static_cast<int32_t>(w);
        d.height = static_cast<int32_t>(h);
        if (planes != 1)
            return Fail(error, "Bad plane count");
        // The header size decides how many masks are inside it: none at 40 bytes, three at 52,
        // four from 56 on.
        for (uint32_t i = 0; i < 4 && 40 + 4 * (i + 1) <= hsize; ++i)
            if (!r.u32le(masks[i]))
                return Fail(error, "Truncated header");
        // Jumps over the header fields not read here, so that the reader stands right behind the
        // header.
        if (!r.seek(static_cast<uint64_t>(header) + hsize))
            return Fail(error, "Truncated header");
    } else {
        return Fail(error, "Unsupported header");
    }
    // A negative height marks top-down rows. The field is 64 bits wide, so even the lowest 32-bit
    // value can be negated.
    if (d.height < 0) {
        d.topDown = true;
        d.height = -d.height;
    }
    if (icon) {
        if (d.topDown || d.height % 2)
            return Fail(error, "Bad icon height");
        // A stored height of 64 means 32 rows of colour followed by 32 rows of mask.
        d.height /= 2;
    }
    if (d.width <= 0 || d.height <= 0)
        return Fail(error, "Image has no pixels");
    if (!CheckSize(static_cast<uint64_t>(d.width), static_cast<uint64_t>(d.height), error))
        return false;
    switch (d.compression) {
    case kRgb:
        if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32)
            return Fail(error, "Unsupported bit depth");
        break;
    case kRle8:
    case kRle4:
        if (d.bpp != (d.compression == kRle8 ? 8u : 4u) || d.topDown || icon)
            return Fail(error, "Bad RLE header");
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (d.bpp != 16 && d.bpp != 32)
            return Fail(error, "Bad bit-field header");
        // With a 40-byte header the masks come right after it; longer headers have already
        // supplied them above.
        if (hsize == 40) {
            int n = d.compression == kAlphaBitFields ? 4 : 3;
            for (int i = 0; i < n; ++i)
                if (!r.u32le(masks[i]))
                    return Fail(error, "Truncated bit-field masks");
        }
        break;
    default:
        return Fail(error, "Unsupported compression");
    }
    // Plain RGB has fixed layouts, which replace any masks read from the header: 5 bits per
    // channel at 16 bits, one byte per channel at 32. The top byte is taken as alpha for now and
    // tested once the pixels are decoded.
    if (d.compression == kRgb && d.bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
        masks[3] = 0;
    } else if (d.compression == kRgb && d.bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
        masks[3] = 0xFF000000;
    }
    if (d.compression != kBitFields && d.compression != kAlphaBitFields && d.compression != kRgb)
        masks[3] = 0;
    if (d.compression == kBitFields && hsize < 56)
        masks[3] = 0;
    if (d.bpp == 16) // a 16-bit mask reaching the upper half would read bits that are not there
        for (uint32_t& m : masks)
            m &= 0xFFFF;
    d.r.set(masks[0]);
    d.g.set(masks[1]);
    d.b.set(masks[2]);
    d.a.set(masks[3]);
    // The colour table.
    if (d.bpp <= 8) {
        uint32_t full = 1u << d.bpp;
        // A count of 0 stands for the full table, 256 entries at 8 bits. The check that follows
        // keeps the loop inside the palette array.
        d.colors = clrUsed ? clrUsed : full;
        if (d.colors > full)
            return Fail(error, "Too many colours");
        for (uint32_t i = 0; i < d.colors; ++i) {
            // Core headers use 3-byte entries, the others 4 with the last byte ignored; both store
            // blue first.
            const uint8_t* e = r.take(core ? 3 : 4);
            if (!e)
                return Fail(error, "Truncated colour table");
            d.palette[i] = Opaque(e[2], e[1], e[0]);
        }
    } else if (clrUsed && !r.skip(static_cast<uint64_t>(clrUsed) * 4)) {
        return Fail(error, "Truncated colour table");
    }
    if (pixelOffset && !r.seek(pixelOffset))
        return Fail(error, "Truncated file");
    const bool rle = d.compression == kRle8 || d.compression == kRle4;
    // Uncompressed pixels must all be there before their memory is taken.
    uint64_t rowBytes = (static_cast<uint64_t>(d.width) * d.bpp + 31) / 32 * 4;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, so (120 + 31) / 32 * 4 = 16
    // bytes. Taking the whole block also moves the reader to the icon mask, if there is one.
    const uint8_t* pixels = rle ? nullptr : r.take(rowBytes * static_cast<uint64_t>(d.height));
    if (!rle && !pixels)
        return Fail(error, "Truncated pixel data");
    if (!AllocatePicture(out, static_cast<uint64_t>(d.width), static_cast<uint64_t>(d.height), error))
        return false;
    // Returns before the opacity steps below, which would turn the pixels skipped by the stream
    // opaque.
    if (rle)
        return DecodeRle(r, d, out, error);
    for (int64_t i = 0; i < d.height; ++i)
        DecodeRow(pixels + static_cast<size_t>(i) * rowBytes, d,
                  out.row(static_cast<uint32_t>(d.topDown ? i : d.height - 1 - i)));
    bool alpha = d.a.mask != 0;
    if (alpha) {
        // A 32-bit bitmap whose alpha bytes are all zero carries no alpha: it is opaque.
        bool any = std::any_of(out.pixels.begin(), out.pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
        if (!any) {
            alpha = false;
            for (uint32_t& p : out.pixels)
                p |= 0xFF000000u;
        }
    } else {
        for (uint32_t& p : out.pixels)
            p |= 0xFF000000u;
    }
    if (icon) {
        uint64_t maskRow = (static_cast<uint64_t>(d.width) + 31) / 32 * 4;
        // The mask has one bit per pixel in rows padded to 4 bytes, so a width of 48 takes 8
        // bytes. It must be present even when real alpha makes it unnecessary.
        const uint8_t* mask = r.take(maskRow * static_cast<uint64_t>(d.height));
        if (!mask)
            return Fail(error, "Truncated icon mask");
        // Real alpha wins over the mask. Otherwise a set bit clears its pixel to fully
        // transparent.
        if (!alpha)
            for (int64_t i = 0; i < d.height; ++i) {
                const uint8_t* m = mask + static_cast<size_t>(i) * maskRow;
                uint32_t* row = out.row(static_cast<uint32_t>(d.height - 1 - i));
                for (int64_t x = 0; x < d.width; ++x)
                    if ((m[x / 8] >> (7 - x % 8)) & 1)
                        row[x] = 0;
            }
    }
    // Comes last because the alpha test works on straight pixels. Without alpha each pixel is
    // opaque or zero, which premultiplying would not change.
    if (alpha)
        PremultiplyAll(out.pixels.data(), out.pixels.size());
    return true;
}

bool DecodeBmp(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    ByteReader r(data, size);
    uint32_t magic, offBits, v;
    // The signature is the letters BM read as a little-endian number. The two 32-bit reads into v
    // only step over fields that are not used.
    if (!r.u16le(magic) || magic != 0x4D42 || !r.u32le(v) || !r.u32le(v) || !r.u32le(offBits))
        return Fail(error, "Not a BMP file");
    if (offBits < 14 || offBits > size) {
        out = Picture();
        return Fail(error, "Truncated file");
    }
    // The offset is at least 14 here, so DecodeDib always seeks to it rather than assuming that
    // the pixels follow the colour table.
    bool ok = DecodeDib(data, size, 14, offBits, false, out, error);
    if (!ok)
        out = Picture();
    return ok;
}

bool DecodeIco(const uint8_t* data, size_t size, Picture& out, std::string& error)
{
    ByteReader r(data, size);
    uint32_t reserved, type, count;
    if (!r.u16le(reserved) || !r.u16le(type) || !r.u16le(count) || reserved != 0 || type != 1 || count == 0) {
        error = "ICO: Not an icon file";
        return false;
    }
    // The largest entry, the deepest among equals; every entry must lie inside the file.
    uint64_t bestArea = 0;
    uint32_t bestBits = 0, bestOffset = 0, bestSize = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = r.take(16);
        if (!e) {
            error = "ICO: Truncated directory";
            return false;
        }
        // The size bytes cannot hold 256, so 0 stands for it.
        uint32_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        uint32_t bits = e[6] | (e[7] << 8);
        uint32_t bytes = e[8] | (e[9] << 8) | (e[10] << 16) | (static_cast<uint32_t>(e[11]) << 24);
        uint32_t offset = e[12] | (e[13] << 8) | (e[14] << 16) | (static_cast<uint32_t>(e[15]) << 24);
        // The offset is compared first, so size - offset cannot wrap, and no sum of offset and
        // length is formed that could overflow.
        if (bytes == 0 || offset > size || bytes > size - offset) {
            error = "ICO: Truncated file";
            return false;
        }
        uint64_t area = static_cast<uint64_t>(w) * h;
        // The area is at least 1, so the first entry is always taken. On a full tie the earlier
        // entry stays; a 32x32 entry of 32 bits replaces one of 8 bits.
        if (area > bestArea || (area == bestArea && bits > bestBits)) {
            bestArea = area;
            bestBits = bits;
            bestOffset = offset;
            bestSize = bytes;
        }
    }
    const uint8_t* entry = data + bestOffset;
    bool ok;
    // The length check guarantees the 8 bytes that DetectFormat is given.
    if (bestSize >= 8 && DetectFormat(entry, 8) == Format::Png)
        ok = DecodePng(entry, bestSize, out, error);
    else
        ok = DecodeDib(entry, bestSize, 0, 0, true, out, error);
    if (!ok) {
        out = Picture();
        // DecodeDib reports under the BMP prefix; its five characters are swapped so that the
        // message names the file the caller passed.
        if (error.rfind("BMP: ", 0) == 0)
            error = "ICO: " + error.substr(5);
    }
    return ok;
}

} // namespace vt::imagekit
