// CImageList_test.cpp: image lists cut from a BITMAP resource of the current resource module,
// with the mask colour transparent, and bitmaps loaded from such resources.
#include "platform/mfc/CImageList.h"

#include "platform/win32/gdi.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A module whose BITMAP 7 is a PNG of three 4 x 4 images (red, magenta, blue) beside it.
class ImageListTest : public ::testing::Test {
protected:
    // Draws the strip, saves it as a PNG, then loads a one-line script that names the file. The
    // order matters: the picture must be on disk before the module that refers to it is used.
    void SetUp() override
    {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        // Made from the screen's context, because a new memory context holds a monochrome bitmap
        // and one compatible with it would lose the colours.
        HBITMAP strip = ::CreateCompatibleBitmap(screen, 12, 4);
        HGDIOBJ old = ::SelectObject(memory, strip);
        const COLORREF colours[3] = {RGB(255, 0, 0), RGB(255, 0, 255), RGB(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
            // The right edge is exclusive, so image 1 covers x from 4 to 7.
            RECT r = {4 * i, 0, 4 * i + 4, 4};
            HBRUSH b = ::CreateSolidBrush(colours[i]);
            ::FillRect(memory, &r, b);
            ::DeleteObject(b);
        }
        ::SelectObject(memory, old);
        // By now the strip is no longer selected into the memory context, so it can be read and
        // then deleted.
        ASSERT_TRUE(vt::win32::SaveBitmapPng(strip, dir.file("strip.png")));
        ::DeleteObject(strip);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
        module = vt::win32::LoadResourceModuleFromText("7 BITMAP \"strip.png\"\n", "images.rc", dir.path());
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        // Restored before the module is freed, so the current handle is not left naming a freed
        // module.
        AfxSetResourceHandle(previous);
        FreeResourceModule(module);
    }
    vt::testing::TempDir dir;
    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
};

TEST_F(ImageListTest, LoadsBitmapsOfTheCurrentModule)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(7));
    BITMAP info{};
    ASSERT_TRUE(bitmap.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 12);
    EXPECT_EQ(info.bmHeight, 4);
    // An id the module lacks makes the load fail and leaves the object without a handle.
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(8));
    EXPECT_EQ(missing.m_hObject, nullptr);
}

TEST_F(ImageListTest, CutsABitmapResourceIntoMaskedImages)
{
    CImageList list;
    // The arguments after the id are the image width, the growth step and the mask colour; the
    // height comes from the bitmap. A strip 12 wide cut at 4 gives three images.
    ASSERT_TRUE(list.Create(7, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(list.GetImageCount(), 3);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP target = ::CreateCompatibleBitmap(screen, 12, 4);
    HGDIOBJ old = ::SelectObject(memory, target);
    RECT all = {0, 0, 12, 4};
    // The background is a colour that none of the images has, so a pixel showing it was left
    // undrawn.
    HBRUSH green = ::CreateSolidBrush(RGB(0, 128, 0));
    ::FillRect(memory, &all, green);
    ::DeleteObject(green);
    // Image i lands at x = 4 * i, so the pixels read at 1, 5 and 9 belong to images 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        ImageList_Draw(list, i, memory, 4 * i, 0, ILD_TRANSPARENT);
    EXPECT_EQ(::GetPixel(memory, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(memory, 5, 1), RGB(0, 128, 0)) << "the mask colour is transparent";
    EXPECT_EQ(::GetPixel(memory, 9, 1), RGB(0, 0, 255));
    ::SelectObject(memory, old);
    ::DeleteObject(target);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    CImageList none;
    // Both a missing resource and a zero width must fail.
    EXPECT_FALSE(none.Create(99, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(none.GetSafeHandle(), nullptr);
    EXPECT_FALSE(none.Create(7, 0, 4, RGB(255, 0, 255))) << "no image width";
}

} // namespace
