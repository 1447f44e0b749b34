// CCadPropUpd_test.cpp: composite handle texts split at the last bar after the first
// character, join and split round trips, and update records and their lists.
#include "datastore/CCadPropUpd.h"

#include <gtest/gtest.h>

namespace {

TEST(CadHandleText, SplitsAtTheLastBarAfterTheFirstCharacter)
{
    // The bar that splits is the last one, and never the one at index 0. In "a|b|c" the bar at
    // index 3 splits, so the first part keeps its own bar as "a|b". In "||" the bar at index 1
    // splits into "|" and an empty text.
    struct Case {
        const char* text;
        BOOL split;
        const char* first;
        const char* second;
    } cases[] = {
        {"a|b", TRUE, "a", "b"},
        {"|a", FALSE, "", ""},
        {"a|b|c", TRUE, "a|b", "c"},
        {"a", FALSE, "", ""},
        {"", FALSE, "", ""},
        {"2F|", TRUE, "2F", ""},
        {"||", TRUE, "|", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start with a marker text, so a failed split is also shown to leave them as
        // they were, not emptied.
        CString first("untouched"), second("untouched");
        EXPECT_EQ(c.split, SplitHandleText(c.text, &first, &second));
        EXPECT_EQ(c.split ? c.first : "untouched", first.str());
        EXPECT_EQ(c.split ? c.second : "untouched", second.str());
    }
    // Either output may be left out.
    CString second;
    EXPECT_TRUE(SplitHandleText("x|y", nullptr, &second));
    EXPECT_EQ("y", second.str());
    // A null text counts as one with no bar: the answer is FALSE.
    EXPECT_FALSE(SplitHandleText(nullptr, nullptr, nullptr));
}

TEST(CadHandleText, JoinedHandlesSplitBackIntoThemselves)
{
    CString joined, first, second;
    JoinHandleText("1A2", "3B4", joined);
    EXPECT_EQ("1A2|3B4", joined.str());
    ASSERT_TRUE(SplitHandleText(joined, &first, &second));
    EXPECT_EQ("1A2", first.str());
    EXPECT_EQ("3B4", second.str());

    // A null handle joins as an empty text. The result "|9" has its only bar at index 0, so such a
    // join cannot be split back.
    JoinHandleText(nullptr, "9", joined);
    EXPECT_EQ("|9", joined.str());
    EXPECT_FALSE(SplitHandleText(joined, nullptr, nullptr)) << "a bar in first place does not split";
}

TEST(CCadPropUpd, TheShortFormCarriesNoPropertyAndTheListFreesItsRecords)
{
    // The list holds plain pointers made with new, so the records have to be freed through
    // CadPropUpdArrayFree, which also leaves the list empty.
    CCadPropUpdArray list;
    list.Add(new CCadPropUpd("d1", "Width", "36", CAD_UPD_WRITE));
    list.Add(new CCadPropUpd("d2", CAD_UPD_NONE));
    EXPECT_EQ("Width", list[0]->property.str());
    EXPECT_EQ("36", list[0]->value.str());
    EXPECT_EQ("d2", list[1]->key.str());
    EXPECT_TRUE(list[1]->property.IsEmpty());
    EXPECT_TRUE(list[1]->value.IsEmpty());
    EXPECT_EQ(CAD_UPD_NONE, list[1]->state);
    CadPropUpdArrayFree(list);
    EXPECT_EQ(0, list.GetSize());
}

} // namespace
