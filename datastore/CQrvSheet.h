// CQrvSheet.h: a worksheet: one kind of product within a project, with its property
// definitions, its pages (kept in page-name order) and attachments; its record text (the
// payload of the Sheet table and an object of the project export file), page numbering and
// the naming of pages.
#pragma once

#include <utility>
#include <vector>

#include "datastore/CCadPropUpd.h"
#include "datastore/CQrvPropVal.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"

class CCadEntity;
class CQrvEntMapWks;
class CQrvMemInst;
class CQrvMemNode;
class CQrvMemPmNode;
class CQrvProject;
class CQrvPropDefn;
class CQrvSheetPage;
class CQrvEntityAsn;
class CRLogSet;

typedef CTypedPtrMap<CMapStringToPtr, CString, CQrvPropDefn*> CQrvPropDefnMap;

class CQrvSheet {
public:
    explicit CQrvSheet(CQrvProject* owner = nullptr);
    // Deletes the pages (last first), the definitions and the attachment list.
    ~CQrvSheet();
    CQrvSheet(const CQrvSheet&) = delete;
    // Copies PageLast, the flags, the texts and the owner; the issue total becomes 0; the
    // definitions are replaced by deep copies and the attachments by the other's. Pages are
    // not copied.
    CQrvSheet& operator=(const CQrvSheet& other);

    // The record: every item by its name; each PropDefn object becomes a definition (a later
    // one with the same DefID replaces the earlier), each Attach item appends a path.
    int Read(CRStrmIn& in);
    // The keywords in table order, each only when it is not initial.
    void Write(CRStrmOut& out) const;
    // Fills the worksheet from a catalogue system node: its texts and flag, and the property
    // definitions the project's system code may show (by each definition's display list).
    void FromMem(const CQrvMemNode* node, const char* systemCode);

    // Definitions.
    void PropDefnAdd(CQrvPropDefn* defn);  // ownership passes
    CQrvPropDefn* PropDefnGet(const char* defId) const;
    CQrvPropDefn* PropDefnFindByName(const char* name) const;
    // The naming definition: among required (3) string (4) definitions the one with the
    // lowest Order; cached once found.
    CQrvPropDefn* PropDefnPageGet();
    CQrvPropDefn* PropDefnPage() { return PropDefnPageGet(); }
    // Empties the array, then lists every definition by Order (equal orders keep map order).
    void PropDefnListGet(CTypedPtrArray<CPtrArray, CQrvPropDefn*>& out) const;
    // Deletes every definition whose DefID the other worksheet lacks, and its value in the
    // map when one is given.
    void PropDefnsPrune(const CQrvSheet& other, CQrvPropValMap* values);

    // Pages.
    CQrvSheetPage* PageFind(int number, INT_PTR* index = nullptr) const;
    CQrvSheetPage* PageGet(int number) const { return PageFind(number); }
    BOOL PageExists(int number) const { return PageFind(number) != nullptr; }
    CQrvSheetPage* PageFindByGUID(const char* guid) const;
    // The first page whose naming value equals the name; deleted pages only when asked for;
    // null without a naming definition.
    CQrvSheetPage* PageFindByName(const char* name, BOOL withDeleted);
    int PagesDltCount() const;   // pages in deletion state 1
    int PagesLiveCount() const;  // pages not in deletion state 2
    int PageLastNext() { return ++PageLast; }
    void PageLastAdd(int n) { PageLast += n; }
    // Binds the page to the worksheet, adds its issue count to the total and inserts it at
    // its place by name (in front of pages of an equal name); ownership passes.
    void PageAdd(CQrvSheetPage* page);
    // Adds pages as PageAdd would, one after the other in the order given, from a list of
    // the pages with their names (PageNameGet), sorted by name; ownership passes. Into a
    // worksheet without pages each goes in at once, without naming any page again.
    void PagesAddSorted(const std::vector<std::pair<const char*, CQrvSheetPage*>>& named);
    // Puts the page at index back in name order when its name is no longer oldName.
    void PageResort(INT_PTR index, const char* oldName);
    int PageCount() const { return static_cast<int>(m_pages.GetSize()); }
    // The default name: the naming definition's DefValue and the number as "%02d"; FALSE
    // without a naming definition.
    BOOL PageNameDefault(CQrvSheetPage* page, CString& out);
    // Gives the page its default name when its naming value is empty.
    void PageNameInit(CQrvSheetPage* page);
    // Every value of the page (created when missing) becomes its definition's DefValue; the
    // naming value becomes empty, for PageNameInit.
    void PageDefaultsSet(CQrvSheetPage* page);
    // A new page of the origin with the next number that the project database hands out for
    // the worksheet (CQrvDBaseProj::SheetPageNumbersAlloc; the worksheet's own count when no
    // database is open); SpecDirty is set unless the origin is Extern; the worksheet is stored
    // so that the number is never handed out again. Null when the database handed out none.
    // The factories below answer null then too.
    CQrvSheetPage* PageNew(int origin);
    // A page made for a drawing: origin EntAsn, the drawing listed, times now, the current
    // user, a new GUID, default values and name.
    CQrvSheetPage* PageNewForDwg(const char* dwgDBID);
    // A page for an entity (values taken from it through the mapping and the entity assigned)
    // or, without one, with default values; a new GUID; values carry now and the current user.
    CQrvSheetPage* PageNewFromEntity(int origin, CCadEntity* entity, const CQrvEntMapWks* map, int versionNumber);
    // A copy of the source's values (with their issue marks) on a new page of the origin
    // (Manual for a negative one); null without a source.
    CQrvSheetPage* PageCopy(const CQrvSheetPage* source, int origin, int versionNumber);
    // A page received from the portal: origin Extern, state, times, users and GUID from the
    // instance, default values (the instance's values are merged by PageMergeInst).
    CQrvSheetPage* PageNewFromInst(const CQrvMemInst* inst);
    // Merges a downloaded instance into the page: its page fields when the instance changed
    // later, and each value of a definition of this worksheet unless the page's is newer.
    void PageInstMerge(CQrvSheetPage* page, const CQrvMemInst* inst);
    // PageInstMerge on the numbered page, keeping the issue total and the order.
    CQrvSheetPage* PageMergeInst(int number, const CQrvMemInst* inst);
    // Takes an incoming copy's differing values into the stored page of its number.
    CQrvSheetPage* PageMerge(const CQrvSheetPage* incoming, int versionNumber);
    // Sets the page's values from DefID -> text pairs, keeping their issue marks.
    CQrvSheetPage* PageValuesSetById(int number, const CMapStringToString& values, int versionNumber);
    // Sets the page's values from a catalogue product's values, by each definition's
    // ProductDesc.
    CQrvSheetPage* PageValuesSetByName(int number, const CQrvMemPmNode* product);
    // Takes the entity's CAD values (translated) into the page's linked values, logging each
    // change; the page when a value changed, else null.
    CQrvSheetPage* PageValuesFromEntity(int number, CCadEntity* entity, const CQrvEntMapWks* map, int versionNumber,
                                        CRLogSet* log);
    // TRUE unless a value taken from a CAD property differs from the page's.
    BOOL PageMatchesEntity(const CQrvSheetPage* page, CCadEntity* entity, const CQrvEntMapWks* map) const;
    // With property matching, the first page matching the entity; without it, every page's
    // values go into the entity and null is returned.
    CQrvSheetPage* PageFindForEntity(CCadEntity* entity, const CQrvEntMapWks* map);
    // The catalogue filter query of the page's filter values ("&p[0]=...&v[0]=...").
    void CatalogFilterGet(const CQrvSheetPage* page, CString& out) const;
    // Sets the deletion state; SpecDirty is set and the worksheet stored, also when
    // no page has the number.
    void PageDltSet(int number, int state);
    // Makes the page live again, sets SpecDirty and stores the worksheet; null when no page
    // has the number.
    CQrvSheetPage* PageUnDlt(int number);
    // The page at a list index; null outside the list.
    CQrvSheetPage* PageAt(INT_PTR index) const
    {
        return index >= 0 && index < m_pages.GetSize() ? m_pages.GetAt(index) : nullptr;
    }

    // Assignments of drawing entities, on the page of the assignment's Page or of the number.
    BOOL PageEntityAsnAdd(const CQrvEntityAsn* asn);
    BOOL PageEntityAsnAdd2(const CQrvEntityAsn* asn) { return PageEntityAsnAdd(asn); }
    // TRUE when the page is left without assignments and was made for an entity assignment.
    BOOL PageEntityAsnRemove(const CQrvEntityAsn* asn);
    int PageDwgRemove(int number, const char* dwgDBID);
    // Assigns the entity to the numbered page.
    void PageEntityAdd(int number, CCadEntity* entity);
    // Records the outcome of CAD updates on the numbered page; TRUE when a Link changed.
    BOOL PageLinksSet(int number, const CCadPropUpdArray& updates);
    // Removes the listed assignments of this worksheet's page from it and from the database;
    // a page made for assignments that has none left is marked deleted and stored, with the
    // worksheet.
    void PageEntityAsnDelete(int number, const CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& list);

    // The project part of SheetDBID.
    void ProjDBIDGet(CString& out) const;
    int IssueTotalGet() const { return m_issueTotal; }
    CQrvProject* OwnerGet() const { return m_owner; }
    void OwnerSet(CQrvProject* owner) { m_owner = owner; }

    // Attachments.
    // Appends the path unless the list holds it already (compared without case, as the
    // system's paths are).
    void AttachAdd(const char* path);
    BOOL AttachRemove(const char* path);

    int PageLast = 0;
    BOOL Instance = FALSE;
    BOOL MultEntPerPg = FALSE;
    BOOL SpecDirty = FALSE;
    CString Desc, Name, ProdType, SchedFile, SheetDBID, SheetID, Title;
    CQrvPropDefnMap Defns;  // DefID -> owned definition
    CStringArray Attach;

private:
    // The page's name for ordering.
    CString PageNameOf(CQrvSheetPage* page);
    INT_PTR PageInsertAt(const CString& name) const;
    // Puts a page back in name order after a change from oldName.
    void PageResortPage(CQrvSheetPage* page, const CString& oldName);

    int m_issueTotal = 0;
    CQrvProject* m_owner;
    CTypedPtrArray<CPtrArray, CQrvSheetPage*> m_pages;  // owned, in name order
    CQrvPropDefn* m_defnPage = nullptr;                  // naming definition cache
};

typedef CTypedPtrArray<CPtrArray, CQrvSheet*> CQrvSheetArray;
typedef CTypedPtrMap<CMapStringToPtr, CString, CQrvSheet*> CQrvSheetMap;

// Delete every element of a container and empty it.
void SheetArrayFree(CQrvSheetArray& array);
void SheetMapFree(CQrvSheetMap& map);
void PropDefnMapFree(CQrvPropDefnMap& map);
void SheetPageMapFree(CTypedPtrMap<CMapStringToPtr, CString, CQrvSheetPage*>& map);
