// CQrvDBaseProj.h: the project database: the one process-wide object over the ".qrvprj" file
// (version "0002") with its projects, drawings, menu tree, worksheets, pages, entity
// assignments and site preferences, the record id functions, and the portal user id and
// password kept for the process.
//
// Every operation works while no database is open (after a failed open): reads answer not
// found, null or an empty list, writes and deletes do nothing. Reads and writes report nothing
// to the user; only opening shows messages (the open-file dialog and the converter's errors).
// A locked walk releases its record locks when it ends. The user id and password are read by
// the portal worker thread too and are kept under a lock.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"

class CQrvDBase;
class CQrvDTbl;
class CQrvDCursor;
class CRStrmOut;
class CQrvSheet;
class CQrvSheetPage;
class CQrvProjInfo;
class CQrvDwgInfo;
class CQrvMenuNode;
class CQrvEntityAsn;
class CQrvMemNode;

// The version of the project database file and the extension the file dialog offers.
extern const char kProjDBaseVersion[];
extern const char kProjDBaseExt[];

// Record ids are texts joined by "-" (the project part and the rest: datastore/QrvDBID.h).
constexpr char DBID_SEP = '-';
// prefix, "-", n.
void DBIDNumMake(CString& out, const char* prefix, int n);

class CQrvDBaseProj {
public:
    // Table numbers, in declaration order.
    enum {
        TBL_PROJALLOC = 0,
        TBL_PROJECT,
        TBL_DRAWING,
        TBL_MENUTREE,
        TBL_SHEET,
        TBL_PAGE,
        TBL_ENTITYASN,
        TBL_SITEPREF,
        TBL_COUNT
    };

    CQrvDBaseProj();
    ~CQrvDBaseProj();
    CQrvDBaseProj(const CQrvDBaseProj&) = delete;
    CQrvDBaseProj& operator=(const CQrvDBaseProj&) = delete;

    // Reads DBaseProject; asks with the open-file dialog when it is absent or names no file;
    // opens (creating or converting) the file. TRUE when a database is open afterwards.
    BOOL Open();
    BOOL IsOpen() const { return m_db != nullptr; }
    CQrvDBase* DBaseGet() const { return m_db; }
    CQrvDTbl* TblGet(int n) const { return n >= 0 && n < TBL_COUNT ? m_tbl[n] : nullptr; }

    // Projects.
    BOOL ProjDBIDAlloc(CString& out);
    BOOL ProjGet(const char* projDBID, CQrvProjInfo* proj);
    BOOL ProjPut(CQrvProjInfo* proj);
    BOOL ProjLastSubIDAdd(CQrvProjInfo* proj, int n);
    void ProjListGet(BOOL withInactive, CTypedPtrArray<CPtrArray, CQrvProjInfo*>& out);
    BOOL ProjAny();
    // The items ProjListFill puts into its controls: every project's name, in key order,
    // with its id as a number; with a source project only projects of the same ActvSys and
    // another number.
    void ProjListItems(const CQrvProjInfo* source, CStringArray& names, CArray<int, int>& ids);
    // Empties the controls given (list box and combo box classes with ResetContent,
    // AddString and SetItemData) and fills them with ProjListItems.
    template <class ListBox, class ComboBox>
    void ProjListFill(ListBox* list, ComboBox* combo, const CQrvProjInfo* source);
    BOOL ProjFindByNum(const char* projNum, CString* name);
    BOOL ProjDelete(const char* projDBID);

    // Drawings.
    BOOL DwgGet(const char* dwgDBID, CQrvDwgInfo* dwg);
    BOOL DwgPut(CQrvDwgInfo* dwg);
    void DwgListGet(const char* projDBID, CTypedPtrArray<CPtrArray, CQrvDwgInfo*>& out);
    // Deletes the drawing's assignments, the pages made for it alone and its record as one
    // piece of work: TRUE when all of it was stored (or there is no database), FALSE when none.
    // Everything it depends on (the project's pages and their assignments, with record locks)
    // is read before anything changes; when a read fails nothing is deleted and *unread (when
    // given) is set, else a FALSE means the database did not store the delete.
    BOOL DwgDelete(const char* projDBID, const char* dwgDBID, BOOL* unread = nullptr);

    // Menu tree.
    void MenuTreeStore(const char* projDBID, const char* menuDBID, CQrvMemNode* node, int level);
    CQrvMenuNode* MenuTreeLoad(const char* menuDBID, CQrvMenuNode* parent, CMapStringToPtr& sheets,
                               CMapStringToPtr& products);
    BOOL MenuNodePut(CQrvMenuNode* node);
    BOOL MenuNodeCountsAdd(const char* projDBID, const char* sheetID, int issues, int pages);
    void MenuTreeDelete(const char* menuDBID);
    int TblPrefixDelete(const char* id, int table);

    // Project export: one object named by the keyword per record.
    void DwgExport(const char* projDBID, CRStrmOut& out, const char* keyword);
    void MenuRootExport(const char* projDBID, CRStrmOut& out, const char* keyword);
    void MenuTreeExport(const char* projDBID, CRStrmOut& out, const char* keyword);
    void SheetExport(const char* projDBID, CRStrmOut& out, const char* keyword);
    void PageExport(const char* projDBID, CRStrmOut& out, const char* keyword);
    void EntityAsnExport(const char* projDBID, CRStrmOut& out, const char* keyword);

    // The portal user.
    CString UserIDGet();
    void UserIDSet(const char* id);
    CString UserPswdGet();
    void UserPswdSet(const char* password);

    // Site preferences.
    BOOL SitePrefGet(const char* key, CString* text);
    BOOL SitePrefPut(const char* key, const char* text);

    // Worksheets.
    CQrvSheet* SheetGet(const char* projDBID, const char* sheetID);
    void SheetListGet(const char* projDBID, CTypedPtrArray<CPtrArray, CQrvSheet*>& out);
    BOOL SheetPut(CQrvSheet* sheet);

    // Pages.
    BOOL PageDBIDNew(const char* projDBID, const char* sheetID, CString& out);
    BOOL PageGet(const char* pageDBID, CQrvSheetPage* page);
    BOOL PagePut(CQrvSheetPage* page);
    BOOL PagePutText(const char* pageDBID, const char* payload);
    BOOL PageDltSet(const char* pageDBID, int state);
    BOOL PageUnDlt(const char* pageDBID);
    // The GUIDs of every stored page of every project (read in one pass); FALSE when the
    // table could not be read.
    BOOL PageGUIDsGet(std::set<std::string>& out);
    void SheetPagesLoad(CQrvSheet* sheet);
    CQrvSheetPage* SheetPageNext(const char* sheetDBID, CQrvDCursor*& cursor);

    // Entity assignments.
    BOOL EntityAsnPut(CQrvEntityAsn* asn);
    BOOL EntityAsnDelete(CQrvEntityAsn* asn);
    void EntityAsnFind(const char* dwgDBID, const char* entInstID, const char* pageDBID,
                       CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out);
    BOOL EntityAsnExists(const char* dwgDBID, const char* entInstID);
    void EntityAsnListGet(const char* dwgDBID, CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out);
    // Adds the page's stored assignments to it (with record locks when asked); FALSE when the
    // walk failed in the engine, so that the page may lack some of them.
    BOOL PageEntityAsnLoad(CQrvSheetPage* page, BOOL lock = FALSE);
    void EntityAsnPageMove(const char* dwgDBID, const char* newPageDBID, const char* oldPageDBID);

private:
    // Writes every record of a table under prefix + "-" as one object each (locked walk,
    // released at its end).
    template <class Record>
    void Export(int table, const char* prefix, CRStrmOut& out, const char* keyword);
    // A page read from a payload, with a GUID given (and stored) when it had none.
    CQrvSheetPage* PageFromPayload(const char* payload);
    // The entity assignments of pages read for the worksheet sheetDBID, read into them.
    void SheetPagesAsnLoad(const std::vector<CQrvSheetPage*>& pages, const char* sheetDBID);
    // Hands the pages over to the worksheet in name order.
    static void SheetPagesAdd(CQrvSheet* sheet, const std::vector<CQrvSheetPage*>& pages);

    std::mutex m_userLock;  // the user id and password; the portal thread reads them too
    CString m_userID;
    CString m_userPswd;
    CQrvDBase* m_db = nullptr;
    CQrvDTbl* m_tbl[TBL_COUNT] = {};
};

// The process-wide project database: made (and opened) on the first call; never null.
CQrvDBaseProj* ProjDBaseGet();
// Deletes the object (closing the file); the next ProjDBaseGet makes it again.
void ProjDBaseFree();

template <class ListBox, class ComboBox>
void CQrvDBaseProj::ProjListFill(ListBox* list, ComboBox* combo, const CQrvProjInfo* source)
{
    if (list)
        list->ResetContent();
    if (combo)
        combo->ResetContent();
    CStringArray names;
    CArray<int, int> ids;
    ProjListItems(source, names, ids);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        if (list) {
            int item = list->AddString(names[i]);
            if (item >= 0)
                list->SetItemData(item, ids[i]);
        }
        if (combo) {
            int item = combo->AddString(names[i]);
            if (item >= 0)
                combo->SetItemData(item, ids[i]);
        }
    }
}
