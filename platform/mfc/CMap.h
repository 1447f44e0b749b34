// CMap.h: the keyed collections: CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>, CMapStringToPtr,
// CMapStringToOb, CMapStringToString and CTypedPtrMap<BASE_CLASS, KEY, VALUE>.
//
// Ordered underneath (std::map): iteration with GetStartPosition / GetNextAssoc visits the
// keys in ascending order (string keys byte-wise, with case), so everything written from a
// map is the same on every run. Keys compare with case, as the string maps always did. The
// hash-table size and block size are accepted and ignored. A POSITION names the association
// that the next GetNextAssoc returns; removing any other key while iterating (including the
// one just returned) leaves it valid, and adding keys never invalidates it. A step costs no
// search: the map remembers the position it handed out last and steps on from it. Any other
// position is first looked for among the map's own associations (a step through the map,
// never a read through the position); a position whose association was removed stops the
// program with a message (VtFatal) instead of reading freed memory. The maps own nothing:
// removing a pointer value never deletes what it points to. Each kind of map takes its
// associations from an allocator of their size (CFixedAlloc): a loaded project holds one
// per value of every page.
#pragma once

#include <atomic>
#include <bit>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>
#include <type_traits>

#include "platform/mfc/CFixedAlloc.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/VtFatal.h"

struct VtPositionTag;
typedef VtPositionTag* POSITION;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))

// The allocator of the maps' nodes: one CFixedAlloc per node type (made on first use, never
// destroyed); anything but single nodes of ordinary alignment goes to the global heap.
template <class T>
struct VtMapNodeAlloc {
    typedef T value_type;
    VtMapNodeAlloc() = default;
    template <class U>
    VtMapNodeAlloc(const VtMapNodeAlloc<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n == 1 && alignof(T) <= 8)
            return static_cast<T*>(Pool().Alloc(sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1 && alignof(T) <= 8)
            Pool().Free(p, sizeof(T));
        else
            ::operator delete(p);
    }
    static CFixedAlloc& Pool()
    {
        static CFixedAlloc* pool = new CFixedAlloc(sizeof(T), !CFixedAlloc::Sanitized());
        return *pool;
    }
    template <class U>
    bool operator==(const VtMapNodeAlloc<U>&) const noexcept
    {
        return true;
    }
};

// The order of the keys: std::less, except for CString keys, which compare with CString's own
// order and are also looked up by const char* as they are (no CString made for a look-up).
template <class KEY>
struct VtMapLess : std::less<KEY> {
};
template <>
struct VtMapLess<CString> {
    typedef void is_transparent;
    static const char* Text(const CString& s) { return s.GetString(); }
    static const char* Text(const char* s) { return s ? s : ""; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return CString::CompareBytes(Text(a), Text(b)) < 0;
    }
};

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
        auto it = m_map.find(Probe(key));
        if (it == m_map.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    // The value slot of key, added (value-initialised) when missing.
    VALUE& operator[](ARG_KEY key) { return Slot(key); }
    void SetAt(ARG_KEY key, ARG_VALUE value) { Slot(key) = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_map.find(Probe(key));
        if (it == m_map.end())
            return FALSE;
        Forget(ToPos(it));
        m_map.erase(it);
        return TRUE;
    }
    void RemoveAll()
    {
        m_next.store(nullptr, std::memory_order_relaxed);
        m_map.clear();
    }

    // Iteration in key order: pos = GetStartPosition(); while (pos) GetNextAssoc(pos, k, v);
    POSITION GetStartPosition() const { return m_map.empty() ? nullptr : Remember(ToPos(m_map.begin())); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        Iter at;
        if (!Step(pos, at))
            return;
        key = at->first;
        value = at->second;
    }
    // GetNextAssoc without copying the key out: the value of the association pos names
    // (value-initialised for a null position).
    VALUE GetNextValue(POSITION& pos) const
    {
        Iter at;
        return Step(pos, at) ? at->second : VALUE();
    }

    UINT GetHashTableSize() const { return 17; }
    void InitHashTable(UINT size, BOOL allocNow = TRUE) { (void)size; (void)allocNow; }

protected:
    typedef std::map<KEY, VALUE, VtMapLess<KEY>, VtMapNodeAlloc<std::pair<const KEY, VALUE>>> Map;
    typedef typename Map::const_iterator Iter;
    // Sets at to the association pos names and moves pos on to the next one; FALSE (pos then
    // null) for a null or before-start position.
    bool Step(POSITION& pos, Iter& at) const
    {
        if (!pos || pos == BEFORE_START_POSITION) {
            pos = nullptr;
            return false;
        }
        at = Find(pos);
        Iter next = std::next(at);
        pos = next == m_map.end() ? nullptr : Remember(ToPos(next));
        return true;
    }

private:
    // What a key is looked up by: the const char* itself for CString keys.
    static auto Probe(ARG_KEY key)
    {
        if constexpr (std::is_same_v<KEY, CString> && std::is_convertible_v<ARG_KEY, const char*>)
            return static_cast<const char*>(key);
        else
            return KEY(key);
    }
    // The slot of key, added when missing; a key above every key there (as when a map is
    // filled in its own order) goes in at the end without a search.
    VALUE& Slot(ARG_KEY key)
    {
        KEY k(key);
        if (!m_map.empty() && m_map.key_comp()(std::prev(m_map.end())->first, k))
            return m_map.emplace_hint(m_map.end(), std::piecewise_construct, std::forward_as_tuple(std::move(k)),
                                      std::tuple<>())
                ->second;
        return m_map[std::move(k)];
    }
    // A position is the map's iterator, which is one pointer to its node.
    static_assert(sizeof(Iter) == sizeof(POSITION) && std::is_trivially_copyable_v<Iter>,
                  "a map iterator fits a POSITION");
    static POSITION ToPos(Iter it) { return std::bit_cast<POSITION>(it); }

    POSITION Remember(POSITION pos) const
    {
        m_next.store(pos, std::memory_order_relaxed);
        return pos;
    }
    void Forget(POSITION pos)
    {
        if (m_next.load(std::memory_order_relaxed) == pos)
            m_next.store(nullptr, std::memory_order_relaxed);
    }
    // The association a position names: the one handed out last is known to be in the map
    // (its removal forgets it); any other is looked for by address.
    Iter Find(POSITION pos) const
    {
        if (pos == m_next.load(std::memory_order_relaxed))
            return std::bit_cast<Iter>(pos);
        for (Iter it = m_map.begin(); it != m_map.end(); ++it)
            if (ToPos(it) == pos)
                return it;
        VtFatal("CMap: a POSITION names an association that is no longer in the map");
    }

    Map m_map;
    // The position handed out last while it names an association of the map, else null.
    // Atomic so that readers iterating one map side by side only slow each other down.
    mutable std::atomic<POSITION> m_next{nullptr};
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
        typename BASE_CLASS::Iter at;
        if (!BASE_CLASS::Step(pos, at))
            return;
        key = at->first;
        value = static_cast<VALUE>(at->second);
    }
    VALUE GetNextValue(POSITION& pos) const { return static_cast<VALUE>(BASE_CLASS::GetNextValue(pos)); }
};
