// CRKeywordIndex.h: the hash index of a keyword table's names (made once per table in static
// storage, see CRKeyword.cpp), for callers that look names up in a table over and over: they
// keep the index of KeywordIndexOf and probe it inline. The first entry of a name wins, and
// names match byte for byte (case-sensitive), as in FindKeywordByText.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/CRKeyword.h"

// The first and the last 8 bytes of a name (4 for a name of 4 to 7 bytes; the first, the
// middle and the last byte of a shorter one), read with loads that stay inside the name. Names
// of equal length up to 16 bytes are equal when these words are; a longer name's middle bytes
// are compared apart.
struct CRKeywordWords {
    uint64_t head = 0;
    uint64_t tail = 0;
};

inline CRKeywordWords CRKeywordWordsOf(const char* p, size_t n)
{
    CRKeywordWords w;
    if (n >= 8) {
        std::memcpy(&w.head, p, 8);
        std::memcpy(&w.tail, p + n - 8, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        w.head = a;
        w.tail = b;
    } else if (n > 0) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        w.head = u[0] | (uint32_t{u[n / 2]} << 8) | (uint32_t{u[n - 1]} << 16);
    }
    return w;
}

// A hash of a name's words and length: the same cost for any length (names of a table seldom
// share their ends and length; equal hashes are told apart by the words).
inline uint32_t CRKeywordHash(const CRKeywordWords& w, size_t n)
{
    const uint64_t h = (w.head * 0x9E3779B97F4A7C15ull) ^ (w.tail * 0xC2B2AE3D27D4EB4Full) ^ n;
    return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h >> 13);
}

// Open addressing over the names' hashes; a slot holds an entry's position + 1 (0: empty), the
// name's length and its words, side by side so that a probe reads one place.
struct CRKeywordIndex {
    struct Slot {
        int32_t entry = 0;
        uint32_t length = 0;
        CRKeywordWords words;
    };
    const char* firstName = nullptr;  // the table's first name when indexed (a moved table shows)
    int count = 0;                    // entries before the ending one
    uint32_t mask = 0;
    std::vector<Slot> slots;

    int Find(const CRKeyword* table, std::string_view name) const
    {
        const size_t n = name.size();
        const CRKeywordWords w = CRKeywordWordsOf(name.data(), n);
        for (uint32_t j = CRKeywordHash(w, n) & mask;; j = (j + 1) & mask) {
            const Slot& s = slots[j];
            if (!s.entry)
                return -1;
            if (s.length == n && s.words.head == w.head && s.words.tail == w.tail &&
                (n <= 16 || std::memcmp(table[s.entry - 1].name + 8, name.data() + 8, n - 16) == 0))
                return s.entry - 1;
        }
    }
};

// The index of a table in static storage (made on the first call), or null for a table
// anywhere else, which has to be searched entry by entry. A caller that keeps the index checks
// that its firstName is still the table's first name before using it again.
const CRKeywordIndex* KeywordIndexOf(const CRKeyword* table);
