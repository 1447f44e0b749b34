// transactions.cpp: bulk work on one superfile: every change between begin and commit is one
// database transaction, stored all at once or not at all.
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

} // namespace vt::isam
