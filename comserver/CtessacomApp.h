// CtessacomApp.h: the application object of the Tessacom server: the data-manager state of
// the COM server edition (drawing registry, current host-less drawing with its interface and
// factory, open project, talk-back window) and the operations behind the IDoorway members.
//
// States: not initialised -> initialised (EnsureInitialized) -> project open (one of the three
// opens). ResetSession goes back to not initialised and frees every project and window. The
// operations that need a current drawing (ContextWorkSheet, MapSet, AddInstanceItem,
// FetchChangedElementData, SaveProject) answer 0 while no opening has bound one.
#pragma once

#include "coordination/CQrvSchedLauncher.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/types.h"

#include <chrono>

class CFactory;
class CMyDwgMgr;
class CQrvInterfaceX;
class CQrvProject;
class CSpecInterfaceBase;

// The registry values of the last opening (HKEY_LOCAL_MACHINE, the plug-in's key).
#define TESSACOM_REG_LASTPROJECT "lastproject"
#define TESSACOM_REG_LASTINTERFACE "lastInterface"
// The project name until a project is opened or the client names one.
#define TESSACOM_NO_PROJECT_NAME "ProjectNameNotAssigned"

class CtessacomApp : public CWinApp {
public:
    // `resourceScript`: the module's resource script text, loaded as its resource module by
    // InitInstance (null: none, as in the tests); `resourceFolder`: where its files are.
    explicit CtessacomApp(const char* resourceScript = nullptr, const char* resourceFolder = nullptr);
    ~CtessacomApp() override;

    // Clears the state, names no project, records the global pointer, binds the ATL module and
    // loads the module's resources.
    BOOL InitInstance() override;
    // Resets the session, releases the ATL module and the resources.
    int ExitInstance() override;

    // Frees the drawing registry (drawings, interfaces, factories), every project and the
    // data manager's process-wide objects; clears the flag and forgets the current drawing.
    void ResetSession();
    // Makes the drawing registry, runs the start-up and the on-line user check; 1 when the
    // check passed (the flag is then set), at once when the flag is already set.
    BOOL EnsureInitialized();

    BOOL OpenSelectedProject();
    BOOL OpenLastProject();
    BOOL OpenProject(const char* projId);
    BOOL SheetPageDisplay(const char* pageId);

    // Toggles the catalogue (8), schedules (9), specifications (10) or worksheets (11) window
    // of the open project.
    void ShowCommand(int command);
    // The project list window of the open project, modally.
    void ProjectList();
    // The user information (5) or preferences (7) dialog; no project needed.
    void ManagerCommand(int command);

    // Opens the worksheet of the selected entity; 0 while no drawing is bound.
    BOOL ContextWorkSheet(const char* entityId);
    BOOL Mapper(const char* mapId, const char* display);
    BOOL IsItemMapped(const char* mapId);
    BOOL MapSet(const char* mapId, const char* paramList);
    BOOL AddInstanceItem(const char* mapId, const char* instanceId, const char* paramList, const char* valueList);
    void SetTalkBackWindowHandle(HWND window);
    BOOL PageNameGet(const char* fullPageId, CString& name);
    BOOL FetchChangedElementData(CString& instanceId, CString& params, CString& values);
    // Applies the drawing's pending changes as saved to `path`; 0 for an empty path or one with
    // control characters, and while no drawing or project is open.
    BOOL SaveProject(const char* path);

    void SetProjectName(const char* name) { m_projectName = name ? name : ""; }
    void SetCadProjectName(const char* name) { m_cadProjectName = name ? name : ""; }
    BOOL IsInitialized() const { return m_initialized; }
    BOOL IsProjectOpened() const { return m_project ? TRUE : FALSE; }

    // Appends the items of a backquote-separated list (an empty item becomes "<empty>");
    // an empty text adds nothing. Returns the array's count.
    static int SplitDelimitedList(const char* text, CStringArray& items);

    CQrvInterfaceX* m_interface = nullptr;        // not owned (the drawing registry's)
    CFactory* m_factory = nullptr;                // not owned (the drawing registry's)
    HWND m_talkBack = nullptr;
    CString m_projectId;
    CString m_projectName;
    CString m_cadProjectName;
    CMyDwgMgr* m_dwgMgr = nullptr;                // owned
    CQrvProject* m_project = nullptr;             // not owned (the project manager's)
    CSpecInterfaceBase* m_specInterface = nullptr; // the specification client, made by EnsureInitialized
    BOOL m_initialized = FALSE;
    // The mapping test of a whole keynote tree comes as one run of calls: when the data manager
    // could not be started for the first of them (the portal cannot be reached, or the user
    // declined), the calls that follow within this gap of one another do not ask again.
    std::chrono::milliseconds m_mapCheckRunGap{30000};

private:
    bool m_mapCheckFailed = false;
    std::chrono::steady_clock::time_point m_lastMapCheck{};

    // Binds the drawing kept under the project name as the current one.
    void BindDrawing();
    // Gives the open project the specification interface and the talk-back window.
    void EquipProject();
    void WriteLastProject();

    const char* m_resourceScript;
    CString m_resourceFolder;
    HINSTANCE m_resources = nullptr;
    SchedLauncher m_previousLauncher = nullptr; // put back by ExitInstance
};

// The application object of the module (set by InitInstance, cleared by its destructor).
extern CtessacomApp* g_tessacomApp;
