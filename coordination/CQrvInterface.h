// CQrvInterface.h: what the CAD host sees of the data manager for one open drawing: the
// twelve data-manager commands and their states, the drawing's open, close and save events,
// the entity events, and the drawing's id and project. CQrvInterfaceX is the implementation.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CArray.h"
#include "platform/win32/types.h"

class CCadEntity;
class CCadFactory;
class CQrvProject;

// The data-manager commands (the numbers the shell and the host's buttons pass).
enum InterfaceCommand {
    cmdOnOff = 0,
    cmdEntSchedule = 1,
    cmdEntWorksheet = 2,
    cmdOptionsMenu = 3,
    cmdEntityMapping = 4,
    cmdPortalPrefs = 5,
    cmdProjectInfo = 6,
    cmdSystemSetup = 7,
    cmdPanelCatalog = 8,
    cmdPanelSchedules = 9,
    cmdPanelSpecs = 10,
    cmdPanelWorksheets = 11,
    cmdCount = 12
};

class CQrvInterface {
public:
    explicit CQrvInterface(CCadFactory* factory) : m_factory(factory) {}
    CQrvInterface(const CQrvInterface&) = delete;
    CQrvInterface& operator=(const CQrvInterface&) = delete;
    virtual ~CQrvInterface() = default;

    // The CadInfo text of the entity map of that id; FALSE when the mapping file has none.
    virtual BOOL GetMapCadInfo(const char* mapId, CString& out) = 0;
    virtual int IsCmdChecked(int command) = 0;
    virtual int IsCmdEnabled(int command) = 0;
    // Fills each non-null pointer from IsCmdEnabled and IsCmdChecked.
    virtual void GetCmdState(int command, int* enabled, int* checked);
    // The drawing's database id (empty while the drawing is not attached).
    virtual CString GetDwgDBID() = 0;
    virtual BOOL IsEntityAssigned(const char* entInstId) = 0;
    virtual BOOL MapExists(const char* mapId) = 0;
    virtual void DoCommand(int command) = 0;
    virtual void OnDwgClose() = 0;
    virtual BOOL OnDwgOpen(const char* dwgDBID) = 0;
    virtual void OnDwgSave(const char* path) = 0;
    virtual int OnEntityAdd(CCadEntity* entity, BOOL newPage) = 0;
    virtual int OnEntityChg(CCadEntity* entity) = 0;
    virtual void OnEntityDlt(const char* entInstId) = 0;
    virtual void PreviewEntitySpec(const char* entInstId) = 0;
    virtual void OnEntityUnDlt(const char* entInstId) = 0;
    virtual int OnEntityAddNewPage(CCadEntity* entity) = 0;
    virtual void AssignManually(const CStringArray& handles) = 0;
    virtual int OnXRefAttach(const char* blockHandle, const char* refDwgDBID) = 0;
    virtual CQrvProject* GetProject() = 0;
    virtual void GetProjectTitle(CString& out) = 0;

    int m_on = 0;                       // 1 while the data manager is on for the drawing
    CCadFactory* m_factory = nullptr;   // not owned
};

// The drawing id of the interface that handles the entity; empty without one.
CString EntityDwgDBID(CCadEntity* entity);
// The characters of a database id before the first "-" (the whole id when it has none).
void ProjIdFromDbId(const char* dbId, CString& out);
