// clipboard_test.cpp: open/empty/set/get, ownership of the data, and registered formats.
#include "platform/win32/clipboard.h"

#include "platform/win32/error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

HGLOBAL TextBlock(const char* text)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
    GlobalUnlock(h);
    return h;
}

struct ClipboardTest : ::testing::Test {
    size_t blocks = vt::win32::GlobalBlockCount();
    ~ClipboardTest() override
    {
        vt::win32::ResetClipboard();
        EXPECT_EQ(vt::win32::GlobalBlockCount(), blocks); // the clipboard freed what it held
    }
};

} // namespace

TEST_F(ClipboardTest, TextGoesInAndComesBack)
{
    HWND owner = reinterpret_cast<HWND>(0x1234);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);
    HGLOBAL first = TextBlock("first");
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    HGLOBAL second = TextBlock("second");
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second); // replaces and frees the first
    UINT csv = RegisterClipboardFormat("CSV");
    SetClipboardData(csv, TextBlock("1,\"x\"\r\n"));
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(csv));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // not open
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "second");
    GlobalUnlock(h);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), csv);
    EXPECT_EQ(EnumClipboardFormats(csv), 0u);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenByThisThread)
{
    HGLOBAL h = TextBlock("x");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    BOOL otherOpened = TRUE;
    DWORD otherError = 0;
    std::thread other([&] {
        otherOpened = OpenClipboard(nullptr);
        otherError = GetLastError();
    });
    other.join();
    EXPECT_FALSE(otherOpened);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_TRUE(CloseClipboard());
    GlobalFree(h);
}

TEST_F(ClipboardTest, RegisteredFormatsAreStablePerName)
{
    struct Case {
        const char* name;
        const char* sameAs; // a name registered before that must give the same id, or null
    };
    const Case cases[] = {
        {"CSV", nullptr},
        {"csv", "CSV"},
        {"Vellumtide Rows", nullptr},
        {"VELLUMTIDE ROWS", "Vellumtide Rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UINT id = RegisterClipboardFormat(c.name);
        EXPECT_GE(id, 0xC000u);
        EXPECT_EQ(RegisterClipboardFormat(c.name), id);
        if (c.sameAs) {
            EXPECT_EQ(id, RegisterClipboardFormat(c.sameAs));
        }
        char name[64];
        EXPECT_GT(GetClipboardFormatName(id, name, sizeof name), 0);
        EXPECT_STRCASEEQ(name, c.name);
    }
    EXPECT_NE(RegisterClipboardFormat("CSV"), RegisterClipboardFormat("Vellumtide Rows"));
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    char name[8];
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
}
