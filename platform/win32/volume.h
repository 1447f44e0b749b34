// volume.h: the volume a path lies on: its serial number (the file system's id), the longest
// name it takes, and its file-system type as the mount table names it.
//
// Error contract: FALSE with the last error (ERROR_PATH_NOT_FOUND for a missing or unmapped
// path), out-parameters untouched; texts are cut to their buffer's size and always end with
// a zero.
#pragma once

#include "platform/win32/error.h"
#include "platform/win32/types.h"

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001
#define FILE_CASE_PRESERVED_NAMES 0x00000002
#define FILE_UNICODE_ON_DISK 0x00000004

// Every out-parameter may be null. The volume name is "" (volumes carry no label here).
BOOL GetVolumeInformation(LPCSTR rootPath, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                          LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                          DWORD fileSystemNameSize);
#define GetVolumeInformationA GetVolumeInformation
