// journal_test.cpp: the journal mode a file gets from the file system it lies on, through the
// file-system probe: a network folder keeps files in rollback-journal mode (two processes
// under record locks, a killed writer loses no acknowledged write), a file found there in
// write-ahead-log mode is switched when alone and refused while another open has it, and a
// local folder keeps the write-ahead log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/isam/engine.h"
#include "platform/isam/sys.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"

namespace vt::isam {
namespace {

constexpr int kMode = kModeShared | kModePermanent | kModeVariable | kModeWriteThrough | kModeSuperfile;
constexpr int kKey = 8;

// The folder the test's probe calls a network one (every other folder is local).
std::string g_networkFolder;

sys::FileSystemKind TestProbe(int, const char* folder)
{
    return g_networkFolder == folder ? sys::FileSystemKind::kNetwork : sys::FileSystemKind::kLocal;
}

// One superfile with one member keyed by its first kKey bytes.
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
    static std::string Rec(const std::string& key, const std::string& payload)
    {
        std::string r(kKey, '\0');
        std::memcpy(r.data(), key.data(), key.size());
        return r + payload + std::string(1, '\0');
    }
    int Add(const std::string& key, const std::string& payload)
    {
        std::string r = Rec(key, payload);
        return RecordAdd(def.dataFileNumber, r.data(), static_cast<int>(r.size()));
    }
    int Rewrite(const std::string& key, const std::string& payload)
    {
        std::string r = Rec(key, payload);
        return RecordRewrite(def.dataFileNumber, r.data(), static_cast<int>(r.size()));
    }
    int Find(const std::string& key)
    {
        std::string k(kKey, '\0');
        std::memcpy(k.data(), key.data(), key.size());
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
    // The keys of every record, in key order.
    std::set<std::string> Keys()
    {
        std::set<std::string> out;
        char buf[kKey];
        for (int rc = ReadFirst(def.dataFileNumber + 1, buf); rc == kNoError; rc = ReadNext(def.dataFileNumber + 1, buf))
            out.insert(std::string(buf, strnlen(buf, kKey)));
        return out;
    }
};

class Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::FileSystemProbeSet(TestProbe);
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    }
    void TearDown() override
    {
        EngineShutdown();
        g_networkFolder.clear();
        sys::FileSystemProbeSet(nullptr);
    }
    void Network(bool on) { g_networkFolder = on ? dir.path() : ""; }
    // 1: rollback journal, 2: write-ahead log (the file header's write version).
    int HeaderMode()
    {
        std::ifstream in(dir.file("t.db"), std::ios::binary);
        char header[20] = {};
        in.read(header, sizeof header);
        return in ? header[18] : -1;
    }
    bool Exists(const std::string& name)
    {
        struct stat st;
        return ::stat(dir.file(name).c_str(), &st) == 0;
    }
    // Makes the file with one record and closes it.
    void Make()
    {
        ASSERT_EQ(kNoError, f.Open(true));
        ASSERT_EQ(kNoError, f.Add("h", "0"));
        ASSERT_EQ(kNoError, FileClose(f.host, 0));
    }

    vt::testing::TempDir dir;
    File f{dir.windows("t.db")};
};

TEST_F(Journal, TheRealProbeCallsTheTestFolderLocal)
{
    sys::FileSystemProbeSet(nullptr);
    int fd = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sys::FileSystemKind::kLocal, sys::FileSystemOf(fd, dir.path().c_str()));
    ::close(fd);
}

TEST_F(Journal, TheFolderDecidesTheModeOfACreatedAndOpenedFile)
{
    struct Case {
        const char* name;
        bool network;
        int mode;       // header mode
        bool log;       // "-wal" beside the file while it is open after a write
    } cases[] = {
        {"local folder: write-ahead log", false, 2, true},
        {"network folder: rollback journal", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network(c.network);
        std::remove(dir.file("t.db").c_str());
        for (bool create : {true, false}) {
            SCOPED_TRACE(create ? "created" : "opened");
            ASSERT_EQ(kNoError, f.Open(create));
            ASSERT_EQ(kNoError, f.Add(create ? "a" : "b", "x"));
            EXPECT_EQ(c.mode, HeaderMode());
            EXPECT_EQ(c.log, Exists("t.db-wal"));
            EXPECT_FALSE(Exists("t.db-journal")) << "no journal once the change is committed";
            ASSERT_EQ(kNoError, FileClose(f.host, 0));
            EXPECT_FALSE(Exists("t.db-wal"));
        }
        ASSERT_EQ(kNoError, f.Open(false));
        EXPECT_EQ((std::set<std::string>{"a", "b"}), f.Keys());
        ASSERT_EQ(kNoError, FileClose(f.host, 0));
    }
}

// Two processes on a file of a network folder: a locked read waits for the other's write, and
// both processes' records are there afterwards.
TEST_F(Journal, TwoProcessesShareANetworkFileUnderRecordLocks)
{
    Network(true);
    Make();
    EngineShutdown();
    const std::string path = f.path;
    int go[2];
    ASSERT_EQ(0, pipe(go));
    vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
        EngineInit(8, 16, 128);
        File g{path};
        if (g.Open(false) != kNoError)
            return 2;
        LockModeSet(kLockBlocking);
        if (g.Find("h") != kNoError)
            return 3;
        self.Send("locked");
        char c;
        if (read(go[0], &c, 1) != 1)
            return 4;
        usleep(200 * 1000);
        int rc = g.Rewrite("h", "child");
        LockModeSet(kLockFree);
        if (rc != kNoError || g.Add("c", "child") != kNoError)
            return 5;
        EngineShutdown();
        return 0;
    }, 60);
    ASSERT_TRUE(child.started());
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    ASSERT_EQ("locked", line);
    ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    ASSERT_EQ(kNoError, f.Open(false));
    ASSERT_EQ(kNoError, f.Add("p", "parent")) << "a write beside the other's open";
    ASSERT_EQ(kNoError, f.Find("h"));
    EXPECT_EQ("0", f.Payload()) << "an unlocked read does not wait";
    ASSERT_EQ(1, write(go[1], "g", 1));
    ASSERT_EQ(kNoError, LockModeSet(kLockBlocking));
    ASSERT_EQ(kNoError, f.Find("h"));
    EXPECT_EQ("child", f.Payload()) << "the locked read waited for the child's write";
    ASSERT_EQ(kNoError, LockModeSet(kLockFree));
    EXPECT_EQ(0, child.Wait());
    EXPECT_EQ((std::set<std::string>{"c", "h", "p"}), f.Keys());
    EXPECT_EQ(1, HeaderMode());
    close(go[0]);
    close(go[1]);
}

TEST_F(Journal, AWriterKilledOnANetworkFileLosesNoAcknowledgedWrite)
{
    Network(true);
    Make();
    EngineShutdown();
    const std::string path = f.path;
    vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
        EngineInit(8, 16, 128);
        File g{path};
        if (g.Open(false) != kNoError)
            return 2;
        for (int i = 0;; ++i) {
            const std::string key = "k" + std::to_string(1000 + i);
            if (g.Add(key, "written") != kNoError)
                return 3;
            self.Send(key); // acknowledged: the change is committed
        }
    }, 60);
    ASSERT_TRUE(child.started());
    std::set<std::string> acknowledged;
    std::string key;
    while (acknowledged.size() < 40 && child.ReadLine(key))
        acknowledged.insert(key);
    child.Kill(); // most likely in the middle of the next write
    while (child.ReadLine(key))
        acknowledged.insert(key);
    ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    ASSERT_EQ(kNoError, f.Open(false));
    std::set<std::string> stored = f.Keys();
    for (const std::string& k : acknowledged)
        EXPECT_EQ(1u, stored.count(k)) << k;
    EXPECT_EQ(1u, stored.count("h"));
    EXPECT_LE(stored.size(), acknowledged.size() + 2) << "at most the write under way besides";
}

TEST_F(Journal, AWriteAheadLogFileOnANetworkFolderIsSwitchedOnlyWhenAlone)
{
    Make(); // on a local folder: write-ahead log
    ASSERT_EQ(2, HeaderMode());
    EngineShutdown();
    const std::string path = f.path;
    int go[2];
    ASSERT_EQ(0, pipe(go));
    {
        // Another process (seeing the folder as local) has it open.
        vt::testing::ChildProcess other([&](vt::testing::ChildProcess& self) {
            EngineInit(8, 16, 128);
            File g{path};
            if (g.Open(false) != kNoError)
                return 2;
            self.Send("open");
            char c;
            return read(go[0], &c, 1) == 1 ? 0 : 3;
        }, 60);
        ASSERT_TRUE(other.started());
        std::string line;
        ASSERT_TRUE(other.ReadLine(line));
        ASSERT_EQ("open", line);
        Network(true);
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
        int host = FileNumbersReserve(2);
        EXPECT_EQ(kSharedLogBusy, DataFileOpen(host, path.c_str(), kMode));
        EXPECT_EQ(2, HeaderMode()) << "left as it was";
        ASSERT_EQ(1, write(go[1], "g", 1));
        EXPECT_EQ(0, other.Wait());
    }
    // Alone now: switched, with its record.
    ASSERT_EQ(kNoError, f.Open(false));
    EXPECT_EQ(1, HeaderMode());
    EXPECT_FALSE(Exists("t.db-wal"));
    EXPECT_EQ((std::set<std::string>{"h"}), f.Keys());
    ASSERT_EQ(kNoError, f.Add("n", "network"));
    EXPECT_FALSE(Exists("t.db-wal"));
    ASSERT_EQ(kNoError, FileClose(f.host, 0));
    // A second open in the same process is another open: it may share the switched file.
    ASSERT_EQ(kNoError, f.Open(false));
    File second{f.path};
    ASSERT_EQ(kNoError, second.Open(false));
    EXPECT_EQ((std::set<std::string>{"h", "n"}), second.Keys());
    close(go[0]);
    close(go[1]);
}

} // namespace
} // namespace vt::isam
