// tessacom.cpp: the Tessacom in-process server library: its application object (with the
// module's resource script, compiled in) and the four exports, each under the module's state.
#include "comserver/CDoorway.h"
#include "comserver/CtessacomApp.h"
#include "platform/mfc/AfxModuleState.h"

// The text of tessacom.rc, made at build time.
extern const char kTessacomResourceScript[];

CtessacomApp theApp(kTessacomResourceScript);

VT_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return TessacomGetClassObject(clsid, iid, out);
}

VT_COM_EXPORT HRESULT DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return TessacomCanUnloadNow();
}

VT_COM_EXPORT HRESULT DllRegisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return TessacomRegisterServer();
}

VT_COM_EXPORT HRESULT DllUnregisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return TessacomUnregisterServer();
}
