// transactions_test.cpp: bulk work (all or nothing, nesting, faults, a killed process), what a
// walk sees of its own and another process's changes, and the checkpoint that leaves every
// committed change in the database file alone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/isam/engine.h"
#include "platform/isam/sys.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"

namespace vt::isam {
namespace {

constexpr int kMode = kModeShared | kModePermanent | kModeVariable | kModeWriteThrough | kModeSuperfile;
constexpr int kKey = 8;

// A record: the key NUL-padded to kKey bytes, then the payload and its NUL.
std::string Rec(const std::string& key, const std::string& payload)
{
    std::string r(kKey, '\0');
    std::memcpy(r.data(), key.data(), key.size());
    return r + payload + std::string(1, '\0');
}

std::string KeyOf(const std::string& text)
{
    std::string k(kKey, '\0');
    std::memcpy(k.data(), text.data(), text.size());
    return k;
}

// One superfile with one member keyed by the first kKey bytes (unique), opened and closed
// by the test; every process opens its own.
struct File {
    std::string path;
    int host = -1;
    MemberDef def;

    explicit File(std::string p) : path(std::move(p)) {}

    int Open(bool create)
    {
        host = FileNumbersReserve(2);
        int rc = create ? DataFileCreate(host, path.c_str(), 0, 0, kMode) : DataFileOpen(host, path.c_str(), kMode);
        if (rc != kNoError)
            return rc;
        def = MemberDef{};
        def.fileName = path + "!T";
        def.fixedLength = kKey;
        IndexDef x;
        x.keyLength = kKey;
        x.segments = {{0, kKey, 0}};
        def.indexes.push_back(x);
        return create ? MemberSetCreate(def) : MemberSetOpen(def);
    }
    int Add(const std::string& key, const std::string& payload)
    {
        std::string r = Rec(key, payload);
        return RecordAdd(def.dataFileNumber, r.data(), static_cast<int>(r.size()));
    }
    int Find(const std::string& key)
    {
        std::string k = KeyOf(key);
        char buf[kKey];
        return FindEqual(def.dataFileNumber + 1, k.data(), buf);
    }
    std::string Payload()
    {
        int n = CurrentRecordLength(def.dataFileNumber);
        std::string r(static_cast<size_t>(n), '\0');
        if (RecordReRead(def.dataFileNumber, r.data(), n) != kNoError)
            return "?";
        return std::string(r.c_str() + kKey);
    }
    std::string Key()
    {
        char k[kKey + 1] = {};
        CurrentKey(def.dataFileNumber + 1, k);
        return k;
    }
    // "key=payload" of every record in key order.
    std::vector<std::string> All()
    {
        std::vector<std::string> out;
        char buf[kKey];
        for (int rc = ReadFirst(def.dataFileNumber + 1, buf); rc == kNoError; rc = ReadNext(def.dataFileNumber + 1, buf))
            out.push_back(Key() + "=" + Payload());
        return out;
    }
};

class Transactions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
        ASSERT_EQ(kNoError, f.Open(true));
    }
    void TearDown() override
    {
        sys::FailAt(0);
        sys::DiskFullSet(false);
        EngineShutdown();
    }
    // Closes the file and shuts the engine down, so that a child process starts clean.
    void Leave()
    {
        EngineShutdown();
    }
    void Reopen()
    {
        EngineShutdown();
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
        ASSERT_EQ(kNoError, f.Open(false));
    }

    vt::testing::TempDir dir;
    File f{dir.windows("t.db")};
};

TEST_F(Transactions, CommitStoresEverythingAndAbortNothing)
{
    ASSERT_EQ(kNoError, f.Add("a", "1"));
    ASSERT_EQ(kNoError, f.Add("b", "2"));
    struct Case {
        const char* name;
        bool commit;
        std::vector<std::string> after;
    } cases[] = {
        {"commit", true, {"a=1x", "c=3"}},
        {"abort", false, {"a=1", "b=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> before = f.All();
        ASSERT_EQ(kNoError, TransactionBegin(f.host));
        ASSERT_EQ(kNoError, f.Find("a"));
        std::string r = Rec("a", "1x");
        ASSERT_EQ(kNoError, RecordRewrite(f.def.dataFileNumber, r.data(), static_cast<int>(r.size())));
        ASSERT_EQ(kNoError, f.Find("b"));
        ASSERT_EQ(kNoError, RecordDelete(f.def.dataFileNumber));
        ASSERT_EQ(kNoError, f.Add("c", "3"));
        // A refused change fails alone; the work goes on.
        EXPECT_EQ(kDuplicateKey, f.Add("c", "again"));
        EXPECT_EQ((std::vector<std::string>{"a=1x", "c=3"}), f.All()) << "the work sees its own changes";
        EXPECT_EQ(kNoError, c.commit ? TransactionCommit(f.host) : TransactionAbort(f.host));
        EXPECT_EQ(c.after, f.All());
        Reopen();
        EXPECT_EQ(c.after, f.All()) << "as stored";
        if (c.commit) {
            // Back to the start for the next case.
            ASSERT_EQ(kNoError, f.Find("c"));
            ASSERT_EQ(kNoError, RecordDelete(f.def.dataFileNumber));
            ASSERT_EQ(kNoError, f.Add("b", "2"));
            ASSERT_EQ(kNoError, f.Find("a"));
            std::string back = Rec("a", "1");
            ASSERT_EQ(kNoError, RecordRewrite(f.def.dataFileNumber, back.data(), static_cast<int>(back.size())));
            ASSERT_EQ(before, f.All());
        }
    }
}

TEST_F(Transactions, NestedWorkStoresOnlyAtTheOutermostCommit)
{
    struct Case {
        const char* name;
        bool innerCommit;
        int outerAnswer;
        std::vector<std::string> after;
    } cases[] = {
        {"inner commit", true, kNoError, {"i=in", "o=out"}},
        {"inner abort", false, kTransactionFailed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kNoError, TransactionBegin(f.host));
        ASSERT_EQ(kNoError, f.Add("o", "out"));
        ASSERT_EQ(kNoError, TransactionBegin(f.host));
        ASSERT_EQ(kNoError, f.Add("i", "in"));
        ASSERT_EQ(kNoError, c.innerCommit ? TransactionCommit(f.host) : TransactionAbort(f.host));
        Reopen();  // closing with the work open rolls it back
        EXPECT_EQ(std::vector<std::string>{}, f.All()) << "nothing before the outermost commit";

        ASSERT_EQ(kNoError, TransactionBegin(f.host));
        ASSERT_EQ(kNoError, f.Add("o", "out"));
        ASSERT_EQ(kNoError, TransactionBegin(f.host));
        ASSERT_EQ(kNoError, f.Add("i", "in"));
        ASSERT_EQ(kNoError, c.innerCommit ? TransactionCommit(f.host) : TransactionAbort(f.host));
        EXPECT_EQ(c.outerAnswer, TransactionCommit(f.host));
        Reopen();
        EXPECT_EQ(c.after, f.All());
        for (const char* k : {"i", "o"}) {
            if (f.Find(k) == kNoError) {
                ASSERT_EQ(kNoError, RecordDelete(f.def.dataFileNumber));
            }
        }
    }
    EXPECT_EQ(kNoTransaction, TransactionCommit(f.host));
    EXPECT_EQ(kNoTransaction, TransactionAbort(f.host));
    EXPECT_EQ(kBadFileNumber, TransactionBegin(f.host + 100));
}

TEST_F(Transactions, AFaultDuringTheWorkStoresAllOrNothing)
{
    ASSERT_EQ(kNoError, f.Add("keep", "kept"));
    const std::vector<std::string> before = f.All();
    std::vector<std::string> all = before;
    for (int i = 0; i < 50; ++i)
        all.push_back(std::string("n").append(std::to_string(100 + i)) + "=x");
    std::sort(all.begin(), all.end());
    // Fail the n-th routed system call from the begin on, for every n until the work runs clean.
    bool clean = false;
    for (long n = 1; n < 400 && !clean; ++n) {
        SCOPED_TRACE(n);
        sys::FailAt(n);
        int rc = TransactionBegin(f.host);
        for (int i = 0; i < 50 && rc == kNoError; ++i)
            rc = f.Add(std::string("n").append(std::to_string(100 + i)), "x");
        rc = rc == kNoError ? TransactionCommit(f.host) : (TransactionAbort(f.host), rc);
        clean = !sys::Fired();
        sys::FailAt(0);
        Reopen();
        std::vector<std::string> now = f.All();
        EXPECT_TRUE(now == before || now == all) << "half of the work was stored";
        EXPECT_EQ(rc == kNoError, now == all) << "the answer tells what was stored: " << rc;
        if (now == all && !clean) {
            for (int i = 0; i < 50; ++i) {
                if (f.Find(std::string("n").append(std::to_string(100 + i))) == kNoError) {
                    ASSERT_EQ(kNoError, RecordDelete(f.def.dataFileNumber));
                }
            }
        }
    }
    EXPECT_TRUE(clean) << "the work ran clean at last";
}

// A full disk refuses every write until space is freed: a piece of work and a single write made
// meanwhile fail and store nothing, and the file, still open, stores them once space is back.
TEST_F(Transactions, AFullDiskRefusesWritesUntilSpaceIsFreed)
{
    ASSERT_EQ(kNoError, f.Add("keep", "kept"));
    auto work = [&]() {
        int rc = TransactionBegin(f.host);
        for (int i = 0; i < 50 && rc == kNoError; ++i)
            rc = f.Add(std::string("n").append(std::to_string(100 + i)), "x");
        return rc == kNoError ? TransactionCommit(f.host) : (TransactionAbort(f.host), rc);
    };
    sys::DiskFullSet(true);
    EXPECT_NE(kNoError, work());
    EXPECT_NE(kNoError, f.Add("single", "x"));
    EXPECT_NE(kNoError, work()) << "still full";
    sys::DiskFullSet(false);
    EXPECT_EQ(std::vector<std::string>{"keep=kept"}, f.All()) << "nothing of the refused writes";

    EXPECT_EQ(kNoError, work());
    EXPECT_EQ(kNoError, f.Add("single", "x"));
    Reopen();
    EXPECT_EQ(52u, f.All().size());
}

// A process killed in the middle of its bulk work: before the commit the file is as it was,
// after the commit it holds all of the work.
TEST_F(Transactions, AKilledProcessLeavesAllOrNothing)
{
    ASSERT_EQ(kNoError, f.Add("old", "here"));
    std::vector<std::string> work;
    for (int i = 0; i < 300; ++i)
        work.push_back(std::string("w").append(std::to_string(1000 + i)) + "=new");
    struct Case {
        const char* name;
        bool commit;
        std::vector<std::string> after;
    } cases[] = {
        {"killed before the commit", false, {"old=here"}},
        {"killed after the commit", true, work},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Leave();
        const std::string path = f.path;
        vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
            EngineInit(8, 16, 128);
            File g(path);
            if (g.Open(false) != kNoError || TransactionBegin(g.host) != kNoError)
                return 2;
            for (int i = 0; i < 300; ++i)
                if (g.Add(std::string("w").append(std::to_string(1000 + i)), "new") != kNoError)
                    return 3;
            if (g.Find("old") != kNoError || RecordDelete(g.def.dataFileNumber) != kNoError)
                return 4;
            if (c.commit && TransactionCommit(g.host) != kNoError)
                return 5;
            self.Send(c.commit ? "committed" : "written");
            for (;;)
                pause();
        }, 30);
        ASSERT_TRUE(child.started());
        std::string line;
        ASSERT_TRUE(child.ReadLine(line));
        EXPECT_EQ(c.commit ? "committed" : "written", line);
        child.Kill();
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
        ASSERT_EQ(kNoError, f.Open(false));
        EXPECT_EQ(c.after, f.All());
    }
}

// The flush counter sees every sync of the database library: each change committed on its own
// costs one, and bulk work one for all of its changes, however many; on a short path and on
// one past the library's own limit alike (a file-system layer of another kind).
TEST_F(Transactions, FlushesAreCountedOnePerCommitWhateverTheChanges)
{
    std::string far = dir.path();
    for (int i = 0; i < 4; ++i) {
        far += "/" + std::string(120, static_cast<char>('a' + i));
        ASSERT_EQ(0, mkdir(far.c_str(), 0700));
    }
    File longer(far + "/t.db");
    ASSERT_EQ(kNoError, longer.Open(true));
    for (File* file : {&f, &longer}) {
        SCOPED_TRACE(file->path.size());
        auto flushes = [&](int changes, bool bulk) {
            const long before = FlushCount();
            if (bulk) {
                EXPECT_EQ(kNoError, TransactionBegin(file->host));
            }
            for (int i = 0; i < changes; ++i)
                EXPECT_EQ(kNoError, file->Add(std::to_string(bulk) + std::to_string(changes) + "-" + std::to_string(i), "x"));
            if (bulk) {
                EXPECT_EQ(kNoError, TransactionCommit(file->host));
            }
            return FlushCount() - before;
        };
        const long alone = flushes(1, false);
        EXPECT_GE(alone, 1) << "a commit in write-through mode is flushed";
        EXPECT_EQ(alone * 20, flushes(20, false)) << "one flush for each change committed alone";
        EXPECT_EQ(alone, flushes(20, true)) << "bulk work costs what one change costs";
        EXPECT_EQ(alone, flushes(200, true));
    }
}

TEST_F(Transactions, RecordLocksWorkInsideBulkWork)
{
    ASSERT_EQ(kNoError, f.Add("a", "before"));
    const std::string path = f.path;
    Leave();
    int go[2];
    ASSERT_EQ(0, pipe(go));
    vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
        EngineInit(8, 16, 128);
        File g(path);
        if (g.Open(false) != kNoError)
            return 2;
        char c;
        if (read(go[0], &c, 1) != 1)
            return 3;
        LockModeSet(kLockBlocking);  // waits while the parent holds the record
        int rc = g.Find("a");
        self.Send(rc == kNoError ? g.Payload() : "error " + std::to_string(rc));
        LockModeSet(kLockFree);
        return 0;
    }, 30);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    ASSERT_EQ(kNoError, f.Open(false));
    ASSERT_EQ(kNoError, TransactionBegin(f.host));
    ASSERT_EQ(kNoError, LockModeSet(kLockBlocking));
    ASSERT_EQ(kNoError, f.Find("a"));
    std::string r = Rec("a", "after");
    ASSERT_EQ(kNoError, RecordRewrite(f.def.dataFileNumber, r.data(), static_cast<int>(r.size())));
    ASSERT_EQ(1, write(go[1], "g", 1));
    usleep(100 * 1000);  // gives the child time to block on the lock (it passes either way)
    ASSERT_EQ(kNoError, TransactionCommit(f.host));
    ASSERT_EQ(kNoError, LockModeSet(kLockFree));
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ("after", line) << "the locked read waited for the committed work";
    EXPECT_EQ(0, child.Wait());
    close(go[0]);
    close(go[1]);
}

// A walk sees its own process's changes at once, another process's by the next read of the
// file, and always when a walk starts afresh; and no walk keeps the file from the writer.
TEST_F(Transactions, WalksSeeTheirOwnAndAnotherProcesssChanges)
{
    std::vector<std::string> start;
    for (int i = 0; i < 300; ++i) {
        std::string k = std::string("k").append(std::to_string(1000 + i));
        ASSERT_EQ(kNoError, f.Add(k, "v"));
        start.push_back(k + "=v");
    }
    const std::string path = f.path;
    Leave();
    int go[2];
    ASSERT_EQ(0, pipe(go));
    vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
        EngineInit(8, 16, 128);
        File g(path);
        if (g.Open(false) != kNoError)
            return 2;
        char c;
        if (read(go[0], &c, 1) != 1)
            return 3;
        // Behind the parent's walk, just ahead of it and far ahead of it.
        if (g.Add("k1000a", "child") || g.Add("k1020a", "child") || g.Find("k1200") ||
            RecordDelete(g.def.dataFileNumber) || g.Find("k1250"))
            return 4;
        std::string r = Rec("k1250", "child");
        if (RecordRewrite(g.def.dataFileNumber, r.data(), static_cast<int>(r.size())))
            return 5;
        self.Send("done");
        return 0;
    }, 30);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    ASSERT_EQ(kNoError, f.Open(false));

    const int i0 = f.def.dataFileNumber + 1;
    char buf[kKey];
    std::vector<std::string> seen;
    bool told = false;
    for (int rc = ReadFirst(i0, buf); rc == kNoError; rc = ReadNext(i0, buf)) {
        std::string k = f.Key();
        ASSERT_TRUE(seen.empty() || seen.back() < k) << "keys ascend without repeats: " << k;
        seen.push_back(k);
        if (k == "k1020" && !told) {
            // The child writes while this walk is open; it is not kept waiting.
            ASSERT_EQ(1, write(go[1], "g", 1));
            std::string line;
            ASSERT_TRUE(child.ReadLine(line));
            ASSERT_EQ("done", line);
            told = true;
        }
        if (k == "k1100") {
            ASSERT_EQ(kNoError, RecordDelete(f.def.dataFileNumber));
        }
        if (k == "k1101") {
            std::string r = Rec("k1101", "mine");
            ASSERT_EQ(kNoError, RecordRewrite(f.def.dataFileNumber, r.data(), static_cast<int>(r.size())));
        }
        if (k == "k1102") {
            EXPECT_EQ(kNoSuchRecord, f.Find("k1100")) << "its own delete is seen at once";
        }
    }
    EXPECT_EQ(0, child.Wait());
    // Every record that nobody touched was visited once, in order.
    for (const std::string& s : start) {
        std::string k = s.substr(0, s.find('='));
        if (k != "k1200") {
            EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), k)) << k;
        }
    }
    EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), std::string("k1000a"))) << "behind the walk";
    // A walk that starts afresh sees all of it.
    std::vector<std::string> now = f.All();
    auto has = [&](const std::string& s) { return std::find(now.begin(), now.end(), s) != now.end(); };
    EXPECT_TRUE(has("k1000a=child"));
    EXPECT_TRUE(has("k1020a=child"));
    EXPECT_TRUE(has("k1250=child"));
    EXPECT_TRUE(has("k1101=mine"));
    EXPECT_FALSE(has("k1200=v"));
    EXPECT_FALSE(has("k1100=v"));
    EXPECT_EQ(start.size() + 2 - 2, now.size());
    close(go[0]);
    close(go[1]);
}

// The records of a copy of the database file alone (no log beside it), read by a new open.
std::vector<std::string> CopyAlone(const vt::testing::TempDir& dir, const std::string& name)
{
    const std::string copy = dir.file(name);
    std::remove(copy.c_str());
    vt::testing::WriteFileBytes(copy, vt::testing::ReadFileBytes(dir.file("t.db")));
    File c{dir.windows(name)};
    if (c.Open(false) != kNoError)
        return {"(not opened)"};
    std::vector<std::string> all = c.All();
    FileClose(c.host, 0);
    return all;
}

long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Changes committed one by one and as bulk work sit in the write-ahead log until a checkpoint;
// after it the database file alone holds them all, and the log is empty.
TEST_F(Transactions, ACheckpointLeavesEveryCommittedChangeInTheFileAlone)
{
    ASSERT_EQ(kNoError, f.Add("a", "1"));
    ASSERT_EQ(kNoError, TransactionBegin(f.host));
    ASSERT_EQ(kNoError, f.Add("b", "2"));
    ASSERT_EQ(kNoError, f.Add("c", "3"));
    EXPECT_EQ(kFileBusy, Checkpoint(f.host, 0)) << "inside bulk work nothing is committed yet";
    ASSERT_EQ(kNoError, TransactionCommit(f.host));
    EXPECT_NE((std::vector<std::string>{"a=1", "b=2", "c=3"}), CopyAlone(dir, "before.db"))
        << "the changes are in the log only";
    EXPECT_GT(FileSize(dir.file("t.db-wal")), 0);

    ASSERT_EQ(kNoError, Checkpoint(f.host, 1000));
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2", "c=3"}), CopyAlone(dir, "after.db"));
    EXPECT_EQ(0, FileSize(dir.file("t.db-wal"))) << "the log is emptied";
    EXPECT_EQ(kBadFileNumber, Checkpoint(f.host + 100, 0));

    // The file goes on as before, and a second checkpoint with nothing new is harmless.
    ASSERT_EQ(kNoError, f.Add("d", "4"));
    ASSERT_EQ(kNoError, Checkpoint(f.host, 1000));
    ASSERT_EQ(kNoError, Checkpoint(f.host, 1000));
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2", "c=3", "d=4"}), CopyAlone(dir, "again.db"));
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2", "c=3", "d=4"}), f.All());
}

// Another program keeping a read of an older state of the file open (this engine never does)
// holds back the frames written since: the checkpoint waits for it, then answers busy rather
// than leaving them behind without a word. Once the reader ends, the next checkpoint copies them.
TEST_F(Transactions, AReaderOfAnOlderStateHoldsTheCheckpointBackAndItSaysSo)
{
    ASSERT_EQ(kNoError, f.Add("a", "1"));
    ASSERT_EQ(kNoError, Checkpoint(f.host, 1000));
    Leave();
    const std::string posix = dir.file("t.db");
    int go[2];
    ASSERT_EQ(0, pipe(go));
    vt::testing::ChildProcess reader([&](vt::testing::ChildProcess& self) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(posix.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 2;
        if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM vt_member;", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 3;
        self.Send("reading");
        char c;
        if (read(go[0], &c, 1) != 1)
            return 4;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return 0;
    }, 60);
    ASSERT_TRUE(reader.started());
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    ASSERT_EQ("reading", line);

    ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    ASSERT_EQ(kNoError, f.Open(false));
    ASSERT_EQ(kNoError, f.Add("b", "2"));
    EXPECT_EQ(kFileBusy, Checkpoint(f.host, 50));
    EXPECT_EQ((std::vector<std::string>{"a=1"}), CopyAlone(dir, "held.db")) << "what the busy answer means";

    ASSERT_EQ(1, write(go[1], "g", 1));
    EXPECT_EQ(0, reader.Wait());
    EXPECT_EQ(kNoError, Checkpoint(f.host, 1000));
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2"}), CopyAlone(dir, "freed.db"));
    close(go[0]);
    close(go[1]);
}

} // namespace
} // namespace vt::isam
