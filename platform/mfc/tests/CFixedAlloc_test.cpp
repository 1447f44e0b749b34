// CFixedAlloc_test.cpp: objects of one size from 2 MB blocks: every object its own room,
// freed room reused before a new block is taken, other sizes passed on, several threads at
// once, and classes declaring the allocator.
#include "platform/mfc/CFixedAlloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Exercises the pool allocator through Alloc, Free and BlockCount, first alone, then from four
// threads, then behind a class's own new and delete. Objects are stamped with a known value and
// read back later, so room handed out twice shows up as a wrong value. BlockCount tells whether a
// request was served from the pool's blocks or passed on. The size given to Free is the one given
// to Alloc, and the tests keep the two equal.
TEST(CFixedAlloc, ObjectsNeverOverlapAcrossBlocksAndFreedRoomIsReused)
{
    struct Case {
        size_t size, rounded;
    };
    // Sizes are rounded up to a multiple of 8: 1 takes 8 bytes, 350 takes 352, while 8 and 152
    // stay as they are.
    const Case cases[] = {{1, 8}, {8, 8}, {152, 152}, {350, 352}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CFixedAlloc alloc(c.size);
        // Enough objects for three blocks.
        const size_t n = 2 * CFixedAlloc::kBlockSize / c.rounded + 10;
        std::vector<char*> objects;
        for (size_t i = 0; i < n; ++i) {
            char* p = static_cast<char*>(alloc.Alloc(c.size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            // The stamp is the index modulo 256, so neighbours differ, but objects 256 apart carry
            // the same byte; the sorted distance check below covers those.
            std::memset(p, static_cast<int>(i & 0xFF), c.size);
            objects.push_back(p);
        }
        EXPECT_EQ(alloc.BlockCount(), 3u);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(static_cast<unsigned char>(objects[i][c.size - 1]), i & 0xFF) << "object " << i << " overwritten";
        std::vector<char*> sorted(objects);
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < n; ++i)
            ASSERT_GE(static_cast<size_t>(sorted[i] - sorted[i - 1]), c.rounded);
        // Freed room goes out again, last freed first, before any new block.
        for (char* p : objects)
            alloc.Free(p, c.size);
        EXPECT_EQ(alloc.Alloc(c.size), objects.back());
        // Starts at 1 because the check above already took one object. That makes n live objects
        // again, exactly what the three blocks held before.
        for (size_t i = 1; i < n; ++i)
            alloc.Alloc(c.size);
        EXPECT_EQ(alloc.BlockCount(), 3u);
    }
}

TEST(CFixedAlloc, OtherSizesAndUnpooledGoToTheGlobalHeap)
{
    // Both a smaller and a larger request than 64 bypass the pool, and no block is taken before
    // the first pooled object, so the count stays 0.
    CFixedAlloc alloc(64);
    void* small = alloc.Alloc(32);
    void* large = alloc.Alloc(4096);
    EXPECT_EQ(alloc.BlockCount(), 0u);
    alloc.Free(small, 32);
    alloc.Free(large, 4096);
    // Null is accepted even with the pooled size.
    alloc.Free(nullptr, 64);
    // With false as second argument even a request of the matching size takes no block.
    CFixedAlloc unpooled(64, false);
    void* p = unpooled.Alloc(64);
    EXPECT_EQ(unpooled.BlockCount(), 0u);
    unpooled.Free(p, 64);
    CFixedAlloc huge(128 * 1024);
    void* q = huge.Alloc(128 * 1024);
    EXPECT_EQ(huge.BlockCount(), 0u) << "objects over 64 KB are not pooled";
    huge.Free(q, 128 * 1024);
}

TEST(CFixedAlloc, ThreadsAllocatingAndFreedTogetherNeverShareAnObject)
{
    CFixedAlloc alloc(48);
    // Stamps 100 objects with the thread's id, then checks all of them before freeing. Holding the
    // whole batch gives other threads time to overwrite an object that was handed out twice.
    auto work = [&alloc](uint64_t id) {
        std::vector<uint64_t*> held;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 100; ++i) {
                auto* p = static_cast<uint64_t*>(alloc.Alloc(48));
                // An object of 48 bytes is six 64-bit words, and each word is stamped.
                std::fill(p, p + 6, id);
                held.push_back(p);
            }
            for (uint64_t* p : held) {
                for (int w = 0; w < 6; ++w)
                    if (p[w] != id)
                        return false;
                alloc.Free(p, 48);
            }
            held.clear();
        }
        return true;
    };
    std::vector<std::thread> threads;
    // Each thread writes its own element, and the results are read only after the joins, so no
    // lock is needed.
    bool ok[4] = {};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { ok[t] = work(static_cast<uint64_t>(t) + 1); });
    for (std::thread& t : threads)
        t.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
    // At most 400 objects live at once, 19,200 bytes. The 80,000 allocations together come to
    // 3,840,000 bytes, more than one 2 MB block, so a count of 1 also proves reuse between rounds.
    EXPECT_EQ(alloc.BlockCount(), 1u);
}

struct Pooled {
    DECLARE_FIXED_ALLOC(Pooled, 64)
public:
    // Access is stated again after the macro, so the constructor stays reachable whatever access
    // the macro leaves behind.
    explicit Pooled(int v) : value(v) {}
    int value;
    char pad[100];
};
IMPLEMENT_FIXED_ALLOC(Pooled, 64)

TEST(CFixedAlloc, DeclaredClassesComeAndGoThroughTheirAllocator)
{
    std::vector<Pooled*> objects;
    for (int i = 0; i < 1000; ++i)
        objects.push_back(new Pooled(i));
    // Values are read only once all 1000 objects exist, so an overlap would have damaged an
    // earlier one.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(objects[static_cast<size_t>(i)]->value, i);
    for (Pooled* p : objects)
        delete p;
    // make_unique and the default deleter use plain new and delete expressions, which pick up
    // operators declared in the class.
    std::unique_ptr<Pooled> owned = std::make_unique<Pooled>(7);
    EXPECT_EQ(owned->value, 7);
}

} // namespace
