// CQrvProjMgr.cpp: the project manager: the open projects, binding drawings to projects,
// new and deleted projects, drawings removed from projects, the commands without a project,
// worksheet loading, and opening a page's worksheet window for outside callers.
#include "coordination/CQrvProjMgr.h"

#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvProjectPortal.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvTrx.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "datastore/QrvDBID.h"
#include "foundation/CRPrefs.h"
#include "foundation/PathUtils.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/ui.h"
#include "portal/CQrvSpecMgr.h"
#include "portal/CQrvWebDlgTmplt.h"
#include "portal/CQrvWebQue.h"

#include <set>
#include <string>

namespace {

// Made by the first ProjMgrGet and dropped by ProjMgrFree; ProjMgrExists tests it without creating
// a manager.
CQrvProjMgr* g_projMgr = nullptr;

CString NumberText(int n)
{
    CString text;
    text.Format("%d", n);
    return text;
}

// Removes the drawing id from a drawing file through a factory of its own, which stores the
// file when it is deleted.
void RemoveIdFromFile(const char* path)
{
    CCadFactory* factory = OpenCadFactory(path);
    // A file that cannot be opened keeps its id, and the caller is not told.
    if (!factory)
        return;
    factory->DataDelete(kQrvDwgDBIDKey);
    delete factory;
}

} // namespace

CQrvProjMgr* ProjMgrGet()
{
    if (!g_projMgr)
        g_projMgr = new CQrvProjMgr;
    return g_projMgr;
}

// The pointer is cleared before the delete, so ProjMgrExists already answers FALSE while the
// projects are being destroyed. Without a manager this does nothing.
void ProjMgrFree()
{
    CQrvProjMgr* mgr = g_projMgr;
    g_projMgr = nullptr;
    delete mgr;
}

BOOL ProjMgrExists()
{
    return g_projMgr != nullptr;
}

CQrvProjMgr::~CQrvProjMgr()
{
    for (INT_PTR i = m_projects.GetSize() - 1; i >= 0; --i) {
        CQrvProject* project = m_projects.GetAt(i);
        // The project leaves the list before it is deleted, so a lookup made during its
        // destruction cannot return it.
        m_projects.RemoveAt(i);
        delete project;
    }
}

// Searches the open projects without reading the database. A null id is compared as an empty one,
// and index is left untouched when nothing is found, so callers preset it.
CQrvProject* CQrvProjMgr::FindProject(const char* projDBID, int* index)
{
    for (INT_PTR i = 0; i < m_projects.GetSize(); ++i) {
        if (m_projects[i]->GetProjDBID().Compare(projDBID ? projDBID : "") == 0) {
            if (index)
                *index = static_cast<int>(i);
            return m_projects[i];
        }
    }
    return nullptr;
}

// Opens the project from the database when it is not open yet and keeps it in the list, so a later
// call returns the same object. Null means an empty id or a project the database did not deliver.
CQrvProject* CQrvProjMgr::GetProject(const char* projDBID, int* index)
{
    if (CQrvProject* open = FindProject(projDBID, index))
        return open;
    CQrvProjInfo info;
    if (!projDBID || !*projDBID || !ProjDBaseGet()->ProjGet(projDBID, &info))
        return nullptr;
    auto* project = new CQrvProject;
    project->SetProjInfo(&info);
    INT_PTR at = m_projects.Add(project);
    if (index)
        *index = static_cast<int>(at);
    return project;
}

// Does nothing while a drawing is still attached, so it can be called after each detach and takes
// effect with the last one.
void CQrvProjMgr::UnloadProject(const char* projDBID)
{
    int index = -1;
    CQrvProject* project = FindProject(projDBID, &index);
    if (!project || project->Drawings().GetSize() > 0)
        return;
    m_projects.RemoveAt(index);
    delete project;
}

void CQrvProjMgr::SetProjInfo(CQrvProjInfo* info)
{
    if (!info)
        return;
    ProjDBaseGet()->ProjPut(info);
    if (CQrvProject* project = FindProject(info->ProjDBID))
        project->SetProjInfo(info);
}

// Writes the allocated id into the caller's info. Without keep the project lives just for the
// registration and the download dialog and null is returned, so null means failure only when keep
// is set.
CQrvProject* CQrvProjMgr::NewProject(CQrvProjInfo* info, BOOL registerOnPortal, BOOL keep)
{
    CString id;
    if (!info || !ProjDBaseGet()->ProjDBIDAlloc(id) || id.IsEmpty())
        return nullptr;
    info->ProjDBID = id;
    auto* project = new CQrvProject;
    project->SetProjInfo(info);
    if (keep)
        m_projects.Add(project);
    {
        CQrvResourceGuard guard(GetResourceModule());
        // The portal points to the project; the inner block ends its life before the project may
        // be deleted below.
        CQrvProjectPortal portal(project);
        if (registerOnPortal)
            CQrvSpecMgr(&portal).ProjectAdd();
        // A download that does not end with IDOK leaves the project as far as it got; the
        // dialog told the user why.
        CQrvWebDlgTmplt dlg(&portal, TRUE, nullptr);
        dlg.DoModal();
    }
    if (!keep) {
        delete project;
        return nullptr;
    }
    return project;
}

// The order matters: DwgInit takes the project from the interface and returns at once when none is
// set.
void CQrvProjMgr::Attach(CQrvInterfaceX* iface, CQrvProject* project)
{
    iface->m_project = project;
    project->AddInterface(iface);
    DwgInit(iface);
}

// Repeats until a choice is final. Option 0 takes an existing project, 1 makes a new one, anything
// else means none. A break that leaves done false brings the selection up again.
CQrvProject* CQrvProjMgr::DwgNew(CQrvInterfaceX* iface, CQrvProject** out)
{
    CQrvProject* project = nullptr;
    for (bool first = true, done = false; !done; first = false) {
        int option = 1;
        int selection = 0;
        // With no project in the database, the first pass skips the selection and goes straight to
        // the new project dialog with option 1. If that is cancelled, first is false on the next
        // pass and the selection appears after all, which offers a way out.
        if (!first || ProjDBaseGet()->ProjAny()) {
            CQrvResourceGuard guard(GetResourceModule());
            // Preset to -1 so that a dialog dismissed without setting a choice ends in the default
            // case.
            option = -1;
            selection = -1;
            QrvUi()->RunProjSel(nullptr, option, selection);
        }
        switch (option) {
        case 0:
            project = GetProject(NumberText(selection));
            if (!project)
                break; // the project is gone: choose again
            Attach(iface, project);
            {
                // On unless the user turned it off: an empty store refreshes, as the
                // preferences dialog shows it.
                if (PrefRefrDwgNewGet()) {
                    CQrvResourceGuard guard(GetResourceModule());
                    CQrvProjectPortal portal(project);
                    CQrvWebDlgTmplt dlg(&portal, FALSE, nullptr);
                    dlg.DoModal();
                }
            }
            done = true;
            break;
        case 1: {
            CQrvProjInfo info;
            BOOL fromPortal = FALSE;
            {
                CQrvResourceGuard guard(GetResourceModule());
                if (QrvUi()->RunProject(&info, fromPortal) != IDOK)
                    break; // the selection again
            }
            // A project that came from the portal is not registered there again. The loop ends
            // even if creation fails, and the drawing then stays without a project.
            project = NewProject(&info, !fromPortal, 1);
            if (project)
                Attach(iface, project);
            done = true;
            break;
        }
        default:
            // "Do not use the data manager", or the selection dismissed without a choice:
            // no project (asking again would never let the user out).
            done = true;
            break;
        }
    }
    if (out)
        *out = project;
    return project;
}

// Gives a drawing its id, path and new mark, and hands the same id and path to the project as a
// transaction. The interface must already point to its project; without a factory the path is
// empty.
void CQrvProjMgr::DwgInit(CQrvInterfaceX* iface)
{
    CQrvProject* project = iface ? iface->m_project : nullptr;
    if (!project)
        return;
    CString id;
    if (!project->NewSheetDBID(id))
        return; // the drawing stays new: it gets no id the database did not hand out
    CString path;
    if (iface->m_factory)
        iface->m_factory->GetName(path);
    iface->SetDwgDBID(id);
    iface->m_dwgPath = path;
    iface->m_newDwg = 1;
    project->AddTrx(new CQrvTrxDwgNew(project, id, path));
    CRTraceLog::Get()->Printf("CQrvProjMgr::DwgInit(CQrvInterfaceX* pInterfaceX) - completed\n");
}

// Null tells the caller that there is no target, which SaveAsCopy takes as leaving the drawing as
// it was. That covers a dismissed selection and also a chosen project that can no longer be
// opened, where DwgNew would ask again. Cancelling the new project dialog returns to the
// selection.
CQrvProject* CQrvProjMgr::SelectProjectForCopy(CQrvProject* source)
{
    for (;;) {
        CQrvResourceGuard guard(GetResourceModule());
        int choice = -1;
        int projectId = -1;
        QrvUi()->RunProjSel(source, choice, projectId);
        if (choice == 0)
            return GetProject(NumberText(projectId));
        if (choice != 1)
            return nullptr; // dismissed without a choice
        CQrvProjInfo info;
        // A project made for a copy starts with the active systems setting of the source, before
        // the user edits it.
        if (source)
            info.ActvSys = source->GetActvSys();
        BOOL fromPortal = FALSE;
        if (QrvUi()->RunProject(&info, fromPortal) == IDOK)
            return NewProject(&info, !fromPortal, 1);
    }
}

// Looks the project up by id first and by pointer second. The project is deleted together with its
// last drawing, so a caller must not use a project pointer after this call.
void CQrvProjMgr::DwgLeave(CQrvInterfaceX* iface)
{
    if (!iface)
        return;
    CString projId;
    iface->GetProjDBID(projId);
    int index = -1;
    CQrvProject* project = projId.IsEmpty() ? nullptr : FindProject(projId, &index);
    if (!project && iface->m_project) {
        // An interface attached without an id still leaves the project it points to.
        for (INT_PTR i = 0; i < m_projects.GetSize(); ++i) {
            if (m_projects[i] == iface->m_project) {
                project = m_projects[i];
                // The index is needed as well as the pointer, because the project may be removed
                // from the list by position below.
                index = static_cast<int>(i);
            }
        }
    }
    if (!project)
        return;
    project->RemoveDwg(iface);
    // Cleared before the project may be deleted, so the interface is not left pointing to freed
    // memory.
    if (iface->m_project == project)
        iface->m_project = nullptr;
    if (project->Drawings().GetSize() == 0) {
        m_projects.RemoveAt(index);
        delete project;
    }
}

// Adds the message for the user to the overload that does the work. A null drawing leaves the
// reason empty and fails without a message.
BOOL CQrvProjMgr::DwgRemove(CQrvDwgInfo* dwg)
{
    CString why;
    if (DwgRemove(dwg, why))
        return TRUE;
    if (dwg && !why.IsEmpty()) {
        CString text;
        text.Format("The drawing \"%s\" was not removed from the project: %s\nThe drawing and its data are "
                    "unchanged.",
                    GetPathFileName(dwg->Pathname), why.GetString());
        CQrvResourceGuard guard(GetResourceModule());
        AfxMessageBox(text);
    }
    return FALSE;
}

BOOL CQrvProjMgr::DwgRemove(CQrvDwgInfo* dwg, CString& why)
{
    why.Empty();
    if (!dwg)
        return FALSE;
    CString projId;
    // The project is derived from the drawing's own id. It may not be open, in which case project
    // is null and just the stored records and the file are handled.
    DBIDProjGet(dwg->DwgDBID, projId);
    CQrvProject* project = FindProject(projId);
    // What is stored goes first, as one piece of work: the delete reads everything it depends
    // on before it changes anything, and the worksheet records that the detach below marks join
    // it. Only once that work is stored is the drawing detached for the session (or its file
    // cleared of its id), so that a failure leaves the drawing attached with all its data.
    CQrvDBaseProj* db = ProjDBaseGet();
    BOOL unread = FALSE;
    BOOL stored = TRUE;
    if (db->IsOpen()) {
        CQrvDBaseWork work(db->DBaseGet());
        // The chain stops at the first step that fails, so Commit is reached only when the work
        // began, the delete succeeded and the worksheets of an open project were stored.
        stored = work.Began() && db->DwgDelete(projId, dwg->DwgDBID, &unread) &&
                 (!project || project->DwgSheetsStore(dwg->DwgDBID)) && work.Commit();
    } else {
        stored = db->DwgDelete(projId, dwg->DwgDBID);
    }
    if (!stored) {
        why = unread ? "its records in the project database could not be read."
                     : "the project database did not store the change.";
        return FALSE;
    }
    CQrvInterfaceX* iface = nullptr;
    if (project) {
        // Looked up while the interface still carries its drawing id, because ClearDwgDBID below
        // removes what the search goes by.
        iface = project->FindInterface(dwg->DwgDBID);
        project->GetTrxMgr()->OnDwgClose(dwg->DwgDBID);
        project->DwgPagesRemove(dwg->DwgDBID);
        if (iface) {
            iface->m_on = 0;
            iface->ClearDwgDBID();
            if (iface->m_factory)
                iface->m_factory->SetButtonState(cmdOnOff, 0, 0);
            project->RemoveInterface(iface);
            iface->m_project = nullptr;
        }
        // Comes after RemoveInterface, since a project with drawings is not unloaded. From here on
        // project may be deleted and must not be used.
        UnloadProject(projId);
    }
    // An open drawing had its id cleared through its interface; otherwise the file itself has to
    // be opened for that.
    if (!iface)
        RemoveIdFromFile(dwg->Pathname);
    return TRUE;
}

BOOL CQrvProjMgr::ProjectDelete(const char* projDBID)
{
    if (FindProject(projDBID)) {
        // An open project would write its records again and bring orphans back.
        CQrvResourceGuard guard(GetResourceModule());
        AfxMessageBox("Close all drawings of this project first");
        return FALSE;
    }
    CQrvDwgInfoArray dwgs;
    // The list is read before the project is deleted, because it supplies the paths of the files
    // that still carry an id.
    ProjDBaseGet()->DwgListGet(projDBID, dwgs);
    for (INT_PTR i = 0; i < dwgs.GetSize(); ++i)
        RemoveIdFromFile(dwgs[i]->Pathname);
    DwgInfoArrayFree(dwgs);
    return ProjDBaseGet()->ProjDelete(projDBID);
}

void CQrvProjMgr::DoCommand(int command)
{
    CQrvResourceGuard guard(GetResourceModule());
    // Without a discovered user no command runs, not even one that needs no project data. An
    // unknown command passes this step and then does nothing.
    if (!WebQueGet()->UserDiscover())
        return;
    switch (command) {
    case cmdPortalPrefs:
        QrvUi()->RunUser();
        break;
    case cmdProjectInfo:
        QrvUi()->RunProjectList(nullptr);
        break;
    case cmdSystemSetup:
        QrvUi()->RunPrefs();
        break;
    default:
        break;
    }
}

BOOL CQrvProjMgr::MapExists(const char* mapId)
{
    return EntMapFileGet()->MapExists(mapId);
}

// With a project, its own id is used and projDBID is ignored; the worksheet gets its owner and
// pages and is registered. Without one, the worksheet comes back bare, with no owner set and no
// pages loaded here.
CQrvSheet* CQrvProjMgr::LoadSheet(CQrvProject* project, const char* sheetID, const char* projDBID)
{
    CString projId = project ? project->GetProjDBID() : CString(projDBID ? projDBID : "");
    CQrvSheet* sheet = ProjDBaseGet()->SheetGet(projId, sheetID);
    if (!sheet || !project)
        return sheet;
    sheet->OwnerSet(project);
    ProjDBaseGet()->SheetPagesLoad(sheet);
    project->RegisterSheet(sheet);
    return sheet;
}

void CQrvProjMgr::LoadAllSheets(CQrvProject* project)
{
    if (!project)
        return;
    CQrvSheetArray list;
    ProjDBaseGet()->SheetListGet(project->GetProjDBID(), list);
    CQrvSheetMap loaded;
    project->GetSheetsByDBID(loaded);
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        CQrvSheet* sheet = list[i];
        CQrvSheet* known = nullptr;
        // A worksheet the project already holds stays in use and the fresh copy is dropped, so
        // pointers to the loaded one remain valid. With three listed and one loaded, two are
        // registered.
        if (loaded.Lookup(sheet->SheetDBID, known)) {
            delete sheet;
            continue;
        }
        sheet->OwnerSet(project);
        ProjDBaseGet()->SheetPagesLoad(sheet);
        project->RegisterSheet(sheet);
    }
    // The pointers were either registered with the project or deleted in the loop, so the list is
    // just emptied.
    list.RemoveAll();
}

// Appends to out without clearing it and returns how many pages this call added. Assignments to
// worksheet A page 2, A page 5 and B page 1, in that order, give A page 2 and B page 1. If the
// first page of a worksheet is not found, its later assignments are not tried.
int CQrvProjMgr::EntityPagesGet(CQrvProject* project, const char* dwgDBID, const char* entInstId,
                                CTypedPtrArray<CPtrArray, CQrvSheetPage*>& out)
{
    if (!project)
        return 0;
    CQrvEntityAsnArray asns;
    ProjDBaseGet()->EntityAsnFind(dwgDBID, entInstId, nullptr, asns);
    std::set<std::string> sheets;
    int added = 0;
    for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
        if (!sheets.insert(asns[i]->SheetID.str()).second)
            continue; // one page per worksheet: its first assignment's
        CQrvSheet* sheet = project->GetSheet(asns[i]->SheetID);
        CQrvSheetPage* page = sheet ? sheet->PageGet(asns[i]->Page) : nullptr;
        if (page) {
            out.Add(page);
            ++added;
        }
    }
    EntityAsnArrayFree(asns);
    return added;
}

// Opens the project from the database if needed, and it then stays in the list even when the page
// cannot be shown. The message is written on failure alone, so after success the caller's string
// keeps its old content.
BOOL CQrvProjMgr::PageDisplay(const char* pageDBID, CString* message)
{
    CString projId;
    DBIDProjGet(pageDBID, projId);
    CString text;
    BOOL result = FALSE;
    CQrvProject* project = GetProject(projId);
    CQrvSheetPage page;
    if (!project)
        text.Format("Project \"%s\" has been deleted", projId.GetString());
    else if (!ProjDBaseGet()->PageGet(pageDBID, &page))
        text.Format("Page \"%s\" has been deleted", pageDBID ? pageDBID : "");
    else
        result = project->ShowPage(page.SheetID, page.Page, &text);
    if (!result && message)
        *message = text;
    return result;
}
