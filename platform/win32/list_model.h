// list_model.h: the items of a LISTBOX or a COMBOBOX's list: texts with item data, sorted or in
// the order given, the current selection and the searches (LB_/CB_ ADDSTRING, INSERTSTRING,
// DELETESTRING, FINDSTRING, FINDSTRINGEXACT, GETITEMDATA, SETCURSEL ...).
//
// Sorting and searching compare without case (ASCII letters). A sorted list puts a new item
// after the items equal to it. Searches start after the item `start` (-1: from the top) and
// wrap round; they answer -1 (LB_ERR / CB_ERR) when nothing matches. Index arguments out of
// range answer -1 and change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt::win32 {

class ListModel {
public:
    explicit ListModel(bool sorted = false) : m_sorted(sorted) {}

    bool Sorted() const { return m_sorted; }
    int Count() const { return static_cast<int>(m_items.size()); }

    // Adds at the sorted place or at the end; returns the index.
    int Add(const std::string& text, intptr_t data = 0);
    // Inserts at `index` (-1: the end) whether sorted or not; returns the index or -1.
    int Insert(int index, const std::string& text, intptr_t data = 0);
    // Removes an item; returns the count left or -1. The selection follows its item.
    int Delete(int index);
    void Clear();

    bool Text(int index, std::string& out) const;
    intptr_t Data(int index) const; // -1 for a bad index, as LB_GETITEMDATA answers
    bool SetData(int index, intptr_t data);

    // The first item after `start` whose text begins with `prefix`; an empty prefix matches the
    // first item looked at.
    int FindPrefix(int start, const std::string& prefix) const;
    int FindExact(int start, const std::string& text) const;

    int Selection() const { return m_selection; }
    // -1 clears the selection; returns false (and clears it) for a bad index.
    bool Select(int index);

private:
    template <typename Match> int Search(int start, Match match) const;

    struct Item {
        std::string text;
        intptr_t data = 0;
    };
    bool m_sorted;
    std::vector<Item> m_items;
    int m_selection = -1;
};

// Compares two texts without case (ASCII letters): <0, 0, >0.
int CompareNoCase(const std::string& a, const std::string& b);

} // namespace vt::win32
