// icon_test.cpp: icons loaded from the PNG files of a module's ICON entries, one handle per
// entry, refused entries with their errors, and DrawIcon/DrawIconEx blending the file's own
// pixels (written by the test's PNG writer) over a memory DC.
#include "WindowFixture.h"

#include "platform/win32/ctl_static.h"
#include "platform/win32/dialog.h"
#include "platform/win32/error.h"
#include "platform/win32/icon.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <fstream>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// A PNG file of 8-bit RGBA (colour type 6) or RGB (colour type 2) pixels, written with stored
// deflate blocks, so that the icon reader is checked against bytes it did not write.
class PngWriter {
public:
    // Expects width * height pixels as 0xAARRGGBB, row by row from the top. The rows are gathered
    // uncompressed, each behind its filter byte, then wrapped into the three chunks a minimal PNG
    // needs. The 3 x 2 image with alpha gives 2 * (1 + 3 * 4) = 26 raw bytes. Without alpha the
    // top byte of a pixel is dropped.
    static std::string Encode(int width, int height, const std::vector<uint32_t>& argb, bool alpha)
    {
        std::string raw;
        for (int y = 0; y < height; ++y) {
            raw += '\0'; // no filter
            for (int x = 0; x < width; ++x) {
                uint32_t p = argb[static_cast<size_t>(y * width + x)];
                // The casts keep the low eight bits, so 0x80FFFFFF is written as FF FF FF 80:
                // colour first, alpha last.
                raw += static_cast<char>(p >> 16);
                raw += static_cast<char>(p >> 8);
                raw += static_cast<char>(p);
                if (alpha)
                    raw += static_cast<char>(p >> 24);
            }
        }
        std::string ihdr = Be32(static_cast<uint32_t>(width)) + Be32(static_cast<uint32_t>(height));
        // Bit depth 8 and the colour type, then zeros for compression, filter method and no
        // interlacing. With the two sizes this makes the 13 bytes an IHDR must have.
        ihdr += std::string{8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
        std::string png("\x89PNG\r\n\x1a\n", 8);
        png += Chunk("IHDR", ihdr) + Chunk("IDAT", Zlib(raw)) + Chunk("IEND", "");
        return png;
    }

private:
    // PNG chunks and the zlib trailer store numbers with the highest byte first, whatever the
    // machine's own order: 3 becomes 00 00 00 03.
    static std::string Be32(uint32_t v)
    {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    }
    // The CRC-32 that PNG uses, computed bit by bit without a table; the register starts inverted
    // and is inverted again at the end.
    static uint32_t Crc(const std::string& bytes)
    {
        uint32_t c = 0xFFFFFFFFu;
        // Reading the bytes as unsigned keeps values from 0x80 up from being sign-extended into
        // the upper bits of c.
        for (unsigned char b : bytes) {
            c ^= b;
            // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
            // polynomial is applied just when a 1 is shifted out.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    }
    static std::string Chunk(const std::string& type, const std::string& data)
    {
        // The length counts the data alone, while the checksum covers type and data. An empty IEND
        // therefore still has a length of 0 and a checksum.
        return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc(type + data));
    }
    // One stored block (the test's images are far below its 65535-byte limit).
    static std::string Zlib(const std::string& raw)
    {
        // Adler-32 over the uncompressed bytes: a is 1 plus their sum, b the sum of the successive
        // values of a, both modulo 65521.
        uint32_t a = 1, b = 0;
        for (unsigned char c : raw) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        const auto n = static_cast<uint16_t>(raw.size());
        // Two bytes of zlib header, then the block header: the final block, stored without
        // compression.
        std::string z{0x78, 0x01, 0x01};
        // The length goes in low byte first, followed by its complement, which a reader compares.
        // For 26 bytes this is 1A 00 E5 FF.
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        return z + raw + Be32((b << 16) | a);
    }
};

// Differs from black, white and the icon's colours, so an untouched pixel can be told from one
// that was drawn.
constexpr COLORREF kGrey = RGB(100, 100, 100);
// The 3 x 2 icon, not premultiplied, as a PNG holds it: opaque red, transparent, half-transparent
// white; opaque blue, opaque green, transparent.
const std::vector<uint32_t> kIcon = {0xFFFF0000u, 0x00000000u, 0x80FFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0x00123456u};

// Turns a pixel into one character so that whole pictures compare as strings. The match is exact:
// a blend that is off by one in a channel yields '?' and fails the comparison.
char Letter(COLORREF c)
{
    switch (c) {
    case kGrey: return 'g';
    case RGB(255, 0, 0): return 'r';
    case RGB(0, 0, 255): return 'b';
    case RGB(0, 255, 0): return 'G';
    case RGB(178, 178, 178): return 'h'; // 50 % white over the grey: 128 + 100 * 127 / 255
    case RGB(128, 128, 128): return 'H'; // 50 % white over black
    case RGB(0, 0, 0): return 'k';
    case RGB(255, 255, 255): return 'w';
    case RGB(255, 255, 0): return 'y';
    default: return '?';
    }
}

// Gives each test a directory of image files, a module whose entries name them, and a small memory
// DC to draw into. The module holds good and bad entries side by side, so the tests can ask for
// both.
class IconTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Write("icon.png", PngWriter::Encode(3, 2, kIcon, true));
        Write("opaque.png", PngWriter::Encode(2, 1, {0xFF0000FFu, 0xFFFF0000u}, false));
        // Has the right signature but no chunks, so checking the first eight bytes is not enough
        // to refuse it.
        Write("broken.png", "\x89PNG\r\n\x1a\n but nothing more");
        std::string error;
        // The module must load although one image is damaged and another was not written; those
        // faults are expected later, from LoadIcon.
        m_module = LoadResourceModuleFromText("#define IDI_MAIN 101\n"
                                              "IDI_MAIN ICON \"icon.png\"\n"
                                              "2 ICON DISCARDABLE \"opaque.png\"\n"
                                              "3 ICON \"broken.png\"\n"
                                              "4 ICON \"missing.png\"\n"
                                              "5 BITMAP \"icon.png\"\n",
                                              "icons.rc", m_dir.path(), &error);
        ASSERT_NE(m_module, nullptr) << error;
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        // Room for the icon stretched to 6 x 4 at (1, 1), with a one-pixel border that shows any
        // drawing outside it.
        m_bitmap = CreateCompatibleBitmap(screen, 8, 6);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    void TearDown() override
    {
        // The picture has to be saved while the bitmap still exists.
        if (HasFailure())
            SaveBitmapPng(m_bitmap, "failed-IconTest.png");
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
        // Null when loading failed or when a test has already freed the module.
        if (m_module)
            FreeResourceModule(m_module);
        WindowTest::TearDown();
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps line-end bytes in the PNG signature unchanged. The temporary stream
        // closes at the end of the statement, so the file is complete before the module is loaded.
        std::ofstream(m_dir.path() + "/" + name, std::ios::binary) << bytes;
    }
    // The DC's 8 x 6 pixels as letters, after filling it with `fill`.
    void Fill(COLORREF fill)
    {
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all{0, 0, 8, 6};
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    // Returns six strings of eight letters, top row first, laid out as the expected pictures are
    // in the tests.
    std::vector<std::string> Picture()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < 6; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x)
                row += Letter(GetPixel(m_dc, x, y));
            rows.push_back(row);
        }
        return rows;
    }

    vt::testing::TempDir m_dir;
    HINSTANCE m_module = nullptr;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    // The bitmap the DC came with, kept so that TearDown can select it again.
    HGDIOBJ m_old = nullptr;
};

TEST_F(IconTest, LoadIconFindsTheModulesIconEntriesOrSaysWhyNot)
{
    struct Case {
        const char* id;
        HINSTANCE module;
        LPCSTR name;
        bool loads;
        DWORD lastError;
    };
    // The define makes IDI_MAIN the number 101, so the entry has no name and asking for the string
    // "IDI_MAIN" fails. The bitmap entry 5 names a good PNG, so its refusal depends on the entry's
    // type and not on the file.
    const Case cases[] = {
        {"by number", m_module, MAKEINTRESOURCE(101), true, 0},
        {"by \"#number\"", m_module, "#101", true, 0},
        {"an image without transparency", m_module, MAKEINTRESOURCE(2), true, 0},
        {"not a PNG", m_module, MAKEINTRESOURCE(3), false, ERROR_INVALID_DATA},
        {"file not there", m_module, MAKEINTRESOURCE(4), false, ERROR_FILE_NOT_FOUND},
        {"a bitmap, not an icon", m_module, MAKEINTRESOURCE(5), false, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"by a name the module lacks", m_module, "IDI_MAIN", false, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a system icon", nullptr, MAKEINTRESOURCE(32515), false, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a module not loaded", reinterpret_cast<HINSTANCE>(0x77), MAKEINTRESOURCE(101), false, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Clears the error of the previous case, which could otherwise pass for this one's.
        SetLastError(0);
        HICON icon = LoadIcon(c.module, c.name);
        EXPECT_EQ(icon != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.lastError));
        }
    }
    // One shared handle per entry, whichever way it is named; destroying it frees nothing.
    HICON icon = LoadIcon(m_module, MAKEINTRESOURCE(101));
    EXPECT_EQ(LoadIcon(m_module, "#101"), icon);
    EXPECT_NE(LoadIcon(m_module, MAKEINTRESOURCE(2)), icon);
    EXPECT_TRUE(DestroyIcon(icon));
    // The same handle must come back after DestroyIcon, since the module and not the caller owns
    // it.
    EXPECT_EQ(LoadIcon(m_module, MAKEINTRESOURCE(101)), icon);
}

TEST_F(IconTest, DrawIconExBlendsTheFilesPixelsInEachMode)
{
    HICON icon = LoadIcon(m_module, MAKEINTRESOURCE(101));
    ASSERT_NE(icon, nullptr);
    struct Case {
        const char* id;
        COLORREF fill;
        // Zero means the icon's own 3 x 2 size here, because DI_DEFAULTSIZE is not among the
        // flags.
        int cx, cy;
        HBRUSH brush;
        UINT flags;
        std::vector<std::string> picture;
    };
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // The icon's corner is at (1, 1), so its first row starts at the second letter of the second
    // string. Normal drawing gives r, untouched g, and h for the blend. The image alone replaces
    // the target: transparent becomes black and half-transparent white becomes 128 grey. The mask
    // alone is white only where alpha is 0, so the half-transparent pixel counts as black. With
    // the brush, transparent pixels show yellow, and the blend over it has no letter, hence '?'.
    const Case cases[] = {
        {"normal, own size", kGrey, 0, 0, nullptr, DI_NORMAL, {"gggggggg", "grghgggg", "gbGggggg", "gggggggg", "gggggggg", "gggggggg"}},
        {"stretched twice", kGrey, 6, 4, nullptr, DI_NORMAL,
         {"gggggggg", "grrgghhg", "grrgghhg", "gbbGGggg", "gbbGGggg", "gggggggg"}},
        {"image without its mask", kGrey, 0, 0, nullptr, DI_IMAGE, {"gggggggg", "grkHgggg", "gbGkgggg", "gggggggg", "gggggggg", "gggggggg"}},
        {"mask alone", kGrey, 0, 0, nullptr, DI_MASK, {"gggggggg", "gkwkgggg", "gkkwgggg", "gggggggg", "gggggggg", "gggggggg"}},
        {"flicker-free brush first", kGrey, 0, 0, yellow, DI_NORMAL, {"gggggggg", "gry?gggg", "gbGygggg", "gggggggg", "gggggggg", "gggggggg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Removes the previous case's drawing, which would show through the transparent pixels.
        Fill(c.fill);
        EXPECT_TRUE(DrawIconEx(m_dc, 1, 1, icon, c.cx, c.cy, 0, c.brush, c.flags));
        EXPECT_EQ(Picture(), c.picture);
    }
    // Half-transparent white over the yellow the brush left.
    Fill(kGrey);
    DrawIconEx(m_dc, 1, 1, icon, 0, 0, 0, yellow, DI_NORMAL);
    // Red and green stay at 128 + 255 * 127 / 255 = 255; blue has nothing below it and stays at
    // 128.
    EXPECT_EQ(GetPixel(m_dc, 3, 1), RGB(255, 255, 128));
    DeleteObject(yellow);
}

TEST_F(IconTest, DrawIconUsesTheSystemIconSize)
{
    HICON icon = LoadIcon(m_module, MAKEINTRESOURCE(2)); // 2 x 1: blue, red
    ASSERT_NE(icon, nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP big = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, big);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, white);
    EXPECT_TRUE(DrawIcon(dc, 2, 3, icon));
    // The 2 x 1 image is stretched to a square of this size. At 32, columns 2 to 17 are blue, 18
    // to 33 red, and column 34 is white again. The 40 x 40 bitmap leaves room to test one pixel
    // past the right and bottom edges.
    const int size = GetSystemMetrics(SM_CXICON);
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2 + size / 2 - 1, 3 + size - 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2 + size / 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2 + size - 1, 3 + size - 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2 + size, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 2, 3 + size), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(big);
}

// A standard cursor is accepted as a handle but leaves the target alone, whereas a bad handle or
// bad flags fail with an error. In both situations the picture must stay plain grey.
TEST_F(IconTest, CursorsDrawNothingAndOtherHandlesAreRefused)
{
    HICON icon = LoadIcon(m_module, MAKEINTRESOURCE(101));
    ASSERT_NE(icon, nullptr);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    struct Case {
        const char* id;
        HICON handle;
        UINT flags;
        BOOL result;
        DWORD lastError;
    };
    // Its address serves as a handle that is not null but belongs to no icon.
    int notAnIcon = 0;
    const Case cases[] = {
        {"a standard cursor", arrow, DI_NORMAL, TRUE, 0},
        {"no handle", nullptr, DI_NORMAL, FALSE, ERROR_INVALID_CURSOR_HANDLE},
        {"not an icon", reinterpret_cast<HICON>(&notAnIcon), DI_NORMAL, FALSE, ERROR_INVALID_CURSOR_HANDLE},
        {"neither image nor mask", icon, DI_COMPAT, FALSE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Fill(kGrey);
        SetLastError(0);
        EXPECT_EQ(DrawIconEx(m_dc, 1, 1, c.handle, 0, 0, 0, nullptr, c.flags), c.result);
        // Checked for the cursor as well: success must leave the cleared error at 0.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.lastError));
        EXPECT_EQ(Picture(), std::vector<std::string>(6, "gggggggg"));
    }
    EXPECT_TRUE(DestroyIcon(arrow));
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(&notAnIcon)));
    // The module's icons go with it.
    ASSERT_TRUE(FreeResourceModule(m_module));
    // Stops TearDown from freeing the module a second time.
    m_module = nullptr;
    SetLastError(0);
    // The old handle value must be recognised as dead once its module is gone.
    EXPECT_FALSE(DrawIconEx(m_dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
}

TEST_F(IconTest, ATemplatesIconControlShowsTheIconItNames)
{
    // opaque.png is blue then red: in the system's 32 x 32 icon size, a blue half and a red half.
    std::string error;
    // A second module over the fixture's directory, so it uses the PNG files that SetUp wrote.
    // Control 11 names the damaged one, yet the dialog must still be created.
    HINSTANCE module = LoadResourceModuleFromText("2 ICON \"opaque.png\"\n"
                                                  "3 ICON \"broken.png\"\n"
                                                  "7 DIALOGEX 0, 0, 200, 100\n"
                                                  "STYLE WS_POPUP | WS_VISIBLE\n"
                                                  "BEGIN\n"
                                                  "    ICON 2, 10, 0, 0, 5, 5\n"
                                                  "    ICON 3, 11, 100, 0, 5, 5\n"
                                                  "    ICON 2, 12, 0, 50, 100, 50, SS_CENTERIMAGE\n"
                                                  "END\n",
                                                  "dialog.rc", m_dir.path(), &error);
    ASSERT_NE(module, nullptr) << error;
    // The dialog procedure returns FALSE for every message, which leaves them to the default
    // handling.
    HWND d = CreateDialogParam(module, MAKEINTRESOURCE(7), nullptr,
                               [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(d, nullptr);
    // The pixels read below exist only after the dialog and its controls have painted.
    test::PumpMessages();
    struct Case {
        const char* id;
        int control;
        bool shown;
        int cx, cy; // the control's size: the icon's, or the template's when no icon is shown
    } cases[] = {
        {"at the corner, the control takes the icon's size", 10, true, 32, 32},
        {"an icon that cannot be read shows nothing", 11, false, -1, -1},
        {"centred in a control that keeps its size", 12, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(d, c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(SendMessage(control, STM_GETICON, 0, 0) != 0, c.shown);
        RECT r{};
        GetClientRect(control, &r);
        // A size of -1 skips this check, as the template's size in pixels is not fixed here.
        if (c.cx > 0) {
            EXPECT_EQ(r.right, c.cx);
            EXPECT_EQ(r.bottom, c.cy);
        }
        // The comparison acts as a factor of 0 or 1, so only control 12 gets a centring offset. A
        // client width of 150 would give x = (150 - 32) / 2 = 59.
        const int x = (r.right - 32) / 2 * (c.control == 12), y = (r.bottom - 32) / 2 * (c.control == 12);
        // Columns 4 and 28 lie well inside the halves 0 to 15 and 16 to 31, clear of the colour
        // change in the middle.
        POINT left{x + 4, y + 16}, right{x + 28, y + 16};
        // The points are relative to the control, but the pixels are read from the dialog.
        MapWindowPoints(control, d, &left, 1);
        MapWindowPoints(control, d, &right, 1);
        EXPECT_EQ(GetWindowPixel(d, left.x, left.y), c.shown ? RGB(0, 0, 255) : GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(GetWindowPixel(d, right.x, right.y), c.shown ? RGB(255, 0, 0) : GetSysColor(COLOR_BTNFACE));
    }
    // The dialog goes first, because its controls show icons that are released with the module.
    DestroyWindow(d);
    FreeResourceModule(module);
}

} // namespace
