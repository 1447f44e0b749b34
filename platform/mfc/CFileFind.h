// CFileFind.h: MFC's file search over the Win32 stand-in's FindFirstFile/FindNextFile.
//
// FindFile looks the first name up and keeps it as the next one; FindNextFile makes the kept
// name the current one and looks one further ahead, answering FALSE when the current one is
// the last (it is still readable then). The accessors read the current name; before the first
// FindNextFile they read nothing (empty texts, FALSE). FindFile answers FALSE with the last
// error of FindFirstFile (ERROR_FILE_NOT_FOUND ...) when nothing matches.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win32/files.h"

class CFileFind : public CObject {
public:
    CFileFind();
    ~CFileFind() override;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Searches for `name` ("*.*" when null), a path whose last component may hold wildcards.
    virtual BOOL FindFile(LPCSTR name = nullptr, DWORD unused = 0);
    virtual BOOL FindNextFile();
    void Close();

    CString GetFileName() const;  // the name with its extension
    CString GetFilePath() const;  // the folder searched followed by the name
    CString GetFileTitle() const; // the name without its extension
    CString GetRoot() const;      // the folder searched, as given (with its trailing separator)
    ULONGLONG GetLength() const;

    BOOL IsDots() const;      // "." or ".."
    BOOL IsDirectory() const;
    BOOL IsHidden() const;
    BOOL IsSystem() const;
    BOOL IsReadOnly() const;
    BOOL IsArchived() const;
    BOOL IsNormal() const;
    BOOL MatchesMask(DWORD mask) const;

private:
    HANDLE m_find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATA m_next{};
    WIN32_FIND_DATA m_found{};
    bool m_hasNext = false;
    bool m_hasFound = false;
    CString m_root;
};
