// VersionedModule.cpp: a loadable module with a "DllGetVersion" export (version 3.21), for
// the module-version test.
#include "platform/win32/modules.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetVersion(DLLVERSIONINFO* info)
{
    if (!info || info->cbSize != 20)
        return static_cast<HRESULT>(0x80070057L); // the size the callers pass is part of the contract
    info->dwMajorVersion = 0x10003; // the high bits are not part of the answer
    info->dwMinorVersion = 21;
    info->dwBuildNumber = 7;
    return 0;
}
