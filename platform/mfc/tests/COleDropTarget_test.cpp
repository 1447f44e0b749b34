// COleDropTarget_test.cpp: scripted drags over two real windows: a release inside the start
// rectangle drops nothing, a drop reaches the target under the pointer with only the effects
// the source allows, leave when the pointer leaves, and the data read in the drop.
#include "platform/mfc/COleDropTarget.h"

#include "platform/mfc/COleDataSource.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using vt::win32::DragStep;

namespace {

// Plays scripted pointer steps through COleDataSource::DoDragDrop over two adjoining windows, then
// compares the effect returned and the log the targets leave. The fixture makes the windows and
// holds the log; a Recorder registered on a window turns each notification into one line in that
// window's client coordinates and gives back a preset answer. A window must exist before a target
// can be registered on it, and Script must be called before each drag. All recorders of a test
// write to the same log, so a test with several drags has to clear it or know that it is empty.
HGLOBAL Text(const char* text)
{
    size_t n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    return h;
}

std::string Pt(CPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Logs every notification as "<name> enter 10,20" and so on, and answers `answer`.
class Recorder : public COleDropTarget {
public:
    // The log is kept by reference and belongs to the fixture. Two recorders sharing it show the
    // order across windows, such as "left leave" before "right enter".
    Recorder(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    std::string name;
    std::vector<std::string>& log;
    // Given back from both enter and over. It may hold effects the source does not allow, since
    // the cut happens outside the target.
    DROPEFFECT answer = DROPEFFECT_COPY;
    BOOL handleDropEx = FALSE; // answer drops in OnDropEx instead of OnDrop
    // Must be set before a drag reaches this target, because enter and leave compare its handle
    // with that of the window they are given.
    CWnd* expected = nullptr;

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override
    {
        EXPECT_EQ(wnd->GetSafeHwnd(), expected->GetSafeHwnd());
        // The " text" and " ctrl" endings show the data on offer and the key state; only enter
        // lines carry them.
        log.push_back(name + " enter " + Pt(point) + (data->IsDataAvailable(CF_TEXT) ? " text" : "") +
                      (keyState & MK_CONTROL ? " ctrl" : ""));
        return answer;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point) override
    {
        log.push_back(name + " over " + Pt(point));
        return answer;
    }
    void OnDragLeave(CWnd* wnd) override
    {
        EXPECT_EQ(wnd->GetSafeHwnd(), expected->GetSafeHwnd());
        log.push_back(name + " leave");
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        // The effect is logged as a number: 1 is copy, 2 is move.
        log.push_back(name + " drop " + std::to_string(effect) + " at " + Pt(point) + " " + Read(data));
        return TRUE;
    }
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT def, DROPEFFECT list, CPoint point) override
    {
        // Passing the call on to the base leaves the drop to OnDrop, so a plain Recorder logs
        // "drop" and never "dropex".
        if (!handleDropEx)
            return COleDropTarget::OnDropEx(wnd, data, def, list, point);
        log.push_back(name + " dropex " + std::to_string(def) + "/" + std::to_string(list) + " " + Read(data));
        return DROPEFFECT_MOVE | DROPEFFECT_LINK;
    }

    static std::string Read(COleDataObject* data)
    {
        // The block received is the caller's to free. Without the GlobalFree below, the block
        // count in TearDown would be off by one for each drop.
        HGLOBAL h = data->GetGlobalData(CF_TEXT);
        // Missing text shows up in the log as "(none)" and fails the comparison there, instead of
        // a null handle being locked.
        if (!h)
            return "(none)";
        std::string s = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
        GlobalFree(h);
        return s;
    }
};

class DropTargetTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    CWnd left, right;
    CWnd child; // a child of the left window without a target of its own
    // Taken while the fixture is constructed, before SetUp and the test body, so every block a
    // test makes is counted against it.
    size_t blocks = vt::win32::GlobalBlockCount();

    void SetUp() override
    {
        ASSERT_TRUE(AfxOleInit());
        LPCTSTR cls = AfxRegisterWndClass(0);
        // Left covers screen x 0..99, right 100..199 (y 0..99); the child sits at left's 10..39.
        ASSERT_TRUE(left.CreateEx(0, cls, "left", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(right.CreateEx(0, cls, "right", WS_POPUP | WS_VISIBLE, 100, 0, 100, 100, nullptr, nullptr));
        // Left stands at the screen's origin, so screen point 25,30 is 25,30 in left but 15,20 in
        // the child. That difference lets the log tell whose coordinates a target was given.
        ASSERT_TRUE(child.CreateEx(0, cls, "child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 40, 40), &left, 5));
    }
    void TearDown() override
    {
        vt::win32::SetDragPath(nullptr);
        child.DestroyWindow();
        left.DestroyWindow();
        right.DestroyWindow();
        EXPECT_EQ(vt::win32::WindowCount(), 0u);
        // The test body's sources and targets are already destroyed here, so whatever they held
        // must have been freed.
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks);
    }

    // Each call installs a new path that starts at its first step. A path is used up by its drag,
    // so a second drag needs a second call.
    static void Script(std::vector<DragStep> steps)
    {
        auto shared = std::make_shared<std::vector<DragStep>>(std::move(steps));
        auto next = std::make_shared<size_t>(0);
        vt::win32::SetDragPath([shared, next](DragStep& s) {
            if (*next >= shared->size())
                return false;
            s = (*shared)[(*next)++];
            return true;
        });
    }
};

// The default y of 50 is halfway down both windows, and right begins at x 100, so Move(150)
// arrives there as 50,50. The left button counts as held unless keys says otherwise.
DragStep Move(int x, int y = 50, DWORD keys = MK_LBUTTON)
{
    return {DragStep::Move, {x, y}, keys};
}
// The key state is 0 because the button is up by then.
DragStep Release(int x, int y = 50)
{
    return {DragStep::Release, {x, y}, 0};
}

} // namespace

TEST_F(DropTargetTest, ScriptedDragsReachTheTargetUnderThePointer)
{
    struct Case {
        const char* id;
        std::vector<DragStep> steps;
        DROPEFFECT allowed;
        DROPEFFECT rightAnswer;
        DROPEFFECT want;
        std::vector<std::string> log;
    };
    const CRect start(0, 0, 20, 20); // the source's start rectangle, in screen coordinates
    // In the second case 5,5 lies inside the start rectangle and logs nothing; 50,50 begins the
    // drag in left; 150,50 leaves left and enters right at 150 - 100 = 50; the release at 170,60
    // drops at 70,60. Where answer and allowed effects share nothing, as with move against copy,
    // the release gives "leave" instead of a drop. Copy and move cut to an allowed move is 3 & 2 =
    // 2, hence "drop 2".
    const Case cases[] = {
        {"released inside the start rectangle", {Move(5, 5), Move(15, 15), Release(15, 15)}, DROPEFFECT_COPY,
         DROPEFFECT_COPY, DROPEFFECT_NONE, {}},
        {"dropped on the right window",
         {Move(5, 5), Move(50), Move(150, 50, MK_LBUTTON | MK_CONTROL), Move(160), Release(170, 60)},
         DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_COPY,
         {"left enter 50,50 text", "left leave", "right enter 50,50 text ctrl", "right over 60,50",
          "right drop 1 at 70,60 Wall1"}},
        {"over the child, the parent's target hears it in its own coordinates",
         {Move(25, 30), Move(30, 31), Release(30, 31)}, DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY,
         {"left enter 25,30 text", "left over 30,31", "left drop 1 at 30,31 Wall1"}},
        {"an answer the source does not allow drops nothing", {Move(150), Release(150)}, DROPEFFECT_COPY,
         DROPEFFECT_MOVE, DROPEFFECT_NONE, {"right enter 50,50 text", "right leave"}},
        {"the answer is cut to the allowed effects",
         {Move(150), Release(150)}, DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE,
         {"right enter 50,50 text", "right drop 2 at 50,50 Wall1"}},
        {"leaving every window, then released", {Move(150), Move(250), Release(250)}, DROPEFFECT_COPY,
         DROPEFFECT_COPY, DROPEFFECT_NONE, {"right enter 50,50 text", "right leave"}},
    };
    Recorder leftTarget("left", log), rightTarget("right", log);
    leftTarget.expected = &left;
    rightTarget.expected = &right;
    ASSERT_TRUE(leftTarget.Register(&left));
    ASSERT_TRUE(rightTarget.Register(&right));
    COleDataSource source;
    // One block serves all the cases, as the source keeps it after a drag and each drop reads a
    // block of its own.
    source.CacheGlobalData(CF_TEXT, Text("Wall1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        // Only the right target's answer varies; the left one keeps its default, copy.
        rightTarget.answer = c.rightAnswer;
        Script(c.steps);
        EXPECT_EQ(source.DoDragDrop(c.allowed, &start), c.want);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(DropTargetTest, OnDropExAnswersInsteadOfOnDrop)
{
    Recorder target("right", log);
    target.expected = &right;
    target.handleDropEx = TRUE;
    target.answer = DROPEFFECT_MOVE;
    ASSERT_TRUE(target.Register(&right));
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, Text("Door2"));
    Script({Move(150), Release(150)});
    // OnDropEx answered MOVE | LINK; only what the source allows counts.
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
    // In "2/3" the 2 is the effect agreed while dragging, the target's move, and the 3 is
    // everything the source allows, copy and move.
    EXPECT_EQ(log, (std::vector<std::string>{"right enter 50,50 text", "right dropex 2/3 Door2"}));
}

TEST_F(DropTargetTest, TheBaseTargetAcceptsNothingAndRevokedTargetsHearNothing)
{
    COleDropTarget plain;
    // Null and a CWnd without a window are both refused, and the refusals leave plain free to be
    // registered on a real window afterwards.
    EXPECT_FALSE(plain.Register(nullptr));
    CWnd unmade;
    EXPECT_FALSE(plain.Register(&unmade));
    ASSERT_TRUE(plain.Register(&right));
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, Text("x"));
    Script({Move(150), Move(160), Release(160)});
    // The base class answers no effect while the pointer is over it, so the release is not a drop.
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_NONE);

    Recorder target("moved", log);
    target.expected = &left;
    ASSERT_TRUE(target.Register(&left));
    // After this, left has no target, so the drag across it must add nothing to the log.
    target.Revoke();
    Script({Move(50), Release(50)});
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_TRUE(log.empty());

    // Registered again on the other window, it leaves the first.
    ASSERT_TRUE(target.Register(&left));
    target.expected = &right;
    ASSERT_TRUE(target.Register(&right));
    // The path crosses left first on purpose: a registration remaining there would log an extra
    // "moved enter" and also fail the handle check against right.
    Script({Move(50), Move(150), Release(150)});
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_EQ(log, (std::vector<std::string>{"moved enter 50,50 text", "moved drop 1 at 50,50 x"}));
}

// A target that scrolls near its top edge answers the scroll instead of its over answer.
TEST_F(DropTargetTest, AScrollAnswerTakesThePlaceOfOver)
{
    struct Scroller : Recorder {
        using Recorder::Recorder;
        DROPEFFECT OnDragScroll(CWnd*, DWORD, CPoint point) override
        {
            // Away from the top edge no scroll is reported, so the answers inherited from Recorder
            // count.
            if (point.y >= 10)
                return DROPEFFECT_NONE;
            log.push_back(name + " scroll " + Pt(point));
            // The scroll bit makes this answer stand in for OnDragOver, and the copy bit keeps the
            // drop possible. At 150,5 the log gets "scroll 50,5" and no "over", and the drop still
            // comes with plain copy, 1.
            return DROPEFFECT_SCROLL | DROPEFFECT_COPY;
        }
    } target("right", log);
    target.expected = &right;
    ASSERT_TRUE(target.Register(&right));
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, Text("y"));
    Script({Move(150), Move(150, 5), Release(150, 5)});
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_EQ(log, (std::vector<std::string>{"right enter 50,50 text", "right scroll 50,5", "right drop 1 at 50,5 y"}));
}
