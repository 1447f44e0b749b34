// CRGuiContSched.cpp: the schedule panel: its worksheet grid, the page under edit, the
// buttons and their commands, the catalogue lists of the row under edit, layout and drawing.
#include "ui/CRGuiContSched.h"

#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiColComboProp.h"
#include "ui/CRGuiColEdDropProp.h"
#include "ui/CRGuiGRecMgrWks.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiVisitorQrv.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiGRow.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvWebQue.h"
#include "platform/win32/ui.h"

namespace {

// Only definitions of these two list types have values that come with the portal's reply; cells of
// other list types are passed over by ForEachListCell. A null definition counts as no portal list.
BOOL IsPortalList(const CQrvPropDefn* defn)
{
    return defn && (defn->ListType == QRV_LT_MFG || defn->ListType == QRV_LT_PRODUCT);
}

} // namespace

// The buttons go in by command id, the order of the CHILD_ values, because GetButton turns an id
// into a child index by subtraction. The grid comes later, at index 5.
CRGuiContSched::CRGuiContSched(CQrvProject* project) : m_project(project)
{
    m_typeName = "ContSched";
    m_font = new CRGuiFont("Tahoma", 8, TRUE);
    Add(new CRGuiBtnQrv(RGC_SCHED_EDIT, "Edit Schedule", -1));
    Add(new CRGuiBtnQrv(RGC_SCHED_VIEW, "View Worksheet", -1));
    Add(new CRGuiBtnQrv(RGC_SCHED_CONSOLIDATE, "Consolidate", -1));
    Add(new CRGuiBtnQrv(RGC_SCHED_GENERATE, "Generate Schedule", -1));
    Add(new CRGuiBtnQrv(RGC_SCHED_PREVIEW, "Preview Spec", -1));
    // Needs all five buttons in place, since it reaches each of them through GetButton.
    UpdateButtons();
}

// The request names this panel as its sink, so it must be cancelled before the panel goes. The
// grid is still a child here, because the base class is destroyed only after this body.
CRGuiContSched::~CRGuiContSched()
{
    RequestCancel();
    if (CRGuiGridQrv* grid = GetGrid())
        grid->SaveColumns(m_shownId, 0);
}

CRGuiGridQrv* CRGuiContSched::GetGrid() const
{
    // With the five buttons alone the count is 5, which is not above CHILD_GRID, so the result is
    // null. With the grid added it is 6.
    return GetCount() > CHILD_GRID ? static_cast<CRGuiGridQrv*>(GetChild(CHILD_GRID)) : nullptr;
}

CRGuiGRecMgrWks* CRGuiContSched::GetRecords() const
{
    CRGuiGridQrv* grid = GetGrid();
    // The cast is unchecked: whatever grid AddGrid puts in must have a CRGuiGRecMgrWks as its
    // source.
    return grid ? static_cast<CRGuiGRecMgrWks*>(grid->m_source) : nullptr;
}

CRGuiBtn* CRGuiContSched::GetButton(int command) const
{
    if (command < RGC_SCHED_EDIT || command > RGC_SCHED_PREVIEW)
        return nullptr;
    // For example, RGC_SCHED_GENERATE gives 0 + 203 - 200 = 3, which is CHILD_GENERATE.
    return static_cast<CRGuiBtn*>(GetChild(CHILD_EDIT + command - RGC_SCHED_EDIT));
}

CString CRGuiContSched::GetSheetId() const
{
    return m_sheet ? m_sheet->SheetID : CString();
}

void CRGuiContSched::RequestCancel()
{
    if (!m_ticket)
        return;
    // The queue may not exist; the ticket is forgotten all the same, so a second call does
    // nothing.
    if (CQrvWebQue* que = WebQuePeek())
        que->Cancel(m_ticket);
    m_ticket = 0;
}

// The grid goes with its column layout saved under the worksheet it showed; a focus inside
// it is dropped first (without the questions of leaving the row under edit).
void CRGuiContSched::RemoveGrid()
{
    CRGuiGridQrv* grid = GetGrid();
    if (!grid)
        return;
    if (m_root) {
        // While m_quiet is set, OnFocusChange neither asks about unsaved changes nor ends the
        // edit.
        m_quiet = TRUE;
        m_root->ClearFocusWithin(grid);
        m_quiet = FALSE;
    }
    // m_shownId still names the worksheet these columns belong to, because SetSheet changes it
    // only after this call.
    grid->SaveColumns(m_shownId, 0);
    RemoveAt(CHILD_GRID);
}

void CRGuiContSched::AddGrid()
{
    // A second grid would land behind index CHILD_GRID, where GetGrid never looks, so an existing
    // one has to be removed first.
    if (!m_sheet || GetGrid())
        return;
    CRGuiGridQrv* grid = CreateWorksheetGrid(m_project, m_sheet->SheetID);
    if (!grid)
        return;
    Add(grid);
    grid->RestoreColumns(m_sheet->SheetID, 0);
}

void CRGuiContSched::SetSheet(CQrvSheet* sheet)
{
    // Showing the same worksheet again leaves an edit in progress and the grid untouched.
    if (sheet == m_sheet)
        return;
    // The request and the edit belong to the worksheet shown; both go before its rows do.
    RequestCancel();
    // Must come before RemoveGrid, because EndEdit clears the busy marks on cells of the grid's
    // row. Unsaved changes are dropped here without a question.
    EndEdit();
    RemoveGrid();
    m_sheet = sheet;
    m_shownId = sheet ? sheet->SheetID : CString();
    AddGrid();
    Relayout();
    if (CRGuiGridQrv* grid = GetGrid())
        grid->Refresh(0);
    UpdateButtons();
    Invalidate();
}

// The working copy and its unsaved mark survive the rebuild; only the record number is looked up
// again. If the page is gone, the edit ends instead.
void CRGuiContSched::RebuildGrid()
{
    if (!m_sheet)
        return;
    // The pending reply was meant for cells that are about to go; RequestLists below asks again
    // for the new ones.
    RequestCancel();
    RemoveGrid();
    AddGrid();
    // Runs before the refresh, so that GetEditedRecord already answers with the page's record in
    // the new grid.
    EditRecordFind();
    Relayout();
    if (CRGuiGridQrv* grid = GetGrid())
        grid->Refresh(0);
    if (IsEditing())
        RequestLists();
    UpdateButtons();
    Invalidate();
}

// Searches by page number, and only when the worksheet shown is the one the edit began in. If page
// 7 was record 4 and an earlier row has left, FindPage gives 3 and m_editRecord follows. Callers
// must test IsEditing afterwards, since the edit may have ended here.
void CRGuiContSched::EditRecordFind()
{
    if (!IsEditing())
        return;
    CRGuiGRecMgrWks* records = GetRecords();
    const int rec = records && m_sheet && m_sheet->SheetID == m_editSheetId ? records->FindPage(m_editPageNum) : -1;
    if (rec < 0)
        EndEdit(); // the page is gone: nothing of it is saved
    else
        m_editRecord = rec;
}

// The selection is simply the row of the grid's focus cell, so it is lost when the focus leaves
// the grid. The record is written only when a page is returned; otherwise the caller's value stays
// as it was.
CQrvSheetPage* CRGuiContSched::GetSelectedPage(int* record)
{
    CRGuiGridQrv* grid = GetGrid();
    CRGuiGRecMgrWks* records = GetRecords();
    int rec = -1;
    if (!m_sheet || !grid || !records || !grid->GetFocusCell(nullptr, nullptr, &rec))
        return nullptr;
    CQrvSheetPage* page = records->GetPageAt(rec);
    if (page && record)
        *record = rec;
    return page;
}

void CRGuiContSched::UpdateButtons()
{
    auto* edit = static_cast<CRGuiBtnQrv*>(GetButton(RGC_SCHED_EDIT));
    const CString caption = IsEditing() ? "Save Changes" : "Edit Schedule";
    // Draw calls this method each time, so the button is invalidated only when its caption really
    // changes; otherwise every drawing would ask for another.
    if (edit->m_caption != caption) {
        edit->m_caption = caption;
        edit->Invalidate();
    }
    // During an edit the button needs a change to save. Outside one a worksheet is enough, even
    // with no row focused; the command then does nothing.
    edit->SetEnabled(IsEditing() ? m_modified : m_sheet != nullptr);
    GetButton(RGC_SCHED_VIEW)->SetEnabled(GetSelectedPage() != nullptr);
    for (int command : {RGC_SCHED_CONSOLIDATE, RGC_SCHED_GENERATE, RGC_SCHED_PREVIEW})
        GetButton(command)->SetEnabled(m_sheet != nullptr);
}

BOOL CRGuiContSched::FocusMayLeave()
{
    return m_root ? m_root->CanLoseFocus() : TRUE;
}

BOOL CRGuiContSched::AskSave()
{
    if (!FocusMayLeave())
        return FALSE;
    // An edit without changes does not hold the caller up, and it stays open.
    if (!m_modified)
        return TRUE;
    switch (AfxMessageBox("Save changes?", MB_YESNOCANCEL)) {
    case IDYES:
        Save();
        // A page the project refused stays unsaved: the caller must not go on and lose it.
        return m_modified ? FALSE : TRUE;
    case IDNO:
        DropEdit();
        return TRUE;
    default:
        return FALSE;
    }
}

// The counterpart of AskSave without the question: changes are saved at once, and TRUE means that
// nothing unsaved is left.
BOOL CRGuiContSched::KeepUnasked()
{
    if (!FocusMayLeave())
        return FALSE;
    if (m_modified)
        Save();
    return m_modified ? FALSE : TRUE;
}

// Returns nothing, so callers read the outcome from m_modified: still TRUE means the project
// refused the page or there is no project. A successful save leaves the edit open on the same row;
// closing it is the caller's step.
void CRGuiContSched::Save()
{
    if (!IsEditing() || !m_project)
        return;
    // A page deleted since the edit began is not brought back by saving the copy.
    EditRecordFind();
    // EditRecordFind has just ended the edit because the page is gone, so only the display is
    // brought up to date.
    if (!IsEditing()) {
        Redraw();
        return;
    }
    CRGuiVisitorQrvPageChg changed(this, m_editPage.get());
    CQrvSheetPage* stored = m_project->UpdateCadFromPage(m_editPage.get());
    if (!stored)
        return; // refused: the edits stay, still unsaved, and nobody is told
    // The project may return another page object than the copy. The copy then takes over the
    // stored contents, so that further editing starts from what was stored, and it is tied to the
    // worksheet again.
    if (stored != m_editPage.get()) {
        *m_editPage = *stored;
        if (m_sheet)
            m_editPage->SheetSet(m_sheet);
    }
    if (CRGuiGridQrv* grid = GetGrid())
        grid->Refresh(0);
    m_modified = FALSE;
    UpdateButtons();
    Invalidate();
    // Sent last, when the copy, the unsaved mark and the buttons already show the saved state to a
    // panel that looks back here.
    m_project->NotifyPanels(&changed);
}

// Does not refresh the grid, so the row keeps its old look until the caller refreshes it, as
// DropEdit does. It asks nothing and can be called without an edit.
void CRGuiContSched::EndEdit()
{
    RequestCancel();
    // Cells still waiting for their lists stop waiting: the row is no longer edited.
    ForEachListCell([](CRGui* cell, const CQrvPropDefn*) {
        if (auto* combo = dynamic_cast<CRGuiColComboProp*>(cell))
            combo->m_busy = FALSE;
        else if (auto* drop = dynamic_cast<CRGuiColEdDropProp*>(cell))
            drop->m_busy = FALSE;
        return true;
    });
    // The copy goes only after the loop above, because ForEachListCell visits nothing once
    // IsEditing is FALSE and the busy marks would stay.
    m_editPage.reset();
    m_editRecord = -1;
    m_editSheetId.Empty();
    m_editPageNum = 0;
    m_modified = FALSE;
    UpdateButtons();
}

void CRGuiContSched::DropEdit()
{
    EndEdit();
    if (CRGuiGridQrv* grid = GetGrid())
        grid->Refresh(0);
    Invalidate();
}

void CRGuiContSched::Redraw()
{
    if (CRGuiGridQrv* grid = GetGrid())
        grid->Refresh(0);
    UpdateButtons();
    Invalidate();
}

void CRGuiContSched::RemovePageRow(int pageNumber)
{
    CRGuiGRecMgrWks* records = GetRecords();
    const int rec = records ? records->FindPage(pageNumber) : -1;
    if (rec < 0)
        return;
    // The focus goes before the row does, quietly, so that the removal raises no question about
    // the edit.
    if (m_root) {
        m_quiet = TRUE;
        m_root->ClearFocusWithin(this);
        m_quiet = FALSE;
    }
    RequestCancel();
    // Compared before the removal, while both record numbers still count the same rows.
    if (IsEditing() && rec == m_editRecord)
        EndEdit(); // deleted elsewhere: the edit ends, nothing is saved
    GetGrid()->RemoveRecord(rec);
    // Another page was removed, so the edit goes on, perhaps at a new record: with record 2
    // removed, a page edited at record 5 is found again at 4. The cancelled list request is then
    // made anew for its cells.
    if (IsEditing()) {
        EditRecordFind();
        if (IsEditing()) {
            GetGrid()->Refresh(0);
            RequestLists();
        }
    }
    UpdateButtons();
    Invalidate();
}

// Calls f for each portal list cell in the row under edit and returns how many calls gave true.
// Without an edit, a grid or a row for the record it returns 0 and calls nothing.
template <typename F> int CRGuiContSched::ForEachListCell(F f)
{
    CRGuiGridQrv* grid = GetGrid();
    if (!IsEditing() || !grid)
        return 0;
    // Rows count from the top record shown: record 12 with top record 10 is row 2.
    CRGuiGRow* row = grid->GetRow(m_editRecord - grid->GetTopRecord());
    if (!row)
        return 0;
    int n = 0;
    for (int i = 0; i < row->GetCount(); ++i) {
        CRGui* cell = row->GetChild(i);
        const CQrvPropDefn* defn = nullptr;
        if (auto* combo = dynamic_cast<CRGuiColComboProp*>(cell))
            defn = combo->m_defn;
        else if (auto* drop = dynamic_cast<CRGuiColEdDropProp*>(cell))
            defn = drop->m_defn;
        // The definition is still null for cells of other kinds, and IsPortalList turns those away
        // before f is called.
        if (IsPortalList(defn) && f(cell, defn))
            ++n;
    }
    return n;
}

void CRGuiContSched::RequestLists()
{
    // The marking also counts the cells, so a row without portal lists sends no request.
    const int marked = ForEachListCell([](CRGui* cell, const CQrvPropDefn*) {
        if (auto* combo = dynamic_cast<CRGuiColComboProp*>(cell))
            combo->m_busy = TRUE;
        else if (auto* drop = dynamic_cast<CRGuiColEdDropProp*>(cell))
            drop->m_busy = TRUE;
        cell->Invalidate();
        return true;
    });
    if (!marked)
        return;
    // A new request replaces the pending one, so at most one ticket is outstanding and an answer
    // to older values cannot fill the cells.
    RequestCancel();
    CString filter;
    // The filter comes from the working copy, so values not yet saved already narrow the lists.
    if (m_sheet && m_editPage)
        m_sheet->CatalogFilterGet(m_editPage.get(), filter);
    const CString sysCode = m_project ? m_project->GetActvSys() : CString();
    m_ticket = WebQueGet()->Add(new CQrvWebItemDynListSch(this, GetSheetId(), filter, sysCode));
}

void CRGuiContSched::OnDynListLoaded(CQrvMemRoot* reply)
{
    // Called on the user-interface thread, and only for the pending request: a cancelled one
    // never arrives, so the cells are those the request was made for.
    m_ticket = 0;
    if (!reply)
        return; // failed: the cells wait for the next request
    ForEachListCell([reply](CRGui* cell, const CQrvPropDefn* defn) {
        // A cell whose definition has no list in the reply is left as it is, still marked busy.
        const CQrvMemList* list = reply->GetPropDefnList(defn->DefID);
        if (!list)
            return false;
        if (auto* combo = dynamic_cast<CRGuiColComboProp*>(cell)) {
            combo->m_busy = FALSE;
            combo->SetList(list);
        } else if (auto* drop = dynamic_cast<CRGuiColEdDropProp*>(cell)) {
            drop->m_busy = FALSE;
            drop->SetList(list);
        }
        cell->Invalidate();
        return true;
    });
    // Posted to the root as a command instead of being carried out inside this callback.
    if (m_root)
        m_root->PostCommand(RGC_REFRESH, 0);
}

BOOL CRGuiContSched::OnCommand(int code, INT_PTR arg, INT_PTR)
{
    if (code == RGC_VALUECHANGED) {
        // Value changes outside an edit are swallowed: there is no copy they could belong to.
        if (!IsEditing())
            return TRUE;
        m_modified = TRUE;
        if (arg == 1)
            RequestLists(); // the value filters the lists of the other properties
        UpdateButtons();
        GetButton(RGC_SCHED_EDIT)->Invalidate();
        return TRUE;
    }
    if (code != RGC_COMMAND)
        return FALSE;
    switch (arg) {
    case RGC_SCHED_EDIT:
        // One button, two meanings: during an edit it saves and closes, otherwise it opens an edit
        // on the focused row.
        if (IsEditing()) {
            if (!FocusMayLeave())
                return TRUE;
            if (m_modified) {
                Save();
                if (m_modified)
                    return TRUE; // refused: the edit stays open with its changes
            }
            DropEdit();
            return TRUE;
        } else {
            int rec = -1;
            CQrvSheetPage* page = GetSelectedPage(&rec);
            if (!page)
                return TRUE;
            // The cells edit this copy, so the stored page stays unchanged until Save and dropping
            // the edit needs no undo.
            m_editPage = std::make_unique<CQrvSheetPage>();
            *m_editPage = *page;
            if (m_sheet)
                m_editPage->SheetSet(m_sheet);
            m_editRecord = rec;
            // The identity is taken down together with the record, because record numbers shift
            // when rows come and go.
            m_editSheetId = m_sheet ? m_sheet->SheetID : page->SheetID;
            m_editPageNum = page->Page;
            m_modified = FALSE;
            UpdateButtons();
            if (CRGuiGridQrv* grid = GetGrid())
                grid->Refresh(0);
            // Comes after the refresh, since the cells to mark are looked up in the grid row of
            // the record now under edit.
            RequestLists();
            Invalidate();
        }
        return TRUE;
    case RGC_SCHED_VIEW:
        if (CQrvSheetPage* page = GetSelectedPage()) {
            // The page is looked up by its identity again after the question (a save may
            // have rebuilt nothing, but No refreshes the rows).
            const int number = page->Page;
            CQrvSheet* sheet = m_sheet;
            if (AskSave() && m_project && sheet)
                if (CQrvSheetPage* shown = sheet->PageGet(number))
                    m_project->OpenWorksheetWnd(shown);
        }
        return TRUE;
    case RGC_SCHED_CONSOLIDATE:
        return FALSE;
    case RGC_SCHED_GENERATE:
        // The question comes first, so the schedule is made once changes are stored or dropped.
        // Cancel or a refused save stops here, and the command still counts as handled.
        if (m_sheet && AskSave() && m_project)
            m_project->GenerateSchedule(m_sheet->SheetID);
        return TRUE;
    case RGC_SCHED_PREVIEW:
        if (m_sheet && AskSave() && m_project)
            m_project->PreviewSpec(m_sheet->SheetID);
        return TRUE;
    default:
        return FALSE;
    }
}

// Layout and the panel's own focus changes are kept out by m_inLayout and m_quiet; other moves to
// a different row or widget end the edit.
void CRGuiContSched::OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus)
{
    CRGuiGridQrv* grid = GetGrid();
    if (!m_inLayout && !m_quiet && IsEditing() && grid) {
        // The grid row the focus goes to, if it goes into this panel's grid.
        CRGui* row = newFocus.GetWidget();
        // Climbs from the focused widget to the child of the grid that holds it; a focus outside
        // the grid ends with null.
        while (row && row->m_parent != grid)
            row = row->m_parent;
        CRGui* edited = grid->GetRow(m_editRecord - grid->GetTopRecord());
        // A focus dropped altogether (the window going away) leaves the edit to the close
        // check; a focus moved to another widget leaves the row.
        if (newFocus.GetWidget() && row != edited) {
            // Offers no Cancel, as this method has no result through which the move could be
            // refused. No falls through to EndEdit, which drops the changes.
            if (m_modified && AfxMessageBox("Save changes?", MB_YESNO) == IDYES) {
                Save();
                if (m_modified) {
                    // Refused: the edit stays open with its changes rather than lose them.
                    CRGuiCont::OnFocusChange(oldFocus, newFocus);
                    return;
                }
            }
            EndEdit();
            grid->Refresh(0);
            Invalidate();
        }
    }
    CRGuiCont::OnFocusChange(oldFocus, newFocus);
    // The focus row decides whether "View Worksheet" is enabled.
    if (!m_inLayout)
        UpdateButtons();
}

// The children get the event first. Only a left press they leave unhandled, and which lies inside
// a button's rectangle, is claimed here.
BOOL CRGuiContSched::OnMouse(int event, UINT flags, int x, int y)
{
    if (CRGuiCont::OnMouse(event, flags, x, y))
        return TRUE;
    if (event != RGM_LDOWN)
        return FALSE;
    const POINT p = {x, y};
    for (int i = CHILD_EDIT; i <= CHILD_PREVIEW; ++i) {
        RECT r;
        GetChild(i)->GetRect(&r);
        if (::PtInRect(&r, p))
            return TRUE;
    }
    return FALSE;
}

void CRGuiContSched::CalcSize(int cx, int cy)
{
    // Set for the whole layout, so that focus changes caused by sizing do not end the edit.
    m_inLayout = TRUE;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int C = store->m_sizes[14], G = store->m_sizes[2];
    const int M = Metric(RGM_GAP);
    m_cx = cx;
    m_cy = cy;
    // A quarter of the width less three gaps: with cx 800 and G 10 this is 770 / 4 = 192. Very
    // narrow panels fall back to 1 below.
    const int w = (cx - 3 * G) / 4;
    for (int i = CHILD_EDIT; i <= CHILD_PREVIEW; ++i)
        GetChild(i)->CalcSize(w > 0 ? w : 1, C);
    const int y = (C - GetChild(CHILD_EDIT)->m_cy) / 2;
    auto place = [this, y](int child, int x) {
        CRGuiMem* mem = GetMem(child);
        mem->x = x;
        mem->y = y;
    };
    place(CHILD_EDIT, M + 4);
    // One gap after the first button: with M 6 and a button 100 wide, that button covers 10 to 110
    // and this one starts at 116.
    place(CHILD_VIEW, GetChild(CHILD_EDIT)->m_cx + 2 * M + 4);
    // The right-hand group is placed from the right edge inwards. With cx 800, M 6 and buttons 100
    // wide, the starts are 690, 584 and 478.
    int x = cx - GetChild(CHILD_PREVIEW)->m_cx - M - 4;
    place(CHILD_PREVIEW, x);
    x -= M + GetChild(CHILD_GENERATE)->m_cx;
    place(CHILD_GENERATE, x);
    x -= M + GetChild(CHILD_CONSOLIDATE)->m_cx;
    place(CHILD_CONSOLIDATE, x);
    if (CRGuiGridQrv* grid = GetGrid()) {
        // The grid takes what the command band leaves, with a height of at least 0 when the panel
        // is lower than the band.
        grid->CalcSize(cx, cy - C > 0 ? cy - C : 0);
        CRGuiMem* mem = GetMem(CHILD_GRID);
        mem->x = 0;
        mem->y = C;
    }
    m_inLayout = FALSE;
}

void CRGuiContSched::Draw(const RECT* clip)
{
    // Catches up with changes of state that did not update the buttons themselves.
    UpdateButtons();
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int C = store->m_sizes[14];
    const int M = Metric(RGM_GAP);
    RECT r;
    GetRect(&r);
    m_root->FillRect(&r, store->m_colors[32]);
    RECT frame = {r.left, r.top, r.right, r.top + C};
    ::InflateRect(&frame, -2, -2);
    // Two nested frames make a double line: with C 30 the first spans 2 to 28 from the panel's
    // top, the second 3 to 27.
    m_root->DrawFrame(&frame, store->m_colors[33]);
    ::InflateRect(&frame, -1, -1);
    m_root->DrawFrame(&frame, store->m_colors[33]);
    if (m_sheet) {
        const CRGuiMem* view = GetMem(CHILD_VIEW);
        const CRGuiMem* consolidate = GetMem(CHILD_CONSOLIDATE);
        const int h = m_root->GetTextHeight(this);
        // The name gets the space between "View Worksheet" and "Consolidate", one gap from each,
        // and is left out when the buttons meet.
        RECT name = {r.left + view->x + view->child->m_cx + M, r.top + (C - h) / 2, r.left + consolidate->x - M, 0};
        name.bottom = name.top + h;
        if (name.right > name.left)
            m_root->DrawText(&name, 1, GetFontIndex(), store->m_colors[34], store->m_colors[32], m_sheet->Name,
                             FALSE);
    }
    // The children are drawn last, over the fill and the frames.
    CRGuiCont::Draw(clip);
}

void CRGuiContSched::Accept(CRGuiVisitor* v)
{
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitContSched);
}
