// CEntitysActionQueue_test.cpp: compaction of the change queue, as a table and against the
// restart-from-the-front walk on random queues.
#include "plugin/CEntitysActionQueue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

// Pushes in list order. That order matters, because compaction keeps the earliest of equal
// entries.
void Fill(CEntitysActionQueue& q, const Entries& entries)
{
    for (const auto& e : entries)
        q.Push(e.first.c_str(), e.second);
}

// Turns the queue into plain pairs, so that a whole queue can be compared, and printed on failure,
// in one step.
Entries Read(const CEntitysActionQueue& q)
{
    Entries out;
    for (INT_PTR i = 0; i < q.GetSize(); ++i)
        out.emplace_back(q[i].handle.GetString(), q[i].action);
    return out;
}

// The walk the queue's compaction must agree with: drop a handle's modified entries when it
// has an appended one (restarting from the front after each removal), then drop every later
// entry with the same handle and action.
Entries ReferenceWalk(Entries q)
{
    bool again = true;
    while (again) {
        again = false;
        // The scan stops as soon as something was removed, because the indexes then belong to the
        // old queue.
        for (size_t i = 0; i < q.size() && !again; ++i) {
            const std::string h = q[i].first;
            bool appended = false;
            for (const auto& e : q)
                appended = appended || (e.first == h && e.second == 0);
            if (!appended)
                continue;
            size_t before = q.size();
            Entries kept;
            for (const auto& e : q)
                if (!(e.first == h && e.second == 1))
                    kept.push_back(e);
            q = kept;
            // Only a real removal asks for another pass. A handle with an append but no modified
            // entry leaves the size as it was and the scan moves on. Each restart has a shorter
            // queue, so the loop ends.
            again = q.size() != before;
        }
    }
    // The inner index runs from the back, so an erase moves only entries already looked at. In
    // {A2, A3, A2} the last entry equals the first and goes, which leaves {A2, A3}.
    for (size_t i = 0; i < q.size(); ++i)
        for (size_t j = q.size(); j-- > i + 1;)
            if (q[j] == q[i])
                q.erase(q.begin() + static_cast<std::ptrdiff_t>(j));
    return q;
}

struct Case {
    const char* id;
    Entries in;
    Entries out;
};

// Action 0 is an append, 1 a modification, 2 an erase and 3 an unerase. In the first case A's
// append removes both A modifications and the second B is a repeat, so two of five entries remain
// and Compact returns 2.
TEST(QueueCompaction, CompactionKeepsWhatTheInterfaceNeedsInArrivalOrder)
{
    const Case cases[] = {
        {"modified after an append is dropped, duplicates too",
         {{"A", 1}, {"A", 0}, {"A", 1}, {"B", 1}, {"B", 1}},
         {{"A", 0}, {"B", 1}}},
        {"erase, unerase, erase", {{"A", 2}, {"A", 3}, {"A", 2}}, {{"A", 2}, {"A", 3}}},
        {"empty", {}, {}},
        {"handles differ by case", {{"a", 0}, {"A", 1}}, {{"a", 0}, {"A", 1}}},
        {"an appended and erased entity keeps both", {{"A", 0}, {"A", 1}, {"A", 2}}, {{"A", 0}, {"A", 2}}},
        {"modified only, kept once", {{"C", 1}, {"D", 1}, {"C", 1}}, {{"C", 1}, {"D", 1}}},
        {"posted whole drawing", {{"1", 0}, {"2", 0}, {"1", 1}, {"2", 1}}, {{"1", 0}, {"2", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CEntitysActionQueue q;
        Fill(q, c.in);
        EXPECT_EQ(q.Compact(), static_cast<INT_PTR>(c.out.size()));
        EXPECT_EQ(Read(q), c.out);
        // Checks the reference walk itself against the hand-written results, since the random test
        // below relies on it.
        EXPECT_EQ(ReferenceWalk(c.in), c.out) << "the table agrees with the walk";
    }
}

TEST(QueueCompaction, CompactionAgreesWithTheWalkOnRandomQueues)
{
    // The seed is fixed, so a failing round can be found again.
    std::mt19937 rng(51);
    for (int round = 0; round < 300; ++round) {
        Entries in;
        // Lengths run from 0 to 23 over five handles and four actions, just twenty different
        // entries, so repeats and appended-then-modified handles turn up often.
        const int n = static_cast<int>(rng() % 24);
        for (int i = 0; i < n; ++i)
            in.emplace_back(std::string(1, static_cast<char>('A' + rng() % 5)), static_cast<int>(rng() % 4));
        CEntitysActionQueue q;
        Fill(q, in);
        q.Compact();
        ASSERT_EQ(Read(q), ReferenceWalk(in)) << "round " << round;
    }
}

} // namespace
