// tree_model.cpp: tree items in a map by handle; children kept in display order.
#include "platform/win32/tree_model.h"

#include "platform/win32/list_model.h"

#include <algorithm>

namespace vt::win32 {

// Keeps a tree as a map of items by handle, where each parent holds an ordered list of child
// handles and the top level has a list of its own. Insert, SetText and SortChildren also maintain
// a flag per list telling whether it is sorted, which decides how a TVI_SORT insertion finds its
// place. Handles are looked up in the map rather than followed as pointers, so a stale one is
// simply not found. Rows turns the lists and the expanded flags into the visible order, which
// ItemAtRow then indexes.
const TreeModel::Item* TreeModel::Get(HTREEITEM item) const
{
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : &it->second;
}

// A null result means the parent is not a live item. The pointer stays good while other items are
// added, since std::map never moves its nodes, but not past the removal of that parent.
std::vector<HTREEITEM>* TreeModel::Siblings(HTREEITEM parent)
{
    if (!parent || parent == TVI_ROOT)
        return &m_top;
    auto it = m_items.find(parent);
    return it == m_items.end() ? nullptr : &it->second.children;
}

HTREEITEM TreeModel::Insert(const std::string& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after,
                            intptr_t data)
{
    std::vector<HTREEITEM>* siblings = Siblings(parent);
    if (!siblings)
        return nullptr;
    size_t at = siblings->size();
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        if (InOrder(parent == TVI_ROOT ? nullptr : parent)) {
            // The first sibling that sorts after the text, found by halving.
            at = static_cast<size_t>(
                std::upper_bound(siblings->begin(), siblings->end(), text,
                                 [this](const std::string& t, HTREEITEM h) { return CompareNoCase(t, m_items.at(h).text) < 0; }) -
                siblings->begin());
        } else {
            // A halving search needs sorted siblings, so an unsorted list is scanned from the
            // front instead: with b, a, d and a new c it passes b and a and stops at 2.
            at = 0;
            while (at < siblings->size() && CompareNoCase(m_items[(*siblings)[at]].text, text) <= 0)
                ++at;
        }
    } else if (after && after != TVI_LAST) {
        // A sibling that sits under another parent is refused here, before anything has changed.
        auto pos = std::find(siblings->begin(), siblings->end(), after);
        if (pos == siblings->end())
            return nullptr;
        at = static_cast<size_t>(pos - siblings->begin()) + 1;
    }
    // Handles come from a counter that never goes back, so the handle of a deleted item is not
    // given out again.
    auto handle = reinterpret_cast<HTREEITEM>(m_next++);
    Item item;
    item.text = text;
    item.image = image;
    item.selectedImage = selectedImage;
    item.data = data;
    item.parent = parent == TVI_ROOT ? nullptr : parent;
    siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(at), handle);
    m_items.emplace(handle, std::move(item));
    // Runs only once both the list and the map hold the new handle, because the check reads its
    // text through the map.
    NoteOrderAt(parent == TVI_ROOT ? nullptr : parent, *siblings, at);
    return handle;
}

// The operator[] would create an item for an unknown handle, so callers pass a live parent or
// null, with TVI_ROOT already turned into null.
bool& TreeModel::InOrder(HTREEITEM parent)
{
    return parent ? m_items[parent].childrenInOrder : m_topInOrder;
}

// Comparing with the two neighbours is enough because the rest was in order before. Once cleared,
// the flag stays cleared until the list is sorted, even if a later rename happens to restore the
// order.
void TreeModel::NoteOrderAt(HTREEITEM parent, const std::vector<HTREEITEM>& siblings, size_t at)
{
    bool& inOrder = InOrder(parent);
    if (!inOrder)
        return;
    const std::string& text = m_items.at(siblings[at]).text;
    if ((at > 0 && CompareNoCase(m_items.at(siblings[at - 1]).text, text) > 0) ||
        (at + 1 < siblings.size() && CompareNoCase(text, m_items.at(siblings[at + 1]).text) > 0))
        inOrder = false;
}

// An item counts as part of its own subtree, so deleting the caret item itself clears the caret
// too.
bool TreeModel::InSubtree(HTREEITEM item, HTREEITEM root) const
{
    for (HTREEITEM p = item; p; p = Parent(p))
        if (p == root)
            return true;
    return false;
}

// Needs a live handle. Children go first, while the list being looped over still exists; erasing
// their map nodes leaves `it` valid. The parent's list is not touched, which is why Delete unlinks
// the top item itself.
void TreeModel::Erase(HTREEITEM item)
{
    auto it = m_items.find(item);
    for (HTREEITEM child : it->second.children)
        Erase(child);
    m_items.erase(it);
}

bool TreeModel::Delete(HTREEITEM item)
{
    const Item* found = Get(item);
    if (!found)
        return false;
    // These tests climb the parent links, so they must run before the subtree leaves the map.
    if (m_caret && InSubtree(m_caret, item))
        m_caret = nullptr;
    if (m_drop && InSubtree(m_drop, item))
        m_drop = nullptr;
    std::vector<HTREEITEM>* siblings = Siblings(found->parent);
    siblings->erase(std::find(siblings->begin(), siblings->end(), item));
    Erase(item);
    return true;
}

void TreeModel::DeleteAll()
{
    m_items.clear();
    m_top.clear();
    m_topInOrder = true;
    m_caret = m_drop = nullptr;
}

bool TreeModel::SetText(HTREEITEM item, const std::string& text)
{
    auto it = m_items.find(item);
    if (it == m_items.end())
        return false;
    it->second.text = text;
    const HTREEITEM parent = it->second.parent;
    const std::vector<HTREEITEM>& siblings = parent ? m_items.at(parent).children : m_top;
    // A rename leaves the item where it is and can only cost the list its sorted flag: renaming b
    // to z in a, b, c clears it.
    NoteOrderAt(parent, siblings, static_cast<size_t>(std::find(siblings.begin(), siblings.end(), item) - siblings.begin()));
    return true;
}

bool TreeModel::SetImages(HTREEITEM item, int image, int selectedImage)
{
    auto it = m_items.find(item);
    if (it == m_items.end())
        return false;
    it->second.image = image;
    it->second.selectedImage = selectedImage;
    return true;
}

bool TreeModel::SetData(HTREEITEM item, intptr_t data)
{
    auto it = m_items.find(item);
    if (it == m_items.end())
        return false;
    it->second.data = data;
    return true;
}

HTREEITEM TreeModel::Child(HTREEITEM item) const
{
    const Item* i = Get(item);
    return i && !i->children.empty() ? i->children.front() : nullptr;
}

HTREEITEM TreeModel::Next(HTREEITEM item) const
{
    const Item* i = Get(item);
    if (!i)
        return nullptr;
    const std::vector<HTREEITEM>& siblings = i->parent ? Get(i->parent)->children : m_top;
    auto pos = std::find(siblings.begin(), siblings.end(), item);
    return pos + 1 < siblings.end() ? *(pos + 1) : nullptr;
}

HTREEITEM TreeModel::Previous(HTREEITEM item) const
{
    const Item* i = Get(item);
    if (!i)
        return nullptr;
    const std::vector<HTREEITEM>& siblings = i->parent ? Get(i->parent)->children : m_top;
    auto pos = std::find(siblings.begin(), siblings.end(), item);
    return pos != siblings.begin() ? *(pos - 1) : nullptr;
}

bool TreeModel::SortChildren(HTREEITEM parent, bool recurse)
{
    std::vector<HTREEITEM>* siblings = Siblings(parent);
    if (!siblings)
        return false;
    std::stable_sort(siblings->begin(), siblings->end(), [this](HTREEITEM a, HTREEITEM b) {
        return CompareNoCase(m_items.at(a).text, m_items.at(b).text) < 0;
    });
    // From here TVI_SORT can halve this list again, until an insertion or rename breaks the order.
    InOrder(parent == TVI_ROOT ? nullptr : parent) = true;
    if (recurse)
        for (HTREEITEM child : *siblings)
            SortChildren(child, true);
    return true;
}

HTREEITEM TreeModel::Parent(HTREEITEM item) const
{
    const Item* i = Get(item);
    return i ? i->parent : nullptr;
}

bool TreeModel::Expand(HTREEITEM item, unsigned code)
{
    auto it = m_items.find(item);
    if (it == m_items.end() || code < TVE_COLLAPSE || code > TVE_TOGGLE)
        return false;
    // The state is stored even for an item without children and shows in Rows once it has some.
    it->second.expanded = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !it->second.expanded;
    return true;
}

bool TreeModel::Select(HTREEITEM item)
{
    if (item && !Get(item))
        return false;
    m_caret = item;
    for (HTREEITEM p = Parent(item); p; p = Parent(p))
        m_items[p].expanded = true;
    return true;
}

bool TreeModel::SetDropHighlight(HTREEITEM item)
{
    if (item && !Get(item))
        return false;
    m_drop = item;
    return true;
}

// Walks depth first with a stack of lists and next positions: for an expanded A holding B,
// followed by C, it gives A, B, C.
std::vector<HTREEITEM> TreeModel::Rows() const
{
    std::vector<HTREEITEM> rows;
    std::vector<std::pair<const std::vector<HTREEITEM>*, size_t>> stack{{&m_top, 0}};
    while (!stack.empty()) {
        auto& [list, i] = stack.back();
        if (i >= list->size()) {
            stack.pop_back();
            continue;
        }
        // The position advances before the push below, which may reallocate the stack and leave
        // `list` and `i` dangling; neither may be used after it.
        HTREEITEM item = (*list)[i++];
        rows.push_back(item);
        const Item& it = m_items.at(item);
        if (it.expanded && !it.children.empty())
            stack.emplace_back(&it.children, 0);
    }
    return rows;
}

int TreeModel::Level(HTREEITEM item) const
{
    if (!Get(item))
        return -1;
    int level = 0;
    for (HTREEITEM p = Parent(item); p; p = Parent(p))
        ++level;
    return level;
}

HTREEITEM TreeModel::ItemAtRow(int row, int firstRow) const
{
    std::vector<HTREEITEM> rows = Rows();
    // Row 2 with firstRow 5 is index 7 of the visible rows; an index past the end gives null.
    long index = static_cast<long>(row) + firstRow;
    return row < 0 || index < 0 || index >= static_cast<long>(rows.size()) ? nullptr
                                                                            : rows[static_cast<size_t>(index)];
}

} // namespace vt::win32
