// NoEntry.cpp: a library the host must refuse as an application: it has no acrxEntryPoint.
// With VT_TEST_DLLMAIN_REFUSE set its DllMain refuses to load.
#include <cstdlib>

#include "platform/win32/modules.h"

extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    return reason == DLL_PROCESS_ATTACH && std::getenv("VT_TEST_DLLMAIN_REFUSE") ? FALSE : TRUE;
}

extern "C" int vtNoEntryAnswer()
{
    return 42;
}
