// CRTraceLog.h: the process-wide trace log: silent until a path is set, then every message
// is appended (text mode) and flushed at once; each opening of the file writes a header line
// with the local time. The file is readable by its owner only. Safe for the two threads that write it: the opening and each message
// are written whole under one lock.
#pragma once

#include <cstdarg>
#include <memory>
#include <mutex>

#include "platform/mfc/CString.h"

namespace vt::win32 {
class TextFile;
}

// The path the trace log takes when tracing is switched on by the registry value
// "brixtrace"; it maps through the Windows-path mapping like every other path.
extern const char kTraceLogSwitchedOnPath[];

class CRTraceLog {
public:
    // The process-wide log, created on the first call with an empty path.
    static CRTraceLog* Get();
    // Closes the file and destroys the instance; the next Get makes a new one.
    static void Release();

    // A text equal to the current path (byte for byte) changes nothing; otherwise an open file
    // is closed and the next message opens the new one (with a new header). "" switches the
    // log off.
    void SetPath(const char* path);
    CString GetPath();
    // Formats the message without a length limit and appends it; the caller supplies the
    // line breaks. Nothing is written while the path is empty; a file that cannot be opened
    // drops the message (the next one tries again).
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintfV(const char* format, va_list args);

    ~CRTraceLog();
    CRTraceLog(const CRTraceLog&) = delete;
    CRTraceLog& operator=(const CRTraceLog&) = delete;

private:
    CRTraceLog() = default;

    std::mutex m_lock;
    CString m_path;
    std::unique_ptr<vt::win32::TextFile> m_file;
};
