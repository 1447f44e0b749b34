// CQrvSheetPgVers.cpp: page versions (see CQrvSheetPgVers.h).
#include "datastore/CQrvSheetPgVers.h"

#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Keeps one version of a page as a map of owned value records and converts it to and from object
// text. The map key and the record's DefID are kept equal, both when a value is set and when it is
// read. Copying a version copies its value map, and the array functions at the end do the same for
// a whole history, whose arrays own their versions.
enum { kChgTime, kChgUser, kPValVers };
const CRKeyword kKeys[] = {{kChgTime, "ChgTime"}, {kChgUser, "ChgUser"}, {kPValVers, "PValVers"}, {0, nullptr}};

} // namespace

CQrvSheetPgVers::CQrvSheetPgVers(const CQrvSheetPgVers& other)
{
    *this = other;
}

CQrvSheetPgVers& CQrvSheetPgVers::operator=(const CQrvSheetPgVers& other)
{
    if (this == &other)
        return *this;
    ChgTime = other.ChgTime;
    ChgUser = other.ChgUser;
    // The pointer is taken over as it is, so a copy refers to the source's page until the caller
    // sets another.
    OwnerPage = other.OwnerPage;
    PropValVersMapCopy(PValVers, other.PValVers);
    return *this;
}

CQrvSheetPgVers::~CQrvSheetPgVers()
{
    PropValVersMapFree(PValVers);
}

int CQrvSheetPgVers::DefIDsGet(CStringArray& ids) const
{
    ids.RemoveAll();
    POSITION pos = PValVers.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropValVers* value = nullptr;
        PValVers.GetNextAssoc(pos, key, value);
        ids.Add(value->DefID);
    }
    return static_cast<int>(ids.GetSize());
}

// A null id finds nothing, whereas PropValVersSet stores a null id under the empty key; that entry
// is found by passing "".
CQrvPropValVers* CQrvSheetPgVers::PropValVersGet(const char* defId) const
{
    CQrvPropValVers* value = nullptr;
    if (!defId || !PValVers.Lookup(defId, value))
        return nullptr;
    return value;
}

void CQrvSheetPgVers::PropValVersSet(const char* defId, const char* value, BOOL issueFlag, const char* issueDesc)
{
    const char* key = defId ? defId : "";
    CQrvPropValVers* vers = nullptr;
    const bool created = !PValVers.Lookup(key, vers);
    if (created) {
        vers = new CQrvPropValVers;
        vers->DefID = key;
    }
    // Any nonzero flag is stored as TRUE, so 4 becomes 1.
    vers->IssFlag = issueFlag ? TRUE : FALSE;
    vers->IssDesc = issueDesc;
    vers->Value = value;
    // An existing record was changed in place through its pointer; only a new one has to be
    // entered in the map.
    if (created)
        PValVers.SetAt(key, vers);
}

// Adds to what the version already holds: values whose ids do not occur in the input stay.
int CQrvSheetPgVers::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        int key = in.MatchName(kKeys);
        if (in.IsObject()) {
            if (key == kPValVers) {
                auto* vers = new CQrvPropValVers;
                // The record is read before the map is touched, because its key, DefID, is known
                // only afterwards.
                vers->Read(in);
                CQrvPropValVers* old = nullptr;
                if (PValVers.Lookup(vers->DefID, old))
                    delete old;
                PValVers.SetAt(vers->DefID, vers);
            } else {
                // An object under another keyword is passed over whole, so that its inner items
                // are not taken for items of this version.
                in.SkipObject(-1);
            }
            continue;
        }
        switch (key) {
        case kChgTime: ChgTime = RecTimeRead(in); break;
        case kChgUser: ChgUser = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvSheetPgVers::Write(CRStrmOut& out) const
{
    RecTimeWrite(out, "ChgTime", ChgTime);
    out.WriteString("ChgUser", ChgUser);
    POSITION pos = PValVers.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropValVers* value = nullptr;
        PValVers.GetNextAssoc(pos, key, value);
        out.BeginObject("PValVers");
        value->Write(out);
        out.EndObject();
    }
}

void SheetPgVersArrayFree(CQrvSheetPgVersArray& array)
{
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}

void SheetPgVersArrayCopy(CQrvSheetPgVersArray& target, const CQrvSheetPgVersArray& source)
{
    // Without this check, freeing the target would delete the versions about to be copied.
    if (&target == &source)
        return;
    SheetPgVersArrayFree(target);
    for (INT_PTR i = 0; i < source.GetSize(); ++i)
        target.Add(new CQrvSheetPgVers(*source.GetAt(i)));
}
