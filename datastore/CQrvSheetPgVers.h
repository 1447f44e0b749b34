// CQrvSheetPgVers.h: one version of a worksheet page: the values one user set at one time,
// keyed by definition id, with the object text and the array functions of a page's history.
#pragma once

#include "datastore/CQrvPropVal.h"
#include "platform/mfc/CArray.h"

class CQrvSheetPage;

class CQrvSheetPgVers {
public:
    CQrvSheetPgVers() = default;
    // Copies ChgTime, ChgUser, OwnerPage and the values (Number is not carried).
    CQrvSheetPgVers(const CQrvSheetPgVers& other);
    CQrvSheetPgVers& operator=(const CQrvSheetPgVers& other);
    ~CQrvSheetPgVers();

    // Empties ids and appends every DefID in the map's order; returns the count.
    int DefIDsGet(CStringArray& ids) const;
    CQrvPropValVers* PropValVersGet(const char* defId) const;
    // Sets (creating when absent) the version's value of defId.
    void PropValVersSet(const char* defId, const char* value, BOOL issueFlag, const char* issueDesc);

    // ChgTime, ChgUser and each PValVers object (a later one with the same DefID takes the
    // entry).
    int Read(CRStrmIn& in);
    // ChgTime and ChgUser always, one PValVers object per value.
    void Write(CRStrmOut& out) const;

    int Number = 0; // the caller's version number; lives in memory only
    __time64_t ChgTime = 0;
    CString ChgUser;
    CQrvSheetPage* OwnerPage = nullptr; // not owned
    CQrvPropValVersMap PValVers;
};

typedef CTypedPtrArray<CPtrArray, CQrvSheetPgVers*> CQrvSheetPgVersArray;

// Deletes every version, last first, and empties the array.
void SheetPgVersArrayFree(CQrvSheetPgVersArray& array);
// Frees the target, then appends a copy of every source version in order.
void SheetPgVersArrayCopy(CQrvSheetPgVersArray& target, const CQrvSheetPgVersArray& source);
