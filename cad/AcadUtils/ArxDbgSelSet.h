// ArxDbgSelSet.h: one selection set of the host, owned for the object's lifetime.
//
// Status of the last selection: 0 selected, 1 nothing selected (an empty, valid set is held),
// 2 cancelled (also after construction), 3 rejected; on 2 and 3 no set is held. A prompted
// selection on an object that holds a set frees that set first.
#pragma once

#include "platform/arx/AcDbObjectId.h"
#include "platform/arx/resbuf.h"
#include "platform/mfc/CString.h"

class ArxDbgSelSet {
public:
    enum SelSetStatus { kSelected = 0, kNone = 1, kCanceled = 2, kRejected = 3 };

    ArxDbgSelSet();
    virtual ~ArxDbgSelSet();
    ArxDbgSelSet(const ArxDbgSelSet&) = delete;
    ArxDbgSelSet& operator=(const ArxDbgSelSet&) = delete;

    SelSetStatus makeEmptySet();
    // Prompts "\nSelect objects: " and "\nRemove objects: " when a prompt is null or empty.
    SelSetStatus selectWithPrompts(const char* addPrompt, const char* removePrompt, const resbuf* filter);
    // Every entity of the current space ("_A").
    SelSetStatus selectAll(const resbuf* filter = nullptr);
    SelSetStatus lastStatus() const { return m_lastStatus; }
    // The number of members; 0 after "\nInvalid selection set." when no valid set is held.
    int count();
    // Appends the members' object ids in the set's order (the array is not cleared).
    void collectObjectIds(AcDbObjectIdArray& objIds);
    void freeSet();
    bool holdsSet() const { return m_ss[0] != 0 || m_ss[1] != 0; }

private:
    SelSetStatus recordResult(int result);

    ads_name m_ss = {0, 0};
    SelSetStatus m_lastStatus = kCanceled;
    CString m_flags;
};
