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

#include <functional>
#include <map>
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
// The first of count numbers in a row, from start on, whose ids (prefix, "-", n) none is taken;
// taken(id, failed) looks one id up. FALSE when a lookup failed.
BOOL DBIDFreeRunFind(const char* prefix, int start, int count,
                     const std::function<BOOL(const CString& id, BOOL& failed)>& taken, int& first);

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
    // opens (creating or converting) the file. TRUE when a database is open afterwards. A file
    // chosen when no database was named becomes DBaseProject. One chosen in place of a named
    // file that is missing (a network folder away, a file moved) stands in for it: DBaseProject
    // changes only when the user answers yes to using the chosen file from now on, and the
    // stand-in is known as such (StandsInFor) until the object goes.
    BOOL Open();
    BOOL IsOpen() const { return m_db != nullptr; }
    // TRUE when the open database was chosen in place of the named one, which was missing
    // (its name, Windows form, in *missing when given). Such a database does not know the
    // drawings of the missing one: that it lacks a drawing or project says nothing about them.
    BOOL StandsInFor(CString* missing = nullptr) const
    {
        if (missing)
            *missing = m_standsInFor;
        return m_db && !m_standsInFor.IsEmpty();
    }
    // Why the database could not be used, for a message: the file (as stored, Windows form)
    // and the reason, from the failed open (the file named in the preferences that is gone,
    // or the converter's error) or from the last read that answered "unread"; both empty when
    // no file was ever named.
    void FailureGet(CString& path, CString& why) const;
    CQrvDBase* DBaseGet() const { return m_db; }
    CQrvDTbl* TblGet(int n) const { return n >= 0 && n < TBL_COUNT ? m_tbl[n] : nullptr; }

    // Numbers handed out. Every counter of the file (project ids, a project's sub-ids, a
    // worksheet's page numbers) is read under its record's lock inside one piece of work, after
    // the lock is taken, and the new value is written before the work ends; a number whose id
    // a record already holds is skipped. So two programs on one file (or a copy of a record
    // read earlier) never hand out one number twice. FALSE (out-parameters untouched) when
    // the counter could not be read or stored.
    BOOL ProjDBIDAlloc(CString& out);
    // count consecutive sub-ids of the project ("<projDBID>-n", the ids of its drawings and
    // worksheets, none of them held by a drawing or worksheet record); first is the first n.
    BOOL ProjSubIDsAlloc(const char* projDBID, int count, int& first);
    // count consecutive page numbers of the worksheet ("<SheetDBID>-n", none held by a page
    // record): the stored PageLast (or the worksheet's own, when higher) is raised past them,
    // in the worksheet given too, which is then stored as it is; first is the first number.
    BOOL SheetPageNumbersAlloc(CQrvSheet* sheet, int count, int& first);
    // Page numbers for a command that may make many pages. While a batch is open (begun and
    // ended in pairs; they nest, the outermost counts), a single page number of a worksheet
    // comes from a block of consecutive numbers reserved for that worksheet as above: its first
    // need reserves `expected` numbers (what the command may make in one worksheet, at least
    // one), each later need twice the block before. The end of the batch gives back the numbers
    // of each worksheet's last block that were not handed out, when no other program has taken
    // a number of the worksheet since (its stored counter still ends the block). So a command
    // making many pages stores each worksheet's counter twice, not once a page, and the numbers
    // stay consecutive; a process killed meanwhile leaves the block unused, as it leaves any
    // number handed out for a page never stored.
    void PageNumbersBatchBegin(int expected);
    void PageNumbersBatchEnd();

    // Projects. ProjGet answers FALSE when the project is not there or could not be read;
    // *unread (when given) is then TRUE when no database is open or the search failed, so that
    // whether the project is there is not known. ProjPut never lowers the stored LastSubID: a
    // lower one in the record given is raised to it first.
    BOOL ProjGet(const char* projDBID, CQrvProjInfo* proj, BOOL* unread = nullptr);
    BOOL ProjPut(CQrvProjInfo* proj);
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

    // Drawings. DwgGet answers as ProjGet does.
    BOOL DwgGet(const char* dwgDBID, CQrvDwgInfo* dwg, BOOL* unread = nullptr);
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
    // Stores the worksheet; a PageLast lower than the stored one is raised to it first (in the
    // worksheet given too), so that page numbers handed out meanwhile are never given again.
    BOOL SheetPut(CQrvSheet* sheet);

    // Pages. PageDBIDNew hands out the next page id of the project's worksheet.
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

    // Records why the table's last search failed (FailureGet).
    void FailureNote(CQrvDTbl* tbl);

    CString m_failPath;
    CString m_failWhy;
    CString m_standsInFor;  // the named file that was missing when the open one was chosen
    std::mutex m_userLock;  // the user id and password; the portal thread reads them too
    CString m_userID;
    CString m_userPswd;
    CQrvDBase* m_db = nullptr;
    CQrvDTbl* m_tbl[TBL_COUNT] = {};

    // The page-number batch: its nesting, the size of a worksheet's first block, and the
    // block each worksheet took (by SheetDBID): numbers next..end are not handed out yet.
    struct NumberBlock {
        int next = 0;
        int end = -1;
        int size = 0;
    };
    int m_numbersDepth = 0;
    int m_numbersExpected = 1;
    std::map<std::string, NumberBlock> m_numberBlocks;
};

// A page-number batch (CQrvDBaseProj::PageNumbersBatchBegin and End) for a scope, on the
// project database there is when the scope begins and ends (none is made for it).
class CQrvPageNumbersBatch {
public:
    explicit CQrvPageNumbersBatch(int expected);
    ~CQrvPageNumbersBatch();
    CQrvPageNumbersBatch(const CQrvPageNumbersBatch&) = delete;
    CQrvPageNumbersBatch& operator=(const CQrvPageNumbersBatch&) = delete;
};

// The file of the process-wide project database when there is one and it is open; null
// otherwise (nothing is made or opened for the call, unlike ProjDBaseGet).
CQrvDBase* ProjDBaseFileIfOpen();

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
