// CQrvDCursor.h: a key-prefix cursor over one index of one table: visits, counts or deletes
// the records whose key begins with a given text.
//
// The prefix is raw text: a cursor matches every key that begins with it, whatever follows
// ("12-3" matches 12-3, 12-30 and 12-3-1; "12-3-" only the last). A keyed cursor steps by
// searching for the next key above the last one, so it keeps working while the caller deletes
// or rewrites records between two steps; an unkeyed cursor steps to the table's next record
// in index order. Callers trim a prefix with CQrvDTbl::KeyTrim first.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class CQrvDTbl;

class CQrvDCursor {
public:
    CQrvDCursor(CQrvDTbl* table, int index, BOOL keyed);
    ~CQrvDCursor();
    CQrvDCursor(const CQrvDCursor&) = delete;
    CQrvDCursor& operator=(const CQrvDCursor&) = delete;

    BOOL First(const char* prefix, CString* payload, BOOL lock);
    BOOL Next(CString* payload, BOOL lock);
    // TRUE when the last First or Next answered FALSE because the search failed in the engine,
    // not because the walk had come to its end (the records after it are then not known).
    BOOL Failed() const { return m_lastResult < 0; }
    BOOL PrefixMatch();
    int Count(const char* prefix);
    BOOL Delete(BOOL unlock);
    // Deletes every record whose key begins with the prefix, as one piece of bulk work (all or
    // none), and answers how many; the lock it takes on the first record past them is
    // released again. A failed search or delete drops the work (inside a caller's work, the
    // whole of that work) and answers 0.
    int DeleteAll(const char* prefix);

private:
    // The record found is current: its key (read unless the search gave it) against the prefix.
    BOOL Arrived(CString* payload, BOOL haveKey);

    int m_index;
    BOOL m_keyed;
    std::vector<char> m_key;
    CQrvDTbl* m_table;
    CString m_prefix;
    int m_prefixLen = 0;
    int m_lastResult = 0; // the last search's result (0 found, above 0 not found, below 0 failed)
};
