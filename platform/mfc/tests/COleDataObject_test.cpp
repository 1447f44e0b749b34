// COleDataObject_test.cpp: attaching drag data (owned or not), copies the caller frees, and
// reads of the clipboard whether or not the caller has it open.
#include "platform/mfc/COleDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds global memory blocks to a data object, by way of drag data or the clipboard, and checks
// who ends up owning them. Text makes a block and Take reads and frees one, so a copy returned by
// GetGlobalData is used up by the check itself. The fixture compares the number of live blocks
// before and after each test, which turns a forgotten or undeleted block into a failure.
HGLOBAL Text(const char* text)
{
    size_t n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    return h;
}

// The text of a block, which is freed.
std::string Take(HGLOBAL h)
{
    // A missing block becomes a text that matches no expected value, so the check fails instead of
    // reading through null.
    if (!h)
        return "(null)";
    // The text is copied into the string while the block is locked, before it is freed.
    std::string s = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
    GlobalFree(h);
    return s;
}

struct COleDataObjectTest : ::testing::Test {
    // Counted while the fixture is built, before the test body makes any block.
    size_t blocks = vt::win32::GlobalBlockCount();
    ~COleDataObjectTest() override
    {
        // The clipboard owns the blocks put on it, so it is emptied before counting. The locals of
        // the test body are already gone by then.
        vt::win32::ResetClipboard();
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks) << "a block leaked";
    }
};

} // namespace

TEST_F(COleDataObjectTest, ReadsCopiesOfTheAttachedDragData)
{
    // Declared before the object that will point to it, so it is destroyed after it.
    vt::win32::DragData data;
    data.CacheGlobalData(CF_TEXT, Text("Door2"));
    COleDataObject object;
    EXPECT_FALSE(object.IsDataAvailable(CF_TEXT));
    EXPECT_EQ(object.GetGlobalData(CF_TEXT), nullptr);

    object.Attach(&data, FALSE);
    EXPECT_TRUE(object.IsDataAvailable(CF_TEXT));
    EXPECT_FALSE(object.IsDataAvailable(CF_DIB));
    EXPECT_EQ(object.GetGlobalData(CF_DIB), nullptr);
    HGLOBAL copy = object.GetGlobalData(CF_TEXT);
    static_cast<char*>(GlobalLock(copy))[0] = 'X'; // the copy is the caller's own
    GlobalUnlock(copy);
    EXPECT_EQ(Take(copy), "Xoor2");
    // A second read still gives the original text, so changing the first copy did not reach the
    // attached data.
    EXPECT_EQ(Take(object.GetGlobalData(CF_TEXT)), "Door2");

    // Detach returns the pointer and leaves the object empty, ready for another Attach.
    EXPECT_EQ(object.Detach(), &data);
    EXPECT_FALSE(object.IsDataAvailable(CF_TEXT));
    object.Attach(&data, FALSE);
    object.Release();
    EXPECT_TRUE(data.IsDataAvailable(CF_TEXT)) << "data attached without auto-release is not deleted";
}

TEST_F(COleDataObjectTest, AutoReleaseDeletesTheDataAtReleaseAndDestruction)
{
    {
        auto* owned = new vt::win32::DragData;
        owned->CacheGlobalData(CF_TEXT, Text("a"));
        COleDataObject object;
        // Without a second argument the object owns the data and deletes it.
        object.Attach(owned);
        object.Release(); // frees the block with the data
        // Checked while the object is still alive, so it was Release and not the destructor that
        // freed the block.
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks);
    }
    {
        auto* owned = new vt::win32::DragData;
        owned->CacheGlobalData(CF_TEXT, Text("b"));
        COleDataObject object;
        object.Attach(owned);
        auto* other = new vt::win32::DragData;
        other->CacheGlobalData(CF_TEXT, Text("c"));
        object.Attach(other); // releases the first
        // The one extra block is "c". It goes when the object leaves this scope, which the
        // fixture's count confirms.
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks + 1);
    }
}

TEST_F(COleDataObjectTest, ReadsTheClipboardOpenOrClosed)
{
    // A registered format gets its number at run time, so it is kept in a variable and cast to
    // CLIPFORMAT for each query.
    const UINT csv = RegisterClipboardFormat("CSV");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard takes over the block, so the test does not free it.
    SetClipboardData(csv, Text("1,\"x\"\r\n"));
    CloseClipboard();

    COleDataObject object;
    EXPECT_TRUE(object.AttachClipboard());
    EXPECT_TRUE(object.IsDataAvailable(static_cast<CLIPFORMAT>(csv)));
    EXPECT_FALSE(object.IsDataAvailable(CF_TEXT));
    EXPECT_EQ(Take(object.GetGlobalData(static_cast<CLIPFORMAT>(csv))), "1,\"x\"\r\n");
    EXPECT_EQ(object.GetGlobalData(CF_TEXT), nullptr);
    // Setting data needs an open clipboard, so the failure shows that it is closed.
    EXPECT_FALSE(SetClipboardData(CF_TEXT, nullptr)) << "the read closed the clipboard again";

    // A caller that has the clipboard open keeps it open across the read.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Take(object.GetGlobalData(static_cast<CLIPFORMAT>(csv))), "1,\"x\"\r\n");
    // Emptying works only on an open clipboard, so success shows that the read did not close it.
    EXPECT_TRUE(EmptyClipboard()) << "still open";
    // The object keeps no snapshot: once the clipboard is emptied the format is gone for it too.
    EXPECT_FALSE(object.IsDataAvailable(static_cast<CLIPFORMAT>(csv))) << "reads follow the clipboard";
    CloseClipboard();
}
