// CMap.h: the keyed collections: CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>, CMapStringToPtr,
// CMapStringToOb, CMapStringToString and CTypedPtrMap<BASE_CLASS, KEY, VALUE>.
//
// Ordered underneath (std::map): iteration with GetStartPosition / GetNextAssoc visits the
// keys in ascending order (string keys byte-wise, with case), so everything written from a
// map is the same on every run. Keys compare with case, as the string maps always did. The
// hash-table size and block size are accepted and ignored. A POSITION names the association
// that the next GetNextAssoc returns; removing any other key while iterating (including the
// one just returned) leaves it valid. The maps own nothing: removing a pointer value never
// deletes what it points to.
#pragma once

#include <map>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

struct VtPositionTag;
typedef VtPositionTag* POSITION;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    typedef KEY BASE_KEY;
    typedef ARG_KEY BASE_ARG_KEY;
    typedef VALUE BASE_VALUE;
    typedef ARG_VALUE BASE_ARG_VALUE;

    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }

    // Copies the value of key into value and answers TRUE; FALSE (value untouched) when the
    // key is not in the map.
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    // The value slot of key, added (value-initialised) when missing.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_map[KEY(key)] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }

    // Iteration in key order: pos = GetStartPosition(); while (pos) GetNextAssoc(pos, k, v);
    POSITION GetStartPosition() const { return m_map.empty() ? nullptr : ToPos(*m_map.begin()); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        if (!pos || pos == BEFORE_START_POSITION) {
            pos = nullptr;
            return;
        }
        const Pair* at = reinterpret_cast<const Pair*>(pos);
        auto next = m_map.find(at->first);
        ++next;
        key = at->first;
        value = at->second;
        pos = next == m_map.end() ? nullptr : ToPos(*next);
    }

    UINT GetHashTableSize() const { return 17; }
    void InitHashTable(UINT size, BOOL allocNow = TRUE) { (void)size; (void)allocNow; }

private:
    typedef typename std::map<KEY, VALUE>::value_type Pair;
    static POSITION ToPos(const Pair& p) { return reinterpret_cast<POSITION>(const_cast<Pair*>(&p)); }

    std::map<KEY, VALUE> m_map;
};

// String keys to untyped pointers; owns nothing.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};

// String keys to CObject pointers; owns nothing.
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
public:
    explicit CMapStringToOb(INT_PTR blockSize = 10) : CMap(blockSize) {}
};

// String keys to string values.
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_DYNAMIC(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR blockSize = 10) : CMap(blockSize) {}
};

// A typed view of a pointer map: the same storage, with KEY and VALUE (a pointer type) in
// and out. Owns nothing, like its base.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
    typedef typename BASE_CLASS::BASE_VALUE Base;
    typedef typename BASE_CLASS::BASE_ARG_KEY ArgKey;
    static_assert(sizeof(VALUE) == sizeof(Base), "CTypedPtrMap holds pointers");

public:
    explicit CTypedPtrMap(INT_PTR blockSize = 10) : BASE_CLASS(blockSize) {}

    BOOL Lookup(ArgKey key, VALUE& value) const
    {
        Base v = nullptr;
        if (!BASE_CLASS::Lookup(key, v))
            return FALSE;
        value = static_cast<VALUE>(v);
        return TRUE;
    }
    VALUE& operator[](ArgKey key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
    void SetAt(ArgKey key, VALUE value) { BASE_CLASS::SetAt(key, value); }
    BOOL RemoveKey(ArgKey key) { return BASE_CLASS::RemoveKey(key); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        typename BASE_CLASS::BASE_KEY k;
        Base v = nullptr;
        BASE_CLASS::GetNextAssoc(pos, k, v);
        key = k;
        value = static_cast<VALUE>(v);
    }
};
