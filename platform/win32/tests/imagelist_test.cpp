// imagelist_test.cpp: images cut from a bitmap with a mask colour, drawn transparently and
// cut to a smaller rectangle.
#include "WindowFixture.h"

#include "platform/win32/imagelist.h"

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class ImageListTest : public WindowTest {};

TEST_F(ImageListTest, AMaskedImageDrawnCutToASmallerRectangle)
{
    // Two 4 x 4 images: image 1 is red with a magenta (transparent) left column.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP sheet = CreateCompatibleBitmap(screen, 8, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, sheet);
    HBRUSH blue = CreateSolidBrush(kBlue), red = CreateSolidBrush(kRed), magenta = CreateSolidBrush(kMagenta);
    RECT first{0, 0, 4, 4}, second{4, 0, 8, 4}, hole{4, 0, 5, 4};
    FillRect(mem, &first, blue);
    FillRect(mem, &second, red);
    FillRect(mem, &hole, magenta);
    SelectObject(mem, old);
    DeleteDC(mem);

    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2);
    ASSERT_EQ(ImageList_AddMasked(list, sheet, kMagenta), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    HWND w = TopLevel(0, 0, 20, 20);
    test::PumpMessages();
    HDC dc = GetDC(w);
    int saved = SaveDC(dc);
    IntersectClipRect(dc, 10, 10, 12, 13); // a 2 x 3 rectangle; the image is centred on it
    ASSERT_TRUE(ImageList_Draw(list, 1, dc, 9, 10, ILD_TRANSPARENT));
    RestoreDC(dc, saved);
    ReleaseDC(w, dc);
    struct Case {
        int x, y;
        COLORREF expected;
    } cases[] = {
        {9, 10, kWhite},  // outside the clip (the transparent column would be here anyway)
        {10, 10, kRed},   {11, 12, kRed},
        {12, 10, kWhite}, // cut off on the right
        {10, 13, kWhite}, // cut off at the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(GetWindowPixel(w, c.x, c.y), c.expected);
    }
    // Unclipped, the transparent column leaves the window's pixels alone.
    dc = GetDC(w);
    ImageList_Draw(list, 1, dc, 0, 0, ILD_NORMAL);
    ReleaseDC(w, dc);
    EXPECT_EQ(GetWindowPixel(w, 0, 0), kWhite);
    EXPECT_EQ(GetWindowPixel(w, 1, 0), kRed);
    if (HasFailure())
        SaveWindowPng(w, "failed-ImageListTest.png");

    DestroyWindow(w);
    ImageList_Destroy(list);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(sheet), static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(red),
                      static_cast<HGDIOBJ>(magenta)})
        DeleteObject(o);
}

TEST_F(ImageListTest, DrawIndirectDrawsAPartOrThroughARasterOperation)
{
    // One 4 x 4 image: left half black, right half white, the corner pixel magenta (masked).
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP sheet = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, sheet);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(mem, x, y, x == 0 && y == 0 ? kMagenta : x < 2 ? RGB(0, 0, 0) : kWhite);
    SelectObject(mem, old);
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    ASSERT_EQ(ImageList_AddMasked(list, sheet, kMagenta), 0);

    HBITMAP target = CreateBitmap(10, 10, 1, 32, nullptr);
    old = SelectObject(mem, target);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 10, 10};
    FillRect(mem, &all, blue);

    // The part (1, 1, 2 x 2) at (5, 5): black at (5, 5), white at (6, 6); nothing beyond.
    IMAGELISTDRAWPARAMS p;
    p.himl = list;
    p.hdcDst = mem;
    p.x = 5;
    p.y = 5;
    p.cx = 2;
    p.cy = 2;
    p.xBitmap = 1;
    p.yBitmap = 1;
    ASSERT_TRUE(ImageList_DrawIndirect(&p));
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 6, 6), kWhite);
    EXPECT_EQ(GetPixel(mem, 7, 7), kBlue);
    EXPECT_EQ(GetPixel(mem, 4, 5), kBlue);

    // Through PSDPxax with a red brush: black pixels take the brush, white ones keep the
    // target; the mask is not applied (the magenta corner is neither).
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(mem, red);
    IMAGELISTDRAWPARAMS rop;
    rop.himl = list;
    rop.hdcDst = mem;
    rop.fStyle = ILD_TRANSPARENT | ILD_IMAGE | ILD_ROP;
    rop.dwRop = 0x00B8074A;
    ASSERT_TRUE(ImageList_DrawIndirect(&rop));
    EXPECT_EQ(GetPixel(mem, 1, 1), kRed);
    EXPECT_EQ(GetPixel(mem, 3, 3), kBlue);
    rop.i = 1;
    EXPECT_FALSE(ImageList_DrawIndirect(&rop)) << "no such image";
    SelectObject(mem, oldBrush);

    SelectObject(mem, old);
    DeleteDC(mem);
    ImageList_Destroy(list);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(sheet), static_cast<HGDIOBJ>(target), static_cast<HGDIOBJ>(blue),
                      static_cast<HGDIOBJ>(red)})
        DeleteObject(o);
}

} // namespace
