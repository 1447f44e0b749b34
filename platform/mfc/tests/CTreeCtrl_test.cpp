// CTreeCtrl_test.cpp: CTreeCtrl's members on a real tree view: the insertion overloads with
// sorted insertion, navigation, item fields, selection and drop highlight, expansion, hit
// tests, deletion, and image lists handed back as the objects given.
#include "platform/mfc/CTreeCtrl.h"

#include "ControlFixture.h"

#include <string>
#include <vector>

using vt::mfc::testing::ControlTest;

namespace {

// Gives each test a live tree view inside the parent window of ControlTest and checks CTreeCtrl
// against what the control itself reports. Items are named by the handles that insertion returns,
// and Children reads a branch back through the navigation calls so that its order can be compared.
// The tree needs its parent window, so it is created after the base is set up and destroyed before
// the base is torn down.
class TreeTest : public ControlTest {
protected:
    CTreeCtrl tree;
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                CRect(0, 0, 300, 250), &parent, 113));
    }
    void TearDown() override
    {
        tree.DestroyWindow();
        ControlTest::TearDown();
    }
    // The texts of `parent`'s children in order.
    std::vector<std::string> Children(HTREEITEM parentItem)
    {
        std::vector<std::string> out;
        // TVI_ROOT is a marker and not an item, so the top level is reached through GetRootItem.
        // The walk follows siblings until the null handle and does not go down into grandchildren.
        for (HTREEITEM h = parentItem == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parentItem); h;
             h = tree.GetNextSiblingItem(h))
            out.push_back(static_cast<const char*>(tree.GetItemText(h)));
        return out;
    }
};

} // namespace

TEST_F(TreeTest, InsertionOverloadsAndNavigation)
{
    EXPECT_EQ(ClassOf(tree), "SYSTREEVIEW32");
    HTREEITEM division = tree.InsertItem("09 - Finishes", 0, 0);
    // The same text a second time makes a second item with its own handle; items are not told
    // apart by text.
    HTREEITEM first = tree.InsertItem("09 - Finishes");
    ASSERT_NE(division, nullptr);
    ASSERT_NE(first, nullptr);
    // Sorted insertion without case under a parent, whichever overload.
    HTREEITEM b = tree.InsertItem("B10 - Base", 2, 3, division, TVI_SORT);
    // Inserted after "B10 - Base" but sorted before it. In plain byte order 'B' comes before 'a',
    // so the expected order holds just when case is ignored.
    HTREEITEM a = tree.InsertItem("a20 - Acoustic", division, TVI_SORT);
    TVINSERTSTRUCT insert;
    insert.hParent = division;
    insert.hInsertAfter = TVI_SORT;
    // The mask names the fields that count, so the item's other fields need no value.
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>("C30 - Ceiling");
    insert.item.lParam = 77;
    HTREEITEM c = tree.InsertItem(&insert);
    // The mask has neither state nor param, so the three zeros before the parent are not used.
    HTREEITEM d = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, "0 first", 4, 4, 0, 0, 0, division, TVI_FIRST);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(Children(division), (std::vector<std::string>{"0 first", "a20 - Acoustic", "B10 - Base", "C30 - Ceiling"}));
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<std::string>{"09 - Finishes", "09 - Finishes"}));
    // Two items at the top level and four under division.
    EXPECT_EQ(tree.GetCount(), 6u);

    EXPECT_EQ(tree.GetRootItem(), division);
    EXPECT_EQ(tree.GetNextSiblingItem(division), first);
    EXPECT_EQ(tree.GetPrevSiblingItem(first), division);
    EXPECT_EQ(tree.GetParentItem(b), division);
    EXPECT_EQ(tree.GetParentItem(division), nullptr);
    EXPECT_TRUE(tree.ItemHasChildren(division));
    EXPECT_FALSE(tree.ItemHasChildren(b));
    EXPECT_EQ(tree.GetItemData(c), 77u);
}

TEST_F(TreeTest, ItemFieldsReadAndWritten)
{
    HTREEITEM item = tree.InsertItem("key - title", 2, 3);
    // Neither value is a valid index, so the checks below show that the call filled in both.
    int image = -1, selected = -1;
    ASSERT_TRUE(tree.GetItemImage(item, image, selected));
    EXPECT_EQ(image, 2);
    EXPECT_EQ(selected, 3);
    EXPECT_TRUE(tree.SetItemImage(item, 4, 4));
    tree.GetItemImage(item, image, selected);
    EXPECT_EQ(image, 4);
    EXPECT_EQ(selected, 4);

    EXPECT_TRUE(tree.SetItemData(item, 0xBEEF));
    EXPECT_EQ(tree.GetItemData(item), 0xBEEFu);
    EXPECT_EQ(tree.GetItemImage(item, image, selected), TRUE) << "setting the data leaves the images";
    EXPECT_EQ(image, 4);

    // A text longer than the first buffer is read whole.
    const std::string longText(700, 'k');
    EXPECT_TRUE(tree.SetItemText(item, longText.c_str()));
    EXPECT_EQ(std::string(static_cast<const char*>(tree.GetItemText(item))), longText);
    EXPECT_TRUE(tree.SetItemText(item, "short"));
    EXPECT_STREQ(tree.GetItemText(item), "short");

    // The mask leaves out TVIF_TEXT, so the null text pointer is not read.
    EXPECT_TRUE(tree.SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, 2, 3, 0, 0, 0));
    tree.GetItemImage(item, image, selected);
    EXPECT_EQ(selected, 3);
    EXPECT_STREQ(tree.GetItemText(nullptr), "") << "no item, no text";
    EXPECT_EQ(tree.GetItemData(nullptr), 0u);
}

TEST_F(TreeTest, SelectionDropHighlightExpansionAndHitTests)
{
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM child = tree.InsertItem("child", top);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(tree.SelectItem(child));
    EXPECT_EQ(tree.GetSelectedItem(), child);
    EXPECT_TRUE(tree.GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED) << "selecting opens the ancestors";

    EXPECT_TRUE(tree.SelectDropTarget(top));
    EXPECT_EQ(tree.GetDropHilightItem(), top);
    EXPECT_TRUE(tree.GetItemState(top, TVIS_DROPHILITED));
    tree.SelectDropTarget(nullptr);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);

    CRect row;
    // TRUE asks for the rectangle of the label alone, without button and lines, so its centre is
    // sure to hit the label.
    ASSERT_TRUE(tree.GetItemRect(child, &row, TRUE));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(row.CenterPoint(), &flags), child);
    EXPECT_TRUE(flags & TVHT_ONITEMLABEL);
    // The tree is 250 high and has two rows at the top, so y = 240 is inside the window but below
    // the last item.
    EXPECT_EQ(tree.HitTest(CPoint(5, 240), &flags), nullptr);
    EXPECT_TRUE(flags & TVHT_NOWHERE);

    EXPECT_TRUE(tree.Expand(top, TVE_COLLAPSE));
    // The child still exists under its collapsed parent; it just has no row on the screen.
    EXPECT_FALSE(tree.GetItemRect(child, &row, FALSE)) << "a hidden item has no rectangle";
    tree.EnsureVisible(child); // answers FALSE when it had to expand, as the control does
    EXPECT_TRUE(tree.GetItemRect(child, &row, FALSE));

    EXPECT_TRUE(tree.DeleteItem(child));
    EXPECT_EQ(tree.GetCount(), 1u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(TreeTest, ImageListsComeBackAsTheObjectsGiven)
{
    // Made with new because the test takes it back from the tree later and deletes it.
    auto* images = new CImageList;
    ASSERT_TRUE(images->Create(16, 16, ILC_MASK, 5, 5));
    EXPECT_EQ(tree.SetImageList(images, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), images);
    EXPECT_EQ(tree.GetImageList(TVSIL_STATE), nullptr);

    // Replaced, the old list comes back as the object the caller made, to be deleted.
    CImageList next;
    ASSERT_TRUE(next.Create(16, 16, ILC_MASK, 5, 5));
    // From here the control uses a list that lives on the stack, so it has to be taken away again
    // before this function ends.
    CImageList* old = tree.SetImageList(&next, TVSIL_NORMAL);
    EXPECT_EQ(old, images);
    delete old;

    // A list set by message alone comes back through a view that does not own it.
    HIMAGELIST raw = ImageList_Create(8, 8, ILC_MASK, 1, 1);
    // The message goes round SetImageList, so CTreeCtrl has been given no CImageList object for
    // this handle.
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(raw));
    CImageList* view = tree.GetImageList(TVSIL_STATE);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSafeHandle(), raw);
    tree.SetImageList(nullptr, TVSIL_STATE);
    // Both lists are taken out while the window still exists, so that nothing refers to next or
    // raw after they are gone.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
    tree.DestroyWindow();
    // Destroying succeeds just when the handle is still live, and this comes after the window is
    // gone.
    EXPECT_TRUE(ImageList_Destroy(raw)) << "the view did not destroy the list";

    // The same object gets a second window, since the first was destroyed above; TearDown destroys
    // this one.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 113));
    HTREEITEM item = tree.InsertItem("drag me");
    // The drag image is a new list with one picture of the item, and the caller has to delete it.
    CImageList* drag = tree.CreateDragImage(item);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetImageCount(), 1);
    delete drag;
    EXPECT_EQ(tree.CreateDragImage(nullptr), nullptr);
}
