// tree_model_test.cpp: sorted and placed insertion, rows shown as items expand, caret and drop
// highlight through deletes, and checked handles.
#include "platform/win32/tree_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using vt::win32::TreeModel;

namespace {

// Joins the texts of the direct children with commas in sibling order, so a test can compare the
// whole order in one string. A null parent lists the top-level items, and grandchildren are left
// out.
std::string Children(const TreeModel& t, HTREEITEM parent)
{
    std::string out;
    for (HTREEITEM c = parent ? t.Child(parent) : t.Root(); c; c = t.Next(c))
        out += (out.empty() ? "" : ",") + t.Get(c)->text;
    return out;
}

} // namespace

TEST(TreeModel, InsertionPlacesItemsAmongTheirSiblings)
{
    struct Case {
        const char* id;
        std::vector<std::pair<const char*, int>> inserts; // text, 0 sort / 1 last / 2 first / 3 after the first
        const char* want;
    };
    // In the fifth row the siblings are m,a when b is sorted in; m is the first one greater than
    // b, so b goes before it although a comes later. In the sixth they are z,b,d, and c goes
    // before z. A search by halving would pass b and stop before d instead, so it may be used only
    // while the siblings are known to be in order. The last row shows that an insertion at the end
    // which keeps the order does not spoil it.
    const Case cases[] = {
        {"sorted without case, equal after", {{"b", 0}, {"C", 0}, {"a", 0}, {"B", 0}}, "a,b,B,C"},
        {"last keeps the order", {{"b", 1}, {"a", 1}}, "b,a"},
        {"first goes on top", {{"b", 1}, {"a", 2}}, "a,b"},
        {"after a sibling", {{"x", 1}, {"z", 1}, {"y", 3}}, "x,y,z"},
        {"sorted among unsorted ones stops at the first greater", {{"m", 1}, {"a", 1}, {"b", 0}}, "b,m,a"},
        {"a first insertion out of order: still the first greater", {{"b", 0}, {"d", 0}, {"z", 2}, {"c", 0}}, "c,z,b,d"},
        {"a last insertion in order keeps the halving right", {{"b", 0}, {"d", 1}, {"c", 0}, {"C", 0}}, "b,c,C,d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TreeModel t;
        HTREEITEM parent = t.Insert("Division 08", 0, 0);
        HTREEITEM first = nullptr;
        for (auto [text, how] : c.inserts) {
            // Code 3 passes the handle of the first item inserted, so it cannot be used by the
            // first entry of a row, where that handle is still null.
            HTREEITEM after = how == 0 ? TVI_SORT : how == 1 ? TVI_LAST : how == 2 ? TVI_FIRST : first;
            HTREEITEM item = t.Insert(text, 2, 3, parent, after);
            ASSERT_NE(item, nullptr);
            if (!first)
                first = item;
        }
        EXPECT_EQ(Children(t, parent), c.want);
        // All items went in with images 2 and 3, so whichever child is on top shows whether the
        // two were swapped.
        EXPECT_EQ(t.Get(t.Child(parent))->image, 2);
        EXPECT_EQ(t.Get(t.Child(parent))->selectedImage, 3);
    }
}

TEST(TreeModel, RowsFollowExpansionAndHitRows)
{
    TreeModel t;
    HTREEITEM a = t.Insert("A", 0, 0);
    HTREEITEM a1 = t.Insert("A1", 1, 1, a);
    HTREEITEM a1x = t.Insert("A1x", 2, 3, a1);
    HTREEITEM b = t.Insert("B", 0, 0);
    // New items start collapsed: A1 and A1x exist but take no row until their parents are open.
    EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{a, b}));
    t.Expand(a, TVE_EXPAND);
    EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{a, a1, b}));
    EXPECT_EQ(t.ItemAtRow(1), a1);
    // The second argument is the number of rows scrolled away, so row 1 on the screen is row 1 + 1
    // = 2 of the list, which is B.
    EXPECT_EQ(t.ItemAtRow(1, 1), b); // scrolled by one row
    EXPECT_EQ(t.ItemAtRow(3), nullptr); // below the last item
    EXPECT_EQ(t.ItemAtRow(-1), nullptr);
    // A is open here but A1 is still closed, so the selection has to open A1 to give A1x a row.
    t.Select(a1x); // selecting opens the ancestors
    EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{a, a1, a1x, b}));
    EXPECT_EQ(t.Level(a1x), 2);
    // Closing A hides its whole subtree, including A1x, whose own parent was open a moment ago.
    t.Expand(a, TVE_TOGGLE);
    EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{a, b}));
}

TEST(TreeModel, DeletesClearCaretAndDropHighlightInsideThem)
{
    TreeModel t;
    HTREEITEM a = t.Insert("A", 0, 0);
    HTREEITEM a1 = t.Insert("A1", 0, 0, a);
    HTREEITEM b = t.Insert("B", 0, 0);
    ASSERT_TRUE(t.Select(a1));
    ASSERT_TRUE(t.SetDropHighlight(b));
    // The caret sits on A1 below the deleted item, so it must be cleared, while the drop highlight
    // on B lies outside the deleted part and must stay. Two of the three items go, which leaves a
    // count of 1.
    EXPECT_TRUE(t.Delete(a));
    EXPECT_EQ(t.Selection(), nullptr);
    EXPECT_EQ(t.DropHighlight(), b);
    EXPECT_EQ(t.Count(), 1u);
    // stale handles are refused
    EXPECT_EQ(t.Get(a1), nullptr);
    EXPECT_FALSE(t.Select(a1));
    EXPECT_FALSE(t.Expand(a, TVE_EXPAND));
    EXPECT_EQ(t.Insert("x", 0, 0, a), nullptr);
    // The parent is valid here and just the sibling to insert after is stale; that alone must
    // refuse the insertion rather than fall back to another place.
    EXPECT_EQ(t.Insert("x", 0, 0, TVI_ROOT, a1), nullptr);
    t.DeleteAll();
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.DropHighlight(), nullptr);
    EXPECT_EQ(t.Root(), nullptr);
}

TEST(TreeModel, SortingChildrenIgnoresCaseKeepsEqualsAndRecursesOnlyWhenAsked)
{
    TreeModel t;
    HTREEITEM top = t.Insert("top", 0, 0);
    HTREEITEM c = t.Insert("c", 0, 0, top);
    t.Insert("B", 0, 0, top);
    HTREEITEM b2 = t.Insert("b", 0, 0, top);
    t.Insert("a", 0, 0, top);
    t.Insert("z", 0, 0, c);
    t.Insert("y", 0, 0, c);
    // Without a placement argument items are added at the end, so the order is c,B,b,a. The item
    // before b is therefore B, the one after c; the condition also fails the test if c is not the
    // first child.
    EXPECT_EQ(t.Previous(b2), t.Child(top) == c ? t.Next(c) : nullptr);
    ASSERT_TRUE(t.SortChildren(top, false));
    // B and b compare equal without case and keep the order they had, B first.
    EXPECT_EQ(Children(t, top), "a,B,b,c");
    // The children of c were not asked for, so they stay in the order of insertion.
    EXPECT_EQ(Children(t, c), "z,y");
    EXPECT_EQ(t.Previous(t.Child(top)), nullptr);
    // Started at the root with recursion, the sort has to go through top to reach the children of
    // c two levels down.
    ASSERT_TRUE(t.SortChildren(TVI_ROOT, true));
    EXPECT_EQ(Children(t, c), "y,z");
    EXPECT_FALSE(t.SortChildren(reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(0x7)), false));
}

// Many sorted insertions in shuffled order come out sorted; a rename that breaks the order
// makes the next one look for the first greater sibling again, until the children are sorted.
TEST(TreeModel, SortedInsertionStaysRightAfterRenamesAndSorting)
{
    TreeModel t;
    HTREEITEM parent = t.Insert("Section", 0, 0);
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) {
        char key[16];
        // 7919 shares no factor with 1000, so the products run through each remainder from 0 to
        // 999 exactly once in a scattered order: 0, 919, 838 and so on. The four digits with
        // leading zeros make text order the same as number order.
        std::snprintf(key, sizeof key, "K%04d", (i * 7919) % 1000);
        keys.push_back(key);
        ASSERT_NE(t.Insert(key, 2, 3, parent, TVI_SORT), nullptr);
    }
    std::sort(keys.begin(), keys.end());
    std::string want;
    for (const std::string& k : keys) want += (want.empty() ? "" : ",") + k;
    EXPECT_EQ(Children(t, parent), want);

    TreeModel small;
    HTREEITEM p = small.Insert("Section", 0, 0);
    HTREEITEM b = small.Insert("b", 0, 0, p, TVI_SORT);
    small.Insert("d", 0, 0, p, TVI_SORT);
    ASSERT_TRUE(small.SetText(b, "x")); // x,d: out of order
    // The rename left x,d in place, so the first sibling greater than c is x and c goes on top. A
    // search that still trusted the order could have put it between x and d.
    small.Insert("c", 0, 0, p, TVI_SORT);
    EXPECT_EQ(Children(small, p), "c,x,d");
    // Sorting gives c,d,x and makes the order reliable again, so e then finds its place between d
    // and x.
    ASSERT_TRUE(small.SortChildren(p, false));
    small.Insert("e", 0, 0, p, TVI_SORT);
    EXPECT_EQ(Children(small, p), "c,d,e,x");
}
