// ServerRegistration.cpp: running a server's registration export (see ServerRegistration.h).
#include "platform/com/ServerRegistration.h"

#include "platform/win32/modules.h"

namespace vt::com {

// Loads a server library, calls its registration or unregistration export and passes on the
// result.
HRESULT RunServerRegistration(const std::string& library, bool unregister)
{
    HMODULE module = LoadLibrary(library.c_str());
    if (!module)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    typedef HRESULT (*Export)();
    auto fn = reinterpret_cast<Export>(GetProcAddress(module, unregister ? "DllUnregisterServer" : "DllRegisterServer"));
    HRESULT hr = fn ? fn() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    // The library is released only after the export has returned, since the export's code lives in
    // it.
    FreeLibrary(module);
    return hr;
}

} // namespace vt::com
