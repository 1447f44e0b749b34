// CtessacomApp.cpp: the Tessacom application object: opening projects on a host-less drawing,
// the windows and dialogs of the open project, and handing entities in and out as
// backquote-separated lists.
#include "comserver/CtessacomApp.h"

#include "comserver/CDoorway.h"
#include "comserver/CFactory.h"
#include "comserver/CQrvSchedGenTst.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvSchedLauncher.h"
#include "coordination/QrvStartup.h"
#include "coordination/QrvStoreSeams.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/QrvDBID.h"
#include "foundation/CRTraceLog.h"
#include "plugin/CRegVal.h"
#include "plugin/CSpecInterFace.h"
#include "platform/com/RegistryScript.h"
#include "platform/mfc/ModuleResources.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"
#include "portal/CQrvWebQue.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/QrvDlgRunners.h"

// Drives the data manager for COM clients that work without a CAD program. The project openings
// end the previous session, start the data manager, and set m_project along with the interface and
// factory of the current drawing. Later calls check these pointers before using them, and
// ResetSession clears them. Entities cross the boundary as backquote-separated lists:
// AddInstanceItem loads them into the factory's current entity, and FetchChangedElementData joins
// that entity's pairs and clears them.
CtessacomApp* g_tessacomApp = nullptr;

namespace {

const char kEmptyItem[] = "<empty>";
const char kListSeparator = '`';

// The items joined by the list separator, none after the last.
CString JoinList(const CStringArray& items)
{
    CString out;
    // The items a, b and c give a`b`c; an empty array gives an empty text.
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        if (i)
            out += kListSeparator;
        out += items[i];
    }
    return out;
}

// A path the data manager may record as where the drawing was saved: not empty, no control
// characters.
bool IsSavePath(const char* path)
{
    if (!path || !*path)
        return false;
    // The bytes are read as unsigned, so characters above 0x7F, as in accented folder names, are
    // not taken for negative values and refused as control characters.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F)
            return false;
    }
    return true;
}

void Trace(const char* operation, const char* what)
{
    CRTraceLog::Get()->Printf("CtessacomApp::%s - %s\n", operation, what);
}

} // namespace

CtessacomApp::CtessacomApp(const char* resourceScript, const char* resourceFolder)
    : m_resourceScript(resourceScript), m_resourceFolder(resourceFolder ? resourceFolder : "")
{
}

CtessacomApp::~CtessacomApp()
{
    // The global pointer is cleared only while it still points here, so an application object that
    // has registered itself since stays reachable.
    delete m_dwgMgr;
    if (g_tessacomApp == this)
        g_tessacomApp = nullptr;
}

BOOL CtessacomApp::InitInstance()
{
    m_interface = nullptr;
    m_factory = nullptr;
    m_project = nullptr;
    m_specInterface = nullptr;
    m_talkBack = nullptr;
    m_initialized = FALSE;
    m_projectName = TESSACOM_NO_PROJECT_NAME;
    g_tessacomApp = this;
    TessacomModuleInit(m_hInstance);
    // A worksheet's schedule is the server's test schedule.
    m_previousLauncher = SchedLauncherSet(&GenerateTestSchedule);
    // The records' reader of the catalogue and hooks into the project layer, and the data
    // manager's dialogs and windows, which the project and the catalogue client open.
    QrvStoreSeamsInstall();
    QrvDlgRunnersInstall();
    // Resources are optional: if loading fails, the error is traced and start-up goes on with the
    // resource handle unchanged.
    if (m_resourceScript) {
        // The files a script names (its bitmaps) lie beside the library that holds it.
        std::string error;
        m_resources = vt::mfc::LoadLibraryResourceScript(m_resourceScript, "tessacom.rc", m_resourceFolder.str(), error);
        if (m_resources)
            AfxSetResourceHandle(m_resources);
        else
            CRTraceLog::Get()->Printf("tessacom: resources not loaded: %s\n", error.c_str());
    }
    return CWinApp::InitInstance();
}

int CtessacomApp::ExitInstance()
{
    // Projects hold a pointer to m_specInterface, so the session must end before that client is
    // deleted below.
    ResetSession();
    // The earlier launcher is put back only if this one is still installed; a launcher set later
    // by other code is left in place.
    if (SchedLauncherGet() == &GenerateTestSchedule)
        SchedLauncherSet(m_previousLauncher);
    delete m_specInterface;
    m_specInterface = nullptr;
    TessacomModuleTerm();
    if (m_resources) {
        // The handle is withdrawn before the module is freed, so later resource lookups do not go
        // to a freed module. A handle that someone else has set meanwhile is kept.
        if (AfxGetResourceHandle() == m_resources)
            AfxSetResourceHandle(nullptr);
        FreeResourceModule(m_resources);
        m_resources = nullptr;
    }
    return CWinApp::ExitInstance();
}

void CtessacomApp::ResetSession()
{
    // The interfaces leave their projects before the project manager goes.
    delete m_dwgMgr;
    m_dwgMgr = nullptr;
    m_initialized = FALSE;
    QrvShutdown();
    // These pointers must not survive the registry and the project manager. The specification
    // client, the talk-back window and the project name and id are kept for the next session.
    m_interface = nullptr;
    m_factory = nullptr;
    m_project = nullptr;
}

namespace {

// The open project, whose worksheet gives the specification client its schedule text.
CQrvProject* TessacomOpenProject()
{
    return g_tessacomApp ? g_tessacomApp->m_project : nullptr;
}

} // namespace

BOOL CtessacomApp::EnsureInitialized()
{
    // Made once and kept across sessions. It is given a function rather than a project pointer
    // because m_project changes with each opening.
    if (!m_specInterface)
        m_specInterface = new CSpecInterFace(&TessacomOpenProject);
    if (m_initialized)
        return TRUE;
    // After a failed check the registry made then is still empty: keep it.
    if (!m_dwgMgr)
        m_dwgMgr = new CMyDwgMgr;
    QrvStartup();
    CQrvResourceGuard guard(GetResourceModule());
    // The flag below is set only after this check succeeds, so a failed start is tried again at
    // the next call, while a successful one is not repeated until ResetSession.
    if (!WebQueGet()->UserDiscover())
        return FALSE;
    m_initialized = TRUE;
    return TRUE;
}

void CtessacomApp::BindDrawing()
{
    // The drawing is looked up by the current m_projectName, so a caller that wants the project's
    // own drawing must set that name first, as OpenProject does.
    m_interface = m_dwgMgr ? m_dwgMgr->GetInterface(m_projectName) : nullptr;
    // The registry makes only host-less factories.
    m_factory = m_interface ? static_cast<CFactory*>(m_interface->m_factory) : nullptr;
}

void CtessacomApp::EquipProject()
{
    // Needs a non-null m_project. With no talk-back window set, the project keeps the one it has.
    m_project->m_specInterface = m_specInterface;
    if (m_talkBack)
        m_project->m_talkBack = m_talkBack;
}

void CtessacomApp::WriteLastProject()
{
    // The key may not be writable; the opening stands anyway.
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, TESSACOM_REG_LASTPROJECT, m_projectId, 0, TRUE);
}

BOOL CtessacomApp::OpenSelectedProject()
{
    ResetSession();
    if (!EnsureInitialized())
        return FALSE;
    BindDrawing();
    if (!m_interface || !m_factory) {
        // Resetting again leaves no half-bound interface or factory for later calls to find.
        ResetSession();
        return FALSE;
    }
    // The factory carries the client's drawing name while the user chooses, and takes the
    // project's name once one is open.
    m_factory->SetName(m_cadProjectName);
    // Turning the data manager on for a drawing without a project lets the user pick or
    // create one.
    m_interface->m_on = 1;
    m_interface->DoCommand(cmdOnOff);
    // The outcome of the command is read from the interface: no project here means that none was
    // picked or created.
    m_project = m_interface->GetProject();
    if (!m_project) {
        ResetSession();
        return FALSE;
    }
    EquipProject();
    if (const CQrvProjInfo* info = m_project->GetProjInfo()) {
        m_projectName = info->ProjName;
        m_projectId = info->ProjDBID;
    }
    m_factory->SetName(m_projectName);
    WriteLastProject();
    return TRUE;
}

BOOL CtessacomApp::OpenLastProject()
{
    ResetSession();
    if (!EnsureInitialized())
        return FALSE;
    CString last, lastInterface;
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, TESSACOM_REG_LASTPROJECT, &last, nullptr, TRUE);
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, TESSACOM_REG_LASTINTERFACE, &lastInterface, nullptr, TRUE);
    m_projectId = last;
    CQrvProject* project = ProjMgrGet()->GetProject(m_projectId);
    // A project that is not found leaves the session started but m_project null, as ResetSession
    // set it.
    if (!project)
        return FALSE;
    m_project = project;
    BindDrawing();
    m_project->m_specInterface = m_specInterface;
    return TRUE;
}

BOOL CtessacomApp::OpenProject(const char* projId)
{
    ResetSession();
    if (!EnsureInitialized())
        return FALSE;
    CQrvProject* project = ProjMgrGet()->GetProject(projId ? projId : "");
    if (!project)
        return FALSE;
    m_project = project;
    m_project->m_specInterface = m_specInterface;
    if (const CQrvProjInfo* info = m_project->GetProjInfo()) {
        m_projectName = info->ProjName;
        m_projectId = info->ProjDBID;
    }
    WriteLastProject();
    // The current drawing is the one kept under the project's name, as when a project is
    // chosen by the user.
    BindDrawing();
    // This comes after the binding because m_factory is null until then. Giving the factory the
    // window makes its GetMainWnd answer that window instead of the active one.
    if (m_talkBack) {
        m_project->m_talkBack = m_talkBack;
        if (m_factory)
            m_factory->talkBack = m_talkBack;
    }
    return TRUE;
}

BOOL CtessacomApp::SheetPageDisplay(const char* pageId)
{
    ResetSession();
    if (!EnsureInitialized())
        return FALSE;
    CString error;
    // The page is shown from its id alone. The reset above has closed the current project and
    // m_project stays null, so a project must be opened again before MapSet or SaveProject can
    // work.
    if (ProjMgrGet()->PageDisplay(pageId ? pageId : "", &error))
        return TRUE;
    AfxMessageBox(error, MB_OK);
    return FALSE;
}

void CtessacomApp::ShowCommand(int command)
{
    QrvStartup();
    // Without an open project only the start-up runs and no command is sent.
    if (m_project)
        m_project->DoCommand(command, nullptr);
}

void CtessacomApp::ProjectList()
{
    if (m_project)
        m_project->DoCommand(cmdProjectInfo, nullptr);
}

void CtessacomApp::ManagerCommand(int command)
{
    ProjMgrGet()->DoCommand(command);
}

BOOL CtessacomApp::ContextWorkSheet(const char* entityId)
{
    (void)entityId; // the selection, not the id, chooses the entity
    QrvStartup();
    if (!m_interface) {
        Trace("ContextWorkSheet", "no project opened");
        return FALSE;
    }
    m_interface->DoCommand(cmdEntWorksheet);
    return TRUE;
}

BOOL CtessacomApp::Mapper(const char* mapId, const char* display)
{
    QrvStartup();
    // OpenSelectedProject lets the user choose a project and may fail, which is why m_project is
    // tested a second time.
    if (!m_project)
        OpenSelectedProject();
    if (!m_project)
        return FALSE;
    if (m_talkBack)
        m_project->m_talkBack = m_talkBack;
    // The dialog gets a separate entity, not the factory's current one, and the entity lives until
    // the modal dialog has closed.
    CEntity entity;
    entity.SetInstanceId(display);
    entity.SetMapId(mapId);
    CQrvResourceGuard guard(GetResourceModule());
    CQrvDlgEntMap dlg(m_project, &entity, nullptr);
    dlg.DoModal();
    return TRUE;
}

BOOL CtessacomApp::IsItemMapped(const char* mapId)
{
    // The answer comes from the entity-mapping file whether or not the start succeeds; a start
    // that failed is not tried again for every keynote of the same tree.
    const bool sameRun =
        m_mapCheckFailed && std::chrono::steady_clock::now() - m_lastMapCheck < m_mapCheckRunGap;
    // The gap runs from the previous call, not from the failed start, because the time is renewed
    // on each call. If the gap were 5 seconds and calls came 1 second apart, a single failed start
    // would serve the whole run, however long it lasted.
    if (!sameRun)
        m_mapCheckFailed = !EnsureInitialized();
    // Taken after the start attempt, so that time spent in a slow attempt does not use up the gap.
    m_lastMapCheck = std::chrono::steady_clock::now();
    return ProjMgrGet()->MapExists(mapId ? mapId : "") ? TRUE : FALSE;
}

BOOL CtessacomApp::MapSet(const char* mapId, const char* paramList)
{
    CStringArray params;
    if (SplitDelimitedList(paramList, params) == 0)
        return FALSE;
    if (!m_factory || !m_project) {
        Trace("MapSet", "no project opened");
        return FALSE;
    }
    CEntity& entity = m_factory->entity;
    // Only the first pair clears the old ones. The list A`B therefore leaves exactly two pairs, A
    // and B, both with empty values.
    for (INT_PTR i = 0; i < params.GetSize(); ++i)
        entity.AddPair(params[i], nullptr, i == 0);
    entity.SetMapId(mapId);
    entity.SetInstanceId(mapId);
    {
        // The inner block ends the dialog and the guard before ClearTables empties the entity that
        // the dialog was given.
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgEntMap dlg(m_project, &entity, nullptr);
        dlg.DoModal();
    }
    m_factory->ClearTables();
    return TRUE;
}

BOOL CtessacomApp::AddInstanceItem(const char* mapId, const char* instanceId, const char* paramList,
                                   const char* valueList)
{
    CStringArray params, values;
    if (SplitDelimitedList(paramList, params) == 0) {
        AfxMessageBox("You didn't pass me a list of parameters");
        return FALSE;
    }
    if (SplitDelimitedList(valueList, values) == 0) {
        AfxMessageBox("You didn't pass me a list of values");
        return FALSE;
    }
    // The loop below matches items by position, so with three parameters and two values the third
    // index would lie past the end of values.
    if (params.GetSize() != values.GetSize()) {
        CString text;
        text.Format("You passed in %d Parameters and %d Values\nThe size of the Parameter list != size of the values "
                    "list!",
                    static_cast<int>(params.GetSize()), static_cast<int>(values.GetSize()));
        AfxMessageBox(text);
        return FALSE;
    }
    if (!m_factory || !m_interface) {
        Trace("AddInstanceItem", "no project opened");
        return FALSE;
    }
    CEntity& entity = m_factory->entity;
    // Drops the pairs and ids of an earlier call, so AddPair below need not clear anything.
    entity.Reset();
    entity.SetMapId(mapId);
    entity.SetInstanceId(mapId);
    entity.handle = instanceId ? instanceId : "";
    for (INT_PTR i = 0; i < params.GetSize(); ++i)
        entity.AddPair(params[i], values[i], FALSE);
    if (m_interface->OnEntityAdd(&entity, TRUE) > 0)
        return TRUE; // the pairs stay for FetchChangedElementData
    AfxMessageBox("No WorkSheetPage was added :( ");
    // Makes a later FetchChangedElementData answer FALSE instead of returning pairs for which no
    // page was added.
    m_factory->ClearTables();
    return FALSE;
}

void CtessacomApp::SetTalkBackWindowHandle(HWND window)
{
    // Remembered even when no project is open; EquipProject, OpenProject and Mapper pass it on
    // later.
    m_talkBack = window;
    if (m_project)
        m_project->m_talkBack = window;
}

BOOL CtessacomApp::PageNameGet(const char* fullPageId, CString& name)
{
    if (!fullPageId)
        return FALSE;
    CString projId;
    DBIDProjGet(fullPageId, projId);
    // The project is fetched only to make sure that it exists before its pages are looked up.
    if (!ProjMgrGet()->GetProject(projId))
        return FALSE;
    CQrvSheetPage page;
    if (!ProjDBaseGet()->PageGet(fullPageId, &page))
        return FALSE;
    CQrvSheet* sheet = ProjDBaseGet()->SheetGet(projId, page.SheetID);
    if (!sheet)
        return FALSE;
    page.PageNameGet(sheet, name);
    // The sheet that SheetGet returned belongs to this method and is released once the name is
    // built.
    delete sheet;
    return TRUE;
}

BOOL CtessacomApp::FetchChangedElementData(CString& instanceId, CString& params, CString& values)
{
    if (!m_factory) {
        Trace("FetchChangedElementData", "no project opened");
        return FALSE;
    }
    CEntity& entity = m_factory->entity;
    // Without pairs there is nothing to report, and the three out texts stay untouched.
    if (entity.pairs.GetSize() == 0)
        return FALSE;
    CStringArray names, texts;
    for (INT_PTR i = 0; i < entity.pairs.GetSize(); ++i) {
        names.Add(entity.pairs[i]->name);
        texts.Add(entity.pairs[i]->value);
    }
    // The client's instance id is in the handle, where AddInstanceItem put it, not in the entity's
    // instanceId.
    instanceId = entity.handle;
    params = JoinList(names);
    values = JoinList(texts);
    // The data is handed out once: a second call finds no pairs and answers FALSE. Clearing must
    // come last, since it also empties the handle.
    m_factory->ClearTables();
    return TRUE;
}

BOOL CtessacomApp::SaveProject(const char* path)
{
    if (!m_interface || !m_factory || !m_project)
        return FALSE;
    if (!IsSavePath(path)) {
        Trace("SaveProject", "refused a save path that is empty or holds control characters");
        return FALSE;
    }
    m_interface->OnDwgSave(path);
    return TRUE;
}

int CtessacomApp::SplitDelimitedList(const char* text, CStringArray& items)
{
    // A null or empty text yields 0 items rather than one "<empty>", and callers use that 0 to
    // refuse the list. The array is not emptied here and the result is its total size, so callers
    // pass a fresh one.
    if (!text || !*text)
        return 0;
    CString item;
    auto store = [&items](CString& current) {
        items.Add(current.IsEmpty() ? CString(kEmptyItem) : current);
        current.Empty();
    };
    for (const char* p = text; *p; ++p) {
        if (*p == kListSeparator)
            store(item);
        else
            item += *p;
    }
    // The text after the last separator is an item too, so n separators give n + 1 items: a``b
    // becomes a, <empty>, b, and a` becomes a, <empty>. Keeping the empty places lets parameters
    // and values still match by position.
    store(item);
    return static_cast<int>(items.GetSize());
}
