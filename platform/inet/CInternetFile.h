// CInternetFile.h: a reply read like a file: Read, ReadString and the stream readers of the
// foundation take its body as it arrives. It is read only and cannot seek.
//
// Error contract: a read that answers 0 before the body's end (time-out, cancel, a reply over
// the session's cap, a broken connection) sets the thread's last error, and Close then answers
// FALSE with the same error, so a caller that reads to the end can tell a whole reply from a
// cut one. Write, Seek, SetLength and GetPosition fail with ERROR_NOT_SUPPORTED. GetLength
// answers the length the reply announced (0 when it announced none).
#pragma once

#include <memory>

#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/CString.h"

class CInternetSession;

namespace vt::inet {
class HttpTransfer;
}

class CInternetFile : public CStdioFile {
    DECLARE_DYNAMIC(CInternetFile)
public:
    ~CInternetFile() override;

    BOOL IsOpen() const override;
    BOOL Write(const void* buf, UINT count) override;
    BOOL WriteString(LPCTSTR text) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    BOOL SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;
    BOOL Flush() override;
    BOOL Close() override;
    void Abort() override;

    // Accepted for compatibility: the reply is buffered by the stand-in. TRUE.
    BOOL SetReadBufferSize(UINT size);
    // The URL that was asked for.
    CString GetFileURL() const { return m_strFileName; }
    DWORD_PTR GetContext() const { return m_context; }
    CInternetSession* GetSession() const { return m_session; }

protected:
    CInternetFile(CInternetSession* session, DWORD_PTR context, const CString& url);
    UINT ReadRaw(void* buf, UINT count) override;

    CInternetSession* m_session;
    DWORD_PTR m_context;
    std::unique_ptr<vt::inet::HttpTransfer> m_transfer;
    DWORD m_readError = 0; // why the body stopped short (0: it did not)
};
