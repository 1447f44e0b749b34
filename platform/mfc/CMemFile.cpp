// CMemFile.cpp: a file in a std::string.
#include "platform/mfc/CMemFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win32/error.h"

#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif

// Keeps the whole file in one string, m_data, with m_pos as the single position that Read, Write
// and Seek share. An object is open from construction and gets its bytes there or through Write,
// since Open refuses every path. Close ends its use for good: it drops the bytes, and Read, Write
// and Seek then fail with ERROR_INVALID_HANDLE.
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT growBytes)
{
    (void)growBytes;
}

CMemFile::CMemFile(const BYTE* data, UINT size, UINT growBytes)
{
    (void)growBytes;
    if (data && size)
        m_data.assign(reinterpret_cast<const char*>(data), size);
}

BOOL CMemFile::Open(LPCTSTR path, UINT openFlags, CFileException* error)
{
    (void)openFlags;
    return Fail(ERROR_NOT_SUPPORTED, error, path); // a memory file has no path
}

UINT CMemFile::Read(void* buf, UINT count)
{
    if (!m_open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!buf || m_pos >= m_data.size())
        return 0;
    // A short read is not an error: with 10 bytes held and the position at 8, asking for 5 gives
    // 2.
    size_t n = std::min<size_t>(count, m_data.size() - m_pos);
    std::memcpy(buf, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

BOOL CMemFile::Write(const void* buf, UINT count)
{
    if (!m_open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (count == 0)
        return TRUE;
    if (!buf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        if (m_pos + count > m_data.size())
            m_data.resize(m_pos + count);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(m_data.data() + m_pos, buf, count);
    m_pos += count;
    return TRUE;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    // A real base is never negative, so -1 can mark an unknown `from`.
    LONGLONG base = from == begin ? 0 : from == current ? static_cast<LONGLONG>(m_pos)
                                    : from == end       ? static_cast<LONGLONG>(m_data.size())
                                                        : -1;
    if (!m_open || base < 0) {
        SetLastError(m_open ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return static_cast<ULONGLONG>(-1);
    }
    if (base + offset < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return static_cast<ULONGLONG>(-1);
    }
    // The position may lie past the end: Read then gives 0, and the next non-empty Write fills the
    // gap.
    m_pos = static_cast<size_t>(base + offset);
    return m_pos;
}

BOOL CMemFile::SetLength(ULONGLONG newLength)
{
    try {
        m_data.resize(static_cast<size_t>(newLength));
    } catch (const std::exception&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Shrinking pulls the position back to the new end, so a later Write leaves no gap.
    if (m_pos > m_data.size())
        m_pos = m_data.size();
    return TRUE;
}

BOOL CMemFile::Close()
{
    m_open = false;
    m_data.clear();
    m_pos = 0;
    return TRUE;
}
