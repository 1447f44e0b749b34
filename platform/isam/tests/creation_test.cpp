// creation_test.cpp: the creation lock and the leftovers of killed creations: a temporary file
// whose process is gone is removed by the next open or creation of its database; one that a
// live creation holds (open, or under the creation lock) or whose process lives on stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "platform/isam/engine.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"

namespace vt::isam {
namespace {

constexpr int kMode = kModeShared | kModePermanent | kModeVariable | kModeWriteThrough | kModeSuperfile;

bool Exists(const std::string& posix)
{
    struct stat st;
    return ::stat(posix.c_str(), &st) == 0;
}

// Makes a superfile with one member at path and closes it.
int MakeFile(const std::string& path)
{
    int host = FileNumbersReserve(2);
    int rc = DataFileCreate(host, path.c_str(), 0, 0, kMode);
    if (rc != kNoError)
        return rc;
    MemberDef def;
    def.fileName = path + "!T";
    def.fixedLength = 4;
    IndexDef x;
    x.keyLength = 4;
    x.segments = {{0, 4, 0}};
    def.indexes.push_back(x);
    rc = MemberSetCreate(def);
    FileClose(host, 0);
    return rc;
}

class Creation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
        ASSERT_EQ(kNoError, MakeFile(path));
        EngineShutdown(); // a child starts with nothing open
    }
    void TearDown() override { EngineShutdown(); }

    // Opens and closes the database (in this process), as the next user of it would.
    void OpenOnce()
    {
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
        int host = FileNumbersReserve(2);
        ASSERT_EQ(kNoError, DataFileOpen(host, path.c_str(), kMode));
        ASSERT_EQ(kNoError, FileClose(host, 0));
        EngineShutdown();
    }
    // Takes and frees the creation lock, as the next creation would.
    void CreateOnce()
    {
        ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
        int lock = -1;
        ASSERT_EQ(kNoError, DataFileCreationLock(path.c_str(), false, lock));
        DataFileCreationUnlock(lock);
        EngineShutdown();
    }
    std::string Leftover(const std::string& pid, const char* suffix = "") const
    {
        return dir.file("t.db." + pid + ".creating" + suffix);
    }

    vt::testing::TempDir dir;
    std::string path = dir.windows("t.db");
};

enum class Child { kKilled, kBuilding, kLocked, kClosedAndLiving, kLaterProgram };

TEST_F(Creation, LeftoversOfGoneProcessesAreRemovedAndLiveOnesKept)
{
    struct Case {
        const char* name;
        Child child;
        bool byCreation;  // the next user creates the file (takes its creation lock) instead of opening it
        bool removed;
    } cases[] = {
        {"its process was killed, then the file is opened", Child::kKilled, false, true},
        {"its process was killed, then the file is created", Child::kKilled, true, true},
        {"its process is building it (has it open)", Child::kBuilding, false, false},
        {"its process closed it and holds the creation lock", Child::kLocked, false, false},
        {"its process closed it and lives on, without the lock", Child::kClosedAndLiving, false, false},
        {"its process number now belongs to a later program", Child::kLaterProgram, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string finalPath = path;
        vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
            EngineInit(8, 16, 128);
            int lock = -1;
            if (c.child == Child::kLocked && DataFileCreationLock(finalPath.c_str(), false, lock) != kNoError)
                return 2;
            if (c.child != Child::kLaterProgram) {
                const std::string temp = DataFileTempPath(finalPath.c_str());
                int host = FileNumbersReserve(2);
                if (DataFileCreate(host, temp.c_str(), 0, 0, kMode) != kNoError)
                    return 3;
                if (c.child != Child::kBuilding && c.child != Child::kKilled && FileClose(host, 0) != kNoError)
                    return 4;
            }
            self.Send(std::to_string(::getpid()));
            for (;;)
                pause();
        }, 30);
        ASSERT_TRUE(child.started());
        std::string pid;
        ASSERT_TRUE(child.ReadLine(pid));
        if (c.child == Child::kLaterProgram) {
            // A file of the child's number, last written an hour before the child started.
            ASSERT_TRUE(vt::testing::WriteFileBytes(Leftover(pid), "partial"));
            ASSERT_TRUE(vt::testing::WriteFileBytes(Leftover(pid, "-journal"), "partial"));
            const struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
            ASSERT_EQ(0, ::utimensat(AT_FDCWD, Leftover(pid).c_str(), old, 0));
            ASSERT_EQ(0, ::utimensat(AT_FDCWD, Leftover(pid, "-journal").c_str(), old, 0));
        }
        ASSERT_TRUE(Exists(Leftover(pid)));
        if (c.child == Child::kKilled)
            child.Kill();
        if (c.byCreation)
            CreateOnce();
        else
            OpenOnce();
        EXPECT_EQ(!c.removed, Exists(Leftover(pid)));
        for (const char* suffix : {"-wal", "-shm", "-journal", "-lock"}) {
            if (c.removed) {
                EXPECT_FALSE(Exists(Leftover(pid, suffix))) << suffix;
            }
        }
        EXPECT_TRUE(Exists(dir.file("t.db"))) << "the database itself stays";

        // Once its process is gone, the next open removes what it left.
        child.Kill();
        OpenOnce();
        EXPECT_FALSE(Exists(Leftover(pid)));
        EXPECT_FALSE(Exists(Leftover(pid, "-lock")));
    }
}

TEST_F(Creation, TheCreationLockIsHeldByOneAtATime)
{
    // The child is started before the lock is taken, so that it shares no open of the lock file.
    const std::string finalPath = path;
    int go[2];
    ASSERT_EQ(0, pipe(go));
    vt::testing::ChildProcess other([&](vt::testing::ChildProcess& self) {
        EngineInit(8, 16, 128);
        char c;
        if (read(go[0], &c, 1) != 1)
            return 2;
        int lock = -1;
        int busy = DataFileCreationLock(finalPath.c_str(), false, lock);
        self.Send(busy == kFileBusy ? "busy" : "taken");
        // Waits until the parent frees it.
        return DataFileCreationLock(finalPath.c_str(), true, lock) == kNoError ? 0 : 1;
    }, 30);
    ASSERT_TRUE(other.started());
    ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    int first = -1, second = -1;
    ASSERT_EQ(kNoError, DataFileCreationLock(path.c_str(), false, first));
    EXPECT_EQ(kFileBusy, DataFileCreationLock(path.c_str(), false, second)) << "another open of this process";
    ASSERT_EQ(1, write(go[1], "g", 1));
    std::string line;
    ASSERT_TRUE(other.ReadLine(line));
    EXPECT_EQ("busy", line);
    DataFileCreationUnlock(first);
    EXPECT_EQ(0, other.Wait());
    ASSERT_EQ(kNoError, DataFileCreationLock(path.c_str(), false, second)) << "freed when its process ended";
    DataFileCreationUnlock(second);
    close(go[0]);
    close(go[1]);
}

} // namespace
} // namespace vt::isam
