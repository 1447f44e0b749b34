// CQrvList_test.cpp: value lists: exact text, round trip, write conditions, searches, copies.
#include "datastore/CQrvList.h"

#include <gtest/gtest.h>

#include "datastore/tests/RecordText.h"

namespace {

TEST(CQrvList, WritesAndReadsBack)
{
    CQrvList list;
    list.Desc = "Finish";
    list.Title = "Finishes";
    list.ItemAdd("p1.jpg", "Paint");
    list.ItemAdd("", "Stain");
    // An empty image or label is left out of the text, but the item itself is written as "Item{
    // }". Dropping it would shift the index of the items after it and change the count on reading.
    list.ItemAdd("", "");
    const std::string text = TextOf(list);
    EXPECT_EQ(text, "Desc(\"Finish\") Title(\"Finishes\") Item{ Image(\"p1.jpg\") Label(\"Paint\") } "
                    "Item{ Label(\"Stain\") } Item{ } ");
    CQrvList back;
    EXPECT_EQ(ReadFrom(back, text), 0);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_STREQ(back.GetAt(0)->Image, "p1.jpg");
    EXPECT_STREQ(back.GetAt(1)->Label, "Stain");
    EXPECT_TRUE(back.GetAt(2)->Label.IsEmpty() && back.GetAt(2)->Image.IsEmpty());
    EXPECT_EQ(TextOf(back), text);
    EXPECT_EQ(TextOf(CQrvList()), "") << "an empty list writes nothing";
}

TEST(CQrvList, ReadAppendsAndSkipsUnknownNames)
{
    CQrvList list;
    list.ItemAdd("", "Kept");
    // Reading adds to the items already there. The Item and Label inside the unknown Odd must not
    // end up in this list, so exactly one new item is expected after "Kept".
    EXPECT_EQ(ReadFrom(list, "Junk(3) Odd{ Label(\"x\") Item{ } } Item{ Label(\"New\") Extra(1) } Title(\"T\")"), 0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(0)->Label, "Kept");
    EXPECT_STREQ(list.GetAt(1)->Label, "New");
    EXPECT_STREQ(list.Title, "T");
}

TEST(CQrvList, FindsFirstExactMatch)
{
    CQrvList list;
    list.ItemAdd("a.png", "Oak");
    list.ItemAdd("b.png", "oak");
    list.ItemAdd("c.png", "Oak");
    list.ItemAdd("d.png", "");
    // A search compares case-sensitively and returns the first match, so "Oak" gives 0 and not 2.
    // A null text counts as empty: it finds the item with the empty label at 3, but no image, as
    // each item has one.
    struct Case {
        const char* id;
        bool byLabel;
        const char* text;
        int want;
    } cases[] = {
        {"label first of two", true, "Oak", 0},
        {"label case-sensitive", true, "OAK", -1},
        {"label lower", true, "oak", 1},
        {"image", false, "c.png", 2},
        {"image missing", false, "C.png", -1},
        {"null text matches the empty label", true, nullptr, 3},
        {"empty text matches the empty label", true, "", 3},
        {"null text matches no image: none is empty", false, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // 99 is no index of this list, so it shows that a failed search leaves the caller's
        // variable alone.
        int index = 99;
        CQrvListItem* item = c.byLabel ? list.ItemFindByLabel(c.text, &index) : list.ItemFindByImage(c.text, &index);
        EXPECT_EQ(item, c.want < 0 ? nullptr : list.GetAt(c.want));
        EXPECT_EQ(index, c.want < 0 ? 99 : c.want);
    }
    // The list has four items, so 4 is the first index past the end; both this and a negative
    // index give null.
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(CQrvList, CopiesAreDeepAndSelfCopyKeepsTheList)
{
    CQrvList list;
    list.Title = "T";
    list.ItemAdd("i", "L");
    CQrvList copy(list);
    CQrvList assigned;
    // This item has to disappear, as assignment replaces the list where ReadText would append.
    assigned.ItemAdd("old", "old");
    assigned = list;
    for (const CQrvList* l : {&copy, &assigned}) {
        ASSERT_EQ(l->GetCount(), 1);
        EXPECT_NE(l->GetAt(0), list.GetAt(0));
        EXPECT_EQ(TextOf(*l), TextOf(list));
    }
    CQrvList& self = list;
    // If assignment cleared the target before copying, the list would lose its only item here.
    list = self;
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.GetAt(0)->Label, "L");
}

} // namespace
