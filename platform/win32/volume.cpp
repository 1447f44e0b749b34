// volume.cpp: volume information over statvfs and the mount table (see volume.h).
#include "platform/win32/volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/netdrives.h"
#include "platform/win32/path_map.h"

namespace {

// With size 4, "ext4" becomes "ext" plus the zero.
void CopyCut(LPSTR out, DWORD size, const std::string& text)
{
    // The zero-size test must come first: size - 1 is unsigned and would wrap to the largest
    // DWORD.
    if (!out || size == 0)
        return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

BOOL GetVolumeInformation(LPCSTR rootPath, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                          LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                          DWORD fileSystemNameSize)
{
    std::string posix;
    if (!rootPath || !vt::win32::MapWindowsPath(rootPath, posix)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct statvfs vfs;
    struct stat st;
    // stat is skipped when statvfs fails, so errno still belongs to the call that failed. Both run
    // before the first out-parameter is written.
    if (statvfs(posix.c_str(), &vfs) != 0 || stat(posix.c_str(), &st) != 0) {
        vt::win32::SetLastErrorFromErrno(errno, posix);
        return FALSE;
    }
    // The file system's id where it has one, else the device number.
    unsigned long long id = vfs.f_fsid ? vfs.f_fsid : static_cast<unsigned long long>(st.st_dev);
    // Mixes the upper half of the id into the lower, so ids that differ only above bit 31 still
    // give different serials: 0x0000000100000002 gives 1 ^ 2 = 3.
    if (serialNumber)
        *serialNumber = static_cast<DWORD>(id ^ (id >> 32));
    if (maxComponentLength)
        *maxComponentLength = static_cast<DWORD>(vfs.f_namemax);
    if (fileSystemFlags)
        *fileSystemFlags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    CopyCut(volumeName, volumeNameSize, "");
    CopyCut(fileSystemName, fileSystemNameSize, vt::win32::MountFileSystemType(posix));
    return TRUE;
}
