// CRKeyword.cpp: keyword table lookups by name and by value.
//
// A table in the program's static storage gets a hash index of its names on its first lookup
// by name (the first entry of each name, so the first match still wins); later lookups take
// one hash probe. The index is kept for the life of the process (or of the library, which
// frees its indexes before it is unloaded) and found again through a small per-thread cache. A table anywhere else (on the stack or the heap, where another
// table may later take its place) is searched entry by entry, as is any table while its
// index cannot be made.
#include "foundation/CRKeyword.h"

#include <dlfcn.h>

#include "foundation/CRKeywordIndex.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Every index made, by table; entries are removed only all together, by
// ReleaseKeywordIndexes, which moves the generation on so that no cache hands out the freed
// ones.
struct Registry {
    std::mutex lock;
    std::unordered_map<const CRKeyword*, std::unique_ptr<CRKeywordIndex>> byTable;
};

Registry& Indexes()
{
    // Never destroyed, so that it outlives every thread's last lookup; kept in static storage,
    // so that a library unloaded after ReleaseKeywordIndexes leaves nothing of it behind.
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* registry = new (storage) Registry;
    return *registry;
}

std::atomic<unsigned> g_generation{1};

bool InStaticStorage(const void* p)
{
    Dl_info info;
    return dladdr(p, &info) != 0 && info.dli_fbase != nullptr;
}

const CRKeywordIndex* Build(const CRKeyword* table)
{
    Registry& r = Indexes();
    std::lock_guard<std::mutex> hold(r.lock);
    std::unique_ptr<CRKeywordIndex>& slot = r.byTable[table];
    if (!slot || slot->firstName != table[0].name) {
        auto index = std::make_unique<CRKeywordIndex>();
        index->firstName = table[0].name;
        int n = 0;
        while (table[n].name)
            ++n;
        uint32_t size = 8;
        while (size < 2 * static_cast<uint32_t>(n))
            size *= 2;
        index->count = n;
        index->mask = size - 1;
        index->slots.assign(size, CRKeywordIndex::Slot{});
        for (int i = 0; i < n; ++i) {
            const std::string_view name = table[i].name;
            if (index->Find(table, name) >= 0)
                continue;  // a later entry of a name already indexed is never the first match
            const CRKeywordWords w = CRKeywordWordsOf(name.data(), name.size());
            uint32_t j = CRKeywordHash(w, name.size()) & index->mask;
            while (index->slots[j].entry)
                j = (j + 1) & index->mask;
            index->slots[j] = CRKeywordIndex::Slot{i + 1, static_cast<uint32_t>(name.size()), w};
        }
        slot = std::move(index);
    }
    return slot.get();
}

} // namespace

const CRKeywordIndex* KeywordIndexOf(const CRKeyword* table)
{
    struct Slot {
        const CRKeyword* table = nullptr;
        const CRKeywordIndex* index = nullptr;
        unsigned generation = 0;
    };
    constexpr size_t kSlots = 64;
    thread_local Slot cache[kSlots];
    Slot& s = cache[(reinterpret_cast<uintptr_t>(table) >> 4) % kSlots];
    const unsigned generation = g_generation.load();
    if (s.table == table && s.generation == generation && s.index->firstName == table[0].name)
        return s.index;
    if (!InStaticStorage(table))
        return nullptr;
    s.table = table;
    s.index = Build(table);
    s.generation = generation;
    return s.index;
}

void ReleaseKeywordIndexes()
{
    Registry& r = Indexes();
    std::lock_guard<std::mutex> hold(r.lock);
    ++g_generation;
    decltype(r.byTable)().swap(r.byTable); // its buckets too
}

const CRKeyword* FindKeywordByName(const CRKeyword* table, const char* name, int* index)
{
    if (table && name)
        return FindKeywordByText(table, std::string_view(name), index);
    int i = 0;
    if (table) {
        while (table[i].name)
            ++i;
    }
    if (index)
        *index = i;
    return nullptr;
}

const CRKeyword* FindKeywordByText(const CRKeyword* table, std::string_view name, int* index)
{
    int i = 0;
    if (table) {
        if (const CRKeywordIndex* x = KeywordIndexOf(table)) {
            const int at = x->Find(table, name);
            if (index)
                *index = at < 0 ? x->count : at;
            return at < 0 ? nullptr : &table[at];
        }
        for (const CRKeyword* k = table; k->name; ++k, ++i) {
            if (std::string_view(k->name) == name) {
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
