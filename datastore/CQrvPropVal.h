// CQrvPropVal.h: the current value of one property on a page (CQrvPropVal) and one value
// inside a page version (CQrvPropValVers), with their object text and the map functions.
#pragma once

#include "datastore/CQrvOptText.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CFixedAlloc.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"
#include "platform/win32/time.h"

class CQrvPropVal {
    // One per definition on every page: from an allocator of their own.
    DECLARE_FIXED_ALLOC(CQrvPropVal, 64)

public:
    CQrvPropVal() = default;
    CQrvPropVal(const CQrvPropVal&) = default;
    CQrvPropVal& operator=(const CQrvPropVal&) = default;
    ~CQrvPropVal() = default;

    // Reads the value's items (EntLiteral, EntSource and unknown names passed over).
    int Read(CRStrmIn& in);
    // ChgTime always, every other keyword only when it differs from its initial value.
    void Write(CRStrmOut& out) const;

    int Link = 0; // 0 none, 1 taken from or applied to CAD, 2 a CAD update built, not applied
    BOOL CatAssign = FALSE;
    BOOL IssueFlag = FALSE;
    BOOL MultVal = FALSE;
    BOOL RdOnly = FALSE;
    __time64_t ChgTime = 0;
    CString ChgUser, DefID, Value;
    // Empty in nearly every value: kept small (a page holds one value per definition).
    CQrvOptText IssueDesc, RefPage, RefSysNode;
};

class CQrvPropValVers {
public:
    CQrvPropValVers() = default;
    CQrvPropValVers(const CQrvPropValVers&) = default;
    CQrvPropValVers& operator=(const CQrvPropValVers&) = default;
    ~CQrvPropValVers() = default;

    int Read(CRStrmIn& in);
    // DefID, IssDesc, IssFlag, Value, each when not initial.
    void Write(CRStrmOut& out) const;

    BOOL IssFlag = FALSE;
    CString DefID, IssDesc, Value;
};

// DefID -> owned value, iterated in key order.
typedef CTypedPtrMap<CMapStringToPtr, CString, CQrvPropVal*> CQrvPropValMap;
typedef CTypedPtrMap<CMapStringToPtr, CString, CQrvPropValVers*> CQrvPropValVersMap;

// Deletes every value of the map and empties it.
void PropValVersMapFree(CQrvPropValVersMap& map);
// Frees the target, then enters a copy of every source entry under the same key.
void PropValVersMapCopy(CQrvPropValVersMap& target, const CQrvPropValVersMap& source);
// The same for current values.
void PropValMapFree(CQrvPropValMap& map);
void PropValMapCopy(CQrvPropValMap& target, const CQrvPropValMap& source);
