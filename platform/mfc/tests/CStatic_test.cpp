// CStatic_test.cpp: CStatic creation with its text and default id, and the bitmap it shows.
#include "platform/mfc/CStatic.h"

#include "ControlFixture.h"
#include "platform/win32/gdi.h"

using vt::mfc::testing::ControlTest;

// Creates one static control for text and one for a bitmap, and follows who owns the bitmaps:
// SetBitmap hands back the one shown before, null at first, and the caller deletes both.
TEST_F(ControlTest, StaticIsCreatedWithItsTextAndShowsABitmapItDoesNotOwn)
{
    CStatic label;
    ASSERT_TRUE(label.Create("Project:", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(5, 5, 105, 25), &parent));
    EXPECT_EQ(ClassOf(label), "STATIC");
    // No id was passed to Create, so this is its default.
    EXPECT_EQ(label.GetDlgCtrlID(), 0xFFFF);
    CString text;
    label.GetWindowText(text);
    EXPECT_STREQ(text, "Project:");

    CStatic picture;
    ASSERT_TRUE(picture.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(5, 30, 50, 60), &parent, 20));
    HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
    HBITMAP second = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(picture.SetBitmap(first), nullptr);
    EXPECT_EQ(picture.GetBitmap(), first);
    EXPECT_EQ(picture.SetBitmap(second), first) << "the bitmap replaced goes back to the caller";
    // The window goes first, so that neither bitmap is in use when it is deleted and a successful
    // delete shows that the handle was still valid.
    picture.DestroyWindow();
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second)) << "the control did not delete the bitmap it showed";
}
