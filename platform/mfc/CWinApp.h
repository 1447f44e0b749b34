// CWinApp.h: the application object of a module. A program or a regular library defines one
// global object of a class derived from CWinApp; it registers itself with its module's state
// (see AfxModuleState.h). In a library, InitInstance runs when the library is attached (a FALSE
// answer refuses the load) and ExitInstance when it is detached.
#pragma once

#include "platform/mfc/AfxModuleState.h"
#include "platform/mfc/CWinThread.h"

#include <string>
#include <vector>

class CCommandLineInfo;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override { return 0; }

    // The program's arguments (without the program name), given by its main; m_lpCmdLine is
    // them joined by single blanks.
    void SetCommandLine(int argc, const char* const* argv);
    const std::vector<std::string>& CommandLineArgs() const { return m_args; }
    // Each argument through info.ParseParam; a '/' or '-' in front makes it a flag.
    void ParseCommandLine(CCommandLineInfo& info);
    // Whether the command line holds the "Embedding" or "Automation" flag (COM started it).
    BOOL RunEmbedded() const;
    BOOL RunAutomated() const;
    // The company key of the program's own settings (HKCU "Software\<key>\<app name>").
    void SetRegistryKey(LPCTSTR key);
    // The thread's message loop (CWinThread::RunMessageLoop): thread messages through the
    // application's message map, the others to their windows, until WM_QUIT; then
    // ExitInstance's answer.
    int Run() override;

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    const char* m_lpCmdLine = "";
    const char* m_pszRegistryKey = nullptr;

private:
    std::vector<std::string> m_args;
    std::string m_cmdLine;
    std::string m_registryKey;
    AFX_MODULE_STATE* m_pModuleState;
    std::string m_appName;
};

// The application object of the current module state (null when it has none).
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
