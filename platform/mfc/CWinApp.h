// CWinApp.h: the application object of a module. A program or a regular library defines one
// global object of a class derived from CWinApp; it registers itself with its module's state
// (see AfxModuleState.h). In a library, InitInstance runs when the library is attached (a FALSE
// answer refuses the load) and ExitInstance when it is detached.
#pragma once

#include "platform/mfc/AfxModuleState.h"
#include "platform/mfc/CWinThread.h"

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override { return 0; }

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;

private:
    AFX_MODULE_STATE* m_pModuleState;
    std::string m_appName;
};

// The application object of the current module state (null when it has none).
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
