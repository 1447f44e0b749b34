// CQrvProject.h: one project open in the process: its record, the worksheets loaded so far,
// its division menu tree with the counts, its pending drawing transactions, the interfaces of
// its open drawings, the records of entities erased in them, and the windows that show it.
// Worksheet and page changes are written at once, or, when they follow from a drawing, wait
// as transactions for that drawing's save.
#pragma once

#include <string>
#include <vector>

#include "datastore/CQrvSheet.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CCadEntity;
class CCadFactory;
class CQrvDwgInfo;
class CQrvEntMap;
class CQrvEntMapWks;
class CQrvEntityAsn;
class CQrvEntityDlt;
class CQrvInterface;
class CQrvInterfaceX;
class CQrvMemInst;
class CQrvMemNode;
class CQrvMenuNode;
class CQrvProjInfo;
class CQrvSheetPage;
class CQrvTrx;
class CQrvTrxMgr;
class CQrvWebActvSys;
class CRGui;
class CRGuiVisitor;
class CRLogSet;
class CRStrmOut;
class CSpecInterfaceBase;

class CQrvDlgAdv;

typedef CTypedPtrArray<CPtrArray, CQrvSheetPage*> CQrvSheetPageArray;
typedef CTypedPtrArray<CPtrArray, CQrvInterfaceX*> CQrvInterfaceXArray;
typedef CTypedPtrArray<CPtrArray, CQrvEntityDlt*> CQrvEntityDltArray;
typedef CTypedPtrArray<CPtrArray, CQrvDlgAdv*> CQrvDlgAdvArray;
typedef CTypedPtrMap<CMapStringToPtr, CString, CQrvMenuNode*> CQrvMenuNodeMap;

// Panel windows, by index: catalogue, worksheet schedules, specifications, worksheets.
enum { QRV_PANEL_COUNT = 4 };
// The panel index of a command (8 to 11 give 0 to 3; -1 for any other) and back.
int PanelIndex(int command);
int PanelCommand(int index);

class CQrvProject {
public:
    CQrvProject();
    // Destroys the windows, then deletes the worksheets, the record, the menu tree, the
    // transactions and the erased-entity records.
    ~CQrvProject();
    CQrvProject(const CQrvProject&) = delete;
    CQrvProject& operator=(const CQrvProject&) = delete;

    // Project record.
    void SetProjInfo(const CQrvProjInfo* info);
    const CQrvProjInfo* GetProjInfo() const { return m_info; }
    CString GetProjDBID() const;
    CString GetActvSys() const;
    BOOL IsProjInfoComplete() const;
    CQrvWebActvSys* GetActvSysRec();
    // ProjDBID-n with n the next sub-id handed out by the project database (read under the
    // stored record's lock, never from this object's copy, and stored at once). FALSE, with
    // out empty, when the database could not hand one out.
    BOOL NewSheetDBID(CString& out);

    // Drawings of the project.
    void AddInterface(CQrvInterfaceX* iface);
    void RemoveInterface(CQrvInterfaceX* iface);
    CQrvInterfaceX* FindInterface(const char* dwgDBID);
    void RemoveDwg(CQrvInterfaceX* iface);
    BOOL GetDwgName(const char* dwgDBID, CString& out);
    void AddTrx(CQrvTrx* trx);
    BOOL IsSaved() const;
    CQrvTrxMgr* GetTrxMgr() const { return m_trxMgr; }
    const CQrvInterfaceXArray& Drawings() const { return m_drawings; }
    CQrvEntityDltArray& ErasedEntities() { return m_erased; }

    // Worksheets.
    CQrvSheet* GetSheet(const char* sheetID);
    CQrvSheet* FindSheet(const char* sheetID) { return GetSheet(sheetID); }
    CQrvSheet* GetOrAddSheet(const char* sheetID);
    CQrvSheet* SheetAdd(const char* sheetID);
    CQrvSheet* AddSheet(const char* sheetID) { return SheetAdd(sheetID); }
    CQrvSheet* SheetFromNode(CQrvMemNode* node);
    void RegisterSheet(CQrvSheet* sheet);
    void GetSheetsByDBID(CTypedPtrMap<CMapStringToPtr, CString, CQrvSheet*>& out);
    void GetDirtySheets(CStringArray& out);
    void SetAllSheetsDirty();
    void ClearSheetDirty(const char* sheetID);
    void AddSheetAttachment(const char* sheetID, const char* fileName);
    void RemoveSheetAttachment(const char* sheetID, const char* fileName);
    void SetSheetSchedFile(const char* sheetID, const char* fileName);
    void GetPropValues(const char* sheetID, const char* defID, CStringArray& out);
    // The loaded worksheets (keyed by SheetID).
    const CQrvSheetMap& Sheets() const { return m_sheets; }

    // Pages.
    CQrvSheetPage* GetPage(const char* sheetID, int page);
    CQrvSheetPage* NewPage(const char* sheetID, const CQrvMemPmNode* values);
    CQrvSheetPage* CopyPage(const CQrvSheetPage* page);
    CQrvSheetPage* NewPageForDwg(const char* sheetID, const char* dwgDBID);
    int DeletePage(const CQrvSheetPage* page);
    // Marks the page deleted in memory (gone when it was deleted already), telling the windows;
    // copy (when given) takes the page as it was. The worksheet's live counts lose what the
    // page counted for; so do its stored menu counts when storedNow (the caller stores the
    // page's state at once), else the caller adds them with the state it stores later (an
    // erased entity's pages, at the save).
    int DeleteSheetPage(const char* sheetID, int page, CQrvSheetPage* copy, BOOL storedNow = TRUE);
    int UndeletePage(const CQrvSheetPage* page, CRGui* source);
    void PageUpdate(const CQrvMemInst* inst, BOOL merge);
    void PageAsnAdd(const CQrvEntityAsn* asn);
    int PageAsnRemove(const CQrvEntityAsn* asn);
    void PageAsnDelete(const char* sheetID, int page, const CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& list);
    void SetPageLinks(const char* sheetID, int page, const CCadPropUpdArray& updates);
    void DwgPagesRemove(const char* dwgDBID);
    // Stores, as changed, the record of every loaded worksheet that DwgPagesRemove would take
    // a page from, and changes nothing in memory (so that the records join a caller's piece of
    // work before the pages go); FALSE when a record was not written.
    BOOL DwgSheetsStore(const char* dwgDBID);
    // Destroys every window and unloads the worksheets (the menu tree stays).
    void CloseAllAndUnload();

    // Menu tree and counts.
    CQrvMenuNode* LoadMenuTree();
    void ReloadMenu(CRLogSet* log);
    void RecountMenuTree(CQrvMenuNode* node);
    void RecountMenuNode(CQrvMenuNode* node);
    void AddLiveCounts(const char* sheetID, int issues, int pages);
    void AddMenuCounts(const char* sheetID, int issues, int pages);
    // Menu counts of a piece of work. From MenuCountsHold to MenuCountsRelease, AddMenuCounts
    // sums what it is given by worksheet instead of adding it; MenuCountsStore adds each sum
    // once, to the worksheet's node in memory and stored (in the caller's piece of work; FALSE
    // when the write of a loaded node was refused); MenuCountsRelease(FALSE), for work that was
    // not stored, takes back what was added in memory, and forgets the sums either way.
    void MenuCountsHold();
    BOOL MenuCountsStore();
    void MenuCountsRelease(BOOL stored);
    void SetMenuReqdCnt(const char* sheetID, int count);
    CQrvMenuNode* FindMenuNode(const char* sheetID);
    CQrvMenuNode* FindMenuNodeBySheet(const char* sheetID) { return FindMenuNode(sheetID); }
    CQrvMenuNode* FindMenuNodeFor(const CQrvEntMapWks* wks);
    void GetMenuPath(const char* sheetID, CTypedPtrArray<CPtrArray, CQrvMenuNode*>& out);
    CQrvMenuNode* MenuRoot() const { return m_menuRoot; }

    // Windows and commands.
    void DoCommand(int command, CQrvInterface* iface);
    int IsPanelShown(int command) const;
    void RefreshCmdStates(int command);
    CQrvDlgAdv* CreatePanel(int index);
    void OpenWorksheetWnd(CQrvSheetPage* page);
    void OpenScheduleWnd(CQrvSheetPage* page);
    void OpenSpecWnd(const char* text);
    int ShowPage(const char* sheetID, int page, CString* message);
    CQrvSheetPage* GetEntityPage(const char* dwgDBID, const char* entInstId);
    int OnWndClose(CQrvDlgAdv* wnd);
    void OnWndDestroy(CQrvDlgAdv* wnd);
    int OnDwgOff(CQrvInterface* iface);
    // The unsaved edits of the page editors and schedule panels of every window, the windows
    // staying open (`how` is a QrvEditsHow of CQrvUiSeam.h): FALSE when the user cancelled, or
    // (unasked) some edit could not be stored, every other one stored all the same.
    BOOL SaveWindowEdits(int how);
    void NotifyPanels(CRGuiVisitor* visitor);
    CQrvDlgAdv* Panel(int index) const { return index >= 0 && index < QRV_PANEL_COUNT ? m_panels[index] : nullptr; }
    const CQrvDlgAdvArray& Windows() const { return m_windows; }

    // Entity events and drawing synchronisation (the entity and drawing issue).
    int OnEntityAdd(CQrvEntMap* map, CCadEntity* entity, CQrvSheetPageArray& pages);
    int AddEntityToPages(CCadEntity* entity, CQrvSheetPageArray& pages);
    int OnEntityChg(CQrvEntMap* map, CCadEntity* entity);
    // A drawing opened from an automatic save holds values its pages may lack (a page saved
    // as a pending change of the drawing when the program ended): each assigned entity's
    // mapped values go into its page, as pending changes of the drawing that its save stores.
    // Answers the number of pages changed.
    int PagesFromRecoveredDwg(const char* dwgDBID, CCadFactory* factory);
    void OnEntityDlt(const char* dwgDBID, const char* entInstId);
    void OnEntityUnDlt(const char* dwgDBID, const char* entInstId);
    void PushEntityValues(CQrvSheetPage* page, CCadEntity* entity, const CQrvEntMapWks* wks);
    CQrvSheetPage* UpdateCadFromPage(CQrvSheetPage* page);
    void AssignEntityToPage(CQrvEntityAsn* asn, CCadEntity* entity, const CQrvEntMapWks* wks, BOOL read);
    // Empties the array (deleting its elements), then lists the stored assignments that
    // match and the pending ones; the caller owns them. Returns the number listed.
    int GetEntityAsns(const char* dwgDBID, const char* entInstId, const char* pageDBID,
                      CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out);
    int ShowAssignedEntities(const CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& asns);
    CQrvEntMapWks* FindMapWks(CQrvEntMap* map, const char* sheetID, INT_PTR* index);
    void SyncDwg(CQrvDwgInfo* dwg, CRLogSet* log);
    void SyncEntity(CCadEntity* entity, CQrvEntityAsn* asn, const CQrvEntMapWks* wks, CRLogSet* log);

    // External references, export, schedules and specifications (a later issue).
    int OnXRefAttach(CQrvInterface* iface, const char* blockHandle, const char* refDwgDBID);
    void PreviewSpec(const char* sheetID);
    // Writes the project to an export file the user names; refused while changes wait.
    void Export();
    // Hands the worksheet's schedule table to the schedule launcher.
    void GenerateSchedule(const char* sheetID);
    // The host's specification editor for the worksheet of the node (nothing without one).
    void EditLocalSpecs(CQrvMenuNode* node, const char* menuText);

    int m_pageVersion = 1;
    int m_panelShown[QRV_PANEL_COUNT] = {};
    CQrvDlgAdv* m_panels[QRV_PANEL_COUNT] = {};
    CSpecInterfaceBase* m_specInterface = nullptr; // set by the plug-in shell
    HWND m_talkBack = nullptr;                     // set by the COM server edition

private:
    // Destroys a window of the list, once, allowing for it leaving the list itself.
    void DestroyListWindow(CQrvDlgAdv* wnd);
    // Destroys every panel and list window.
    void DestroyAllWindows();
    // Downloads the system tree of the project's ActvSys: the tree's root node, or null.
    CQrvMemNode* DownloadSysTree();
    void WritePage(CQrvSheetPage* page);
    void WriteSheet(CQrvSheet* sheet);

    CQrvProjInfo* m_info;
    CQrvTrxMgr* m_trxMgr;
    CQrvDlgAdvArray m_windows;
    CQrvEntityDltArray m_erased;
    CQrvInterfaceXArray m_drawings;
    CQrvMenuNode* m_menuRoot = nullptr;
    CQrvWebActvSys* m_actvSys = nullptr;
    CQrvSheetMap m_sheets;
    CQrvMenuNodeMap m_nodesBySheet;
    CQrvMenuNodeMap m_nodesByProduct;
    // Menu counts held for a piece of work (MenuCountsHold): issues and pages by worksheet,
    // in the order first given, and whether they were added to the nodes in memory.
    struct HeldCounts {
        std::string sheetID;
        int issues = 0;
        int pages = 0;
        bool inMemory = false;
    };
    bool m_countsHeld = false;
    std::vector<HeldCounts> m_heldCounts;
};
