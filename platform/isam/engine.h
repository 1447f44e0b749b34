// engine.h: the keyed-record engine: superfiles with named member tables and named resources,
// unique and duplicate-allowing indexes, variable-length records, blocking record locks.
//
// One superfile is one SQLite file on disk. Its member tables are named "<path>!<table>"
// by the caller; the file stores the table name only, so a moved file still opens. Every
// change is committed (and, in write-through mode, synced) before the call returns, except
// inside bulk work (see TransactionBegin), and any number of processes may have one file open
// at once. Record locks are open-file-description
// locks on a lock file beside the database ("<file>-lock"), so they block between processes
// and between separate opens of one file, and are released by "free all locks" or when the
// file is closed.
//
// Journal modes. The database library keeps a file in one of two modes, chosen by where the
// file lies (sys.h: FileSystemOf) each time it is created or opened:
// - on a local file system, write-ahead-log mode: readers never wait for a writer, and a
//   commit appends to "<file>-wal". Its index is memory shared through "<file>-shm", which
//   only processes of one machine share: every process using the file must run on the machine
//   that holds the disk.
// - on a network file system (NFS, SMB/CIFS, ...), rollback-journal mode: a commit writes the
//   old pages to "<file>-journal", then the file, and deletes the journal; the library's locks
//   are byte-range locks on the database file itself, so processes on different machines
//   exclude each other as long as the file system carries those locks to its server. Readers
//   and a committing writer wait for each other (up to a minute, then kFileBusy).
// Either way a process killed at any point loses no committed change. A file found in
// write-ahead-log mode on a network file system is switched to the rollback journal when no
// other open has it; while another has, the open fails with kSharedLogBusy.
//
// Keys: an index key is built from segments of the record's fixed part and compared as
// unsigned bytes over its whole length. On an index that allows duplicates the engine appends
// the record's 4-byte position (big-endian, never 0) to every key, so equal texts still give
// distinct keys and follow the order in which their records were added; such an index's key
// length is its segment length plus 4. A new record's position is one above the highest in
// its table (the position of the last record, once deleted, may be given again).
//
// Error contract: operations return kNoError (0) or one of the codes below; a failed
// operation leaves its out-parameters untouched. Searches and reads answer kNoError,
// kNoSuchRecord (101, also the end of a walk) or another code. Paths are Windows-form or
// POSIX (see platform/win32/path_map.h) and may be of any length. Calls come from one thread.
#pragma once

#include <string>
#include <vector>

namespace vt::isam {

// Result codes.
constexpr int kNoError = 0;
constexpr int kDuplicateKey = 2;        // a unique index already holds the key
constexpr int kNotInitialised = 10;     // the engine was not initialised
constexpr int kCreateFailed = 11;       // the file could not be created (or already exists)
constexpr int kOpenFailed = 12;         // the file could not be opened (or does not exist)
constexpr int kNotEngineFile = 13;      // the file exists but is not a superfile of this engine
constexpr int kFileBusy = 14;           // another open of the file forbids the operation
constexpr int kSharedLogBusy = 15;      // on a network file system, a file in write-ahead-log mode
                                        // that another open has: it cannot be switched
constexpr int kBadFileNumber = 22;      // no such open file, or the number is in use
constexpr int kNoSuchMember = 26;       // the superfile holds no member of that name
constexpr int kMemberExists = 27;       // a member of that name already exists
constexpr int kBadDefinition = 28;      // the definition is invalid or does not match the file
constexpr int kIoError = 35;            // reading or writing the file failed
constexpr int kLockFailed = 42;         // a record lock could not be taken
constexpr int kNoTransaction = 71;      // commit or abort without bulk work begun
constexpr int kTransactionFailed = 72;  // the bulk work was rolled back: nothing of it is stored
constexpr int kBadRecord = 48;          // the record is shorter than its fixed part
constexpr int kNoCurrentRecord = 100;   // no current record to step from, rewrite or delete
constexpr int kNoSuchRecord = 101;      // no record found; also the end of a walk

// File modes (bit flags).
constexpr int kModeShared = 0x001;        // several opens and processes at once
constexpr int kModePermanent = 0x002;
constexpr int kModeVariable = 0x004;      // variable-length records
constexpr int kModeWriteThrough = 0x040;  // every change synced before the call returns
constexpr int kModeSuperfile = 0x200;

// Lock modes of LockModeSet.
constexpr int kLockFree = 0;      // free every record lock the process holds; stop locking
constexpr int kLockBlocking = 3;  // every record found or read from now on is locked, waiting while another holds it

// Resource look-up modes of ResourceGet.
constexpr int kResourceByName = 8;

// A resource record: bytes 0-3 the type (little-endian), 4-7 the number, from 8 the name
// and its terminating NUL; the rest belongs to the caller.
constexpr int kResourceNameOffset = 8;

struct Segment {
    int offset = 0;  // in the record
    int length = 0;
    int mode = 0;    // 0: the raw bytes
};

struct IndexDef {
    int keyLength = 0;          // segment lengths, plus 4 when duplicates are allowed
    int keyType = 0;            // 0: fixed length, uncompressed
    bool duplicates = false;
    bool nullKeyTest = false;   // kept for the caller; null keys are always indexed
    char emptyChar = ' ';
    std::vector<Segment> segments;
};

struct MemberDef {
    std::string fileName;       // "<superfile path>!<table name>"
    int dataMode = 0;
    int indexMode = 0;
    int dataExtension = 0;
    int indexExtension = 0;
    int fixedLength = 0;        // a record is at least this long
    std::vector<IndexDef> indexes;
    int dataFileNumber = -1;    // set by MemberSetCreate / MemberSetOpen; index n is this + 1 + n
};

// Engine life. EngineInit answers kNoError (also when already initialised); shutting down
// closes every file.
int EngineInit(int buffers, int files, int nodeSectors);
void EngineShutdown();

// The first number of a block of count consecutive unused file numbers (-1 when not
// initialised).
int FileNumbersReserve(int count);

// The superfile host. Create fails when the file exists; open fails when it does not. An open
// also removes, when no creation of the file is under way (its creation lock is free), what
// creations killed before their rename left beside it: "<name>.<pid>.creating" with its logs
// and lock file, when process pid no longer exists or is another program now (it started
// after the leftover was last written), and no open holds it.
int DataFileCreate(int fileNumber, const char* path, int recordLength, int extensionSize, int mode);
int DataFileOpen(int fileNumber, const char* path, int mode);
// Closes a host (with any members still open on it) or a member's data file.
int FileClose(int fileNumber, int mode);

// Creating a superfile that a crash cannot leave half made: the caller creates it under
// DataFileTempPath(path) (in the same folder, named after this process), adds its members and
// resources, closes it and publishes it. DataFilePublish moves the closed file to its final
// name at once, synced, and only when no file of that name exists (kCreateFailed then); so
// the final name is either absent or names a whole file. DataFileDiscard removes a file that
// was never published (with its logs and lock file); kNoError also when there was none.
std::string DataFileTempPath(const char* path);
int DataFilePublish(const char* tempPath, const char* path);
int DataFileDiscard(const char* tempPath);
// The creation lock of the file at path (a byte of "<path>-lock"): a creation holds it from
// before it builds its temporary file until that is published or discarded, so that two
// creations of one file never overlap. With wait, waits up to a minute while another process
// (or another open of this one) holds it; kFileBusy when it stays held, at once without wait;
// kCreateFailed when its lock file cannot be made.
// On kNoError `lock` is the handle for DataFileCreationUnlock (the lock also ends with the
// process). Taking it removes the leftovers of creations killed before their rename (see
// DataFileOpen).
int DataFileCreationLock(const char* path, bool wait, int& lock);
void DataFileCreationUnlock(int lock);
// Removes the file at path when it holds nothing a user could lose: no bytes at all, or a
// superfile of this engine (or a database file without tables) with no member and no
// resource, as an interrupted creation of an earlier version left it. Never removes a file
// that another open holds or that holds anything else. kNoError with `removed` telling
// whether it went; kFileBusy when it is open elsewhere.
int DataFileRemoveIfBlank(const char* path, bool& removed);

// Resources of a host. ResourceGet copies the named resource record into the buffer (at most
// size bytes) and answers the number of bytes copied, 0 when there is none or on failure.
int ResourceGet(int fileNumber, const char* name, void* buffer, int size, int mode);
int ResourceAdd(int fileNumber, const void* record, int length);

// Member sets (a data part and its indexes). Create fails when the member exists.
int MemberSetCreate(MemberDef& def);
int MemberSetOpen(MemberDef& def);
int MemberSetClose(MemberDef& def);

int LockModeSet(int mode);

// Searches on index number indexNumber (data file number + 1 + index). key has the index's
// key length. On kNoError the record's fixed part is copied into record (unless record is
// null) and it is current.
int FindEqual(int indexNumber, const void* key, void* record);
int FindGreaterOrEqual(int indexNumber, const void* key, void* record);
int FindGreater(int indexNumber, const void* key, void* record);
// The same searches (kind kFindEqual, kFindGreaterOrEqual or kFindGreater) handing back the whole
// record found in place, as CurrentRecordView does, and, unless foundKey is null, its key on the
// index (key length bytes; foundKey may be key itself). What a walk reads with it is what
// FindGreater reads. On a failure nothing is handed back.
constexpr int kFindEqual = 0;
constexpr int kFindGreaterOrEqual = 1;
constexpr int kFindGreater = 2;
int FindView(int indexNumber, int kind, const void* key, const char*& bytes, int& length, void* foundKey);

// Walks in index order; next and previous step from the current record's key on that index
// (also when that record has been deleted since).
//
// What a walk sees. A forward step (ReadNext, or FindGreater with the current record's key)
// is served from records read ahead in one query, in growing batches (2, 16, 128, then 1024
// at a time), as the file stood when the batch was read. The rows read ahead are dropped, and
// the next step reads afresh after the current key, whenever this process adds, rewrites or
// deletes a record of that table (through any open of the file), takes a record lock, or
// begins or ends bulk work. So a walk always sees this process's own changes at once and
// survives the deletion or rewrite of its current record; another process's committed
// changes are seen by the next batch read and always by a walk that starts afresh (ReadFirst,
// ReadLast, FindEqual, FindGreaterOrEqual or FindGreater from another key). Under blocking
// locks nothing is read ahead: every step reads the file as it stands and locks what it
// finds. No read stays open between two calls.
int ReadFirst(int indexNumber, void* record);
int ReadLast(int indexNumber, void* record);
int ReadNext(int indexNumber, void* record);
int ReadPrevious(int indexNumber, void* record);

// Reads every record whose key on the index begins with the first prefixLength bytes of
// prefix (at most the index's segment length; the duplicates part is never matched), in
// index order, handing each record's bytes to visit(record, length, context), which answers
// false to stop early. One query reads them all, as the file stands at the call (this
// process's changes and other processes' committed ones); the bytes handed over are valid
// only during that visit, and visit must not call the engine. No record lock is taken, in
// any lock mode, and the current record and what walks read ahead stay as they were.
// Answers kNoError (also when no key matches) or a failure (kBadRecord for a prefix longer
// than the segments).
typedef bool (*PrefixVisit)(const char* record, int length, void* context);
int ReadPrefix(int indexNumber, const void* prefix, int prefixLength, PrefixVisit visit, void* context);

// The current record's key on an index (key length bytes, duplicates part included).
int CurrentKey(int indexNumber, void* key);
// The current record's length on a data file; 0 when there is none.
int CurrentRecordLength(int dataFileNumber);
// Copies the whole current record (at most length bytes).
int RecordReRead(int dataFileNumber, void* buffer, int length);
// The whole current record in place: bytes and length are valid until the next call of the
// engine. kNoCurrentRecord (bytes and length untouched) when there is none.
int CurrentRecordView(int dataFileNumber, const char*& bytes, int& length);

// Record changes; each is committed before it returns, unless bulk work is open on its file.
// An added record becomes current.
int RecordAdd(int dataFileNumber, const void* record, int length);
int RecordRewrite(int dataFileNumber, const void* record, int length);
int RecordDelete(int dataFileNumber);

// Bulk work on one superfile (host file number): every change of every member of the file
// from TransactionBegin to TransactionCommit is stored at once by the commit (and synced in
// write-through mode), or not at all: TransactionAbort, closing the file or a crash of the
// process before the commit leaves the file as it was before the begin. Other processes see
// none of it before the commit, and their changes wait (up to a minute, then kFileBusy) until
// the work ends, so bulk work should be short. Begin and commit nest: only the outermost
// commit stores; an abort at any level makes the whole work fail (the outermost commit then
// answers kTransactionFailed and stores nothing). A change the database refuses (a duplicate
// key) fails alone and the work goes on; a failure that ends the transaction inside the
// library makes every later change and the commit answer kTransactionFailed. Record locks
// work as outside; a process that waits for a record lock inside bulk work also keeps other
// processes' changes waiting. Member sets are created outside bulk work.
int TransactionBegin(int fileNumber);
int TransactionCommit(int fileNumber);
int TransactionAbort(int fileNumber);

// Puts every change committed to the file so far into the database file itself, so that the
// file alone (copied or backed up without its log) holds them. In write-ahead-log mode the
// log's frames are copied into the file, the file is synced and the log emptied; in
// rollback-journal mode every commit already wrote the file, and there is nothing to do.
// Another process writing, or reading an older state of the file (a reader of another
// program that keeps a read open; this engine never keeps one between calls), holds the copy
// back: the call waits for it up to waitMs milliseconds, then copies what it may and answers
// kFileBusy when some committed frames are still only in the log ("<file>-wal"; a later call
// copies them). kNoError when the file alone holds every committed change; kFileBusy, doing
// nothing, inside bulk work on the file (its changes are not committed yet).
int Checkpoint(int fileNumber, int waitMs);

// How many times the engine and its database library have asked the operating system to put a
// file or a folder on stable storage (fsync, fdatasync) since the process started. A commit in
// write-through mode costs at least one; bulk work costs one for all of its changes.
long FlushCount();

// The operating-system error the engine last recorded (0 when none); false when the engine
// is not initialised. LastSystemErrorClear forgets it, so that a caller can tell whether the
// next operation met one.
bool LastSystemError(int& error);
void LastSystemErrorClear();

} // namespace vt::isam
