// CArray.h: the array collections: CArray<TYPE, ARG_TYPE>, CPtrArray, CObArray,
// CStringArray and CTypedPtrArray<BASE_CLASS, TYPE>.
//
// The arrays own nothing: removing a pointer (RemoveAt, RemoveAll, SetSize smaller, or the
// array's destruction) never deletes what it points to; the owner deletes its elements.
// Indexes are INT_PTR. GetAt, SetAt, ElementAt and operator[] need an index inside the
// array; an index outside it stops the program with a message (VtFatal) rather than reading
// or writing foreign memory. SetAtGrow and InsertAt past the end grow the array, the new
// slots value-initialised (null pointers, empty strings). RemoveAt removes only elements
// that exist (an index or count past the end is cut at the end; a negative one removes
// nothing). SetSize's growth step is accepted and ignored (the vector grows geometrically).
#pragma once

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/VtFatal.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    // Size
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_v.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_v.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        (void)growBy;
        m_v.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }

    // Element access
    const TYPE& GetAt(INT_PTR i) const { return m_v[Check(i)]; }
    TYPE& GetAt(INT_PTR i) { return m_v[Check(i)]; }
    void SetAt(INT_PTR i, ARG_TYPE e) { m_v[Check(i)] = e; }
    TYPE& ElementAt(INT_PTR i) { return m_v[Check(i)]; }
    const TYPE& ElementAt(INT_PTR i) const { return m_v[Check(i)]; }
    const TYPE* GetData() const { return m_v.empty() ? nullptr : m_v.data(); }
    TYPE* GetData() { return m_v.empty() ? nullptr : m_v.data(); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }

    // Growing
    void SetAtGrow(INT_PTR i, ARG_TYPE e)
    {
        if (i < 0)
            Check(i);
        TYPE copy(e); // e may refer into this array
        if (static_cast<size_t>(i) >= m_v.size())
            m_v.resize(static_cast<size_t>(i) + 1);
        m_v[static_cast<size_t>(i)] = std::move(copy);
    }
    INT_PTR Add(ARG_TYPE e)
    {
        m_v.push_back(e);
        return GetSize() - 1;
    }
    // Appends every element of src; returns the index of the first one appended.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR first = GetSize();
        if (&src == this) {
            std::vector<TYPE> copy(m_v);
            m_v.insert(m_v.end(), copy.begin(), copy.end());
        } else {
            m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
        }
        return first;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_v = src.m_v;
    }

    // Insertion and removal
    void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1)
    {
        if (i < 0)
            Check(i);
        if (count <= 0)
            return;
        TYPE copy(e);
        if (static_cast<size_t>(i) > m_v.size())
            m_v.resize(static_cast<size_t>(i));
        m_v.insert(m_v.begin() + i, static_cast<size_t>(count), copy);
    }
    void InsertAt(INT_PTR start, const CArray* src)
    {
        if (start < 0)
            Check(start);
        if (!src || src->m_v.empty())
            return;
        std::vector<TYPE> copy(src->m_v);
        if (static_cast<size_t>(start) > m_v.size())
            m_v.resize(static_cast<size_t>(start));
        m_v.insert(m_v.begin() + start, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (i < 0 || count <= 0 || i >= GetSize())
            return;
        INT_PTR end = (count > GetSize() - i) ? GetSize() : i + count;
        m_v.erase(m_v.begin() + i, m_v.begin() + end);
    }

private:
    size_t Check(INT_PTR i) const
    {
        if (i < 0 || static_cast<size_t>(i) >= m_v.size()) {
            char msg[96];
            std::snprintf(msg, sizeof msg, "array index %ld outside 0..%ld", static_cast<long>(i),
                          static_cast<long>(m_v.size()) - 1);
            VtFatal(msg);
        }
        return static_cast<size_t>(i);
    }

    std::vector<TYPE> m_v;
};

// An array of untyped pointers; owns nothing.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    typedef void* BASE_TYPE;
    CPtrArray() = default;
};

// An array of CObject pointers; owns nothing.
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObArray)
public:
    typedef CObject* BASE_TYPE;
    CObArray() = default;
};

// An array of strings (the strings are values, copied in).
class CStringArray : public CArray<CString, const CString&> {
    DECLARE_DYNAMIC(CStringArray)
public:
    CStringArray() = default;
};

// A typed view of CPtrArray or CObArray: the same storage, with TYPE (a pointer type) in and
// out. Owns nothing, like its base.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
    typedef typename BASE_CLASS::BASE_TYPE Base;
    static_assert(sizeof(TYPE) == sizeof(Base), "CTypedPtrArray holds pointers");

public:
    TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE_CLASS::GetAt(i)); }
    // The slot itself, as TYPE&. Pointer slots share one representation, so the slot is
    // handed out as it is (with a CObArray base the class must have CObject as its first
    // base for this to be the same address).
    TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(i)); }
    void SetAt(INT_PTR i, TYPE p) { BASE_CLASS::SetAt(i, p); }
    void SetAtGrow(INT_PTR i, TYPE p) { BASE_CLASS::SetAtGrow(i, p); }
    INT_PTR Add(TYPE p) { return BASE_CLASS::Add(p); }
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR i, TYPE p, INT_PTR count = 1) { BASE_CLASS::InsertAt(i, p, count); }
    void InsertAt(INT_PTR start, CTypedPtrArray* src) { BASE_CLASS::InsertAt(start, src); }
    TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
    const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }
    TYPE operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
};
