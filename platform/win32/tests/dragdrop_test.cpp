// dragdrop_test.cpp: the drag loop over scripted pointer paths: the start rectangle, the
// target under the pointer, effects masked by the source, and the data the target reads.
#include "platform/win32/dragdrop.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/window.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using vt::win32::DragData;
using vt::win32::DragStep;

namespace {

HWND Window(intptr_t n)
{
    return reinterpret_cast<HWND>(n);
}

// Records what it hears as "enter@1:copy"-like texts and answers a fixed effect.
struct Sink : vt::win32::DropTargetSink {
    // Not owned. Both sinks of the fixture point to the same list, which records the order of
    // notices across the two windows. It must be set before the first notice arrives.
    std::vector<std::string>* log = nullptr;
    // Given to every enter, over and drop. The loop masks it with the effects the source allows.
    DROPEFFECT answer = DROPEFFECT_COPY;
    std::string dropped; // CF_TEXT read at the drop

    std::string Name(HWND w) { return std::to_string(reinterpret_cast<intptr_t>(w)); }
    DROPEFFECT OnDragEnter(HWND w, const DragData&, DWORD, POINT) override
    {
        log->push_back("enter " + Name(w));
        return answer;
    }
    DROPEFFECT OnDragOver(HWND w, const DragData&, DWORD, POINT) override
    {
        log->push_back("over " + Name(w));
        return answer;
    }
    void OnDragLeave(HWND w) override { log->push_back("leave " + Name(w)); }
    DROPEFFECT OnDrop(HWND w, const DragData& data, DROPEFFECT def, DROPEFFECT allowed, POINT pt) override
    {
        log->push_back("drop " + Name(w) + " default " + std::to_string(def) + " allowed " + std::to_string(allowed) +
                       " at " + std::to_string(pt.x));
        // The block received here is the reader's own: it is freed after the text is copied out,
        // and the fixture's block count would show one left behind.
        HGLOBAL h = data.GetGlobalData(CF_TEXT);
        if (h) {
            dropped = static_cast<const char*>(GlobalLock(h));
            GlobalUnlock(h);
            GlobalFree(h);
        }
        return answer;
    }
};

struct DragDropTest : ::testing::Test {
    std::vector<std::string> log;
    Sink left, right;
    // Taken before the test body runs and compared in the destructor, so a global memory block
    // that a drag leaks fails the test.
    size_t blocks = vt::win32::GlobalBlockCount();

    DragDropTest()
    {
        left.log = right.log = &log;
        // Window 1 covers x 0..99, window 2 x 100..199, nothing beyond.
        vt::win32::SetWindowFinder([](POINT pt) { return pt.x < 100 ? Window(1) : pt.x < 200 ? Window(2) : nullptr; });
        vt::win32::RegisterDropTarget(Window(1), &left);
        vt::win32::RegisterDropTarget(Window(2), &right);
    }
    // Registrations and hooks live outside the fixture, so they are undone here. Otherwise a later
    // drag could call sinks that no longer exist.
    ~DragDropTest() override
    {
        vt::win32::RevokeDropTarget(Window(1));
        vt::win32::RevokeDropTarget(Window(2));
        vt::win32::SetWindowFinder(nullptr);
        vt::win32::SetDragPath(nullptr);
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks);
    }

    // Each call of the installed function hands out one step, and false marks the end of the path.
    // The steps and the position are shared pointers because the function outlives this call, and
    // copies of it must advance the same position.
    void Script(std::vector<DragStep> steps)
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

// The height stays at 10, inside the start rectangle, so x alone decides whether the drag has
// begun and which window is hit.
DragStep Move(int x)
{
    return {DragStep::Move, {x, 10}, 1};
}
DragStep Release(int x)
{
    return {DragStep::Release, {x, 10}, 0};
}

} // namespace

TEST_F(DragDropTest, PathsEndWithTheRightNoticesAndEffects)
{
    struct Case {
        const char* id;
        std::vector<DragStep> steps;
        DROPEFFECT rightAnswer;
        DROPEFFECT allowed;
        DROPEFFECT want;
        std::vector<std::string> notices;
    };
    // Covers x 0 to 19. Moves to 5 and 15 stay inside, so the first case ends without a notice to
    // any window.
    const RECT start{0, 0, 20, 20};
    // In the second case x 50 enters window 1, 150 leaves it and enters window 2, 160 is a further
    // move over it, and the release at 170 drops. Its default effect 1 is copy, and allowed 3 is
    // copy 1 plus move 2. In the third, the target answers move while only copy is allowed, so the
    // mask leaves nothing and the release becomes a leave.
    const Case cases[] = {
        {"released inside the start rectangle", {Move(5), Move(15), Release(15)}, DROPEFFECT_COPY,
         DROPEFFECT_COPY, DROPEFFECT_NONE, {}},
        {"dropped on the window under the pointer", {Move(5), Move(50), Move(150), Move(160), Release(170)},
         DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY,
         {"enter 1", "leave 1", "enter 2", "over 2", "drop 2 default 1 allowed 3 at 170"}},
        {"an effect the source does not allow drops nothing",
         {Move(150), Release(150)},
         DROPEFFECT_MOVE,
         DROPEFFECT_COPY,
         DROPEFFECT_NONE,
         {"enter 2", "leave 2"}},
        {"released where no target is", {Move(150), Move(250), Release(250)}, DROPEFFECT_COPY, DROPEFFECT_COPY,
         DROPEFFECT_NONE, {"enter 2", "leave 2"}},
        {"cancelled", {Move(150), {DragStep::Cancel, {150, 10}, 0}}, DROPEFFECT_COPY, DROPEFFECT_COPY,
         DROPEFFECT_NONE, {"enter 2", "leave 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        // Only the right sink's answer varies. The left one keeps answering copy.
        right.answer = c.rightAnswer;
        right.dropped.clear();
        DragData data;
        // Six bytes hold the five letters and the closing zero, which the sink needs to read the
        // text as a string.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 6);
        std::memcpy(GlobalLock(h), "Wall1", 6);
        GlobalUnlock(h);
        // The block passes to data here. The test does not free it, and the block count in the
        // fixture's destructor shows that data did.
        data.CacheGlobalData(CF_TEXT, h);
        Script(c.steps);
        EXPECT_EQ(vt::win32::DoDragDrop(data, c.allowed, &start), c.want);
        EXPECT_EQ(log, c.notices);
        // The text is read only in OnDrop, so it stays empty whenever the drag ends without an
        // effect.
        EXPECT_EQ(right.dropped, c.want ? "Wall1" : "");
    }
}

TEST_F(DragDropTest, WithoutAPathNothingIsDragged)
{
    // The fixture sets a finder and targets but no path, so the loop has no step to take and ends
    // without a notice.
    DragData data;
    EXPECT_EQ(vt::win32::DoDragDrop(data, DROPEFFECT_COPY, nullptr), DROPEFFECT_NONE);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(data.IsDataAvailable(CF_TEXT));
    EXPECT_EQ(data.GetGlobalData(CF_TEXT), nullptr);
}

// Without a finder of its own, the drag asks the window layer: the window under the pointer,
// or the nearest parent with a target.
TEST_F(DragDropTest, TheDefaultFinderWalksUpFromTheWindowUnderThePointer)
{
    // Removes the fixture's finder, so that real windows at real screen positions are searched.
    vt::win32::SetWindowFinder(nullptr);
    vt::win32::testing::RegisterLogClass("VtLogWindow");
    HWND top = CreateWindowEx(0, "VtLogWindow", "top", WS_POPUP | WS_VISIBLE, 1000, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
    // Placed at 10, 10 within its parent, the child covers screen x 1010 to 1039 and y 10 to 39.
    // It lies under the first move to (1020, 20) but has no drop target of its own.
    HWND child = CreateWindowEx(0, "VtLogWindow", "child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, top, nullptr,
                                nullptr, nullptr);
    Sink sink;
    sink.log = &log;
    vt::win32::RegisterDropTarget(top, &sink);
    DragData data;
    // Without a start rectangle the first move already begins the drag. It enters top by way of
    // the child, and x 1300 lies beyond top's right edge at 1100, so the second move leaves it.
    Script({{DragStep::Move, {1020, 20}, 1}, {DragStep::Move, {1300, 20}, 1}, {DragStep::Release, {1300, 20}, 0}});
    EXPECT_EQ(vt::win32::DoDragDrop(data, DROPEFFECT_COPY, nullptr), DROPEFFECT_NONE);
    const std::string name = std::to_string(reinterpret_cast<intptr_t>(top));
    EXPECT_EQ(log, (std::vector<std::string>{"enter " + name, "leave " + name}));
    // The registration ends before the window is destroyed and before the local sink goes out of
    // scope.
    vt::win32::RevokeDropTarget(top);
    DestroyWindow(top);
    (void)child;
}
