// CRGuiContProj.cpp: the project list panel's buttons and their states, its layout in two
// bands over the grid, its drawing, and its commands.
#include "ui/CRGuiContProj.h"

#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvProjectPortal.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvTrx.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "portal/CQrvSpecMgr.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebDlgTmplt.h"
#include "portal/CQrvWebQue.h"
#include "ui/CQrvDlgActvSys.h"
#include "ui/CQrvDlgProjDwgs.h"
#include "ui/CQrvDlgProjVal.h"
#include "ui/CQrvDlgProject.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiBtnQrvNF.h"
#include "ui/CRGuiGRecMgrProj.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/ui.h"

// Runs the project panel: two bands of command buttons over a grid of project records. The grid's
// focus is the selection, so the button states, the title and the commands all ask the grid which
// row has it. Several commands load the chosen project while they work and unload it afterwards
// unless it was already open. Creating, deleting or importing a project, or changing the inactive
// filter, refills the grid with new records, so a record pointer taken earlier must not be used
// after that.
CRGuiContProj::CRGuiContProj()
{
    m_font = new CRGuiFont("Tahoma", 8, TRUE);
    BOOL show = TRUE;
    // The preference replaces the default only when ReadBool succeeds; otherwise m_showInactive
    // keeps its initial value.
    if (PrefsGet()->ReadBool(kPrefShowInactive, show))
        m_showInactive = show ? TRUE : FALSE;
    // Children are fetched by position, and GetButton turns a command id into a position by its
    // offset. These calls must therefore keep the order of both the CHILD_ values and the command
    // ids.
    Add(new CRGuiBtnQrvNF(RGC_PROJ_NEW, "New", 12));
    Add(new CRGuiBtnQrvNF(RGC_PROJ_EDIT, "Edit", 19));
    Add(new CRGuiBtnQrvNF(RGC_PROJ_DELETE, "Delete", 14));
    Add(new CRGuiBtnQrvNF(RGC_PROJ_DRAWINGS, "Drawings", 20));
    Add(new CRGuiBtnQrvNF(RGC_PROJ_VALIDATE, "Validate", 21));
    Add(new CRGuiBtnQrv(RGC_PROJ_SHOWINACTIVE, "Show Inactive Projects", 22));
    Add(new CRGuiBtnQrv(RGC_PROJ_UPLOAD, "Upload", -1));
    Add(new CRGuiBtnQrv(RGC_PROJ_REFRESH, "Refresh", -1));
    Add(new CRGuiBtnQrv(RGC_PROJ_EXPORT, "Export", -1));
    Add(new CRGuiBtnQrv(RGC_PROJ_IMPORT, "Import", -1));
    Add(CreateProjectGrid(m_showInactive));
    // This comes last because it needs all the buttons and also the grid, which it asks for the
    // selection.
    UpdateButtons();
}

CRGuiGridQrv* CRGuiContProj::GetGrid() const { return static_cast<CRGuiGridQrv*>(GetChild(CHILD_GRID)); }

CRGuiGRecMgrProj* CRGuiContProj::GetRecords() const
{
    return static_cast<CRGuiGRecMgrProj*>(GetGrid()->m_source);
}

CRGuiBtn* CRGuiContProj::GetButton(int command) const
{
    // Each range maps by offset, so ids and children must run in step without gaps: an id two
    // above RGC_PROJ_NEW gives the child at CHILD_NEW + 2, the Delete button. An id outside both
    // ranges gives null.
    if (command >= RGC_PROJ_NEW && command <= RGC_PROJ_VALIDATE)
        return static_cast<CRGuiBtn*>(GetChild(CHILD_NEW + command - RGC_PROJ_NEW));
    if (command >= RGC_PROJ_SHOWINACTIVE && command <= RGC_PROJ_IMPORT)
        return static_cast<CRGuiBtn*>(GetChild(CHILD_SHOWINACTIVE + command - RGC_PROJ_SHOWINACTIVE));
    return nullptr;
}

CQrvProjInfo* CRGuiContProj::GetSelectedProject()
{
    int row = -1;
    // GetRecord is given the focused row, not the record number that Reload asks for. Without a
    // focused cell there is no selection.
    if (!GetGrid()->GetFocusCell(nullptr, &row, nullptr))
        return nullptr;
    CRGuiGRecProj* record = GetRecords()->GetRecord(row);
    return record ? record->m_info : nullptr;
}

void CRGuiContProj::UpdateButtons()
{
    // The commands in the first list act on the selected project and follow the selection; the
    // three in the second work without one.
    const BOOL selected = GetSelectedProject() != nullptr;
    for (int command : {RGC_PROJ_EDIT, RGC_PROJ_DELETE, RGC_PROJ_DRAWINGS, RGC_PROJ_VALIDATE, RGC_PROJ_UPLOAD,
                        RGC_PROJ_REFRESH, RGC_PROJ_EXPORT})
        GetButton(command)->SetEnabled(selected);
    for (int command : {RGC_PROJ_NEW, RGC_PROJ_SHOWINACTIVE, RGC_PROJ_IMPORT})
        GetButton(command)->SetEnabled(TRUE);
    static_cast<CRGuiBtnQrv*>(GetButton(RGC_PROJ_SHOWINACTIVE))->m_sprite = m_showInactive ? 23 : 22;
}

void CRGuiContProj::OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus)
{
    CRGuiCont::OnFocusChange(oldFocus, newFocus);
    CQrvProjInfo* selected = GetSelectedProject();
    // A move between cells of one row ends here, since the project is the same and the bands have
    // nothing new to show.
    if (selected == m_shownSelection)
        return;
    m_shownSelection = selected;
    UpdateButtons();
    // The title band's name and the buttons' states; the grid repaints its own cells.
    if (m_root) {
        RECT r;
        GetRect(&r);
        const CRGuiMem* grid = GetMem(CHILD_GRID);
        r.bottom = r.top + grid->y;
        m_root->InvalidateArea(&r);
    }
}

BOOL CRGuiContProj::OnMouse(int event, UINT flags, int x, int y)
{
    if (CRGuiCont::OnMouse(event, flags, x, y))
        return TRUE;
    if (event != RGM_LDOWN)
        return FALSE;
    // A button reports its press unhandled so that a field being edited elsewhere commits
    // first; the grid's cells edit nothing, and taking the focus from them would leave the
    // command without its project.
    const POINT p = {x, y};
    // The grid lies after CHILD_IMPORT and is not searched, so a press on it that its cells did
    // not take stays unhandled.
    for (int i = CHILD_NEW; i <= CHILD_IMPORT; ++i) {
        RECT r;
        GetChild(i)->GetRect(&r);
        if (::PtInRect(&r, p))
            return TRUE;
    }
    return FALSE;
}

void CRGuiContProj::Reload()
{
    CRGuiGridQrv* grid = GetGrid();
    int col = -1, rec = -1;
    // The focus is taken off the cell before the records are replaced, and only its column and
    // record number are kept. If nothing had the focus, or there is no root, rec becomes -1 and no
    // focus is put back at the end.
    if (grid->GetFocusCell(&col, nullptr, &rec) && m_root)
        m_root->SetFocusWidget(nullptr, FALSE);
    else
        rec = -1;
    CRGuiGRecMgrProj* records = GetRecords();
    // The records are made anew: the selection shown is compared again from scratch.
    m_shownSelection = nullptr;
    records->Fill(m_showInactive);
    records->SetTopRecord(0);
    if (m_root && grid->m_cx > 0) {
        // The page of rows follows the new number of records.
        grid->Relayout();
        grid->Refresh(0);
    }
    // The old number is held within the new count: record 7 becomes 4 when five records remain,
    // and an empty grid gives -1, which skips the restore. The position is kept, not the project,
    // so the same number may now select another one.
    if (rec > records->GetRecordCount() - 1)
        rec = records->GetRecordCount() - 1;
    if (rec >= 0 && m_root) {
        grid->SetFocusCell(col, rec);
        // GetCell takes a row counted from the top of the page, hence the subtraction: record 12
        // with top record 10 is row 2.
        if (CRGui* cell = grid->GetCell(col, rec - grid->GetTopRecord()))
            m_root->SetFocusWidget(cell, FALSE);
    }
}

void CRGuiContProj::CalcSize(int cx, int cy)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int T = store->m_sizes[20], C = store->m_sizes[14], G = store->m_sizes[2], S = store->m_sizes[3];
    m_cx = cx;
    m_cy = cy;
    auto place = [this](int child, int x, int y) {
        CRGuiMem* mem = GetMem(child);
        mem->x = x;
        mem->y = y;
    };
    // Title band: Validate, Drawings, Delete, Edit and New from the right.
    int x = cx;
    // x moves left by a gap and a button's width each time. With cx 500, S 4 and buttons 60 wide,
    // Validate lands at 436 and Drawings at 372. New comes last and is leftmost, and Draw uses its
    // x as the limit for the project's name.
    for (int child : {CHILD_VALIDATE, CHILD_DRAWINGS, CHILD_DELETE, CHILD_EDIT, CHILD_NEW}) {
        CRGui* b = GetChild(child);
        b->CalcSize(cx, T);
        x -= S + b->m_cx;
        place(child, x, 0);
    }
    // Command band: Show Inactive Projects at the left, Import, Export, Refresh and Upload from
    // the right, all centred on the band's height as the first one is.
    CRGui* show = GetChild(CHILD_SHOWINACTIVE);
    show->CalcSize(cx, C);
    // With T 30, C 24 and a button 18 high, y is 33, three pixels below the top of the command
    // band.
    const int y = T + (C - show->m_cy) / 2;
    place(CHILD_SHOWINACTIVE, G, y);
    x = cx;
    for (int child : {CHILD_IMPORT, CHILD_EXPORT, CHILD_REFRESH, CHILD_UPLOAD}) {
        CRGui* b = GetChild(child);
        b->CalcSize(cx, C);
        x -= G + b->m_cx;
        place(child, x, y);
    }
    GetChild(CHILD_GRID)->CalcSize(cx, cy - C - T);
    place(CHILD_GRID, 0, C + T);
}

void CRGuiContProj::Draw(const RECT* clip)
{
    // The states are set again at each draw, before the base class draws the buttons, so a
    // selection change that did not pass through OnFocusChange still shows.
    UpdateButtons();
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int T = store->m_sizes[20], C = store->m_sizes[14];
    const int M = Metric(RGM_GAP);
    RECT r;
    GetRect(&r);
    RECT title = {r.left, r.top, r.right, r.top + T};
    m_root->FillRect(&title, store->m_colors[29]);
    if (const CQrvProjInfo* info = GetSelectedProject()) {
        CString text;
        text.Format("Project: %s", info->ProjName.GetString());
        RECT name = {r.left + M, r.top, r.left + GetMem(CHILD_NEW)->x - M, r.top + T};
        // The name may run up to one gap before New. When the buttons leave no room the rectangle
        // is empty or reversed, and the text is left out.
        if (name.right > name.left)
            m_root->DrawText(&name, 0, GetFontIndex(), store->m_colors[30], store->m_colors[29], text, FALSE);
    }
    RECT band = {r.left, r.top + T, r.right, r.top + T + C};
    m_root->FillRect(&band, store->m_colors[32]);
    RECT frame = band;
    ::InflateRect(&frame, -2, -2);
    m_root->DrawFrame(&frame, store->m_colors[33]);
    ::InflateRect(&frame, -1, -1);
    m_root->DrawFrame(&frame, store->m_colors[33]);
    CRGuiCont::Draw(clip);
}

void CRGuiContProj::Redo()
{
    Relayout();
    Invalidate();
}

// Returns null after telling the user that the project could not be loaded; the flag is then FALSE
// and there is nothing to unload. After any other result the caller must call Unload with the same
// flag once it is done with the project.
CQrvProject* CRGuiContProj::Load(CQrvProjInfo* info, BOOL* loaded)
{
    CQrvProjMgr* mgr = ProjMgrGet();
    *loaded = mgr->FindProject(info->ProjDBID) == nullptr;
    // Whether the project was open has to be asked before this call, because afterwards it would
    // be found either way and Unload could not tell the two cases apart.
    CQrvProject* project = mgr->GetProject(info->ProjDBID);
    if (!project) {
        *loaded = FALSE;
        CString text;
        text.Format("Project \"%s\" could not be loaded", info->ProjName.GetString());
        AfxMessageBox(text);
    }
    return project;
}

void CRGuiContProj::Unload(CQrvProjInfo* info, BOOL loaded)
{
    // A project that was open before the command (a window of it may be the caller) stays.
    if (loaded)
        ProjMgrGet()->UnloadProject(info->ProjDBID);
}

// Returns FALSE, after showing the given text, when the project has unsaved changes. The callers
// then skip their work but still go on to Unload.
BOOL CRGuiContProj::CheckSaved(CQrvProject* project, const char* text)
{
    if (project->IsSaved())
        return TRUE;
    AfxMessageBox(text);
    project->GetTrxMgr()->Trace();
    return FALSE;
}

void CRGuiContProj::ToggleInactive()
{
    // The flag must flip first: Reload passes it to Fill, and UpdateButtons picks the button's
    // sprite from it.
    m_showInactive = m_showInactive ? FALSE : TRUE;
    PrefsGet()->WriteBool(kPrefShowInactive, m_showInactive);
    Reload();
    UpdateButtons();
    Redo();
}

void CRGuiContProj::Upload(CQrvProjInfo* info)
{
    BOOL loaded = FALSE;
    CQrvProject* project = Load(info, &loaded);
    if (!project)
        return;
    if (CheckSaved(project, "Before uploading, you must save all\n CAD changes for drawings in this project.")) {
        CQrvProjectPortal portal(project);
        // The spec manager is built on the portal and the portal on the project. Both end with
        // this block, before Unload may release the project beneath them.
        CQrvSpecMgr spec(&portal);
        // When this check fails the upload is skipped with no message from here, and the project
        // is still unloaded.
        if (spec.ProjInfoCheck()) {
            BOOL uploaded = FALSE;
            {
                // The inner scope ends the wait cursor before the message box below appears.
                vt::win32::WaitCursor wait;
                uploaded = spec.WksUpload();
            }
            AfxMessageBox(uploaded ? "Upload completed" : "Upload to QRV-Online failed");
        }
    }
    Unload(info, loaded);
}

void CRGuiContProj::RefreshTemplates(CQrvProjInfo* info)
{
    BOOL loaded = FALSE;
    CQrvProject* project = Load(info, &loaded);
    if (!project)
        return;
    {
        CQrvProjectPortal portal(project);
        // The surrounding block makes the dialog and the portal end before Unload, since both
        // depend on the loaded project.
        CQrvWebDlgTmplt dlg(&portal, FALSE, nullptr);
        dlg.DoModal();
    }
    Unload(info, loaded);
}

void CRGuiContProj::Export(CQrvProjInfo* info)
{
    BOOL loaded = FALSE;
    CQrvProject* project = Load(info, &loaded);
    if (!project)
        return;
    if (CheckSaved(project, "Before exporting, you must save all\n CAD changes for drawings in this project."))
        project->Export();
    Unload(info, loaded);
}

void CRGuiContProj::Import()
{
    // When nothing was imported the grid, its focus and its records stay as they are.
    if (!ProjMgrGet()->ImportProject())
        return;
    Reload();
    UpdateButtons();
    Relayout();
    Refresh(0);
    Invalidate();
}

void CRGuiContProj::EditProject(CQrvProjInfo* info)
{
    // The dialog edits a copy: a cancelled dialog leaves the list as it was.
    CQrvProjInfo edited(*info);
    CQrvDlgProject dlg(&edited, m_root);
    if (dlg.DoModal() != IDOK)
        return;
    *info = edited;
    // The record is changed in place, so its pointer and the grid's focus survive and refreshing
    // the cells is enough. New and Delete change the set of records and need a Reload instead.
    ProjMgrGet()->SetProjInfo(info);
    Refresh(0);
    Invalidate();
}

void CRGuiContProj::NewProject()
{
    CQrvWebQue* queue = WebQueGet();
    CString actvSys;
    // With exactly one system there is nothing to choose and it is taken directly. With none or
    // several the dialog decides, and leaving it without a selection ends the command before
    // anything is created.
    if (queue->GetActvSysCount() == 1) {
        actvSys = queue->m_actvSys[0]->sysCode;
    } else {
        CQrvDlgActvSys choose(m_root);
        if (choose.DoModal() != IDOK || !choose.m_selected)
            return;
        actvSys = choose.m_selected->sysCode;
    }
    CQrvProjInfo info;
    info.ActvSys = actvSys;
    // The dialog works on info itself, so the system must be set before this, and after IDOK the
    // same object is handed to the manager.
    CQrvDlgProject dlg(&info, m_root);
    if (dlg.DoModal() != IDOK)
        return;
    // The project is stored with its template; the panel keeps it no longer loaded.
    ProjMgrGet()->NewProject(&info, dlg.m_fromPortal ? FALSE : TRUE, FALSE);
    Reload();
    Redo();
}

void CRGuiContProj::DeleteProject(CQrvProjInfo* info)
{
    // The test comes before the question, so the user is not asked to confirm a deletion that
    // would be refused.
    if (ProjMgrGet()->FindProject(info->ProjDBID)) {
        AfxMessageBox("You can't delete a project while you're working on it");
        return;
    }
    CString question;
    question.Format("Are you sure you want to delete project \"%s\"?", info->ProjName.GetString());
    // The second button, No, is the default, so pressing Enter at once deletes nothing.
    if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    // The record goes with the reload: keep the id.
    const CString id = info->ProjDBID;
    ProjMgrGet()->ProjectDelete(id);
    Reload();
    Redo();
}

void CRGuiContProj::ShowDrawings(CQrvProjInfo* info)
{
    CQrvDlgProjDwgs dlg(info, m_root);
    dlg.DoModal();
}

void CRGuiContProj::Validate(CQrvProjInfo* info)
{
    BOOL loaded = FALSE;
    CQrvProject* project = Load(info, &loaded);
    if (!project)
        return;
    if (CheckSaved(project, "Before validating, you must save all\n CAD changes for drawings in this project.")) {
        CQrvDlgProjVal dlg(project, m_root);
        dlg.DoModal();
    }
    // This runs whether or not the dialog was shown, so unsaved changes do not leave a project
    // loaded that this command opened.
    Unload(info, loaded);
}

BOOL CRGuiContProj::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_PROJ_SELECTCURRENT) {
        // Selecting the current project is a request from code rather than a button, so it is
        // answered before the RGC_COMMAND test. Without a current project it counts as handled and
        // the selection stays.
        if (m_projInfo)
            GetRecords()->SelectProject(m_projInfo->ProjDBID, GetGrid());
        return TRUE;
    }
    if (code != RGC_COMMAND)
        return CRGuiCont::OnCommand(code, arg, data);
    // The guard lives until the function returns, so it covers the dialogs and message boxes of
    // each command below.
    CQrvResourceGuard guard(GetResourceModule());
    // This is taken once, before the dispatch. A handler that reloads the grid leaves it pointing
    // at a replaced record, so it must not be used after the handler returns.
    CQrvProjInfo* selected = GetSelectedProject();
    switch (arg) {
    case RGC_PROJ_SHOWINACTIVE: ToggleInactive(); return TRUE;
    case RGC_PROJ_UPLOAD:
        // The button is disabled without a selection, yet the command may still arrive. It then
        // counts as handled and does nothing, as do the other commands that need a project.
        if (selected)
            Upload(selected);
        return TRUE;
    case RGC_PROJ_REFRESH:
        if (selected)
            RefreshTemplates(selected);
        return TRUE;
    case RGC_PROJ_EXPORT:
        if (selected)
            Export(selected);
        return TRUE;
    case RGC_PROJ_IMPORT:
        // Acted on, yet left unhandled: the command goes on to the window, which ignores it.
        Import();
        break;
    case RGC_PROJ_NEW: NewProject(); return TRUE;
    case RGC_PROJ_EDIT:
        if (selected)
            EditProject(selected);
        return TRUE;
    case RGC_PROJ_DELETE:
        if (selected)
            DeleteProject(selected);
        return TRUE;
    case RGC_PROJ_DRAWINGS:
        if (selected)
            ShowDrawings(selected);
        return TRUE;
    case RGC_PROJ_VALIDATE:
        if (selected)
            Validate(selected);
        return TRUE;
    default: break;
    }
    return CRGuiCont::OnCommand(code, arg, data);
}
