// CQrvProjMgr.h: the process-wide list of open projects: loading and unloading them, binding
// a drawing to an existing or a new project, creating and deleting projects, removing
// drawings from projects, the three commands that need no project, and the worksheet page of
// a page id for callers outside the data manager.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvDwgInfo;
class CQrvInterfaceX;
class CQrvProjInfo;
class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;
class CRStrmOut;

class CQrvProjMgr {
public:
    CQrvProjMgr() = default;
    // Deletes every project, last first.
    ~CQrvProjMgr();
    CQrvProjMgr(const CQrvProjMgr&) = delete;
    CQrvProjMgr& operator=(const CQrvProjMgr&) = delete;

    CQrvProject* FindProject(const char* projDBID, int* index = nullptr);
    CQrvProject* GetProject(const char* projDBID, int* index = nullptr);
    void UnloadProject(const char* projDBID);
    void SetProjInfo(CQrvProjInfo* info);
    CQrvProject* NewProject(CQrvProjInfo* info, BOOL registerOnPortal, BOOL keep);
    CQrvProject* DwgNew(CQrvInterfaceX* iface, CQrvProject** out = nullptr);
    void DwgInit(CQrvInterfaceX* iface);
    CQrvProject* SelectProjectForCopy(CQrvProject* source);
    void DwgLeave(CQrvInterfaceX* iface);
    // Deletes the drawing's record, its assignments and the pages made for it alone, as one
    // stored piece of work that reads all it needs first, and only then detaches the drawing
    // from its project (its id leaves the drawing); TRUE only when that delete was stored. On
    // FALSE nothing changed: the drawing stays attached with all its data, and the user is told
    // why (the second form only gives the reason to its caller, as the end of a sentence).
    BOOL DwgRemove(CQrvDwgInfo* dwg);
    BOOL DwgRemove(CQrvDwgInfo* dwg, CString& why);
    // Refused (FALSE, with "Close all drawings of this project first") while the project is
    // open; else removes the drawings' ids and deletes the project from the database.
    BOOL ProjectDelete(const char* projDBID);
    void DoCommand(int command);
    BOOL MapExists(const char* mapId);
    CQrvSheet* LoadSheet(CQrvProject* project, const char* sheetID, const char* projDBID);
    void LoadAllSheets(CQrvProject* project);
    int EntityPagesGet(CQrvProject* project, const char* dwgDBID, const char* entInstId,
                       CTypedPtrArray<CPtrArray, CQrvSheetPage*>& out);
    BOOL PageDisplay(const char* pageDBID, CString* message);
    // The project export file: the project's sections into an open writer (the caller closes
    // it); the import of a file the user picks as a new project (1 when imported); and finding
    // an imported drawing's file on this machine (1 when found, the record then holding its
    // path; 0 when the user leaves it out), searching the folders where earlier ones were found.
    void Export(CQrvProject* project, CRStrmOut* out);
    BOOL ImportProject();
    BOOL ImportDrawing(CQrvDwgInfo* dwg, CStringArray& folders);
    const CTypedPtrArray<CPtrArray, CQrvProject*>& Projects() const { return m_projects; }

private:
    // Binds the drawing to the project: the interface takes it, the project adds the
    // interface, and the drawing is registered.
    void Attach(CQrvInterfaceX* iface, CQrvProject* project);
    // Registers a new project from a record the dialog completed.
    CQrvProject* NewProjectFromDialog(CQrvProjInfo& info, BOOL fromPortal);

    CTypedPtrArray<CPtrArray, CQrvProject*> m_projects; // owned, in load order
};

CQrvProjMgr* ProjMgrGet();
void ProjMgrFree();
// Whether the manager exists (for tests of the start-up order).
BOOL ProjMgrExists();
