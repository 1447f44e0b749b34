// SysClipboard_test.cpp: text in global memory blocks and on the process clipboard.
#include "foundation/SysClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

namespace {

HWND Owner() { return reinterpret_cast<HWND>(0x4711); }

struct SysClipboard : ::testing::Test {
    size_t blocks = vt::win32::GlobalBlockCount();
    ~SysClipboard() override
    {
        vt::win32::FailNextGlobalAllocs(0);
        vt::win32::ResetClipboard();
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks); // nothing leaked
    }

    // The CF_TEXT on the clipboard, read as another caller would ("<none>" when absent).
    static CString ClipboardText()
    {
        if (!OpenClipboard(nullptr))
            return "<busy>";
        CString text = "<none>";
        if (HANDLE h = GetClipboardData(CF_TEXT))
            GetGlobalText(h, text);
        CloseClipboard();
        return text;
    }
};

} // namespace

TEST_F(SysClipboard, GlobalTextRoundTrips)
{
    struct Case {
        const char* text;
    } cases[] = {{""}, {"a"}, {"two\r\nlines"}, {"caf\xC3\xA9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HGLOBAL mem = AllocGlobalText(c.text);
        ASSERT_NE(mem, nullptr);
        EXPECT_EQ(GlobalSize(mem), std::strlen(c.text) + 1);
        CString out = "stale";
        GetGlobalText(mem, out);
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(GlobalFree(mem), nullptr);
    }
}

TEST_F(SysClipboard, GlobalTextStopsAtTheBlockOrItsTerminator)
{
    // A block from elsewhere without a terminator: all its bytes and not one more.
    HGLOBAL raw = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(raw), "abc", 3);
    GlobalUnlock(raw);
    CString out;
    GetGlobalText(raw, out);
    EXPECT_STREQ(out, "abc");
    // A terminator in the middle ends the text there.
    static_cast<char*>(GlobalLock(raw))[1] = 0;
    GlobalUnlock(raw);
    GetGlobalText(raw, out);
    EXPECT_STREQ(out, "a");
    GlobalFree(raw);
    // A handle that is not a block gives an empty text.
    out = "stale";
    GetGlobalText(raw, out);
    EXPECT_STREQ(out, "");
}

TEST_F(SysClipboard, AllocationFailureGivesNull)
{
    vt::win32::FailNextGlobalAllocs(1);
    EXPECT_EQ(AllocGlobalText("text"), nullptr);
    HGLOBAL mem = AllocGlobalText("text"); // only the one call failed
    ASSERT_NE(mem, nullptr);
    GlobalFree(mem);
}

TEST_F(SysClipboard, SetsTextAndReplacesWhatWasThere)
{
    SetClipboardText(Owner(), "first");
    EXPECT_STREQ(ClipboardText(), "first");
    SetClipboardText(Owner(), "second");
    EXPECT_STREQ(ClipboardText(), "second");
    EXPECT_EQ(GetClipboardOwner(), Owner());
    EXPECT_EQ(CountClipboardFormats(), 1);
}

TEST_F(SysClipboard, DoesNothingWhileAnotherThreadHoldsTheClipboard)
{
    SetClipboardText(Owner(), "kept");
    std::promise<void> opened, done;
    std::thread holder([&] {
        ASSERT_TRUE(OpenClipboard(nullptr));
        opened.set_value();
        done.get_future().wait();
        CloseClipboard();
    });
    opened.get_future().wait();
    size_t before = vt::win32::GlobalBlockCount();
    SetClipboardText(Owner(), "lost");
    EXPECT_EQ(vt::win32::GlobalBlockCount(), before); // no copy was made
    done.set_value();
    holder.join();
    EXPECT_STREQ(ClipboardText(), "kept");
}

TEST_F(SysClipboard, ClosesTheClipboardWhenTheCopyCannotBeMade)
{
    SetClipboardText(Owner(), "kept");
    vt::win32::FailNextGlobalAllocs(1);
    SetClipboardText(Owner(), "lost");
    // Closed again: another thread can open it, and what was there is untouched.
    BOOL openedElsewhere = FALSE;
    std::thread other([&] {
        openedElsewhere = OpenClipboard(nullptr);
        if (openedElsewhere)
            CloseClipboard();
    });
    other.join();
    EXPECT_TRUE(openedElsewhere);
    EXPECT_STREQ(ClipboardText(), "kept");
}
