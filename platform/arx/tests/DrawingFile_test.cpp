// DrawingFile_test.cpp: what a save does to the drawing's file: read-only drawings refused and
// left as they were, the file's mode and group kept, symbolic links followed and kept, a full
// disk reported, and the leftovers of killed saves removed at the next save.
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/DrawingFile.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using vt::testing::ReadFileBytes;
using vt::testing::WriteFileBytes;

struct Drawing {
    AcDbDatabase db;
    Drawing()
    {
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        AcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
        AcDbLine* line = new AcDbLine({0, 0, 0}, {10, 5, 0});
        EXPECT_EQ(Acad::eOk, ms->appendAcDbEntity(line));
        line->close();
        ms->close();
    }
    ~Drawing() { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }
};

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool readsBack(const std::string& path)
{
    AcDbDatabase back(false, true);
    return back.readDwgFile(path.c_str()) == Acad::eOk;
}

// Saves the drawing in a child process that is killed in the middle of writing it: the
// temporary file the save made is left behind. Answers whether the child died that way.
bool killedInTheMiddleOfASave(const std::string& path)
{
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        vt::arx::SaveCalls().write = [](int fd, const void* data, size_t size) -> ssize_t {
            (void)!::write(fd, data, size / 2);
            ::kill(::getpid(), SIGKILL);
            return -1;
        };
        Drawing d;
        (void)d.db.saveAs(path.c_str());
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Puts a call of the save back when the test ends.
struct SaveCallsRestored {
    vt::arx::DrawingSaveCalls saved = vt::arx::SaveCalls();
    ~SaveCallsRestored() { vt::arx::SaveCalls() = saved; }
};

} // namespace

// A drawing without any write permission is refused for everyone, root included (who may write
// any file, but a file marked read-only is one its user does not mean to change); the file
// keeps its bytes and its mode, and no temporary file is left.
TEST(DrawingFile, ReadOnlyDrawingIsRefusedAndLeftAsItWas)
{
    struct Case {
        const char* name;
        mode_t mode;
    } cases[] = {{"0444", 0444}, {"0400", 0400}, {"0555", 0555}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::TempDir dir;
        const std::string plan = dir.file("plan.dwg");
        ASSERT_TRUE(WriteFileBytes(plan, "the drawing as it was"));
        ASSERT_EQ(0, ::chmod(plan.c_str(), c.mode));
        Drawing d;
        EXPECT_EQ(Acad::eFileAccessErr, d.db.saveAs(plan.c_str()));
        EXPECT_STREQ("the file is read-only", d.db.vtLastFileError());
        EXPECT_EQ("the drawing as it was", ReadFileBytes(plan));
        EXPECT_EQ(c.mode, modeOf(plan));
        EXPECT_EQ(std::vector<std::string>{"plan.dwg"}, namesIn(dir.path()));
        ::chmod(plan.c_str(), 0644);
    }
}

// A drawing this user may not write for another reason (another user's file) is refused with
// the system's reason, and left as it was. Root may write every file that has a write bit: run
// as root, the save is made by a child that has become another user.
TEST(DrawingFile, DrawingOfAnotherUserIsRefusedWithTheSystemsReason)
{
    const std::string expected = std::to_string(Acad::eFileAccessErr) + " " + std::strerror(EACCES);
    if (::geteuid() != 0) {
        const char* other = "/etc/hostname";
        if (::access(other, F_OK) != 0 || ::access(other, W_OK) == 0) GTEST_SKIP() << "no file of another user to try";
        Drawing d;
        const Acad::ErrorStatus es = d.db.saveAs(other);
        EXPECT_EQ(std::to_string(es) + " " + d.db.vtLastFileError(), expected);
        return;
    }
    vt::testing::TempDir dir;
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
    const std::string plan = dir.file("plan.dwg");
    ASSERT_TRUE(WriteFileBytes(plan, "the drawing as it was"));
    ASSERT_EQ(0, ::chmod(plan.c_str(), 0644));
    vt::testing::ChildProcess child(
        [&](vt::testing::ChildProcess& self) {
            if (!vt::testing::BecomeUser(65534, 65534)) {
                self.Send("cannot become another user");
                return 1;
            }
            Drawing d;
            const Acad::ErrorStatus es = d.db.saveAs(plan.c_str());
            self.Send(std::to_string(es) + " " + d.db.vtLastFileError());
            return 0;
        },
        60);
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, expected);
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ("the drawing as it was", ReadFileBytes(plan));
    EXPECT_EQ(std::vector<std::string>{"plan.dwg"}, namesIn(dir.path()));
}

// A saved drawing keeps its file's mode; a new drawing takes the user's file-mode mask.
TEST(DrawingFile, SavedDrawingKeepsItsFilesMode)
{
    for (mode_t mode : {0600, 0640, 0664, 0755, 0620}) {
        SCOPED_TRACE(mode);
        vt::testing::TempDir dir;
        const std::string plan = dir.file("plan.dwg");
        ASSERT_TRUE(WriteFileBytes(plan, "old"));
        ASSERT_EQ(0, ::chmod(plan.c_str(), mode));
        Drawing d;
        ASSERT_EQ(Acad::eOk, d.db.saveAs(plan.c_str())) << d.db.vtLastFileError();
        EXPECT_EQ(mode, modeOf(plan));
        EXPECT_TRUE(readsBack(plan));
    }
    vt::testing::TempDir dir;
    const mode_t before = ::umask(027);
    Drawing d;
    const Acad::ErrorStatus es = d.db.saveAs(dir.file("new.dwg").c_str());
    ::umask(before);
    ASSERT_EQ(Acad::eOk, es);
    EXPECT_EQ(0640u, modeOf(dir.file("new.dwg")));
}

// The group of the drawing's file stays where the user may give it: root any group, another
// user one of the groups the user is in.
TEST(DrawingFile, SavedDrawingKeepsItsFilesGroup)
{
    gid_t other = 0;
    bool found = false;
    if (::geteuid() == 0) {
        other = ::getegid() == 65534 ? 65533 : 65534;
        found = true;
    } else {
        std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
        for (int k = 0; k < n && !found; ++k)
            if (groups[static_cast<size_t>(k)] != ::getegid()) {
                other = groups[static_cast<size_t>(k)];
                found = true;
            }
    }
    if (!found) GTEST_SKIP() << "the user is in no second group";
    vt::testing::TempDir dir;
    const std::string plan = dir.file("plan.dwg");
    ASSERT_TRUE(WriteFileBytes(plan, "old"));
    ASSERT_EQ(0, ::chown(plan.c_str(), static_cast<uid_t>(-1), other));
    ASSERT_EQ(0, ::chmod(plan.c_str(), 0640));
    Drawing d;
    ASSERT_EQ(Acad::eOk, d.db.saveAs(plan.c_str())) << d.db.vtLastFileError();
    struct stat st {};
    ASSERT_EQ(0, ::stat(plan.c_str(), &st));
    EXPECT_EQ(other, st.st_gid);
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

// A drawing named through symbolic links (a chain of two, relative and absolute) is saved to
// the file at their end; the links stay links naming what they named.
TEST(DrawingFile, SymlinkedDrawingIsSavedToItsTargetAndStaysALink)
{
    vt::testing::TempDir dir;
    std::filesystem::create_directory(dir.file("store"));
    const std::string real = dir.file("store/real.dwg");
    ASSERT_TRUE(WriteFileBytes(real, "old"));
    ASSERT_EQ(0, ::chmod(real.c_str(), 0600));
    ASSERT_EQ(0, ::symlink(real.c_str(), dir.file("middle.dwg").c_str()));
    ASSERT_EQ(0, ::symlink("middle.dwg", dir.file("plan.dwg").c_str()));
    Drawing d;
    ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file("plan.dwg").c_str())) << d.db.vtLastFileError();
    for (const char* link : {"plan.dwg", "middle.dwg"}) {
        SCOPED_TRACE(link);
        struct stat st {};
        ASSERT_EQ(0, ::lstat(dir.file(link).c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    EXPECT_EQ(std::filesystem::path("middle.dwg"), std::filesystem::read_symlink(dir.file("plan.dwg")));
    EXPECT_EQ(std::filesystem::path(real), std::filesystem::read_symlink(dir.file("middle.dwg")));
    EXPECT_TRUE(readsBack(real));
    EXPECT_EQ(0600u, modeOf(real));
    EXPECT_EQ((std::vector<std::string>{"middle.dwg", "plan.dwg", "store"}), namesIn(dir.path()));
    EXPECT_EQ(std::vector<std::string>{"real.dwg"}, namesIn(dir.file("store")));

    // A link to a read-only drawing is refused as that drawing is.
    ASSERT_EQ(0, ::chmod(real.c_str(), 0444));
    const std::string before = ReadFileBytes(real);
    EXPECT_EQ(Acad::eFileAccessErr, d.db.saveAs(dir.file("plan.dwg").c_str()));
    EXPECT_EQ(before, ReadFileBytes(real));
    ::chmod(real.c_str(), 0644);
}

// A write that fails (the disk is full) fails the save with the system's reason, once; the
// former drawing stays whole and no temporary file is left.
TEST(DrawingFile, FullDiskFailsTheSaveAndKeepsTheFormerDrawing)
{
    SaveCallsRestored restore;
    vt::arx::SaveCalls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    vt::testing::TempDir dir;
    const std::string plan = dir.file("plan.dwg");
    ASSERT_TRUE(WriteFileBytes(plan, "the drawing as it was"));
    Drawing d;
    EXPECT_EQ(Acad::eFileAccessErr, d.db.saveAs(plan.c_str()));
    EXPECT_STREQ(std::strerror(ENOSPC), d.db.vtLastFileError());
    EXPECT_EQ("the drawing as it was", ReadFileBytes(plan));
    EXPECT_EQ(std::vector<std::string>{"plan.dwg"}, namesIn(dir.path()));
}

// A save killed in the middle leaves its partial temporary file; the next save of the drawing
// removes it, and the leftovers of other killed saves of that drawing, and nothing else: not
// files of other names, not another drawing's, not a save still running (younger than this
// process, or locked).
TEST(DrawingFile, NextSaveRemovesTheLeftoversOfKilledSaves)
{
    vt::testing::TempDir dir;
    const std::string plan = dir.file("plan.dwg");
    {
        Drawing d;
        ASSERT_EQ(Acad::eOk, d.db.saveAs(plan.c_str()));
    }
    const std::string whole = ReadFileBytes(plan);
    ASSERT_TRUE(killedInTheMiddleOfASave(plan));
    EXPECT_EQ(whole, ReadFileBytes(plan)) << "the killed save left the drawing whole";
    std::string killed;
    for (const std::string& n : namesIn(dir.path()))
        if (n != "plan.dwg") killed = n;
    ASSERT_EQ(std::string("plan.dwg") + vt::arx::SavingInfix(), killed.substr(0, killed.size() - 6));

    const struct timespec past[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01: before this process
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec later[2] = {{now.tv_sec + 3600, 0}, {now.tv_sec + 3600, 0}}; // after it started
    const std::string half = whole.substr(0, whole.size() / 2);
    struct Left {
        std::string name;
        const struct timespec* time;
        std::string bytes;
        bool removed;
    } files[] = {
        {killed, past, "", true},                      // the killed save's, from a host that ran before
        {"plan.dwg.saving-Ab12Cd", past, "x", true},   // another such save's
        {"plan.dwg.saving-Yy99Zz", later, "x", false}, // a save of a host that started later
        {"plan.dwg.saving-Lk00Lk", past, "x", false},  // a save still running: locked below
        {"plan.dwg.saving-Ab12", past, "x", false},    // not a name a save gives
        {"plan.dwg.saving-Ab12Cd.txt", past, "x", false},
        {"other.dwg.saving-Ab12Cd", past, "x", false}, // another drawing's
        {"xplan.dwg.saving-Ab12Cd", past, "x", false},
        // Named as earlier versions named them: a part of a drawing is a leftover, a whole
        // drawing or anything else is a file of the user's.
        {"plan.dwg.Qw34Er", past, half, true},
        {"plan.dwg.Qw34Ty", later, half, false},
        {"plan.dwg.backup", past, whole, false},
        {"plan.dwg.Ab12Cd", past, "partial", false},
        {"plan.dwg.Zx00Cv", past, "", false},
        {"other.dwg.Qw34Er", past, half, false},
    };
    for (const Left& f : files) {
        if (f.name != killed) {
            ASSERT_TRUE(WriteFileBytes(dir.file(f.name), f.bytes));
        }
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.file(f.name).c_str(), f.time, 0)) << f.name;
    }
    std::filesystem::create_directory(dir.file("plan.dwg.saving-Dir123")); // not a file
    ::utimensat(AT_FDCWD, dir.file("plan.dwg.saving-Dir123").c_str(), past, 0);
    int held = ::open(dir.file("plan.dwg.saving-Lk00Lk").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX));

    Drawing d;
    ASSERT_EQ(Acad::eOk, d.db.saveAs(plan.c_str())) << d.db.vtLastFileError();
    ::close(held);
    for (const Left& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(!f.removed, std::filesystem::exists(dir.file(f.name)));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("plan.dwg.saving-Dir123")));
    EXPECT_TRUE(readsBack(plan));
}

// A drawing whose name is so long that "<name>.saving-XXXXXX" would pass the file-name limit
// (255 bytes) is saved through a shorter temporary name, made and replaced like any other.
TEST(DrawingFile, DrawingWithALongNameIsSaved)
{
    std::string accented;
    while (accented.size() < 250) accented += "\xc3\xa9"; // é: a cut must not split it
    struct Case {
        const char* what;
        std::string name;
    } cases[] = {
        {"241 bytes: the usual temporary name just fits", std::string(237, 'a') + ".dwg"},
        {"242 bytes: one byte too many for it", std::string(238, 'b') + ".dwg"},
        {"248 bytes", std::string(244, 'c') + ".dwg"},
        {"255 bytes, the longest a name may be", std::string(251, 'd') + ".dwg"},
        {"255 bytes of two-byte characters", accented.substr(0, 250) + "x.dwg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), 255u);
        vt::testing::TempDir dir;
        const std::string plan = dir.file(c.name);
        for (int save = 0; save < 2; ++save) { // a new file, then one replaced
            Drawing d;
            ASSERT_EQ(Acad::eOk, d.db.saveAs(plan.c_str())) << d.db.vtLastFileError();
            EXPECT_TRUE(readsBack(plan));
            EXPECT_EQ(std::vector<std::string>{c.name}, namesIn(dir.path()));
        }
    }
}

// The shorter temporary name of a long-named drawing still names its drawing: the leftover of
// a killed save of it is removed by the next save, and that of a drawing whose name begins
// with the same 240 bytes is left.
TEST(DrawingFile, NextSaveRemovesTheLeftoverOfAKilledSaveOfALongNamedDrawing)
{
    vt::testing::TempDir dir;
    const std::string name = std::string(240, 'p') + "-ground.dwg", other = std::string(240, 'p') + "-upper.dwg";
    std::vector<std::string> left;
    for (const std::string& n : {name, other}) {
        ASSERT_TRUE(killedInTheMiddleOfASave(dir.file(n)));
        for (const std::string& entry : namesIn(dir.path()))
            if (std::find(left.begin(), left.end(), entry) == left.end()) {
                left.push_back(entry);
                EXPECT_LE(entry.size(), 255u);
                EXPECT_NE(entry.find(vt::arx::SavingInfix()), std::string::npos) << entry;
            }
    }
    ASSERT_EQ(2u, left.size());
    const struct timespec past[2] = {{946684800, 0}, {946684800, 0}}; // before this process
    for (const std::string& entry : left) ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.file(entry).c_str(), past, 0));

    Drawing d;
    ASSERT_EQ(Acad::eOk, d.db.saveAs(dir.file(name).c_str())) << d.db.vtLastFileError();
    EXPECT_TRUE(readsBack(dir.file(name)));
    std::vector<std::string> want = {name, left[1]};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, namesIn(dir.path()));
}
