// records.cpp: searches, walks and record changes on the members of open superfiles.
//
// A search runs one indexed query. Under blocking locks the found record is then locked
// (waiting while another holder keeps it) and the search runs again, so that the record handed
// back is the one the lock protects as it stands after the wait.
#include <sqlite3.h>

#include <cstring>

#include "platform/isam/engine_state.h"

namespace vt::isam {
namespace detail {
namespace {

Member* MemberOfData(int dataNumber)
{
    Engine& e = E();
    if (e.lastMember && e.lastMember->dataNumber == dataNumber)
        return e.lastMember;
    auto it = e.members.find(dataNumber);
    if (it == e.members.end())
        return nullptr;
    return e.lastMember = it->second.get();
}

Member* MemberOfIndex(int indexNumber, int& index)
{
    Engine& e = E();
    Member* m = e.lastMember;
    // File numbers are never shared, so a number inside the last member's range is its index.
    if (!m || indexNumber <= m->dataNumber || indexNumber > m->dataNumber + static_cast<int>(m->def.indexes.size())) {
        auto& ms = e.members;
        auto it = ms.upper_bound(indexNumber - 1);  // first data number >= indexNumber
        if (it == ms.begin())
            return nullptr;
        --it;                                       // last data number < indexNumber
        m = it->second.get();
        if (indexNumber - m->dataNumber - 1 >= static_cast<int>(m->def.indexes.size()))
            return nullptr;
        e.lastMember = m;
    }
    index = indexNumber - m->dataNumber - 1;
    return m;
}

// The key of index i without its position part: the segments of the record, zero-filled
// where the record is shorter.
// Hands each segment of index x to part(bytes, have, len): the segment's len bytes of which
// the record holds the first have (the rest count as zeros). Stops when part answers false.
template <class Part>
bool SegmentsEach(const IndexDef& x, const char* rec, size_t size, Part part)
{
    for (const Segment& g : x.segments) {
        size_t at = static_cast<size_t>(g.offset), len = static_cast<size_t>(g.length);
        size_t have = at < size ? std::min(len, size - at) : 0;
        if (!part(rec + at, have, len))
            return false;
    }
    return true;
}

void Field(const MemberDef& d, int i, const char* rec, size_t size, std::string& f)
{
    f.clear();
    SegmentsEach(d.indexes[static_cast<size_t>(i)], rec, size, [&f](const char* b, size_t have, size_t len) {
        f.append(b, have);
        f.append(len - have, '\0');
        return true;
    });
}

// The current record's key on index i (the index's key length bytes): its field, then on a
// duplicates index its position, big-endian.
void KeyBuild(const Member& m, int i, char* out)
{
    const IndexDef& x = m.def.indexes[static_cast<size_t>(i)];
    SegmentsEach(x, m.record.data(), m.record.size(), [&out](const char* b, size_t have, size_t len) {
        std::memcpy(out, b, have);
        if (have < len)
            std::memset(out + have, 0, len - have);
        out += len;
        return true;
    });
    if (x.duplicates) {
        uint32_t p = static_cast<uint32_t>(m.pos);
        out[0] = static_cast<char>(p >> 24);
        out[1] = static_cast<char>(p >> 16);
        out[2] = static_cast<char>(p >> 8);
        out[3] = static_cast<char>(p);
    }
}

// The current record's key on index i into a scratch string.
const std::string& KeyOf(const Member& m, int i, std::string& scratch)
{
    scratch.resize(static_cast<size_t>(m.def.indexes[static_cast<size_t>(i)].keyLength));
    KeyBuild(m, i, scratch.data());
    return scratch;
}

// Whether key (the index's key length bytes) is the current record's key on index i.
bool KeyIsCurrent(const Member& m, int i, const char* key)
{
    const IndexDef& x = m.def.indexes[static_cast<size_t>(i)];
    const bool same = SegmentsEach(x, m.record.data(), m.record.size(), [&key](const char* b, size_t have, size_t len) {
        if (std::memcmp(key, b, have) != 0)
            return false;
        for (size_t j = have; j < len; ++j)
            if (key[j] != 0)
                return false;
        key += len;
        return true;
    });
    if (!same)
        return false;
    if (!x.duplicates)
        return true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key);
    return (static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
            p[3]) == static_cast<uint32_t>(m.pos);
}

// Makes the record current (rec is taken over; it receives the former current record's bytes).
void SetCurrent(Member& m, int64_t pos, std::string& rec)
{
    m.positioned = m.exists = true;
    m.pos = pos;
    m.record.swap(rec);
    ++m.serial;
}

int SearchStmt(Member& m, int i, SearchKind kind, sqlite3_stmt*& out)
{
    if (m.search.empty())
        m.search.resize(m.def.indexes.size() * kSearchKinds);
    std::unique_ptr<Stmt>& s = m.search[static_cast<size_t>(i) * kSearchKinds + kind];
    if (!s) {
        const bool dup = m.def.indexes[static_cast<size_t>(i)].duplicates;
        const std::string k = std::string("k").append(std::to_string(i));
        const std::string col = dup ? "(" + k + ", pos)" : k;
        const std::string arg = dup ? "(?1, ?2)" : "?1";
        const std::string up = dup ? k + ", pos" : k;
        const std::string down = dup ? k + " DESC, pos DESC" : k + " DESC";
        std::string sql = "SELECT pos, rec FROM " + m.table;
        switch (kind) {
        case kEq: sql += dup ? " WHERE " + k + " = ?1 AND pos = ?2" : " WHERE " + k + " = ?1"; break;
        case kGe: sql += " WHERE " + col + " >= " + arg + " ORDER BY " + up + " LIMIT 1"; break;
        case kGt: sql += " WHERE " + col + " > " + arg + " ORDER BY " + up + " LIMIT 1"; break;
        case kLt: sql += " WHERE " + col + " < " + arg + " ORDER BY " + down + " LIMIT 1"; break;
        case kFirst: sql += " ORDER BY " + up + " LIMIT 1"; break;
        case kLast: sql += " ORDER BY " + down + " LIMIT 1"; break;
        case kAhead: sql += " WHERE " + col + " > " + arg + " ORDER BY " + up + " LIMIT ?3"; break;
        case kPrefix: sql = "SELECT rec FROM " + m.table + " WHERE " + k + " >= ?1 AND " + k + " < ?2 ORDER BY " + up; break;
        case kPrefixOpen: sql = "SELECT rec FROM " + m.table + " WHERE " + k + " >= ?1 ORDER BY " + up; break;
        default: break;
        }
        int rc = Prepare(*m.host, s, sql);
        if (rc != kNoError)
            return rc;
    }
    out = s->p;
    return kNoError;
}

void BindKey(Member& m, int i, sqlite3_stmt* q, const char* key, size_t size)
{
    const IndexDef& x = m.def.indexes[static_cast<size_t>(i)];
    if (x.duplicates) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(key) + size - 4;
        int64_t keyPos = static_cast<int64_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        sqlite3_bind_blob(q, 1, key, static_cast<int>(size) - 4, SQLITE_STATIC);
        sqlite3_bind_int64(q, 2, keyPos);
    } else {
        sqlite3_bind_blob(q, 1, key, static_cast<int>(size), SQLITE_STATIC);
    }
}

void ColumnsGet(sqlite3_stmt* q, int64_t& pos, std::string& rec)
{
    pos = sqlite3_column_int64(q, 0);
    // The record through its value: one call into the statement instead of two (a connection
    // is used by one thread only, so the value needs no protection).
    sqlite3_value* v = sqlite3_column_value(q, 1);
    const char* b = static_cast<const char*>(sqlite3_value_blob(v));
    rec.assign(b ? b : "", static_cast<size_t>(sqlite3_value_bytes(v)));
}

// One query: the record's position and bytes, kNoSuchRecord, or a failure.
int Query(Member& m, int i, SearchKind kind, const char* key, int64_t& pos, std::string& rec)
{
    sqlite3_stmt* q = nullptr;
    int rc = SearchStmt(m, i, kind, q);
    if (rc != kNoError)
        return rc;
    Reset reset{q};
    if (key)
        BindKey(m, i, q, key, static_cast<size_t>(m.def.indexes[static_cast<size_t>(i)].keyLength));
    int lrc = sqlite3_step(q);
    if (lrc == SQLITE_DONE)
        return kNoSuchRecord;
    if (lrc != SQLITE_ROW)
        return FromLibrary(*m.host, lrc);
    ColumnsGet(q, pos, rec);
    return kNoError;
}

// Read-ahead sizes: a walk's first fetch is small (most prefix walks are short, and a walk
// that changes the table restarts often), later ones grow to a cap.
constexpr int kAheadFirst = 2;
constexpr int kAheadGrowth = 8;
constexpr int kAheadMost = 1024;

// Reads the records after key on index i into the member's read-ahead rows.
int AheadFetch(Member& m, int i, const char* key, int batch)
{
    ReadAhead& a = m.ahead;
    a.index = -1;
    sqlite3_stmt* q = nullptr;
    int rc = SearchStmt(m, i, kAhead, q);
    if (rc != kNoError)
        return rc;
    Reset reset{q};
    BindKey(m, i, q, key, static_cast<size_t>(m.def.indexes[static_cast<size_t>(i)].keyLength));
    sqlite3_bind_int(q, 3, batch);
    if (a.rows.size() < static_cast<size_t>(batch))
        a.rows.resize(static_cast<size_t>(batch));
    size_t n = 0;
    int lrc;
    while ((lrc = sqlite3_step(q)) == SQLITE_ROW) {
        ReadAhead::Row& row = a.rows[n++];
        ColumnsGet(q, row.pos, row.rec);
    }
    if (lrc != SQLITE_DONE)
        return FromLibrary(*m.host, lrc);
    a.index = i;
    a.next = 0;
    a.count = n;
    a.batch = batch;
    a.complete = n < static_cast<size_t>(batch);
    return kNoError;
}

// The step past the current record on index i from what was read ahead (fetching more when
// the rows are used up).
int AheadStep(Member& m, int i)
{
    ReadAhead& a = m.ahead;
    const bool continuing = a.index == i && a.current == m.serial;
    if (!continuing || a.next >= a.count) {
        if (continuing && a.complete)
            return kNoSuchRecord;
        int batch = continuing ? std::min(a.batch * kAheadGrowth, kAheadMost) : kAheadFirst;
        int rc = AheadFetch(m, i, KeyOf(m, i, m.fetchKey).data(), batch);
        if (rc != kNoError)
            return rc;
    }
    if (a.next >= a.count) {
        a.index = -1;
        return kNoSuchRecord;
    }
    ReadAhead::Row& row = a.rows[a.next++];
    SetCurrent(m, row.pos, row.rec);
    a.current = m.serial;
    return kNoError;
}

void CopyOut(const Member& m, void* record)
{
    if (record) {
        size_t n = std::min(m.record.size(), static_cast<size_t>(m.def.fixedLength));
        std::memcpy(record, m.record.data(), n);
    }
}

// A search on an index; on kNoError the member and index searched are in *found and *index
// when asked for.
int Search(int indexNumber, SearchKind kind, const void* key, void* record, Member** found = nullptr,
           int* index = nullptr)
{
    Engine& e = E();
    if (!e.initialised)
        return kNotInitialised;
    int i = 0;
    Member* m = MemberOfIndex(indexNumber, i);
    if (!m)
        return kBadFileNumber;
    if (found) {
        *found = m;
        *index = i;
    }
    const char* k = nullptr;
    if (kind == kEq || kind == kGe || kind == kGt || kind == kLt) {
        if (!key)
            return kBadRecord;
        k = static_cast<const char*>(key);
    }
    if (kind == kGt && e.lockMode != kLockBlocking && m->positioned && KeyIsCurrent(*m, i, k)) {
        // A step of a walk: served from the rows read ahead.
        int rc = AheadStep(*m, i);
        if (rc == kNoError)
            CopyOut(*m, record);
        return rc;
    }
    int64_t pos = 0;
    std::string rec;
    int rc = Query(*m, i, kind, k, pos, rec);
    if (rc != kNoError)
        return rc;
    // Under blocking locks: lock what was found, then look again; stop once the search lands
    // on a record already locked.
    while (e.lockMode == kLockBlocking) {
        AheadDrop(*m->host, nullptr);
        rc = RecordLock(*m, pos);
        if (rc != kNoError)
            return rc;
        int64_t again = 0;
        rc = Query(*m, i, kind, k, again, rec);
        if (rc != kNoError)
            return rc;
        if (again == pos)
            break;
        pos = again;
    }
    SetCurrent(*m, pos, rec);
    CopyOut(*m, record);
    return kNoError;
}

// Steps from the current record's key (next and previous).
int Step(int indexNumber, bool forward, void* record)
{
    if (!E().initialised)
        return kNotInitialised;
    int i = 0;
    Member* m = MemberOfIndex(indexNumber, i);
    if (!m)
        return kBadFileNumber;
    if (!m->positioned)
        return kNoCurrentRecord;
    return Search(indexNumber, forward ? kGt : kLt, KeyOf(*m, i, m->stepKey).data(), record);
}

// The key columns of a record about to be stored, in the member's scratch strings.
void FieldsMake(Member& m, const char* rec, size_t size)
{
    m.fields.resize(m.def.indexes.size());
    for (size_t i = 0; i < m.fields.size(); ++i)
        Field(m.def, static_cast<int>(i), rec, size, m.fields[i]);
}

void BindFields(sqlite3_stmt* q, int first, const std::vector<std::string>& f)
{
    for (size_t i = 0; i < f.size(); ++i)
        sqlite3_bind_blob(q, first + static_cast<int>(i), f[i].data(), static_cast<int>(f[i].size()), SQLITE_STATIC);
}

} // namespace

void AheadDrop(const Host& h, const std::string* table)
{
    for (auto& [number, other] : E().hosts) {
        if (other.get() != &h && other->posix != h.posix)
            continue;
        for (Member* m : other->members)
            if (!table || m->table == *table)
                m->ahead.index = -1;
    }
}

} // namespace detail

using namespace detail;

int FindEqual(int indexNumber, const void* key, void* record) { return Search(indexNumber, kEq, key, record); }
int FindGreaterOrEqual(int indexNumber, const void* key, void* record) { return Search(indexNumber, kGe, key, record); }
int FindGreater(int indexNumber, const void* key, void* record) { return Search(indexNumber, kGt, key, record); }
int FindView(int indexNumber, int kind, const void* key, const char*& bytes, int& length, void* foundKey)
{
    Engine& e = E();
    if (!e.initialised)
        return kNotInitialised;
    if (kind != kFindEqual && kind != kFindGreaterOrEqual && kind != kFindGreater)
        return kBadRecord;
    int i = 0;
    Member* m = MemberOfIndex(indexNumber, i);
    int rc;
    if (m && key && kind == kFindGreater && e.lockMode != kLockBlocking && m->positioned &&
        KeyIsCurrent(*m, i, static_cast<const char*>(key)))
        rc = AheadStep(*m, i);   // a step of a walk, as Search takes it
    else
        rc = Search(indexNumber, kind == kFindEqual ? kEq : kind == kFindGreater ? kGt : kGe, key, nullptr, &m, &i);
    if (rc != kNoError)
        return rc;
    bytes = m->record.data();
    length = static_cast<int>(m->record.size());
    if (foundKey)
        KeyBuild(*m, i, static_cast<char*>(foundKey));
    return kNoError;
}

int ReadFirst(int indexNumber, void* record) { return Search(indexNumber, kFirst, nullptr, record); }
int ReadLast(int indexNumber, void* record) { return Search(indexNumber, kLast, nullptr, record); }
int ReadNext(int indexNumber, void* record) { return Step(indexNumber, true, record); }
int ReadPrevious(int indexNumber, void* record) { return Step(indexNumber, false, record); }

int ReadPrefix(int indexNumber, const void* prefix, int prefixLength, PrefixVisit visit, void* context)
{
    if (!E().initialised)
        return kNotInitialised;
    int i = 0;
    Member* m = MemberOfIndex(indexNumber, i);
    if (!m)
        return kBadFileNumber;
    const IndexDef& x = m->def.indexes[static_cast<size_t>(i)];
    const int field = x.keyLength - (x.duplicates ? 4 : 0);
    if (prefixLength < 0 || prefixLength > field || (prefixLength > 0 && !prefix) || !visit)
        return kBadRecord;
    // The keys that begin with the prefix are those from the prefix itself up to (not
    // including) the prefix with its last byte below 0xFF raised by one and the rest dropped;
    // a prefix of nothing but 0xFF bytes (or none) has no upper end.
    const char* p = static_cast<const char*>(prefix);
    size_t upper = static_cast<size_t>(prefixLength);
    while (upper > 0 && static_cast<unsigned char>(p[upper - 1]) == 0xFF)
        --upper;
    std::string end;
    if (upper > 0) {
        end.assign(p, upper);
        end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    }
    sqlite3_stmt* q = nullptr;
    int rc = SearchStmt(*m, i, upper > 0 ? kPrefix : kPrefixOpen, q);
    if (rc != kNoError)
        return rc;
    Reset reset{q};
    sqlite3_bind_blob(q, 1, prefixLength > 0 ? p : "", prefixLength, SQLITE_STATIC);
    if (upper > 0)
        sqlite3_bind_blob(q, 2, end.data(), static_cast<int>(end.size()), SQLITE_STATIC);
    int lrc;
    while ((lrc = sqlite3_step(q)) == SQLITE_ROW) {
        const char* b = static_cast<const char*>(sqlite3_column_blob(q, 0));
        int n = sqlite3_column_bytes(q, 0);
        if (!visit(b ? b : "", n, context))
            return kNoError;
    }
    return lrc == SQLITE_DONE ? kNoError : FromLibrary(*m->host, lrc);
}

int CurrentKey(int indexNumber, void* key)
{
    if (!E().initialised)
        return kNotInitialised;
    int i = 0;
    Member* m = MemberOfIndex(indexNumber, i);
    if (!m)
        return kBadFileNumber;
    if (!m->positioned)
        return kNoCurrentRecord;
    KeyBuild(*m, i, static_cast<char*>(key));
    return kNoError;
}

int CurrentRecordLength(int dataFileNumber)
{
    Member* m = E().initialised ? MemberOfData(dataFileNumber) : nullptr;
    return m && m->exists ? static_cast<int>(m->record.size()) : 0;
}

int RecordReRead(int dataFileNumber, void* buffer, int length)
{
    const char* bytes = nullptr;
    int have = 0;
    if (int rc = CurrentRecordView(dataFileNumber, bytes, have); rc != kNoError)
        return rc;
    std::memcpy(buffer, bytes, static_cast<size_t>(std::min(have, length > 0 ? length : 0)));
    return kNoError;
}

int CurrentRecordView(int dataFileNumber, const char*& bytes, int& length)
{
    if (!E().initialised)
        return kNotInitialised;
    Member* m = MemberOfData(dataFileNumber);
    if (!m)
        return kBadFileNumber;
    if (!m->exists)
        return kNoCurrentRecord;
    bytes = m->record.data();
    length = static_cast<int>(m->record.size());
    return kNoError;
}

int RecordAdd(int dataFileNumber, const void* record, int length)
{
    if (!E().initialised)
        return kNotInitialised;
    Member* m = MemberOfData(dataFileNumber);
    if (!m)
        return kBadFileNumber;
    if (!record || length < m->def.fixedLength)
        return kBadRecord;
    const char* rec = static_cast<const char*>(record);
    if (int work = WorkCheck(*m->host))
        return work;
    AheadDrop(*m->host, &m->table);
    FieldsMake(*m, rec, static_cast<size_t>(length));
    const std::vector<std::string>& f = m->fields;
    if (!m->insert) {
        std::string sql = "INSERT INTO " + m->table + "(rec";
        std::string vals = "?1";
        for (size_t i = 0; i < f.size(); ++i) {
            sql += ", k" + std::to_string(i);
            vals += ", ?" + std::to_string(i + 2);
        }
        int rc = Prepare(*m->host, m->insert, sql + ") VALUES(" + vals + ")");
        if (rc != kNoError)
            return rc;
    }
    sqlite3_stmt* q = m->insert->p;
    int lrc;
    {
        Reset reset{q};
        sqlite3_bind_blob(q, 1, rec, length, SQLITE_STATIC);
        BindFields(q, 2, f);
        lrc = sqlite3_step(q);
    }
    if (lrc != SQLITE_DONE)
        return FromLibrary(*m->host, lrc);
    int64_t pos = sqlite3_last_insert_rowid(m->host->db);
    std::string stored(rec, static_cast<size_t>(length));
    SetCurrent(*m, pos, stored);
    if (pos > 0xFFFFFFFFLL) {
        // Positions are four bytes in the keys; a file that ran out of them takes no more.
        RecordDelete(dataFileNumber);
        return kIoError;
    }
    return kNoError;
}

int RecordRewrite(int dataFileNumber, const void* record, int length)
{
    if (!E().initialised)
        return kNotInitialised;
    Member* m = MemberOfData(dataFileNumber);
    if (!m)
        return kBadFileNumber;
    if (!m->exists)
        return kNoCurrentRecord;
    if (!record || length < m->def.fixedLength)
        return kBadRecord;
    const char* rec = static_cast<const char*>(record);
    if (int work = WorkCheck(*m->host))
        return work;
    AheadDrop(*m->host, &m->table);
    FieldsMake(*m, rec, static_cast<size_t>(length));
    const std::vector<std::string>& f = m->fields;
    if (!m->update) {
        std::string sql = "UPDATE " + m->table + " SET rec = ?1";
        for (size_t i = 0; i < f.size(); ++i)
            sql += ", k" + std::to_string(i) + " = ?" + std::to_string(i + 2);
        int rc = Prepare(*m->host, m->update, sql + " WHERE pos = ?" + std::to_string(f.size() + 2));
        if (rc != kNoError)
            return rc;
    }
    sqlite3_stmt* q = m->update->p;
    int lrc;
    {
        Reset reset{q};
        sqlite3_bind_blob(q, 1, rec, length, SQLITE_STATIC);
        BindFields(q, 2, f);
        sqlite3_bind_int64(q, static_cast<int>(f.size()) + 2, m->pos);
        lrc = sqlite3_step(q);
    }
    if (lrc != SQLITE_DONE)
        return FromLibrary(*m->host, lrc);
    if (sqlite3_changes(m->host->db) == 0) {
        m->exists = false;   // deleted by another open since it was read
        return kNoCurrentRecord;
    }
    std::string stored(rec, static_cast<size_t>(length));
    SetCurrent(*m, m->pos, stored);
    return kNoError;
}

int RecordDelete(int dataFileNumber)
{
    if (!E().initialised)
        return kNotInitialised;
    Member* m = MemberOfData(dataFileNumber);
    if (!m)
        return kBadFileNumber;
    if (!m->exists)
        return kNoCurrentRecord;
    if (int work = WorkCheck(*m->host))
        return work;
    AheadDrop(*m->host, &m->table);
    int rc = Prepare(*m->host, m->remove, "DELETE FROM " + m->table + " WHERE pos = ?1");
    if (rc != kNoError)
        return rc;
    sqlite3_stmt* q = m->remove->p;
    int lrc;
    {
        Reset reset{q};
        sqlite3_bind_int64(q, 1, m->pos);
        lrc = sqlite3_step(q);
    }
    if (lrc != SQLITE_DONE)
        return FromLibrary(*m->host, lrc);
    m->exists = false;
    return sqlite3_changes(m->host->db) == 0 ? kNoSuchRecord : kNoError;
}

} // namespace vt::isam
