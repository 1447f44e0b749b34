// CQrvSheetPgVers_test.cpp: page versions: exact text in key order, reading (a later value
// of one DefID wins), copies that reset the number, array copies.
#include "datastore/CQrvSheetPgVers.h"

#include <gtest/gtest.h>

#include "datastore/tests/RecordText.h"

namespace {

// Checks page version records mainly through their one-line text: a record is filled, written with
// TextOf, compared literally and read back with ReadFrom. The second test copies versions between
// arrays and by assignment, then compares both the texts and the addresses of the property values.
// The arrays hold heap records, so each ends with SheetPgVersArrayFree.
TEST(CQrvSheetPgVers, WritesAndReadsBack)
{
    CQrvSheetPgVers v;
    EXPECT_EQ(TextOf(v), "ChgTime(0) ChgUser(\"\") ") << "ChgUser is written even when empty";
    v.ChgTime = 100;
    v.ChgUser = "amy";
    v.PropValVersSet("PD2", "b", FALSE, "");
    v.PropValVersSet("PD1", "a", TRUE, "why");
    const std::string text = TextOf(v);
    EXPECT_EQ(text, "ChgTime(100) ChgUser(\"amy\") PValVers{ DefID(\"PD1\") IssDesc(\"why\") IssFlag(1) Value(\"a\") } "
                    "PValVers{ DefID(\"PD2\") Value(\"b\") } ");
    CStringArray ids;
    EXPECT_EQ(v.DefIDsGet(ids), 2);
    EXPECT_STREQ(ids.GetAt(0), "PD1");
    // A second set for the same DefID overwrites the whole entry: value "a" becomes "c" and the
    // flag drops back to false.
    v.PropValVersSet("PD1", "c", FALSE, "");
    EXPECT_STREQ(v.PropValVersGet("PD1")->Value, "c");
    EXPECT_FALSE(v.PropValVersGet("PD1")->IssFlag);
    EXPECT_EQ(v.PropValVersGet("none"), nullptr);

    CQrvSheetPgVers back;
    // PD2 is already in the text, so the extra item replaces "b" and the count stays 2. Odd(1) is
    // skipped without counting as an error.
    EXPECT_EQ(ReadFrom(back, text + "PValVers{ DefID(\"PD2\") Value(\"later\") } Odd(1)"), 0);
    ASSERT_EQ(back.PValVers.GetCount(), 2);
    EXPECT_STREQ(back.PropValVersGet("PD2")->Value, "later");
    EXPECT_EQ(back.ChgTime, 100);
    EXPECT_EQ(back.Number, 0);
}

TEST(CQrvSheetPgVers, CopiesResetTheNumber)
{
    CQrvSheetPgVersArray source, target;
    auto* v = new CQrvSheetPgVers;
    v->Number = 5;
    v->ChgTime = 9;
    v->ChgUser = "bo";
    v->PropValVersSet("A", "1", FALSE, "");
    source.Add(v);
    target.Add(new CQrvSheetPgVers);
    target.Add(new CQrvSheetPgVers);
    SheetPgVersArrayCopy(target, source);
    ASSERT_EQ(target.GetSize(), 1);
    EXPECT_EQ(target.GetAt(0)->Number, 0);
    // The texts match although the numbers are 0 and 5, because Number is not written.
    EXPECT_EQ(TextOf(*target.GetAt(0)), TextOf(*v));
    EXPECT_NE(target.GetAt(0)->PropValVersGet("A"), v->PropValVersGet("A"));
    CQrvSheetPgVers assigned;
    assigned.Number = 3;
    assigned = *v;
    EXPECT_EQ(assigned.Number, 3) << "assignment leaves the number";
    SheetPgVersArrayFree(target);
    SheetPgVersArrayFree(source);
    EXPECT_TRUE(source.IsEmpty());
}

} // namespace
