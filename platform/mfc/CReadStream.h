// CReadStream.h: an abstract readable stream of bytes: what a plain file (CFile), a memory
// buffer (CMemFile) and an HTTP reply all offer to code that reads a stream to its end.
//
// Read copies up to count bytes into buf and answers how many it copied; 0 means the end of
// the stream (or a read failure, which the stream records in the thread's last error).
// GetLength answers the length the stream reports in bytes (a file's size, a reply's
// announced length), 0 when it does not know; readers use it only as a size hint.
#pragma once

#include "platform/win32/types.h"

class CReadStream {
public:
    virtual ~CReadStream() = default;
    virtual UINT Read(void* buf, UINT count) = 0;
    virtual ULONGLONG GetLength() const = 0;
};
