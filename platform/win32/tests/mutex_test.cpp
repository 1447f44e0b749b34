// mutex_test.cpp: named mutexes within the process and across processes, and thread messages.
#include "platform/win32/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "testing/TempDir.h"

namespace {

TEST(MutexTest, ANameIsOneObjectInTheProcessOwnedRecursivelyByOneThread)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    HANDLE first = CreateMutex(nullptr, TRUE, "Vt Test Mutex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutex(nullptr, FALSE, "Vt Test Mutex");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // (Across processes: the tray program's test starts a second copy of the program.)
    // Owned by this thread, recursively; another thread may not release it.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(second));
    BOOL released = TRUE;
    std::thread([&] { released = ReleaseMutex(first); }).join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_FALSE(ReleaseMutex(first));
    CloseHandle(first);
    CloseHandle(second);
    // Once every handle is closed the name is free again.
    HANDLE again = CreateMutex(nullptr, FALSE, "Vt Test Mutex");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(again);
}

TEST(ThreadMessageTest, APostReachesTheThreadsQueueWithoutAWindow)
{
    std::atomic<DWORD> id{0};
    MSG got{};
    std::thread worker([&] {
        MSG peek;
        ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
        id = GetCurrentThreadId();
        while (::GetMessage(&got, nullptr, 0, 0) > 0 && got.message != WM_USER + 7) {
        }
    });
    while (!id)
        std::this_thread::yield();
    EXPECT_TRUE(PostThreadMessage(id, WM_USER + 7, 11, 22));
    worker.join();
    EXPECT_EQ(got.hwnd, nullptr);
    EXPECT_EQ(got.wParam, 11u);
    EXPECT_EQ(got.lParam, 22);
    EXPECT_FALSE(PostThreadMessage(0xFFFFFF, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

} // namespace
