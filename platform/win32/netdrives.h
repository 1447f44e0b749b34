// netdrives.h: network connections and drives. On this platform a connected network drive
// is a network file system mounted on the machine (cifs, smb3, smbfs, nfs, nfs4, sshfs, as
// /proc/self/mountinfo lists them); its remote name is the UNC form of the mount's source
// (//server/share and server:/export become \\server\share and \\server\export); its local
// name is the drive letter whose folder (see path_map.h) is the mount point, or none.
// Connections cannot be added: WNetAddConnection2 answers ERROR_NOT_SUPPORTED.
//
// Error contract: the WNet calls answer NO_ERROR or a Win32 code (ERROR_NO_MORE_ITEMS at the
// end of an enumeration, ERROR_MORE_DATA when not one entry fits the buffer, with the size
// needed in *bufferSize, ERROR_INVALID_HANDLE for a bad enumeration handle, ERROR_NO_NETWORK
// for scopes other than the connected resources, ERROR_NOT_SUPPORTED for a new connection).
// Out-parameters are untouched on failure unless said otherwise.
#pragma once

#include <string>

#include "platform/win32/error.h"
#include "platform/win32/types.h"

#define RESOURCE_CONNECTED 0x00000001
#define RESOURCE_GLOBALNET 0x00000002
#define RESOURCE_REMEMBERED 0x00000003
#define RESOURCETYPE_ANY 0x00000000
#define RESOURCETYPE_DISK 0x00000001
#define RESOURCETYPE_PRINT 0x00000002
#define RESOURCEUSAGE_CONNECTABLE 0x00000001
#define RESOURCEUSAGE_CONTAINER 0x00000002
#define RESOURCEUSAGE_ALL 0x00000013
#define RESOURCEDISPLAYTYPE_GENERIC 0x00000000
#define RESOURCEDISPLAYTYPE_DOMAIN 0x00000001
#define RESOURCEDISPLAYTYPE_SERVER 0x00000002
#define RESOURCEDISPLAYTYPE_SHARE 0x00000003
#define CONNECT_UPDATE_PROFILE 0x00000001

#ifndef ERROR_BAD_DEV_TYPE
#define ERROR_BAD_DEV_TYPE 66L
#endif
#ifndef ERROR_BAD_NET_NAME
#define ERROR_BAD_NET_NAME 67L
#endif
#ifndef ERROR_ALREADY_ASSIGNED
#define ERROR_ALREADY_ASSIGNED 85L
#endif
#ifndef ERROR_INVALID_PASSWORD
#define ERROR_INVALID_PASSWORD 86L
#endif
#ifndef ERROR_BAD_DEVICE
#define ERROR_BAD_DEVICE 1200L
#endif
#ifndef ERROR_DEVICE_ALREADY_REMEMBERED
#define ERROR_DEVICE_ALREADY_REMEMBERED 1202L
#endif
#ifndef ERROR_NO_NET_OR_BAD_PATH
#define ERROR_NO_NET_OR_BAD_PATH 1203L
#endif
#ifndef ERROR_BAD_PROVIDER
#define ERROR_BAD_PROVIDER 1204L
#endif
#ifndef ERROR_CANNOT_OPEN_PROFILE
#define ERROR_CANNOT_OPEN_PROFILE 1205L
#endif
#ifndef ERROR_BAD_PROFILE
#define ERROR_BAD_PROFILE 1206L
#endif
#ifndef ERROR_EXTENDED_ERROR
#define ERROR_EXTENDED_ERROR 1208L
#endif
#ifndef ERROR_NO_NETWORK
#define ERROR_NO_NETWORK 1222L
#endif

struct NETRESOURCE {
    DWORD dwScope = 0;
    DWORD dwType = 0;
    DWORD dwDisplayType = 0;
    DWORD dwUsage = 0;
    LPSTR lpLocalName = nullptr;
    LPSTR lpRemoteName = nullptr;
    LPSTR lpComment = nullptr;
    LPSTR lpProvider = nullptr;
};
typedef NETRESOURCE NETRESOURCEA;
typedef NETRESOURCE* LPNETRESOURCE;

// Only RESOURCE_CONNECTED without a container is offered.
DWORD WNetOpenEnum(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCE container, HANDLE* enumHandle);
// Fills buffer with up to *count entries (0xFFFFFFFF: as many as fit), their texts stored
// behind the records in the same buffer; *count receives the number filled.
DWORD WNetEnumResource(HANDLE enumHandle, LPDWORD count, LPVOID buffer, LPDWORD bufferSize);
DWORD WNetCloseEnum(HANDLE enumHandle);
DWORD WNetAddConnection2(LPNETRESOURCE resource, LPCSTR password, LPCSTR userName, DWORD flags);
#define WNetOpenEnumA WNetOpenEnum
#define WNetEnumResourceA WNetEnumResource
#define WNetAddConnection2A WNetAddConnection2

// Drives: bit 0 is A:. A letter is present when it maps to an existing folder (Z: always).
DWORD GetLogicalDrives();
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6
// DRIVE_REMOTE when the drive's folder is a network mount, DRIVE_FIXED for another
// existing folder, DRIVE_NO_ROOT_DIR for an unmapped or missing one. Takes "X:", "X:\" or
// a longer path on the drive.
UINT GetDriveType(LPCSTR rootPath);
#define GetDriveTypeA GetDriveType

// The platform's version in the Windows layout: the NT family (high bit clear), major
// version in the low byte, minor in the next.
DWORD GetVersion();
// This computer's name (the host name, upper case). On ERROR_BUFFER_OVERFLOW (*size too
// small) *size receives the size needed including the zero.
#define MAX_COMPUTERNAME_LENGTH 15
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
BOOL GetComputerName(LPSTR buffer, LPDWORD size);
#define GetComputerNameA GetComputerName

namespace vt::win32 {

// Reads the mount table from this file instead of /proc/self/mountinfo ("" restores it);
// for tests.
void SetMountInfoPathForTesting(const std::string& path);
// The UNC form of a network mount's source and file-system type; "" for a file system that
// is not a network one.
std::string NetworkMountRemoteName(const std::string& fsType, const std::string& source);
// The file-system type of the mount that holds a POSIX path (the longest mount point that
// contains it); "" when the mount table cannot be read.
std::string MountFileSystemType(const std::string& posixPath);

} // namespace vt::win32
