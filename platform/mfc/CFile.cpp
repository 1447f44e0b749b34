// CFile.cpp: binary files over POSIX descriptors, with Win32 error codes.
#include "platform/mfc/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/error.h"
#include "platform/win32/path_map.h"

// Wraps one POSIX descriptor, where -1 means closed; the I/O and position calls check that first.
// Open goes through OpenDescriptor, which maps the path, opens it and only then stores the
// descriptor and name. Open failures run through Fail, which fills both the last error and the
// caller's exception, while later failures turn errno into the last error alone. Reads and writes
// go straight to the descriptor, with no buffer here, so they share the position that Seek moves.
IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

constexpr ULONGLONG kBadPosition = static_cast<ULONGLONG>(-1);

DWORD FromErrno(int err)
{
    return vt::win32::SetLastErrorFromErrno(err);
}

} // namespace

CFile::CFile() = default;

CFile::CFile(LPCTSTR path, UINT openFlags)
{
    // Inside a constructor the virtual call resolves to CFile::Open, even for a derived object, so
    // typeText is refused here.
    Open(path, openFlags);
}

CFile::~CFile()
{
    // A close error is lost here; call Close first when a late write failure matters.
    if (m_fd >= 0)
        ::close(m_fd);
}

// Answers FALSE so that callers can write "return Fail(...)".
BOOL CFile::Fail(DWORD code, CFileException* error, LPCTSTR path)
{
    SetLastError(code);
    if (error) {
        error->m_lOsError = static_cast<LONG>(code);
        error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(code));
        error->m_strFileName = path;
    }
    return FALSE;
}

BOOL CFile::Open(LPCTSTR path, UINT openFlags, CFileException* error)
{
    if (openFlags & typeText)
        return Fail(ERROR_INVALID_PARAMETER, error, path); // text mode is CStdioFile's
    return OpenDescriptor(path, openFlags, error);
}

BOOL CFile::OpenDescriptor(LPCTSTR path, UINT openFlags, CFileException* error)
{
    // The old file is closed before the new path is checked, so a failed open leaves the object
    // closed, with the earlier name still in m_strFileName.
    if (m_fd >= 0)
        Abort();
    if (!path || !*path)
        return Fail(ERROR_INVALID_NAME, error, path);
    int flags = O_CLOEXEC;
    // The low two bits hold the access mode; modeRead is 0 and thus the default, and 3 is
    // rejected.
    switch (openFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: return Fail(ERROR_INVALID_PARAMETER, error, path);
    }
    // modeNoTruncate counts only together with modeCreate; without modeCreate a missing file is
    // not created.
    if (openFlags & modeCreate)
        flags |= O_CREAT | ((openFlags & modeNoTruncate) ? 0 : O_TRUNC);

    std::string posix;
    if (!vt::win32::MapWindowsPath(path, posix))
        return Fail(vt::win32::IsUncPath(path) ? ERROR_BAD_NETPATH : ERROR_PATH_NOT_FOUND, error, path);
    int fd = ::open(posix.c_str(), flags, 0666);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        int err = errno;
        return Fail(vt::win32::SetLastErrorFromErrno(err, posix), error, path);
    }
    struct stat st {};
    // POSIX lets a directory be opened read-only, so it has to be caught after the open.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(ERROR_ACCESS_DENIED, error, path);
    }
    m_fd = fd;
    m_strFileName = path;
    // Clears an earlier failure from an exception object that the caller reuses.
    if (error)
        *error = CFileException();
    return TRUE;
}

UINT CFile::Read(void* buf, UINT count)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!buf || count == 0)
        return 0;
    UINT done = 0;
    // One read may give less than asked: for 100 bytes, 60 and then 40. The loop ends early at end
    // of file, which sets no error, or on a failure, which does; both answer the bytes read so
    // far.
    while (done < count) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buf) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

BOOL CFile::Write(const void* buf, UINT count)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (count == 0)
        return TRUE;
    if (!buf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(buf) + done, count - done);
        if (n < 0) {
            // A signal interrupted the call before it wrote anything, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            FromErrno(errno);
            // Chunks written by earlier passes stay in the file, and the position has moved past
            // them.
            return FALSE;
        }
        // Without this, a write that makes no progress would loop forever.
        if (n == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += static_cast<UINT>(n);
    }
    return TRUE;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kBadPosition;
    }
    // The SEEK_ constants are not negative, so -1 can mark an unknown origin.
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kBadPosition;
    }
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        FromErrno(errno);
        return kBadPosition;
    }
    return static_cast<ULONGLONG>(pos);
}

// Asks fstat, so the position stays put. An empty file and a failure both give 0.
ULONGLONG CFile::GetLength() const
{
    struct stat st {};
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (::fstat(m_fd, &st) != 0) {
        FromErrno(errno);
        return 0;
    }
    return static_cast<ULONGLONG>(st.st_size);
}

BOOL CFile::SetLength(ULONGLONG newLength)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Growing fills the new part with zeros; the position is not moved either way.
    if (::ftruncate(m_fd, static_cast<off_t>(newLength)) != 0) {
        FromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kBadPosition;
    }
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) {
        FromErrno(errno);
        return kBadPosition;
    }
    return static_cast<ULONGLONG>(pos);
}

BOOL CFile::Flush()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Devices and pipes cannot be synced; that is not a failure of the data.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        FromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Close()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    int fd = m_fd;
    // Cleared before the result is known, so a failed close is not repeated on a number the system
    // may have given to another file.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        FromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const
{
    const std::string& p = m_strFileName.str();
    // The colon counts too: "C:log.txt" gives "log.txt", as "C:\data\log.txt" does.
    size_t cut = p.find_last_of("\\/:");
    return CString(cut == std::string::npos ? p : p.substr(cut + 1));
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // A dot in first place is part of the name: ".profile" stays whole, while "a.tar.gz" gives
    // "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}
