// CMemFile.h: a file held in memory: read, written, positioned and sized like a CFile, and
// readable as a CReadStream. Writing past the end grows it (gaps read as zero bytes).
// Nothing here fails except a position before the start (ERROR_NEGATIVE_SEEK) and running
// out of memory (ERROR_NOT_ENOUGH_MEMORY).
#pragma once

#include <string>

#include "platform/mfc/CFile.h"

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT growBytes = 1024);
    // A memory file holding a copy of size bytes of data, positioned at the start.
    CMemFile(const BYTE* data, UINT size, UINT growBytes = 0);

    BOOL Open(LPCTSTR path, UINT openFlags, CFileException* error = nullptr) override;
    BOOL IsOpen() const override { return m_open; }
    UINT Read(void* buf, UINT count) override;
    BOOL Write(const void* buf, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_data.size(); }
    BOOL SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override { return m_pos; }
    BOOL Flush() override { return TRUE; }
    BOOL Close() override;
    void Abort() override { Close(); }

    // The bytes held (stand-in addition, in place of detaching the buffer).
    const std::string& GetContents() const { return m_data; }

private:
    std::string m_data;
    size_t m_pos = 0;
    bool m_open = true;
};
