// Tessaplan.h: the plug-in's application object: start-up and shut-down, the data-manager
// interface of a drawing, the dispatch of data-manager commands, the services the drawing
// layer calls back into (CadAppServices), and what the keynotes application is given through
// the module's exports. One object per process, reached through TessaplanGet().
//
// Editions: with the architectural add-on (VT_EDITION_AEC) it is an application of the
// add-on's framework, which calls initApp and exitApp; the plain edition's entry point calls
// them itself.
//
// Registry: the values "version", "lastproject" and "lastInterface" under the plug-in's key
// (QRV_REGISTRY_KEY, HKEY_LOCAL_MACHINE); "brixtrace" = "yes" switches the trace log to
// "c:\Debug.txt" (the user's C: folder, readable by its owner only).
#pragma once

#include "cad/CAcadDwgMgr.h"
#include "cad/CadAppServices.h"
#include "coordination/CQrvSchedLauncher.h"
#include "plugin/CSpecInterFace.h"
#include "platform/arx/AcArray.h"
#include "platform/arx/AcRxObject.h"
#include "platform/mfc/CString.h"
#include "plugin/CQRVContextMenu.h"
#include "plugin/MorvDoorLabelCmd.h"

#include <memory>
#include <string>
#include <vector>

class AcApDocument;
class AcDbObject;
class CPreferences;
class CQrvInterfaceX;
class DocumentState;
class xqrvEditorReactor;

// The version the plug-in announces and writes as "version".
constexpr const char kTessaplanVersion[] = "1.56.19";

// The keynotes application's tree functions, bound when it loads.
typedef void (*TreeWindowFn)();

#ifdef VT_EDITION_AEC
using TessaplanBase = AecAppArx;
#else
using TessaplanBase = AcRxService;
#endif

class Tessaplan : public TessaplanBase, public CadAppServices {
public:
    // The object becomes the process's application object and the drawing layer's services.
    Tessaplan(HINSTANCE module, void* extensionModule);
    ~Tessaplan() override;

    // Registers the run-time class "Tessaplan" (a different class of that name stops the
    // host with "Class mismatch"); Unregister removes it again.
    static void rxInit();
    static void rxUninit();

    // The host's entry messages; answers the host's result code.
    AcRx::AppRetCode OnEntryMessage(AcRx::AppMsgCode msg, void* pkt);

#ifdef VT_EDITION_AEC
    AcRx::AppRetCode initApp() override;
    AcRx::AppRetCode exitApp() override;
    // The framework's hooks.
    int startDependentLibs() override;
    int endDependentLibs() override;
    void addCommandGroups() override;
    const char* registryCompanyName(int& set) const;
    void requiredModules(std::vector<std::string>& names) const;
#else
    AcRx::AppRetCode initApp();
    AcRx::AppRetCode exitApp();
#endif

    // The interface of the drawing of that path (null: the current drawing); null for an
    // automatic save.
    CQrvInterfaceX* getInterface(const char* path);
    bool GetCurrentDrawingPath(CString& out);
    void RunInterfaceCommand(int command, const char* path);
    void SetStatusButtonState(int paneId, BOOL ignored, BOOL on);
    int GetStatusButtonState(int paneId);
    void SetActive(BOOL on);
    void RefreshMasterButton();
    void ClearChangeQueue();
    void QueueChange(const char* handle, int action);
    void QueueObjectChange(const AcDbObject* obj, int action);

    // CadAppServices.
    bool GetCurrentDrawingName(CString& out) override;
    AcDbDatabase* GetOpenDatabase(const char* path) override;
    AcApDocument* ActivateDocument(const char* path) override;
    void SuspendChangeTracking() override;
    void ResumeChangeTracking() override;
    void SetStatusButtonState(int paneId, BOOL on) override { SetStatusButtonState(paneId, FALSE, on); }
    void ShowKeynoteTree(BOOL show) override;
    int SelectObjectIds(AcDbObjectIdArray& ids) override;
    CQrvInterfaceX* getInterface() override { return getInterface(nullptr); }
    int ProcessChangeQueue() override;
    void RunInterfaceCommand(int command) override { RunInterfaceCommand(command, nullptr); }
    void AttachPersistentReactor(AcDbObjectId id) override;
    AcDbObjectIdArray& ModifiedNoteIds() override;

    // The keynotes application's calls.
    void FillDragData(const char* description, const char* key, int kind);

    const char* appName() const { return "Tessaplan"; }

    void* m_appId = nullptr;
    CQRVContextMenu* m_contextMenu = nullptr;
    CPreferences* m_prefs = nullptr;
    CString m_dragKey;
    CString m_dragDescription;
    int m_dragKind = 0;
    CAcadDwgMgr m_drawings;
    CSpecInterFace m_specInterface;
    TreeWindowFn m_treeOn = nullptr;
    TreeWindowFn m_treeOff = nullptr;
    CString m_lastMapId;
    DocumentState* m_docState = nullptr;
    xqrvEditorReactor* m_editorReactor = nullptr;
    HINSTANCE m_module = nullptr;

private:
    AcRx::AppRetCode InitSteps();
    void RemoveRegistrations();
    std::unique_ptr<MorvDoorLabelCmd> m_commands;
    SchedLauncher m_previousLauncher = nullptr; // put back at destruction
};

// The process's application object, or null.
Tessaplan* TessaplanGet();

// Start-up's trace switch: the registry value "brixtrace" equal to "yes" (any case) sends the
// trace log to "c:\Debug.txt"; any other value or none leaves the log as it is.
void SwitchTraceLogFromRegistry();
