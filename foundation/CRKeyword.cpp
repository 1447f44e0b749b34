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

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Open addressing over the names' hashes; a slot holds an entry's position + 1 (0: empty), the
// name's hash and its length, side by side so that a probe reads one place.
struct NameIndex {
    struct Slot {
        int32_t entry = 0;
        uint32_t hash = 0;
        size_t length = 0;
    };
    const char* firstName = nullptr;  // the table's first name when indexed (a moved table shows)
    int count = 0;                    // entries before the ending one
    uint32_t mask = 0;
    std::vector<Slot> slots;

    int Find(const CRKeyword* table, std::string_view name, uint32_t h) const
    {
        for (uint32_t j = h & mask;; j = (j + 1) & mask) {
            const Slot& s = slots[j];
            if (!s.entry)
                return -1;
            if (s.hash == h && s.length == name.size() &&
                std::memcmp(table[s.entry - 1].name, name.data(), name.size()) == 0)
                return s.entry - 1;
        }
    }
};

// A hash of the length and the first and last two bytes: names of a table seldom share all of
// them, and it costs the same for any length (equal hashes are told apart by the bytes).
uint32_t NameHash(std::string_view s)
{
    const size_t n = s.size();
    uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u;
    if (n) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const uint32_t ends = p[0] | (uint32_t{p[n > 1 ? 1 : 0]} << 8) | (uint32_t{p[n - 1]} << 16) |
                              (uint32_t{p[n > 1 ? n - 2 : 0]} << 24);
        h ^= ends;
        h *= 0x85EBCA6Bu;
        h ^= h >> 15;
    }
    return h;
}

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
        int n = 0;
        while (table[n].name)
            ++n;
        uint32_t size = 8;
        while (size < 2 * static_cast<uint32_t>(n))
            size *= 2;
        index->count = n;
        index->mask = size - 1;
        index->slots.assign(size, NameIndex::Slot{});
        for (int i = 0; i < n; ++i) {
            const std::string_view name = table[i].name;
            const uint32_t h = NameHash(name);
            if (index->Find(table, name, h) >= 0)
                continue;  // a later entry of a name already indexed is never the first match
            uint32_t j = h & index->mask;
            while (index->slots[j].entry)
                j = (j + 1) & index->mask;
            index->slots[j] = NameIndex::Slot{i + 1, h, name.size()};
        }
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
        if (const NameIndex* x = IndexOf(table)) {
            const int at = x->Find(table, name, NameHash(name));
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
