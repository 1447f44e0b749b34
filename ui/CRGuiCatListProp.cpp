// CRGuiCatListProp.cpp: the search form's rows: building them for a worksheet, the downloaded
// lists (by ticket), value changes, "Clear All Fields", "View Catalog" and the focus that comes
// back from the product view.
#include "ui/CRGuiCatListProp.h"

#include "ui/CRGuiCatLRowProp.h"
#include "ui/CRGuiCatSwap.h"
#include "ui/CRGuiEdDropProp.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/QrvCatalogRows.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "datastore/CQrvList.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebQue.h"
#include "platform/win32/ui.h"

// Builds the rows for a worksheet over a private page and keeps their downloaded lists in step
// with the values entered. SetSheet creates the page and the rows and, if a catalogue list is
// among them, queues a request; OnDynListLoaded later fills the rows from the reply. A change that
// affects the filter cancels the pending request and queues a new one. ViewCatalog fetches a
// manufacturer in a modal dialog, hands it to the browser and leaves a row index for RestoreFocus.
// The rows point into m_page, so it must outlive them.
CRGuiCatListProp::CRGuiCatListProp(CQrvProject* project) : m_project(project)
{
    m_typeName = "CatListProp";
    m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
}

CRGuiCatListProp::~CRGuiCatListProp()
{
    // The queued item was given a pointer to this object, so it must be cancelled before the
    // object goes.
    RequestCancel();
    RemoveAll(); // the rows point into the page
}

void CRGuiCatListProp::RequestCancel()
{
    QrvTicketCancel(m_ticket);
}

CRGuiCatLRowProp* CRGuiCatListProp::RowGet(int i) const
{
    return dynamic_cast<CRGuiCatLRowProp*>(GetChild(i));
}

// Finds the first editor in row i or after it, since a row may have none. A negative index or one
// past the end gives null.
CRGui* CRGuiCatListProp::EditorFrom(int i) const
{
    for (; i >= 0 && i < GetCount(); ++i)
        if (CRGuiCatLRowProp* row = RowGet(i))
            if (CRGui* editor = row->EditorGet())
                return editor;
    return nullptr;
}

void CRGuiCatListProp::SetSheet(CQrvSheet* sheet)
{
    // The focus has to leave the rows while they still exist, because RemoveAll below takes them
    // away.
    if (m_root)
        m_root->ClearFocusWithin(this);
    // The pending request first, then the rows, then the page they point into.
    RequestCancel();
    RemoveAll();
    m_page.reset();
    m_sheet = sheet;
    m_remembered = -1;
    m_someList = FALSE;
    m_first = 0;
    if (m_sheet) {
        m_page = std::make_unique<CQrvSheetPage>();
        m_page->SheetSet(m_sheet);
        CTypedPtrArray<CPtrArray, CQrvPropDefn*> defns;
        m_sheet->PropDefnListGet(defns);
        const CQrvPropDefn* naming = m_sheet->PropDefnPage();
        for (INT_PTR i = 0; i < defns.GetSize(); ++i) {
            CQrvPropDefn* defn = defns[i];
            // Only definitions with a filter take part in the search, and the page-naming one is
            // left out even if it has a filter.
            if (defn == naming || defn->PmFilter.IsEmpty())
                continue;
            if (QrvIsCatalogueList(defn))
                m_someList = TRUE;
            CQrvPropVal* value = m_page->PropValGetAdd(defn->DefID, TRUE);
            Add(new CRGuiCatLRowProp(defn, value, m_project));
            if (!defn->PmSelect.IsEmpty() && !QrvIsOptionSelect(defn->PmSelect))
                break; // this selector is the form's last row
        }
        // Waits until the loop is done, because the request first marks the rows as loading and so
        // needs them all in place.
        if (m_someList)
            DynListsRequest();
    }
    if (m_root && m_root->m_hWnd) {
        Refresh(0);
        Relayout();
        Invalidate();
    }
}

void CRGuiCatListProp::DynListsRequest()
{
    for (int i = 0; i < GetCount(); ++i)
        if (CRGuiCatLRowProp* row = RowGet(i))
            row->SetLoading();
    // A reply for the old values must not reach the rows any more, so the previous request goes
    // even when no new one can follow.
    RequestCancel();
    if (!m_sheet || !m_page)
        return;
    CString filter;
    // The filter is built from the page's values at this moment, so a value must be stored before
    // its change is reported.
    m_sheet->CatalogFilterGet(m_page.get(), filter);
    const CString sysCode = m_project ? m_project->GetActvSys() : CString();
    m_ticket = WebQueGet()->Add(new CQrvWebItemDynListCat(this, m_sheet->SheetID, filter, sysCode));
}

void CRGuiCatListProp::OnDynListLoaded(CQrvMemRoot* reply)
{
    // The queue calls only for the pending request: a cancelled one never arrives.
    m_ticket = 0;
    // Without a reply the rows keep their present state.
    if (!reply)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiCatLRowProp* row = RowGet(i);
        if (!row || !QrvIsCatalogueList(row->m_defn))
            continue;
        // Rows are matched by definition id, so the order of the reply does not matter. A row with
        // no list in the reply is left as it is.
        if (const CQrvMemList* list = reply->GetPropDefnList(row->m_defn->DefID))
            row->SetDynList(list);
    }
    if (m_root)
        m_root->PostCommand(RGC_REFRESH, 0);
}

BOOL CRGuiCatListProp::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code != RGC_VALUECHANGED)
        return CRGuiListQrv::OnCommand(code, arg, data);
    // The row that holds the focus: a change in the last row filters nothing after it.
    CRGui* w = m_root ? m_root->GetFocusWidget() : nullptr;
    // Climbs from the focused widget to the row that holds it. Rows are one level below the list:
    // with the list at level 3, a focus at level 5 climbs to its parent at level 4.
    while (w && w->m_level > m_level + 1)
        w = w->m_parent;
    const int n = GetCount();
    // With no focus, or with the focus outside the last row, arg stays as it came.
    if (w && n > 0 && w == GetChild(n - 1))
        arg = 0;
    if (arg != 0)
        DynListsRequest();
    return TRUE;
}

void CRGuiCatListProp::ValuesClear()
{
    BOOL filters = FALSE;
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiCatLRowProp* row = RowGet(i);
        if (!row)
            continue;
        // The values are emptied directly in the page, without a notice for each; the one call to
        // OnCommand below reports them all.
        if (row->m_value)
            row->m_value->Value.Empty();
        if (row->m_defn && !row->m_defn->PmFilter.IsEmpty())
            filters = TRUE;
    }
    // The focus moves before the change is reported, because OnCommand drops the reload while the
    // focus is in the last row. Clearing from there would otherwise leave the lists filtered by
    // the old values.
    if (m_root)
        if (CRGui* editor = EditorFrom(0))
            m_root->SetFocusWidget(editor, TRUE);
    if (GetCount() > 0) {
        OnCommand(RGC_VALUECHANGED, filters ? 1 : 0, 0);
        Refresh(0);
        Invalidate();
    }
}

void CRGuiCatListProp::RestoreFocus()
{
    // The rows may have been rebuilt since the index was stored, so one that no longer fits is
    // dropped.
    if (m_remembered < 0 || m_remembered >= GetCount()) {
        m_remembered = -1;
        return;
    }
    if (m_root)
        if (CRGui* editor = EditorFrom(m_remembered))
            m_root->SetFocusWidget(editor, FALSE);
    // The index serves once; a second call leaves the focus alone until ViewCatalog stores a new
    // one.
    m_remembered = -1;
}

void CRGuiCatListProp::ViewCatalog(CRGuiCatLRowProp* row)
{
    if (!row || !row->m_value || !m_sheet || !m_page)
        return;
    CQrvResourceGuard guard(GetResourceModule());
    const CString mfg = row->m_value->Value;
    if (mfg.IsEmpty()) {
        AfxMessageBox("You must select a manufacturer first");
        return;
    }
    if (auto* drop = dynamic_cast<CRGuiEdDropProp*>(row->EditorGet())) {
        // While the drop-down is busy its list cannot be used for the check, so the label is not
        // looked up and the request goes ahead.
        const CQrvList* list = drop->m_busy ? nullptr : drop->ListInUse();
        if (list && !list->ItemFindByLabel(mfg)) {
            CString message;
            message.Format("QRV has no qualifying products for manufacturer \"%s\"", mfg.GetString());
            AfxMessageBox(message);
            return;
        }
    }
    CString filter;
    m_sheet->CatalogFilterGet(m_page.get(), filter);
    const CString sysCode = m_project ? m_project->GetActvSys() : CString();
    CQrvMem* node = nullptr;
    {
        // The inner block destroys the dialog before the result is used; the node outlives it
        // because TakeResultNode hands it over.
        CQrvWebDlg dlg(IDD_QRV_WEBDLG, new CQrvWebItemMfgPmGrp(m_sheet->SheetID, mfg, filter, sysCode), m_root);
        const INT_PTR answer = dlg.DoModal();
        node = dlg.TakeResultNode(); // taken, the node's document is ours
        // A node that was taken must be freed here if the dialog was not confirmed or the result
        // is of another type. Past this point a node that is not null is a CQrvMemMfg, which the
        // cast at the end relies on.
        if (node && (answer != IDOK || !dynamic_cast<CQrvMemMfg*>(node))) {
            node->DeleteDocument();
            node = nullptr;
        }
    }
    if (!node)
        return;
    // An index is kept rather than a pointer, so that RestoreFocus can check it against the rows
    // present by then.
    m_remembered = row->m_index;
    // The browser takes the manufacturer over; without one the document is freed here.
    CRGuiCatSwap* swap = nullptr;
    // Climbs the parents and stops at the nearest CRGuiCatSwap, however deeply the form is nested
    // in it.
    for (CRGuiCont* p = m_parent; p && !swap; p = p->m_parent)
        swap = dynamic_cast<CRGuiCatSwap*>(p);
    if (!swap) {
        node->DeleteDocument();
        return;
    }
    swap->ShowLater(static_cast<CQrvMemMfg*>(node), EditorFrom(row->m_index));
}
