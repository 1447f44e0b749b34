// CQrvProjUser.h: a user of a project on the portal (name, privilege name and number, user
// id) with its object text.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvMemUser;

// The number of a privilege name (exact, case-sensitive): 1 "QRV Admin" to 9 "Spec Admin";
// any other text gives 0.
int PrivNumGet(const char* name);

class CQrvProjUser {
public:
    CQrvProjUser() = default;
    CQrvProjUser(const CQrvProjUser&) = default;
    CQrvProjUser& operator=(const CQrvProjUser&) = default;
    ~CQrvProjUser() = default;

    // Name, Priv (through PrivSet) and UserID.
    int Read(CRStrmIn& in);
    // Name, Priv and UserID, always (the number is not written).
    void Write(CRStrmOut& out) const;
    // Priv = text and the number derived from it.
    void PrivSet(const char* text);
    // From a downloaded user: its name, privilege name and user id.
    void FromMem(const CQrvMemUser* mem);

    int PrivNum = 0;
    CString Name, Priv, UserID;
};

typedef CTypedPtrArray<CPtrArray, CQrvProjUser*> CQrvProjUserArray;

// Deletes every user and empties the array.
void ProjUserArrayFree(CQrvProjUserArray& array);
