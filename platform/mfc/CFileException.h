// CFileException.h: why a file operation failed: a cause from a small fixed list and the
// Win32 error code behind it. It is filled in by CFile::Open (and the other file classes)
// and returned to the caller, never thrown.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CFileException : public CObject {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {
    }

    // The cause that a Win32 error code stands for.
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};
