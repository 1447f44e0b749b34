// DrawingLock_test.cpp: the lock of one drawing as processes of several users take it: a folder
// the user may not write, a shared folder with the sticky bit where a crashed user's lock file
// stays, takers racing for a stale lock, a second name of the same file, a name too long for a
// lock file beside it. Other users are children that give up root (the suite runs as root in
// CI); run as another user, the tests that need two users are skipped.
#include "platform/host/DrawingLock.h"

#include "testing/ChildProcess.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

using vt::host::DrawingLock;
using vt::testing::ChildProcess;

constexpr gid_t kGroup = 65534;
constexpr uid_t kUserA = 65534, kUserB = 65533, kUserC = 65532;

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0666)
{
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

// What a Take gave, as one line: "taken former=ended owner=nobody", "held owner=... ",
// "held other-name", "unavailable: why".
std::string Describe(const DrawingLock::Result& r)
{
    switch (r.outcome) {
    case DrawingLock::Outcome::kTaken: {
        const char* former = r.former == DrawingLock::Former::kEnded    ? "ended"
                             : r.former == DrawingLock::Former::kCopied ? "copied"
                                                                        : "none";
        return std::string("taken former=") + former + " owner=" + r.owner.user;
    }
    case DrawingLock::Outcome::kHeld:
        return r.otherName ? "held other-name" : "held owner=" + r.owner.user;
    case DrawingLock::Outcome::kUnavailable: return "unavailable: " + r.error;
    }
    return "?";
}

// A process that becomes `uid` (when the test runs as root), waits for the gate when one is
// given, takes the drawing's lock, says what it got and keeps it until released (or killed,
// which leaves the lock file as a crash does).
class Taker {
public:
    Taker(const std::string& drawing, uid_t uid, int gate = -1)
    {
        int hold[2];
        if (::pipe(hold) != 0) return;
        m_hold = hold[1];
        m_child = std::make_unique<ChildProcess>(
            [=](ChildProcess& self) {
                if (::geteuid() == 0 && !vt::testing::BecomeUser(uid, kGroup)) {
                    self.Send("cannot become user " + std::to_string(uid));
                    return 1;
                }
                char c;
                if (gate >= 0 && ::read(gate, &c, 1) != 1) return 1;
                DrawingLock::Result r = DrawingLock::Take(drawing);
                self.Send(Describe(r));
                (void)::read(hold[0], &c, 1); // a byte from the test: the lock goes
                return 0;
            },
            120);
        ::close(hold[0]);
    }
    ~Taker() { release(); }
    const std::string& result()
    {
        if (m_result.empty() && m_child && !m_child->ReadLine(m_result)) m_result = "(no answer)";
        return m_result;
    }
    void release()
    {
        if (m_hold < 0) return;
        (void)::write(m_hold, "x", 1);
        ::close(m_hold);
        m_hold = -1;
        m_child->Wait();
    }
    void crash()
    {
        m_child->Kill();
        ::close(m_hold);
        m_hold = -1;
    }

private:
    std::unique_ptr<ChildProcess> m_child;
    int m_hold = -1;
    std::string m_result;
};

bool IsRoot()
{
    return ::geteuid() == 0;
}

std::vector<std::string> LockFilesIn(const std::string& folder)
{
    std::vector<std::string> out;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).find(".vtlock") != std::string::npos) out.push_back(e->d_name);
        ::closedir(d);
    }
    return out;
}

// A folder every user may write, with the sticky bit (each user's files are that user's to
// remove), holding a drawing every user may write: "shared/plan.dwg".
struct SharedFolder : vt::testing::TempDir {
    SharedFolder()
    {
        ::chmod(path().c_str(), 0755);
        ::mkdir(file("shared").c_str(), 0777);
        ::chmod(file("shared").c_str(), 01777);
        WriteFile(file("shared/plan.dwg"), "drawing", 0666);
    }
};

// A folder this user may not write: no lock file can be made, and the reason says so (there
// is no other user's lock file to blame).
TEST(DrawingLock, AFolderTheUserMayNotWriteIsTheReasonGiven)
{
    vt::testing::TempDir tmp;
    ::chmod(tmp.path().c_str(), 0755);
    const std::string folder = tmp.file("readonly");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string drawing = folder + "/plan.dwg";
    WriteFile(drawing, "drawing", 0644);
    std::string got;
    if (IsRoot()) {
        Taker other(drawing, kUserA);
        got = other.result();
    } else {
        ::chmod(folder.c_str(), 0555);
        got = Describe(DrawingLock::Take(drawing));
        ::chmod(folder.c_str(), 0755);
    }
    EXPECT_EQ(got, "unavailable: the folder " + folder + " may not be written: " + std::strerror(EACCES));
    EXPECT_TRUE(LockFilesIn(folder).empty());
}

// A shared folder with the sticky bit: a user whose host crashed leaves a lock file nobody else
// may replace or remove. The next user takes the drawing over (and is told whose lock it
// was); a third, and the first user again, are then told who has it; once that one is gone, the first user's stale file is
// taken over in turn.
TEST(DrawingLock, AStaleLockInAStickySharedFolderIsTakenOverAndProtects)
{
    if (!IsRoot()) GTEST_SKIP() << "two users are needed: the test gives up root in its children";
    SharedFolder tmp;
    const std::string shared = tmp.file("shared"), drawing = tmp.file("shared/plan.dwg");

    Taker a(drawing, kUserA);
    ASSERT_EQ(a.result(), "taken former=none owner=");
    a.crash();
    ASSERT_EQ(LockFilesIn(shared), std::vector<std::string>{".plan.dwg.vtlock"});

    Taker b(drawing, kUserB);
    EXPECT_EQ(b.result(), "taken former=ended owner=nobody");
    Taker c(drawing, kUserC);
    EXPECT_EQ(c.result(), "held owner=uid " + std::to_string(kUserB));
    c.release();
    // The crashed user, who may write the stale file, is told of the user who has the drawing
    // now, not of its own host that ended.
    Taker aAgain(drawing, kUserA);
    EXPECT_EQ(aAgain.result(), "held owner=uid " + std::to_string(kUserB));
    aAgain.release();
    b.release();
    Taker again(drawing, kUserC);
    EXPECT_EQ(again.result(), "taken former=ended owner=nobody");
}

// Two users taking over one stale lock at the same moment: exactly one holds the drawing.
TEST(DrawingLock, TwoTakingOverAStaleLockAtOnceLeaveOneOwner)
{
    SharedFolder tmp;
    const std::string drawing = tmp.file("shared/plan.dwg");
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        {
            Taker crashed(drawing, kUserA);
            ASSERT_EQ(crashed.result().rfind("taken", 0), 0u) << crashed.result();
            crashed.crash();
        }
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        Taker b(drawing, kUserB, gate[0]), c(drawing, kUserC, gate[0]);
        ASSERT_EQ(::write(gate[1], "go", 2), 2);
        const std::string rb = b.result(), rc = c.result();
        ::close(gate[0]);
        ::close(gate[1]);
        const int owners = (rb.rfind("taken", 0) == 0) + (rc.rfind("taken", 0) == 0);
        EXPECT_EQ(owners, 1) << rb << " / " << rc;
        EXPECT_TRUE(rb.rfind("held", 0) == 0 || rc.rfind("held", 0) == 0) << rb << " / " << rc;
    }
}

// A second name of the file (a hard link, in another folder or beside it) reaches the same
// drawing: it is held, and beside it the holder is named.
TEST(DrawingLock, ASecondNameOfTheFileIsHeld)
{
    vt::testing::TempDir tmp;
    const std::string drawing = tmp.file("plan.dwg");
    WriteFile(drawing, "drawing");
    ASSERT_EQ(::mkdir(tmp.file("other").c_str(), 0755), 0);
    ASSERT_EQ(::link(drawing.c_str(), tmp.file("other/alias.dwg").c_str()), 0);
    ASSERT_EQ(::link(drawing.c_str(), tmp.file("same.dwg").c_str()), 0);
    DrawingLock::Result owner = DrawingLock::Take(drawing);
    ASSERT_EQ(owner.outcome, DrawingLock::Outcome::kTaken) << owner.error;
    struct Case {
        const char* name;
        bool ownerNamed;
    } cases[] = {{"other/alias.dwg", false}, {"same.dwg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingLock::Result r = DrawingLock::Take(tmp.file(c.name));
        EXPECT_EQ(r.outcome, DrawingLock::Outcome::kHeld) << Describe(r);
        EXPECT_EQ(r.otherName, !c.ownerNamed);
        if (c.ownerNamed) {
            EXPECT_TRUE(r.owner.isThisProcess()) << r.owner.describe();
        }
    }
    // A save puts a new file in place of the drawing: the lock follows it, so a name given to
    // the new file is held too.
    std::ofstream(tmp.file("new.dwg")) << "saved";
    ASSERT_EQ(::rename(tmp.file("new.dwg").c_str(), drawing.c_str()), 0);
    owner.lock->follow();
    ASSERT_EQ(::link(drawing.c_str(), tmp.file("other/after-save.dwg").c_str()), 0);
    EXPECT_EQ(Describe(DrawingLock::Take(tmp.file("other/after-save.dwg"))), "held other-name");
    owner.lock.reset();
    EXPECT_EQ(DrawingLock::Take(tmp.file("other/after-save.dwg")).outcome, DrawingLock::Outcome::kTaken);
}

// Drawing names up to the longest the folder takes get a lock file, shortened where needed;
// the lock of each is its own.
TEST(DrawingLock, ALongNameGetsALockFile)
{
    vt::testing::TempDir tmp;
    const size_t limit = static_cast<size_t>(::pathconf(tmp.path().c_str(), _PC_NAME_MAX));
    for (size_t size : {size_t{240}, size_t{248}, size_t{250}, limit}) {
        SCOPED_TRACE(size);
        const std::string drawing = tmp.file(std::string(size - 4, 'p') + ".dwg");
        const std::string twin = tmp.file(std::string(size - 4, 'p').substr(0, size - 5) + "q.dwg");
        WriteFile(drawing, "drawing");
        WriteFile(twin, "drawing");
        DrawingLock::Result r = DrawingLock::Take(drawing);
        ASSERT_EQ(r.outcome, DrawingLock::Outcome::kTaken) << r.error;
        EXPECT_EQ(r.lock->file(), vt::host::LockFileOf(drawing));
        struct stat st {};
        EXPECT_EQ(::stat(r.lock->file().c_str(), &st), 0);
        EXPECT_EQ(Describe(DrawingLock::Take(drawing)).rfind("held owner=", 0), 0u);
        EXPECT_EQ(DrawingLock::Take(twin).outcome, DrawingLock::Outcome::kTaken) << "another drawing, another lock";
        r.lock.reset();
        EXPECT_TRUE(LockFilesIn(tmp.path()).empty());
        ::unlink(drawing.c_str());
        ::unlink(twin.c_str());
    }
}

} // namespace
