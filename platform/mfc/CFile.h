// CFile.h: a binary file on disk, opened by a Windows-form (or POSIX) path that goes through
// the Windows-path mapping; and the base of the other file classes (CStdioFile, CMemFile).
//
// Error contract: nothing is thrown. Open answers FALSE and fills the optional
// CFileException (cause and Win32 code); every other failing call sets the thread's last
// error (GetLastError) and answers FALSE, 0 bytes, or (ULONGLONG)-1 for a position. Write
// answers TRUE only when every byte was written, so a full disk never looks like success;
// Close answers FALSE when the system reports a late write failure. A directory cannot be
// opened as a file. Share modes are accepted and not enforced (files are not locked against
// other openers). Calls on a file that is not open fail with ERROR_INVALID_HANDLE.
#pragma once

#include "platform/mfc/CFileException.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CReadStream.h"
#include "platform/mfc/CString.h"

class CFile : public CObject, public CReadStream {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,      // create, or truncate an existing file ...
        modeNoTruncate = 0x2000,  // ... unless this is given too
        typeText = 0x4000,        // CStdioFile only
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens at once; IsOpen tells whether that worked.
    CFile(LPCTSTR path, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(LPCTSTR path, UINT openFlags, CFileException* error = nullptr);
    virtual BOOL IsOpen() const { return m_fd >= 0; }

    UINT Read(void* buf, UINT count) override;
    virtual BOOL Write(const void* buf, UINT count);
    // The new position from the start, or (ULONGLONG)-1.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    ULONGLONG GetLength() const override;
    virtual BOOL SetLength(ULONGLONG newLength);
    virtual ULONGLONG GetPosition() const;
    // Writes what is buffered and asks the system to put the file on disk.
    virtual BOOL Flush();
    virtual BOOL Close();
    // Closes without reporting anything.
    virtual void Abort();

    // The path as it was given to Open; its last component; that without its extension.
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCTSTR path) { m_strFileName = path; }

protected:
    // Records a failure: the last error, and the exception when one was given.
    static BOOL Fail(DWORD code, CFileException* error, LPCTSTR path);
    int Descriptor() const { return m_fd; }
    // Opens the mapped POSIX path with the binary access of openFlags.
    BOOL OpenDescriptor(LPCTSTR path, UINT openFlags, CFileException* error);

    CString m_strFileName;

private:
    int m_fd = -1;
};
