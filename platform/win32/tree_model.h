// tree_model.h: the items of a tree view: texts with images and item data under parents,
// inserted first, last, after a sibling or at their sorted place; expanded or collapsed; the
// selected (caret) item and the drop-highlighted one; the rows shown, for hit tests.
//
// Handles are checked: an operation on a handle that is not a live item of this tree fails
// (false or null) and changes nothing. Sorted insertion compares texts without case and puts
// a new item before the first sibling that sorts after it (so after its equals); while every
// insertion under a parent kept its children in order, the place is found by halving the
// range, so filling a long list in sorted places stays far from quadratic. Deleting an item deletes its subtree and clears the caret and
// the drop highlight when they were in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003

namespace vt::win32 {

class TreeModel {
public:
    struct Item {
        std::string text;
        int image = 0;
        int selectedImage = 0;
        intptr_t data = 0;
        bool expanded = false;
        HTREEITEM parent = nullptr; // null for a top-level item
        std::vector<HTREEITEM> children;
        bool childrenInOrder = true; // the children are known to be in sorted order
    };

    // Inserts under `parent` (TVI_ROOT or null: top level) at `after` (TVI_FIRST, TVI_LAST,
    // TVI_SORT or a child of that parent); null for a bad parent or sibling.
    HTREEITEM Insert(const std::string& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                     HTREEITEM after = TVI_LAST, intptr_t data = 0);
    bool Delete(HTREEITEM item);
    void DeleteAll();
    size_t Count() const { return m_items.size(); }

    const Item* Get(HTREEITEM item) const;
    bool SetText(HTREEITEM item, const std::string& text);
    bool SetImages(HTREEITEM item, int image, int selectedImage);
    bool SetData(HTREEITEM item, intptr_t data);

    HTREEITEM Root() const { return m_top.empty() ? nullptr : m_top.front(); }
    HTREEITEM Child(HTREEITEM item) const;
    HTREEITEM Next(HTREEITEM item) const;
    HTREEITEM Parent(HTREEITEM item) const;
    HTREEITEM Previous(HTREEITEM item) const;

    // Sorts the children of `parent` (TVI_ROOT or null: the top level) by text without case,
    // keeping equals in their order; `recurse` sorts every level below too.
    bool SortChildren(HTREEITEM parent, bool recurse);

    // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE; false for a bad item or code.
    bool Expand(HTREEITEM item, unsigned code);

    // The caret item (TVGN_CARET); selecting an item expands its ancestors. Null clears.
    bool Select(HTREEITEM item);
    HTREEITEM Selection() const { return m_caret; }
    // The drop-highlighted item (TVGN_DROPHILITE); null clears.
    bool SetDropHighlight(HTREEITEM item);
    HTREEITEM DropHighlight() const { return m_drop; }

    // The items shown, top to bottom: top-level items and the children of expanded items.
    std::vector<HTREEITEM> Rows() const;
    // Depth of an item (0 for top level), -1 for a bad handle.
    int Level(HTREEITEM item) const;
    // The item in row `row` counted from the first row shown (`firstRow`), or null.
    HTREEITEM ItemAtRow(int row, int firstRow = 0) const;

private:
    std::vector<HTREEITEM>* Siblings(HTREEITEM parent);
    // Whether the children of `parent` (null: the top level) are known to be in order.
    bool& InOrder(HTREEITEM parent);
    // Keeps that knowledge after the sibling at `at` was placed or renamed.
    void NoteOrderAt(HTREEITEM parent, const std::vector<HTREEITEM>& siblings, size_t at);
    void Erase(HTREEITEM item);
    bool InSubtree(HTREEITEM item, HTREEITEM root) const;

    std::map<HTREEITEM, Item> m_items;
    std::vector<HTREEITEM> m_top;
    bool m_topInOrder = true;
    HTREEITEM m_caret = nullptr, m_drop = nullptr;
    uintptr_t m_next = 0x1000;
};

} // namespace vt::win32
