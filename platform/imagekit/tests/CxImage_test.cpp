// CxImage_test.cpp: the picture class as its callers use it: the format found from the
// bytes whatever the file is called, decoding from an open file at its position, a forced
// format, refusals (unknown formats, WMF) with a text and nothing printed, and drawing
// stretched into a memory DC through its origin and clip over what is there.
#include "ImageFixtures.h"

#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/decoders.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace vt::imagekit::testing;

namespace {

// An open temporary file holding `bytes` after `skip` bytes of other data, positioned
// after those, under the given name.
class TempFile {
public:
    TempFile(const std::string& name, const Bytes& bytes, size_t skip = 0)
    {
        m_dir = std::filesystem::temp_directory_path() / ("imagekit-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_path = m_dir / name;
        m_file = std::fopen(m_path.c_str(), "w+b");
        Bytes lead(skip, 'x');
        std::fwrite(lead.data(), 1, lead.size(), m_file);
        std::fwrite(bytes.data(), 1, bytes.size(), m_file);
        std::fseek(m_file, static_cast<long>(skip), SEEK_SET);
    }
    ~TempFile()
    {
        std::fclose(m_file);
        std::filesystem::remove_all(m_dir);
    }
    FILE* file() const { return m_file; }

private:
    std::filesystem::path m_dir, m_path;
    FILE* m_file = nullptr;
};

TEST(CxImage, FindsTheFormatFromTheBytesNotTheName)
{
    struct Case {
        const char* name;
        Bytes bytes;
        DWORD type;
    } cases[] = {
        {"picture.jpg", PngBytes(TestPicture(), PngKind::Rgba), CXIMAGE_FORMAT_PNG},
        {"picture.png", BmpBytes(Opaqued(TestPicture()), BmpKind::Rgb24), CXIMAGE_FORMAT_BMP},
        {"QrvLumo0.tmp", GifBytes(BinaryAlpha(TestPicture()), false), CXIMAGE_FORMAT_GIF},
        {"no-extension", TgaBytes(Opaqued(TestPicture()), TgaKind::Rgb24), CXIMAGE_FORMAT_TGA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile f(c.name, c.bytes, 7);
        CxImage image;
        ASSERT_TRUE(image.Decode(f.file(), CXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
        EXPECT_EQ(image.GetType(), c.type);
        EXPECT_EQ(image.GetWidth(), 5u);
        EXPECT_EQ(image.GetHeight(), 3u);
    }
}

TEST(CxImage, RefusalsSayWhyAndLeaveNoPicture)
{
    Bytes png = PngBytes(TestPicture(), PngKind::Rgba);
    Bytes placeableWmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x10, 0, 0x60, 0, 0, 0, 0, 0, 0, 0};
    Bytes plainWmf = {1, 0, 9, 0, 0, 3, 0x20, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    Bytes text(300, 'a');
    struct Case {
        const char* name;
        Bytes bytes;
        DWORD type;
        const char* error; // the start of the error text
    } cases[] = {
        {"placeable WMF", placeableWmf, CXIMAGE_FORMAT_UNKNOWN, "Unknown image format"},
        {"plain WMF", plainWmf, CXIMAGE_FORMAT_UNKNOWN, "Unknown image format"},
        {"text", text, CXIMAGE_FORMAT_UNKNOWN, "Unknown image format"},
        {"PNG read as JPEG", png, CXIMAGE_FORMAT_JPG, "JPEG: Not a JPEG file"},
        {"PNG read as TGA", png, CXIMAGE_FORMAT_TGA, "TGA: "},
        {"a format the kit does not have", png, 99, "Unsupported image type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        ASSERT_TRUE(image.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_UNKNOWN));
        EXPECT_FALSE(image.Decode(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), c.type));
        EXPECT_EQ(std::string(image.GetLastError()).rfind(c.error, 0), 0u) << image.GetLastError();
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.GetHeight(), 0u);
        EXPECT_EQ(image.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_UNKNOWN));
        EXPECT_EQ(image.Draw(nullptr, 0, 0, 10, 10), 0);
    }
}

TEST(CxImage, ANullOrEndlessFileIsRefused)
{
    CxImage image;
    EXPECT_FALSE(image.Decode(static_cast<FILE*>(nullptr), CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(image.GetLastError(), "No file");
    // A file that never ends: reading stops at the cap (1 MB here; 256 MB in Decode).
    FILE* zero = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zero, nullptr);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(vt::imagekit::ReadWholeFile(zero, 1u << 20, bytes, error));
    EXPECT_EQ(error, "File too large (more than 1 MB)");
    EXPECT_TRUE(bytes.empty());
    std::fclose(zero);
}

TEST(CxImage, BrokenInputPrintsNothing)
{
    std::vector<Bytes> broken = {
        JpegBytes(Blocks(), JpegKind::Baseline), PngBytes(TestPicture(), PngKind::Rgba),
        GifBytes(BinaryAlpha(TestPicture()), false), TiffBytes(TestPicture(), TiffKind::RgbaLzw),
        BmpBytes(Opaqued(TestPicture()), BmpKind::Pal8Rle), PcxBytes(Opaqued(TestPicture()), PcxKind::Pal8),
    };
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    for (Bytes& b : broken) {
        Bytes cut(b.begin(), b.begin() + static_cast<ptrdiff_t>(b.size() * 2 / 3));
        for (size_t i = 20; i < cut.size(); i += 7)
            cut[i] ^= 0x5A;
        CxImage image;
        image.Decode(cut.data(), static_cast<DWORD>(cut.size()), CXIMAGE_FORMAT_UNKNOWN);
        image.Decode(cut.data(), 40, CXIMAGE_FORMAT_UNKNOWN);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A 2 x 2 picture with a transparent and a half-transparent pixel, stretched to 4 x 4 into a
// memory DC whose window origin moves it and whose clip cuts its last column.
TEST(CxImage, DrawStretchesThroughOriginAndClipOverTheTarget)
{
    Rgba two{2, 2, {0xFFFF0000u, 0x00000000u, 0x80FFFFFFu, 0xFF0000FFu}};
    Bytes png = PngBytes(two, PngKind::Rgba);
    CxImage image;
    ASSERT_TRUE(image.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_UNKNOWN));

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 7);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH green = CreateSolidBrush(RGB(0, 100, 0));
    RECT all{0, 0, 8, 7};
    FillRect(dc, &all, green);
    DeleteObject(green);

    SetWindowOrgEx(dc, -2, -1, nullptr); // logical (0, 0) is device (2, 1)
    IntersectClipRect(dc, -2, -1, 3, 5); // device columns 0 to 4
    RECT target{0, 0, 4, 4};
    EXPECT_EQ(image.Draw(dc, target), 1);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);

    const COLORREF g = RGB(0, 100, 0), r = RGB(255, 0, 0), b = RGB(0, 0, 255);
    const COLORREF h = RGB(128, 178, 128); // half white over the green
    const COLORREF want[7][8] = {
        {g, g, g, g, g, g, g, g}, //
        {g, g, r, r, g, g, g, g}, // the transparent pixel keeps the green
        {g, g, r, r, g, g, g, g}, //
        {g, g, h, h, b, g, g, g}, // device column 5 is clipped
        {g, g, h, h, b, g, g, g}, //
        {g, g, g, g, g, g, g, g}, //
        {g, g, g, g, g, g, g, g}, //
    };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), want[y][x]) << "device pixel " << x << "," << y;
    if (const char* dir = std::getenv("VT_IMAGEKIT_SAVE_DIR"))
        vt::win32::SaveBitmapPng(bitmap, std::string(dir) + "/imagekit-draw.png");
    RECT empty{3, 3, 3, 9};
    EXPECT_EQ(image.Draw(dc, empty), 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

} // namespace
