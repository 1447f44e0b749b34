// clausewell.cpp: the Clausewell in-process server library: its application object (with the
// module's resource script, compiled in) and its three exports, each under the module's state.
#include "platform/com/atl/CComModule.h"
#include "platform/mfc/AfxModuleState.h"
#include "specserver/CClausewellApp.h"

// The text of Clausewell.rc, made at build time.
extern const char kClausewellResourceScript[];

CClausewellApp theApp(kClausewellResourceScript);

VT_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ClausewellGetClassObject(clsid, iid, out);
}

VT_COM_EXPORT HRESULT DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ClausewellCanUnloadNow();
}

VT_COM_EXPORT HRESULT DllRegisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ClausewellRegisterServer();
}
