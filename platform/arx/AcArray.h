// AcArray.h: the host's growable array (AcDbObjectIdArray, AcGePoint3dArray, AcDbVoidPtrArray).
// Indexes are checked: at() and removeAt() of an index out of range do nothing harmful
// (at() then answers a default value).
#pragma once

#include <algorithm>
#include <vector>

// A growable array over std::vector that takes and returns int lengths and indexes. Const reads,
// including first() and last(), go through the const at(), and searches and removals through
// find() and removeAt(). Insertions clamp their index, and removals outside the range change
// nothing.
template <class T>
class AcArray {
public:
    explicit AcArray(int physicalLength = 0, int growLength = 8) : m_grow(growLength)
    {
        if (physicalLength > 0) m_v.reserve(static_cast<size_t>(physicalLength));
    }
    int length() const { return static_cast<int>(m_v.size()); }
    int logicalLength() const { return length(); }
    bool isEmpty() const { return m_v.empty(); }
    int append(const T& value) { m_v.push_back(value); return length() - 1; }
    AcArray& append(const AcArray& other) { m_v.insert(m_v.end(), other.m_v.begin(), other.m_v.end()); return *this; }
    AcArray& insertAt(int index, const T& value)
    {
        // An index outside the range is moved to the nearer end: with 3 elements, index 9 appends
        // and index -2 inserts at the front.
        if (index < 0) index = 0;
        if (index > length()) index = length();
        m_v.insert(m_v.begin() + index, value);
        return *this;
    }
    // The default value is one static object per element type, so the returned reference stays
    // valid after the array is gone.
    const T& at(int i) const { static const T none{}; return i >= 0 && i < length() ? m_v[static_cast<size_t>(i)] : none; }
    T& at(int i) { return m_v.at(static_cast<size_t>(i)); }
    const T& operator[](int i) const { return at(i); }
    T& operator[](int i) { return at(i); }
    const T& first() const { return at(0); }
    // On an empty array this asks for index -1 and so answers the default value.
    const T& last() const { return at(length() - 1); }
    AcArray& removeAt(int i) { if (i >= 0 && i < length()) m_v.erase(m_v.begin() + i); return *this; }
    AcArray& removeFirst() { return removeAt(0); }
    AcArray& removeLast() { if (!m_v.empty()) m_v.pop_back(); return *this; }
    AcArray& removeAll() { m_v.clear(); return *this; }
    AcArray& setLogicalLength(int n) { m_v.resize(n > 0 ? static_cast<size_t>(n) : 0); return *this; }
    AcArray& setGrowLength(int n) { m_grow = n; return *this; }
    int growLength() const { return m_grow; }
    bool contains(const T& value, int start = 0) const { int i; return find(value, i, start); }
    // Sets index only when the value is found; otherwise the caller's variable keeps what it had.
    // A negative start counts as 0.
    bool find(const T& value, int& index, int start = 0) const
    {
        for (int i = std::max(start, 0); i < length(); ++i)
            if (m_v[static_cast<size_t>(i)] == value) { index = i; return true; }
        return false;
    }
    // Removes only the first match from start on; later duplicates stay.
    bool remove(const T& value, int start = 0)
    {
        int i;
        if (!find(value, i, start)) return false;
        removeAt(i);
        return true;
    }
    bool operator==(const AcArray& o) const { return m_v == o.m_v; }
    const T* asArrayPtr() const { return m_v.data(); }
    typename std::vector<T>::const_iterator begin() const { return m_v.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_v.end(); }

private:
    std::vector<T> m_v;
    int m_grow;
};
