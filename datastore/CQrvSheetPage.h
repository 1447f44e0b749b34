// CQrvSheetPage.h: a worksheet page: its identity, origin, deletion state, times, current
// values, version history and entity assignments; its object text; PropValSet, which sets a
// value and records it in the history; its name and its lists of drawings and assignments.
// (Value exchange with CAD entities and the comparison of pages join it with the worksheet.)
#pragma once

#include "datastore/CCadPropUpd.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheetPgVers.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CFixedAlloc.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"
#include "platform/win32/time.h"

class CCadEntity;
class CQrvEntMapWks;
class CQrvPropDefn;
class CQrvSheet;

// Where a page takes the current user id from when a caller names none: the project
// database installs its own source; until then (and for null) the id is empty.
typedef const char* (*QrvUserIDSource)();
void QrvUserIDSourceSet(QrvUserIDSource source);
// The current user id ("" when no source is installed or it answers null).
CString QrvUserIDCurrent();

// How a page came into being (PageOrigin).
enum { QRV_PAGE_CATALOG = 0, QRV_PAGE_COPY = 1, QRV_PAGE_ENTASN = 2, QRV_PAGE_EXTERN = 3, QRV_PAGE_MANUAL = 4 };
// Deletion states (PageDltState): live, deleted, gone.
enum { QRV_PAGE_LIVE = 0, QRV_PAGE_DELETED = 1, QRV_PAGE_GONE = 2 };

class CQrvSheetPage {
    // A project holds pages by the hundred thousand: they come from an allocator of their own.
    DECLARE_FIXED_ALLOC(CQrvSheetPage, 64)

public:
    CQrvSheetPage() = default;
    CQrvSheetPage(const CQrvSheetPage& other);
    // Copies every field, with deep copies of the assignments, versions (numbers reset, owned
    // by this page) and values; the previous ones are deleted first.
    CQrvSheetPage& operator=(const CQrvSheetPage& other);
    // Deletes the values, the versions and the assignments.
    ~CQrvSheetPage();

    // Reads the page's items in the order read (Dlted, DltedX and FromWeb are applied where
    // they stand; DwgDBID and unknown names are passed over).
    int Read(CRStrmIn& in);
    // The page's keywords in table order under their conditions.
    void Write(CRStrmOut& out) const;
    // Sets Create from an origin keyword (case-sensitive); 0 (Create kept) for another text.
    int CreateParse(const char* keyword);
    // The keyword of Create, empty for a code outside the table.
    const char* CreateName() const;
    // PageDBID = id; Page = the number after its last "-" when that "-" is not the first
    // character, else 0.
    void PageDBIDSet(const char* id);

    // Sheet = the worksheet; SheetID = its SheetID.
    void SheetSet(CQrvSheet* sheet);
    // The page's name: the value of the worksheet's naming definition, else the page number
    // as "%02d".
    void PageNameGet(CQrvSheet* sheet, CString& out);
    // The value of defId or null (a miss is traced with the page's DefIDs).
    CQrvPropVal* PropValGet(const char* defId);
    // The value text of defId, or an empty text.
    CString ValueGet(const char* defId);
    // The number of values whose issue flag is set.
    int IssueCntGet() const;
    // The value of defId (created when absent) takes the page number as text; returns 1.
    int PageNumValueSet(const char* defId);

    // Takes the value of the definition from the entity through the mapping (a fixed value,
    // or the CAD property's value translated into the worksheet value it pairs with; else the
    // definition's default), keeping the value's issue mark, and marks it read-only or linked
    // as the mapping says. Nothing happens without a definition, entity or mapping.
    void PropValFromEntity(const CQrvPropDefn* defn, CCadEntity* entity, const CQrvEntMapWks* map, __time64_t t,
                           const char* user, int versionNumber);
    // Records the outcome of CAD updates: Link 1 for each written update's value, 2 for the
    // others (values created when missing). TRUE when a Link changed.
    BOOL LinksSet(const CCadPropUpdArray& updates);
    // Prunes sheetA's definitions against sheetB (with this page's values of the removed
    // ones) and marks each value that differs from the other page's as MultVal.
    void ValuesDiffMark(CQrvSheet* sheetA, const CQrvSheet* sheetB, const CQrvSheetPage* other);
    // TRUE when every value the other page holds non-empty (but skipDefId) agrees with this
    // page's; an empty value here is compared through the defaults, or becomes a default.
    BOOL DCmp(const CQrvSheetPage* other, const char* skipDefId, CMapStringToString& defaults);

    // Appends one update per value that differs from the other page's (every value without
    // one) and whose definition has a property mapping; the value is translated for the CAD
    // side. A mapping without a CAD property gives an update of state 0. Uses the other
    // page's worksheet when given, else this page's; returns the number appended (0 without a
    // worksheet).
    int CadPropUpdBuild(CQrvSheetPage* other, const CQrvEntMapWks* map, CCadPropUpdArray& out);
    // Writes the page's values into the entity through the mapping (nothing without a
    // worksheet).
    void CadEntitySet(CCadEntity* entity, const CQrvEntMapWks* map);
    // Appends an assignment of the entity to this page and lists its drawing.
    void EntityAdd(CCadEntity* entity);

    // Drawings and assignments (ids compare exactly).
    BOOL DwgFind(const char* dwgId, INT_PTR* index = nullptr) const;
    BOOL DwgAdd(const char* dwgId);
    void DwgListSet(const CStringArray& list);
    void DwgListRebuild();
    BOOL EntityAsnAdd(const CQrvEntityAsn* asn);
    CQrvEntityAsn* EntityAsnFind(const char* dwgId, const char* entInstId, INT_PTR* index = nullptr) const;
    CQrvEntityAsn* EntityAsnFindAsn(const CQrvEntityAsn* asn, INT_PTR* index = nullptr) const;
    int EntityAsnRemoveIds(const char* dwgId, const char* entInstId);
    int EntityAsnRemove(const CQrvEntityAsn* asn);
    int DwgRemove(const char* dwgId);
    void EntityAsnCopy(CQrvEntityAsnArray& out) const;
    int EntityAsnListForDwg(CQrvEntityAsnArray& out, const char* dwgId) const;

    // The value of defId; when absent, a new empty value is entered and returned when add is
    // set, else null.
    CQrvPropVal* PropValGetAdd(const char* defId, BOOL add);
    // Sets the value of the definition (normalised by it) at time t by user (empty: the
    // current user id) and records it in the history: a version of the same number and user,
    // or of the same time and user, takes it; otherwise a new version goes at its place by
    // time (newest first). A time older than the value's leaves the current value as it is.
    // Returns the page's value for the definition.
    CQrvPropVal* PropValSet(const CQrvPropDefn& defn, const char* value, int issueFlag, const char* issueDesc,
                            __time64_t t, const char* user, int versionNumber);

    int Create = QRV_PAGE_MANUAL; // origin
    int Page = 0;
    int DltState = QRV_PAGE_LIVE;
    __time64_t ChgTime = 0;
    __time64_t CreateTime = 0;
    CString ChgUser, CreateUser, PageDBID, PageGUID, SheetID;
    CQrvSheet* Sheet = nullptr; // not owned
    CStringArray Drawings;      // ids of the drawings holding entities assigned to the page
    CQrvEntityAsnArray EntityAsns;
    CQrvSheetPgVersArray Versions; // newest first
    CQrvPropValMap Values;         // DefID -> current value
};
