// CWinApp.cpp: the application object and its registration with its module's state.
#include "platform/mfc/CWinApp.h"

// Enters the application object in its module's state on construction and removes it on
// destruction; the Afx functions read from the current module's state.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCTSTR appName) : m_pModuleState(vt::mfc::ModuleStateOf(this)), m_appName(appName ? appName : "")
{
    m_pszAppName = appName ? m_appName.c_str() : nullptr;
    m_pModuleState->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp()
{
    // If another application object has registered since, its entry stays.
    if (m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->m_bInitialized = false;
    }
}

CWinApp* AfxGetApp()
{
    return AfxGetModuleState()->m_pCurrentWinApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}
