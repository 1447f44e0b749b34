// sync_test.cpp: the handle table refuses unknown and closed handles; named events are
// shared and say so.
#include "platform/win32/sync.h"

#include <gtest/gtest.h>

#include "platform/win32/error.h"

TEST(Sync, UnknownAndClosedHandlesAreRefused)
{
    // Manual reset and set from the start: a wait that still reached this event after the close
    // would return WAIT_OBJECT_0 at once, so WAIT_FAILED below can come only from the handle being
    // refused.
    HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    struct Case {
        const char* id;
        HANDLE h;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"closed", closed},
        {"never made", reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x7777))},
        {"invalid handle value", INVALID_HANDLE_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each row, so the ERROR_INVALID_HANDLE read below must come from this row's
        // wait and not be left over from the row before.
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(c.h, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(SetEvent(c.h));
        EXPECT_FALSE(ResetEvent(c.h));
        EXPECT_FALSE(CloseHandle(c.h));
        // A marker value: the refused call must fail without writing to the caller's variable.
        DWORD code = 123;
        EXPECT_FALSE(GetExitCodeThread(c.h, &code));
        EXPECT_EQ(code, 123u);
    }
}

TEST(Sync, NamedEventIsOpenedAgainByName)
{
    HANDLE a = CreateEvent(nullptr, FALSE, FALSE, "ClientThreadKilled");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The second create succeeds too and gives a handle of its own, so the last error is the one
    // sign that the name already existed. It has to be read before another call replaces it.
    HANDLE b = CreateEvent(nullptr, FALSE, FALSE, "ClientThreadKilled");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE other = CreateEvent(nullptr, FALSE, FALSE, "HttpGetImagesDone");
    ASSERT_TRUE(a && b && other);
    EXPECT_NE(a, b);
    ASSERT_TRUE(SetEvent(a));
    // The order of these three waits matters. The set made through a must not reach the event of
    // another name, then b's wait takes the signal, and so a's wait finds nothing left.
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT) << "automatic reset: one wait per set";
    // Closing one handle leaves the event reachable through the other.
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(SetEvent(b));
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_TRUE(CloseHandle(other));
}
