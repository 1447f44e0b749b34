// modules_test.cpp: run-time libraries: load, look up, free, and the failures.
#include "platform/win32/modules.h"

#include <gtest/gtest.h>

#include <cstring>

// Loads the C library by name, calls a function found in it, and checks the null results and error
// codes of lookups and loads that fail.
TEST(Modules, LoadsALibraryAndFindsItsExports)
{
    HMODULE libc = LoadLibrary("libc.so.6");
    ASSERT_NE(libc, nullptr);
    auto len = reinterpret_cast<size_t (*)(const char*)>(GetProcAddress(libc, "strlen"));
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(len("four"), 4u);
    // Cleared first, so that the code read below comes from the failed lookup.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(libc, "NoSuchExportAnywhere"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(libc));
}

TEST(Modules, Failures)
{
    struct Case {
        const char* path;
    };
    // A plain name, a drive path, a share path and an empty path must fail alike.
    const Case cases[] = {{"libnosuchlibrary.so"}, {"Z:\\no\\such\\folder\\x.so"}, {"\\\\server\\share\\x.so"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(c.path), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_EQ(GetProcAddress(nullptr, "strlen"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}
