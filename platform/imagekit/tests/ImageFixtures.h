// ImageFixtures.h: pictures of every format the kit reads, made in memory by the tests:
// through the libraries' own encoders (JPEG, PNG, GIF, TIFF) and byte by byte for the
// formats we read ourselves (BMP, ICO, PCX, TGA, WBMP), each from a small straight-alpha
// picture that the decoded result is compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt::imagekit::testing {

using Bytes = std::vector<uint8_t>;

// Straight (not premultiplied) 0xAARRGGBB pixels, top row first.
struct Rgba {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t at(uint32_t x, uint32_t y) const { return px[y * width + x]; }
};

uint32_t Premultiplied(uint32_t straight);

// 5 x 3: eight opaque colours, one transparent pixel, one half-transparent pixel.
Rgba TestPicture();
Rgba Opaqued(const Rgba& p);     // every alpha 255
Rgba BinaryAlpha(const Rgba& p); // alpha below 128 becomes a transparent pixel (0), else opaque
Rgba BlackWhite();               // 11 x 3 of black and white, for the 1-bit formats
Rgba Blocks();                   // 16 x 16 of four flat 8 x 8 colours, for JPEG

enum class PngKind { Rgba, PaletteTrns, Interlaced };
Bytes PngBytes(const Rgba& p, PngKind kind);
enum class JpegKind { Baseline, Progressive, Gray, AdobeCmyk };
Bytes JpegBytes(const Rgba& p, JpegKind kind); // p opaque
// p with binary alpha; the frame at (left, top) on a screen of screenW x screenH (0: the frame's size).
Bytes GifBytes(const Rgba& p, bool interlaced, int left = 0, int top = 0, int screenW = 0, int screenH = 0,
               bool secondFrame = false);
enum class TiffKind { RgbaLzw, RgbTwoPages, Palette };
Bytes TiffBytes(const Rgba& p, TiffKind kind);
enum class BmpKind { Rgb24, Argb32, Pal8, Pal4Rle, Pal8Rle, Bits565, TopDown24, Core24, Pal1 };
Bytes BmpBytes(const Rgba& p, BmpKind kind);
enum class IcoKind { Argb32, Pal8Mask, Png, TwoSizes };
Bytes IcoBytes(const Rgba& p, IcoKind kind);
enum class PcxKind { Pal8, Rgb24, Mono, Planes4 };
Bytes PcxBytes(const Rgba& p, PcxKind kind);
enum class TgaKind { Rgb24, Rle32TopLeft, Mapped8, Gray8 };
Bytes TgaBytes(const Rgba& p, TgaKind kind);
Bytes WbmpBytes(const Rgba& p); // p black and white

// A minimal little-endian TIFF header declaring width x height 8-bit grey, without pixels.
Bytes TiffHeader(uint32_t width, uint32_t height);
// The PNG chunk CRC, for tests that patch a header.
uint32_t PngCrc(const uint8_t* data, size_t size);

} // namespace vt::imagekit::testing
