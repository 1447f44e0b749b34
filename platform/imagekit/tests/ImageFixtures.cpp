// ImageFixtures.cpp: the tests' picture makers (see ImageFixtures.h).
#include "ImageFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

namespace vt::imagekit::testing {

namespace {

// Pixels are 0xAARRGGBB with colours not multiplied by alpha: 0x80FF8000 splits into A 0x80, R
// 0xFF, G 0x80 and B 0.
uint8_t R(uint32_t p) { return (p >> 16) & 0xFF; }
uint8_t G(uint32_t p) { return (p >> 8) & 0xFF; }
uint8_t B(uint32_t p) { return p & 0xFF; }
uint8_t A(uint32_t p) { return p >> 24; }

// Appends the low byte first whatever the host's byte order, so 0x1234 becomes 34 12. Bits above
// the sixteenth are dropped.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The distinct colours of a picture, in order of first appearance, and each pixel's index.
struct Palette {
    std::vector<uint32_t> colours;
    std::vector<uint8_t> index;
};
// Alpha is part of the key, so opaque black and fully transparent black are two entries. Indices
// are single bytes, so a 257th distinct colour throws instead of wrapping to 0.
Palette MakePalette(const Rgba& p)
{
    Palette pal;
    std::map<uint32_t, uint8_t> seen;
    for (uint32_t c : p.px) {
        auto it = seen.find(c);
        if (it == seen.end()) {
            if (pal.colours.size() == 256)
                throw std::runtime_error("too many colours for a palette");
            it = seen.emplace(c, static_cast<uint8_t>(pal.colours.size())).first;
            pal.colours.push_back(c);
        }
        pal.index.push_back(it->second);
    }
    return pal;
}

} // namespace

// Adding 127 before the division rounds to the nearest value. For 0x80FF8000, red gives (255 * 128
// + 127) / 255 = 128 and green (128 * 128 + 127) / 255 = 64, so the result is 0x80804000.
uint32_t Premultiplied(uint32_t s)
{
    uint32_t a = A(s);
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(R(s)) << 16) | (mul(G(s)) << 8) | mul(B(s));
}

// All 15 pixels differ, so a swapped, shifted or flipped pixel shows up. One is fully transparent
// and one half transparent, and 15 colours still fit a four-bit index.
Rgba TestPicture()
{
    return Rgba{5, 3, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000,   //
                       0x00000000, 0x80FF8000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF,   //
                       0xFF808080, 0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}};
}

// The colour bits stay, so the clear pixel of TestPicture becomes a second opaque black and the
// palette shrinks from 15 to 14 entries.
Rgba Opaqued(const Rgba& p)
{
    Rgba o = p;
    for (uint32_t& c : o.px)
        c |= 0xFF000000u;
    return o;
}

// Alpha 128 and above becomes opaque, so 0x80FF8000 turns into 0xFFFF8000. Everything below
// becomes exactly 0, which leaves at most one transparent palette entry for GIF.
Rgba BinaryAlpha(const Rgba& p)
{
    Rgba o = p;
    for (uint32_t& c : o.px)
        c = A(c) < 128 ? 0u : (c | 0xFF000000u);
    return o;
}

// A width of 11 makes one-bit rows end inside a byte, which exercises the padding. The first pixel
// is white, so MakePalette gives white index 0 and black index 1.
Rgba BlackWhite()
{
    Rgba o{11, 3, {}};
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 11; ++x)
            o.px.push_back(((x * 7 + y * 3) % 5 < 2) ? 0xFFFFFFFFu : 0xFF000000u);
    return o;
}

// The four flat squares line up with JPEG's 8 x 8 blocks, so no block contains an edge and lossy
// coding stays close to the source. Pixel (9, 3) takes colour 0 * 2 + 1, the green one.
Rgba Blocks()
{
    const uint32_t colours[4] = {0xFFC02020, 0xFF20C020, 0xFF2020C0, 0xFFE0E0E0};
    Rgba o{16, 16, {}};
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            o.px.push_back(colours[(y / 8) * 2 + x / 8]);
    return o;
}

// ---- PNG -------------------------------------------------------------------------------

Bytes PngBytes(const Rgba& p, PngKind kind)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this has to be set before the writing calls
    // below; the failure then leaves as an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("PNG writer failed");
    // The output grows in memory through the io pointer, which is why no flush function is needed.
    png_set_write_fn(
        png, &out,
        [](png_structp s, png_bytep d, size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(s));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    std::vector<std::vector<uint8_t>> rows(p.height);
    if (kind == PngKind::PaletteTrns) {
        Palette pal = MakePalette(p);
        std::vector<png_color> colours;
        std::vector<png_byte> alpha;
        // Both lists follow the palette's order, so one pixel index selects its colour in PLTE and
        // its alpha in tRNS.
        for (uint32_t c : pal.colours) {
            colours.push_back(png_color{R(c), G(c), B(c)});
            alpha.push_back(A(c));
        }
        png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, 0, 0);
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
        for (uint32_t y = 0; y < p.height; ++y)
            rows[y].assign(pal.index.begin() + y * p.width, pal.index.begin() + (y + 1) * p.width);
    } else {
        // Only the Rgba kind stores alpha. The interlaced kind writes plain RGB and loses it, so
        // it suits opaque pictures.
        bool rgba = kind == PngKind::Rgba;
        png_set_IHDR(png, info, p.width, p.height, 8, rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                     kind == PngKind::Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, 0, 0);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                uint32_t c = p.at(x, y);
                rows[y].insert(rows[y].end(), {R(c), G(c), B(c)});
                if (rgba)
                    rows[y].push_back(A(c));
            }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    // Only the row pointers are handed over, so the rows must stay alive and unmoved until
    // png_write_png returns. That call also splits full rows into the Adam7 passes when
    // interlacing is set.
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The zlib CRC-32 that PNG uses for its chunks. A chunk's checksum covers its type and data but
// not its length field, so the caller passes just those bytes.
uint32_t PngCrc(const uint8_t* data, size_t size) { return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size))); }

// ---- JPEG ------------------------------------------------------------------------------

Bytes JpegBytes(const Rgba& p, JpegKind kind)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, the library allocates one and may replace it as the output
    // grows. Pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = p.width;
    c.image_height = p.height;
    c.input_components = kind == JpegKind::Gray ? 1 : kind == JpegKind::AdobeCmyk ? 4 : 3;
    c.in_color_space = kind == JpegKind::Gray ? JCS_GRAYSCALE : kind == JpegKind::AdobeCmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also overwrite
    // quality and sampling, so those settings have to follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    // For colour input the first component defaults to 2 x 2 sampling against 1 x 1 for the
    // others; setting it to 1 keeps all components at full resolution. Grey has this component
    // too, so the line fits every kind.
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1; // no chroma blur between the blocks
    if (kind == JpegKind::Progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row;
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own and
    // each pass reads the source row about to be written.
    while (c.next_scanline < c.image_height) {
        row.clear();
        for (uint32_t x = 0; x < p.width; ++x) {
            uint32_t px = p.at(x, c.next_scanline);
            // The weights add up to 1000 and the 500 rounds: 0xC02020 gives (57408 + 18784 + 3648
            // + 500) / 1000 = 80.
            if (kind == JpegKind::Gray)
                row.push_back(static_cast<uint8_t>((R(px) * 299 + G(px) * 587 + B(px) * 114 + 500) / 1000));
            else if (kind == JpegKind::AdobeCmyk) // inverted inks: full key, the colour in C, M, Y
                row.insert(row.end(), {R(px), G(px), B(px), 255});
            else
                row.insert(row.end(), {R(px), G(px), B(px)});
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // Copied before the free below: the buffer belongs to the caller, and jpeg_destroy_compress
    // does not release it.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    free(buffer);
    return out;
}

// ---- GIF -------------------------------------------------------------------------------

Bytes GifBytes(const Rgba& p, bool interlaced, int left, int top, int screenW, int screenH, bool secondFrame)
{
    Bytes out;
    int error = 0;
    // The callback appends to `out` through UserData. Returning the full count tells giflib that
    // the write succeeded.
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* g, const GifByteType* d, int n) {
                                    auto* o = static_cast<Bytes*>(g->UserData);
                                    o->insert(o->end(), d, d + n);
                                    return n;
                                },
                                &error);
    Palette pal = MakePalette(p);
    int transparent = -1;
    // A colour map's size must be a power of two, so the full 256 entries are made however few
    // colours the picture has.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (size_t i = 0; i < pal.colours.size(); ++i) {
        uint32_t c = pal.colours[i];
        map->Colors[i] = GifColorType{R(c), G(c), B(c)};
        // Only alpha 0 maps to the transparent index, and partial alpha is lost. With several
        // clear colours the last would win, which is why callers pass a BinaryAlpha picture.
        if (A(c) == 0)
            transparent = static_cast<int>(i);
    }
    // Selects GIF89a, the version that defines the graphics control extension written below.
    EGifSetGifVersion(gif, true);
    // A zero screen size means the picture's own size; a larger one leaves room around a frame
    // placed at `left`, `top`.
    EGifPutScreenDesc(gif, screenW ? screenW : static_cast<int>(p.width), screenH ? screenH : static_cast<int>(p.height),
                      8, 0, map);
    if (transparent >= 0) {
        // The bytes are the flags, with bit 0 marking a transparent index, two bytes of delay, and
        // the index. The extension applies to the next image, so it must precede that image's
        // descriptor.
        GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    EGifPutImageDesc(gif, left, top, static_cast<int>(p.width), static_cast<int>(p.height), interlaced, nullptr);
    std::vector<int> order;
    if (interlaced) {
        // EGifPutLine stores lines in the order it is given, so the four interlace passes are laid
        // out here. Three rows go out as 0, 2, 1: the pass starting at row 4 adds nothing.
        for (int pass : {0, 1, 2, 3}) {
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int y = start[pass]; y < static_cast<int>(p.height); y += step[pass])
                order.push_back(y);
        }
    } else {
        for (int y = 0; y < static_cast<int>(p.height); ++y)
            order.push_back(y);
    }
    for (int y : order)
        EGifPutLine(gif, pal.index.data() + static_cast<size_t>(y) * p.width, static_cast<int>(p.width));
    // The second frame is filled with index 0, the picture's first colour, so a reader that shows
    // it instead of the first gives a visibly different result. It sits at the screen's origin,
    // not at `left`, `top`.
    if (secondFrame) {
        EGifPutImageDesc(gif, 0, 0, static_cast<int>(p.width), static_cast<int>(p.height), false, nullptr);
        std::vector<GifPixelType> zeros(p.width, 0);
        for (uint32_t y = 0; y < p.height; ++y)
            EGifPutLine(gif, zeros.data(), static_cast<int>(p.width));
    }
    // Closing writes the trailer, so `out` is complete only after this. The screen descriptor took
    // its own copy of the map, which leaves this one to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// ---- TIFF ------------------------------------------------------------------------------

namespace {

// A file in memory for libtiff's client callbacks, which all receive it as their handle. The
// position may lie beyond the end of the data.
struct Sink {
    Bytes data;
    uint64_t pos = 0;
};

// Returns what is left when less than n remains: 10 bytes with the position at 8 and n = 4 gives
// 2. At or past the end it gives 0.
tmsize_t SinkRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<Sink*>(h);
    size_t k = std::min<size_t>(static_cast<size_t>(n), s->pos < s->data.size() ? s->data.size() - s->pos : 0);
    std::memcpy(buf, s->data.data() + s->pos, k);
    s->pos += k;
    return static_cast<tmsize_t>(k);
}
// Writing past the end grows the data and zero-fills the gap: 8 bytes, position 12 and n = 4 leave
// 16 bytes, with 8 to 11 zero. Writing inside overwrites, which libtiff needs to patch offsets
// afterwards.
tmsize_t SinkWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<Sink*>(h);
    if (s->data.size() < s->pos + n)
        s->data.resize(s->pos + n);
    std::memcpy(s->data.data() + s->pos, buf, static_cast<size_t>(n));
    s->pos += n;
    return n;
}
// Moves without resizing; only a write grows the data. The offset type is unsigned, so a negative
// offset arrives wrapped and the addition wraps it back.
toff_t SinkSeek(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<Sink*>(h);
    s->pos = (whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->data.size() : 0) + off;
    return s->pos;
}
// The sink belongs to TiffBytes and outlives the handle, so there is nothing to release.
int SinkClose(thandle_t) { return 0; }
toff_t SinkSize(thandle_t h) { return static_cast<Sink*>(h)->data.size(); }
// Returning 0 says that mapping is not available, so libtiff goes through SinkRead instead.
int SinkMap(thandle_t, void**, toff_t*) { return 0; }
void SinkUnmap(thandle_t, void*, toff_t) {}

// Writes one page into the current directory. Tags come before the first scanline because they fix
// the layout of the strips. `black` replaces the pixels of the RGB kinds; the palette kind returns
// before it is looked at.
void TiffPage(TIFF* t, const Rgba& p, TiffKind kind, bool black)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Two rows per strip split the three-row test picture into a full strip and a short last one.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
    std::vector<uint8_t> row;
    if (kind == TiffKind::Palette) {
        Palette pal = MakePalette(p);
        std::vector<uint16_t> r(256), g(256), b(256);
        for (size_t i = 0; i < pal.colours.size(); ++i) {
            // TIFF colour maps hold 16-bit values; times 257 spreads 0..255 over 0..65535 exactly,
            // so 0x80 becomes 0x8080.
            r[i] = static_cast<uint16_t>(R(pal.colours[i]) * 257);
            g[i] = static_cast<uint16_t>(G(pal.colours[i]) * 257);
            b[i] = static_cast<uint16_t>(B(pal.colours[i]) * 257);
        }
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The library reads 256 entries from each array at 8 bits per sample, so the vectors have
        // that size even when the palette is smaller.
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        for (uint32_t y = 0; y < p.height; ++y)
            TIFFWriteScanline(t, pal.index.data() + y * p.width, y, 0);
        return;
    }
    bool alpha = kind == TiffKind::RgbaLzw;
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    if (alpha) {
        uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        // Declares the fourth sample as alpha that is not multiplied into the colours, which is
        // how Rgba pixels hold it.
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    }
    for (uint32_t y = 0; y < p.height; ++y) {
        row.clear();
        for (uint32_t x = 0; x < p.width; ++x) {
            uint32_t c = black ? 0xFF000000u : p.at(x, y);
            row.insert(row.end(), {R(c), G(c), B(c)});
            if (alpha)
                row.push_back(A(c));
        }
        TIFFWriteScanline(t, row.data(), y, 0);
    }
}

} // namespace

Bytes TiffBytes(const Rgba& p, TiffKind kind)
{
    Sink sink;
    TIFF* t = TIFFClientOpen("fixture", "w", &sink, SinkRead, SinkWrite, SinkSeek, SinkClose, SinkSize, SinkMap, SinkUnmap);
    TiffPage(t, p, kind, false);
    if (kind == TiffKind::RgbTwoPages) {
        // Finishes the first page and starts an empty directory, so TiffPage has to set every tag
        // again.
        TIFFWriteDirectory(t);
        TiffPage(t, p, kind, true);
    }
    // Closing writes the last directory and its links, so the sink's data is taken only
    // afterwards.
    TIFFClose(t);
    return sink.data;
}

// Builds a small file whose directory claims any width and height, while the data stays 220 bytes
// long. That lets a test present huge dimensions without the pixels to match.
Bytes TiffHeader(uint32_t width, uint32_t height)
{
    Bytes b = {'I', 'I', 42, 0};
    Put32(b, 8);
    // Entries have to be in ascending tag order. Nine of them, with the header, the count and the
    // closing link, take 8 + 2 + 9 * 12 + 4 = 122 bytes, clear of the strip data at offset 200.
    const uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    const uint32_t values[] = {width, height, 8, 1, 1, 200, 1, height, width};
    Put16(b, 9);
    for (int i = 0; i < 9; ++i) {
        Put16(b, tags[i][0]);
        Put16(b, tags[i][1]);
        Put32(b, 1);
        // The value field is four bytes for 16-bit types too; in little-endian order the low half
        // comes first, so one Put32 serves both types.
        Put32(b, values[i]);
    }
    Put32(b, 0);
    b.resize(220, 0);
    return b;
}

// ---- BMP and ICO -----------------------------------------------------------------------

namespace {

// A DIB: info header (40 bytes, or 12 for the core form), colour table, rows, icon mask.
Bytes Dib(const Rgba& p, BmpKind kind, bool icon)
{
    Bytes b;
    const bool core = kind == BmpKind::Core24;
    uint32_t bpp = kind == BmpKind::Argb32 ? 32
                   : kind == BmpKind::Pal8 || kind == BmpKind::Pal8Rle ? 8
                   : kind == BmpKind::Pal4Rle                          ? 4
                   : kind == BmpKind::Bits565                          ? 16
                   : kind == BmpKind::Pal1                             ? 1
                                                                       : 24;
    uint32_t compression = kind == BmpKind::Pal8Rle ? 1 : kind == BmpKind::Pal4Rle ? 2 : kind == BmpKind::Bits565 ? 3 : 0;
    // An icon's header height counts the colour rows and the mask rows together, so three rows are
    // written as 6. A negative height marks rows stored from the top down.
    int32_t h = static_cast<int32_t>(p.height) * (icon ? 2 : 1);
    if (kind == BmpKind::TopDown24)
        h = -h;
    // Built for every kind, so a picture with more than 256 colours throws even when the output is
    // not paletted.
    Palette pal = MakePalette(p);
    bool indexed = bpp <= 8;
    if (core) {
        Put32(b, 12);
        Put16(b, p.width);
        Put16(b, static_cast<uint32_t>(h));
        Put16(b, 1);
        Put16(b, bpp);
    } else {
        Put32(b, 40);
        Put32(b, p.width);
        Put32(b, static_cast<uint32_t>(h));
        Put16(b, 1);
        Put16(b, bpp);
        Put32(b, compression);
        Put32(b, 0);
        Put32(b, 2835);
        Put32(b, 2835);
        // The table holds only the colours in use, so their number is stated; 0 would mean a full
        // table for the bit depth. BmpBytes relies on the same size for its pixel offset.
        Put32(b, indexed ? static_cast<uint32_t>(pal.colours.size()) : 0);
        Put32(b, 0);
    }
    // The 5-6-5 channel masks follow the header and take 12 bytes, which BmpBytes adds to its
    // pixel offset.
    if (compression == 3) {
        Put32(b, 0xF800);
        Put32(b, 0x07E0);
        Put32(b, 0x001F);
    }
    if (indexed)
        for (uint32_t c : pal.colours)
            b.insert(b.end(), {B(c), G(c), R(c), 0});
    // Rows normally run from the bottom up: with three rows, i = 0 picks row 2.
    auto rowOrder = [&](uint32_t i) { return kind == BmpKind::TopDown24 ? i : p.height - 1 - i; };
    if (compression == 1 || compression == 2) {
        for (uint32_t i = 0; i < p.height; ++i) {
            uint32_t y = rowOrder(i);
            const uint8_t* idx = pal.index.data() + y * p.width;
            // After the zero byte, 0, 1 and 2 are escape codes, so this form needs a width of 3 to
            // 255. Indices must stay below 16, as each gets half a byte.
            if (compression == 2) { // one absolute run per row
                b.insert(b.end(), {0, static_cast<uint8_t>(p.width)});
                // The left pixel of a pair goes into the high half. Absolute runs are padded to an
                // even length, so 5 pixels take 3 bytes and one zero.
                Bytes packed((p.width + 1) / 2, 0);
                for (uint32_t x = 0; x < p.width; ++x)
                    packed[x / 2] |= static_cast<uint8_t>(idx[x] << ((x & 1) ? 0 : 4));
                if (packed.size() & 1)
                    packed.push_back(0);
                b.insert(b.end(), packed.begin(), packed.end());
            } else { // encoded runs
                for (uint32_t x = 0; x < p.width;) {
                    uint32_t n = 1;
                    while (x + n < p.width && idx[x + n] == idx[x] && n < 255)
                        ++n;
                    b.insert(b.end(), {static_cast<uint8_t>(n), idx[x]});
                    x += n;
                }
            }
            // The pair 0, 0 ends a row, and 0, 1 after the last row ends the bitmap. This path
            // returns before the icon mask; IcoBytes only asks for uncompressed kinds.
            b.insert(b.end(), {0, 0});
        }
        b.insert(b.end(), {0, 1});
        return b;
    }
    // Rows are padded to four bytes: 5 pixels at 24 bits need 15 bytes and get (120 + 31) / 32 * 4
    // = 16.
    uint32_t rowBytes = (p.width * bpp + 31) / 32 * 4;
    for (uint32_t i = 0; i < p.height; ++i) {
        uint32_t y = rowOrder(i);
        Bytes row(rowBytes, 0);
        for (uint32_t x = 0; x < p.width; ++x) {
            uint32_t c = p.at(x, y);
            uint8_t idx = pal.index[y * p.width + x];
            switch (bpp) {
            case 1:
                // The leftmost pixel is the top bit. Only the lowest index bit is kept, so the
                // picture may have no more than two colours.
                row[x / 8] |= static_cast<uint8_t>((idx & 1) << (7 - x % 8));
                break;
            case 8:
                row[x] = idx;
                break;
            case 16: {
                // Drops the low bits of each channel: 0xFF8000 becomes 31, 32 and 0, packed as
                // 0xFC00 and stored as 00 FC.
                uint32_t v = ((R(c) >> 3) << 11) | ((G(c) >> 2) << 5) | (B(c) >> 3);
                row[x * 2] = v & 0xFF;
                row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[x * 3] = B(c);
                row[x * 3 + 1] = G(c);
                row[x * 3 + 2] = R(c);
                break;
            default:
                row[x * 4] = B(c);
                row[x * 4 + 1] = G(c);
                row[x * 4 + 2] = R(c);
                row[x * 4 + 3] = A(c);
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    if (icon) { // the transparency mask: 1 where the pixel is transparent
        // Mask rows are one bit per pixel, padded to four bytes. For 32-bit icons the mask stays
        // zero, since the alpha channel already carries the transparency.
        uint32_t maskBytes = (p.width + 31) / 32 * 4;
        for (uint32_t i = 0; i < p.height; ++i) {
            uint32_t y = p.height - 1 - i;
            Bytes row(maskBytes, 0);
            for (uint32_t x = 0; x < p.width; ++x)
                if (A(p.at(x, y)) == 0 && bpp <= 8)
                    row[x / 8] |= static_cast<uint8_t>(1 << (7 - x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
    }
    return b;
}

} // namespace

Bytes BmpBytes(const Rgba& p, BmpKind kind)
{
    Bytes dib = Dib(p, kind, false);
    uint32_t hsize = kind == BmpKind::Core24 ? 12 : 40;
    // The pixel offset is the 14-byte file header plus whatever Dib puts before the rows. The 14
    // colours of the opaque test picture at 8 bits give 14 + 40 + 56 = 110.
    uint32_t tableEnd = hsize + (kind == BmpKind::Bits565 ? 12 : 0);
    if (kind == BmpKind::Pal8 || kind == BmpKind::Pal8Rle || kind == BmpKind::Pal4Rle || kind == BmpKind::Pal1)
        tableEnd += static_cast<uint32_t>(MakePalette(p).colours.size()) * 4;
    Bytes b = {'B', 'M'};
    Put32(b, static_cast<uint32_t>(14 + dib.size()));
    Put32(b, 0);
    Put32(b, 14 + tableEnd);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

Bytes IcoBytes(const Rgba& p, IcoKind kind)
{
    std::vector<std::pair<Rgba, Bytes>> entries;
    // The small black picture comes first, so a reader that simply takes the first entry returns
    // the wrong one.
    if (kind == IcoKind::TwoSizes) {
        Rgba small{2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}};
        entries.emplace_back(small, Dib(small, BmpKind::Pal8, true));
    }
    if (kind == IcoKind::Png)
        entries.emplace_back(p, PngBytes(p, PngKind::Rgba));
    else if (kind == IcoKind::Pal8Mask)
        entries.emplace_back(p, Dib(p, BmpKind::Pal8, true));
    else
        entries.emplace_back(p, Dib(p, BmpKind::Argb32, true));
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(entries.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry, 38 for two entries; the
    // offset then moves on by each image's size. The data must be appended in the same order as
    // the entries.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (auto& [pic, data] : entries) {
        b.insert(b.end(), {static_cast<uint8_t>(pic.width), static_cast<uint8_t>(pic.height), 0, 0});
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, static_cast<uint32_t>(data.size()));
        Put32(b, offset);
        offset += static_cast<uint32_t>(data.size());
    }
    for (auto& e : entries)
        b.insert(b.end(), e.second.begin(), e.second.end());
    return b;
}

// ---- PCX -------------------------------------------------------------------------------

Bytes PcxBytes(const Rgba& p, PcxKind kind)
{
    // The four-plane kind spreads a four-bit index over four one-bit planes; the other kinds keep
    // a whole pixel or channel in each plane.
    uint32_t bits = kind == PcxKind::Pal8 || kind == PcxKind::Rgb24 ? 8 : 1;
    uint32_t planes = kind == PcxKind::Rgb24 ? 3 : kind == PcxKind::Planes4 ? 4 : 1;
    // Bytes per plane row, rounded up to an even number: 5 pixels at 8 bits give 6, and 11 pixels
    // at 1 bit give 2.
    uint32_t bpl = (p.width * bits + 15) / 16 * 2;
    Palette pal = MakePalette(p);
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = static_cast<uint8_t>(bits);
    // The header holds the last column and row, not the size, so a width of 5 is stored as 4. Only
    // the low bytes are filled in, which is enough for small fixtures.
    b[8] = static_cast<uint8_t>(p.width - 1);
    b[10] = static_cast<uint8_t>(p.height - 1);
    b[65] = static_cast<uint8_t>(planes);
    b[66] = static_cast<uint8_t>(bpl);
    b[68] = 1;
    // The header has room for 16 colours in bytes 16 to 63. A 17th would run into the plane count
    // at 65, so the picture must not have more.
    if (kind == PcxKind::Planes4)
        for (size_t i = 0; i < pal.colours.size(); ++i) {
            b[16 + i * 3] = R(pal.colours[i]);
            b[17 + i * 3] = G(pal.colours[i]);
            b[18 + i * 3] = B(pal.colours[i]);
        }
    Bytes raw; // every row's planes, uncoded
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t plane = 0; plane < planes; ++plane) {
            // Each row is written plane after plane, and the zero fill supplies the padding up to
            // `bpl`. With four planes, index 5 sets the pixel's bit in planes 0 and 2.
            Bytes line(bpl, 0);
            for (uint32_t x = 0; x < p.width; ++x) {
                uint32_t c = p.at(x, y);
                uint8_t idx = pal.index[y * p.width + x];
                if (kind == PcxKind::Pal8)
                    line[x] = idx;
                else if (kind == PcxKind::Rgb24)
                    line[x] = plane == 0 ? R(c) : plane == 1 ? G(c) : B(c);
                else if (kind == PcxKind::Mono)
                    line[x / 8] |= static_cast<uint8_t>((c == 0xFFFFFFFFu ? 1 : 0) << (7 - x % 8));
                else
                    line[x / 8] |= static_cast<uint8_t>(((idx >> plane) & 1) << (7 - x % 8));
            }
            raw.insert(raw.end(), line.begin(), line.end());
        }
    for (size_t i = 0; i < raw.size();) { // runs may cross rows
        size_t n = 1;
        // The count shares its byte with the two marker bits, so a run stops at 63.
        while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63)
            ++n;
        // A byte of 0xC0 or more would read as a count, so even a single one gets a count in
        // front: 0xFF becomes C1 FF, while 0x05 stays 05.
        if (n > 1 || raw[i] >= 0xC0)
            b.push_back(static_cast<uint8_t>(0xC0 | n));
        b.push_back(raw[i]);
        i += n;
    }
    if (kind == PcxKind::Pal8) {
        // The marker and all 256 entries are written whatever the palette's size, so the table is
        // always the last 769 bytes, where readers look for it.
        b.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            uint32_t c = i < static_cast<int>(pal.colours.size()) ? pal.colours[static_cast<size_t>(i)] : 0;
            b.insert(b.end(), {R(c), G(c), B(c)});
        }
    }
    return b;
}

// ---- TGA -------------------------------------------------------------------------------

Bytes TgaBytes(const Rgba& p, TgaKind kind)
{
    Palette pal = MakePalette(p);
    bool mapped = kind == TgaKind::Mapped8, topLeft = kind == TgaKind::Rle32TopLeft;
    uint32_t depth = kind == TgaKind::Rgb24 ? 24 : kind == TgaKind::Rle32TopLeft ? 32 : 8;
    Bytes b(18, 0);
    b[0] = 3; // an image id of three bytes, skipped by readers
    b[1] = mapped ? 1 : 0;
    // The image type: 1 is colour-mapped, 2 true colour, 3 grey and 10 run-length coded true
    // colour.
    b[2] = static_cast<uint8_t>(kind == TgaKind::Rgb24 ? 2 : kind == TgaKind::Rle32TopLeft ? 10 : mapped ? 1 : 3);
    if (mapped) {
        b[5] = static_cast<uint8_t>(pal.colours.size());
        b[7] = 24;
    }
    b[12] = static_cast<uint8_t>(p.width);
    b[14] = static_cast<uint8_t>(p.height);
    b[16] = static_cast<uint8_t>(depth);
    // 0x20 marks rows stored from the top, and the low four bits give the number of alpha bits, so
    // the 32-bit kind gets 0x28.
    b[17] = static_cast<uint8_t>((topLeft ? 0x20 : 0) | (depth == 32 ? 8 : 0));
    // The id sits between header and colour map, and its length must equal b[0], or everything
    // after it is read from the wrong place.
    for (char c : {'i', 'd', '!'})
        b.push_back(static_cast<uint8_t>(c));
    if (mapped)
        for (uint32_t c : pal.colours)
            b.insert(b.end(), {B(c), G(c), R(c)});
    // Pixels are kept as separate byte groups so that the run coder below compares whole pixels.
    // The grey kind stores only the red channel and so expects a picture without colour.
    std::vector<Bytes> pixels;
    for (uint32_t i = 0; i < p.height; ++i) {
        uint32_t y = topLeft ? i : p.height - 1 - i;
        for (uint32_t x = 0; x < p.width; ++x) {
            uint32_t c = p.at(x, y);
            if (depth == 24)
                pixels.push_back({B(c), G(c), R(c)});
            else if (depth == 32)
                pixels.push_back({B(c), G(c), R(c), A(c)});
            else if (mapped)
                pixels.push_back({pal.index[y * p.width + x]});
            else
                pixels.push_back({R(c)});
        }
    }
    if (kind != TgaKind::Rle32TopLeft) {
        for (auto& px : pixels)
            b.insert(b.end(), px.begin(), px.end());
        return b;
    }
    for (size_t i = 0; i < pixels.size();) { // run packets for repeats, raw packets otherwise
        size_t n = 1;
        while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < 128)
            ++n;
        if (n > 1) {
            // The low seven bits hold the count minus one: three equal pixels give 0x82, and the
            // limit of 128 gives 0xFF.
            b.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            b.insert(b.end(), pixels[i].begin(), pixels[i].end());
        } else {
            // A zero byte is a raw packet of one pixel; neighbouring single pixels are not merged
            // into a longer packet.
            b.push_back(0);
            b.insert(b.end(), pixels[i].begin(), pixels[i].end());
        }
        i += n;
    }
    return b;
}

Bytes WbmpBytes(const Rgba& p)
{
    // Sizes are stored seven bits to a byte, with the top bit announcing another byte, so width
    // and height must be below 128 here.
    Bytes b = {0, 0, static_cast<uint8_t>(p.width), static_cast<uint8_t>(p.height)};
    // Rows are padded to whole bytes only, so 11 pixels take 2. A set bit is white; any pixel
    // other than opaque white is written as black.
    uint32_t rowBytes = (p.width + 7) / 8;
    for (uint32_t y = 0; y < p.height; ++y) {
        Bytes row(rowBytes, 0);
        for (uint32_t x = 0; x < p.width; ++x)
            if (p.at(x, y) == 0xFFFFFFFFu)
                row[x / 8] |= static_cast<uint8_t>(1 << (7 - x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

} // namespace vt::imagekit::testing
