// gdi_alpha_test.cpp: premultiplied pixels stretched into window, memory and printer-page DCs
// through the window origin and the clip, blended over the target; smooth and nearest
// sampling; refused calls draw nothing.
#include "WindowFixture.h"

#include "platform/win32/gdi_impl.h"

#include <climits>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

constexpr COLORREF kGrey = RGB(100, 100, 100);
// 50 % white over the grey: 128 + 100 * 127 / 255, rounded.
constexpr COLORREF kHalf = RGB(178, 178, 178);

// The 2 x 2 picture of the tests: opaque red, transparent / half-transparent white, opaque blue.
constexpr uint32_t kTwoByTwo[4] = {0xFFFF0000u, 0x00000000u, 0x80808080u, 0xFF0000FFu};

char Letter(COLORREF c)
{
    if (c == kGrey)
        return 'g';
    if (c == RGB(255, 0, 0))
        return 'r';
    if (c == RGB(0, 0, 255))
        return 'b';
    if (c == kHalf)
        return 'h';
    return '?';
}

// The top-left device pixels of a DC as letters, read with no origin and no clip.
std::vector<std::string> Picture(HDC dc, int cx, int cy)
{
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    std::vector<std::string> rows;
    for (int y = 0; y < cy; ++y) {
        std::string row;
        for (int x = 0; x < cx; ++x)
            row += Letter(GetPixel(dc, x, y));
        rows.push_back(row);
    }
    return rows;
}

void FillGrey(HDC dc, int cx, int cy)
{
    HBRUSH grey = CreateSolidBrush(kGrey);
    RECT all{0, 0, cx, cy};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
}

class GdiAlphaTest : public WindowTest {};

TEST_F(GdiAlphaTest, TwoByTwoLandsThroughOriginAndClipOnEveryKindOfDc)
{
    enum Kind { kMemory, kWindow, kPage };
    struct Case {
        const char* name;
        Kind kind;
    } cases[] = {{"memory DC", kMemory}, {"child window DC", kWindow}, {"printer page DC", kPage}};
    // Logical (10, 10) is the device corner; the picture goes to logical (12, 11) at 4 x 4,
    // that is device (2, 1) to (6, 5), and the clip leaves out device column 5.
    const std::vector<std::string> expected = {
        "gggggggg", //
        "ggrrgggg", //
        "ggrrgggg", //
        "gghhbggg", //
        "gghhbggg", //
        "gggggggg", //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = nullptr;
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        if (c.kind == kMemory) {
            HDC screen = GetDC(nullptr);
            dc = CreateCompatibleDC(screen);
            bitmap = CreateCompatibleBitmap(screen, 8, 6);
            ReleaseDC(nullptr, screen);
            old = SelectObject(dc, bitmap);
        } else if (c.kind == kWindow) {
            top = TopLevel(0, 0, 30, 30);
            HWND child = Child(top, 1, 7, 3, 8, 6);
            test::PumpMessages();
            dc = GetDC(child);
        } else {
            dc = vt::win32::detail::CreatePageDC(8, 6, 300);
        }
        ASSERT_NE(dc, nullptr);
        FillGrey(dc, 8, 6);
        SetWindowOrgEx(dc, 10, 10, nullptr);
        IntersectClipRect(dc, 12, 11, 15, 15);
        EXPECT_TRUE(StretchPremultipliedPixels(dc, 12, 11, 4, 4, kTwoByTwo, 2, 2, 2));
        EXPECT_EQ(Picture(dc, 8, 6), expected);
        if (c.kind == kMemory) {
            if (HasFailure())
                SaveBitmapPng(bitmap, "failed-GdiAlphaTest-memory.png");
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        } else if (c.kind == kWindow) {
            EXPECT_EQ(GetWindowPixel(top, 7 + 2, 3 + 1), RGB(255, 0, 0)) << "the child's offset in its top-level window";
            EXPECT_EQ(GetWindowPixel(top, 6, 3), RGB(255, 255, 255)) << "outside the child";
            ReleaseDC(GetDlgItem(top, 1), dc);
            DestroyWindow(top);
        } else {
            DeleteDC(dc);
        }
    }
}

// A 4 x 4 checker of black and white pixels shrunk to 2 x 2: the nearest pixels are all
// black or all white, the smooth average a middle grey. A uniform half-transparent picture blends the same way
// in both modes and stays inside its rectangle.
TEST_F(GdiAlphaTest, StretchModePicksNearestOrAveragedPixels)
{
    std::vector<uint32_t> checker(16), half(9, 0x80808080u);
    for (int i = 0; i < 16; ++i)
        checker[static_cast<size_t>(i)] = ((i % 4 + i / 4) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    struct Case {
        const char* name;
        int mode;
        const std::vector<uint32_t>& pixels;
        int side;
        int lowest, highest; // of the red channel inside the rectangle
    } cases[] = {
        {"checker, nearest", COLORONCOLOR, checker, 4, 0, 255},
        {"checker, halftone", HALFTONE, checker, 4, 100, 155},
        {"half white, nearest", COLORONCOLOR, half, 3, 178, 178},
        {"half white, halftone", HALFTONE, half, 3, 177, 179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 6, 6);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        FillGrey(dc, 6, 6);
        SetStretchBltMode(dc, c.mode);
        ASSERT_TRUE(StretchPremultipliedPixels(dc, 2, 2, 2, 2, c.pixels.data(), c.side, c.side, c.side));
        int lowest = 255, highest = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                COLORREF p = GetPixel(dc, x, y);
                bool inside = x >= 2 && x < 4 && y >= 2 && y < 4;
                if (!inside) {
                    EXPECT_EQ(p, kGrey) << x << "," << y;
                    continue;
                }
                EXPECT_TRUE(GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p)) << x << "," << y;
                lowest = std::min<int>(lowest, GetRValue(p));
                highest = std::max<int>(highest, GetRValue(p));
            }
        EXPECT_GE(lowest, c.lowest);
        EXPECT_LE(highest, c.highest);
        if (c.mode == COLORONCOLOR && c.side == 4) { // the nearest pixels: all of one colour
            EXPECT_TRUE(lowest == highest && (lowest == 0 || lowest == 255)) << lowest << " to " << highest;
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

TEST_F(GdiAlphaTest, RefusedCallsDrawNothing)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillGrey(dc, 4, 4);
    uint32_t red = 0xFFFF0000u;
    struct Case {
        const char* name;
        HDC dc;
        int x, y, cx, cy;
        const uint32_t* pixels;
        int pw, ph, stride;
        BOOL result;
    } cases[] = {
        {"no DC", nullptr, 0, 0, 4, 4, &red, 1, 1, 1, FALSE},
        {"no pixels", dc, 0, 0, 4, 4, nullptr, 1, 1, 1, FALSE},
        {"zero width", dc, 0, 0, 0, 4, &red, 1, 1, 1, FALSE},
        {"negative height", dc, 0, 4, 4, -4, &red, 1, 1, 1, FALSE},
        {"no source pixels", dc, 0, 0, 4, 4, &red, 0, 1, 1, FALSE},
        {"stride below width", dc, 0, 0, 4, 4, &red, 1, 1, 0, FALSE},
        {"rectangle past the coordinate range", dc, INT_MAX - 1, 0, 4, 4, &red, 1, 1, 1, FALSE},
        {"rectangle outside the clip", dc, 10, 10, 4, 4, &red, 1, 1, 1, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StretchPremultipliedPixels(c.dc, c.x, c.y, c.cx, c.cy, c.pixels, c.pw, c.ph, c.stride), c.result);
        EXPECT_EQ(Picture(dc, 4, 4), std::vector<std::string>(4, "gggg"));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

} // namespace
