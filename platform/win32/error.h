// error.h: the thread's last error (GetLastError/SetLastError), the message text of an error
// code (FormatMessage from the system table), and the local-memory calls that free it.
//
// Error contract: every file call of the stand-in sets the last error to a Win32 code when it
// fails; the code comes from errno through Win32ErrorFromErrno. FormatMessage answers 0 and
// sets ERROR_MR_MID_NOT_FOUND for a code it has no text for, ERROR_INSUFFICIENT_BUFFER when
// the caller's buffer is too small (nothing written), ERROR_INVALID_PARAMETER for a source it
// does not offer (message tables of modules, insert arguments).
#pragma once

#include <cstdarg>
#include <string>

#include "platform/win32/types.h"

// Further codes the file calls report (the common ones are in types.h).
#ifndef ERROR_INVALID_DRIVE
#define ERROR_INVALID_DRIVE 15L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif
#ifndef ERROR_CANT_RESOLVE_FILENAME
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#endif

DWORD GetLastError();
void SetLastError(DWORD code);

// FormatMessage flags.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))

// The system's text of messageId (FORMAT_MESSAGE_FROM_SYSTEM), ending in "\r\n" as system
// texts do; or the text of source itself (FORMAT_MESSAGE_FROM_STRING with
// FORMAT_MESSAGE_IGNORE_INSERTS). With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is really a
// char** that receives a LocalAlloc'ed text the caller frees with LocalFree; otherwise it is
// a buffer of size characters. Returns the length of the text without its terminating zero,
// or 0 on failure (see the error contract above). The language is ignored: texts are English.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                    va_list* arguments);
#define FormatMessageA FormatMessage

// Local memory, as FormatMessage hands it out.
typedef void* HLOCAL;
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT flags, size_t bytes);
// Frees a block of LocalAlloc; returns null on success (and for null).
HLOCAL LocalFree(HLOCAL mem);

namespace vt::win32 {

// The Win32 code for an errno value (ENOENT -> ERROR_FILE_NOT_FOUND, EACCES ->
// ERROR_ACCESS_DENIED, ENOSPC -> ERROR_DISK_FULL ...); ERROR_GEN_FAILURE for one without a
// counterpart.
DWORD Win32ErrorFromErrno(int err);
// Sets the last error from errno and returns the code.
DWORD SetLastErrorFromErrno(int err);
// The same for a call on posixPath: a missing name whose folder is missing too gives
// ERROR_PATH_NOT_FOUND, as Windows tells the two apart.
DWORD SetLastErrorFromErrno(int err, const std::string& posixPath);
// The system's text of a code without the trailing "\r\n"; "" when there is none.
const char* SystemMessageText(DWORD code);
// The reason of the thread's last error as a person reads it: the C library's text when the
// error came from errno ("Permission denied", "No such file or directory", "Not a
// directory"), else the system text of the code without its final full stop.
std::string LastErrorReason();

} // namespace vt::win32
