// list_model_test.cpp: sorted and unsorted lists, item data, searches that wrap, the selection.
#include "platform/win32/list_model.h"

#include <gtest/gtest.h>

using vt::win32::ListModel;

namespace {

// Runs ListModel through adding, searching, selecting and deleting, with and without sorting.
// Items are addressed by index, and -1 stands for "no item" both as a search start and as a
// result. This helper joins the texts in index order, so one comparison checks content and order
// together.
std::string Texts(const ListModel& m)
{
    std::string out, t;
    for (int i = 0; i < m.Count(); ++i) {
        m.Text(i, t);
        out += (i ? "," : "") + t;
    }
    return out;
}

} // namespace

TEST(ListModel, AddingKeepsOrderOrSortsWithoutCase)
{
    struct Case {
        const char* id;
        bool sorted;
        const char* want;
    };
    const Case cases[] = {
        {"unsorted keeps the order given", false, "pear,Apple,banana,apple"},
        {"sorted without case, equal ones after", true, "Apple,apple,banana,pear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ListModel m(c.sorted);
        // Data is numbered in the order of adding: pear 1, Apple 2, banana 3, apple 4. Sorting
        // must carry it along, and the two apples, equal to the sort, are told apart by it.
        int i = 0;
        for (const char* t : {"pear", "Apple", "banana", "apple"})
            m.Add(t, ++i);
        EXPECT_EQ(Texts(m), c.want);
        // item data travels with its item
        std::string t;
        for (int k = 0; k < m.Count(); ++k) {
            m.Text(k, t);
            EXPECT_EQ(m.Data(k), t == "pear" ? 1 : t == "Apple" ? 2 : t == "banana" ? 3 : 4) << t;
        }
    }
}

TEST(ListModel, SearchesStartAfterAnItemAndWrap)
{
    ListModel m;
    for (const char* t : {"Alpha", "beta", "alphabet", "Gamma"})
        m.Add(t);
    struct Case {
        const char* id;
        bool exact;
        int start;
        const char* text;
        int want;
    };
    // `start` is the item before the first one tried. From 2, "al" tries Gamma at 3, then wraps to
    // Alpha at 0.
    const Case cases[] = {
        {"prefix from the top", false, -1, "al", 0},
        {"prefix after the first hit", false, 0, "AL", 2},
        {"prefix wraps round", false, 2, "al", 0},
        {"empty prefix takes the next item", false, 1, "", 2},
        {"no match", false, -1, "z", -1},
        {"exact without case", true, -1, "GAMMA", 3},
        {"exact is not a prefix match", true, -1, "alph", -1},
        {"start out of range searches from the top", false, 99, "b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.exact ? m.FindExact(c.start, c.text) : m.FindPrefix(c.start, c.text), c.want);
    }
}

TEST(ListModel, SelectionFollowsItsItem)
{
    ListModel m;
    for (const char* t : {"a", "b", "c"})
        m.Add(t);
    EXPECT_TRUE(m.Select(1));
    // Inserting in front moves "b" from 1 to 2, and the deletion after it moves it back to 1.
    m.Insert(0, "z");
    EXPECT_EQ(m.Selection(), 2);
    m.Delete(0);
    EXPECT_EQ(m.Selection(), 1);
    // Deletes the selected item itself: the selection is cleared and does not pass to a neighbour.
    m.Delete(1);
    EXPECT_EQ(m.Selection(), -1);
    EXPECT_FALSE(m.Select(7));
    // An index out of range is answered with -1 and changes nothing, as the final text shows.
    EXPECT_EQ(m.Delete(7), -1);
    EXPECT_EQ(m.Insert(9, "x"), -1);
    EXPECT_EQ(m.Data(5), -1);
    EXPECT_EQ(Texts(m), "a,c");
}
