// CFileFind.cpp: MFC's file search (see CFileFind.h).
#include "platform/mfc/CFileFind.h"

#include <cstring>

// Runs a search one entry ahead of the caller: m_next holds the entry already fetched, m_found the
// one the accessors read. FindFile fills only m_next, so FindNextFile must be called once before
// the first name can be read. Close resets the whole state, and both FindFile and the destructor
// go through it.
CFileFind::CFileFind() = default;

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    if (m_find != INVALID_HANDLE_VALUE)
        ::FindClose(m_find);
    // Resetting the handle makes a repeated Close harmless.
    m_find = INVALID_HANDLE_VALUE;
    m_hasNext = false;
    m_hasFound = false;
    m_root.Empty();
}

BOOL CFileFind::FindFile(LPCSTR name, DWORD)
{
    Close();
    CString pattern = (name && *name) ? name : "*.*";
    int slash = pattern.ReverseFind('\\');
    int other = pattern.ReverseFind('/');
    if (other > slash)
        slash = other;
    // A drive without a separator, as in "C:*.txt", is cut after the colon, so the root is "C:".
    if (slash < 0 && pattern.GetLength() >= 2 && pattern[1] == ':')
        slash = 1;
    m_root = slash >= 0 ? pattern.Left(slash + 1) : CString();
    m_find = ::FindFirstFile(pattern, &m_next);
    if (m_find == INVALID_HANDLE_VALUE) {
        m_root.Empty();
        return FALSE;
    }
    m_hasNext = true;
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hasNext)
        return FALSE;
    // With two matches, the first call answers TRUE on the first and the second FALSE on the
    // second, so a loop must handle the entry before it tests the answer. Further calls answer
    // FALSE and keep the last entry.
    m_found = m_next;
    m_hasFound = true;
    m_hasNext = ::FindNextFile(m_find, &m_next) != FALSE;
    return m_hasNext ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const
{
    return m_hasFound ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!m_hasFound)
        return CString();
    CString path = m_root;
    path += m_found.cFileName;
    return path;
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const
{
    return m_hasFound ? m_root : CString();
}

ULONGLONG CFileFind::GetLength() const
{
    if (!m_hasFound)
        return 0;
    // The high half is widened before the shift, which 32 bits could not hold: high 1 and low 5
    // give 4294967301.
    return (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow;
}

BOOL CFileFind::MatchesMask(DWORD mask) const
{
    // One shared bit is enough; a mask of 0 never matches.
    return m_hasFound && (m_found.dwFileAttributes & mask) != 0;
}

BOOL CFileFind::IsDots() const
{
    if (!m_hasFound || !IsDirectory())
        return FALSE;
    // Both names must match in full, so a folder such as "..old" is not taken for one of them.
    return std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0;
}

BOOL CFileFind::IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
BOOL CFileFind::IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
BOOL CFileFind::IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
BOOL CFileFind::IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
BOOL CFileFind::IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
BOOL CFileFind::IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
