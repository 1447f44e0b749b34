// CQrvSheetPage.cpp: page records, values and their version history (see CQrvSheetPage.h).
#include "datastore/CQrvSheetPage.h"

#include <atomic>
#include <cstdlib>

#include "datastore/CQrvPropDefn.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Holds a worksheet page's record, reads and writes it as object text, and applies the rule by
// which a new value enters both the current values and the version history. Values maps a DefID to
// one heap object, and Versions holds heap objects that point back through OwnerPage, so copying,
// reading and destroying must keep that ownership straight. PropValSet is where both meet: it
// normalises the text, updates the current value if the time allows, then joins or inserts a
// version. A change that names no user takes the id from one process-wide source.
std::atomic<QrvUserIDSource> g_userIdSource{nullptr};

enum {
    kChgTime, kChgUser, kCreate, kCreateTime, kCreateUser, kDlted, kDltedX, kPage, kDwgDBID,
    kFromWeb, kPageDBID, kPageGUID, kSheetID, kPropVal, kPgVers
};
// Write emits items in the order of this table, so moving a row changes the text. Code 0 is a real
// key (kChgTime), which is why the null name, not the zero value, ends Write's loop.
const CRKeyword kKeys[] = {
    {kChgTime, "ChgTime"},       {kChgUser, "ChgUser"},       {kCreate, "Create"},
    {kCreateTime, "CreateTime"}, {kCreateUser, "CreateUser"}, {kDlted, "Dlted"},
    {kDltedX, "DltedX"},         {kPage, "Page"},             {kDwgDBID, "DwgDBID"},
    {kFromWeb, "FromWeb"},       {kPageDBID, "PageDBID"},     {kPageGUID, "PageGUID"},
    {kSheetID, "SheetID"},       {kPropVal, "PropVal"},       {kPgVers, "PgVers"},
    {0, nullptr}};

const CRKeyword kOrigins[] = {{QRV_PAGE_CATALOG, "Catalog"}, {QRV_PAGE_COPY, "Copy"},
                              {QRV_PAGE_ENTASN, "EntAsn"},   {QRV_PAGE_EXTERN, "Extern"},
                              {QRV_PAGE_MANUAL, "Manual"},   {0, nullptr}};

// Indexed by DltState: 0 gives N, 1 gives Y, 2 gives G. A new state needs an entry here, a wider
// range check in Write and a branch in Read.
const char* const kDltTexts[] = {"N", "Y", "G"};

} // namespace

IMPLEMENT_FIXED_ALLOC(CQrvSheetPage, 64)

void QrvUserIDSourceSet(QrvUserIDSource source)
{
    g_userIdSource.store(source);
}

CString QrvUserIDCurrent()
{
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread installs a different source in between.
    QrvUserIDSource source = g_userIdSource.load();
    const char* id = source ? source() : nullptr;
    return CString(id ? id : "");
}

CQrvSheetPage::CQrvSheetPage(const CQrvSheetPage& other)
{
    *this = other;
}

CQrvSheetPage& CQrvSheetPage::operator=(const CQrvSheetPage& other)
{
    // Without this test, assigning a page to itself would empty Drawings before they were copied.
    if (this == &other)
        return *this;
    Create = other.Create;
    Page = other.Page;
    DltState = other.DltState;
    ChgTime = other.ChgTime;
    CreateTime = other.CreateTime;
    ChgUser = other.ChgUser;
    CreateUser = other.CreateUser;
    PageDBID = other.PageDBID;
    PageGUID = other.PageGUID;
    SheetID = other.SheetID;
    // Only the pointer is copied: both pages then refer to the same worksheet, which neither
    // deletes.
    Sheet = other.Sheet;
    Drawings.RemoveAll();
    Drawings.Append(other.Drawings);
    EntityAsnArrayCopy(EntityAsns, other.EntityAsns);
    SheetPgVersArrayCopy(Versions, other.Versions);
    // The copied versions belong to this page, not to the page they were copied from (which
    // may be deleted before them).
    for (INT_PTR i = 0; i < Versions.GetSize(); ++i)
        Versions.GetAt(i)->OwnerPage = this;
    PropValMapCopy(Values, other.Values);
    return *this;
}

CQrvSheetPage::~CQrvSheetPage()
{
    PropValMapFree(Values);
    SheetPgVersArrayFree(Versions);
    EntityAsnArrayFree(EntityAsns);
}

int CQrvSheetPage::CreateParse(const char* keyword)
{
    const CRKeyword* k = FindKeywordByName(kOrigins, keyword ? keyword : "");
    if (!k)
        return 0;
    Create = k->value;
    return 1;
}

const char* CQrvSheetPage::CreateName() const
{
    const CRKeyword* k = FindKeywordByValue(kOrigins, Create);
    return k ? k->name : "";
}

void CQrvSheetPage::PageDBIDSet(const char* id)
{
    PageDBID = id;
    Page = 0;
    int dash = PageDBID.ReverseFind('-');
    // The text after the last dash is read as decimal: "AB-12-07" gives 7. With no dash
    // ReverseFind returns -1 and with only a leading one 0, so Page stays 0 in both cases.
    if (dash > 0)
        Page = static_cast<int>(std::strtol(PageDBID.GetString() + dash + 1, nullptr, 10));
}

// Adds to what the page already holds instead of clearing it: a field without an item keeps its
// value. Versions are appended as they come, so the newest-first order that PropValSet's walk
// relies on must already be in the text. The result is always 0.
int CQrvSheetPage::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        int key = in.MatchName(kKeys);
        if (in.IsObject()) {
            if (key == kPropVal) {
                auto* value = new CQrvPropVal;
                value->Read(in);
                // One look-up: a later value of a definition replaces an earlier one.
                CQrvPropVal*& slot = Values[value->DefID];
                // For a definition not yet in the map, operator[] enters a null slot, and deleting
                // null does nothing.
                delete slot;
                slot = value;
            } else if (key == kPgVers) {
                auto* vers = new CQrvSheetPgVers;
                vers->OwnerPage = this;
                vers->Read(in);
                Versions.Add(vers);
            } else {
                in.SkipObject(-1);
            }
            continue;
        }
        switch (key) {
        case kChgTime: ChgTime = RecTimeRead(in); break;
        case kChgUser: ChgUser = in.GetString(); break;
        // The result is ignored: an unknown origin leaves Create as it was.
        case kCreate: CreateParse(in.GetString()); break;
        case kCreateTime: CreateTime = RecTimeRead(in); break;
        case kCreateUser: CreateUser = in.GetString(); break;
        case kDlted: DltState = in.GetBool() ? QRV_PAGE_DELETED : QRV_PAGE_LIVE; break;
        case kDltedX: {
            // Only the first letter counts, in either case. Dlted and DltedX set the same field,
            // so the one that stands later in the text wins.
            const CString& text = in.GetString();
            char first = text.IsEmpty() ? '\0' : text[0];
            DltState = (first == 'Y' || first == 'y')   ? QRV_PAGE_DELETED
                       : (first == 'G' || first == 'g') ? QRV_PAGE_GONE
                                                        : QRV_PAGE_LIVE;
            break;
        }
        case kPage: Page = in.GetInt(); break;
        // The presence of the item is enough; its value is not looked at. A known Create keyword
        // further on replaces this origin again.
        case kFromWeb: Create = QRV_PAGE_EXTERN; break;
        // Assigned directly, not through PageDBIDSet, so Page is not derived from the id here and
        // comes from its own item.
        case kPageDBID: PageDBID = in.GetString(); break;
        case kPageGUID: PageGUID = in.GetString(); break;
        case kSheetID: SheetID = in.GetString(); break;
        default: break; // DwgDBID and unknown names
        }
    }
    return 0;
}

void CQrvSheetPage::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kKeys; k->name; ++k) {
        switch (k->value) {
        case kChgTime: RecTimeWrite(out, k->name, ChgTime); break;
        case kChgUser: out.WriteString(k->name, ChgUser); break;
        case kCreate: out.WriteString(k->name, CreateName()); break;
        case kCreateTime: RecTimeWrite(out, k->name, CreateTime); break;
        case kCreateUser: out.WriteString(k->name, CreateUser); break;
        case kDltedX:
            // The range check keeps the index inside kDltTexts; a state outside 0 to 2 is written
            // as live.
            out.WriteString(k->name, DltState >= 0 && DltState <= 2 ? kDltTexts[DltState] : "N");
            break;
        case kPage: out.WriteInt(k->name, Page); break;
        case kPageDBID:
            if (!PageDBID.IsEmpty())
                out.WriteString(k->name, PageDBID);
            break;
        case kPageGUID:
            if (!PageGUID.IsEmpty())
                out.WriteString(k->name, PageGUID);
            break;
        case kSheetID:
            if (!SheetID.IsEmpty())
                out.WriteString(k->name, SheetID);
            break;
        case kPropVal: {
            POSITION pos = Values.GetStartPosition();
            while (pos) {
                CString defId;
                CQrvPropVal* value = nullptr;
                Values.GetNextAssoc(pos, defId, value);
                out.BeginObject(k->name);
                value->Write(out);
                out.EndObject();
            }
            break;
        }
        case kPgVers:
            for (INT_PTR i = 0; i < Versions.GetSize(); ++i) {
                out.BeginObject(k->name);
                Versions.GetAt(i)->Write(out);
                out.EndObject();
            }
            break;
        default: break; // Dlted, DwgDBID, FromWeb: read only
        }
    }
}

CQrvPropVal* CQrvSheetPage::PropValGetAdd(const char* defId, BOOL add)
{
    const char* key = defId ? defId : "";
    CQrvPropVal* value = nullptr;
    if (Values.Lookup(key, value))
        return value;
    if (!add)
        return nullptr;
    // The page owns the new value. Unlike PropValSet, this records no version and leaves the
    // page's change time and user alone.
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
    // Normalised once, so that the current value and the version hold the same text.
    defn.ValueNormalize(value, normal);
    CString u = (user && *user) ? CString(user) : QrvUserIDCurrent();
    const BOOL flag = issueFlag ? TRUE : FALSE;

    CQrvPropVal* current = nullptr;
    if (Values.Lookup(defn.DefID, current)) {
        // With a current value from time 200, a call at 200 replaces it and one at 150 does not;
        // the older value still goes into the history below.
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
    // Goes down from the newest version and stops at the first that can take the value or is older
    // than t. With times 300, 200, 100, no match and t = 250, the walk stops at 200 with place 1,
    // giving 300, 250, 200, 100. With t = 50 nothing stops it and the version goes to the end.
    for (INT_PTR i = 0; i < known; ++i) {
        CQrvSheetPgVers* v = Versions.GetAt(i);
        const bool sameUser = v->ChgUser.Compare(u) == 0;
        // Tested before the times, because t may be later than this version's: the version still
        // takes the value, and its time moves forward but never back. A versionNumber of 0 or less
        // switches this rule off.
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

    // The page's own time never moves back: a value entered with an older time leaves ChgTime and
    // ChgUser alone.
    if (t >= ChgTime) {
        ChgTime = t;
        ChgUser = u;
    }
    return current;
}
