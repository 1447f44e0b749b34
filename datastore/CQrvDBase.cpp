// CQrvDBase.cpp: one database file: the engine superfile, its version resource and its tables.
#include "datastore/CQrvDBase.h"

#include <cerrno>
#include <cstring>

#include "datastore/CQrvDTbl.h"
#include "platform/isam/engine.h"
#include "platform/win32/files.h"
#include "platform/win32/path_map.h"

namespace isam = vt::isam;

namespace {

constexpr int kFileMode = isam::kModeShared | isam::kModePermanent | isam::kModeVariable |
                          isam::kModeWriteThrough | isam::kModeSuperfile;  // 0x247
constexpr const char* kVersionName = "QRV!Version";
constexpr int kVersionSize = 268;
constexpr int kVersionTextAt = 20;

bool g_engineInitialised = false;

// The engine's error `rc` on the file `path`: the path as the user knows it and, when the
// engine met a system error opening or creating the file, that error's text; a file that is not
// one of the engine's is said to be no database or a damaged one.
CString OpenError(int rc, const char* path)
{
    CString text;
    text.Format("CTree error %d opening \"%s\"", rc, vt::win32::PathForUser(path ? path : "").c_str());
    const CString why = QrvDBaseReason(rc);
    if (!why.IsEmpty()) {
        text += ": ";
        text += why;
    }
    return text;
}

} // namespace

CString QrvDBaseReason(int rc)
{
    if (rc == isam::kSharedLogBusy)
        return "the file is on a network folder in a mode that only programs of one machine can share, and "
               "another program has it open; close it there, then open it again here to convert it";
    if (rc == isam::kNotEngineFile)
        return "the file is not a Vellumtide database, or it is damaged";
    int sysErr = 0;
    if ((rc == isam::kOpenFailed || rc == isam::kCreateFailed || rc == isam::kIoError) &&
        isam::LastSystemError(sysErr) && sysErr > 0)
        return std::strerror(sysErr);
    return CString();
}

int QrvDBaseSystemError()
{
    int error = 0;
    return isam::LastSystemError(error) ? error : 0;
}

void QrvDBaseSystemErrorClear()
{
    isam::LastSystemErrorClear();
}

CString QrvDBaseWriteTrouble(int systemError)
{
    if (systemError == 0)
        return CString();
    CString text;
    if (systemError == ENOSPC || systemError == EDQUOT)
        text.Format("the disk holding it is full (%s)", std::strerror(systemError));
    else
        text = std::strerror(systemError);
    return text;
}

void CQrvDBaseEngineClose()
{
    if (g_engineInitialised) {
        isam::EngineShutdown();
        g_engineInitialised = false;
    }
}

CQrvDBase::CQrvDBase()
{
    if (!g_engineInitialised) {
        isam::EngineInit(8, 16, 128);
        g_engineInitialised = true;
    }
}

CQrvDBase::~CQrvDBase()
{
    Close();
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
        delete m_tables.GetAt(i);
    m_tables.RemoveAll();
}

CQrvDTbl* CQrvDBase::TblAdd(const char* name, BOOL header, int key1Length, BOOL key1Dup, int key2Length, BOOL key2Dup)
{
    CQrvDTbl* t = new CQrvDTbl(name, header, key1Length, key1Dup, key2Length, key2Dup);
    INT_PTR index = m_tables.Add(t);
    t->IfilBuild(this, static_cast<int>(index));
    return t;
}

CQrvDTbl* CQrvDBase::TblFind(const char* name, int* index) const
{
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i) {
        CQrvDTbl* t = m_tables.GetAt(i);
        if (t->NameGet().Compare(name ? name : "") == 0) {
            if (index)
                *index = static_cast<int>(i);
            return t;
        }
    }
    return nullptr;
}

BOOL CQrvDBase::Open(const char* path, BOOL create, CString& error)
{
    Close();
    m_versionMismatch = FALSE;
    m_versionStored.Empty();
    if (create)
        return Create(path, error) && Open(path, FALSE, error);
    m_path = path;

    m_fileNo = isam::FileNumbersReserve(2);
    isam::LastSystemErrorClear();
    int rc = isam::DataFileOpen(m_fileNo, m_path, kFileMode);
    if (rc != isam::kNoError) {
        m_fileNo = -1;
        if (rc == isam::kNotEngineFile && RemovedBlank(path))
            return Open(path, TRUE, error);
        error = OpenError(rc, m_path);
        return FALSE;
    }

    if (!m_versionWanted.IsEmpty()) {
        VersionRead(m_versionStored);
        if (m_versionStored.IsEmpty()) {
            // No version: either a file left empty by an interrupted creation, which is made
            // afresh (offering no conversion), or a file of the first version.
            isam::FileClose(m_fileNo, 0);
            m_fileNo = -1;
            if (RemovedBlank(path))
                return Open(path, TRUE, error);
            isam::LastSystemErrorClear();
            rc = isam::DataFileOpen(m_fileNo = isam::FileNumbersReserve(2), m_path, kFileMode);
            if (rc != isam::kNoError) {
                m_fileNo = -1;
                error = OpenError(rc, m_path);
                return FALSE;
            }
            m_versionStored = "0001";
        }
        if (m_versionStored.Compare(m_versionWanted) != 0) {
            error.Format("\"%s\" is version \"%s\", expected is \"%s\"", vt::win32::PathForUser(m_path.str()).c_str(),
                         m_versionStored.GetString(), m_versionWanted.GetString());
            isam::FileClose(m_fileNo, 0);
            m_fileNo = -1;
            m_versionMismatch = TRUE;
            return FALSE;
        }
    }

    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i) {
        if (!m_tables.GetAt(i)->OpenCreate(FALSE, error)) {
            // Leave nothing open: the tables opened so far, then the host.
            for (INT_PTR j = i - 1; j >= 0; --j)
                m_tables.GetAt(j)->Close();
            isam::FileClose(m_fileNo, 0);
            m_fileNo = -1;
            if (RemovedBlank(path)) // no tables at all: an interrupted creation's leftover
                return Open(path, TRUE, error);
            return FALSE;
        }
    }
    m_opened = TRUE;
    return TRUE;
}

BOOL CQrvDBase::RemovedBlank(const char* path)
{
    bool removed = false;
    return isam::DataFileRemoveIfBlank(path, removed) == isam::kNoError && removed;
}

BOOL CQrvDBase::Create(const char* path, CString& error)
{
    // Built whole under a temporary name beside the file, then moved into place: a crash
    // leaves either no file or a complete one under the user's name.
    // Under the creation lock no other creation of the file runs, and what killed ones left
    // beside it is cleared away.
    struct CreationLock {
        int handle = -1;
        ~CreationLock() { isam::DataFileCreationUnlock(handle); }
    } creation;
    isam::LastSystemErrorClear();
    int rc = isam::DataFileCreationLock(path, true, creation.handle);
    if (rc != isam::kNoError) {
        m_path = path;
        error = OpenError(rc, path);
        return FALSE;
    }
    const std::string temp = isam::DataFileTempPath(path);
    isam::DataFileDiscard(temp.c_str()); // left by an earlier process of the same number
    m_path = temp.c_str();
    auto fail = [&](const CString& why) {
        m_path = path;
        error = why;
        // The user knows the file by its own name.
        error.Replace(vt::win32::PathForUser(temp).c_str(), vt::win32::PathForUser(path).c_str());
        isam::DataFileDiscard(temp.c_str());
        return FALSE;
    };
    CString why;
    m_fileNo = isam::FileNumbersReserve(2);
    isam::LastSystemErrorClear();
    rc = isam::DataFileCreate(m_fileNo, m_path, 0, 0, kFileMode);
    if (rc != isam::kNoError) {
        m_fileNo = -1;
        return fail(OpenError(rc, path));
    }
    // A new file without its version would read as "0001" ever after: a version that cannot
    // be stored fails the create.
    if (!m_versionWanted.IsEmpty() && (rc = VersionAdd(m_versionWanted)) != isam::kNoError) {
        isam::FileClose(m_fileNo, 0);
        m_fileNo = -1;
        return fail(OpenError(rc, path));
    }
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i) {
        if (!m_tables.GetAt(i)->OpenCreate(TRUE, why)) {
            for (INT_PTR j = i - 1; j >= 0; --j)
                m_tables.GetAt(j)->Close();
            isam::FileClose(m_fileNo, 0);
            m_fileNo = -1;
            return fail(why);
        }
    }
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
        m_tables.GetAt(i)->Close();
    isam::FileClose(m_fileNo, 0);
    m_fileNo = -1;
    // kIoError here means the file is in place but its folder may not be synced yet.
    isam::LastSystemErrorClear();
    rc = isam::DataFilePublish(temp.c_str(), path);
    int sysErr = 0;
    if (rc == isam::kCreateFailed && isam::LastSystemError(sysErr) && sysErr == EEXIST) {
        // Another process made the file meanwhile; a file under the final name is always
        // whole, so that one is opened and this copy goes.
        isam::DataFileDiscard(temp.c_str());
        m_path = path;
        return TRUE;
    }
    if (rc != isam::kNoError && rc != isam::kIoError) {
        return fail(OpenError(rc, path));
    }
    m_path = path;
    return TRUE;
}

BOOL CQrvDBase::OpenCreate(const char* path, const char* version, CString& error)
{
    BOOL missing = GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES;
    m_versionWanted = version;
    BOOL ok = Open(path, missing, error);
    if (ok && missing) {
        // A new file is opened again like an existing one, its version read back.
        Close();
        ok = Open(path, FALSE, error);
    }
    return ok;
}

void CQrvDBase::Close()
{
    if (!m_opened)
        return;
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
        m_tables.GetAt(i)->Close();
    isam::FileClose(m_fileNo, 0);
    m_fileNo = -1;
    m_opened = FALSE;
}

BOOL CQrvDBase::WorkBegin()
{
    return m_opened && isam::TransactionBegin(m_fileNo) == isam::kNoError;
}

BOOL CQrvDBase::WorkEnd(BOOL commit)
{
    if (!m_opened)
        return FALSE;
    int rc = commit ? isam::TransactionCommit(m_fileNo) : isam::TransactionAbort(m_fileNo);
    return commit && rc == isam::kNoError;
}

BOOL CQrvDBase::Checkpoint(CString* why)
{
    constexpr int kWaitMs = 5000;
    if (!m_opened) {
        if (why)
            *why = "the database is not open";
        return FALSE;
    }
    isam::LastSystemErrorClear();
    const int rc = isam::Checkpoint(m_fileNo, kWaitMs);
    if (rc == isam::kNoError)
        return TRUE;
    if (why) {
        *why = rc == isam::kFileBusy ? CString("busy") : QrvDBaseReason(rc);
        if (why->IsEmpty())
            why->Format("error %d of the record engine", rc);
    }
    return FALSE;
}

void CQrvDBase::VersionRead(CString& out)
{
    char rec[kVersionSize + 1] = {};
    if (isam::ResourceGet(m_fileNo, kVersionName, rec, kVersionSize, isam::kResourceByName) > 0)
        out = CString(rec + kVersionTextAt);  // rec[268] stays NUL
    else
        out.Empty();
}

void CQrvDBase::VersionWrite(const char* text)
{
    VersionAdd(text);
}

int CQrvDBase::VersionAdd(const char* text)
{
    unsigned char rec[kVersionSize] = {};
    rec[0] = 0x01;  // type 0x00010001, little-endian
    rec[2] = 0x01;
    rec[4] = 0x01;  // number 1
    std::memcpy(rec + 8, kVersionName, std::strlen(kVersionName) + 1);
    size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<size_t>(kVersionSize - kVersionTextAt - 1))
        n = static_cast<size_t>(kVersionSize - kVersionTextAt - 1);
    if (n)
        std::memcpy(rec + kVersionTextAt, text, n);
    return isam::ResourceAdd(m_fileNo, rec, kVersionSize);
}
