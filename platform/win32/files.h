// files.h: the Win32 file calls the system makes: attributes, folders, delete, move, copy,
// searches with wildcards, temporary files, and the current directory. Every path is a
// Windows-form path (or a POSIX one) and goes through MapWindowsPath.
//
// Error contract: a failing call returns FALSE (INVALID_FILE_ATTRIBUTES, INVALID_HANDLE_VALUE
// or 0 where the call returns those) and sets the last error: ERROR_FILE_NOT_FOUND for a
// missing name, ERROR_PATH_NOT_FOUND for a missing folder or an unmapped drive,
// ERROR_BAD_NETPATH for a UNC name, ERROR_INVALID_NAME for "*" or "?" outside a search,
// ERROR_ALREADY_EXISTS / ERROR_FILE_EXISTS where a target exists, ERROR_ACCESS_DENIED for a
// read-only file or a folder where a file is wanted, ERROR_NO_MORE_FILES at the end of a
// search, ERROR_INSUFFICIENT_BUFFER-style answers as each call documents. Out-parameters are
// untouched on failure.
#pragma once

#include "platform/win32/error.h"
#include "platform/win32/time.h"
#include "platform/win32/types.h"

#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// A folder gets FILE_ATTRIBUTE_DIRECTORY; a file FILE_ATTRIBUTE_READONLY when its owner may
// not write it, else FILE_ATTRIBUTE_NORMAL.
DWORD GetFileAttributes(LPCSTR path);
BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectory(LPCSTR path);           // ERROR_DIR_NOT_EMPTY when it holds anything
BOOL DeleteFile(LPCSTR path);                // a read-only file or a folder: ERROR_ACCESS_DENIED
// Renames a file or folder; fails with ERROR_ALREADY_EXISTS when the target exists. Across
// file systems a file is copied and the original deleted.
BOOL MoveFile(LPCSTR from, LPCSTR to);
// MOVEFILE_REPLACE_EXISTING replaces a target file (never a folder); across file systems
// only with MOVEFILE_COPY_ALLOWED (else ERROR_NOT_SAME_DEVICE).
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
// Copies a file with its permissions and last-write time. With failIfExists an existing
// target fails with ERROR_FILE_EXISTS; without it the target is replaced at once (the copy
// is written beside it and renamed over it, so a failed copy leaves the old file whole); a
// read-only target fails with ERROR_ACCESS_DENIED.
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists);

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;   // the status-change time: POSIX keeps no creation time
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    CHAR cFileName[MAX_PATH] = {};
    CHAR cAlternateFileName[14] = {};
};
typedef WIN32_FIND_DATA WIN32_FIND_DATAA;
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATA;

// Each entry found has the attributes GetFileAttributes gives, with FILE_ATTRIBUTE_HIDDEN for
// a name beginning with "." (not "." and "..") and FILE_ATTRIBUTE_SYSTEM for an entry that is
// neither a file nor a folder (a device, pipe or socket).
// Searches the folder of pattern for names matching its last component (see WildcardMatch:
// "*" and "*.*" match every name, "?" one character, without case). A last component
// without wildcards finds that one name without case. The folder's "." and ".." entries come
// first where the pattern matches them (not at a drive's root), then the names in order
// without case. ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);   // ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE find);

// The temporary folder in Windows form with a trailing "\" ($TMPDIR, else /tmp). Returns the
// length without the terminating zero, or, when size is too small, the size needed including
// it (nothing written).
DWORD GetTempPath(DWORD size, LPSTR buffer);
// Makes "<path>\<first three characters of prefix><hex number>.tmp" in out (MAX_PATH
// characters). With unique 0 a free number is chosen and the empty file is created
// exclusively (mode 0600); otherwise the name is only built. Returns the number, 0 on
// failure.
UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);

// The current directory in Windows form (Z:\...). Returns the length without the zero, or
// the size needed including it when size is too small.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR path);
// The full Windows form of a path (see NormalizeWindowsPath), without touching the disk;
// filePart (when not null) points at the last name in buffer. Lengths as GetCurrentDirectory.
DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart);

#define GetFileAttributesA GetFileAttributes
#define CreateDirectoryA CreateDirectory
#define RemoveDirectoryA RemoveDirectory
#define DeleteFileA DeleteFile
#define MoveFileA MoveFile
#define MoveFileExA MoveFileEx
#define CopyFileA CopyFile
#define FindFirstFileA FindFirstFile
#define FindNextFileA FindNextFile
#define GetTempPathA GetTempPath
#define GetTempFileNameA GetTempFileName
#define GetCurrentDirectoryA GetCurrentDirectory
#define SetCurrentDirectoryA SetCurrentDirectory
#define GetFullPathNameA GetFullPathName
