// main.cpp of vellumtide-regsvr: registers (or with /u unregisters) an in-process server
// library by running its DllRegisterServer (DllUnregisterServer) export.
// Exit code 0 when the export answers S_OK; otherwise the HRESULT is printed and the code is 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/ServerRegistration.h"

int main(int argc, char** argv)
{
    bool unregister = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/u") == 0 || std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/U") == 0)
            unregister = true;
        else if (library.empty())
            library = argv[i];
        else
            library.clear(), i = argc; // more than one library: usage below
    }
    if (library.empty()) {
        std::fprintf(stderr, "usage: vellumtide-regsvr [/u] LIBRARY\n");
        return 1;
    }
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
