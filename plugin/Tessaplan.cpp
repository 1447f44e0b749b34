// Tessaplan.cpp: the application object: start-up in its sixteen steps, shut-down, the
// interface lookup, command dispatch and the services of the drawing layer.
#include "plugin/Tessaplan.h"

#include <strings.h>

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/DocLock.h"
#include "cad/NamedData.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/XdataTags.h"
#include "cad/XqrvAcDbStringObject.h"
#include "cad/xqrvEditorReactor.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvProject.h"
#include "coordination/CQrvSchedLauncher.h"
#include "coordination/QrvStartup.h"
#include "coordination/QrvStoreSeams.h"
#include "foundation/CRTraceLog.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/com/runtime.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcEdUIContext.h"
#include "platform/host/AcRxArxApp.h"
#include "platform/host/acdbDbmod.h"
#include "platform/host/aced.h"
#include "platform/win32/modules.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"
#include "plugin/ArxDbgPersistentObjReactor.h"
#include "plugin/CBubbleSchedTbl.h"
#include "plugin/CQrvDlgSchedGen.h"
#include "plugin/CTwinkle.h"
#include "plugin/CRegVal.h"
#include "plugin/DocumentState.h"
#include "plugin/MorvDoorLabelCmd.h"
#include "plugin/PersistManager.h"
#include "plugin/TessaplanModuleResources.h"
#include "ui/QrvDlgRunners.h"

namespace {

// Connects the plug-in to the AutoCAD host and gives the rest of the program one object to ask for
// interfaces, change tracking, open documents and drag data. Control enters at OnEntryMessage: the
// init message leads to InitSteps, which creates m_docState, and the unload message shuts that
// down again. The tracking and status button services pass their calls on to m_docState and do
// nothing while it is null. The constructor publishes the object through g_app and installs hooks
// for other layers, several of which the destructor takes back, so the object has to live as long
// as the module is in use.
Tessaplan* g_app = nullptr;
bool g_initialised = false; // initApp ran in this process

const char kStringService[] = "XQRV_STRING_SERVICE";
const char kResourceModuleName[] = "TessaplanEnu.dll";
const char kNotarbor[] = "NOTARBOR";
const char kNotarborModule[] = "NOTARBOR.arx";

// Serves as a mark as well as a constructor: its address tells rxInit and rxUninit that a class
// registered as "Tessaplan" is this module's own. Returning null means the host can make no
// instance through the class.
AcRxObject* NoObject()
{
    return nullptr;
}

bool EndsWithAutosave(const CString& path)
{
    // The length test keeps the pointer from starting before the text. "Plan.SV$" has 8
    // characters, so the comparison starts at offset 4 and matches in either letter case.
    const int n = path.GetLength();
    return n >= 4 && strcasecmp(path.GetString() + n - 4, ".sv$") == 0;
}

void WriteRegistryText(const char* name, const char* value)
{
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, name, value, 0, TRUE);
}

AcApDocument* CurrentDocument()
{
    AcApDocManager* mgr = acDocManagerPtr();
    return mgr ? mgr->curDocument() : nullptr;
}

// The language module lies beside the plug-in.
HINSTANCE LoadLanguageModule(HINSTANCE module)
{
    char self[4096] = "";
    CString path;
    if (module && GetModuleFileName(module, self, sizeof self) > 0) {
        path = self;
        // With no backslash ReverseFind gives -1, Left(0) leaves the path empty, and the bare
        // module name goes to the system's own search. For "C:\App\x.arx" the slash is at 6 and
        // Left(7) keeps "C:\App\".
        int slash = path.ReverseFind('\\');
        path = path.Left(slash + 1);
    }
    path += kResourceModuleName;
    // Mapped as a data file, the module gives its resources but none of its code runs. Null when
    // it cannot be loaded, which InitSteps turns into a failed start.
    return LoadLibraryEx(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// The open document whose path (its title while it has none) equals the text. Paths are compared
// without case, as the file system the drawings come from finds them: a drawing open under
// another letter case is the same file and must not be opened a second time.
AcApDocument* FindOpenDocument(const char* path)
{
    if (!acDocManagerPtr() || !path)
        return nullptr;
    AcArray<AcApDocument*> docs;
    ArxDbgUtils::collectOpenDocuments(docs);
    for (int i = 0; i < docs.length(); ++i) {
        CString name = docs[i]->cDoc()->GetPathName();
        // A drawing without a path is matched by its title, so callers can find it with the text
        // GetCurrentDrawingName gave them.
        if (name.IsEmpty())
            name = docs[i]->docTitle();
        if (name.CompareNoCase(path) == 0)
            return docs[i];
    }
    return nullptr;
}

} // namespace

// Null before the application object is constructed and after it is destroyed, so callers test the
// result.
Tessaplan* TessaplanGet()
{
    return g_app;
}

void SwitchTraceLogFromRegistry()
{
    // Only the text "yes", in any letter case, sets the log's path; a missing value or one such as
    // "1" leaves the log as it was.
    CString trace;
    if (CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "brixtrace", &trace, nullptr, TRUE) &&
        trace.CompareNoCase("yes") == 0)
        CRTraceLog::Get()->SetPath(kTraceLogSwitchedOnPath);
}

namespace {

// The project of the current drawing's data-manager interface, whose worksheet gives the
// specification client its schedule text.
CQrvProject* CurrentDrawingProject()
{
    // Asking with a null path means the current drawing. The lookup also rewrites the status line
    // and the registry's last-used values, so a call from the specification client has those
    // effects too.
    CQrvInterfaceX* iface = g_app ? g_app->getInterface(nullptr) : nullptr;
    return iface ? iface->GetProject() : nullptr;
}

} // namespace

// Hands m_specInterface a function instead of a project, because the current drawing can change
// between requests and has to be looked up at each one.
Tessaplan::Tessaplan(HINSTANCE module, void* extensionModule)
#ifdef VT_EDITION_AEC
    : AecAppArx("Tessaplan", module, extensionModule),
#else
    :
#endif
      m_specInterface(&CurrentDrawingProject), m_module(module)
{
    (void)extensionModule;
    g_app = this;
    CadAppServicesSet(this);
    // The open project's worksheet schedules run the schedule file dialog; the keynote chart
    // of the commands is drawn here (the highlight commands call the highlight directly).
    m_previousLauncher = SchedLauncherSet(&CQrvDlgSchedGen::Launch);
    SetKeynoteChartWriter(&WriteKeynoteChart);
    // The records' reader of the catalogue and hooks into the project layer, and the data
    // manager's dialogs and windows, which the project and the catalogue client open.
    QrvStoreSeamsInstall();
    QrvDlgRunnersInstall();
}

Tessaplan::~Tessaplan()
{
    // Already null when the unload message came first, and then the delete does nothing; the same
    // holds for m_docState below.
    delete m_editorReactor;
    if (m_docState) {
        m_docState->Shutdown();
        delete m_docState;
        m_docState = nullptr;
    }
    // The services and the launcher are withdrawn only while they are still the ones installed
    // here, so a replacement set by someone else in the meantime stays in force.
    if (CadAppServicesGet() == this)
        CadAppServicesSet(nullptr);
    if (SchedLauncherGet() == &CQrvDlgSchedGen::Launch)
        SchedLauncherSet(m_previousLauncher);
    SetKeynoteChartWriter(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

void Tessaplan::rxInit()
{
    if (AcRxObject* old = acrxClassDictionary->at("Tessaplan")) {
        // A class of this name with another constructor belongs to a different module, and going
        // on would mix the two, so the host is stopped. With the same constructor the class is
        // already registered and nothing is left to do.
        if (static_cast<AcRxClass*>(old)->constructor() != &NoObject)
            acrx_abort("Class mismatch: %s", "Tessaplan");
        return;
    }
#ifdef VT_EDITION_AEC
    newAcRxClass("Tessaplan", "AecAppArx", 0, 0, 0, &NoObject);
#else
    newAcRxClass("Tessaplan", "AcRxService", 0, 0, 0, &NoObject);
#endif
}

void Tessaplan::rxUninit()
{
    AcRxObject* cls = acrxClassDictionary->at("Tessaplan");
    // Removes the class only when it carries this module's constructor. A second call finds no
    // class and does nothing, which matters because both a refused start and an unload come here.
    if (cls && static_cast<AcRxClass*>(cls)->constructor() == &NoObject)
        deleteAcRxClass(static_cast<AcRxClass*>(cls));
}

AcRx::AppRetCode Tessaplan::OnEntryMessage(AcRx::AppMsgCode msg, void* pkt)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        m_appId = pkt;
        // Unlocking lets the user unload the module, and the MDI-aware registration tells the host
        // it can work with several open drawings.
        acrxUnlockApplication(pkt);
        acrxRegisterAppMDIAware(pkt);
        rxInit();
        break;
    case AcRx::kUnloadAppMsg:
        // The document state and the editor reactor go before the exit steps further down, so
        // tracking has ended by the time preferences, resources and commands are released.
        if (m_docState) {
            m_docState->Shutdown();
            delete m_docState;
            m_docState = nullptr;
        }
        delete m_editorReactor;
        m_editorReactor = nullptr;
        break;
    case AcRx::kLoadDwgMsg:
        // The message can arrive while no document state exists, as when start-up stopped early;
        // the drawing is then not adopted.
        if (m_docState) {
            AttachDbReactor(m_docState);
            AdoptOpenDocument(m_docState);
        }
        break;
    default:
        break;
    }
    AcRx::AppRetCode rc = AcRx::kRetOK;
#ifdef VT_EDITION_AEC
    rc = entryPoint(msg, pkt);
#else
    if (msg == AcRx::kInitAppMsg)
        initApp();
    else if (msg == AcRx::kUnloadAppMsg)
        exitApp();
#endif
    if (msg == AcRx::kInitAppMsg && rc != AcRx::kRetOK) {
        // The host refuses the module: nothing of it may stay registered or allocated.
        RemoveRegistrations();
        rxUninit();
        delete m_prefs;
        m_prefs = nullptr;
        delete m_editorReactor;
        m_editorReactor = nullptr;
    }
    if (msg == AcRx::kUnloadAppMsg) {
        // Runs after the exit steps. Where exitApp has already removed the context menu and nulled
        // its pointer, that part is skipped here.
        RemoveRegistrations();
        rxUninit();
    }
    return rc;
}

AcRx::AppRetCode Tessaplan::initApp()
{
    // The flag is set before the steps run, so a repeated init message in the same process returns
    // at once and cannot create the reactor, menu and document state twice.
    if (g_initialised)
        return AcRx::kRetOK;
    g_initialised = true;
    return InitSteps();
}

AcRx::AppRetCode Tessaplan::InitSteps()
{
#ifdef VT_EDITION_AEC
    acutPrintf("\n%s Version %s - Initializing", appName(), kTessaplanVersion);
#else
    acutPrintf("\nVellumtide Version %s for AutoCad - Initializing", kTessaplanVersion);
#endif
    CoInitialize(nullptr);
#ifdef VT_EDITION_AEC
    registerHelpFile("Tessaplan.hlp");
    registerHelpFile("TessaplanContext.hlp");
    acrxRegisterAppMDIAware(appId());
#endif
    QRVNonEntDataObject::rxInit();
    // The host's class tree has to be rebuilt after custom classes register, or casts and the
    // reading of their objects from drawings would not know them. The second call below does the
    // same for the next two classes.
    acrxBuildClassHierarchy();
    ArxDbgPersistentObjReactor::rxInit();
    XqrvAcDbStringObject::rxInit();
    acrxBuildClassHierarchy();
    acrxRegisterService(kStringService);

    m_editorReactor = new xqrvEditorReactor(true);
    m_prefs = new CPreferences();

    HINSTANCE resources = LoadLanguageModule(m_module);
    if (!resources) {
        AfxMessageBox("Unable to locate or load TessaplanEnu.dll", MB_OK);
        // Stops with the reactor, the preferences and the class registrations already made;
        // OnEntryMessage undoes them when it sees the error code.
        return AcRx::kRetError;
    }
    SetResourceModuleHandle(resources);

    SwitchTraceLogFromRegistry();
    // A data folder that cannot be one is said now, not when the work can no longer be kept.
    QrvTellDataFolderTrouble([](const char* text) { acutPrintf("%s", text); });

    {
        // Loaded outside a command (--load, the host's own load) no document is locked yet. The
        // name is the plug-in's, not a change of the user's: a drawing nobody touched stays so.
        DocLock lock;
        AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
        // acdbSetDbmod returns the value it replaces. If the drawing stood at 5, changed holds 5
        // and is put back after the name is registered, whether or not that succeeded.
        const short changed = acdbSetDbmod(db, 0);
        if (acdbRegApp(kXdataAppName) != RTNORM)
            acutPrintf("\nFailed to register application name %s", kXdataAppName);
        acdbSetDbmod(db, changed);
    }
    acedShowDrawingStatusBars(1);

    // The tree module is optional: when it does not load, m_treeOn and m_treeOff are not set here
    // and start-up goes on. ShowKeynoteTree tests both pointers before calling them.
    if (acedArxLoad(kNotarbor) == RTNORM) {
        // The trailing space acts as Enter and completes the command. The string is queued for the
        // document and not run here, so the tree opens after start-up has returned to the host.
        if (AcApDocument* doc = CurrentDocument())
            acDocManager->sendStringToExecute(doc, "_qrvtreeon ", false, true, false);
        if (HMODULE notarbor = GetModuleHandle(kNotarborModule)) {
            m_treeOn = reinterpret_cast<TreeWindowFn>(GetProcAddress(notarbor, "showDockingTreeWindowOn"));
            m_treeOff = reinterpret_cast<TreeWindowFn>(GetProcAddress(notarbor, "showDockingTreeWindowOff"));
        }
    }

    AcApDocument* current = CurrentDocument();
    m_docState = new DocumentState(current);
    m_docState->SelectDocument(current);
    m_docState->SetupStatusBar(current);

    // While the menu is built and added, resource lookups go to the language module set above. The
    // pop below has to match this push, or the host would go on looking in the plug-in's
    // resources.
    acDocManager->pushResourceHandle(GetResourceModule());
    m_contextMenu = new CQRVContextMenu();
    if (!acedAddObjectContextMenu(AcDbEntity::desc(), m_contextMenu, m_appId))
        acutPrintf("\nFailed to add Entity context menu");
    acDocManager->popResourceHandle();

    WriteRegistryText("version", kTessaplanVersion);
    QrvStartup();

#ifdef VT_EDITION_AEC
    // The base class's result becomes the result of start-up. In this edition the commands are
    // created in addCommandGroups, while the other edition registers them directly, as its last
    // step.
    return AecAppArx::initApp();
#else
    m_commands = std::make_unique<MorvDoorLabelCmd>();
    m_commands->registerCommands();
    return AcRx::kRetOK;
#endif
}

AcRx::AppRetCode Tessaplan::exitApp()
{
    // The host has to let go of the menu before it is deleted, since it would otherwise keep a
    // dangling pointer. Nulling the member lets RemoveRegistrations run afterwards without
    // removing it twice.
    if (m_contextMenu) {
        acedRemoveObjectContextMenu(AcDbEntity::desc(), m_contextMenu);
        delete m_contextMenu;
        m_contextMenu = nullptr;
    }
    delete m_prefs;
    m_prefs = nullptr;
    QrvShutdown();
    if (HINSTANCE resources = GetResourceModule()) {
        // The shared handle is cleared before the module is freed, so that no later resource
        // lookup can pick up a handle that is no longer valid.
        SetResourceModuleHandle(nullptr);
        FreeLibrary(resources);
    }
#ifdef VT_EDITION_AEC
    return AecAppArx::exitApp();
#else
    m_commands.reset();
    return AcRx::kRetOK;
#endif
}

#ifdef VT_EDITION_AEC
int Tessaplan::startDependentLibs()
{
    return startLibraries();
}

int Tessaplan::endDependentLibs()
{
    // The reactor class is taken out before the libraries end. RemoveRegistrations looks its
    // classes up by name, so it skips this one when it is already gone.
    if (AcRxObject* cls = acrxClassDictionary->at("ArxDbgPersistentObjReactor"))
        deleteAcRxClass(static_cast<AcRxClass*>(cls));
    endLibraries();
    return 0;
}

void Tessaplan::addCommandGroups()
{
    // m_commands keeps ownership and the group gets a plain pointer, so the object has to stay
    // alive while its commands can be called.
    m_commands = std::make_unique<MorvDoorLabelCmd>();
    addCommandGroup(m_commands.get());
}

const char* Tessaplan::registryCompanyName(int& set) const
{
    set = 1;
    return "Autodesk DCG";
}

void Tessaplan::requiredModules(std::vector<std::string>& names) const
{
    for (const char* m : {"AecBase40", "AecUiBase40", "AecArchBase40", "AecScheduleData40"})
        names.push_back(m);
}
#endif

// What start-up registered with the host that would otherwise outlive the module: the
// context menu, the custom classes and the service.
void Tessaplan::RemoveRegistrations()
{
    if (m_contextMenu) {
        acedRemoveObjectContextMenu(AcDbEntity::desc(), m_contextMenu);
        delete m_contextMenu;
        m_contextMenu = nullptr;
    }
    // Looking each class up first makes this work after a partial start or a second call: a name
    // that is not registered is passed over.
    for (const char* name : {"QRVNonEntDataObject", "ArxDbgPersistentObjReactor", "XqrvAcDbStringObject"})
        if (AcRxObject* cls = acrxClassDictionary->at(name))
            deleteAcRxClass(static_cast<AcRxClass*>(cls));
    vtAcrxUnregisterService(kStringService);
    m_commands.reset();
    FreeTessaplanModuleResources();
}

bool Tessaplan::GetCurrentDrawingPath(CString& out)
{
    AcApDocument* doc = CurrentDocument();
    out = doc ? doc->cDoc()->GetPathName() : CString();
    // False for a drawing never saved and for an autosave file. In the second case the text still
    // holds the ".sv$" path, so callers go by the result and not by whether the text is empty.
    return !out.IsEmpty() && !EndsWithAutosave(out);
}

bool Tessaplan::GetCurrentDrawingName(CString& out)
{
    // True means the text is a real path. Otherwise the title replaces whatever the path lookup
    // left there, or the text is empty when no document is open, and the result is false.
    if (GetCurrentDrawingPath(out))
        return true;
    AcApDocument* doc = CurrentDocument();
    out = doc ? doc->docTitle() : "";
    return false;
}

// Finds the data-manager interface of a drawing. Without a path, the id stored in the working
// drawing is tried first and the drawing's name second; with a path, only the name is used. Null
// when nothing matches or the path is an autosave file.
CQrvInterfaceX* Tessaplan::getInterface(const char* path)
{
    CString dwgDBID;
    CString name;
    CQrvInterfaceX* iface = nullptr;
    if (!path) {
        AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
        if (db && ReadNamedData(db, kQrvDwgDBIDKey, dwgDBID) == 1)
            if (CCadDwg* dwg = m_drawings.FindByDwgDBID(dwgDBID))
                iface = dynamic_cast<CQrvInterfaceX*>(dwg->qrvInterface);
    }
    if (!iface) {
        if (path) {
            name = path;
            if (EndsWithAutosave(name))
                return nullptr;
        } else {
            GetCurrentDrawingName(name);
        }
        iface = m_drawings.GetInterface(name);
        if (iface && iface->GetProject())
            iface->GetProject()->m_specInterface = &m_specInterface;
    }
    if (!iface)
        return nullptr;
    CString title;
    iface->GetProjectTitle(title);
    CString status;
    status.Format("QRV Project: %s", title.GetString());
    acedGrText(-1, status, 1);
    // The id is read only when no path was given, so a lookup by path leaves "lastproject" alone.
    // Likewise the name stays empty when the id already found the interface, and "lastInterface"
    // keeps its old value.
    if (!dwgDBID.IsEmpty())
        WriteRegistryText("lastproject", dwgDBID);
    if (!name.IsEmpty())
        WriteRegistryText("lastInterface", name);
    return iface;
}

void Tessaplan::RunInterfaceCommand(int command, const char* path)
{
    CQrvInterfaceX* iface = getInterface(path);
    if (!iface)
        return;
    // The on/off command takes its state from the button of pane 0, while any other command
    // switches the interface on. This happens before DoCommand, so the command sees the new state.
    if (command == cmdOnOff)
        iface->m_on = GetStatusButtonState(0) == 1 ? 1 : 0;
    else
        iface->m_on = 1;
    iface->DoCommand(command);
    // The project is asked for again after the command, so one that the command put in place also
    // gets the specification client. The pointer leads to a member of this object, which has to
    // outlive the project's use of it.
    if (iface->GetProject())
        iface->GetProject()->m_specInterface = &m_specInterface;
}

void Tessaplan::SuspendChangeTracking()
{
    if (m_docState)
        m_docState->Suspend();
}

void Tessaplan::ResumeChangeTracking()
{
    if (m_docState)
        m_docState->Resume();
}

int Tessaplan::ProcessChangeQueue()
{
    // The result is what the document state reports, or 0 without one. The command prompt is
    // posted again in both cases.
    int left = m_docState ? m_docState->ProcessQueue() : 0;
    acedPostCommandPrompt();
    return left;
}

void Tessaplan::ClearChangeQueue()
{
    if (m_docState)
        m_docState->ClearQueue();
}

void Tessaplan::QueueChange(const char* handle, int action)
{
    if (m_docState)
        m_docState->QueueChange(handle, action);
}

void Tessaplan::QueueObjectChange(const AcDbObject* obj, int action)
{
    // Stricter than QueueChange, which passes any handle on: nothing is queued while the document
    // state is suppressed, nor for a null object or one that is not an entity, such as a
    // dictionary.
    if (!m_docState || m_docState->Suppressed() || !obj || !AcDbEntity::cast(obj))
        return;
    CString handle;
    ArxDbgUtils::objectHandleText(obj, handle);
    m_docState->QueueChange(handle, action);
}

void Tessaplan::SetStatusButtonState(int paneId, BOOL ignored, BOOL on)
{
    if (m_docState)
        m_docState->SetButtonState(paneId, ignored, on);
}

int Tessaplan::GetStatusButtonState(int paneId)
{
    return m_docState ? m_docState->GetButtonState(paneId) : 0;
}

void Tessaplan::SetActive(BOOL on)
{
    if (m_docState)
        m_docState->SetActive(on);
}

void Tessaplan::RefreshMasterButton()
{
    if (m_docState)
        m_docState->RefreshMasterButton();
}

// Null when the drawing is not open; it is not opened here. The match follows FindOpenDocument, so
// letter case does not matter.
AcDbDatabase* Tessaplan::GetOpenDatabase(const char* path)
{
    AcApDocument* doc = FindOpenDocument(path);
    return doc ? doc->database() : nullptr;
}

AcApDocument* Tessaplan::ActivateDocument(const char* path)
{
    AcApDocument* doc = FindOpenDocument(path);
    if (doc)
        acDocManager->activateDocument(doc, false);
    return doc;
}

void Tessaplan::ShowKeynoteTree(BOOL show)
{
    // The choice is noted in the current document's list even when the tree module is not loaded
    // and no window changes.
    if (m_docState)
        if (CQRVDocList* list = m_docState->CurrentList())
            list->treeShown = show ? 1 : 0;
    if (show && m_treeOn)
        m_treeOn();
    else if (m_treeOff)
        m_treeOff();
}

// Adds the picked objects to the caller's array, keeping what it already holds. The result is 1
// when at least one id was added and not the count: three picked objects still give 1.
int Tessaplan::SelectObjectIds(AcDbObjectIdArray& ids)
{
    ads_name ss;
    // With null arguments the host asks the user to select. A cancelled or empty selection ends
    // here, with no selection set to free.
    if (acedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != RTNORM)
        return 0;
    int32_t n = 0;
    acedSSLength(ss, &n);
    int added = 0;
    for (int32_t i = 0; i < n; ++i) {
        ads_name ent;
        AcDbObjectId id;
        if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) {
            ids.append(id);
            ++added;
        }
    }
    // The host has a limited number of selection sets, so each one obtained has to be given back,
    // even when none of its names gave an id.
    acedSSFree(ss);
    return added > 0 ? 1 : 0;
}

void Tessaplan::AttachPersistentReactor(AcDbObjectId id)
{
    ::AttachPersistentReactor(id);
}

AcDbObjectIdArray& Tessaplan::ModifiedNoteIds()
{
    // The leading :: names the global array; without it the name would mean this member function.
    return ::ModifiedNoteIds;
}

void Tessaplan::FillDragData(const char* description, const char* key, int kind)
{
    // Null texts become empty ones, so the label commands can use the members without a test. The
    // values stay until the next call, and a command run later uses the last keynote dragged.
    m_dragKey = key ? key : "";
    m_dragDescription = description ? description : "";
    m_dragKind = kind;
}
