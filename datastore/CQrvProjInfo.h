// CQrvProjInfo.h: the project record (texts, times, flags, last sub-id and the project's
// portal users) with its object text and its filling from a downloaded project.
#pragma once

#include "datastore/CQrvProjUser.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/time.h"

class CQrvMemProj;

class CQrvProjInfo {
public:
    CQrvProjInfo() = default;
    CQrvProjInfo(const CQrvProjInfo& other);
    // Copies every field and replaces the users by copies of the other record's users.
    CQrvProjInfo& operator=(const CQrvProjInfo& other);
    // Deletes the users.
    ~CQrvProjInfo();

    // Reads the fields; each User object appends a new user.
    int Read(CRStrmIn& in);
    // Every keyword in table order, texts also when empty; one User object per user between
    // State and Zip.
    void Write(CRStrmOut& out) const;
    // TRUE when ActvSys, ProjName and ProjNum are all non-empty.
    BOOL IsComplete() const;
    // Fills the record from a downloaded project and its metadata (ActvSys, ProjDBID,
    // Inactive and LastSubID are left); returns the number of users.
    int FromMem(const CQrvMemProj* mem);

    int LastSubID = 0;
    BOOL Inactive = FALSE;
    __time64_t ChgTime = 0;
    __time64_t CreateTime = 0;
    CString ActvSys, Addr, Addr2, Budget, ChgUser, City, Client, Contact, CreateUser, ProjDBID,
        ProjName, ProjNum, ProjType, Size, State, Zip;
    CQrvProjUserArray Users;
};

typedef CTypedPtrArray<CPtrArray, CQrvProjInfo*> CQrvProjInfoArray;

// Deletes every record and empties the array.
void ProjInfoArrayFree(CQrvProjInfoArray& array);
