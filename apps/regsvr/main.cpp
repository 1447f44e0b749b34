// main.cpp of vellumtide-regsvr: registers (or with /u unregisters) an in-process server
// library by running its DllRegisterServer (DllUnregisterServer) export.
// Exit code 0 when the export answers S_OK; otherwise the HRESULT is printed and the code is 1.
#include <cstdio>
#include <string>

#include "platform/com/ServerRegistration.h"

namespace {

int Usage(FILE* to, int rc)
{
    std::fprintf(to, "usage: vellumtide-regsvr [/u] LIBRARY\n"
                     "  Registers the in-process server LIBRARY (a .so) in the settings by running its\n"
                     "  DllRegisterServer; with /u (or -u), unregisters it by its DllUnregisterServer.\n");
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
            return Usage(stdout, 0);
        if (a == "/u" || a == "-u" || a == "/U")
            unregister = true;
        else if (a.empty() || a[0] == '-' || !library.empty())
            return Usage(stderr, 2); // an unknown flag, or a second library
        else
            library = a;
    }
    if (library.empty())
        return Usage(stderr, 1); // nothing to register: a failure, as a failed registration is
    const char* what = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    HRESULT hr = vt::com::RunServerRegistration(library, unregister);
    if (hr != S_OK) {
        std::fprintf(stderr, "vellumtide-regsvr: %s in %s failed: 0x%08lX (%s)\n", what, library.c_str(),
                     static_cast<unsigned long>(static_cast<DWORD>(hr)), vt::com::ErrorText(hr).c_str());
        return 1;
    }
    std::printf("%s in %s succeeded.\n", what, library.c_str());
    return 0;
}
