// dropchannel_test.cpp: drops from another process through the per-user channel: the private
// folder, a drop arriving from a child process as an in-process release would, the sender's
// drag getting the receiver's effect, the refusals (another user's peer, a text over the cap,
// no drop target there) and a sender that stops waiting.
#include "testing/Guard.h"
#include "platform/win32/dropchannel.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/display.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"
#include "platform/win32/window.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using vt::testing::ChildProcess;
using vt::win32::DragData;
using vt::win32::DragStep;

namespace {

// Records what it hears, on which thread.
struct RecordingSink : vt::win32::DropTargetSink {
    std::vector<std::string> heard;
    std::vector<std::string> drops;
    std::vector<DWORD> threads;
    POINT droppedAt{};
    // Returned from both OnDragEnter and OnDragOver. A test sets it to DROPEFFECT_MOVE to tell the
    // receiver's choice from a plain copy.
    DROPEFFECT answer = DROPEFFECT_COPY;
    DROPEFFECT OnDragEnter(HWND, const DragData&, DWORD, POINT) override
    {
        heard.push_back("enter");
        return answer;
    }
    DROPEFFECT OnDragOver(HWND, const DragData&, DWORD, POINT) override
    {
        heard.push_back("over");
        return answer;
    }
    void OnDragLeave(HWND) override { heard.push_back("leave"); }
    // Returns the effect it is handed, not `answer`, so the value the sender sees shows that the
    // choice made in OnDragEnter was carried through to the drop.
    DROPEFFECT OnDrop(HWND, const DragData& data, DROPEFFECT effect, DROPEFFECT, POINT pt) override
    {
        heard.push_back("drop");
        threads.push_back(GetCurrentThreadId());
        droppedAt = pt;
        // The sink frees this block itself after reading it, so each successful GetGlobalData here
        // is paired with one GlobalFree.
        HGLOBAL block = data.GetGlobalData(CF_TEXT);
        if (block) {
            const char* p = static_cast<const char*>(GlobalLock(block));
            // GlobalSize can be larger than the text, and strnlen stops at the terminator or at
            // the end of the block, whichever comes first. A block without a terminator is
            // therefore not read past its end.
            drops.emplace_back(p, strnlen(p, GlobalSize(block)));
            GlobalUnlock(block);
            GlobalFree(block);
        }
        return effect;
    }
};

// Builds drag data that holds one CF_TEXT block. The block is one byte longer than the text
// because the terminator from c_str() is copied with it; "abc" takes 4 bytes. The caller owns the
// result, and the tests hold it in a unique_ptr.
DragData* TextData(const std::string& text)
{
    auto* data = new DragData();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    data->CacheGlobalData(CF_TEXT, block);
    return data;
}

// Gives each test two visible windows in this process, of which only `target` is registered as a
// drop target. The test process is the receiver and a child process is mostly the sender, so what
// `sink` records is what came through the channel.
class DropChannel : public vt::win32::testing::WindowTest {
protected:
    HWND target = nullptr;  // a drop target at screen (100, 100) - (300, 300)
    HWND plain = nullptr;   // a window without one at (400, 100) - (600, 300)
    RecordingSink sink;

    void SetUp() override
    {
        WindowTest::SetUp();
        target = CreateWindowEx(0, "VtLogWindow", "drawing", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr,
                                nullptr, nullptr, nullptr);
        plain = CreateWindowEx(0, "VtLogWindow", "plain", WS_POPUP | WS_VISIBLE, 400, 100, 200, 200, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_TRUE(target && plain);
        ASSERT_TRUE(vt::win32::RegisterDropTarget(target, &sink));
    }
    void TearDown() override
    {
        // Undoes a peer user set by a test, also when that test left early on a failed ASSERT, so
        // that the next test meets the real user check.
        vt::win32::test::ResetDropChannelPeerUser();
        // Revoked while the window still exists. The registration holds a pointer to `sink`, a
        // member of this fixture, so it must not outlive the test.
        vt::win32::RevokeDropTarget(target);
        DestroyWindow(target);
        DestroyWindow(plain);
        WindowTest::TearDown();
    }

    // Runs `send` in a child process, pumping this thread's messages meanwhile (the channel
    // hands drops to it); answers the line the child sent.
    std::string FromChild(const std::function<std::string()>& send)
    {
        // The sender runs in another process, so nothing it writes to its variables reaches this
        // one. Its result has to come back as a line of text, and the expectations are checked on
        // this side.
        ChildProcess child([&](ChildProcess& self) {
            self.Send(send());
            return 0;
        }, 30);
        std::string line;
        // Set by the reader thread and polled by the pumping one, hence atomic. `line` itself
        // needs no lock because it is used here only after join().
        std::atomic<bool> read{false};
        // The child's line comes once its drop was answered: pump until it is there.
        std::thread reader([&] {
            child.ReadLine(line);
            read = true;
        });
        const auto until = vt::testing::GuardDeadline();
        // The deadline bounds the pumping if no line comes; the short sleep keeps the loop from
        // spinning.
        while (!read && std::chrono::steady_clock::now() < until) {
            vt::win32::test::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reader.join();
        EXPECT_EQ(child.Wait(), 0);
        return line;
    }
};

} // namespace

// Checks the folder and socket that the fixture's registration has already made, then moves the
// runtime folder to an empty temporary one and damages the channel folder in three ways. For each
// of them the lookup has to answer an empty string rather than repair or use what it finds.
TEST_F(DropChannel, TheFolderIsPrivateAndAnUnsafeOneIsNotUsed)
{
    const std::string folder = vt::win32::DropChannelFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    // lstat and not stat: a symbolic link must show up as a link, not as the folder or socket it
    // points to.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    // The socket is named after the receiver's process id, so a sender that knows only the pid can
    // find it.
    const std::string socket = folder + "/" + std::to_string(getpid());
    ASSERT_EQ(lstat(socket.c_str(), &st), 0) << "registering a drop target starts the listener";
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the group and other bits are tested; the owner's bits may be anything.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    vt::testing::TempDir runtime;
    // From here on the folder is looked up below an empty directory, so the first call has to
    // create it. The variable gets its old value back at the end of the test.
    vt::testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    const std::string made = vt::win32::DropChannelFolder();
    EXPECT_EQ(made, runtime.path() + "/vellumtide-drop") << "made when missing";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
    } cases[] = {
        {"open to the group and others", [](const std::string& f) { chmod(f.c_str(), 0755); }},
        {"a link to a folder", [&](const std::string& f) {
             std::filesystem::remove_all(f);
             std::filesystem::create_directory(runtime.file("elsewhere"));
             // The link's target gets the mode a good folder has, so being a link is the only
             // thing left to refuse it for.
             chmod(runtime.file("elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(runtime.file("elsewhere"), f);
         }},
        {"a file", [](const std::string& f) {
             std::filesystem::remove_all(f);
             std::ofstream(f) << "x";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, be it a folder, a link or a file; remove_all deletes
        // a link without following it. The ASSERT then proves that a fresh folder is accepted, so
        // the empty answer after spoil() comes from that damage alone.
        std::filesystem::remove_all(made);
        ASSERT_EQ(vt::win32::DropChannelFolder(), made);
        c.spoil(made);
        EXPECT_EQ(vt::win32::DropChannelFolder(), "");
    }
    std::filesystem::remove_all(made);
}

TEST_F(DropChannel, ADropFromAChildProcessArrivesAsADropInThisProcessWould)
{
    const DWORD self = GetCurrentThreadId();
    // Taken before the child starts: getpid() inside the lambda would give the child's own id.
    const int parent = getpid();
    std::string answer = FromChild([parent] {
        std::unique_ptr<DragData> data(TextData("QRVCLIPTEXT|01 10 00.A1|Verify dimensions"));
        return std::to_string(vt::win32::SendChannelDrop(parent, *data, DROPEFFECT_COPY | DROPEFFECT_MOVE,
                                                         POINT{150, 160}, MK_LBUTTON));
    });
    EXPECT_EQ(answer, std::to_string(DROPEFFECT_COPY)) << "the sender gets the receiver's effect";
    // A drop through the channel is one enter followed by the drop. No "over" comes between, as
    // the sender passes a single point and no movement.
    EXPECT_EQ(sink.heard, (std::vector<std::string>{"enter", "drop"}));
    EXPECT_EQ(sink.drops, std::vector<std::string>{"QRVCLIPTEXT|01 10 00.A1|Verify dimensions"});
    EXPECT_EQ(sink.threads, std::vector<DWORD>{self}) << "run on the thread that listens, not the reader's";
    EXPECT_EQ(sink.droppedAt.x, 150);
    EXPECT_EQ(sink.droppedAt.y, 160);
}

// Runs a whole drag in the child: a scripted path ends away from its windows, the finder names
// this process as receiver, and DoDragDrop has to return the effect chosen here. The answer line
// joins what the finder was asked with that effect, so both are checked together.
TEST_F(DropChannel, ADragReleasedOutsideTheSendersWindowsGoesThroughTheChannel)
{
    const int parent = getpid();
    // Differs from the sink's default, and the sender offers both copy and move, so only the
    // receiver's answer can account for the move that comes back.
    sink.answer = DROPEFFECT_MOVE;
    std::string answer = FromChild([parent] {
        // The child's release point is on none of its windows; the finder names this process.
        std::string asked;
        // Returning true tells the drag that a receiver was found. The point filled in, (200,
        // 200), lies inside `target` and differs from the release point, which is on neither
        // window.
        vt::win32::SetForeignDropFinder([&](const std::string& text, POINT pt, vt::win32::ForeignDrop& to) {
            asked = text + "@" + std::to_string(pt.x) + "," + std::to_string(pt.y);
            to.pid = parent;
            to.pt = POINT{200, 200};
            return true;
        });
        // The two steps have different x values, so 1210 in the answer shows that the finder was
        // asked about the release and not about the earlier move.
        std::vector<DragStep> steps{{DragStep::Move, POINT{1200, 1000}, MK_LBUTTON},
                                    {DragStep::Release, POINT{1210, 1000}, 0}};
        size_t next = 0;
        // Hands out one step per call and returns false once they are used up.
        vt::win32::SetDragPath([&](DragStep& s) {
            if (next >= steps.size())
                return false;
            s = steps[next++];
            return true;
        });
        std::unique_ptr<DragData> data(TextData("QRVCLIPTEXT|K|T"));
        const DROPEFFECT effect = vt::win32::DoDragDrop(*data, DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr);
        return asked + " " + std::to_string(effect);
    });
    EXPECT_EQ(answer, "QRVCLIPTEXT|K|T@1210,1000 " + std::to_string(DROPEFFECT_MOVE));
    EXPECT_EQ(sink.drops, std::vector<std::string>{"QRVCLIPTEXT|K|T"});
}

// Sends one drop per row and compares the sender's effect, the sink and the recorded reason. The
// last row is accepted, which shows that the cap itself is still allowed and that the earlier
// refusals do not block later drops.
TEST_F(DropChannel, RefusedDrops)
{
    const int parent = getpid();
    struct Case {
        const char* name;
        // Length of the text without its terminator. TextData allocates one byte more, so the
        // accepted row shows that the cap does not count that byte.
        size_t bytes;
        // (150, 150) is inside `target`, (450, 150) inside `plain`, and (900, 900) outside both.
        POINT pt;
        bool otherUser;
        const char* refusal; // "" when accepted
    } cases[] = {
        {"another user's peer", 40, {150, 150}, true, "peer"},
        {"a text over the cap", vt::win32::kDropChannelMaxBytes + 1, {150, 150}, false, "size"},
        {"a window without a drop target", 40, {450, 150}, false, "target"},
        {"a point on no window", 40, {900, 900}, false, "target"},
        {"a text as long as the cap", vt::win32::kDropChannelMaxBytes, {150, 150}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.drops.clear();
        // Set in this process, which is the one that checks the peer. The id is one above the real
        // user's, so the child, running as the same user, no longer matches.
        if (c.otherUser)
            vt::win32::test::SetDropChannelPeerUser(geteuid() + 1);
        const size_t bytes = c.bytes;
        const POINT pt = c.pt;
        std::string answer = FromChild([parent, bytes, pt] {
            std::unique_ptr<DragData> data(TextData(std::string(bytes, 'k')));
            return std::to_string(vt::win32::SendChannelDrop(parent, *data, DROPEFFECT_COPY, pt, 0));
        });
        // Reset after every row, or the rows that follow would also be refused as "peer".
        vt::win32::test::ResetDropChannelPeerUser();
        if (*c.refusal) {
            EXPECT_EQ(answer, std::to_string(DROPEFFECT_NONE));
            EXPECT_TRUE(sink.drops.empty());
            // The reason is read in the receiving process, which proves that the listener refused
            // the drop and that the sender did not simply fail to connect.
            EXPECT_EQ(vt::win32::test::LastDropChannelRefusal(), c.refusal);
        } else {
            EXPECT_EQ(answer, std::to_string(DROPEFFECT_COPY));
            ASSERT_EQ(sink.drops.size(), 1u);
            EXPECT_EQ(sink.drops[0].size(), bytes);
        }
    }
}

// Lets a sender give up while this thread pumps nothing, then pumps and expects silence. The order
// matters: the drop must be abandoned first, the listener must be done with it next, and only then
// may messages run.
TEST_F(DropChannel, TheSenderStopsWaitingAndALateDropIsNotRun)
{
    const int parent = getpid();
    ChildProcess child([parent](ChildProcess& self) {
        std::unique_ptr<DragData> data(TextData("QRVCLIPTEXT|late|drop"));
        const auto start = std::chrono::steady_clock::now();
        // The last argument is the wait in milliseconds; 300 here replaces the default limit that
        // the elapsed time is compared with below.
        const DROPEFFECT effect = vt::win32::SendChannelDrop(parent, *data, DROPEFFECT_COPY, POINT{150, 150}, 0, 300);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Its own limit, not the default one, ended the wait.
        self.Send(std::to_string(effect) + (ms.count() < vt::win32::kDropChannelTimeoutMs ? " in time" : " too slow"));
        return 0;
    }, 30);
    std::string line;
    // Read directly on this thread, unlike in FromChild, so that the drop cannot be run before its
    // sender gives up.
    ASSERT_TRUE(child.ReadLine(line)) << "nothing pumps here meanwhile";
    EXPECT_EQ(line, std::to_string(DROPEFFECT_NONE) + " in time");
    EXPECT_EQ(child.Wait(), 0);
    // The channel serves one drop at a time: a drop it refuses by itself (over the size cap) is
    // answered once it is done with the late one, whose run it has then given up.
    std::unique_ptr<DragData> tooLarge(TextData(std::string(vt::win32::kDropChannelMaxBytes + 1, 'x')));
    // This call blocks the thread that would run a drop, so it can only be answered because the
    // size check needs no pumping. The long wait leaves the listener time to finish with the late
    // drop first.
    EXPECT_EQ(vt::win32::SendChannelDrop(getpid(), *tooLarge, DROPEFFECT_COPY, POINT{150, 150}, 0,
                                         vt::testing::GuardSeconds() * 1000),
              static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_EQ(vt::win32::test::LastDropChannelRefusal(), "size");
    // A run still queued for the late drop would reach the sink here, so the check below means
    // something only after this call.
    vt::win32::test::PumpMessages();
    EXPECT_TRUE(sink.heard.empty()) << "a drop whose sender gave up is dropped";
}

// Covers sends that have nothing to reach or nothing to carry. They run on the test's own thread
// without pumping, so each has to return by itself.
TEST_F(DropChannel, NoChannelNoDrop)
{
    std::unique_ptr<DragData> data(TextData("QRVCLIPTEXT|K|T"));
    struct Case {
        const char* name;
        int pid;
    } cases[] = {{"no process", 0}, {"a process without a channel", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vt::win32::SendChannelDrop(c.pid, *data, DROPEFFECT_COPY, POINT{150, 150}, 0), DROPEFFECT_NONE);
    }
    // Sent to this process, whose channel is listening, and at a point on `target`; the missing
    // text is then the only reason for the refusal.
    DragData empty;
    EXPECT_EQ(vt::win32::SendChannelDrop(getpid(), empty, DROPEFFECT_COPY, POINT{150, 150}, 0), DROPEFFECT_NONE)
        << "only text travels";
    EXPECT_TRUE(sink.heard.empty());
}
