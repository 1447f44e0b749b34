// AfxModuleState.cpp: module states, their switching, and the attach and detach of a regular
// library's application object (see AfxModuleState.h).
#include "platform/mfc/AfxModuleState.h"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/mfc/CWinApp.h"
#include "platform/win32/modules.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"

namespace {

// Keeps one module state for the program and one per library file, plus a pointer per thread to
// the state switched in. Hooks registered during static initialisation bring library loads and
// unloads to attached and detaching, which run the application object under its own state.
// ModuleStateOf turns an address into a state, and AFX_MAINTAIN_STATE2 makes it current for a
// scope, exchanging the resource handle on entry and exit.
thread_local AFX_MODULE_STATE* t_current = nullptr;

// The lock guards the map and programBase. Entries are not erased on detach, so state pointers
// stay valid and a library loaded again under the same file name finds its old state.
struct States {
    std::recursive_mutex lock;
    AFX_MODULE_STATE app;
    std::map<std::string, std::unique_ptr<AFX_MODULE_STATE>> libraries; // by the loader's file name
    const void* programBase = nullptr;
};

States& states()
{
    // Built on first use, so static initialisers in other files can already ask for a state.
    static States s;
    return s;
}

AFX_MODULE_STATE* libraryState(const std::string& fileName, bool create)
{
    States& s = states();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    auto it = s.libraries.find(fileName);
    if (it != s.libraries.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto st = std::make_unique<AFX_MODULE_STATE>();
    st->m_bDLL = true;
    st->m_strModulePath = vt::win32::PosixToWindowsPath(fileName);
    AFX_MODULE_STATE* p = st.get();
    s.libraries[fileName] = std::move(st);
    return p;
}

bool attached(HMODULE module, const char* fileName)
{
    AFX_MODULE_STATE* st = libraryState(fileName ? fileName : "", false);
    // Nothing to start, or already started, counts as success.
    if (!st || !st->m_pCurrentWinApp || st->m_bInitialized)
        return true;
    AFX_MANAGE_STATE(st);
    st->m_hCurrentInstanceHandle = reinterpret_cast<HINSTANCE>(module);
    st->m_pCurrentWinApp->m_hInstance = reinterpret_cast<HINSTANCE>(module);
    // A failed start still gets its ExitInstance here; m_bInitialized stays false, so detaching
    // will not call it again.
    if (!st->m_pCurrentWinApp->InitInstance()) {
        st->m_pCurrentWinApp->ExitInstance();
        return false;
    }
    st->m_bInitialized = true;
    return true;
}

void detaching(HMODULE, const char* fileName)
{
    AFX_MODULE_STATE* st = libraryState(fileName ? fileName : "", false);
    if (!st || !st->m_pCurrentWinApp || !st->m_bInitialized)
        return;
    AFX_MANAGE_STATE(st);
    st->m_pCurrentWinApp->ExitInstance();
    st->m_bInitialized = false;
}

const bool g_hooksSet = (vt::win32::SetModuleHooks(&attached, &detaching), true);

} // namespace

AFX_MODULE_STATE* AfxGetModuleState()
{
    return t_current ? t_current : &states().app;
}

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    return &states().app;
}

namespace vt::mfc {

AFX_MODULE_STATE* ModuleStateOf(const void* address)
{
    States& s = states();
    {
        std::lock_guard<std::recursive_mutex> g(s.lock);
        // The program's entry point lies in its own image, so its load base identifies the
        // program; it is looked up once and kept.
        if (!s.programBase) {
            Dl_info program{};
            if (dladdr(reinterpret_cast<void*>(getauxval(AT_ENTRY)), &program))
                s.programBase = program.dli_fbase;
        }
    }
    Dl_info info{};
    if (!dladdr(address, &info) || info.dli_fbase == s.programBase || !info.dli_fname)
        return &s.app;
    return libraryState(info.dli_fname, true);
}

} // namespace vt::mfc

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state)
    : prev_(t_current), state_(state ? state : AfxGetModuleState())
{
    AFX_MODULE_STATE* from = AfxGetModuleState();
    // The outgoing handle must be stored before the new one replaces it. Switching to the state
    // already current leaves the handle alone.
    if (state_ != from) {
        from->m_hCurrentResourceHandle = AfxGetResourceHandle();
        AfxSetResourceHandle(state_->m_hCurrentResourceHandle);
    }
    t_current = state_;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2()
{
    AFX_MODULE_STATE* back = prev_ ? prev_ : &states().app;
    if (state_ != back) {
        state_->m_hCurrentResourceHandle = AfxGetResourceHandle();
        AfxSetResourceHandle(back->m_hCurrentResourceHandle);
    }
    // Restores the raw pointer, null included, so scopes on a thread must end in reverse order.
    t_current = prev_;
}

void AfxOleLockApp()
{
    ++AfxGetModuleState()->m_nObjectCount;
}

void AfxOleUnlockApp()
{
    --AfxGetModuleState()->m_nObjectCount;
}

BOOL AfxOleCanExitApp()
{
    return AfxGetModuleState()->m_nObjectCount == 0 ? TRUE : FALSE;
}
