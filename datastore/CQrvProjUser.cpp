// CQrvProjUser.cpp: project users and privilege names (see CQrvProjUser.h).
#include "datastore/CQrvProjUser.h"

#include "datastore/CQrvStoreSeams.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Loads and saves a project user and turns a privilege name into its number. Only the name is
// written, so Read goes through PrivSet, which derives the number again and keeps the two in step.
// Filling from a downloaded user is left to the object that QrvMemSeam returns.
enum { kName, kPriv, kUserID };
const CRKeyword kKeys[] = {{kName, "Name"}, {kPriv, "Priv"}, {kUserID, "UserID"}, {0, nullptr}};

const CRKeyword kPrivileges[] = {
    {1, "QRV Admin"},    {2, "Customer Admin"}, {3, "Demo Application"},
    {4, "Demo User"},    {5, "Manufacturer User"}, {6, "Project Admin"},
    {7, "Project User"}, {8, "Read Only"},      {9, "Spec Admin"},
    {0, nullptr}};

} // namespace

int PrivNumGet(const char* name)
{
    const CRKeyword* k = FindKeywordByName(kPrivileges, name ? name : "");
    // No entry has the number 0, so 0 can mean an unknown name: "Project User" gives 7, an empty
    // or null name 0.
    return k ? k->value : 0;
}

int CQrvProjUser::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kKeys)) {
        case kName: Name = in.GetString(); break;
        case kPriv: PrivSet(in.GetString()); break;
        case kUserID: UserID = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvProjUser::Write(CRStrmOut& out) const
{
    out.WriteString("Name", Name);
    out.WriteString("Priv", Priv);
    out.WriteString("UserID", UserID);
}

void CQrvProjUser::PrivSet(const char* text)
{
    Priv = text;
    PrivNum = PrivNumGet(text);
}

void CQrvProjUser::FromMem(const CQrvMemUser* mem)
{
    QrvMemSeam()->ProjUserFromMem(*this, mem);
}

void ProjUserArrayFree(CQrvProjUserArray& array)
{
    // The array holds plain pointers, so removing them alone would leak the users.
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}
