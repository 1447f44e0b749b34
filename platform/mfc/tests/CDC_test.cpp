// CDC_test.cpp: the device-context class and drawing objects over the GDI stand-in, and the
// rectangle value classes.
#include "platform/mfc/CDC.h"
#include "platform/mfc/CImageList.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

namespace {

TEST(CRect, ArithmeticAndNormalising)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    r.DeflateRect(2, 3);
    EXPECT_EQ(r, CRect(12, 23, 28, 57));
    r.OffsetRect(CPoint(-12, -23));
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    r.BottomRight() = CPoint(5, 5);
    EXPECT_EQ(r.Size(), CSize(5, 5));
    CRect inverted(9, 9, 1, 1);
    inverted.NormalizeRect();
    EXPECT_EQ(inverted, CRect(1, 1, 9, 9));
    EXPECT_EQ(r & inverted, CRect(1, 1, 5, 5));
    EXPECT_EQ(r | inverted, CRect(0, 0, 9, 9));
    EXPECT_TRUE((CRect(0, 0, 2, 2) & CRect(5, 5, 6, 6)).IsRectEmpty());
    EXPECT_EQ(CPoint(5, 7) - CPoint(1, 2), CSize(4, 5));
}

TEST(CDC, MemoryDcDrawsThroughItsObjectsAndGivesThemBack)
{
    size_t before = vt::win32::GdiObjectCount();
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 10, 10));
        ::ReleaseDC(nullptr, screen.Detach());
        CBitmap* oldBitmap = dc.SelectObject(&bitmap);
        ASSERT_NE(oldBitmap, nullptr);
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
        EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255)); // FillSolidRect leaves its colour behind
        dc.Draw3dRect(CRect(1, 1, 6, 6), RGB(255, 0, 0), RGB(0, 0, 255));
        struct Case {
            int x, y;
            COLORREF expected;
        } cases[] = {
            {1, 1, RGB(255, 0, 0)}, {4, 1, RGB(255, 0, 0)}, {5, 1, RGB(0, 0, 255)}, {1, 5, RGB(0, 0, 255)},
            {5, 5, RGB(0, 0, 255)}, {3, 3, RGB(255, 255, 255)}, {6, 6, RGB(255, 255, 255)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
            EXPECT_EQ(dc.GetPixel(c.x, c.y), c.expected);
        }
        CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
        CPen* oldPen = dc.SelectObject(&pen);
        dc.MoveTo(0, 9);
        dc.LineTo(3, 9);
        EXPECT_EQ(dc.GetPixel(2, 9), RGB(0, 255, 0));
        EXPECT_EQ(dc.GetPixel(3, 9), RGB(255, 255, 255));
        EXPECT_EQ(dc.SelectObject(oldPen), &pen);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(80, "Tahoma"));
        LOGFONT lf;
        font.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, -11); // 8 points at 96 dpi
        CFont* oldFont = dc.SelectObject(&font);
        EXPECT_GT(dc.GetTextExtent(CString("Tab")).cx, 0);
        dc.SelectObject(oldFont);
        dc.SelectObject(oldBitmap);
    }
    EXPECT_EQ(vt::win32::GdiObjectCount(), before);
}

TEST(CGdiObject, FromHandleWrapsEachKindOfHandleInItsOwnClass)
{
    // A brush's description is as long as a pen's: the wrapper must still be a brush.
    HGDIOBJ region = ::CreateRectRgn(0, 0, 4, 4);
    HGDIOBJ pen = ::CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    struct Case {
        const char* name;
        HGDIOBJ handle;
        bool (*isRightClass)(CGdiObject*);
    } cases[] = {
        {"stock brush", ::GetStockObject(LTGRAY_BRUSH), [](CGdiObject* o) { return dynamic_cast<CBrush*>(o) != nullptr; }},
        {"pen", pen, [](CGdiObject* o) { return dynamic_cast<CPen*>(o) != nullptr; }},
        {"stock font", ::GetStockObject(DEFAULT_GUI_FONT), [](CGdiObject* o) { return dynamic_cast<CFont*>(o) != nullptr; }},
        {"region", region, [](CGdiObject* o) { return dynamic_cast<CRgn*>(o) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.handle, nullptr);
        CGdiObject* w = CGdiObject::FromHandle(c.handle);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(c.isRightClass(w));
        EXPECT_EQ(w->m_hObject, c.handle);
    }
    ::DeleteObject(pen);
    ::DeleteObject(region);
}

TEST(CImageList, ImagesFromABitmapWithAMaskColour)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap sheet;
    ASSERT_TRUE(sheet.CreateBitmap(40, 20, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&sheet);
    dc.FillSolidRect(0, 0, 40, 20, RGB(255, 0, 255));
    dc.FillSolidRect(25, 5, 5, 5, RGB(0, 128, 0));
    dc.SelectObject(old);
    CImageList images;
    ASSERT_TRUE(images.Create(20, 20, ILC_COLOR24 | ILC_MASK, 2, 20));
    EXPECT_EQ(images.Add(&sheet, RGB(255, 0, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);

    CBitmap target;
    ASSERT_TRUE(target.CreateBitmap(20, 20, 1, 32, nullptr));
    old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    images.Draw(&dc, 1, CPoint(0, 0), ILD_TRANSPARENT);
    EXPECT_EQ(dc.GetPixel(6, 6), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255)); // the mask colour left the white alone
    dc.SelectObject(old);
}

} // namespace
