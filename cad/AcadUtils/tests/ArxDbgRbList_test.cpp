// ArxDbgRbList_test.cpp: the owned result-buffer chain: appending, adopting and detaching ranges.
#include "cad/AcadUtils/ArxDbgRbList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks a list that owns a chain of result buffers, using numbered items so that a chain can be
// compared as a plain vector. Items pass into the list by appending or adopting, and out of it by
// detaching a range, after which the caller must release them. Head and tail are checked after
// each kind of change, since the tail is what a stale link would spoil.
resbuf* Item(short v)
{
    resbuf* rb = acutNewRb(1070);
    rb->resval.rint = v;
    return rb;
}

std::vector<short> Values(const resbuf* rb)
{
    std::vector<short> out;
    for (; rb; rb = rb->rbnext) out.push_back(rb->resval.rint);
    return out;
}

// Walks i links from the head; an index past the end gives null.
resbuf* At(const ArxDbgRbList& list, int i)
{
    resbuf* rb = list.data();
    while (rb && i-- > 0) rb = rb->rbnext;
    return rb;
}

TEST(ArxDbgRbList, AppendToAnEmptyListMakesHeadAndTail)
{
    ArxDbgRbList list;
    EXPECT_TRUE(list.isEmpty());
    resbuf* rb = Item(7);
    list.appendItem(rb);
    EXPECT_EQ(list.data(), rb);
    EXPECT_EQ(list.tail(), rb);
    list.appendItem(Item(8));
    EXPECT_EQ(Values(list.data()), (std::vector<short>{7, 8}));
    EXPECT_EQ(list.tail()->resval.rint, 8);
}

TEST(ArxDbgRbList, DetachRange)
{
    struct Case {
        const char* id;
        int first, last;  // indexes into the list 0..4; -1 null; 9 an item of another chain
        std::vector<short> detached;
        std::vector<short> left;
        short tail;       // -1: none
    } cases[] = {
        {"head to tail", 0, 4, {0, 1, 2, 3, 4}, {}, -1},
        {"head only", 0, 0, {0}, {1, 2, 3, 4}, 4},
        {"middle", 1, 2, {1, 2}, {0, 3, 4}, 4},
        {"tail only", 4, 4, {4}, {0, 1, 2, 3}, 3},
        {"to the tail", 2, 4, {2, 3, 4}, {0, 1}, 1},
        {"first not in the list", 9, 4, {}, {0, 1, 2, 3, 4}, 4},
        {"null first", -1, 4, {}, {0, 1, 2, 3, 4}, 4},
        {"null last", 1, -1, {}, {0, 1, 2, 3, 4}, 4},
        {"last before first", 3, 1, {}, {0, 1, 2, 3, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ArxDbgRbList list;
        for (short v = 0; v < 5; ++v) list.appendItem(Item(v));
        resbuf* foreign = Item(9);
        // The index is resolved on the full list before detaching. The foreign item is a valid
        // buffer that this list does not hold, which is a different refusal from null.
        auto pick = [&](int i) { return i < 0 ? nullptr : i == 9 ? foreign : At(list, i); };
        // In the "middle" row, items 1 to 2 come back as their own chain, and 0 is linked straight
        // to 3, which leaves 0, 3, 4 with the tail at 4.
        resbuf* got = list.detachRange(pick(c.first), pick(c.last));
        EXPECT_EQ(Values(got), c.detached);
        EXPECT_EQ(Values(list.data()), c.left);
        if (c.tail < 0) {
            EXPECT_EQ(list.tail(), nullptr);
        } else {
            ASSERT_NE(list.tail(), nullptr);
            EXPECT_EQ(list.tail()->resval.rint, c.tail);
            // When the old tail is detached, the item before it must end the chain, or the list
            // would still reach items the caller now owns.
            EXPECT_EQ(list.tail()->rbnext, nullptr);
        }
        // The detached items belong to the test now; the list releases only what it still holds.
        acutRelRb(got);
        acutRelRb(foreign);
    }
    ArxDbgRbList empty;
    resbuf* one = Item(1);
    // Being both first and last of the request is not enough: the item is not in this list, so it
    // is refused and stays with the test.
    EXPECT_EQ(empty.detachRange(one, one), nullptr);
    acutRelRb(one);
}

TEST(ArxDbgRbList, AdoptedChainFindsItsTail)
{
    resbuf* a = Item(1);
    // The items are linked by hand, so the list has to find the tail of the chain by itself.
    a->rbnext = Item(2);
    a->rbnext->rbnext = Item(3);
    ArxDbgRbList list(a);
    EXPECT_EQ(list.tail()->resval.rint, 3);
    resbuf* b = Item(5);
    list.adoptChain(b); // the first chain is released (the leak check sees it)
    EXPECT_EQ(list.data(), b);
    EXPECT_EQ(list.tail(), b);
    list.releaseAll();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.tail(), nullptr);
}

} // namespace
