// CInternetFile.cpp: a reply's body read through the CStdioFile interface; the failures that
// cut a body short are kept for Close.
#include "platform/inet/CInternetFile.h"

#include "platform/inet/HttpTransfer.h"
#include "platform/win32/error.h"

// Presents an HttpTransfer as a read-only file. ReadRaw pulls body bytes from m_transfer and keeps
// the first read error in m_readError, which Close reports once the transfer is gone. Calls that
// would write or move the position just set an error, and a null m_transfer means the file is not
// open.
IMPLEMENT_DYNAMIC(CInternetFile, CStdioFile)

namespace {
constexpr ULONGLONG kBadPosition = static_cast<ULONGLONG>(-1);
}

CInternetFile::CInternetFile(CInternetSession* session, DWORD_PTR context, const CString& url)
    : m_session(session), m_context(context)
{
    m_strFileName = url;
}

CInternetFile::~CInternetFile() = default;

BOOL CInternetFile::IsOpen() const
{
    return m_transfer != nullptr;
}

UINT CInternetFile::ReadRaw(void* buf, UINT count)
{
    if (!m_transfer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD error = ERROR_SUCCESS;
    UINT n = m_transfer->Read(buf, count, error);
    // A count of 0 may be the plain end or a failure. The last error is set in both cases, to
    // ERROR_SUCCESS at a plain end, so an older error is not mistaken for this read's.
    if (n == 0) {
        // The end of the body, clean or not, is told through the last error.
        if (error != ERROR_SUCCESS && m_readError == ERROR_SUCCESS)
            m_readError = error;
        SetLastError(error);
    }
    return n;
}

BOOL CInternetFile::Write(const void*, UINT)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL CInternetFile::WriteString(LPCTSTR)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

ULONGLONG CInternetFile::Seek(LONGLONG, UINT)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return kBadPosition;
}

ULONGLONG CInternetFile::GetLength() const
{
    long long length = m_transfer ? m_transfer->ContentLength() : -1;
    // An unknown length (-1) becomes 0, so 0 does not prove an empty body.
    return length > 0 ? static_cast<ULONGLONG>(length) : 0;
}

BOOL CInternetFile::SetLength(ULONGLONG)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

ULONGLONG CInternetFile::GetPosition() const
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return kBadPosition;
}

BOOL CInternetFile::Flush()
{
    return TRUE;
}

BOOL CInternetFile::Close()
{
    if (!m_transfer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Copied first because Abort resets m_readError.
    DWORD error = m_readError;
    Abort();
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void CInternetFile::Abort()
{
    m_transfer.reset();
    m_readError = ERROR_SUCCESS;
    CStdioFile::Abort(); // drops the read-ahead
}

BOOL CInternetFile::SetReadBufferSize(UINT)
{
    return TRUE;
}
