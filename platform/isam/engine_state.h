// engine_state.h: the engine's inner state (open hosts, open members, file numbers), shared
// by the engine's source files only. The database library stays behind opaque pointers here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/isam/engine.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_vfs;

namespace vt::isam::detail {

// A prepared statement, finalised with its owner.
struct Stmt {
    sqlite3_stmt* p = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt();
};

struct Host;

// Records read ahead by a forward walk on one index: rows[next..] follow the current record
// in key order, as the file stood when they were read. Dropped whenever this process changes
// the table, takes a record lock or ends a piece of bulk work.
struct ReadAhead {
    struct Row {
        int64_t pos = 0;
        std::string rec;
    };
    int index = -1;            // -1: nothing read ahead
    uint64_t current = 0;      // the member's current-record serial the rows follow
    size_t next = 0;
    size_t count = 0;          // rows[0..count) hold rows of the last fetch
    int batch = 0;             // the size of the last fetch
    bool complete = false;     // the last fetch reached the end of the index
    std::vector<Row> rows;
};

// One open member set: a SQLite table "m<id>" with the record, one key column per index.
struct Member {
    int dataNumber = -1;
    Host* host = nullptr;
    int64_t id = 0;                 // row of the member catalogue; also the lock-offset base
    std::string table;              // the member's table name
    MemberDef def;

    // Prepared statements, made on first use: per index, the searches of SearchKind.
    std::vector<std::unique_ptr<Stmt>> search;  // [index * kSearchKinds + kind]
    std::unique_ptr<Stmt> byPos, insert, update, remove;

    // The current record: positioned once a record was found, read or added; exists while
    // that record has not been deleted. Its bytes and position stay after a delete, so that
    // walks step on from its keys; a key is built from them when it is asked for (records.cpp),
    // so that a step computes no key the walk does not use.
    bool positioned = false;
    bool exists = false;
    int64_t pos = 0;
    std::string record;
    uint64_t serial = 0;            // counts changes of the current record
    ReadAhead ahead;
    std::vector<std::string> fields; // scratch for the key columns of a change
    std::string stepKey, fetchKey;   // scratch for the current key a step or a fetch binds
};

// One open superfile.
struct Host {
    int fileNumber = -1;
    uint64_t serial = 0;    // order of opening: members bind to the newest open of their path
    std::string path;       // as the caller gave it (members name it before "!")
    std::string posix;      // mapped path
    int dirFd = -1;         // the folder that holds the file
    std::string base;       // the file's name in that folder
    int lockFd = -1;        // "<file>-lock", open-file-description locks
    bool network = false;   // on a network file system: rollback-journal mode
    bool holdsRecordLocks = false;
    sqlite3* db = nullptr;
    std::unique_ptr<Stmt> resGet, resAdd;
    std::vector<Member*> members;
    int workDepth = 0;          // nesting of bulk work (one database transaction)
    bool workFailed = false;    // an inner level rolled back: the outermost commit fails
};

// kPrefix reads a key range [?1, ?2), kPrefixOpen one with no upper end [?1, ...).
enum SearchKind { kEq, kGe, kGt, kLt, kFirst, kLast, kAhead, kPrefix, kPrefixOpen, kSearchKinds };

struct Engine {
    bool initialised = false;
    int lockMode = kLockFree;
    bool recordLocks = false;   // some open may hold record locks (set by RecordLock)
    int lastErrno = 0;
    uint64_t opens = 0;
    std::map<int, std::unique_ptr<Host>> hosts;     // by file number
    std::map<int, std::unique_ptr<Member>> members; // by data file number
    std::map<int, bool> used;                       // file numbers in use
    Member* lastMember = nullptr;  // the member last looked up (a walk asks for one again and again)
};

inline Engine& E()
{
    static Engine engine;
    return engine;
}

constexpr int kApplicationId = 0x56544953;  // marks a file as a superfile of this engine
constexpr int kBusyWaitMs = 60000;          // how long a call waits for another open's lock

// Files and folders (files.cpp).
int OpenFolder(const std::string& posixDir, int& fd);
std::string LibraryPath(const Host& h);   // the path handed to the database library
const char* LibraryVfs(const Host& h);     // the counting layer (null: the default)
bool SyncFolder(int dirFd);
// The database library's file-system layer `under` with every sync counted (flushes.cpp), by
// the name to open files with; null when it cannot be made. longPaths: the layer over the
// long-path one.
const char* CountingVfs(sqlite3_vfs* under, bool longPaths);
// Counts a sync the engine makes itself.
void FlushCounted();

// Drops what walks of this process read ahead: on the members of every open of the same file
// with the table name (all tables when table is null).
void AheadDrop(const Host& h, const std::string* table);

// Inside bulk work whose transaction the library ended (a failure), no change may run on its
// own: answers kTransactionFailed then, kNoError otherwise (transactions.cpp).
int WorkCheck(Host& h);

// Record locks (locks.cpp): markers on the lock file and blocking record locks.
int MarkerLock(Host& h, bool exclusive, bool wait);
// The creation lock (byte 1 of the lock file), taken without waiting or waiting up to a minute;
// CreationUnlock frees it again.
int CreationLock(int lockFd, bool wait);
void CreationUnlock(int lockFd);

// Removes the leftovers of dead creations of the file `base` in the folder (creation.cpp); the
// caller holds the file's creation lock. Failures are ignored: a leftover stays for later.
void LeftoversRemove(int dirFd, const std::string& base);
// The same for an open host, when its creation lock is free; records no error.
void LeftoversSweep(Host& h);
int RecordLock(Member& m, int64_t pos);
void FreeAllLocks();

// Prepares a statement once and keeps it; Reset puts a statement back when leaving a scope,
// so that no read stays open between two calls.
int Prepare(Host& h, std::unique_ptr<Stmt>& s, const std::string& sql);
struct Reset {
    sqlite3_stmt* p;
    ~Reset();
};

// Error bookkeeping.
void NoteErrno(int e);
int FromLibrary(Host& h, int rc);   // maps a database library result to an engine code

} // namespace vt::isam::detail
