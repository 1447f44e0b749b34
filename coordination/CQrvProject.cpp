// CQrvProject.cpp: the open project: its life, its record, its drawings, and its worksheet
// and page operations (adding worksheets from the portal, new, copied, deleted, restored and
// downloaded pages, and drawings removed from pages).
#include "coordination/CQrvProject.h"

#include "coordination/CCadFactory.h"
#include "coordination/CQrvEntityDlt.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvTrx.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRTraceLog.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"
#include "platform/win32/ui.h"

namespace {

// A page that goes when the drawing leaves the project: made by assigning entities of that
// drawing, and holding no other drawing's.
BOOL PageOfDwgAlone(const CQrvSheetPage* page, const char* dwgDBID)
{
    // DwgPagesRemove and DwgSheetsStore both use this test, so the worksheets stored beforehand
    // are the ones whose pages are then deleted. DwgFind is still needed when there is one
    // drawing, as that one may be another drawing.
    return page->Create == QRV_PAGE_ENTASN && page->Drawings.GetSize() == 1 && page->DwgFind(dwgDBID);
}

} // namespace

// Commands 8 to 11 give panel slots 0 to 3, so command 10 gives slot 2; anything else gives -1,
// which must not be used as an index.
int PanelIndex(int command)
{
    return command >= 8 && command <= 11 ? command - 8 : -1;
}

// The inverse of PanelIndex: slot 2 gives command 10, and a slot out of range gives -1. The base
// of 8 stands in both functions and must change in both.
int PanelCommand(int index)
{
    return index >= 0 && index < QRV_PANEL_COUNT ? index + 8 : -1;
}

// The record and the transaction manager exist from here until the destructor, which is why the
// other methods use both pointers without a null test.
CQrvProject::CQrvProject() : m_info(new CQrvProjInfo), m_trxMgr(new CQrvTrxMgr(this)) {}

CQrvProject::~CQrvProject()
{
    // Windows go first, while the worksheets, the record and the transaction manager they may
    // still ask about exist.
    DestroyAllWindows();
    SheetMapFree(m_sheets);
    delete m_info;
    m_info = nullptr;
    delete m_menuRoot;
    m_menuRoot = nullptr;
    delete m_trxMgr;
    m_trxMgr = nullptr;
    // The erased-entity records are owned and deleted here, whereas the drawing interfaces are
    // only dropped from their list below.
    for (INT_PTR i = m_erased.GetSize() - 1; i >= 0; --i)
        delete m_erased[i];
    m_erased.RemoveAll();
    m_drawings.RemoveAll();
    m_nodesBySheet.RemoveAll();
    m_nodesByProduct.RemoveAll();
}

// A window that is not in the list is still destroyed; the search only makes sure that no stale
// pointer stays behind.
void CQrvProject::DestroyListWindow(CQrvDlgAdv* wnd)
{
    // Out of the list first: a window reports its destruction, and one window's destruction
    // may take others with it; none is touched after it is gone.
    for (INT_PTR i = 0; i < m_windows.GetSize(); ++i) {
        if (m_windows[i] == wnd) {
            m_windows.RemoveAt(i);
            break;
        }
    }
    QrvUi()->DestroyWnd(wnd);
}

void CQrvProject::DestroyAllWindows()
{
    for (int i = 0; i < QRV_PANEL_COUNT; ++i) {
        CQrvDlgAdv* panel = m_panels[i];
        // The slot is emptied before the window is destroyed, so that anything called during the
        // destruction finds no panel instead of a dying one.
        m_panels[i] = nullptr;
        m_panelShown[i] = 0;
        if (panel)
            QrvUi()->DestroyWnd(panel);
    }
    // The size is read again on each pass because destroying one window may remove others from the
    // list. The loop ends because DestroyListWindow takes the entry out before it destroys the
    // window.
    while (m_windows.GetSize() > 0)
        DestroyListWindow(m_windows[m_windows.GetSize() - 1]);
}

void CQrvProject::SetProjInfo(const CQrvProjInfo* info)
{
    if (!info)
        return;
    // A caller may edit the project's own record in place and pass it back; the copy is then
    // skipped and the record is only stored.
    if (info != m_info)
        *m_info = *info;
    ProjDBaseGet()->ProjPut(m_info);
}

CString CQrvProject::GetProjDBID() const
{
    return m_info->ProjDBID;
}

CString CQrvProject::GetActvSys() const
{
    return m_info->ActvSys;
}

BOOL CQrvProject::IsProjInfoComplete() const
{
    return m_info->IsComplete();
}

CQrvWebActvSys* CQrvProject::GetActvSysRec()
{
    // The result is looked up on first use and kept. A lookup that finds nothing is not
    // remembered, so the next call tries again. The destructor does not delete the record.
    if (!m_actvSys)
        m_actvSys = WebQueGet()->FindActvSys(m_info->ActvSys);
    return m_actvSys;
}

BOOL CQrvProject::NewSheetDBID(CString& out)
{
    // Another program on the same project hands out numbers too: the count loaded with the
    // project is out of date as soon as it does.
    int n = 0;
    if (!ProjDBaseGet()->ProjSubIDsAlloc(m_info->ProjDBID, 1, n)) {
        out.Empty();
        CRTraceLog::Get()->Printf("CQrvProject::NewSheetDBID - no id handed out for project \"%s\"\n",
                                  m_info->ProjDBID.GetString());
        return FALSE;
    }
    // The count in memory only moves up: with 12 held and 15 handed out it becomes 15, while a
    // lower number leaves it alone. The project record is not written here.
    if (n > m_info->LastSubID)
        m_info->LastSubID = n;
    DBIDNumMake(out, m_info->ProjDBID, n);
    return TRUE;
}

void CQrvProject::AddInterface(CQrvInterfaceX* iface)
{
    if (!iface)
        return;
    // An interface is listed once at most, and RemoveInterface relies on this when it stops at the
    // first match.
    for (INT_PTR i = 0; i < m_drawings.GetSize(); ++i) {
        if (m_drawings[i] == iface)
            return;
    }
    m_drawings.Add(iface);
}

void CQrvProject::RemoveInterface(CQrvInterfaceX* iface)
{
    for (INT_PTR i = 0; i < m_drawings.GetSize(); ++i) {
        if (m_drawings[i] == iface) {
            m_drawings.RemoveAt(i);
            return;
        }
    }
}

CQrvInterfaceX* CQrvProject::FindInterface(const char* dwgDBID)
{
    for (INT_PTR i = 0; i < m_drawings.GetSize(); ++i) {
        // A null id is compared as an empty string.
        if (m_drawings[i]->GetDwgDBID().Compare(dwgDBID ? dwgDBID : "") == 0)
            return m_drawings[i];
    }
    return nullptr;
}

void CQrvProject::RemoveDwg(CQrvInterfaceX* iface)
{
    if (!iface)
        return;
    // The interface is still in the drawing list while OnDwgOff runs, and it must still hold its
    // drawing id, because the erased records are matched by that id below.
    OnDwgOff(iface);
    RemoveInterface(iface);
    const CString id = iface->GetDwgDBID();
    // The walk runs backwards so that removing an entry does not shift one not yet visited.
    for (INT_PTR i = m_erased.GetSize() - 1; i >= 0; --i) {
        if (m_erased[i]->m_dwgDBID.Compare(id) == 0) {
            CQrvEntityDlt* record = m_erased[i];
            m_erased.RemoveAt(i);
            delete record;
        }
    }
}

BOOL CQrvProject::GetDwgName(const char* dwgDBID, CString& out)
{
    // An open drawing is asked for its current name first; the path in the database serves when
    // the drawing is not open or gives no name. FALSE means that neither source had one.
    if (CQrvInterfaceX* iface = FindInterface(dwgDBID)) {
        if (iface->m_factory && iface->m_factory->GetName(out))
            return TRUE;
    }
    CQrvDwgInfo dwg;
    if (!ProjDBaseGet()->DwgGet(dwgDBID, &dwg))
        return FALSE;
    out = dwg.Pathname;
    return TRUE;
}

void CQrvProject::AddTrx(CQrvTrx* trx)
{
    m_trxMgr->Add(trx);
}

BOOL CQrvProject::IsSaved() const
{
    // Saved means only that no transaction is waiting; writes made through WriteSheet and
    // WritePage do not go through this queue.
    return m_trxMgr->IsEmpty() ? 1 : 0;
}

void CQrvProject::WriteSheet(CQrvSheet* sheet)
{
    ProjDBaseGet()->SheetPut(sheet);
}

void CQrvProject::WritePage(CQrvSheetPage* page)
{
    ProjDBaseGet()->PagePut(page);
}

CQrvSheet* CQrvProject::GetSheet(const char* sheetID)
{
    CQrvSheet* sheet = nullptr;
    // Worksheets already in memory are answered from the map; others are loaded through the
    // manager on first request. A null or empty id gives null without a load.
    if (sheetID && m_sheets.Lookup(sheetID, sheet))
        return sheet;
    if (!sheetID || !*sheetID)
        return nullptr;
    return ProjMgrGet()->LoadSheet(this, sheetID, GetProjDBID());
}

CQrvSheet* CQrvProject::GetOrAddSheet(const char* sheetID)
{
    // A worksheet found neither in memory nor by the load is fetched from the portal in a modal
    // dialog, so callers can block on the user and get null when the dialog is cancelled.
    CQrvSheet* sheet = GetSheet(sheetID);
    return sheet ? sheet : SheetAdd(sheetID);
}

CQrvSheet* CQrvProject::SheetAdd(const char* sheetID)
{
    if (!sheetID || !*sheetID)
        return nullptr;
    CQrvMem* result = nullptr;
    {
        CQrvResourceGuard guard(GetResourceModule());
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemNodeProp(sheetID, m_info->ActvSys), nullptr);
        if (dlg.DoModal() != IDOK)
            return nullptr;
        // The result is taken out of the dialog because it is used after the dialog is gone. From
        // here this method must release it on every path.
        result = dlg.TakeResultNode();
    }
    // The cast gives null both for no result and for a result of another kind; only the second
    // leaves a document to release.
    auto* node = dynamic_cast<CQrvMemNode*>(result);
    if (!node) {
        CRTraceLog::Get()->Printf("CQrvInterface::SheetAdd - NO SysNode for worksheet \"%s\"\n", sheetID);
        if (result)
            result->DeleteDocument();
        return nullptr;
    }
    SheetFromNode(node);
    node->DeleteDocument();
    return GetSheet(sheetID);
}

CQrvSheet* CQrvProject::SheetFromNode(CQrvMemNode* node)
{
    if (!node)
        return nullptr;
    auto* sheet = new CQrvSheet(this);
    // The id is obtained before anything else, so a failure can discard the worksheet while
    // neither the map nor the database knows it.
    if (!NewSheetDBID(sheet->SheetDBID)) {
        delete sheet;
        return nullptr;
    }
    sheet->FromMem(node, m_info->ActvSys);
    sheet->OwnerSet(this);
    // RegisterSheet files the worksheet under its SheetID, so the contents must be filled in from
    // the node before this call.
    RegisterSheet(sheet);
    WriteSheet(sheet);
    return sheet;
}

void CQrvProject::RegisterSheet(CQrvSheet* sheet)
{
    if (!sheet)
        return;
    CQrvSheet* old = nullptr;
    // Registering the same object again must not delete it. When another object is replaced,
    // pointers to the old worksheet or its pages become invalid.
    if (m_sheets.Lookup(sheet->SheetID, old) && old != sheet)
        delete old; // the map owns its worksheets: a replaced one goes
    m_sheets.SetAt(sheet->SheetID, sheet);
}

void CQrvProject::GetSheetsByDBID(CTypedPtrMap<CMapStringToPtr, CString, CQrvSheet*>& out)
{
    POSITION pos = m_sheets.GetStartPosition();
    while (pos) {
        CString key;
        CQrvSheet* sheet = nullptr;
        m_sheets.GetNextAssoc(pos, key, sheet);
        // The result is keyed by database id, while m_sheets is keyed by SheetID. Entries already
        // in the output stay, and the pointers still belong to the project.
        out.SetAt(sheet->SheetDBID, sheet);
    }
}

void CQrvProject::GetDirtySheets(CStringArray& out)
{
    // The flag is tested on worksheets in memory, so those not yet opened must be loaded first or
    // they would be missed.
    ProjMgrGet()->LoadAllSheets(this);
    POSITION pos = m_sheets.GetStartPosition();
    while (pos) {
        CString key;
        CQrvSheet* sheet = nullptr;
        m_sheets.GetNextAssoc(pos, key, sheet);
        if (sheet->SpecDirty)
            out.Add(sheet->SheetID);
    }
}

void CQrvProject::SetAllSheetsDirty()
{
    ProjMgrGet()->LoadAllSheets(this);
    POSITION pos = m_sheets.GetStartPosition();
    while (pos) {
        CString key;
        CQrvSheet* sheet = nullptr;
        m_sheets.GetNextAssoc(pos, key, sheet);
        // Worksheets already marked are skipped, which saves a database write for each.
        if (!sheet->SpecDirty) {
            sheet->SpecDirty = TRUE;
            WriteSheet(sheet);
        }
    }
}

void CQrvProject::ClearSheetDirty(const char* sheetID)
{
    // This uses GetSheet and not GetOrAddSheet, so an unknown worksheet is ignored and no portal
    // dialog opens. The attachment and schedule file methods below do the same.
    if (CQrvSheet* sheet = GetSheet(sheetID)) {
        sheet->SpecDirty = FALSE;
        WriteSheet(sheet);
    }
}

void CQrvProject::AddSheetAttachment(const char* sheetID, const char* fileName)
{
    if (CQrvSheet* sheet = GetSheet(sheetID)) {
        sheet->AttachAdd(fileName);
        WriteSheet(sheet);
    }
}

void CQrvProject::RemoveSheetAttachment(const char* sheetID, const char* fileName)
{
    if (CQrvSheet* sheet = GetSheet(sheetID)) {
        sheet->AttachRemove(fileName);
        WriteSheet(sheet);
    }
}

void CQrvProject::SetSheetSchedFile(const char* sheetID, const char* fileName)
{
    if (CQrvSheet* sheet = GetSheet(sheetID)) {
        // A null name clears the schedule file.
        sheet->SchedFile = fileName ? fileName : "";
        WriteSheet(sheet);
    }
}

void CQrvProject::GetPropValues(const char* sheetID, const char* defID, CStringArray& out)
{
    out.RemoveAll();
    CQrvSheet* sheet = GetSheet(sheetID);
    if (!sheet)
        return;
    for (INT_PTR i = 0; i < sheet->PageCount(); ++i) {
        CQrvPropVal* value = nullptr;
        // Pages without this property add nothing, so positions in the output are not page
        // positions: three pages with values on the first and third give two entries.
        if (sheet->PageAt(i)->Values.Lookup(defID ? defID : "", value) && value)
            out.Add(value->Value);
    }
}

CQrvSheetPage* CQrvProject::GetPage(const char* sheetID, int page)
{
    CQrvSheet* sheet = GetSheet(sheetID);
    return sheet ? sheet->PageGet(page) : nullptr;
}

CQrvSheetPage* CQrvProject::NewPage(const char* sheetID, const CQrvMemPmNode* values)
{
    CQrvSheet* sheet = GetOrAddSheet(sheetID);
    if (!sheet)
        return nullptr;
    CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_MANUAL);
    if (!page)
        return nullptr;
    CString before;
    // The name is kept from before the defaults and the naming step, because PageResort needs the
    // old name to place the renamed page.
    page->PageNameGet(sheet, before);
    sheet->PageDefaultsSet(page);
    sheet->PageNameInit(page);
    INT_PTR index = -1;
    if (sheet->PageFind(page->Page, &index))
        sheet->PageResort(index, before);
    if (values)
        sheet->PageValuesSetByName(page->Page, values);
    // The page is written after its defaults, name and values are set, so the stored record is the
    // finished one.
    WritePage(page);
    AddMenuCounts(sheet->SheetID, 0, 1);
    AddLiveCounts(sheet->SheetID, 0, 1);
    return page;
}

CQrvSheetPage* CQrvProject::CopyPage(const CQrvSheetPage* source)
{
    if (!source)
        return nullptr;
    CQrvSheet* sheet = GetOrAddSheet(source->SheetID);
    if (!sheet)
        return nullptr;
    CQrvSheetPage* page = sheet->PageCopy(source, -1, m_pageVersion);
    if (!page)
        return nullptr;
    WritePage(page);
    // A copied page can bring issues with it: one with 3 issues adds 3 issues and 1 page, where
    // NewPage adds 0 and 1.
    const int issues = page->IssueCntGet();
    AddMenuCounts(sheet->SheetID, issues, 1);
    AddLiveCounts(sheet->SheetID, issues, 1);
    return page;
}

CQrvSheetPage* CQrvProject::NewPageForDwg(const char* sheetID, const char* dwgDBID)
{
    CQrvSheet* sheet = GetOrAddSheet(sheetID);
    if (!sheet)
        return nullptr;
    CQrvSheetPage* page = sheet->PageNewForDwg(dwgDBID);
    if (!page)
        return nullptr;
    WritePage(page);
    AddMenuCounts(sheet->SheetID, 0, 1);
    AddLiveCounts(sheet->SheetID, 0, 1);
    // Panels are told last, once the page is stored and counted.
    NotifyPanels(QrvUi()->PageVisitor(QrvPageAdded, nullptr, page).get());
    return page;
}

int CQrvProject::DeletePage(const CQrvSheetPage* page)
{
    if (!page)
        return 0;
    const CString sheetID = page->SheetID;
    const int number = page->Page;
    const CString pageDBID = page->PageDBID;
    // The new state must be worked out before DeleteSheetPage, which changes the page itself: a
    // live page becomes QRV_PAGE_DELETED and an already deleted one QRV_PAGE_GONE. Read
    // afterwards, a live page would look like one deleted twice.
    const int state = page->DltState != QRV_PAGE_LIVE ? QRV_PAGE_GONE : QRV_PAGE_DELETED;
    if (!DeleteSheetPage(sheetID, number, nullptr))
        return 0;
    // Waiting transactions of the page are dropped on the first deletion only.
    if (state == QRV_PAGE_DELETED)
        m_trxMgr->RemovePageTrx(sheetID, number);
    ProjDBaseGet()->PageDltSet(pageDBID, state);
    return 1;
}

int CQrvProject::DeleteSheetPage(const char* sheetID, int number, CQrvSheetPage* copy, BOOL storedNow)
{
    CQrvSheet* sheet = GetSheet(sheetID);
    if (!sheet)
        return 0;
    int state = QRV_PAGE_DELETED;
    int pages = 0;
    int issues = 0;
    if (CQrvSheetPage* page = sheet->PageGet(number)) {
        NotifyPanels(QrvUi()->PageVisitor(QrvPageDeleted, nullptr, page).get());
        // Deletion has two stages, counted separately. A live page with 4 issues first changes the
        // counts by -4 issues and 0 pages; deleting it again changes them by 0 issues and -1 page.
        if (page->DltState != QRV_PAGE_LIVE) {
            state = QRV_PAGE_GONE;
            pages = -1;
        } else {
            issues = -page->IssueCntGet();
        }
        if (copy) {
            *copy = *page;
            // The copy is taken before PageDltSet below, so it keeps the state the page had before
            // this deletion.
            copy->SheetSet(sheet);
        }
    }
    // With storedNow false the menu counts are left alone here, while the live counts always
    // follow at once.
    if (storedNow)
        AddMenuCounts(sheetID, issues, pages);
    AddLiveCounts(sheetID, issues, pages);
    sheet->PageDltSet(number, state);
    return 1;
}

int CQrvProject::UndeletePage(const CQrvSheetPage* page, CRGui* source)
{
    if (!page)
        return 0;
    CQrvSheet* sheet = GetSheet(page->SheetID);
    if (!sheet)
        return 0;
    // The page is found again by its number, so the caller may pass a copy; the panels and the
    // database then get the worksheet's own page.
    CQrvSheetPage* restored = sheet->PageUnDlt(page->Page);
    if (!restored)
        return 0;
    NotifyPanels(QrvUi()->PageVisitor(QrvPageRestored, source, restored).get());
    ProjDBaseGet()->PageUnDlt(restored->PageDBID);
    return 1;
}

void CQrvProject::PageUpdate(const CQrvMemInst* inst, BOOL merge)
{
    if (!inst)
        return;
    CQrvSheet* sheet = GetOrAddSheet(inst->extClass);
    if (!sheet)
        return;
    CQrvSheetPage* found = merge ? sheet->PageFindByGUID(inst->instID) : nullptr;
    if (found) {
        // The merge is done on a copy, so the worksheet's page is not altered by it; the changes
        // go out through UpdateCadFromPage.
        CQrvSheetPage copy(*found);
        sheet->PageInstMerge(&copy, inst);
        UpdateCadFromPage(&copy);
        NotifyPanels(QrvUi()->PageVisitor(QrvPageChanged, nullptr, found).get());
        return;
    }
    CQrvSheetPage* page = sheet->PageNewFromInst(inst);
    if (!page)
        return;
    // The pointer is replaced by what the merge returns, and everything below must use that one.
    page = sheet->PageMergeInst(page->Page, inst);
    if (!page)
        return;
    WritePage(page);
    // Issues are counted after the merge, since the merged data may have brought some.
    const int issues = page->IssueCntGet();
    AddMenuCounts(sheet->SheetID, issues, 1);
    AddLiveCounts(sheet->SheetID, issues, 1);
    if (merge) {
        NotifyPanels(QrvUi()->PageVisitor(QrvPageAdded, nullptr, page).get());
    }
}

void CQrvProject::PageAsnAdd(const CQrvEntityAsn* asn)
{
    if (CQrvSheet* sheet = asn ? GetSheet(asn->SheetID) : nullptr)
        sheet->PageEntityAsnAdd(asn);
}

int CQrvProject::PageAsnRemove(const CQrvEntityAsn* asn)
{
    CQrvSheet* sheet = asn ? GetSheet(asn->SheetID) : nullptr;
    // The result is 1 only when the worksheet was found and it reported the assignment as removed.
    return sheet && sheet->PageEntityAsnRemove(asn) ? 1 : 0;
}

void CQrvProject::PageAsnDelete(const char* sheetID, int page, const CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& list)
{
    if (CQrvSheet* sheet = GetSheet(sheetID))
        sheet->PageEntityAsnDelete(page, list);
}

void CQrvProject::SetPageLinks(const char* sheetID, int page, const CCadPropUpdArray& updates)
{
    if (CQrvSheet* sheet = GetSheet(sheetID))
        sheet->PageLinksSet(page, updates);
}

void CQrvProject::DwgPagesRemove(const char* dwgDBID)
{
    // Only worksheets now in memory are visited, here and in DwgSheetsStore.
    POSITION pos = m_sheets.GetStartPosition();
    while (pos) {
        CString key;
        CQrvSheet* sheet = nullptr;
        m_sheets.GetNextAssoc(pos, key, sheet);
        // Page numbers first: neither deletion below changes the page list, but the walk
        // must visit each page once whatever the list does.
        CArray<int, int> numbers;
        for (INT_PTR i = 0; i < sheet->PageCount(); ++i)
            numbers.Add(sheet->PageAt(i)->Page);
        for (INT_PTR i = 0; i < numbers.GetSize(); ++i) {
            CQrvSheetPage* page = sheet->PageGet(numbers[i]);
            if (!page || !page->DwgFind(dwgDBID))
                continue;
            // A page made for this drawing alone is deleted; any other keeps its place and loses
            // only this drawing, so a page holding drawings A and B stays with B.
            if (PageOfDwgAlone(page, dwgDBID)) {
                NotifyPanels(QrvUi()->PageVisitor(QrvPageDeleted, nullptr, page).get());
                sheet->PageDltSet(page->Page, QRV_PAGE_DELETED);
            } else {
                sheet->PageDwgRemove(page->Page, dwgDBID);
            }
        }
    }
}

BOOL CQrvProject::DwgSheetsStore(const char* dwgDBID)
{
    BOOL stored = TRUE;
    POSITION pos = m_sheets.GetStartPosition();
    while (pos) {
        CString key;
        CQrvSheet* sheet = nullptr;
        m_sheets.GetNextAssoc(pos, key, sheet);
        for (INT_PTR i = 0; i < sheet->PageCount(); ++i) {
            if (!PageOfDwgAlone(sheet->PageAt(i), dwgDBID))
                continue;
            // The record as CQrvSheet::PageDltSet will leave it; the flag in memory is set by
            // that call itself.
            const BOOL dirty = sheet->SpecDirty;
            sheet->SpecDirty = TRUE;
            // A failed write does not stop the walk: the remaining worksheets are still tried, and
            // the result is FALSE if one or more failed.
            if (!ProjDBaseGet()->SheetPut(sheet))
                stored = FALSE;
            // The flag is put back whether or not the write succeeded, so this method leaves the
            // worksheet in memory unchanged.
            sheet->SpecDirty = dirty;
            // One matching page is enough, because the worksheet is stored as a whole; the break
            // goes on to the next worksheet.
            break;
        }
    }
    return stored;
}

void CQrvProject::CloseAllAndUnload()
{
    // Windows close before the worksheets they may show are freed. The drawings stay listed, and
    // the project record and transaction manager remain.
    DestroyAllWindows();
    // The drawings' page lists point into the worksheets about to go.
    for (INT_PTR i = 0; i < m_drawings.GetSize(); ++i)
        m_drawings[i]->m_workPages.RemoveAll();
    SheetMapFree(m_sheets);
}
