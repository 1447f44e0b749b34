// COleDataSource_test.cpp: the source owns its blocks, and a drag without a start rectangle
// begins only when the pointer leaves the cursor's pixel.
#include "platform/mfc/COleDataSource.h"

#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using vt::win32::DragStep;

namespace {

// Puts a COleDataSource through its block ownership and through whole drags without real pointer
// input. For a drag, Script turns a list of DragSteps into the drag path, the window finder
// reports one fake window under every point, and the Target registered for that window logs the
// calls it receives. Text makes the blocks handed to the source and Read looks into those that
// come back. Path, finder and registration are state kept in vt::win32, so the drag test resets
// all three before its local Target goes out of scope.
HGLOBAL Text(const char* text)
{
    size_t n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    return h;
}

// Copies the text out before unlocking and leaves the block allocated, so the caller still has to
// free it.
std::string Read(HGLOBAL h)
{
    std::string s = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
    return s;
}

// One fake window covering the whole screen that accepts a copy.
struct Target : vt::win32::DropTargetSink {
    std::vector<std::string> log;
    DROPEFFECT OnDragEnter(HWND, const vt::win32::DragData&, DWORD, POINT) override
    {
        log.push_back("enter");
        return DROPEFFECT_COPY;
    }
    DROPEFFECT OnDragOver(HWND, const vt::win32::DragData&, DWORD, POINT) override
    {
        log.push_back("over");
        return DROPEFFECT_COPY;
    }
    void OnDragLeave(HWND) override { log.push_back("leave"); }
    DROPEFFECT OnDrop(HWND, const vt::win32::DragData& data, DROPEFFECT effect, DROPEFFECT, POINT) override
    {
        // GetGlobalData hands out a block of its own, not the one the source holds, so the sink
        // frees it once read.
        HGLOBAL h = data.GetGlobalData(CF_TEXT);
        log.push_back("drop " + Read(h));
        GlobalFree(h);
        return effect;
    }
};

HWND FakeWindow()
{
    // No window stands behind this handle. It only has to be the same non-null value in the finder
    // and in the registration, which is how the drag gets from a point to the sink.
    return reinterpret_cast<HWND>(static_cast<intptr_t>(7));
}

void Script(std::vector<DragStep> steps)
{
    // Steps and position live in shared pointers because the callable is used after Script has
    // returned, and any copy of it would go on from the same step.
    auto shared = std::make_shared<std::vector<DragStep>>(std::move(steps));
    auto next = std::make_shared<size_t>(0);
    vt::win32::SetDragPath([shared, next](DragStep& s) {
        // Returning false says that the path has no more steps.
        if (*next >= shared->size())
            return false;
        s = (*shared)[(*next)++];
        return true;
    });
}

} // namespace

TEST(COleDataSource, OwnsItsBlocksUntilEmptiedOrDestroyed)
{
    // Later counts are compared with this one, so blocks that exist before the test do not disturb
    // it.
    size_t before = vt::win32::GlobalBlockCount();
    {
        COleDataSource source;
        source.CacheGlobalData(CF_TEXT, Text("first"));
        source.CacheGlobalData(CF_TEXT, Text("second")); // frees "first"
        source.CacheGlobalData(CF_TEXT, nullptr);        // ignored
        EXPECT_EQ(vt::win32::GlobalBlockCount(), before + 1);
        HGLOBAL copy = source.GetDragData().GetGlobalData(CF_TEXT);
        EXPECT_EQ(Read(copy), "second");
        GlobalFree(copy);

        source.Empty();
        EXPECT_EQ(vt::win32::GlobalBlockCount(), before);
        EXPECT_FALSE(source.GetDragData().IsDataAvailable(CF_TEXT));

        // Left in the source on purpose: only the destructor can free this block, and the count
        // after the scope checks that.
        source.CacheGlobalData(RegisterClipboardFormat("CSV"), Text("a,b\r\n"));
    }
    EXPECT_EQ(vt::win32::GlobalBlockCount(), before);
}

TEST(COleDataSource, WithoutAStartRectangleTheDragBeginsOffTheCursorPixel)
{
    struct Case {
        const char* id;
        std::vector<DragStep> steps;
        DROPEFFECT want;
        std::vector<std::string> log;
    };
    const POINT c{300, 200};
    auto at = [](DragStep::Kind kind, LONG x, LONG y) { return DragStep{kind, POINT{x, y}, 1}; };
    // With the cursor at 300,200, a move to 300,200 stays silent, while one to 301,200 starts the
    // drag and logs "enter". The release then logs "drop" with no "over" between. Cancelling after
    // "enter" gives "leave" and no effect.
    const Case cases[] = {
        {"released on the cursor pixel", {at(DragStep::Move, c.x, c.y), at(DragStep::Release, c.x, c.y)},
         DROPEFFECT_NONE, {}},
        {"moved one pixel, then released",
         {at(DragStep::Move, c.x, c.y), at(DragStep::Move, c.x + 1, c.y), at(DragStep::Release, c.x + 1, c.y)},
         DROPEFFECT_COPY, {"enter", "drop Wall1"}},
        {"cancelled", {at(DragStep::Move, c.x, c.y - 5), at(DragStep::Cancel, c.x, c.y - 5)}, DROPEFFECT_NONE,
         {"enter", "leave"}},
    };
    Target target;
    vt::win32::RegisterDropTarget(FakeWindow(), &target);
    vt::win32::SetWindowFinder([](POINT) { return FakeWindow(); });
    // The pixel the drag has to leave is the cursor's, so the cursor must stand at c before each
    // path is played.
    SetCursorPos(c.x, c.y);
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, Text("Wall1"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        target.log.clear();
        Script(k.steps);
        EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), k.want);
        EXPECT_EQ(target.log, k.log);
        EXPECT_TRUE(source.GetDragData().IsDataAvailable(CF_TEXT)) << "the source keeps its data after a drag";
    }
    vt::win32::SetDragPath(nullptr);
    vt::win32::SetWindowFinder(nullptr);
    vt::win32::RevokeDropTarget(FakeWindow());
}
