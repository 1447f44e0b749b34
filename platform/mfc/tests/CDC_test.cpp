// CDC_test.cpp: the device-context class and drawing objects over the GDI stand-in, and the
// rectangle value classes.
#include "platform/mfc/CDC.h"
#include "platform/mfc/CImageList.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

namespace {

// Covers rectangle arithmetic, drawing through a memory DC, the wrappers FromHandle gives for raw
// GDI handles, and image lists with a mask colour. The drawing tests select a bitmap into a memory
// DC, paint, read pixels back and select the old object again before the locals are destroyed.
// Several tests compare an object or wrapper count taken before the work with one taken after it,
// because something left behind shows only as a higher count.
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
    // BottomRight gives a reference into the rectangle, so the assignment changes r itself.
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
    // Compared again after the inner scope has closed, when the destructors of the DC, bitmap, pen
    // and font have run.
    size_t before = vt::win32::GdiObjectCount();
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        // Made to match the screen and not the new memory DC: on Windows a fresh memory DC holds a
        // monochrome bitmap, and a bitmap compatible with it would have no colours to test.
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 10, 10));
        ::ReleaseDC(nullptr, screen.Detach());
        CBitmap* oldBitmap = dc.SelectObject(&bitmap);
        ASSERT_NE(oldBitmap, nullptr);
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
        EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255)); // FillSolidRect leaves its colour behind
        // Right and bottom are exclusive, so the frame covers pixels 1 to 5. The first colour
        // takes the top and left edges but stops at 4; the second takes the whole right column and
        // bottom row, corners (5,1) and (1,5) included.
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
        // LineTo leaves out its end point: from (0,9) to (3,9) it paints x 0, 1 and 2.
        EXPECT_EQ(dc.GetPixel(3, 9), RGB(255, 255, 255));
        // Selecting returns the object that was replaced. It also frees the local pen from the DC
        // before the pen's destructor deletes it.
        EXPECT_EQ(dc.SelectObject(oldPen), &pen);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(80, "Tahoma"));
        LOGFONT lf;
        font.GetLogFont(&lf);
        // 8 * 96 / 72 is 10.67, rounded to 11; the minus sign asks for character height instead of
        // cell height.
        EXPECT_EQ(lf.lfHeight, -11); // 8 points at 96 dpi
        CFont* oldFont = dc.SelectObject(&font);
        EXPECT_GT(dc.GetTextExtent(CString("Tab")).cx, 0);
        dc.SelectObject(oldFont);
        // Locals are destroyed in reverse order, so the bitmap goes before the DC and must no
        // longer be selected by then.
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
        // Each test uses dynamic_cast, which looks at the wrapper's run-time class and gives null
        // when FromHandle chose another one.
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

TEST(CGdiObject, AWrapperGoesWithItsHandle)
{
    // Each kind of object, wrapped and destroyed by a caller that never owned a CGdiObject.
    struct Case {
        const char* name;
        HGDIOBJ (*make)();
    } cases[] = {
        {"pen", [] { return static_cast<HGDIOBJ>(::CreatePen(PS_SOLID, 1, RGB(1, 2, 3))); }},
        {"brush", [] { return static_cast<HGDIOBJ>(::CreateSolidBrush(RGB(4, 5, 6))); }},
        {"bitmap", [] { return static_cast<HGDIOBJ>(::CreateBitmap(4, 4, 1, 32, nullptr)); }},
        {"region", [] { return static_cast<HGDIOBJ>(::CreateRectRgn(0, 0, 4, 4)); }},
    };
    const size_t before = CGdiObject::WrapperCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeating the round makes a leak of one wrapper per handle show as 200 above the
        // starting count.
        for (int i = 0; i < 200; ++i) {
            HGDIOBJ h = c.make();
            ASSERT_NE(CGdiObject::FromHandle(h), nullptr);
            ASSERT_TRUE(::DeleteObject(h));
        }
        EXPECT_EQ(CGdiObject::WrapperCount(), before);
    }

    // A memory DC's own bitmap, handed back by the first selection, goes with the DC.
    for (int i = 0; i < 200; ++i) {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, nullptr));
        CBitmap* old = dc.SelectObject(&bitmap);
        ASSERT_NE(old, nullptr);
        dc.SelectObject(old);
    }
    EXPECT_EQ(CGdiObject::WrapperCount(), before);

    // A handle whose address the allocator may hand out again gets a fresh wrapper each time.
    for (int i = 0; i < 200; ++i) {
        HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
        LOGFONT lf{};
        ::GetObject(font, sizeof lf, &lf);
        HGDIOBJ first = ::CreateFontIndirect(&lf);
        ASSERT_NE(dynamic_cast<CFont*>(CGdiObject::FromHandle(first)), nullptr);
        ::DeleteObject(first);
        HGDIOBJ second = ::CreateFontIndirect(&lf);
        EXPECT_NE(dynamic_cast<CFont*>(CGdiObject::FromHandle(second)), nullptr);
        ::DeleteObject(second);
    }
    EXPECT_EQ(CGdiObject::WrapperCount(), before);
}

TEST(CGdiObject, AnOwnerWhoseHandleIsDestroyedElsewhereForgetsIt)
{
    auto* brush = new CBrush(RGB(9, 9, 9));
    HGDIOBJ h = brush->m_hObject;
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(::DeleteObject(h));
    // Deleting the raw handle clears the owner's member, so deleting the brush below has no handle
    // left to destroy.
    EXPECT_EQ(brush->m_hObject, nullptr);
    // A pen that may now sit at the brush's old address survives the brush's destruction.
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    CGdiObject* wrapper = CGdiObject::FromHandle(pen);
    EXPECT_NE(dynamic_cast<CPen*>(wrapper), nullptr);
    delete brush;
    EXPECT_EQ(::GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    ::DeleteObject(pen);
}

TEST(CImageList, ImagesFromABitmapWithAMaskColour)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap sheet;
    ASSERT_TRUE(sheet.CreateBitmap(40, 20, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&sheet);
    dc.FillSolidRect(0, 0, 40, 20, RGB(255, 0, 255));
    // The green square covers x 25 to 29 and y 5 to 9 of the sheet. The second 20-pixel image
    // starts at x 20, so within it the square covers 5 to 9 both ways, which is why pixel (6,6) is
    // read below.
    dc.FillSolidRect(25, 5, 5, 5, RGB(0, 128, 0));
    // On Windows a bitmap can be selected into only one DC at a time, so the sheet is released
    // before the image list reads it.
    dc.SelectObject(old);
    CImageList images;
    ASSERT_TRUE(images.Create(20, 20, ILC_COLOR24 | ILC_MASK, 2, 20));
    // Add answers the index of the first new image; the 40-pixel sheet holds 40 / 20 = 2 of them.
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
