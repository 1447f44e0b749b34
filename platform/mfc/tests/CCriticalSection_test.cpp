// CCriticalSection_test.cpp: the lock is recursive for its holder and exclusive for others.
#include "platform/mfc/CCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(CCriticalSection, HolderReentersAndOthersWaitForTheLastUnlock)
{
    CCriticalSection cs;
    std::atomic<bool> otherHasIt{false};
    ASSERT_TRUE(cs.Lock());
    ASSERT_TRUE(cs.Lock(INFINITE)); // the holder takes it again without blocking
    std::thread other([&] {
        cs.Lock();
        otherHasIt = true;
        cs.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherHasIt);
    cs.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherHasIt) << "released after one of two unlocks";
    cs.Unlock();
    other.join();
    EXPECT_TRUE(otherHasIt);
}
