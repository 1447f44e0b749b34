// SysFiles.cpp: module versions, volume serials and file access checks (see SysFiles.h).
#include "foundation/SysFiles.h"

#include "platform/win32/modules.h"
#include "platform/win32/volume.h"

DWORD GetDllVersion(const char* moduleFile)
{
    HMODULE module = LoadLibrary(moduleFile);
    if (!module)
        return 0;
    DWORD version = 0;
    auto proc = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(module, "DllGetVersion"));
    if (proc) {
        DLLVERSIONINFO info;
        info.cbSize = 20;
        if (proc(&info) >= 0)
            version = ((info.dwMajorVersion & 0xFFFF) << 16) | (info.dwMinorVersion & 0xFFFF);
    }
    FreeLibrary(module);
    return version;
}

BOOL GetVolumeSerial(const char* rootPath, DWORD* serial)
{
    DWORD s = 0;
    BOOL rc = GetVolumeInformation(rootPath, nullptr, 0, &s, nullptr, nullptr, nullptr, 0);
    if (rc == 1 && serial)
        *serial = s;
    return rc;
}
