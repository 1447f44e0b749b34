// FuzzEntry_test.cpp: the fuzz targets' entry point replayed, with any compiler, over the
// seed corpus in fuzz/corpus/<target>/ (the fixtures, plus every input a fuzzing run found
// worth keeping). The disabled test writes the fixtures out as the seed corpus again.
#include "ImageFixtures.h"

#include "platform/imagekit/fuzz/FuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace vt::imagekit::testing;
namespace fs = std::filesystem;

namespace {

// One decoder's inputs: the name doubles as the corpus subdirectory, and the type is what
// FuzzDecode receives for the built seeds and the files in that directory alike.
struct Target {
    const char* name;
    DWORD type;
    std::vector<Bytes> seeds;
};

std::vector<Target> Targets()
{
    // Each format gets a variant it can hold: opaque where alpha has no place, binary for GIF,
    // whose transparency is one palette index, and black and white for one-bit pixels.
    Rgba pic = TestPicture(), opaque = Opaqued(pic), binary = BinaryAlpha(pic), bw = BlackWhite();
    std::vector<Target> t = {
        {"jpeg", CXIMAGE_FORMAT_JPG,
         {JpegBytes(Blocks(), JpegKind::Baseline), JpegBytes(Blocks(), JpegKind::Progressive),
          JpegBytes(Blocks(), JpegKind::Gray), JpegBytes(Blocks(), JpegKind::AdobeCmyk)}},
        {"png", CXIMAGE_FORMAT_PNG,
         {PngBytes(pic, PngKind::Rgba), PngBytes(pic, PngKind::PaletteTrns), PngBytes(opaque, PngKind::Interlaced)}},
        {"gif", CXIMAGE_FORMAT_GIF, {GifBytes(binary, false), GifBytes(binary, true, 1, 2, 9, 6, true)}},
        {"tiff", CXIMAGE_FORMAT_TIF,
         {TiffBytes(pic, TiffKind::RgbaLzw), TiffBytes(opaque, TiffKind::RgbTwoPages), TiffBytes(opaque, TiffKind::Palette)}},
        {"bmp", CXIMAGE_FORMAT_BMP,
         {BmpBytes(opaque, BmpKind::Rgb24), BmpBytes(pic, BmpKind::Argb32), BmpBytes(opaque, BmpKind::Pal4Rle),
          BmpBytes(opaque, BmpKind::Pal8Rle), BmpBytes(opaque, BmpKind::Bits565), BmpBytes(opaque, BmpKind::Core24),
          BmpBytes(bw, BmpKind::Pal1)}},
        {"ico", CXIMAGE_FORMAT_ICO,
         {IcoBytes(pic, IcoKind::Argb32), IcoBytes(binary, IcoKind::Pal8Mask), IcoBytes(pic, IcoKind::Png),
          IcoBytes(pic, IcoKind::TwoSizes)}},
        {"pcx", CXIMAGE_FORMAT_PCX,
         {PcxBytes(opaque, PcxKind::Pal8), PcxBytes(opaque, PcxKind::Rgb24), PcxBytes(bw, PcxKind::Mono),
          PcxBytes(opaque, PcxKind::Planes4)}},
        {"tga", CXIMAGE_FORMAT_TGA,
         {TgaBytes(opaque, TgaKind::Rgb24), TgaBytes(pic, TgaKind::Rle32TopLeft), TgaBytes(opaque, TgaKind::Mapped8),
          TgaBytes(bw, TgaKind::Gray8)}},
        {"wbmp", CXIMAGE_FORMAT_WBMP, {WbmpBytes(bw)}},
    };
    // With the unknown type the format has to be found from the bytes, so this target takes the
    // first seed of each format above. It joins the list only after the loop, because a push_back
    // during the loop could invalidate its iterators.
    Target detect{"detect", CXIMAGE_FORMAT_UNKNOWN, {}};
    for (const Target& one : t)
        detect.seeds.push_back(one.seeds.front());
    t.push_back(detect);
    return t;
}

Bytes ReadAll(const fs::path& p)
{
    // Binary mode keeps the bytes unchanged. A file that does not open yields an empty Bytes.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzEntry, ReplaysTheFixturesAndTheSeedCorpus)
{
    for (const Target& t : Targets()) {
        SCOPED_TRACE(t.name);
        // An empty string from FuzzDecode is a pass; any other text fails the expectation and is
        // printed with the fixture number or file path.
        for (size_t i = 0; i < t.seeds.size(); ++i)
            EXPECT_EQ(vt::imagekit::FuzzDecode(t.type, t.seeds[i].data(), t.seeds[i].size()), "") << "fixture " << i;
        // The corpus root is a macro that must be defined at build time. A missing subdirectory
        // makes directory_iterator throw, which fails the test.
        fs::path dir = fs::path(VT_IMAGEKIT_CORPUS) / t.name;
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            Bytes b = ReadAll(entry.path());
            EXPECT_EQ(vt::imagekit::FuzzDecode(t.type, b.data(), b.size()), "") << entry.path();
            ++files;
        }
        // An existing but empty directory would otherwise pass without a single file replayed.
        EXPECT_GT(files, 0u) << "no seed corpus in " << dir;
    }
}

// Run with --gtest_also_run_disabled_tests to write the fixtures as the seed corpus.
TEST(FuzzEntry, DISABLED_WriteSeedCorpus)
{
    for (const Target& t : Targets()) {
        fs::path dir = fs::path(VT_IMAGEKIT_CORPUS) / t.name;
        fs::create_directories(dir);
        for (size_t i = 0; i < t.seeds.size(); ++i) {
            // Names come from the seed's position, so a rerun overwrites seed-0, seed-1 and so on
            // and leaves files with other names alone.
            std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(t.seeds[i].data()), static_cast<std::streamsize>(t.seeds[i].size()));
        }
    }
}

} // namespace
