// CRTraceLog.cpp: the process-wide trace log (see CRTraceLog.h).
#include "foundation/CRTraceLog.h"

#include "foundation/PathUtils.h"
#include "platform/win32/path_map.h"
#include "platform/win32/textmode.h"
#include "platform/win32/time.h"

const char kTraceLogSwitchedOnPath[] = "c:\\Debug.txt";

namespace {

std::mutex& InstanceLock()
{
    static std::mutex m;
    return m;
}

CRTraceLog*& Instance()
{
    static CRTraceLog* log = nullptr;
    return log;
}

// A drive's root folder always exists on Windows; here a drive maps to a folder that may not
// exist yet (the user's data folder on a fresh machine). For a file in a drive's root, such
// as the switched-on trace path, that folder is made. True when it was made.
bool MakeDriveRoot(const CString& path)
{
    CString folder(path);
    RemovePathFileName(folder);
    if (folder.GetLength() != 2 || folder[1] != ':')
        return false;
    std::string posix = vt::win32::DriveFolder(folder[0]);
    if (posix.empty())
        return false;
    CString error;
    return CreateFolderPath(vt::win32::PosixToWindowsPath(posix).c_str(), error) != FALSE;
}

} // namespace

CRTraceLog* CRTraceLog::Get()
{
    std::lock_guard<std::mutex> lock(InstanceLock());
    CRTraceLog*& log = Instance();
    if (!log)
        log = new CRTraceLog();
    return log;
}

void CRTraceLog::Release()
{
    std::lock_guard<std::mutex> lock(InstanceLock());
    CRTraceLog*& log = Instance();
    delete log;
    log = nullptr;
}

CRTraceLog::~CRTraceLog()
{
    if (m_file)
        m_file->Close();
}

void CRTraceLog::SetPath(const char* path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const char* p = path ? path : "";
    if (m_path.str() == p)
        return;
    if (m_file) {
        m_file->Close();
        m_file.reset();
    }
    m_path = p;
}

CString CRTraceLog::GetPath()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_path;
}

void CRTraceLog::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintfV(format, args);
    va_end(args);
}

void CRTraceLog::PrintfV(const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_path.IsEmpty())
        return;  // no log: nothing is formatted either
    CString message;
    message.FormatV(format, args);
    if (!m_file) {
        const auto mode = vt::win32::TextFile::Mode::AppendPrivate;
        m_file = vt::win32::TextFile::Open(m_path.str(), mode);
        if (!m_file && MakeDriveRoot(m_path))
            m_file = vt::win32::TextFile::Open(m_path.str(), mode);
        if (!m_file)
            return; // dropped; the next message tries again
        struct tm now{};
        std::string header;
        if (vt::win32::LocalBreakdown(vt::win32::Now(), now))
            header = vt::win32::FormatTime("%m/%d/%y %H:%M:%S", now);
        header += ' ';
        header.append(43, '=');
        header += '\n';
        m_file->Write(header);
    }
    m_file->Write(message.str());
    m_file->Flush();
}
