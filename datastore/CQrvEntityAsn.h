// CQrvEntityAsn.h: the assignment of one drawing entity to one worksheet page, its object
// text, its identity test and the functions on owning arrays of assignments.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvEntityAsn {
public:
    CQrvEntityAsn() = default;
    CQrvEntityAsn(const CQrvEntityAsn&) = default;
    CQrvEntityAsn& operator=(const CQrvEntityAsn&) = default;
    ~CQrvEntityAsn() = default;

    // TRUE when PageDBID, DwgDBID and EntInstID are equal (exact comparison).
    BOOL IsSame(const CQrvEntityAsn& other) const;
    // PageDBID = text; with a "-" in it, Page = the number after the last "-" (atoi).
    void PageSet(const char* pageId);

    int Read(CRStrmIn& in);
    // All six keywords, empty texts included.
    void Write(CRStrmOut& out) const;

    int Page = 0;
    CString DwgDBID, EntInstID, EntMapID, PageDBID, SheetID;
};

typedef CTypedPtrArray<CPtrArray, CQrvEntityAsn*> CQrvEntityAsnArray;

// Deletes every assignment, last first, and empties the array.
void EntityAsnArrayFree(CQrvEntityAsnArray& array);
// Frees the target, then appends a copy of every source assignment in order.
void EntityAsnArrayCopy(CQrvEntityAsnArray& target, const CQrvEntityAsnArray& source);
// Removes from b (and deletes) one assignment per assignment of a that b holds (IsSame);
// nothing when either is empty or their first assignments name different drawings.
void EntityAsnArraySubtract(const CQrvEntityAsnArray& a, CQrvEntityAsnArray& b);
