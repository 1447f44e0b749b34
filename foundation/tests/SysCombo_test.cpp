// SysCombo_test.cpp: combo boxes filled from text lists and selected by item data, on the real
// COMBOBOX control.
#include "foundation/SysCombo.h"

#include "ComboWindow.h"
#include "foundation/CRLkupList.h"
#include "platform/mfc/CComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vt::testing::Combo;

// Fills real combo boxes from null-terminated arrays of texts and checks that each entry carries
// the index its text had in the array, so that an entry can be found by that number whatever the
// sort order. The first test uses the Combo helper window directly, unsorted and with CBS_SORT,
// and then with an empty list. The second attaches a CComboBox to such a window, runs the same
// functions and a CRLkupList through it, and detaches it at the end so that the window belongs to
// the helper alone again.
TEST(SysCombo, FillsFromAListWithTheTextsIndexesAsData)
{
    struct Case {
        const char* id;
        DWORD style;
        std::vector<std::string> texts; // in the combo box's order
        // data[i] is the array index of the text shown at position i: sorted, "Delta" moves to
        // position 2 but keeps index 0, hence {1, 2, 0}.
        std::vector<DWORD_PTR> data;
    } cases[] = {
        {"in order", 0, {"Delta", "Alpha", "Charlie"}, {0, 1, 2}},
        {"sorted", CBS_SORT, {"Alpha", "Charlie", "Delta"}, {1, 2, 0}},
    };
    const char* const items[] = {"Delta", "Alpha", "Charlie", nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Combo combo(c.style);
        ASSERT_NE(combo.h, nullptr);
        // An entry from before the fill: the count of 3 below holds only if filling empties the
        // box first instead of appending.
        combo.AddString("stale");
        EXPECT_EQ(FillComboFromList(&combo, items), 3);
        ASSERT_EQ(combo.GetCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(combo.Text(i), c.texts[static_cast<size_t>(i)]);
            EXPECT_EQ(combo.GetItemData(i), c.data[static_cast<size_t>(i)]);
        }
        // Selection by data finds "Delta" (data 0) wherever the sort put it.
        int at = SelectComboByItemData(&combo, 0);
        EXPECT_EQ(combo.Text(at), "Delta");
        EXPECT_EQ(combo.GetCurSel(), at);
        // No entry has data 7. The search must not pass its -1 on to the control, because setting
        // the current selection to -1 clears it.
        EXPECT_EQ(SelectComboByItemData(&combo, 7), -1);
        EXPECT_EQ(combo.GetCurSel(), at) << "selection unchanged";
    }
    const char* const none[] = {nullptr};
    Combo empty;
    EXPECT_EQ(FillComboFromList(&empty, none), 0);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(SysCombo, WorksThroughCComboBox)
{
    Combo window(CBS_SORT);
    CComboBox combo;
    ASSERT_TRUE(combo.Attach(window.h));
    const char* const items[] = {"b", "a", nullptr};
    EXPECT_EQ(FillComboFromList(&combo, items), 2);
    EXPECT_EQ(SelectComboByItemData(&combo, 0), 1); // "b" sorts second
    CRLkupList list;
    list.Add("Q", "Quartz");
    list.FillCombo(&combo);
    EXPECT_EQ(list.SelectComboAbbrv(&combo, "Q"), 1);
    CString abbrv;
    EXPECT_EQ(list.GetComboSelAbbrv(&combo, abbrv), 1);
    EXPECT_STREQ(abbrv, "Q");
    combo.Detach();
}
