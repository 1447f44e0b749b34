// engine.cpp: engine life, file numbers, superfile hosts, resources and member sets.
//
// A superfile is a SQLite file in write-ahead-log mode (rollback-journal mode on a network file
// system, see engine.h): vt_resource holds the named resources,
// vt_member the member catalogue (table name and key definition), and each member is a table
// m<id>(pos, rec, k0, k1, ...) whose pos is the record's position and whose k<i> is the key of
// index i without its position suffix; a unique index is UNIQUE on k<i>, a duplicate-allowing
// one orders (k<i>, pos).
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/isam/engine_state.h"
#include "platform/isam/sys_calls.h"
#include "platform/win32/path_map.h"

namespace vt::isam {
namespace detail {

Stmt::~Stmt()
{
    if (p)
        sqlite3_finalize(p);
}

int Prepare(Host& h, std::unique_ptr<Stmt>& s, const std::string& sql)
{
    if (s)
        return kNoError;
    auto st = std::make_unique<Stmt>();
    int rc = sqlite3_prepare_v3(h.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st->p, nullptr);
    if (rc != SQLITE_OK)
        return FromLibrary(h, rc);
    s = std::move(st);
    return kNoError;
}

Reset::~Reset()
{
    sqlite3_reset(p);
    sqlite3_clear_bindings(p);
}

void NoteErrno(int e)
{
    if (e != 0)
        E().lastErrno = e;
}

int FromLibrary(Host& h, int rc)
{
    if (h.db)
        NoteErrno(sqlite3_system_errno(h.db));
    // The library answers a full disk without the system's error (it forgets ENOSPC): noted
    // here, so that the caller can say the disk is full rather than that a write failed.
    if ((rc & 0xFF) == SQLITE_FULL)
        NoteErrno(ENOSPC);
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return kNoError;
    case SQLITE_CONSTRAINT:
        return kDuplicateKey;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kFileBusy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return kNotEngineFile;
    default:
        return kIoError;
    }
}

namespace {

bool NumbersFree(int first, int count)
{
    for (int i = 0; i < count; ++i)
        if (E().used.count(first + i))
            return false;
    return true;
}

void NumbersMark(int first, int count, bool inUse)
{
    for (int i = 0; i < count; ++i) {
        if (inUse)
            E().used[first + i] = true;
        else
            E().used.erase(first + i);
    }
}

int Exec(Host& h, const char* sql)
{
    int rc = sqlite3_exec(h.db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? kNoError : FromLibrary(h, rc);
}

void HostRelease(Host& h)
{
    h.resGet.reset();
    h.resAdd.reset();
    if (h.db) {
        sqlite3_close_v2(h.db);
        h.db = nullptr;
    }
    const sys::Calls& c = sys::Get();
    if (h.lockFd >= 0)
        c.close(h.lockFd);
    if (h.dirFd >= 0)
        c.close(h.dirFd);
    h.lockFd = h.dirFd = -1;
}

void MemberRelease(Member& m)
{
    m.search.clear();
    m.byPos.reset();
    m.insert.reset();
    m.update.reset();
    m.remove.reset();
}

const char* JournalMode(const Host& h)
{
    return h.network ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL";
}

// Puts the open file in its journal mode; false when the library refuses.
bool JournalModeSet(Host& h)
{
    sqlite3_stmt* q = nullptr;
    int lrc = sqlite3_prepare_v2(h.db, JournalMode(h), -1, &q, nullptr);
    std::string mode;
    if (lrc == SQLITE_OK && (lrc = sqlite3_step(q)) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(q, 0))
            mode = reinterpret_cast<const char*>(text);
    sqlite3_finalize(q);
    if (lrc != SQLITE_ROW) {
        FromLibrary(h, lrc);
        return false;
    }
    // On a local file system a file that stays in another mode (the library could not switch
    // it while another open has it) is used as it is.
    return !h.network || mode == "delete";
}

// On a network file system: when the file is in write-ahead-log mode (bytes 18 and 19 of its
// header are 2), this open must be its only one to switch it to the rollback journal, so the
// open marker is made exclusive (`claimed`) until the switch is done; kSharedLogBusy while
// another open has the file. A file in rollback-journal mode needs nothing.
int LogModeClaim(Host& h, bool shared, bool& claimed)
{
    claimed = false;
    const sys::Calls& c = sys::Get();
    int fd = c.openat(h.dirFd, h.base.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        NoteErrno(errno);
        return kOpenFailed;
    }
    unsigned char header[20] = {};
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    c.close(fd);
    const bool walMode = n == static_cast<ssize_t>(sizeof header) && (header[18] == 2 || header[19] == 2);
    if (!walMode || !shared)
        return kNoError; // nothing to switch, or the marker is exclusive already
    const int rc = MarkerLock(h, true, false);
    if (rc == kFileBusy)
        return kSharedLogBusy;
    claimed = rc == kNoError;
    return rc;
}

int HostOpen(int fileNumber, const char* path, int mode, bool create)
{
    Engine& e = E();
    if (!e.initialised)
        return kNotInitialised;
    const int failed = create ? kCreateFailed : kOpenFailed;
    if (!path || fileNumber < 0 || !NumbersFree(fileNumber, 2))
        return path ? kBadFileNumber : failed;
    if (!(mode & kModeSuperfile))
        return kBadDefinition;

    auto h = std::make_unique<Host>();
    h->fileNumber = fileNumber;
    h->path = path;
    if (!vt::win32::MapWindowsPath(path, h->posix)) {
        NoteErrno(ENOENT);
        return failed;
    }
    size_t slash = h->posix.rfind('/');
    if (slash == std::string::npos || slash + 1 == h->posix.size()) {
        NoteErrno(EISDIR);
        return failed;
    }
    h->base = h->posix.substr(slash + 1);
    const sys::Calls& c = sys::Get();
    bool madeFile = false;
    int rc = OpenFolder(slash == 0 ? std::string("/") : h->posix.substr(0, slash), h->dirFd);
    if (rc != kNoError)
        return failed;

    auto fail = [&](int code) {
        HostRelease(*h);
        if (madeFile) {
            // Take the partial file away again (its folder handle is gone; reopen it).
            int dfd = -1;
            if (OpenFolder(h->posix.substr(0, slash == 0 ? 1 : slash), dfd) == kNoError) {
                for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                    c.unlinkat(dfd, (h->base + suffix).c_str(), 0);
                c.close(dfd);
            }
        }
        return code;
    };

    h->lockFd = c.openat(h->dirFd, (h->base + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (h->lockFd < 0) {
        NoteErrno(errno);
        return fail(failed);
    }
    const bool shared = (mode & kModeShared) != 0;
    rc = MarkerLock(*h, create || !shared, !create);
    if (rc != kNoError)
        return fail(rc);

    struct stat st;
    bool exists = c.fstatat(h->dirFd, h->base.c_str(), &st, 0) == 0;
    int statErr = errno;
    if (create && exists) {
        NoteErrno(EEXIST);
        return fail(kCreateFailed);
    }
    if (!create && !exists) {
        NoteErrno(statErr);
        return fail(kOpenFailed);
    }
    const std::string folder = slash == 0 ? std::string("/") : h->posix.substr(0, slash);
    bool claimed = false;
    h->network = sys::FileSystemOf(h->dirFd, folder.c_str()) == sys::FileSystemKind::kNetwork;
    if (!create) {
        LeftoversSweep(*h);
        // A file in write-ahead-log mode cannot stay so on a network file system: it is
        // switched below, which needs this open to be the only one.
        if (h->network && (rc = LogModeClaim(*h, shared, claimed)) != kNoError)
            return fail(rc);
    }
    if (create) {
        // Logs left by an earlier file of this name would be replayed into the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (c.unlinkat(h->dirFd, (h->base + suffix).c_str(), 0) != 0 && errno != ENOENT) {
                NoteErrno(errno);
                return fail(kCreateFailed);
            }
        }
    }

    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int lrc = sqlite3_open_v2(LibraryPath(*h).c_str(), &h->db, flags, LibraryVfs(*h));
    madeFile = create;
    if (lrc != SQLITE_OK) {
        FromLibrary(*h, lrc);
        return fail(failed);
    }
    sqlite3_extended_result_codes(h->db, 1);
    sqlite3_busy_timeout(h->db, kBusyWaitMs);

    if (create) {
        std::string sql = std::string(JournalMode(*h)) + "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                          "; BEGIN; "
                          "CREATE TABLE vt_resource(name BLOB PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                          "number INTEGER NOT NULL, data BLOB NOT NULL); "
                          "CREATE TABLE vt_member(id INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB UNIQUE NOT NULL, "
                          "def TEXT NOT NULL); COMMIT;";
        if (Exec(*h, sql.c_str()) != kNoError || !SyncFolder(h->dirFd))
            return fail(kCreateFailed);
    } else {
        sqlite3_stmt* q = nullptr;
        int app = -1;
        lrc = sqlite3_prepare_v2(h->db, "PRAGMA application_id", -1, &q, nullptr);
        if (lrc == SQLITE_OK && (lrc = sqlite3_step(q)) == SQLITE_ROW)
            app = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        if (lrc != SQLITE_ROW) {
            int code = FromLibrary(*h, lrc);
            return fail(code == kIoError ? kOpenFailed : code);
        }
        if (app != kApplicationId)
            return fail(kNotEngineFile);
        if (!JournalModeSet(*h))
            return fail(kOpenFailed);
    }
    if (Exec(*h, (mode & kModeWriteThrough) ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL") != kNoError)
        return fail(failed);
    // Pages read stay cached up to 8 MiB a file (SQLite's default of 2 MiB is less than a
    // project's page table and its index: a walk over half of it read every page again).
    if (Exec(*h, "PRAGMA cache_size=-8192") != kNoError)
        return fail(failed);
    // A create, and an open that switched the file's journal, held the marker alone until now.
    if ((create || claimed) && shared && (rc = MarkerLock(*h, false, false)) != kNoError)
        return fail(rc);

    NumbersMark(fileNumber, 2, true);
    h->serial = ++e.opens;
    e.hosts[fileNumber] = std::move(h);
    return kNoError;
}

// The definition as stored in the member catalogue: only what decides the file's content.
std::string DefText(const MemberDef& d)
{
    std::string s = "fixed=" + std::to_string(d.fixedLength);
    for (const IndexDef& x : d.indexes) {
        s += x.duplicates ? ";dup" : ";uniq";
        for (const Segment& g : x.segments) {
            s.append(" ").append(std::to_string(g.offset));
            s.append(":").append(std::to_string(g.length));
            s.append(":").append(std::to_string(g.mode));
        }
    }
    return s;
}

bool DefValid(const MemberDef& d)
{
    if (d.fixedLength < 0 || d.indexes.empty())
        return false;
    for (const IndexDef& x : d.indexes) {
        int len = 0;
        if (x.segments.empty())
            return false;
        for (const Segment& g : x.segments) {
            if (g.offset < 0 || g.length <= 0 || g.offset + g.length > d.fixedLength || g.mode != 0)
                return false;
            len += g.length;
        }
        if (x.keyLength != len + (x.duplicates ? 4 : 0))
            return false;
    }
    return true;
}

// Splits "<path>!<table>" and finds the open host of that path.
Host* HostOfMember(const std::string& fileName, std::string& table)
{
    size_t bang = fileName.rfind('!');
    if (bang == std::string::npos)
        return nullptr;
    table = fileName.substr(bang + 1);
    std::string path = fileName.substr(0, bang);
    // With one path open twice, the newest open is the one whose tables are being opened.
    Host* found = nullptr;
    for (auto& [number, h] : E().hosts)
        if (h->path == path && (!found || h->serial > found->serial))
            found = h.get();
    return found;
}

int MemberOpen(MemberDef& def, bool create)
{
    Engine& e = E();
    if (!e.initialised)
        return kNotInitialised;
    if (!DefValid(def))
        return kBadDefinition;
    std::string table;
    Host* h = HostOfMember(def.fileName, table);
    if (!h || table.empty())
        return kNoSuchMember;
    const std::string defText = DefText(def);

    int64_t id = 0;
    sqlite3_stmt* q = nullptr;
    int lrc = sqlite3_prepare_v2(h->db, "SELECT id, def FROM vt_member WHERE name=?1", -1, &q, nullptr);
    if (lrc != SQLITE_OK)
        return FromLibrary(*h, lrc);
    if (create && Exec(*h, "BEGIN IMMEDIATE") != kNoError) {
        sqlite3_finalize(q);
        return kFileBusy;
    }
    auto finish = [&](int code) {
        sqlite3_finalize(q);
        q = nullptr;
        if (create) {
            if (code == kNoError)
                code = Exec(*h, "COMMIT");
            if (code != kNoError && !sqlite3_get_autocommit(h->db))
                Exec(*h, "ROLLBACK");
        }
        return code;
    };
    sqlite3_bind_blob(q, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    lrc = sqlite3_step(q);
    if (lrc == SQLITE_ROW) {
        if (create)
            return finish(kMemberExists);
        id = sqlite3_column_int64(q, 0);
        const char* stored = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
        if (!stored || defText != stored)
            return finish(kBadDefinition);
    } else if (lrc != SQLITE_DONE) {
        return finish(FromLibrary(*h, lrc));
    } else if (!create) {
        return finish(kNoSuchMember);
    } else {
        sqlite3_stmt* ins = nullptr;
        lrc = sqlite3_prepare_v2(h->db, "INSERT INTO vt_member(name, def) VALUES(?1, ?2)", -1, &ins, nullptr);
        if (lrc == SQLITE_OK) {
            sqlite3_bind_blob(ins, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, defText.c_str(), -1, SQLITE_TRANSIENT);
            lrc = sqlite3_step(ins);
        }
        sqlite3_finalize(ins);
        if (lrc != SQLITE_DONE)
            return finish(FromLibrary(*h, lrc));
        id = sqlite3_last_insert_rowid(h->db);
        std::string t = std::string("m").append(std::to_string(id));
        // A new record's position is one above the highest in the table, so that a commit
        // writes no sequence row beside the record (files made earlier keep theirs).
        std::string sql = "CREATE TABLE " + t + "(pos INTEGER PRIMARY KEY, rec BLOB NOT NULL";
        for (size_t i = 0; i < def.indexes.size(); ++i)
            sql += ", k" + std::to_string(i) + " BLOB NOT NULL";
        sql += ");";
        for (size_t i = 0; i < def.indexes.size(); ++i) {
            std::string k = "k" + std::to_string(i);
            sql += def.indexes[i].duplicates ? " CREATE INDEX " + t + "_" + k + " ON " + t + "(" + k + ", pos);"
                                             : " CREATE UNIQUE INDEX " + t + "_" + k + " ON " + t + "(" + k + ");";
        }
        int rc = Exec(*h, sql.c_str());
        if (rc != kNoError)
            return finish(rc);
    }
    int rc = finish(kNoError);
    if (rc != kNoError)
        return rc;

    const int count = 1 + static_cast<int>(def.indexes.size());
    int number = 0;
    while (!NumbersFree(number, count))
        ++number;
    auto m = std::make_unique<Member>();
    m->dataNumber = number;
    m->host = h;
    m->id = id;
    m->table = std::string("m").append(std::to_string(id));
    m->def = def;
    m->def.dataFileNumber = number;
    h->members.push_back(m.get());
    NumbersMark(number, count, true);
    def.dataFileNumber = number;
    e.members[number] = std::move(m);
    return kNoError;
}

void MemberClose(int dataNumber)
{
    Engine& e = E();
    auto it = e.members.find(dataNumber);
    if (it == e.members.end())
        return;
    Member* m = it->second.get();
    if (e.lastMember == m)
        e.lastMember = nullptr;
    auto& list = m->host->members;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == m) {
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
    MemberRelease(*m);
    NumbersMark(dataNumber, 1 + static_cast<int>(m->def.indexes.size()), false);
    e.members.erase(it);
}

void HostClose(int fileNumber)
{
    Engine& e = E();
    auto it = e.hosts.find(fileNumber);
    if (it == e.hosts.end())
        return;
    while (!it->second->members.empty())
        MemberClose(it->second->members.back()->dataNumber);
    HostRelease(*it->second);
    NumbersMark(fileNumber, 2, false);
    e.hosts.erase(it);
}

Host* HostOf(int fileNumber)
{
    auto it = E().hosts.find(fileNumber);
    return it == E().hosts.end() ? nullptr : it->second.get();
}

} // namespace
} // namespace detail

using namespace detail;

int EngineInit(int, int, int)
{
    E().initialised = true;
    return kNoError;
}

void EngineShutdown()
{
    Engine& e = E();
    while (!e.hosts.empty())
        HostClose(e.hosts.begin()->first);
    e.lockMode = kLockFree;
    e.initialised = false;
}

int FileNumbersReserve(int count)
{
    if (!E().initialised || count <= 0)
        return -1;
    int n = 0;
    while (!NumbersFree(n, count))
        ++n;
    return n;
}

int DataFileCreate(int fileNumber, const char* path, int, int, int mode)
{
    return HostOpen(fileNumber, path, mode, true);
}

int DataFileOpen(int fileNumber, const char* path, int mode)
{
    return HostOpen(fileNumber, path, mode, false);
}

int FileClose(int fileNumber, int)
{
    if (!E().initialised)
        return kNotInitialised;
    if (E().hosts.count(fileNumber)) {
        HostClose(fileNumber);
        return kNoError;
    }
    if (E().members.count(fileNumber)) {
        MemberClose(fileNumber);
        return kNoError;
    }
    return kBadFileNumber;
}

int ResourceGet(int fileNumber, const char* name, void* buffer, int size, int mode)
{
    Host* h = E().initialised ? HostOf(fileNumber) : nullptr;
    if (!h || !name || !buffer || size <= 0 || mode != kResourceByName)
        return 0;
    if (Prepare(*h, h->resGet, "SELECT data FROM vt_resource WHERE name=?1") != kNoError)
        return 0;
    sqlite3_stmt* q = h->resGet->p;
    Reset reset{q};
    sqlite3_bind_blob(q, 1, name, static_cast<int>(std::strlen(name)), SQLITE_TRANSIENT);
    int lrc = sqlite3_step(q);
    if (lrc != SQLITE_ROW) {
        FromLibrary(*h, lrc);
        return 0;
    }
    int n = sqlite3_column_bytes(q, 0);
    if (n > size)
        n = size;
    if (n > 0)
        std::memcpy(buffer, sqlite3_column_blob(q, 0), static_cast<size_t>(n));
    return n;
}

int ResourceAdd(int fileNumber, const void* record, int length)
{
    if (!E().initialised)
        return kNotInitialised;
    Host* h = HostOf(fileNumber);
    if (!h)
        return kBadFileNumber;
    const unsigned char* r = static_cast<const unsigned char*>(record);
    if (!r || length <= kResourceNameOffset)
        return kBadRecord;
    const void* nul = std::memchr(r + kResourceNameOffset, 0, static_cast<size_t>(length - kResourceNameOffset));
    if (!nul)
        return kBadRecord;
    int nameLength = static_cast<int>(static_cast<const unsigned char*>(nul) - (r + kResourceNameOffset));
    auto le32 = [&](int at) {
        return static_cast<uint32_t>(r[at]) | static_cast<uint32_t>(r[at + 1]) << 8 |
               static_cast<uint32_t>(r[at + 2]) << 16 | static_cast<uint32_t>(r[at + 3]) << 24;
    };
    int rc = Prepare(*h, h->resAdd, "INSERT INTO vt_resource(name, type, number, data) VALUES(?1, ?2, ?3, ?4)");
    if (rc != kNoError)
        return rc;
    sqlite3_stmt* q = h->resAdd->p;
    Reset reset{q};
    sqlite3_bind_blob(q, 1, r + kResourceNameOffset, nameLength, SQLITE_TRANSIENT);
    sqlite3_bind_int64(q, 2, le32(0));
    sqlite3_bind_int64(q, 3, le32(4));
    sqlite3_bind_blob(q, 4, r, length, SQLITE_TRANSIENT);
    int lrc = sqlite3_step(q);
    return lrc == SQLITE_DONE ? kNoError : FromLibrary(*h, lrc);
}

int MemberSetCreate(MemberDef& def) { return MemberOpen(def, true); }
int MemberSetOpen(MemberDef& def) { return MemberOpen(def, false); }

int MemberSetClose(MemberDef& def)
{
    if (!E().initialised)
        return kNotInitialised;
    if (!E().members.count(def.dataFileNumber))
        return kBadFileNumber;
    MemberClose(def.dataFileNumber);
    def.dataFileNumber = -1;
    return kNoError;
}

int LockModeSet(int mode)
{
    Engine& e = E();
    if (!e.initialised)
        return kNotInitialised;
    if (mode == kLockFree) {
        if (e.recordLocks)
            FreeAllLocks();
        e.lockMode = kLockFree;
        return kNoError;
    }
    if (mode == kLockBlocking) {
        e.lockMode = kLockBlocking;
        return kNoError;
    }
    return kLockFailed;
}

bool LastSystemError(int& error)
{
    if (!E().initialised)
        return false;
    error = E().lastErrno;
    return true;
}

void LastSystemErrorClear()
{
    E().lastErrno = 0;
}

} // namespace vt::isam
