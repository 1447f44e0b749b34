// CEntitysActionQueue.h: one document's pending entity changes, in arrival order: the handle
// text of each entity the user appended, modified, erased or unerased, with that action.
//
// Compact leaves what the data manager needs to hear: a handle that was appended in the batch
// loses its "modified" entries (the addition reads the entity as it is now), and of several
// entries with the same handle and action only the first stays. The rest keep their order. It
// runs in one pass over a map by handle, so a queue of tens of thousands of entries (a whole
// drawing posted at once) compacts in time that grows with its length.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

// The actions of a queued change.
enum EntityAction { kEntityAppended = 0, kEntityModified = 1, kEntityErased = 2, kEntityUnerased = 3 };

struct CEntityNeedsProcessing {
    CString handle; // hexadecimal handle text
    int action = kEntityAppended;
};

class CEntitysActionQueue : public CArray<CEntityNeedsProcessing, const CEntityNeedsProcessing&> {
public:
    ~CEntitysActionQueue() override = default;

    void Push(const char* handle, int action);
    // Compacts the queue (see the file comment); answers its new length.
    INT_PTR Compact();
};
