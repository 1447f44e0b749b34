// SysFiles.h: platform helpers: a module's version, a volume's serial number and a check
// that a file can be opened.
#pragma once

#include "platform/mfc/CString.h"

// (major & 0xFFFF) << 16 | (minor & 0xFFFF) from the module's "DllGetVersion" export; 0 when
// the module, the export or the call fails. The module is released again.
DWORD GetDllVersion(const char* moduleFile);
// The serial number of the volume of rootPath, stored only when the platform's call answered
// exactly 1.
BOOL GetVolumeSerial(const char* rootPath, DWORD* serial);
// Opens the existing file for reading (and writing when asked), sharing both, and closes it
// again: TRUE. On failure error receives the platform's text for the error and FALSE.
BOOL CheckFileAccess(const char* path, BOOL forWriting, CString& error);
