// CRGuiListProp.cpp: the page property list: the page copy and its rows, the downloaded
// catalogue lists (by ticket), "View Catalog", clearing values and the history columns.
#include "ui/CRGuiListProp.h"

#include "ui/CQrvDlgCatalog.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/CRGuiListPropHost.h"
#include "ui/CRGuiVisitorQrv.h"
#include "ui/QrvCatalogRows.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVScroll.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebQue.h"
#include "platform/win32/ui.h"

// Edits the properties of one worksheet page through rows that point straight into a private copy
// of it, so the rows are removed before that copy is replaced. SetPage makes the copy and
// RowsBuild fills the list; for a live page with catalogue lists DynListsRequest then queues a
// download, and OnDynListLoaded hands the reply to the rows. ProductApply, the last step of
// ViewCatalog, and ValuesClear change values in bulk and announce them through OnCommand, which
// downloads the lists again when a filtering value changed. The history columns are a cache
// measured from the row texts, dropped by Refresh and rebuilt when next needed.
CRGuiListProp::CRGuiListProp(CQrvProject* project) : m_store(CRGuiImgStore::Get()), m_project(project)
{
    m_typeName = "ListProp";
    m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
}

CRGuiListProp::~CRGuiListProp()
{
    RequestCancel();
}

void CRGuiListProp::RequestCancel()
{
    QrvTicketCancel(m_ticket);
}

CRGuiLRowProp* CRGuiListProp::RowGet(int i) const
{
    return dynamic_cast<CRGuiLRowProp*>(GetChild(i));
}

void CRGuiListProp::SetPage(CQrvSheetPage* page, CQrvSheet* sheet)
{
    // Runs while the rows still exist, because RemoveAll below takes away whatever inside the list
    // has the focus.
    if (m_root)
        m_root->ClearFocusWithin(this);
    // The copy first: page may be the list's own copy, which goes only after it was copied.
    std::unique_ptr<CQrvSheetPage> copy;
    if (page) {
        copy = std::make_unique<CQrvSheetPage>();
        *copy = *page;
        if (sheet)
            copy->SheetSet(sheet);
    }
    // Rows and requests of the old copy go before it does.
    RequestCancel();
    RemoveAll();
    HistColsFree();
    m_pageCopy = std::move(copy);
    m_sheet = sheet;
    if (m_sheet && m_pageCopy) {
        RowsBuild(m_pageCopy.get());
    } else {
        // RowsBuild does not run on this path, so its flag reset and its PageLoaded call are done
        // here; a host is told once either way.
        m_listsPending = FALSE;
        if (auto* host = dynamic_cast<CRGuiListPropHost*>(m_parent))
            host->PageLoaded();
    }
    if (m_root && m_root->m_hWnd) {
        Refresh(0);
        Relayout();
        Invalidate();
    }
}

// The page object itself stays in place, so unlike SetPage this keeps the rows and a pending list
// request.
void CRGuiListProp::PageSetStored(const CQrvSheetPage* stored)
{
    if (!stored || !m_pageCopy || stored == m_pageCopy.get())
        return;
    *m_pageCopy = *stored;
    // Set again after the assignment, so the copy belongs to the list's worksheet whatever stored
    // brought along.
    if (m_sheet)
        m_pageCopy->SheetSet(m_sheet);
    Refresh(0); // every row binds to the copy's new value before anything reads it
    if (m_root && m_root->m_hWnd) {
        Relayout();
        Invalidate();
    }
}

// The request at the end takes its filter from m_pageCopy, not from page, so page has to be that
// copy when lists are to be downloaded.
void CRGuiListProp::RowsBuild(CQrvSheetPage* page)
{
    RequestCancel();
    RemoveAll();
    HistColsFree();
    m_listsPending = FALSE;
    // The page's own worksheet wins; the one already bound stays when the page has none.
    if (page)
        m_sheet = page->Sheet ? page->Sheet : m_sheet;
    if (page && m_sheet) {
        const BOOL readOnly = page->DltState != QRV_PAGE_LIVE;
        CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
        m_sheet->PropDefnListGet(defns);
        for (INT_PTR i = 0; i < defns.GetSize(); ++i) {
            CQrvPropDefn* defn = defns[i];
            // The row keeps this pointer into page, so page has to outlive the rows.
            CQrvPropVal* value = page->PropValGetAdd(defn->DefID, TRUE);
            Add(new CRGuiLRowProp(defn, value, m_project, readOnly));
            // The flag says that this page uses downloaded lists, not that a request is out:
            // OnDynListLoaded leaves it set, and OnCommand relies on that to ask again after a
            // later filter change.
            if (QrvIsCatalogueList(defn) && !readOnly)
                m_listsPending = TRUE;
        }
    }
    if (auto* host = dynamic_cast<CRGuiListPropHost*>(m_parent))
        host->PageLoaded();
    if (m_listsPending)
        DynListsRequest();
}

void CRGuiListProp::DynListsRequest()
{
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiLRowProp* row = RowGet(i);
        if (row && QrvIsCatalogueList(row->m_defn))
            row->SetLoading();
    }
    // The old ticket has to be cancelled before the new one overwrites it; afterwards nothing here
    // could stop the old reply from reaching the rows.
    RequestCancel();
    CString filter;
    if (m_sheet && m_pageCopy)
        m_sheet->CatalogFilterGet(m_pageCopy.get(), filter);
    const CString sheetID = SheetIdGet();
    const CString sysCode = m_project ? m_project->GetActvSys() : CString();
    m_ticket = WebQueGet()->Add(new CQrvWebItemDynList(this, sheetID, filter, sysCode));
}

void CRGuiListProp::OnDynListLoaded(CQrvMemRoot* reply)
{
    // The queue calls only for the pending request: a cancelled one never arrives.
    m_ticket = 0;
    if (!reply)
        return; // a failed request: the rows wait for the next one
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiLRowProp* row = RowGet(i);
        if (!row || !QrvIsCatalogueList(row->m_defn))
            continue;
        if (const CQrvMemList* list = reply->GetPropDefnList(row->m_defn->DefID))
            row->SetDynList(list);
    }
    if (m_root)
        m_root->PostCommand(RGC_REFRESH, 0);
}

void CRGuiListProp::ViewCatalog(CRGuiLRowProp* row)
{
    if (!row || !row->m_value)
        return;
    const CString mfg = row->m_value->Value;
    if (mfg.IsEmpty()) {
        AfxMessageBox("You must select a manufacturer first");
        return;
    }
    if (auto* drop = dynamic_cast<CRGuiEdDropProp*>(row->EditorGet())) {
        // Only a list that is present and not busy can rule the manufacturer out; in the other
        // cases the download goes ahead without this check.
        if (drop->m_ownedList && !drop->m_busy && !drop->m_ownedList->ItemFindByLabel(mfg)) {
            CString message;
            message.Format("QRV has no qualifying products for manufacturer \"%s\"", mfg.GetString());
            AfxMessageBox(message);
            return;
        }
    }
    CString filter;
    if (m_sheet && m_pageCopy)
        m_sheet->CatalogFilterGet(m_pageCopy.get(), filter);
    const CString sysCode = m_project ? m_project->GetActvSys() : CString();
    CQrvMem* node = nullptr;
    {
        CQrvResourceGuard guard(GetResourceModule());
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemMfgPmGrp(SheetIdGet(), mfg, filter, sysCode), m_root);
        const INT_PTR answer = dlg.DoModal();
        node = dlg.TakeResultNode(); // the dialog frees a result nobody took; taken, it is ours
        // A dialog that was not confirmed may still have produced a result. It is freed here and
        // the pointer cleared, so the cast below sees a cancel as no manufacturer.
        if (answer != IDOK && node) {
            node->DeleteDocument();
            node = nullptr;
        }
    }
    // The cast gives null both for no node and for a node of another kind; the second still has to
    // be freed.
    auto* maker = dynamic_cast<CQrvMemMfg*>(node);
    if (!maker) {
        if (node)
            node->DeleteDocument();
        return;
    }
    // The product chooser on the manufacturer; its document is freed here on every path.
    const CQrvMemPmNode* product = nullptr;
    {
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgCatalog dlg(m_root);
        dlg.Setup(m_project, maker);
        if (dlg.DoModal() == IDOK)
            product = dlg.m_product;
        // Applied inside the block, while the chooser and the manufacturer document both exist,
        // because product is a borrowed pointer.
        if (product)
            ProductApply(product);
    }
    maker->DeleteDocument();
}

BOOL CRGuiListProp::ProductApply(const CQrvMemPmNode* product)
{
    if (!product)
        return FALSE;
    CMapStringToPtr values;
    if (product->GetPropVals(values) <= 0)
        return FALSE;
    BOOL changed = FALSE, filters = FALSE;
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiLRowProp* row = RowGet(i);
        if (!row || !row->m_defn || !row->m_value || row->m_defn->ProductDesc.IsEmpty())
            continue;
        void* found = nullptr;
        if (!values.Lookup(row->m_defn->ProductDesc, found) || !found)
            continue;
        const auto* val = static_cast<const CQrvMemPropVal*>(found);
        const CString before = row->m_value->Value;
        // ValueSet decides what is stored, so a change is judged by comparing the stored text
        // before and after, not by looking at dispValue.
        row->m_defn->ValueSet(*row->m_value, val->dispValue);
        if (row->m_value->Value != before) {
            changed = TRUE;
            if (!row->m_defn->PmFilter.IsEmpty())
                filters = TRUE;
        }
    }
    if (!changed)
        return FALSE;
    // One command covers the whole batch, so three changed values, one of them with a PmFilter,
    // send a single 1 and start at most one new list request from here.
    OnCommand(RGC_VALUECHANGED, filters ? 1 : 0, 0);
    Refresh(0);
    Invalidate();
    return TRUE;
}

BOOL CRGuiListProp::ValuesClear()
{
    const CQrvPropDefn* naming = m_sheet ? m_sheet->PropDefnPage() : nullptr;
    BOOL changed = FALSE, filters = FALSE;
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiLRowProp* row = RowGet(i);
        if (!row || !row->m_value || row->m_value->Link != 0 || row->m_defn == naming)
            continue;
        // A value that is already empty is no change, so clearing an empty page returns FALSE and
        // sends no command.
        if (row->m_value->Value.IsEmpty())
            continue;
        row->m_value->Value.Empty();
        changed = TRUE;
        if (row->m_defn && !row->m_defn->PmFilter.IsEmpty())
            filters = TRUE;
    }
    if (!changed)
        return FALSE;
    OnCommand(RGC_VALUECHANGED, filters ? 1 : 0, 0);
    Refresh(0);
    Invalidate();
    return TRUE;
}

BOOL CRGuiListProp::PageStateGet(int* deleted)
{
    if (deleted)
        *deleted = m_pageCopy && m_pageCopy->DltState == QRV_PAGE_DELETED ? 1 : 0;
    return m_pageCopy != nullptr;
}

BOOL CRGuiListProp::IsBound()
{
    return m_sheet != nullptr || !m_sheetIdFallback.IsEmpty();
}

CString CRGuiListProp::SheetIdGet()
{
    return m_sheet ? m_sheet->SheetID : m_sheetIdFallback;
}

CString CRGuiListProp::SheetNameGet()
{
    return m_sheet ? m_sheet->Name : m_sheetNameFallback;
}

int CRGuiListProp::HistColCount()
{
    return m_pageCopy ? static_cast<int>(m_pageCopy->Versions.GetSize()) : 0;
}

void CRGuiListProp::HistColsFree()
{
    m_histCols.clear();
    m_histBuilt = FALSE;
}

void CRGuiListProp::HistColsBuild()
{
    m_histCols.clear();
    // Set before the measuring starts, so a HistColGet made during the build does not begin
    // another one.
    m_histBuilt = TRUE;
    const int n = HistColCount();
    m_histCols.resize(n);
    const int gap = Metric(RGM_GAP);
    for (int i = 0; i < n; ++i) {
        CRGuiPropHistCol& col = m_histCols[i];
        const CQrvSheetPgVers* version = m_pageCopy->Versions[i];
        col.m_user = version->ChgUser;
        col.m_time = HistTimeText(version->ChgTime);
        SIZE user{}, time{};
        // Without a root no text can be measured: the widths count as 0 and stay that way until
        // HistColsFree drops the columns.
        if (m_root) {
            m_root->GetTextExtent(&time, col.m_time, this);
            m_root->GetTextExtent(&user, col.m_user, this);
        }
        // The wider of the two texts with a gap on each side and one pixel more: texts of 90 and
        // 50 with a gap of 4 give 90 + 8 + 1 = 99.
        col.m_headerWidth = (time.cx > user.cx ? time.cx : user.cx) + 2 * gap + 1;
        int widest = 0;
        for (int r = 0; r < GetCount(); ++r) {
            CRGuiLRowProp* row = RowGet(r);
            if (!row || !m_root)
                continue;
            // The cells of a row are built on first need; the size check below covers a row with
            // fewer cells than there are versions.
            if (row->m_histCells.empty())
                row->HistCellsBuild();
            if (i < static_cast<int>(row->m_histCells.size()) && !row->m_histCells[i].m_value.IsEmpty()) {
                SIZE s{};
                m_root->GetTextExtent(&s, row->m_histCells[i].m_value, this);
                if (s.cx > widest)
                    widest = s.cx;
            }
        }
        // With a widest cell of 70, a store size of 16 and a gap of 4 this is 70 + 16 + 16 + 3 =
        // 105, which beats a heading of 99, so the column becomes 105 wide.
        const int cells = widest + m_store->m_sizes[9] + 4 * gap + 3;
        col.m_width = col.m_headerWidth > cells ? col.m_headerWidth : cells;
    }
}

// The pointer leads into m_histCols and is invalid after the next HistColsFree, which Refresh,
// SetPage and RowsBuild call; fetch it anew instead of keeping it.
CRGuiPropHistCol* CRGuiListProp::HistColGet(int i)
{
    if (!m_histBuilt)
        HistColsBuild();
    if (i < 0 || i >= static_cast<int>(m_histCols.size()))
        return nullptr;
    return &m_histCols[i];
}

void CRGuiListProp::CalcSize(int cx, int cy)
{
    CRGuiListQrv::CalcSize(cx, cy);
    m_rowWidest = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (auto* row = dynamic_cast<CRGuiLRowProp*>(GetChild(i)))
            if (row->m_reported > m_rowWidest)
                m_rowWidest = row->m_reported;
    // The version columns measure every cell text: built here for the History layout only,
    // else on their first use (HistColGet).
    if (m_histMode && !m_histBuilt)
        HistColsBuild();
}

BOOL CRGuiListProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    // The new request goes out before the base class passes the command on. A change of a value
    // that filters nothing arrives with arg 0 and leaves the lists alone.
    if (code == RGC_VALUECHANGED && arg != 0 && m_listsPending)
        DynListsRequest();
    return CRGuiListQrv::OnCommand(code, arg, data);
}

BOOL CRGuiListProp::Refresh(int flags)
{
    // The column widths come from the texts of the rows, which may differ after a refresh.
    HistColsFree();
    return CRGuiCont::Refresh(flags);
}

void CRGuiListProp::Accept(CRGuiVisitor* v)
{
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitListProp);
}
