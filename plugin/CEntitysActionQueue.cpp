// CEntitysActionQueue.cpp: the change queue and its compaction.
#include "plugin/CEntitysActionQueue.h"

#include <string>
#include <unordered_map>
#include <vector>

void CEntitysActionQueue::Push(const char* handle, int action)
{
    CEntityNeedsProcessing e;
    e.handle = handle ? handle : "";
    e.action = action;
    Add(e);
}

INT_PTR CEntitysActionQueue::Compact()
{
    // Per handle: whether it was appended, and which actions have been kept already.
    struct Seen {
        bool appended = false;
        unsigned kept = 0;        // bit n: an entry with action n (0-31) is kept
        std::vector<int> others;  // kept actions outside 0-31 (none arrive from the reactors)
    };
    const INT_PTR n = GetSize();
    std::unordered_map<std::string, Seen> seen;
    seen.reserve(static_cast<size_t>(n));
    for (INT_PTR i = 0; i < n; ++i) {
        const CEntityNeedsProcessing& e = ElementAt(i);
        Seen& s = seen[e.handle.str()];
        if (e.action == kEntityAppended)
            s.appended = true;
    }
    std::vector<CEntityNeedsProcessing> kept;
    kept.reserve(static_cast<size_t>(n));
    for (INT_PTR i = 0; i < n; ++i) {
        const CEntityNeedsProcessing& e = ElementAt(i);
        Seen& s = seen[e.handle.str()];
        if (e.action == kEntityModified && s.appended)
            continue;
        if (e.action >= 0 && e.action < 32) {
            const unsigned bit = 1u << e.action;
            if (s.kept & bit)
                continue;
            s.kept |= bit;
        } else {
            bool dup = false;
            for (int a : s.others)
                dup = dup || a == e.action;
            if (dup)
                continue;
            s.others.push_back(e.action);
        }
        kept.push_back(e);
    }
    if (static_cast<INT_PTR>(kept.size()) != n) {
        RemoveAll();
        SetSize(0, static_cast<INT_PTR>(kept.size()));
        for (const CEntityNeedsProcessing& e : kept)
            Add(e);
    }
    return GetSize();
}
