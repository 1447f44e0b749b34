// imagelist_drag_test.cpp: the drag image shown over a locked window, the pixels under it put
// back as it moves, hides and ends.
#include "WindowFixture.h"

#include "platform/win32/imagelist.h"

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

class ImageListDragTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        top = TopLevel(0, 0, 100, 80);
        HDC dc = GetDC(top);
        RECT all{0, 0, 100, 80};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(top, dc);
        std::vector<uint32_t> bits(8 * 8, 0xC00000); // red, opaque
        HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, bits.data());
        list = ImageList_Create(8, 8, ILC_MASK, 1, 1);
        ImageList_AddMasked(list, bitmap, RGB(255, 255, 255));
        DeleteObject(bitmap);
    }
    void TearDown() override
    {
        ImageList_EndDrag();
        ImageList_Destroy(list);
        DestroyWindow(top);
        WindowTest::TearDown();
    }
    bool Red(int x, int y) { return GetWindowPixel(top, x, y) == RGB(0xC0, 0, 0); }

    HWND top = nullptr;
    HIMAGELIST list = nullptr;
};

TEST_F(ImageListDragTest, TheImageFollowsItsHotSpotAndLeavesTheWindowAsItWas)
{
    const size_t objects = GdiObjectCount();
    EXPECT_FALSE(ImageList_DragMove(5, 5)); // no drag yet
    EXPECT_FALSE(ImageList_BeginDrag(list, 1, 0, 0));
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 2, 3));
    EXPECT_FALSE(Red(18, 17)); // begun, not shown
    ASSERT_TRUE(ImageList_DragEnter(top, 20, 20));
    EXPECT_TRUE(Red(18, 17));
    EXPECT_TRUE(Red(25, 24));
    EXPECT_FALSE(Red(26, 25));
    POINT at, hot;
    EXPECT_EQ(ImageList_GetDragImage(&at, &hot), list);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(hot.y, 3);

    struct Step {
        const char* id;
        int kind; // 0 move, 1 hide, 2 show, 3 leave
        int x, y;
        POINT redAt;   // a pixel that must be red (x < 0: none)
        POINT whiteAt; // a pixel that must be white again
    };
    const Step steps[] = {
        {"move", 0, 40, 40, {38, 37}, {18, 17}},
        {"hide", 1, 0, 0, {-1, -1}, {38, 37}},
        {"move while hidden draws nothing", 0, 60, 50, {-1, -1}, {58, 47}},
        {"show again where it was moved", 2, 0, 0, {58, 47}, {38, 37}},
        {"leave", 3, 0, 0, {-1, -1}, {58, 47}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        if (s.kind == 0)
            EXPECT_TRUE(ImageList_DragMove(s.x, s.y));
        else if (s.kind == 3)
            EXPECT_TRUE(ImageList_DragLeave(top));
        else
            EXPECT_TRUE(ImageList_DragShowNolock(s.kind == 2));
        if (s.redAt.x >= 0) {
            EXPECT_TRUE(Red(s.redAt.x, s.redAt.y));
        }
        EXPECT_EQ(GetWindowPixel(top, s.whiteAt.x, s.whiteAt.y), RGB(255, 255, 255));
    }
    // A new drag ends the old one; ending puts the pixels back and forgets the image.
    ASSERT_TRUE(ImageList_DragEnter(top, 10, 10));
    EXPECT_TRUE(Red(8, 7));
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 0, 0));
    EXPECT_FALSE(Red(8, 7));
    ImageList_DragEnter(top, 70, 60);
    ImageList_EndDrag();
    EXPECT_FALSE(Red(70, 60));
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_FALSE(ImageList_DragShowNolock(TRUE));
    EXPECT_EQ(GdiObjectCount(), objects);
    EXPECT_TRUE(ImageList_SetDragCursorImage(list, 0, 0, 0));
    EXPECT_FALSE(ImageList_SetDragCursorImage(list, 3, 0, 0));
}

} // namespace
