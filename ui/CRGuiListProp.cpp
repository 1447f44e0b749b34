// CRGuiListProp.cpp: the page property list: the page copy and its rows, the downloaded
// catalogue lists (by ticket), "View Catalog", clearing values, the history columns, the
// layout with the scroll bar and the drawing of the frame and the visible rows.
#include "ui/CRGuiListProp.h"

#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/CRGuiListPropHost.h"
#include "ui/CRGuiVisitorQrv.h"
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

namespace {

BOOL IsCatalogueList(const CQrvPropDefn* defn)
{
    return defn && (defn->ListType == QRV_LT_MFG || defn->ListType == QRV_LT_PRODUCT);
}

} // namespace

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
    if (!m_ticket)
        return;
    if (CQrvWebQue* que = WebQuePeek())
        que->Cancel(m_ticket);
    m_ticket = 0;
}

CRGuiLRowProp* CRGuiListProp::RowGet(int i) const
{
    return dynamic_cast<CRGuiLRowProp*>(GetChild(i));
}

void CRGuiListProp::SetPage(CQrvSheetPage* page, CQrvSheet* sheet)
{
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

void CRGuiListProp::PageSetStored(const CQrvSheetPage* stored)
{
    if (!stored || !m_pageCopy || stored == m_pageCopy.get())
        return;
    *m_pageCopy = *stored;
    if (m_sheet)
        m_pageCopy->SheetSet(m_sheet);
    Refresh(0); // every row binds to the copy's new value before anything reads it
    if (m_root && m_root->m_hWnd) {
        Relayout();
        Invalidate();
    }
}

void CRGuiListProp::RowsBuild(CQrvSheetPage* page)
{
    RequestCancel();
    RemoveAll();
    HistColsFree();
    m_listsPending = FALSE;
    if (page)
        m_sheet = page->Sheet ? page->Sheet : m_sheet;
    if (page && m_sheet) {
        const BOOL readOnly = page->DltState != QRV_PAGE_LIVE;
        CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
        m_sheet->PropDefnListGet(defns);
        for (INT_PTR i = 0; i < defns.GetSize(); ++i) {
            CQrvPropDefn* defn = defns[i];
            CQrvPropVal* value = page->PropValGetAdd(defn->DefID, TRUE);
            Add(new CRGuiLRowProp(defn, value, m_project, readOnly));
            if (IsCatalogueList(defn) && !readOnly)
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
        if (row && IsCatalogueList(row->m_defn))
            row->SetLoading();
    }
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
        if (!row || !IsCatalogueList(row->m_defn))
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
        if (answer != IDOK && node) {
            node->DeleteDocument();
            node = nullptr;
        }
    }
    if (!node)
        return;
    // The catalogue browser that lets the user choose a product of this manufacturer comes
    // with the catalogue windows; until then the download ends here.
    node->DeleteDocument();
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
        row->m_defn->ValueSet(*row->m_value, val->dispValue);
        if (row->m_value->Value != before) {
            changed = TRUE;
            if (!row->m_defn->PmFilter.IsEmpty())
                filters = TRUE;
        }
    }
    if (!changed)
        return FALSE;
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

int CRGuiListProp::ContentWidth(int* x0, int right)
{
    const int r = right == -1 ? m_x + m_cx : right;
    const int left = m_x + 5;
    if (x0)
        *x0 = left;
    const int w = r - 6 - Metric(RGM_SCROLLWIDTH) - left;
    return w > 0 ? w : 0;
}

int CRGuiListProp::ContentHeight(int* y0, int bottom)
{
    const int b = bottom == -1 ? m_y + m_cy : bottom;
    const int top = m_y + 1;
    if (y0)
        *y0 = top;
    const int h = b - 1 - top;
    return h > 0 ? h : 0;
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
        if (m_root) {
            m_root->GetTextExtent(&time, col.m_time, this);
            m_root->GetTextExtent(&user, col.m_user, this);
        }
        col.m_headerWidth = (time.cx > user.cx ? time.cx : user.cx) + 2 * gap + 1;
        int widest = 0;
        for (int r = 0; r < GetCount(); ++r) {
            CRGuiLRowProp* row = RowGet(r);
            if (!row || !m_root)
                continue;
            if (row->m_histCells.empty())
                row->HistCellsBuild();
            if (i < static_cast<int>(row->m_histCells.size()) && !row->m_histCells[i].m_value.IsEmpty()) {
                SIZE s{};
                m_root->GetTextExtent(&s, row->m_histCells[i].m_value, this);
                if (s.cx > widest)
                    widest = s.cx;
            }
        }
        const int cells = widest + m_store->m_sizes[9] + 4 * gap + 3;
        col.m_width = col.m_headerWidth > cells ? col.m_headerWidth : cells;
    }
}

CRGuiPropHistCol* CRGuiListProp::HistColGet(int i)
{
    if (!m_histBuilt)
        HistColsBuild();
    if (i < 0 || i >= static_cast<int>(m_histCols.size()))
        return nullptr;
    return &m_histCols[i];
}

int CRGuiListProp::GetRowHeight()
{
    return m_store->m_sizes[19];
}

int CRGuiListProp::GetHeaderHeight()
{
    return 0;
}

void CRGuiListProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    const int h = GetRowHeight();
    const int n = GetCount();
    int y0 = 0, x0 = 0;
    const int height = ContentHeight(&y0, m_y + cy);
    const int width = ContentWidth(&x0, m_x + cx);
    m_rowHeight = h;
    m_page = h > 0 ? height / h : 0;
    ScrollSet(n);
    m_rowWidest = 0;
    for (int i = 0; i < n; ++i) {
        CRGuiMem* mem = m_children[i];
        mem->child->CalcSize(width, h);
        mem->x = x0 - m_x;
        mem->y = y0 - m_y + (i - m_first) * h;
        if (auto* row = dynamic_cast<CRGuiLRowProp*>(mem->child))
            if (row->m_reported > m_rowWidest)
                m_rowWidest = row->m_reported;
    }
    const int bar = Metric(RGM_SCROLLWIDTH);
    ::SetRect(&m_barRect, m_x + cx - 3 - bar, m_y + 1, m_x + cx - 3, m_y + cy - 1);
    // The version columns measure every cell text: built here for the History layout only,
    // else on their first use (HistColGet).
    if (m_histMode && !m_histBuilt)
        HistColsBuild();
}

void CRGuiListProp::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    const COLORREF band = m_store->m_colors[20], frame = m_store->m_colors[23], white = m_store->m_colors[21];
    RECT left = {r.left, r.top, r.left + 2, r.bottom};
    RECT right = {r.right - 2, r.top, r.right, r.bottom};
    m_root->FillRect(&left, band);
    m_root->FillRect(&right, band);
    RECT inner = {r.left + 2, r.top, r.right - 2, r.bottom};
    m_root->DrawFrame(&inner, frame);
    ::InflateRect(&inner, -1, -1);
    const int bar = Metric(RGM_SCROLLWIDTH);
    RECT back = inner;
    if (m_hasBar && m_scroll) {
        ::SetRect(&m_barRect, inner.right - bar, inner.top, inner.right, inner.bottom);
        if (!clip || MeetsClip(m_barRect, clip))
            m_scroll->Draw(&m_barRect, m_focusWithin ? 1u : 0u);
        m_root->DrawLineColor(m_barRect.left - 1, inner.top, m_barRect.left - 1, inner.bottom, frame);
        back.right = m_barRect.left - 1;
    }
    m_root->FillRect(&back, white);
    int x0 = 0, y0 = 0;
    const int cw = ContentWidth(&x0), ch = ContentHeight(&y0);
    RECT content = {x0, y0, x0 + cw, y0 + ch};
    RECT area = content;
    if (clip && !::IntersectRect(&area, &content, clip))
        return;
    int saved[2];
    m_root->PushClip(&area, saved);
    const int n = GetCount();
    for (int i = m_first; i < n && i < m_first + m_page + 1; ++i) {
        CRGui* row = m_children[i]->child;
        RECT rr;
        row->GetRect(&rr);
        if (rr.top >= content.bottom)
            break;
        if (!clip || MeetsClip(rr, clip))
            row->Draw(clip);
    }
    m_root->PopClip(saved);
}

BOOL CRGuiListProp::OnMouse(int event, UINT flags, int x, int y)
{
    POINT p = {x, y};
    if (event == RGM_LDOWN && m_hasBar && m_scroll && m_root && ::PtInRect(&m_barRect, p)) {
        m_root->InvalidateArea(&m_barRect);
        m_root->SetMouseHandler(new CRGuiMsHndlrVSB(this, &m_barRect, m_scroll, x, y));
        return TRUE;
    }
    int y0 = 0;
    const int ch = ContentHeight(&y0);
    if (y < y0 || y >= y0 + ch)
        return FALSE;
    return CRGuiList::OnMouse(event, flags, x, y);
}

BOOL CRGuiListProp::OnCommand(int code, INT_PTR arg, int data)
{
    if (code == RGC_VALUECHANGED && arg != 0 && m_listsPending)
        DynListsRequest();
    return CRGuiList::OnCommand(code, arg, data);
}

BOOL CRGuiListProp::Refresh(int flags)
{
    HistColsFree();
    return CRGuiCont::Refresh(flags);
}

void CRGuiListProp::Accept(CRGuiVisitor* v)
{
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitListProp);
}
