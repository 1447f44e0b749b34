// CQrvProjInfo.cpp: project records (see CQrvProjInfo.h).
#include "datastore/CQrvProjInfo.h"

#include "datastore/CQrvStoreSeams.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"
#include "foundation/DateText.h"

namespace {

// Loads, saves and copies a project record as keyword items. The enum gives each keyword a number
// that serves as case label in Read and Write and also as index into the text array in Write, so
// the enum, the keyword table and that array have to change together. Read takes the items in
// whatever order they arrive, while Write follows the table. The record owns the users its array
// points to: reading and copying allocate them, and ProjUserArrayFree deletes them. Filling from a
// downloaded project is handed on to the object that QrvMemSeam returns.
enum {
    kActvSys = 0, kAddr = 1, kAddr2 = 2, kBudget = 3, kCity = 4, kClient = 5, kContact = 6,
    kInactive = 7, kChgTime = 8, kChgUser = 9, kCreateTime = 10, kCreateUser = 11,
    kLastSubID = 12, kProjDBID = 13, kProjName = 14, kProjNum = 15, kProjType = 16, kSize = 17,
    kState = 18, kUser = 19, kZip = 20
};
// Table order is the order of writing.
const CRKeyword kKeys[] = {
    {kActvSys, "ActvSys"},     {kAddr, "Addr"},           {kAddr2, "Addr2"},
    {kBudget, "Budget"},       {kCity, "City"},           {kClient, "Client"},
    {kContact, "Contact"},     {kChgTime, "ChgTime"},     {kChgUser, "ChgUser"},
    {kCreateTime, "CreateTime"}, {kCreateUser, "CreateUser"}, {kInactive, "Inactive"},
    {kLastSubID, "LastSubID"}, {kProjDBID, "ProjDBID"},   {kProjName, "ProjName"},
    {kProjNum, "ProjNum"},     {kProjType, "ProjType"},   {kSize, "Size"},
    {kState, "State"},         {kUser, "User"},           {kZip, "Zip"},
    {0, nullptr}};

} // namespace

// The members already have their initial values when the body runs, so the assignment finds an
// empty user array to free.
CQrvProjInfo::CQrvProjInfo(const CQrvProjInfo& other)
{
    *this = other;
}

CQrvProjInfo& CQrvProjInfo::operator=(const CQrvProjInfo& other)
{
    // Without this test a self-assignment would delete the users and then copy from the array it
    // had just emptied.
    if (this == &other)
        return *this;
    LastSubID = other.LastSubID;
    Inactive = other.Inactive;
    ChgTime = other.ChgTime;
    CreateTime = other.CreateTime;
    ActvSys = other.ActvSys;
    Addr = other.Addr;
    Addr2 = other.Addr2;
    Budget = other.Budget;
    ChgUser = other.ChgUser;
    City = other.City;
    Client = other.Client;
    Contact = other.Contact;
    CreateUser = other.CreateUser;
    ProjDBID = other.ProjDBID;
    ProjName = other.ProjName;
    ProjNum = other.ProjNum;
    ProjType = other.ProjType;
    Size = other.Size;
    State = other.State;
    Zip = other.Zip;
    // The present users go first, so the copies replace them. Each user is copied as a new object
    // because both records delete their users; a shared pointer would be deleted twice.
    ProjUserArrayFree(Users);
    for (INT_PTR i = 0; i < other.Users.GetSize(); ++i)
        Users.Add(new CQrvProjUser(*other.Users.GetAt(i)));
    return *this;
}

CQrvProjInfo::~CQrvProjInfo()
{
    ProjUserArrayFree(Users);
}

int CQrvProjInfo::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        // Matched ahead of the object test because both branches need it: a User object is told
        // from other objects by its name alone.
        int key = in.MatchName(kKeys);
        if (in.IsObject()) {
            if (key == kUser) {
                auto* user = new CQrvProjUser;
                user->Read(in);
                Users.Add(user);
            } else {
                // An unwanted object is passed over whole; otherwise the loop would take its inner
                // items for fields of the project.
                in.SkipObject(-1);
            }
            continue;
        }
        // A field whose item is absent keeps its former value. A plain item named User has no case
        // here and is ignored.
        switch (key) {
        case kActvSys: ActvSys = in.GetString(); break;
        case kAddr: Addr = in.GetString(); break;
        case kAddr2: Addr2 = in.GetString(); break;
        case kBudget: Budget = in.GetString(); break;
        case kCity: City = in.GetString(); break;
        case kClient: Client = in.GetString(); break;
        case kContact: Contact = in.GetString(); break;
        case kInactive: Inactive = in.GetBool() ? TRUE : FALSE; break;
        case kChgTime: ChgTime = RecTimeRead(in); break;
        case kChgUser: ChgUser = in.GetString(); break;
        case kCreateTime: CreateTime = RecTimeRead(in); break;
        case kCreateUser: CreateUser = in.GetString(); break;
        case kLastSubID: LastSubID = in.GetInt(); break;
        case kProjDBID: ProjDBID = in.GetString(); break;
        case kProjName: ProjName = in.GetString(); break;
        case kProjNum: ProjNum = in.GetString(); break;
        case kProjType: ProjType = in.GetString(); break;
        case kSize: Size = in.GetString(); break;
        case kState: State = in.GetString(); break;
        case kZip: Zip = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvProjInfo::Write(CRStrmOut& out) const
{
    // Indexed by keyword number, so ProjName (14) is found in slot 14. The null slots 7, 8, 10, 12
    // and 19 belong to the keywords with a case of their own below; a new keyword that is not a
    // text needs such a case too, or the default branch would dereference null.
    const CString* texts[] = {&ActvSys,  &Addr,    &Addr2,    &Budget,  &City,     &Client,  &Contact,
                              nullptr,   nullptr,  &ChgUser,  nullptr,  &CreateUser, nullptr, &ProjDBID,
                              &ProjName, &ProjNum, &ProjType, &Size,    &State,    nullptr,  &Zip};
    // The null name ends the table, not the value 0, which is ActvSys. Table order differs from
    // number order: Inactive (7) follows CreateUser (11).
    for (const CRKeyword* k = kKeys; k->name; ++k) {
        switch (k->value) {
        case kInactive: out.WriteBool(k->name, Inactive); break;
        case kChgTime: RecTimeWrite(out, k->name, ChgTime); break;
        case kCreateTime: RecTimeWrite(out, k->name, CreateTime); break;
        case kLastSubID: out.WriteInt(k->name, LastSubID); break;
        case kUser:
            for (INT_PTR i = 0; i < Users.GetSize(); ++i) {
                out.BeginObject(k->name);
                Users.GetAt(i)->Write(out);
                out.EndObject();
            }
            break;
        default: out.WriteString(k->name, *texts[k->value]); break;
        }
    }
}

BOOL CQrvProjInfo::IsComplete() const
{
    return !ActvSys.IsEmpty() && !ProjName.IsEmpty() && !ProjNum.IsEmpty();
}

int CQrvProjInfo::FromMem(const CQrvMemProj* mem)
{
    return QrvMemSeam()->ProjInfoFromMem(*this, mem);
}

// Deleting a record also deletes its users through the destructor. The pointers are dropped
// afterwards, so a second call finds nothing to delete.
void ProjInfoArrayFree(CQrvProjInfoArray& array)
{
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}
