// tessacom.cpp: the Tessacom in-process server library: its application object (with the
// module's resource script, compiled in) and the four exports, each under the module's state.
#include "comserver/CDoorway.h"
#include "comserver/CtessacomApp.h"
#include "foundation/CRKeyword.h"
#include "platform/mfc/AfxModuleState.h"

// The text of tessacom.rc, made at build time.
extern const char kTessacomResourceScript[];

namespace {

// The application object of the library: its ExitInstance runs once, when the library is
// detached before it is unloaded (no thread of it runs then: see DllCanUnloadNow), and then
// frees what the library's readers made for the life of the process.
class CTessacomLibraryApp : public CtessacomApp {
public:
    using CtessacomApp::CtessacomApp;
    int ExitInstance() override
    {
        const int code = CtessacomApp::ExitInstance();
        ReleaseKeywordIndexes();
        return code;
    }
};

} // namespace

CTessacomLibraryApp theApp(kTessacomResourceScript);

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
