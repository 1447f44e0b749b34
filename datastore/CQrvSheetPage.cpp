// CQrvSheetPage.cpp: page values and their version history (see CQrvSheetPage.h).
#include "datastore/CQrvSheetPage.h"

#include <atomic>

#include "datastore/CQrvPropDefn.h"

namespace {

std::atomic<QrvUserIDSource> g_userIdSource{nullptr};

} // namespace

void QrvUserIDSourceSet(QrvUserIDSource source)
{
    g_userIdSource.store(source);
}

CString QrvUserIDCurrent()
{
    QrvUserIDSource source = g_userIdSource.load();
    const char* id = source ? source() : nullptr;
    return CString(id ? id : "");
}

CQrvSheetPage::~CQrvSheetPage()
{
    PropValMapFree(Values);
    SheetPgVersArrayFree(Versions);
}

CQrvPropVal* CQrvSheetPage::PropValGetAdd(const char* defId, BOOL add)
{
    const char* key = defId ? defId : "";
    CQrvPropVal* value = nullptr;
    if (Values.Lookup(key, value))
        return value;
    if (!add)
        return nullptr;
    value = new CQrvPropVal;
    value->DefID = key;
    Values.SetAt(key, value);
    return value;
}

CQrvPropVal* CQrvSheetPage::PropValSet(const CQrvPropDefn& defn, const char* value, int issueFlag,
                                       const char* issueDesc, __time64_t t, const char* user, int versionNumber)
{
    const INT_PTR known = Versions.GetSize();
    CString normal;
    defn.ValueNormalize(value, normal);
    CString u = (user && *user) ? CString(user) : QrvUserIDCurrent();
    const BOOL flag = issueFlag ? TRUE : FALSE;

    CQrvPropVal* current = nullptr;
    if (Values.Lookup(defn.DefID, current)) {
        if (t >= current->ChgTime) {
            current->ChgTime = t;
            current->ChgUser = u;
            current->IssueFlag = flag;
            current->IssueDesc = issueDesc;
            current->Value = normal;
        }
    } else {
        current = new CQrvPropVal;
        current->ChgTime = t;
        current->ChgUser = u;
        current->DefID = defn.DefID;
        current->IssueFlag = flag;
        current->IssueDesc = issueDesc;
        current->Value = normal;
        Values.SetAt(defn.DefID, current);
    }

    INT_PTR place = known; // at the end unless the walk stops earlier
    bool joined = false;
    for (INT_PTR i = 0; i < known; ++i) {
        CQrvSheetPgVers* v = Versions.GetAt(i);
        const bool sameUser = v->ChgUser.Compare(u) == 0;
        if (versionNumber > 0 && v->Number == versionNumber && sameUser) {
            if (t > v->ChgTime)
                v->ChgTime = t;
            v->PropValVersSet(defn.DefID, normal, flag, issueDesc);
            joined = true;
            break;
        }
        if (v->ChgTime == t && sameUser) {
            v->PropValVersSet(defn.DefID, normal, flag, issueDesc);
            joined = true;
            break;
        }
        if (t > v->ChgTime) {
            place = i;
            break;
        }
    }
    if (!joined) {
        auto* vers = new CQrvSheetPgVers;
        vers->OwnerPage = this;
        vers->ChgTime = t;
        vers->ChgUser = u;
        if (versionNumber > 0)
            vers->Number = versionNumber;
        vers->PropValVersSet(defn.DefID, normal, flag, issueDesc);
        Versions.InsertAt(place, vers);
    }

    if (t >= ChgTime) {
        ChgTime = t;
        ChgUser = u;
    }
    return current;
}
