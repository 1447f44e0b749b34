// CListBox_test.cpp: CListBox's item, search, selection and row members on a real LISTBOX,
// its texts read into a CString, and the point hit test.
#include "platform/mfc/CListBox.h"

#include "ControlFixture.h"

using vt::mfc::testing::ControlTest;

// Fills a sorted list box and takes it through reading, searching, selecting, hit testing and
// deleting. Later steps rely on the order built first: "drawing a", "Drawing B", "Drawing C", "zz
// last", sorted without regard to case.
TEST_F(ControlTest, ListBoxItemsSelectionAndRowsReachTheControl)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT, CRect(5, 5, 155, 105), &parent, 50));
    EXPECT_EQ(ClassOf(list), "LISTBOX");
    for (const char* s : {"Drawing B", "drawing a", "Drawing C"})
        list.AddString(s);
    // InsertString does not sort, and -1 means the end, so the new item gets index 3.
    EXPECT_EQ(list.InsertString(-1, "zz last"), 3);
    ASSERT_EQ(list.GetCount(), 4);

    CString text;
    list.GetText(0, text);
    EXPECT_STREQ(text, "drawing a");
    // An index past the end must empty the string, not leave the earlier text in it.
    list.GetText(9, text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(list.GetTextLen(2), 9);

    EXPECT_NE(list.SetItemData(2, 7), LB_ERR);
    EXPECT_EQ(list.GetItemData(2), 7u);
    EXPECT_EQ(list.FindStringExact(-1, "DRAWING B"), 1);
    EXPECT_EQ(list.FindString(1, "drawing"), 2) << "the search starts after the given item";
    EXPECT_EQ(list.SelectString(-1, "zz"), 3);
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);

    CRect row;
    ASSERT_NE(list.GetItemRect(1, &row), LB_ERR);
    EXPECT_EQ(row.Height(), list.GetItemHeight(1));
    // Starts as TRUE, so the check below proves that the call wrote FALSE.
    BOOL outside = TRUE;
    EXPECT_EQ(list.ItemFromPoint(row.CenterPoint(), outside), 1u);
    EXPECT_FALSE(outside);
    list.ItemFromPoint(CPoint(5, 95), outside);
    EXPECT_TRUE(outside) << "below the last item";

    EXPECT_EQ(list.DeleteString(0), 3);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}
