// error.cpp: thread-local last error, errno to Win32 codes, and the system message texts.
#include "platform/win32/error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Keeps a last error for each thread as a Win32 code plus the errno it came from, if any. Failing
// POSIX calls enter through SetLastErrorFromErrno, which maps the errno and stores both;
// SetLastError stores a code alone and clears the errno. FormatMessage and LastErrorReason turn
// codes into words through the one message table, but LastErrorReason prefers the stored errno.
// The allocation functions sit here because FormatMessage can return its text in a LocalAlloc
// block.
thread_local DWORD t_lastError = ERROR_SUCCESS;
// The errno the last error came from (0 when it was set as a Win32 code), for the reason
// shown to a person in the system's own words.
thread_local int t_lastErrno = 0;

// One row of the table SystemMessageText scans. Texts carry no line break, as FormatMessage adds
// it, and must not be empty, since an empty text is how an unknown code is reported.
struct Message {
    DWORD code;
    const char* text;
};

// The texts FormatMessage gives for the codes the stand-ins report.
const Message kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for the message number."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
    {ERROR_NOT_CONNECTED, "This network connection does not exist."},
};

} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

// Clearing the errno keeps LastErrorReason from describing an older POSIX failure in place of this
// code.
void SetLastError(DWORD code)
{
    t_lastError = code;
    t_lastErrno = 0;
}

HLOCAL LocalAlloc(UINT flags, size_t bytes)
{
    // A request for 0 bytes becomes 1, because malloc(0) may return null and null here has to mean
    // failure. Of the flags only LMEM_ZEROINIT has an effect.
    void* p = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!p)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

// Null is accepted, as free ignores it. The null result is the Win32 sign of success.
HLOCAL LocalFree(HLOCAL mem)
{
    std::free(mem);
    return nullptr;
}

// Picks the text first, from the system table or from the caller's string, then delivers it to a
// new block or to the caller's buffer. Inserts are not expanded, so a caller's string is accepted
// only with FORMAT_MESSAGE_IGNORE_INSERTS. Returns the length without the NUL, or 0 with the last
// error set.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD /*languageId*/, LPSTR buffer, DWORD size,
                    va_list* /*arguments*/)
{
    std::string text;
    if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char* t = vt::win32::SystemMessageText(messageId);
        if (!*t) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        text = std::string(t) + "\r\n";
    } else if ((flags & FORMAT_MESSAGE_FROM_STRING) && (flags & FORMAT_MESSAGE_IGNORE_INSERTS) && source) {
        text = static_cast<const char*>(source);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER, size is a minimum: "Access is denied." with its
        // line break needs 19 + 1 = 20 bytes, so size 0 allocates 20 and size 256 allocates 256.
        size_t bytes = text.size() + 1 > size ? text.size() + 1 : size;
        char* mem = static_cast<char*>(LocalAlloc(LMEM_FIXED, bytes));
        if (!mem)
            return 0;
        // In this mode buffer is really the address of a char pointer, which receives the block;
        // the caller releases it with LocalFree.
        std::memcpy(mem, text.c_str(), text.size() + 1);
        *reinterpret_cast<char**>(buffer) = mem;
    } else {
        // The size must cover the NUL too. A buffer that is too small is left untouched rather
        // than given a shortened text.
        if (text.size() + 1 > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    }
    return static_cast<DWORD>(text.size());
}

namespace vt::win32 {

// Several errno values share one code, so the mapping cannot be reversed; t_lastErrno keeps the
// exact cause. Values not listed become ERROR_GEN_FAILURE. Some errno names are aliases on Linux
// (EWOULDBLOCK equals EAGAIN), and adding such an alias as its own case would not compile there.
DWORD Win32ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case ENODEV:
    case ENXIO: return ERROR_INVALID_DRIVE;
    case ECANCELED: return ERROR_CANCELLED;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno(int err)
{
    DWORD code = Win32ErrorFromErrno(err);
    SetLastError(code);
    // Must follow SetLastError, which resets the errno to 0.
    t_lastErrno = err;
    return code;
}

// ENOENT alone does not tell a missing file from a missing folder, while Win32 has a code for
// each, so this overload looks at the parent folder. Any other errno takes the plain mapping.
DWORD SetLastErrorFromErrno(int err, const std::string& posixPath)
{
    if (err == ENOENT) {
        size_t slash = posixPath.find_last_of('/');
        // "/a/b.txt" gives "/a", "b.txt" gives "." and "/b.txt" gives "/", where cutting at the
        // slash would leave an empty path.
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : posixPath.substr(0, slash);
        struct stat st;
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            // The original errno is kept although the code was refined, so LastErrorReason still
            // answers in the system's words.
            t_lastErrno = err;
            return ERROR_PATH_NOT_FOUND;
        }
    }
    return SetLastErrorFromErrno(err);
}

// Tries three sources in order: the errno's text, the table's text, then the bare number. Code 5
// set through SetLastError gives "Access is denied", while a code missing from the table, say
// 9999, gives "error 9999".
std::string LastErrorReason()
{
    if (t_lastErrno != 0)
        return std::strerror(t_lastErrno);
    std::string text = SystemMessageText(t_lastError);
    if (text.empty())
        return std::string("error ").append(std::to_string(t_lastError));
    // The final period goes so that the reason can stand inside a longer sentence.
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Never returns null. The result points to a string literal, so it stays valid and must not be
// freed.
const char* SystemMessageText(DWORD code)
{
    for (const Message& m : kMessages)
        if (m.code == code)
            return m.text;
    return "";
}

} // namespace vt::win32
