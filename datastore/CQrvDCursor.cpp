// CQrvDCursor.cpp: key-prefix walks, counts and deletes over one index of a table.
#include "datastore/CQrvDCursor.h"

#include <cstring>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDTbl.h"

CQrvDCursor::CQrvDCursor(CQrvDTbl* table, int index, BOOL keyed)
    : m_index(index), m_keyed(keyed), m_key(table->KeyBufAlloc(index)), m_table(table)
{
}

CQrvDCursor::~CQrvDCursor() = default;

BOOL CQrvDCursor::PrefixMatch()
{
    // A key cannot begin with a prefix longer than itself.
    if (m_prefixLen > m_table->KeyLenGet(m_index))
        return FALSE;
    return std::memcmp(m_key.data(), m_prefix.GetString(), static_cast<size_t>(m_prefixLen)) == 0;
}

BOOL CQrvDCursor::Arrived(CString* payload, BOOL haveKey)
{
    if (!haveKey)
        m_table->KeyCurrentGet(m_key.data(), m_index);
    if (!PrefixMatch())
        return FALSE;
    return m_table->PayloadGet(0, payload);
}

BOOL CQrvDCursor::First(const char* prefix, CString* payload, BOOL lock)
{
    m_prefix = prefix;
    m_prefixLen = m_prefix.GetLength();
    m_table->KeyPad(m_key.data(), m_prefix, m_index);
    m_lastResult = m_table->Find(1, m_key.data(), m_index, lock, m_key.data());
    if (m_lastResult != 0)
        return FALSE;
    return Arrived(payload, TRUE);
}

BOOL CQrvDCursor::Next(CString* payload, BOOL lock)
{
    // A keyed step takes the key of the record it lands on with it.
    m_lastResult = m_keyed ? m_table->Find(2, m_key.data(), m_index, lock, m_key.data()) : m_table->Scan(2, m_index, lock);
    if (m_lastResult != 0)
        return FALSE;
    return Arrived(payload, m_keyed);
}

int CQrvDCursor::Count(const char* prefix)
{
    int n = 0;
    for (BOOL more = First(prefix, nullptr, FALSE); more; more = Next(nullptr, FALSE))
        ++n;
    return n;
}

BOOL CQrvDCursor::Delete(BOOL unlock)
{
    BOOL ok = m_table->Delete(m_key.data(), m_index);
    if (unlock)
        m_table->Unlock();
    return ok;
}

int CQrvDCursor::DeleteAll(const char* prefix)
{
    m_prefix = prefix;
    m_prefixLen = m_prefix.GetLength();
    m_table->KeyPad(m_key.data(), m_prefix, m_index);
    // The records go as one piece of work: all of them or, on a failure, none.
    CQrvDBaseWork work(m_table->OwnerGet());
    int n = 0;
    while ((m_lastResult = m_table->Find(1, m_key.data(), m_index, TRUE)) == 0) {
        m_table->KeyCurrentGet(m_key.data(), m_index);
        if (!PrefixMatch())
            break;
        if (!m_table->Delete(m_key.data(), m_index)) {
            m_lastResult = -1;
            break;
        }
        ++n;
    }
    if (Failed()) {
        // The work is dropped: none of the records goes (inside a caller's work, none of that
        // work is stored).
        m_table->Unlock();
        return 0;
    }
    // The last search locked the record after the matches (or nothing); free it, so that no
    // other process waits on a record this walk never meant to hold.
    m_table->Unlock();
    if (!work.Commit() && m_table->OwnerGet() && m_table->OwnerGet()->IsOpen())
        return 0;
    return n;
}
