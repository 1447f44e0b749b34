// CQrvDTbl.cpp: one table of a database file over the keyed-record engine.
#include "datastore/CQrvDTbl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "datastore/CQrvDBase.h"
#include "platform/com/bstr.h"
#include "platform/isam/engine.h"
#include "platform/win32/path_map.h"

namespace isam = vt::isam;

namespace {

constexpr int kDataMode = isam::kModeShared | isam::kModePermanent | isam::kModeVariable | isam::kModeWriteThrough;
constexpr int kIndexMode = isam::kModeShared | isam::kModePermanent | isam::kModeWriteThrough;
constexpr int kExtension = 0x4000;

// UTF-16 to the 8-bit text of the system (UTF-8); an unpaired surrogate becomes U+FFFD.
CString FromUtf16(const char16_t* s)
{
    if (!s)
        return CString();
    return CString(vt::com::Utf16ToUtf8(s, std::char_traits<char16_t>::length(s)).c_str());
}

size_t TextLen(const char* s) { return s ? std::strlen(s) : 0; }

} // namespace

void QrvDBufGrow(std::vector<char>& buffer, int size)
{
    if (size > 0 && static_cast<size_t>(size) > buffer.size())
        buffer.resize(static_cast<size_t>(size), '\0');
}

CQrvDTbl::CQrvDTbl(const char* name, BOOL header, int key1Length, BOOL key1Dup, int key2Length, BOOL key2Dup)
    : m_fixedLen(key1Length + (key2Length > 0 ? key2Length : 0)),
      m_key1FieldLen(key1Length),
      m_key1KeyLen(key1Length + (key1Dup ? 4 : 0)),
      m_key2FieldLen(key2Length > 0 ? key2Length : 0),
      m_key2KeyLen(key2Length > 0 ? key2Length + (key2Dup ? 4 : 0) : 0),
      m_key1Dup(key1Dup),
      m_key2Dup(key2Length > 0 ? key2Dup : FALSE),
      m_header(header),
      m_name(name)
{
    QrvDBufGrow(m_recBuf, m_fixedLen + 1);
    QrvDBufGrow(m_keyBuf, (m_key1KeyLen > m_key2KeyLen ? m_key1KeyLen : m_key2KeyLen) + 1);
}

CQrvDTbl::~CQrvDTbl()
{
    Close();
}

void CQrvDTbl::IfilBuild(CQrvDBase* owner, int tableIndex)
{
    m_owner = owner;
    m_tblIndex = tableIndex;
    m_def = std::make_unique<isam::MemberDef>();
    m_def->dataMode = kDataMode;
    m_def->indexMode = kIndexMode;
    m_def->dataExtension = kExtension;
    m_def->indexExtension = kExtension;
    m_def->fixedLength = m_fixedLen;
    auto index = [](int offset, int fieldLen, BOOL dup) {
        isam::IndexDef x;
        x.keyLength = fieldLen + (dup ? 4 : 0);
        x.keyType = 0;
        x.duplicates = dup != FALSE;
        x.nullKeyTest = false;
        x.emptyChar = 0x20;
        x.segments = {{offset, fieldLen, 0}};
        return x;
    };
    m_def->indexes.push_back(index(0, m_key1FieldLen, m_key1Dup));
    if (m_key2FieldLen > 0)
        m_def->indexes.push_back(index(m_key1FieldLen, m_key2FieldLen, m_key2Dup));
}

BOOL CQrvDTbl::OpenCreate(BOOL create, CString& error)
{
    if (!m_def || !m_owner)
        return FALSE;
    m_memberName.Format("%s!%s", m_owner->PathGet().GetString(), m_name.GetString());
    m_def->fileName = m_memberName.str();
    m_def->dataFileNumber = -1;
    int rc;
    if (create) {
        rc = isam::MemberSetCreate(*m_def);
        if (rc == isam::kNoError && m_header) {
            // The header record: an all-NUL key1 and an empty payload.
            std::vector<char> rec(static_cast<size_t>(m_fixedLen) + 1, '\0');
            rc = isam::RecordAdd(m_def->dataFileNumber, rec.data(), static_cast<int>(rec.size()));
            isam::LockModeSet(isam::kLockFree);
            if (rc != isam::kNoError)
                Close();
        }
    } else {
        rc = isam::MemberSetOpen(*m_def);
    }
    if (rc != isam::kNoError) {
        int sysErr = 0;
        if (!isam::LastSystemError(sysErr))
            sysErr = -1;
        error.Format("CTree error %d (%d) opening \"%s!%s\"", rc, sysErr,
                     vt::win32::PathForUser(m_owner->PathGet().str()).c_str(), m_name.GetString());
        return FALSE;
    }
    if (m_header)
        Scan(0, 0, FALSE);
    return TRUE;
}

void CQrvDTbl::Close()
{
    if (m_def && m_def->dataFileNumber >= 0)
        isam::MemberSetClose(*m_def);
}

int CQrvDTbl::IndexNumber(int index) const
{
    return m_def->dataFileNumber + (index > 0 ? 1 : 0) + 1;
}

int CQrvDTbl::ResultMap(int engineResult)
{
    switch (engineResult) {
    case isam::kNoError:
        return 0;
    case isam::kDuplicateKey:
        return 1;
    case isam::kNoSuchRecord:
        return 2;
    default:
        return -1;
    }
}

void CQrvDTbl::RecRead()
{
    const char* bytes = nullptr;
    int len = 0;
    if (isam::CurrentRecordView(m_def->dataFileNumber, bytes, len) == isam::kNoError)
        RecTake(bytes, len);
}

void CQrvDTbl::RecTake(const char* bytes, int len)
{
    if (len <= 0)
        return;
    // One byte more than the record, always NUL, so that no text read runs past it.
    if (static_cast<size_t>(len) >= m_recBuf.size())
        QrvDBufGrow(m_recBuf, len + 1);
    std::memcpy(m_recBuf.data(), bytes, static_cast<size_t>(len));
    m_recLen = len;
    m_recBuf[static_cast<size_t>(len)] = '\0';
}

int CQrvDTbl::Find(int mode, const char* key, int index, BOOL lock, char* foundKey)
{
    if (!m_def || m_def->dataFileNumber < 0)
        return -1;
    isam::LockModeSet(lock ? isam::kLockBlocking : isam::kLockFree);
    // The record found comes back in place and is copied once, whole, into the buffer.
    const int kind = mode == 0 ? isam::kFindEqual : mode == 1 ? isam::kFindGreaterOrEqual : isam::kFindGreater;
    const char* bytes = nullptr;
    int len = 0;
    const int rc = isam::FindView(IndexNumber(index), kind, key, bytes, len, foundKey);
    int result = ResultMap(rc);
    if (result < 0)
        m_lastFailure = rc;
    if (result == 0)
        RecTake(bytes, len);
    return result;
}

int CQrvDTbl::Scan(int mode, int index, BOOL lock)
{
    if (!m_def || m_def->dataFileNumber < 0)
        return -1;
    isam::LockModeSet(lock ? isam::kLockBlocking : isam::kLockFree);
    int n = IndexNumber(index);
    int rc = mode == 0   ? isam::ReadFirst(n, nullptr)
             : mode == 1 ? isam::ReadLast(n, nullptr)
             : mode == 2 ? isam::ReadNext(n, nullptr)
                         : isam::ReadPrevious(n, nullptr);
    int result = ResultMap(rc);
    if (result < 0)
        m_lastFailure = rc;
    if (result == 0)
        RecRead();
    return result;
}

BOOL CQrvDTbl::PayloadGet(int result, CString* payload) const
{
    if (result != 0)
        return FALSE;
    if (payload) {
        // Assigned in place: a caller reading record after record into one string allocates
        // nothing once it has grown.
        if (m_recLen > m_fixedLen)
            payload->str().assign(m_recBuf.data() + m_fixedLen);
        else
            payload->Empty();
    }
    return TRUE;
}

namespace {

// What PayloadsRead hands to the engine's visit: each record's payload as a terminated text.
struct PayloadWalk {
    size_t fixedLen;
    CQrvDTbl::PayloadVisit visit;
    void* context;
    std::string scratch;  // a payload stored without its terminating NUL, terminated
};

bool PayloadFromRecord(const char* record, int length, void* context)
{
    auto& walk = *static_cast<PayloadWalk*>(context);
    const size_t len = static_cast<size_t>(length);
    if (len <= walk.fixedLen)
        return walk.visit("", walk.context) != FALSE;
    // The payload runs to its NUL (a cut key's full text may follow it); read in place when
    // the record holds that NUL.
    const char* payload = record + walk.fixedLen;
    if (!std::memchr(payload, 0, len - walk.fixedLen)) {
        walk.scratch.assign(payload, len - walk.fixedLen);
        payload = walk.scratch.c_str();
    }
    return walk.visit(payload, walk.context) != FALSE;
}

} // namespace

BOOL CQrvDTbl::PayloadsRead(int index, const char* prefix, PayloadVisit visit, void* context)
{
    if (!m_def || m_def->dataFileNumber < 0 || !visit)
        return FALSE;
    // A key field holds at most its length - 1 bytes: a longer prefix begins no key.
    const size_t n = TextLen(prefix);
    if (n + 1 > static_cast<size_t>(FieldLenGet(index)))
        return TRUE;
    PayloadWalk walk{static_cast<size_t>(m_fixedLen), visit, context, {}};
    return isam::ReadPrefix(IndexNumber(index), prefix ? prefix : "", static_cast<int>(n), PayloadFromRecord, &walk) ==
           isam::kNoError;
}

void CQrvDTbl::KeyFullGet(CString& out) const
{
    // A record whose key1 was cut carries the full text after its payload's NUL.
    if (m_recLen > m_fixedLen) {
        size_t payloadLen = std::strlen(m_recBuf.data() + m_fixedLen);
        size_t at = static_cast<size_t>(m_fixedLen) + payloadLen + 1;
        if (at < static_cast<size_t>(m_recLen)) {
            out = CString(m_recBuf.data() + at);
            return;
        }
    }
    KeyFieldGet(0, out);
}

BOOL CQrvDTbl::KeyIdentity(const char* text, int index, BOOL strict) const
{
    if (index > 0 || m_key1Dup)
        return TRUE;
    if (!strict && TextLen(text) < static_cast<size_t>(m_key1FieldLen))
        return TRUE;
    CString full;
    KeyFullGet(full);
    return full.Compare(text ? text : "") == 0;
}

BOOL CQrvDTbl::Read(const char* key, CString* payload, int index, BOOL lock, BOOL* failed)
{
    KeyPad(m_keyBuf.data(), key, index);
    int result = Find(0, m_keyBuf.data(), index, lock);
    if (failed)
        *failed = result < 0 ? TRUE : FALSE;
    if (result == 0 && !KeyIdentity(key, index, FALSE))
        return FALSE;
    return PayloadGet(result, payload);
}

BOOL CQrvDTbl::ReadW(const char16_t* key, CString* payload, int index, BOOL lock)
{
    CString text = FromUtf16(key);
    return Read(text, payload, index, lock);
}

BOOL CQrvDTbl::Write(const char* key1, const char* key2, const char* payload)
{
    if (!m_def || m_def->dataFileNumber < 0)
        return FALSE;
    if (!key1)
        key1 = "";
    size_t payloadLen = TextLen(payload);
    size_t key1Len = std::strlen(key1);
    bool cut = key1Len >= static_cast<size_t>(m_key1FieldLen);
    size_t len = static_cast<size_t>(m_fixedLen) + payloadLen + 1 + (cut ? key1Len + 1 : 0);
    QrvDBufGrow(m_recBuf, static_cast<int>(len) + 1);
    char* rec = m_recBuf.data();
    KeyFieldPut(rec, key1, 0);
    if (m_key2FieldLen > 0)
        KeyFieldPut(rec, key2 ? key2 : "", 1);
    if (payloadLen)
        std::memcpy(rec + m_fixedLen, payload, payloadLen);
    rec[m_fixedLen + payloadLen] = '\0';
    if (cut) {
        std::memcpy(rec + m_fixedLen + payloadLen + 1, key1, key1Len);
        rec[len - 1] = '\0';
    }
    rec[len] = '\0';
    // A new key is stored by one insert. Only when a record already holds the key (the unique
    // index refuses the insert) is it found, under its lock, and rewritten; a record whose cut
    // key matches but whose full key differs is never overwritten.
    int rc = isam::RecordAdd(m_def->dataFileNumber, rec, static_cast<int>(len));
    if (rc == isam::kDuplicateKey) {
        std::vector<char> record(rec, rec + len + 1);
        KeyPad(m_keyBuf.data(), key1, 0);
        BOOL found = Find(0, m_keyBuf.data(), 0, TRUE) == 0;
        if (found && !KeyIdentity(key1, 0, TRUE)) {
            isam::LockModeSet(isam::kLockFree);
            return FALSE;
        }
        QrvDBufGrow(m_recBuf, static_cast<int>(len) + 1);
        rec = m_recBuf.data();
        if (found) {
            // The stored record keeps its key1 field as it is.
            std::memcpy(rec + m_key1FieldLen, record.data() + m_key1FieldLen, len + 1 - static_cast<size_t>(m_key1FieldLen));
            rc = isam::RecordRewrite(m_def->dataFileNumber, rec, static_cast<int>(len));
        } else {
            std::memcpy(rec, record.data(), len + 1);
            rc = isam::RecordAdd(m_def->dataFileNumber, rec, static_cast<int>(len));
        }
    }
    isam::LockModeSet(isam::kLockFree);
    if (rc == isam::kNoError)
        m_recLen = static_cast<int>(len);
    else
        RecRead();  // the buffer again holds the record as stored
    return rc == isam::kNoError;
}

BOOL CQrvDTbl::Delete(const char* key, int index)
{
    if (DupGet(index))
        KeyCopy(m_keyBuf.data(), key, index);
    else
        KeyPad(m_keyBuf.data(), key, index);
    const int found = Find(0, m_keyBuf.data(), index, TRUE);
    if (found == 2)
        return TRUE; // no such record
    if (found != 0)
        return FALSE; // the search itself failed: whether the record is there is not known
    BOOL ok = TRUE;
    if (DupGet(index) || KeyIdentity(key, index, FALSE))
        ok = isam::RecordDelete(m_def->dataFileNumber) == isam::kNoError ? TRUE : FALSE;
    isam::LockModeSet(isam::kLockFree);
    return ok;
}

BOOL CQrvDTbl::DeleteW(const char16_t* key, int index)
{
    CString text = FromUtf16(key);
    return Delete(text, index);
}

BOOL CQrvDTbl::Unlock()
{
    isam::LockModeSet(isam::kLockFree);
    return TRUE;
}

BOOL CQrvDTbl::First(CString* payload, int index, BOOL lock)
{
    return PayloadGet(Scan(0, index, lock), payload);
}

BOOL CQrvDTbl::Next(CString* payload, int index, BOOL lock)
{
    return PayloadGet(Scan(2, index, lock), payload);
}

BOOL CQrvDTbl::FindEqual(const char* key, CString* payload, int index, BOOL lock)
{
    return PayloadGet(Find(0, key, index, lock), payload);
}

BOOL CQrvDTbl::FindGTE(const char* key, CString* payload, int index, BOOL lock)
{
    return PayloadGet(Find(1, key, index, lock), payload);
}

BOOL CQrvDTbl::FindGT(const char* key, CString* payload, int index, BOOL lock)
{
    return PayloadGet(Find(2, key, index, lock), payload);
}

void CQrvDTbl::KeyTrim(CString& key, int index) const
{
    int field = FieldLenGet(index);
    if (field > 0 && key.GetLength() >= field)
        key.Truncate(field - 1);
}

void CQrvDTbl::KeyFieldGet(int index, CString& out) const
{
    int offset = index > 0 ? m_key1FieldLen : 0;
    int field = FieldLenGet(index);
    const char* p = m_recBuf.data() + offset;
    const void* nul = std::memchr(p, 0, static_cast<size_t>(field));
    out = CString(p, nul ? static_cast<int>(static_cast<const char*>(nul) - p) : field);
}

void CQrvDTbl::KeyPad(char* buffer, const char* text, int index) const
{
    // The text as it is stored in the field (at most field length - 1 bytes), then NUL bytes
    // up to the key length; on a duplicates index the position part is therefore 0.
    int keyLen = KeyLenGet(index);
    size_t n = std::min(TextLen(text), static_cast<size_t>(FieldLenGet(index) > 0 ? FieldLenGet(index) - 1 : 0));
    std::memset(buffer, 0, static_cast<size_t>(keyLen));
    if (n)
        std::memcpy(buffer, text, n);
}

void CQrvDTbl::KeyFieldPut(char* record, const char* text, int index) const
{
    int field = FieldLenGet(index);
    char* p = record + (index > 0 ? m_key1FieldLen : 0);
    size_t n = std::min(TextLen(text), static_cast<size_t>(field > 0 ? field - 1 : 0));
    std::memset(p, 0, static_cast<size_t>(field));
    if (n)
        std::memcpy(p, text, n);
}

void CQrvDTbl::KeyCopy(char* buffer, const char* key, int index) const
{
    std::memcpy(buffer, key, static_cast<size_t>(KeyLenGet(index)));
}

void CQrvDTbl::KeyCurrentGet(char* buffer, int index) const
{
    if (m_def && m_def->dataFileNumber >= 0)
        isam::CurrentKey(IndexNumber(index), buffer);
}

std::vector<char> CQrvDTbl::KeyBufAlloc(int index) const
{
    return std::vector<char>(static_cast<size_t>(KeyLenGet(index)) + 1, '\0');
}
