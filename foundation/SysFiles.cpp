// SysFiles.cpp: module versions, volume serials and file access checks (see SysFiles.h).
#include "foundation/SysFiles.h"

#include "platform/mfc/CFile.h"
#include "platform/win32/error.h"
#include "platform/win32/modules.h"
#include "platform/win32/volume.h"

// Wraps platform calls for module versions, volume serials and file access into simple results;
// the functions share no state. GetDllVersion packs the version so that two results compare as
// numbers: 5.80 gives 0x00050050.
DWORD GetDllVersion(const char* moduleFile)
{
    HMODULE module = LoadLibrary(moduleFile);
    if (!module)
        return 0;
    DWORD version = 0;
    auto proc = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(module, "DllGetVersion"));
    if (proc) {
        DLLVERSIONINFO info;
        // The callee reads cbSize to learn which layout it may fill; 20 bytes are the five DWORDs
        // of the basic one.
        info.cbSize = 20;
        if (proc(&info) >= 0)
            version = ((info.dwMajorVersion & 0xFFFF) << 16) | (info.dwMinorVersion & 0xFFFF);
    }
    // The export's address is valid only while the module is loaded, so the call comes first.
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

BOOL CheckFileAccess(const char* path, BOOL forWriting, CString& error)
{
    CFile file;
    CFileException failure;
    UINT mode = (forWriting ? CFile::modeReadWrite : CFile::modeRead) | CFile::shareDenyNone;
    if (file.Open(path ? path : "", mode, &failure)) {
        file.Close();
        return TRUE;
    }
    // Starts empty so that error becomes "" when the platform has no text for the code.
    char text[1024] = "";
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                  static_cast<DWORD>(failure.m_lOsError), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text,
                  nullptr);
    error = text;
    return FALSE;
}
