// CQrvSheet.h: a worksheet: one kind of product within a project, with its property
// definitions, its pages (kept in page-name order) and attachments; its record text (the
// payload of the Sheet table and an object of the project export file), page numbering and
// the naming of pages.
#pragma once

#include "datastore/CQrvPropVal.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"

class CQrvProject;
class CQrvPropDefn;
class CQrvSheetPage;
class CQrvEntityAsn;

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
    // A new page of the origin with the next number; SpecDirty is set unless the origin is
    // Extern; the worksheet is stored so that the number is never handed out again.
    CQrvSheetPage* PageNew(int origin);
    // A page made for a drawing: origin EntAsn, the drawing listed, times now, the current
    // user, a new GUID, default values and name.
    CQrvSheetPage* PageNewForDwg(const char* dwgDBID);
    // Sets the page's deletion state; SpecDirty is set and the worksheet stored, also when
    // no page has the number.
    void PageDltSet(int number, int state);
    // Makes the page live again, sets SpecDirty and stores the worksheet; null when no page
    // has the number.
    CQrvSheetPage* PageUnDlt(int number);
    CQrvSheetPage* PageAt(INT_PTR index) const { return m_pages.GetAt(index); }

    // Assignments of drawing entities, on the page of the assignment's Page or of the number.
    BOOL PageEntityAsnAdd(const CQrvEntityAsn* asn);
    BOOL PageEntityAsnAdd2(const CQrvEntityAsn* asn) { return PageEntityAsnAdd(asn); }
    // TRUE when the page is left without assignments and was made for an entity assignment.
    BOOL PageEntityAsnRemove(const CQrvEntityAsn* asn);
    int PageDwgRemove(int number, const char* dwgDBID);
    // Removes the listed assignments of this worksheet's page from it and from the database;
    // a page made for assignments that has none left is marked deleted and stored, with the
    // worksheet.
    void PageEntityAsnDelete(int number, const CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& list);

    // The project part of SheetDBID.
    void ProjDBIDGet(CString& out) const;
    int IssueTotalGet() const { return m_issueTotal; }
    CQrvProject* OwnerGet() const { return m_owner; }

    // Attachments.
    void AttachAdd(const char* path) { Attach.Add(CString(path ? path : "")); }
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
