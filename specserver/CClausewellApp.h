// CClausewellApp.h: the server library's application object. When the library is attached it
// loads the library's resource script (compiled in; the icons it names lie beside the
// library) and registers the library's class factories; when detached it deletes the
// specification database object and frees the resources.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"

class CClausewellApp : public CWinApp {
public:
    // `resourceScript` is the text of Clausewell.rc; `resourceFolder` (POSIX) where the files
    // it names lie, "" for the library's own folder.
    explicit CClausewellApp(const char* resourceScript, const char* resourceFolder = "");

    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    const char* m_resourceScript;
    CString m_resourceFolder;
    HINSTANCE m_resources = nullptr;
};

// The three exports' answers (each called under the library's module state).
HRESULT ClausewellGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);
HRESULT ClausewellCanUnloadNow();
HRESULT ClausewellRegisterServer();
