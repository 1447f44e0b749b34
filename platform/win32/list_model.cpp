// list_model.cpp: list items in a vector; sorted inserts by a case-blind compare.
#include "platform/win32/list_model.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace vt::win32 {

namespace {
// Keeps list items, their data and one selected index in step. Add picks a place and hands over to
// Insert, which with Delete shifts the selection so that it stays on the same item. Both searches
// run through one wrapping scan, and ordering and matching share CompareNoCase, so items that sort
// as equal also match as equal.
int Lower(char c)
{
    // The cast keeps bytes above 127 from reaching tolower as negative values, which would be
    // undefined behaviour.
    return std::tolower(static_cast<unsigned char>(c));
}
} // namespace

int CompareNoCase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = Lower(a[i]) - Lower(b[i]);
        if (d)
            return d;
    }
    // With an equal common part the shorter text sorts first: "ab" comes before "ABC".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int ListModel::Add(const std::string& text, intptr_t data)
{
    size_t at = m_items.size();
    if (m_sorted) {
        at = 0;
        // Passing equal items as well puts a new "b" in a, B, c at index 2.
        while (at < m_items.size() && CompareNoCase(m_items[at].text, text) <= 0)
            ++at;
    }
    return Insert(static_cast<int>(at), text, data);
}

int ListModel::Insert(int index, const std::string& text, intptr_t data)
{
    if (index < -1 || index > Count())
        return -1;
    size_t at = index == -1 ? m_items.size() : static_cast<size_t>(index);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), Item{text, data});
    // An item put at or before the selected one pushes it down: selection 2 becomes 3 after an
    // insert at 2.
    if (m_selection >= static_cast<int>(at))
        ++m_selection;
    return static_cast<int>(at);
}

int ListModel::Delete(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    m_items.erase(m_items.begin() + index);
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    return Count();
}

void ListModel::Clear()
{
    m_items.clear();
    m_selection = -1;
}

bool ListModel::Text(int index, std::string& out) const
{
    if (index < 0 || index >= Count())
        return false;
    out = m_items[static_cast<size_t>(index)].text;
    return true;
}

intptr_t ListModel::Data(int index) const
{
    return index < 0 || index >= Count() ? -1 : m_items[static_cast<size_t>(index)].data;
}

bool ListModel::SetData(int index, intptr_t data)
{
    if (index < 0 || index >= Count())
        return false;
    m_items[static_cast<size_t>(index)].data = data;
    return true;
}

template <typename Match> int ListModel::Search(int start, Match match) const
{
    const int n = Count();
    if (start < -1 || start >= n)
        start = -1;
    for (int k = 1; k <= n; ++k) {
        // With n = 3 and start = 1 the order is 2, 0, 1, so the start item itself is tried last;
        // start = -1 gives 0, 1, 2.
        int i = (start + k) % n;
        if (match(m_items[static_cast<size_t>(i)].text))
            return i;
    }
    return -1;
}

int ListModel::FindPrefix(int start, const std::string& prefix) const
{
    return Search(start, [&](const std::string& t) {
        return t.size() >= prefix.size() && CompareNoCase(t.substr(0, prefix.size()), prefix) == 0;
    });
}

int ListModel::FindExact(int start, const std::string& text) const
{
    return Search(start, [&](const std::string& t) { return CompareNoCase(t, text) == 0; });
}

bool ListModel::Select(int index)
{
    if (index < -1 || index >= Count()) {
        m_selection = -1;
        return false;
    }
    m_selection = index;
    return true;
}

} // namespace vt::win32
