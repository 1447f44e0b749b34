// CComboBox_test.cpp: CComboBox's item, search, selection and drop-down members on a real
// COMBOBOX, and its texts read into a CString.
#include "platform/mfc/CComboBox.h"

#include "ControlFixture.h"

using vt::mfc::testing::ControlTest;

// Walks one sorted drop-down list through filling, reading, searching, selecting, dropping down
// and deleting, where each step relies on the contents the earlier ones left. Sorting ignores
// case, so pear, Apple and fig are held as Apple 0, fig 1 and pear 2, and the later indexes rest
// on that order.
TEST_F(ControlTest, ComboBoxItemsSelectionAndDropDownReachTheControl)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(5, 5, 155, 205), &parent, 40));
    EXPECT_EQ(ClassOf(combo), "COMBOBOX");
    for (const char* s : {"pear", "Apple", "fig"})
        combo.AddString(s);
    ASSERT_EQ(combo.GetCount(), 3);

    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {{0, "Apple"}, {1, "fig"}, {2, "pear"}, {3, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Starts non-empty so that the indexes out of range, 3 and -1, show that the text is
        // cleared and not left alone.
        CString text = "stale";
        combo.GetLBText(c.index, text);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(combo.GetLBTextLen(7), CB_ERR);

    EXPECT_NE(combo.SetItemData(1, 42), CB_ERR);
    EXPECT_EQ(combo.GetItemData(1), 42u);
    int marker = 0;
    combo.SetItemDataPtr(2, &marker);
    EXPECT_EQ(combo.GetItemDataPtr(2), &marker);

    EXPECT_EQ(combo.FindStringExact(-1, "FIG"), 1);
    EXPECT_EQ(combo.FindString(-1, "p"), 2);
    EXPECT_EQ(combo.FindString(-1, "zz"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    // The prefix matches Apple whatever the case, and a hit also moves the selection.
    EXPECT_EQ(combo.SelectString(-1, "ap"), 0);
    EXPECT_EQ(combo.GetCurSel(), 0);

    combo.ShowDropDown();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());

    // The answer is the number of items left, 3 - 1 = 2.
    EXPECT_EQ(combo.DeleteString(0), 2);
    EXPECT_EQ(combo.InsertString(0, "zebra"), 0) << "an insertion keeps its place even in a sorted box";
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}
