// CRKeyword.cpp: keyword table lookups by name and by value.
//
// A table in the program's static storage gets a hash index of its names on its first lookup
// by name (the first entry of each name, so the first match still wins); later lookups take
// one hash probe. The index is kept for the life of the process and found again through a
// small per-thread cache. A table anywhere else (on the stack or the heap, where another
// table may later take its place) is searched entry by entry, as is any table while its
// index cannot be made.
#include "foundation/CRKeyword.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

struct NameIndex {
    const char* firstName = nullptr;  // the table's first name when indexed (a moved table shows)
    int count = 0;                    // entries before the ending one
    std::unordered_map<std::string_view, int> first;  // name -> position of its first entry
};

// Every index made, by table; entries are never removed, so the pointers handed out stay valid.
struct Registry {
    std::mutex lock;
    std::unordered_map<const CRKeyword*, std::unique_ptr<NameIndex>> byTable;
};

Registry& Indexes()
{
    static Registry* registry = new Registry;  // outlives every thread's last lookup
    return *registry;
}

bool InStaticStorage(const void* p)
{
    Dl_info info;
    return dladdr(p, &info) != 0 && info.dli_fbase != nullptr;
}

const NameIndex* Build(const CRKeyword* table)
{
    Registry& r = Indexes();
    std::lock_guard<std::mutex> hold(r.lock);
    std::unique_ptr<NameIndex>& slot = r.byTable[table];
    if (!slot || slot->firstName != table[0].name) {
        auto index = std::make_unique<NameIndex>();
        index->firstName = table[0].name;
        int i = 0;
        for (; table[i].name; ++i)
            index->first.emplace(std::string_view(table[i].name), i);
        index->count = i;
        slot = std::move(index);
    }
    return slot.get();
}

// The index of a table in static storage, or null.
const NameIndex* IndexOf(const CRKeyword* table)
{
    struct Slot {
        const CRKeyword* table = nullptr;
        const NameIndex* index = nullptr;
    };
    constexpr size_t kSlots = 64;
    thread_local Slot cache[kSlots];
    Slot& s = cache[(reinterpret_cast<uintptr_t>(table) >> 4) % kSlots];
    if (s.table == table && s.index->firstName == table[0].name)
        return s.index;
    if (!InStaticStorage(table))
        return nullptr;
    s.table = table;
    s.index = Build(table);
    return s.index;
}

} // namespace

const CRKeyword* FindKeywordByName(const CRKeyword* table, const char* name, int* index)
{
    int i = 0;
    if (table && name) {
        if (const NameIndex* x = IndexOf(table)) {
            auto it = x->first.find(std::string_view(name));
            i = it == x->first.end() ? x->count : it->second;
            if (index)
                *index = i;
            return it == x->first.end() ? nullptr : &table[i];
        }
        for (const CRKeyword* k = table; k->name; ++k, ++i) {
            if (std::strcmp(k->name, name) == 0) {
                if (index)
                    *index = i;
                return k;
            }
        }
    } else if (table) {
        while (table[i].name)
            ++i;
    }
    if (index)
        *index = i;
    return nullptr;
}

const CRKeyword* FindKeywordByValue(const CRKeyword* table, int32_t value, int* index)
{
    int i = 0;
    if (table) {
        for (const CRKeyword* k = table; k->name; ++k, ++i) {
            if (k->value == value) {
                if (index)
                    *index = i;
                return k;
            }
        }
    }
    if (index)
        *index = i;
    return nullptr;
}
