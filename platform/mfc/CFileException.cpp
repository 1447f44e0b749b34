// CFileException.cpp: Win32 error codes to file-failure causes.
#include "platform/mfc/CFileException.h"

// Folds Win32 error codes into the shorter list of causes, many to one, so a cause says less than
// its code; CFile::Fail stores both.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT: return hardIO;
    // Codes without a case of their own end here, such as the ERROR_INVALID_PARAMETER that
    // CFile::Open gives for typeText.
    default: return genericException;
    }
}
