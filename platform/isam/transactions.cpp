// transactions.cpp: bulk work on one superfile: every change between begin and commit is one
// database transaction, stored all at once or not at all; and the checkpoint that puts what
// was committed into the database file itself.
#include <sqlite3.h>

#include "platform/isam/engine_state.h"

namespace vt::isam {
namespace detail {
namespace {

// The open superfile a transaction call names, or why there is none.
int WorkHost(int fileNumber, Host** host)
{
    if (!E().initialised)
        return kNotInitialised;
    auto it = E().hosts.find(fileNumber);
    if (it == E().hosts.end())
        return kBadFileNumber;
    *host = it->second.get();
    return kNoError;
}

int Run(Host& h, const char* sql)
{
    int rc = sqlite3_exec(h.db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? kNoError : FromLibrary(h, rc);
}

// Ends the outermost level: commits, or rolls back when asked to or when the commit fails.
int Finish(Host& h, bool commit)
{
    AheadDrop(h, nullptr);
    h.workDepth = 0;
    const bool failed = h.workFailed;
    h.workFailed = false;
    if (commit && !failed) {
        int rc = Run(h, "COMMIT");
        if (rc == kNoError)
            return kNoError;
        if (sqlite3_get_autocommit(h.db))
            return rc;   // the library rolled back already
        Run(h, "ROLLBACK");
        return rc;
    }
    if (!sqlite3_get_autocommit(h.db))
        Run(h, "ROLLBACK");
    return commit ? kTransactionFailed : kNoError;
}

} // namespace

int WorkCheck(Host& h)
{
    if (h.workDepth == 0)
        return kNoError;
    if (!h.workFailed && !sqlite3_get_autocommit(h.db))
        return kNoError;
    h.workFailed = true;
    return kTransactionFailed;
}

} // namespace detail

using namespace detail;

int TransactionBegin(int fileNumber)
{
    Host* h = nullptr;
    if (int rc = WorkHost(fileNumber, &h); rc != kNoError)
        return rc;
    if (h->workDepth > 0) {
        ++h->workDepth;
        return kNoError;
    }
    // Immediate: the write lock is taken now, so that no other process's write between the
    // first read and the first change can make the work fail half way.
    AheadDrop(*h, nullptr);
    int rc = Run(*h, "BEGIN IMMEDIATE");
    if (rc != kNoError)
        return rc;
    h->workDepth = 1;
    h->workFailed = false;
    return kNoError;
}

int TransactionCommit(int fileNumber)
{
    Host* h = nullptr;
    if (int rc = WorkHost(fileNumber, &h); rc != kNoError)
        return rc;
    if (h->workDepth == 0)
        return kNoTransaction;
    if (h->workDepth > 1) {
        --h->workDepth;
        return h->workFailed ? kTransactionFailed : kNoError;
    }
    return Finish(*h, true);
}

int TransactionAbort(int fileNumber)
{
    Host* h = nullptr;
    if (int rc = WorkHost(fileNumber, &h); rc != kNoError)
        return rc;
    if (h->workDepth == 0)
        return kNoTransaction;
    if (h->workDepth > 1) {
        --h->workDepth;
        h->workFailed = true;
        return kNoError;
    }
    return Finish(*h, false);
}

int Checkpoint(int fileNumber, int waitMs)
{
    Host* h = nullptr;
    if (int rc = WorkHost(fileNumber, &h); rc != kNoError)
        return rc;
    if (h->workDepth > 0 || !sqlite3_get_autocommit(h->db))
        return kFileBusy;
    if (h->network)
        return kNoError; // rollback journal: a commit wrote the file
    // Truncate: copy every frame, sync the file, and empty the log once no reader uses it. The
    // library waits through the busy handler for writers and readers, and when the wait ends
    // copies what no reader still needs (answering busy); what was copied is then checked.
    sqlite3_busy_timeout(h->db, waitMs < 0 ? 0 : waitMs);
    int logFrames = -1, copied = -1;
    const int lrc = sqlite3_wal_checkpoint_v2(h->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
    sqlite3_busy_timeout(h->db, kBusyWaitMs);
    if (lrc != SQLITE_OK && (lrc & 0xFF) != SQLITE_BUSY)
        return FromLibrary(*h, lrc);
    if (logFrames < 0) // not run: another open checkpoints; or no log: commits wrote the file
        return lrc == SQLITE_OK ? kNoError : kFileBusy;
    return copied >= logFrames ? kNoError : kFileBusy;
}

} // namespace vt::isam
