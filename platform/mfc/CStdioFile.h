// CStdioFile.h: a file read and written in lines, in text mode (the default: "\n" is written
// as CR LF and CR LF is read as one "\n", through platform/win32/textmode.h) or in binary mode
// (typeBinary: bytes as they are).
//
// Opening: modeRead reads from the start; modeWrite|modeCreate creates or truncates;
// modeWrite alone and modeCreate|modeNoTruncate open for appending (creating the file when
// it is missing). In text mode the file is read or written, not both (modeReadWrite fails
// with ERROR_NOT_SUPPORTED), and the position cannot be moved (Seek, SetLength and
// GetPosition fail with ERROR_NOT_SUPPORTED); GetLength answers the size on disk. Failures
// follow CFile's contract: a write that did not reach the file answers FALSE at the latest
// from Flush or Close.
//
// A reply stream that is read like a file derives from this class and overrides ReadRaw (the
// bytes after translation), GetLength and Close; ReadString and Read then work unchanged.
#pragma once

#include <memory>
#include <string>

#include "platform/mfc/CFile.h"

namespace vt::win32 {
class TextFile;
}

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    CStdioFile(LPCTSTR path, UINT openFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR path, UINT openFlags, CFileException* error = nullptr) override;
    BOOL IsOpen() const override;

    // One line without its "\n" (a last line without one too); FALSE at the end.
    virtual BOOL ReadString(CString& line);
    // Up to max-1 bytes, ending after a "\n" which is kept, zero-terminated; null at the end.
    virtual LPTSTR ReadString(LPTSTR buf, UINT max);
    // Writes the text as it is (text mode turns each "\n" into CR LF); FALSE when not all of
    // it was written.
    virtual BOOL WriteString(LPCTSTR text);

    UINT Read(void* buf, UINT count) override;
    BOOL Write(const void* buf, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    BOOL SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;
    BOOL Flush() override;
    BOOL Close() override;
    void Abort() override;

protected:
    // The stream's bytes after its mode's translation; 0 at the end.
    virtual UINT ReadRaw(void* buf, UINT count);

private:
    bool FillBuffer();
    BOOL DropReadAhead();
    size_t Unread() const { return m_buf.size() - m_pos; }
    BOOL TextFailed();

    std::unique_ptr<vt::win32::TextFile> m_text;
    std::string m_buf; // read-ahead for ReadString
    size_t m_pos = 0;
    DWORD m_textError = 0; // first failure of the text file (ERROR_SUCCESS: none)
};
