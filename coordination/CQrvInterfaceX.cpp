// CQrvInterfaceX.cpp: the drawing interface: construction, command states, the data-manager
// commands with the options menu and the entity-mapping commands, the entity events' guards,
// the specification preview menu and the drawing id kept in the drawing. The drawing's open,
// close and save hooks are in CQrvInterfaceXDwg.cpp.
#include "coordination/CQrvInterfaceX.h"

#include "coordination/CCadEntity.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvManAsn.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvUiSeam.h"
#include "coordination/QrvStartup.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvProjInfo.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"
#include "portal/CQrvWebQue.h"

namespace {

// Shows a pop-up menu at the cursor, owned by the drawing's main window; the chosen id or 0.
UINT TrackAtCursor(HMENU menu, CCadFactory* factory)
{
    POINT pt{0, 0};
    GetCursorPos(&pt);
    HWND owner = factory ? factory->GetMainWnd() : nullptr;
    return static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr));
}

} // namespace

CQrvInterfaceX::CQrvInterfaceX(CCadFactory* factory) : CQrvInterface(factory)
{
    QrvStartup();
    if (m_factory) {
        for (int command = cmdOnOff; command < cmdCount; ++command)
            m_factory->SetButtonState(command, 0, 0);
    }
}

CQrvInterfaceX::~CQrvInterfaceX()
{
    if (m_project)
        ProjMgrGet()->DwgLeave(this);
    m_project = nullptr;
    m_workPages.RemoveAll();
}

BOOL CQrvInterfaceX::GetMapCadInfo(const char* mapId, CString& out)
{
    CQrvEntMap* map = EntMapFileGet()->MapGet(mapId);
    if (!map)
        return FALSE;
    out = map->CadInfo;
    delete map;
    return TRUE;
}

int CQrvInterfaceX::IsCmdChecked(int command)
{
    if (command == cmdOnOff)
        return m_on;
    if (command >= cmdPanelCatalog && command <= cmdPanelWorksheets)
        return m_project ? m_project->IsPanelShown(command) : 0;
    return 1;
}

int CQrvInterfaceX::IsCmdEnabled(int)
{
    return 1;
}

BOOL CQrvInterfaceX::IsEntityAssigned(const char* entInstId)
{
    if (!m_project)
        return FALSE;
    CQrvEntityAsnArray asns;
    int n = m_project->GetEntityAsns(m_dwgDBID, entInstId, nullptr, asns);
    EntityAsnArrayFree(asns);
    return n > 0;
}

BOOL CQrvInterfaceX::MapExists(const char* mapId)
{
    return EntMapFileGet()->MapExists(mapId);
}

void CQrvInterfaceX::TellLeftOff(const char* why)
{
    // The user asked for the data manager: its staying off is said on the host's command line
    // and in the trace log, never left for the commands that follow to find out.
    if (m_factory)
        m_factory->Printf("\nThe data manager stays off: %s.\n", why);
    CRTraceLog::Get()->Printf("The data manager stays off: %s.\n", why);
}

BOOL CQrvInterfaceX::KeepsUnattachedId(CString& why)
{
    why = m_keptWhy;
    if (!why.IsEmpty())
        return TRUE;
    CString id;
    if (!ReadDwgDBID(id) || id.IsEmpty())
        return FALSE;
    why.Format("this drawing holds the QRV information %s, which is not attached", id.GetString());
    return TRUE;
}

void CQrvInterfaceX::DoCommand(int command)
{
    CQrvResourceGuard guard(GetResourceModule());
    // A drawing that keeps an id it could not be attached by is not switched on, by the on
    // button or by any command that turns the data manager on: a project chosen now (in a
    // database standing in for a missing one, say) would write a new id over its own.
    CString kept, id;
    if (command == cmdOnOff && m_on && !m_project && m_keptWhy.IsEmpty() && ReadDwgDBID(id) && !id.IsEmpty()) {
        // Not opened yet, or its open could not reach the portal: attached by its own id first.
        m_opened = FALSE;
        OnDwgOpen(nullptr);
    }
    if (!m_project && KeepsUnattachedId(kept)) {
        const BOOL wasOn = m_on;
        m_on = 0;
        if (m_factory)
            m_factory->SetButtonState(cmdOnOff, 1, 0);
        if (command == cmdOnOff && wasOn)
            TellLeftOff(kept);
        if (command == cmdOnOff)
            return;
    }
    switch (command) {
    case cmdOnOff:
        if (m_on) {
            if (!WebQueGet()->UserDiscover()) {
                if (m_factory)
                    m_factory->SetButtonState(cmdOnOff, 1, 0);
                TellLeftOff("the portal did not confirm the user (its systems are unknown)");
                return;
            }
            if (!m_project && !ProjMgrGet()->DwgNew(this)) {
                m_on = 0;
                TellLeftOff("no project was chosen for this drawing");
            }
        } else if (m_project) {
            m_project->OnDwgOff(this);
        }
        break;
    case cmdOptionsMenu: {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, ID_QRV_EDIT_ENTMAP, "Edit Entity Mappings...");
        AppendMenu(menu, MF_STRING, ID_QRV_EDIT_WEBPREFS, "Edit Website Preferences...");
        AppendMenu(menu, MF_STRING, ID_QRV_EDIT_PROJINFO, "Edit Project Information...");
        AppendMenu(menu, MF_STRING, ID_QRV_EDIT_SYSSETUP, "Edit System Setup...");
        UINT id = TrackAtCursor(menu, m_factory);
        DestroyMenu(menu);
        if (id)
            EditEntityMapping(id);
        break;
    }
    case cmdEntityMapping:
        EditEntityMapping(ID_QRV_EDIT_ENTMAP);
        break;
    case cmdPortalPrefs:
    case cmdSystemSetup:
        ProjMgrGet()->DoCommand(command);
        break;
    case cmdProjectInfo:
        if (m_project)
            m_project->DoCommand(command, this);
        else
            ProjMgrGet()->DoCommand(command);
        break;
    case cmdEntSchedule:
    case cmdEntWorksheet:
    case cmdPanelCatalog:
    case cmdPanelSchedules:
    case cmdPanelSpecs:
    case cmdPanelWorksheets:
        if (m_project)
            m_project->DoCommand(command, this);
        break;
    default:
        break;
    }
}

void CQrvInterfaceX::EditEntityMapping(UINT id)
{
    CQrvResourceGuard guard(GetResourceModule());
    switch (id) {
    case ID_QRV_EDIT_ENTMAP: {
        CCadEntity* entity = m_factory ? m_factory->SelectEntity("Entity Mapping") : nullptr;
        if (!entity) {
            AfxMessageBox("No Entity Selected");
            return;
        }
        CString mapId;
        if (!entity->GetMapId(mapId) || mapId.IsEmpty()) {
            AfxMessageBox("Selected entity has no Mapping ID");
        } else {
            QrvUi()->RunEntMap(m_project, entity);
        }
        delete entity;
        break;
    }
    case ID_QRV_EDIT_WEBPREFS:
        ProjMgrGet()->DoCommand(cmdPortalPrefs);
        break;
    case ID_QRV_EDIT_PROJINFO:
        if (m_project)
            m_project->DoCommand(cmdProjectInfo, this);
        else
            ProjMgrGet()->DoCommand(cmdProjectInfo);
        break;
    case ID_QRV_EDIT_SYSSETUP:
        ProjMgrGet()->DoCommand(cmdSystemSetup);
        break;
    default:
        break;
    }
}

void CQrvInterfaceX::CountUnmapped(const CString& mapId)
{
    m_lastAddUnmapped = TRUE;
    for (auto& [id, count] : m_unmapped) {
        if (id.Compare(mapId) == 0) {
            ++count;
            return;
        }
    }
    m_unmapped.emplace_back(mapId, 1);
}

void CQrvInterfaceX::PostBegin()
{
    m_posting = TRUE;
    m_unmapped.clear();
    m_mapFileShut = 0;
}

void CQrvInterfaceX::PostEnd()
{
    m_posting = FALSE;
    if (m_mapFileShut > 0) {
        // The mappings could not be read at all (the file's open said why): no entity's mapping
        // is known missing, so none is reported as such.
        if (m_factory)
            m_factory->Printf("\n%d %s not posted: the entity-mapping file could not be opened.", m_mapFileShut,
                              m_mapFileShut == 1 ? "entity was" : "entities were");
        CRTraceLog::Get()->Printf("CQrvInterface::OnEntityAdd - %d entities not posted: no entity-mapping file\n",
                                  m_mapFileShut);
        m_mapFileShut = 0;
    }
    if (m_unmapped.empty())
        return;
    // One line a mapping id on the command line; the message box lists the first few, so that
    // a drawing of many kinds of blocks still gives one box of a readable size.
    constexpr size_t kListed = 20;
    CString list;
    for (size_t i = 0; i < m_unmapped.size(); ++i) {
        const auto& [id, count] = m_unmapped[i];
        const CString shown = id.IsEmpty() ? CString("(no mapping id)") : id;
        CString line;
        line.Format("No map found for %s: %d %s", shown.GetString(), count, count == 1 ? "entity" : "entities");
        if (m_factory)
            m_factory->Printf("\n%s", line.GetString());
        CRTraceLog::Get()->Printf("CQrvInterface::OnEntityAdd - %s\n", line.GetString());
        if (i < kListed) {
            line.Format("\nno map for \"%s\": %d %s", shown.GetString(), count, count == 1 ? "entity" : "entities");
            list += line;
        }
    }
    if (m_unmapped.size() > kListed) {
        CString more;
        more.Format("\n... and %d more mapping ids (listed on the command line)",
                    static_cast<int>(m_unmapped.size() - kListed));
        list += more;
    }
    m_unmapped.clear();
    CString text;
    text.Format("These entities were not posted: no entity mapping was found for their mapping ids.%s",
                list.GetString());
    CQrvResourceGuard guard(GetResourceModule());
    AfxMessageBox(text);
}

int CQrvInterfaceX::OnEntityAdd(CCadEntity* entity, BOOL newPage)
{
    m_lastAddUnmapped = FALSE;
    if (!entity || !m_project)
        return 0;
    CString handle;
    entity->GetHandle(handle);
    if (!m_on)
        return 0;
    if (ProjDBaseGet()->EntityAsnExists(m_dwgDBID, handle))
        return 0; // a known entity, for instance an erase that was undone
    entity->owner = this;
    if (!newPage) {
        if (m_workUnmapped && m_posting) {
            // Of the mapping id the last new page found no mapping for.
            CString mapId;
            entity->GetMapId(mapId);
            if (m_workUnmapped == kMapFileShut) {
                m_lastAddUnmapped = TRUE;
                ++m_mapFileShut;
            } else {
                CountUnmapped(mapId);
            }
            return 0;
        }
        return m_project->AddEntityToPages(entity, m_workPages);
    }

    CQrvResourceGuard guard(GetResourceModule());
    m_workPages.RemoveAll();
    m_workUnmapped = kNoMapping;
    CString mapId;
    if (!entity->GetMapId(mapId) || mapId.IsEmpty()) {
        const char text[] = "CQrvInterface::OnEntityAdd - null MapID\n";
        CRTraceLog::Get()->Printf("%s", text);
        if (m_posting)
            CountUnmapped(CString());
        else
            AfxMessageBox(text);
        return 0;
    }
    CQrvEntMap* map = EntMapFileGet()->MapGet(mapId);
    if (!map && m_posting && !EntMapFileGet()->IsOpen()) {
        // No mapping can be read (the file's open told why, a full disk say): the post says how
        // many entities that left out, not that their mappings are missing.
        m_workUnmapped = kMapFileShut;
        m_lastAddUnmapped = TRUE;
        ++m_mapFileShut;
        return 0;
    }
    if (!map) {
        CString text;
        text.Format("CQrvInterface::OnEntityAdd - no map for \"%s\"\n", mapId.GetString());
        if (m_posting) {
            CountUnmapped(mapId);
        } else {
            CRTraceLog::Get()->Printf("%s", text.GetString());
            AfxMessageBox(text);
        }
        return 0;
    }
    m_workUnmapped = kMapped;
    int n = m_project->OnEntityAdd(map, entity, m_workPages);
    delete map;
    return n;
}

int CQrvInterfaceX::OnEntityChg(CCadEntity* entity)
{
    if (!entity || !m_project || !m_on)
        return 0;
    CQrvResourceGuard guard(GetResourceModule());
    entity->owner = this;
    CString mapId;
    if (!entity->GetMapId(mapId) || mapId.IsEmpty())
        return 0;
    CQrvEntMap* map = EntMapFileGet()->MapGet(mapId);
    if (!map) {
        CRTraceLog::Get()->Printf("CQrvInterface::OnEntityChg - no map for \"%s\"\n", mapId.GetString());
        return 0;
    }
    int n = m_project->OnEntityChg(map, entity);
    delete map;
    return n;
}

void CQrvInterfaceX::OnEntityDlt(const char* entInstId)
{
    if (m_project)
        m_project->OnEntityDlt(m_dwgDBID, entInstId);
}

void CQrvInterfaceX::OnEntityUnDlt(const char* entInstId)
{
    if (m_project)
        m_project->OnEntityUnDlt(m_dwgDBID, entInstId);
}

void CQrvInterfaceX::PreviewEntitySpec(const char* entInstId)
{
    if (!m_project)
        return;
    CQrvResourceGuard guard(GetResourceModule());
    CQrvEntityAsnArray asns;
    m_project->GetEntityAsns(m_dwgDBID, entInstId, nullptr, asns);
    if (asns.GetSize() == 0) {
        AfxMessageBox("This entity isn't assigned to any worksheets");
        return;
    }
    INT_PTR index = 0;
    if (asns.GetSize() > 1) {
        HMENU menu = CreatePopupMenu();
        for (INT_PTR i = 0; i < asns.GetSize(); ++i) {
            CQrvSheet* sheet = m_project->GetSheet(asns[i]->SheetID);
            if (sheet)
                AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(100 + i), sheet->Name);
        }
        index = static_cast<INT_PTR>(TrackAtCursor(menu, m_factory)) - 100;
        DestroyMenu(menu);
    }
    if (index >= 0 && index < asns.GetSize())
        m_project->PreviewSpec(asns[index]->SheetID);
    EntityAsnArrayFree(asns);
}

int CQrvInterfaceX::OnEntityAddNewPage(CCadEntity* entity)
{
    return OnEntityAdd(entity, 1);
}

void CQrvInterfaceX::AssignManually(const CStringArray& handles)
{
    if (!m_project)
        return;
    if (!m_project->IsSaved()) {
        AfxMessageBox("Before assigning, you must save all\nCAD changes for drawings in this project.");
        return;
    }
    CQrvManAsn run(this);
    run.Run(handles);
}

int CQrvInterfaceX::OnXRefAttach(const char* blockHandle, const char* refDwgDBID)
{
    return m_project ? m_project->OnXRefAttach(this, blockHandle, refDwgDBID) : 0;
}

void CQrvInterfaceX::GetProjectTitle(CString& out)
{
    out.Empty();
    if (m_project && m_project->GetProjInfo()) {
        const CQrvProjInfo* info = m_project->GetProjInfo();
        out.Format("%s (%s)", info->ProjName.GetString(), info->ProjNum.GetString());
    }
}

BOOL CQrvInterfaceX::ReadDwgDBID(CString& out)
{
    return m_factory && m_factory->DataGet(kQrvDwgDBIDKey, out) ? TRUE : FALSE;
}

void CQrvInterfaceX::SetDwgDBID(const char* id)
{
    m_dwgDBID = id ? id : "";
    if (m_factory)
        m_factory->DataSet(kQrvDwgDBIDKey, m_dwgDBID);
}

void CQrvInterfaceX::ClearDwgDBID()
{
    m_dwgDBID.Empty();
    if (m_factory)
        m_factory->DataDelete(kQrvDwgDBIDKey);
}

void CQrvInterfaceX::GetProjDBID(CString& out)
{
    ProjIdFromDbId(m_dwgDBID, out);
}
