// decoders_test.cpp: every format decodes its fixtures to the right size and pixels
// (transparency too), and every decoder refuses broken input with an error text: each
// prefix of a good file, flipped bytes, a 100000 x 100000 header (or the largest the
// format can state), a zero size, and random bytes behind the format's signature.
#include "ImageFixtures.h"

#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/decoders.h"
#include "platform/imagekit/fuzz/FuzzEntry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

using namespace vt::imagekit::testing;

namespace {

// The tests run over two tables of fixtures. GoodFixtures pairs each encoded file with the
// straight-alpha picture it must decode to, and the first test compares the two after
// premultiplying the expected side. Decoders holds a good file for each entry and, where the
// format allows it, a function that restates its size. The other tests cut, flip, resize or
// randomise those files, and either ExpectRefused or FuzzDecode judges the outcome. Both tables
// store functions, so a file is encoded only when a test reaches its entry.
struct Good {
    const char* name;
    std::function<Bytes()> bytes;
    std::function<Rgba()> expected;
    DWORD type;
    int tolerance; // per channel, for lossy formats and reduced depths
};

std::vector<Good> GoodFixtures()
{
    auto pic = [] { return TestPicture(); };
    auto opaque = [] { return Opaqued(TestPicture()); };
    auto binary = [] { return BinaryAlpha(TestPicture()); };
    auto bw = [] { return BlackWhite(); };
    // The grey JPEG is compared with the luma of the colour blocks. The weights 299, 587 and 114
    // add up to 1000, and the 500 rounds to nearest: pure red gives (255 * 299 + 500) / 1000 = 76,
    // so the pixel becomes 0xFF4C4C4C.
    auto gray = [] {
        Rgba g = Blocks();
        for (uint32_t& c : g.px) {
            uint32_t y = (((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114 + 500) / 1000;
            c = 0xFF000000u | y * 0x010101u;
        }
        return g;
    };
    // The last number of an entry is its tolerance. JPEG gets 12 because it is lossy, and 5-6-5
    // gets 8 because dropping the low three bits of a channel can lose up to 7. Pictures that keep
    // their half-transparent pixel get 1 for the rounding of premultiplied colours. The other
    // entries must match exactly.
    return {
        {"JPEG baseline", [] { return JpegBytes(Blocks(), JpegKind::Baseline); }, Blocks, CXIMAGE_FORMAT_JPG, 12},
        {"JPEG progressive", [] { return JpegBytes(Blocks(), JpegKind::Progressive); }, Blocks, CXIMAGE_FORMAT_JPG, 12},
        {"JPEG grey", [] { return JpegBytes(Blocks(), JpegKind::Gray); }, gray, CXIMAGE_FORMAT_JPG, 12},
        {"JPEG Adobe CMYK", [] { return JpegBytes(Blocks(), JpegKind::AdobeCmyk); }, Blocks, CXIMAGE_FORMAT_JPG, 12},
        {"PNG RGBA", [] { return PngBytes(TestPicture(), PngKind::Rgba); }, pic, CXIMAGE_FORMAT_PNG, 1},
        {"PNG palette with tRNS", [] { return PngBytes(TestPicture(), PngKind::PaletteTrns); }, pic, CXIMAGE_FORMAT_PNG, 1},
        {"PNG interlaced RGB", [] { return PngBytes(Opaqued(TestPicture()), PngKind::Interlaced); }, opaque,
         CXIMAGE_FORMAT_PNG, 0},
        {"GIF", [] { return GifBytes(BinaryAlpha(TestPicture()), false); }, binary, CXIMAGE_FORMAT_GIF, 0},
        {"GIF interlaced, two frames", [] { return GifBytes(BinaryAlpha(TestPicture()), true, 0, 0, 0, 0, true); },
         binary, CXIMAGE_FORMAT_GIF, 0},
        {"GIF frame inside a larger screen",
         [] { return GifBytes(BinaryAlpha(TestPicture()), false, 2, 1, 8, 5); },
         [] {
             // The 5 x 3 frame sits at left 2, top 1 on an 8 x 5 screen, and the 40 canvas pixels
             // start transparent. Frame pixel (0, 0) lands at index 1 * 8 + 0 + 2 = 10 and (4, 2)
             // at 3 * 8 + 4 + 2 = 30.
             Rgba p = BinaryAlpha(TestPicture()), canvas{8, 5, std::vector<uint32_t>(40, 0u)};
             for (uint32_t y = 0; y < p.height; ++y)
                 for (uint32_t x = 0; x < p.width; ++x)
                     canvas.px[(y + 1) * 8 + x + 2] = p.at(x, y);
             return canvas;
         },
         CXIMAGE_FORMAT_GIF, 0},
        {"TIFF RGBA LZW", [] { return TiffBytes(TestPicture(), TiffKind::RgbaLzw); }, pic, CXIMAGE_FORMAT_TIF, 1},
        {"TIFF first of two pages", [] { return TiffBytes(Opaqued(TestPicture()), TiffKind::RgbTwoPages); }, opaque,
         CXIMAGE_FORMAT_TIF, 0},
        {"TIFF palette", [] { return TiffBytes(Opaqued(TestPicture()), TiffKind::Palette); }, opaque, CXIMAGE_FORMAT_TIF, 0},
        {"BMP 24-bit", [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Rgb24); }, opaque, CXIMAGE_FORMAT_BMP, 0},
        {"BMP 32-bit with alpha", [] { return BmpBytes(TestPicture(), BmpKind::Argb32); }, pic, CXIMAGE_FORMAT_BMP, 1},
        {"BMP 8-bit palette", [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Pal8); }, opaque, CXIMAGE_FORMAT_BMP, 0},
        {"BMP RLE4", [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Pal4Rle); }, opaque, CXIMAGE_FORMAT_BMP, 0},
        {"BMP RLE8", [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Pal8Rle); }, opaque, CXIMAGE_FORMAT_BMP, 0},
        {"BMP 16-bit 5-6-5 masks", [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Bits565); }, opaque,
         CXIMAGE_FORMAT_BMP, 8},
        {"BMP top-down", [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::TopDown24); }, opaque, CXIMAGE_FORMAT_BMP, 0},
        {"BMP core header", [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Core24); }, opaque, CXIMAGE_FORMAT_BMP, 0},
        {"BMP 1-bit", [] { return BmpBytes(BlackWhite(), BmpKind::Pal1); }, bw, CXIMAGE_FORMAT_BMP, 0},
        {"ICO 32-bit with alpha", [] { return IcoBytes(TestPicture(), IcoKind::Argb32); }, pic, CXIMAGE_FORMAT_ICO, 1},
        {"ICO 8-bit with mask", [] { return IcoBytes(BinaryAlpha(TestPicture()), IcoKind::Pal8Mask); }, binary,
         CXIMAGE_FORMAT_ICO, 0},
        {"ICO holding PNG", [] { return IcoBytes(TestPicture(), IcoKind::Png); }, pic, CXIMAGE_FORMAT_ICO, 1},
        {"ICO largest of two", [] { return IcoBytes(TestPicture(), IcoKind::TwoSizes); }, pic, CXIMAGE_FORMAT_ICO, 1},
        {"PCX 8-bit palette", [] { return PcxBytes(Opaqued(TestPicture()), PcxKind::Pal8); }, opaque, CXIMAGE_FORMAT_PCX, 0},
        {"PCX 24-bit planes", [] { return PcxBytes(Opaqued(TestPicture()), PcxKind::Rgb24); }, opaque, CXIMAGE_FORMAT_PCX, 0},
        {"PCX 1-bit", [] { return PcxBytes(BlackWhite(), PcxKind::Mono); }, bw, CXIMAGE_FORMAT_PCX, 0},
        {"PCX four 1-bit planes", [] { return PcxBytes(Opaqued(TestPicture()), PcxKind::Planes4); }, opaque,
         CXIMAGE_FORMAT_PCX, 0},
        {"TGA 24-bit bottom-up", [] { return TgaBytes(Opaqued(TestPicture()), TgaKind::Rgb24); }, opaque, CXIMAGE_FORMAT_TGA,
         0},
        {"TGA RLE 32-bit top-down", [] { return TgaBytes(TestPicture(), TgaKind::Rle32TopLeft); }, pic, CXIMAGE_FORMAT_TGA, 1},
        {"TGA colour-mapped", [] { return TgaBytes(Opaqued(TestPicture()), TgaKind::Mapped8); }, opaque, CXIMAGE_FORMAT_TGA,
         0},
        {"TGA grey", [] { return TgaBytes(BlackWhite(), TgaKind::Gray8); }, bw, CXIMAGE_FORMAT_TGA, 0},
        {"WBMP", [] { return WbmpBytes(BlackWhite()); }, bw, CXIMAGE_FORMAT_WBMP, 0},
    };
}

// The result is the largest difference over the four channels, alpha included, not their sum:
// 0xFF102030 against 0xFF121F30 gives 2. The casts to int come before the subtraction, which would
// otherwise wrap around in unsigned arithmetic.
int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return d;
}

TEST(Decoders, EveryFormatDecodesItsFixturesToTheRightPixels)
{
    for (const Good& g : GoodFixtures()) {
        SCOPED_TRACE(g.name);
        Bytes bytes = g.bytes();
        Rgba want = g.expected();
        CxImage image;
        // Decoding with the unknown type makes detection part of the test, and GetType below shows
        // which format was picked.
        ASSERT_TRUE(image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_UNKNOWN))
            << image.GetLastError();
        // A successful decode must also leave the error text empty.
        EXPECT_STREQ(image.GetLastError(), "");
        EXPECT_EQ(image.GetType(), g.type);
        // The sizes are asserted rather than expected because the loops below walk the image by
        // the expected size.
        ASSERT_EQ(image.GetWidth(), want.width);
        ASSERT_EQ(image.GetHeight(), want.height);
        int worst = 0;
        for (uint32_t y = 0; y < want.height; ++y)
            for (uint32_t x = 0; x < want.width; ++x) {
                // Fixtures hold straight alpha while the image is compared in premultiplied form,
                // so the expected pixel is converted first.
                int d = Distance(image.GetPixelArgb(x, y), Premultiplied(want.at(x, y)));
                EXPECT_LE(d, g.tolerance) << "pixel " << x << "," << y << std::hex << ": got "
                                          << image.GetPixelArgb(x, y) << ", want " << Premultiplied(want.at(x, y));
                worst = std::max(worst, d);
            }
        // This leaves the loop over fixtures, so the entries after a failing one are not tried in
        // that run.
        if (worst > g.tolerance)
            break; // one broken fixture is enough output
    }
}

// A good file per decoder, and the same file stating a size of width x height.
struct Decoder {
    const char* name;
    // The format named to Decode. Two entries may share one, as BMP and BMP RLE8 do.
    DWORD type;
    std::function<Bytes()> good;
    std::function<Bytes(uint32_t, uint32_t)> sized; // null: the format states no such size
    uint32_t largest;                               // the largest side the format can state
};

// Overwrites two bytes in place and drops the bits of v above the low 16. The caller must make
// sure that at + 1 lies inside the buffer. 0x1234 is written as 12 34 in big-endian order and as
// 34 12 otherwise.
void Patch16(Bytes& b, size_t at, uint32_t v, bool bigEndian = false)
{
    b[at] = static_cast<uint8_t>(bigEndian ? v >> 8 : v);
    b[at + 1] = static_cast<uint8_t>(bigEndian ? v : v >> 8);
}
// Byte i takes the bits from 24 - 8 * i or from 8 * i upwards. 100000 is 0x000186A0, written as 00
// 01 86 A0 in big-endian order and as A0 86 01 00 otherwise.
void Patch32(Bytes& b, size_t at, uint32_t v, bool bigEndian = false)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// Most resizing functions patch only the size fields of a good file, so that its signature and
// structure still lead the decoder to the size check. The offsets in them depend on the exact
// layout the fixture writers produce and must change together with it.
std::vector<Decoder> Decoders()
{
    return {
        {"JPEG", CXIMAGE_FORMAT_JPG, [] { return JpegBytes(Blocks(), JpegKind::Baseline); },
         [](uint32_t w, uint32_t h) {
             Bytes b = JpegBytes(Blocks(), JpegKind::Baseline);
             // Looks for the baseline frame marker FF C0, starting after the two-byte start
             // marker. The bound i + 9 keeps the last patched byte, i + 8, inside the file.
             for (size_t i = 2; i + 9 < b.size(); ++i)
                 if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                     // Two marker bytes, two length bytes and one precision byte come first, and
                     // JPEG states the height before the width.
                     Patch16(b, i + 5, h, true);
                     Patch16(b, i + 7, w, true);
                     break;
                 }
             return b;
         },
         65000},
        {"PNG", CXIMAGE_FORMAT_PNG, [] { return PngBytes(TestPicture(), PngKind::Rgba); },
         [](uint32_t w, uint32_t h) {
             Bytes b = PngBytes(TestPicture(), PngKind::Rgba);
             // The eight-byte signature and the chunk's length and type take 16 bytes, so the
             // width is at 16 and the height at 20.
             Patch32(b, 16, w, true);
             Patch32(b, 20, h, true);
             // The CRC covers the four type bytes and the 13 data bytes, 17 from offset 12, and is
             // stored right behind them at 29. With the old CRC a decoder could stop at the
             // mismatch instead of at the size.
             Patch32(b, 29, PngCrc(b.data() + 12, 17), true);
             return b;
         },
         100000},
        {"GIF", CXIMAGE_FORMAT_GIF, [] { return GifBytes(BinaryAlpha(TestPicture()), false); },
         [](uint32_t w, uint32_t h) {
             Bytes b = GifBytes(BinaryAlpha(TestPicture()), false);
             Patch16(b, 6, w); // the screen
             Patch16(b, 8, h);
             // The signature and screen descriptor take 13 bytes, the table of 256 colours 768 and
             // the extension 8, which puts the frame at 789.
             size_t frame = 13 + 768 + 8; // after the colour table and the transparency extension
             // 0x2C is the byte that starts an image descriptor, so this catches a fixture whose
             // layout has moved before the wrong bytes are patched.
             EXPECT_EQ(b[frame], 0x2C);
             // The separator byte and the two-byte left and top positions come before the frame's
             // width, hence 5.
             Patch16(b, frame + 5, w);
             Patch16(b, frame + 7, h);
             return b;
         },
         65535},
        {"TIFF", CXIMAGE_FORMAT_TIF, [] { return TiffBytes(TestPicture(), TiffKind::RgbaLzw); }, TiffHeader, 100000},
        {"BMP", CXIMAGE_FORMAT_BMP, [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Rgb24); },
         [](uint32_t w, uint32_t h) {
             Bytes b = BmpBytes(Opaqued(TestPicture()), BmpKind::Rgb24);
             // The file header takes 14 bytes and the info header begins with its own four-byte
             // size, so the width is at 18 and the height at 22.
             Patch32(b, 18, w);
             Patch32(b, 22, h);
             return b;
         },
         100000},
        {"BMP RLE8", CXIMAGE_FORMAT_BMP, [] { return BmpBytes(Opaqued(TestPicture()), BmpKind::Pal8Rle); }, nullptr, 0},
        {"ICO", CXIMAGE_FORMAT_ICO, [] { return IcoBytes(TestPicture(), IcoKind::Argb32); },
         [](uint32_t w, uint32_t h) {
             Bytes b = IcoBytes(TestPicture(), IcoKind::Argb32);
             // The icon directory takes 6 bytes and its single entry 16, so the bitmap header
             // begins at 22.
             Patch32(b, 22 + 4, w);
             // The height in an icon's bitmap header counts the colour rows and the mask rows
             // together, so a picture of h rows states 2 * h.
             Patch32(b, 22 + 8, h * 2);
             return b;
         },
         100000},
        {"PCX", CXIMAGE_FORMAT_PCX, [] { return PcxBytes(Opaqued(TestPicture()), PcxKind::Pal8); },
         [](uint32_t w, uint32_t h) {
             Bytes b = PcxBytes(Opaqued(TestPicture()), PcxKind::Pal8);
             // PCX stores the last column and row rather than a size, so 65535 is written as
             // 65534. A width of 0 wraps around and is stored as 0xFFFF.
             Patch16(b, 8, w - 1);
             Patch16(b, 10, h - 1);
             // The bytes per line are kept in step with the width, at one byte a pixel for this
             // palette fixture.
             Patch16(b, 66, w);
             return b;
         },
         65535},
        {"TGA", CXIMAGE_FORMAT_TGA, [] { return TgaBytes(TestPicture(), TgaKind::Rle32TopLeft); },
         [](uint32_t w, uint32_t h) {
             Bytes b = TgaBytes(TestPicture(), TgaKind::Rle32TopLeft);
             // TGA states its size in 16-bit little-endian fields, which is why this entry's
             // largest side is 65535.
             Patch16(b, 12, w);
             Patch16(b, 14, h);
             return b;
         },
         65535},
        {"WBMP", CXIMAGE_FORMAT_WBMP, [] { return WbmpBytes(BlackWhite()); },
         [](uint32_t w, uint32_t h) {
             Bytes b = {0, 0};
             // WBMP sizes are written seven bits a byte, with the top bit set on all but the last
             // byte. 100000 splits into 6, 13 and 32 and becomes 86 8D 20. Three bytes hold values
             // up to 2097151, enough for the sizes used here.
             for (uint32_t v : {w, h})
                 b.insert(b.end(), {static_cast<uint8_t>(0x80 | (v >> 14)), static_cast<uint8_t>(0x80 | ((v >> 7) & 0x7F)),
                                    static_cast<uint8_t>(v & 0x7F)});
             // The 64 filler bytes are far fewer than the oversized pictures would need.
             b.resize(b.size() + 64, 0xAA);
             return b;
         },
         100000},
    };
}

// Decodes as the decoder's own format and through detection: both must fail with a text.
void ExpectRefused(const Bytes& bytes, DWORD type, const char* mustContain = nullptr)
{
    for (DWORD t : {type, static_cast<DWORD>(CXIMAGE_FORMAT_UNKNOWN)}) {
        // Each attempt gets a fresh image, so the state checked below comes from this decode
        // alone.
        CxImage image;
        EXPECT_FALSE(image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), t)) << "as type " << t;
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_STRNE(image.GetLastError(), "");
        // The particular wording is demanded only when the format is named; through detection a
        // non-empty text is enough.
        if (mustContain && t == type) {
            EXPECT_NE(std::string(image.GetLastError()).find(mustContain), std::string::npos) << image.GetLastError();
        }
    }
}

TEST(Decoders, EveryPrefixOfAGoodFileIsRefused)
{
    for (const Decoder& d : Decoders()) {
        SCOPED_TRACE(d.name);
        Bytes good = d.good();
        // Starts at 1 because empty input has a test of its own, and stops one byte short of the
        // whole file.
        for (size_t n = 1; n < good.size(); ++n) {
            SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
            ExpectRefused(Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)), d.type);
            // Returns at the first failing prefix, which also skips the remaining decoders, since
            // a broken decoder would otherwise report nearly every length.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(Decoders, FlippedBytesFailCleanlyOrGiveASoundPicture)
{
    for (const Decoder& d : Decoders()) {
        SCOPED_TRACE(d.name);
        Bytes good = d.good();
        for (size_t i = 0; i < good.size(); ++i)
            for (uint8_t mask : {0xFF, 0x01, 0x80}) {
                Bytes bad = good;
                bad[i] ^= mask;
                // FuzzDecode reports a problem as text, so an empty string is a pass. The mask is
                // printed as an int because a uint8_t would come out as a character.
                EXPECT_EQ(vt::imagekit::FuzzDecode(d.type, bad.data(), bad.size()), "")
                    << "byte " << i << " flipped with " << int(mask);
            }
    }
}

TEST(Decoders, HugeAndEmptySizesAreRefusedFromTheHeader)
{
    for (const Decoder& d : Decoders()) {
        if (!d.sized)
            continue;
        SCOPED_TRACE(d.name);
        // Capped at what the format's fields can carry, so GIF is tried at 65535 and JPEG at 65000
        // instead of 100000.
        uint32_t side = std::min<uint32_t>(100000, d.largest);
        {
            SCOPED_TRACE("huge");
            ExpectRefused(d.sized(side, side), d.type, "too large");
        }
        {
            SCOPED_TRACE("just over a side");
            // One side is 16384 + 1 while the picture has only 16385 pixels, so the side alone
            // must cause the refusal.
            ExpectRefused(d.sized(16385, 1), d.type, "too large");
        }
        {
            SCOPED_TRACE("over the pixel count");
            // Here both sides are below the one tried above, and the product, 32008000 pixels,
            // must cause the refusal.
            ExpectRefused(d.sized(8000, 4001), d.type, "too large");
        }
        {
            SCOPED_TRACE("zero width");
            // No wording is asked for here, because a zero width need not be reported as too
            // large.
            ExpectRefused(d.sized(0, 3), d.type);
        }
    }
}

TEST(Decoders, EmptyInputIsRefused)
{
    for (const Decoder& d : Decoders()) {
        SCOPED_TRACE(d.name);
        uint8_t none = 0;
        CxImage image;
        // First a valid pointer with no bytes, then a null pointer with a length: both must end in
        // the same text, on the same image object.
        EXPECT_FALSE(image.Decode(&none, 0, d.type));
        EXPECT_STREQ(image.GetLastError(), "Empty input");
        EXPECT_FALSE(image.Decode(nullptr, 10, d.type));
        EXPECT_STREQ(image.GetLastError(), "Empty input");
    }
}

TEST(Decoders, RandomBytesBehindASignatureFailCleanly)
{
    // The fixed seed repeats the same inputs on each run. One generator serves all decoders, so
    // adding or moving an entry changes the bytes that later entries receive.
    std::mt19937 random(23);
    for (const Decoder& d : Decoders()) {
        SCOPED_TRACE(d.name);
        Bytes good = d.good();
        for (int round = 0; round < 200; ++round) {
            // Keeps 0 to 39 bytes of the good file, or the whole file if it is shorter, so some
            // rounds cut into the header and some have no signature at all.
            size_t keep = std::min<size_t>(good.size(), static_cast<size_t>(random() % 40));
            Bytes bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(keep));
            // Adds 0 to 599 random bytes. When both draws are 0 the input is empty, and that must
            // pass too.
            size_t extra = random() % 600;
            for (size_t i = 0; i < extra; ++i)
                bytes.push_back(static_cast<uint8_t>(random()));
            for (DWORD t : {d.type, static_cast<DWORD>(CXIMAGE_FORMAT_UNKNOWN)})
                EXPECT_EQ(vt::imagekit::FuzzDecode(t, bytes.data(), bytes.size()), "") << "round " << round;
        }
    }
}

} // namespace
