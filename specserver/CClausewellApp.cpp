// CClausewellApp.cpp: the server library's application object and the answers of its exports.
#include "specserver/CClausewellApp.h"

#include "foundation/CRTraceLog.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/ModuleResources.h"
#include "platform/win32/resources.h"
#include "specserver/CComDialogFactory.h"
#include "specserver/CSpecDatabase.h"

#include <string>

// Sets the library up and takes it down again. InitInstance loads the resources and then registers
// the class factories; ExitInstance revokes the factories before it deletes the database object
// and frees the resources. The free functions pass the exports' calls on to MFC and the factories.
CClausewellApp::CClausewellApp(const char* resourceScript, const char* resourceFolder)
    : m_resourceScript(resourceScript), m_resourceFolder(resourceFolder)
{
}

BOOL CClausewellApp::InitInstance()
{
    CWinApp::InitInstance();
    if (m_resourceScript) {
        std::string error;
        m_resources = vt::mfc::LoadLibraryResourceScript(m_resourceScript, "Clausewell.rc", m_resourceFolder.str(), error);
        if (m_resources)
            AfxSetResourceHandle(m_resources);
        else
            CRTraceLog::Get()->Printf("Clausewell: resources not loaded: %s\n", error.c_str());
    }
    // Reached even when the resources failed to load, which is just logged.
    COleObjectFactory::RegisterAll();
    return TRUE;
}

int CClausewellApp::ExitInstance()
{
    COleObjectFactory::RevokeAll();
    SpecDatabaseDelete();
    if (m_resources) {
        // The handle is cleared only while it is still this module's, so one set by other code
        // stays.
        if (AfxGetResourceHandle() == m_resources)
            AfxSetResourceHandle(nullptr);
        FreeResourceModule(m_resources);
        m_resources = nullptr;
    }
    return CWinApp::ExitInstance();
}

HRESULT ClausewellGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return AfxDllGetClassObject(clsid, iid, out);
}

HRESULT ClausewellCanUnloadNow()
{
    return AfxDllCanUnloadNow();
}

HRESULT ClausewellRegisterServer()
{
    COleObjectFactory::UpdateRegistryAll(TRUE);
    return S_OK;
}
