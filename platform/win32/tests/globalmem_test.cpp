// globalmem_test.cpp: global memory blocks: lock counts, sizes, zeroing and checked handles.
#include "platform/win32/globalmem.h"

#include "platform/win32/error.h"

#include <gtest/gtest.h>

#include <cstring>

// Exercises global memory blocks through their handles: one test follows a block from allocation
// to release, the other passes handles that name no live block. The block count taken at the start
// must return at the end, which shows that freeing really removes the block. Results of
// GlobalUnlock need the last error beside them, since FALSE can mean either that the last lock was
// released or that there was none.
TEST(GlobalMem, LockCountsAndSizes)
{
    const size_t before = vt::win32::GlobalBlockCount();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0); // blocks come zeroed
    std::memcpy(p, "abc", 4);
    EXPECT_EQ(GlobalLock(h), p); // a second lock gives the same address
    EXPECT_TRUE(GlobalUnlock(h)); // still locked once
    // A marker value, so that the success code below must have been written by the unlock itself.
    SetLastError(1234);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "abc");
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(vt::win32::GlobalBlockCount(), before);
}

TEST(GlobalMem, HandlesThatAreNoLiveBlockAreRefused)
{
    HGLOBAL freed = GlobalAlloc(GHND, 4);
    ASSERT_EQ(GlobalFree(freed), nullptr);
    int local = 0;
    struct Case {
        const char* id;
        HGLOBAL handle;
    };
    // The second handle is a valid address that no allocation returned, so a non-null check alone
    // would not refuse it.
    const Case cases[] = {{"freed", freed}, {"never allocated", &local}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetLastError(0);
        EXPECT_EQ(GlobalLock(c.handle), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(GlobalUnlock(c.handle));
        EXPECT_EQ(GlobalSize(c.handle), 0u);
        EXPECT_EQ(GlobalFree(c.handle), c.handle); // failure gives the handle back
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}
