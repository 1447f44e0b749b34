// AfxModuleState.h: module states. Every module (the program, and each regular library with an
// application object of its own) has one: its application object, its instance and resource
// handles, its class factories and the count of its automation objects and OLE locks.
//
// The thread's current module state is the program's until AFX_MANAGE_STATE switches it for
// a scope; a library's exported functions begin with
//
//     AFX_MANAGE_STATE(AfxGetStaticModuleState());
//
// so that AfxGetApp, the resource handle (AfxGetResourceHandle) and the class-factory lists
// are the library's while they run, and the caller's again afterwards. A library's state is
// found from an address inside it; the library's application object has its InitInstance
// run when the library is attached (its first LoadLibrary) and its ExitInstance when it is
// detached (its last FreeLibrary). A program made of one module sees its own state only.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/win32/types.h"

class CWinApp;
class COleObjectFactory;

struct AFX_MODULE_STATE {
    bool m_bDLL = false;
    std::string m_strModulePath;          // the module's file (Windows form)
    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr; // kept here while another module's state is current
    std::vector<COleObjectFactory*> m_factories;
    std::atomic<long> m_nObjectCount{0};  // AfxOleLockApp locks and live automation objects
    bool m_bInitialized = false;          // InitInstance has run
};

// The thread's current module state (the program's when none was switched in).
AFX_MODULE_STATE* AfxGetModuleState();
// The program's module state.
AFX_MODULE_STATE* AfxGetAppModuleState();

namespace vt::mfc {
// The state of the module that holds `address` (the program's for an address in the program).
AFX_MODULE_STATE* ModuleStateOf(const void* address);
} // namespace vt::mfc

// The state of the module this is compiled into (internal linkage, so each module asks with an
// address of its own).
static inline AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    static const char anchor = 0;
    return vt::mfc::ModuleStateOf(&anchor);
}

// Makes `state` current for the scope, with its resource handle; restores the previous state
// and handle at the end.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* prev_;
    AFX_MODULE_STATE* state_;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

// OLE locks of the current module: automation servers stay loaded while the count is not 0.
void AfxOleLockApp();
void AfxOleUnlockApp();
// True when the current module holds no OLE lock and no automation object.
BOOL AfxOleCanExitApp();
