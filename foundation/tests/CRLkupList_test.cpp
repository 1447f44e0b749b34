// CRLkupList_test.cpp: lookup lists: searches, copies, their object text and their entries in a
// real combo box.
#include "foundation/CRLkupList.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"

#include "ComboWindow.h"

namespace {

// Exercises a list of abbreviation and description pairs: its searches, copies, object text and
// use in a combo box. Sample() supplies two awkward items, one with a null description, for which
// the abbreviation stands in, and one with an empty abbreviation. In a combo each entry carries
// the index of its list item as data, so a selection leads back to the list whatever order the box
// sorts its texts in.
CRLkupList Sample()
{
    CRLkupList list;
    list.Add("P1", "Paint");
    list.Add("P2", "Plaster");
    list.Add("ST", nullptr);
    list.Add("", "Anything");
    return list;
}

} // namespace

TEST(CRLkupList, Searches)
{
    CRLkupList list = Sample();
    struct Case {
        const char* id;
        // All five searches share this signature, so one table can drive them through a member
        // pointer.
        CRLkupItem* (CRLkupList::*find)(const char*, int*) const;
        const char* text;
        int want; // index, -1 for none
    };
    // The two kinds of prefix search run in opposite directions. FindAbbrvPrefixOf wants an item
    // whose abbreviation begins the given text and ignores case, so "p100" finds "P1"; the Start
    // searches want an item that begins with the given text and respect case, so "s" misses "ST".
    // The first match wins, which is why the empty abbreviation at index 3 is found only when
    // nothing before it fits.
    const Case cases[] = {
        {"abbrv exact", &CRLkupList::FindAbbrv, "P2", 1},
        {"abbrv case-sensitive", &CRLkupList::FindAbbrv, "p2", -1},
        {"desc exact", &CRLkupList::FindDesc, "Plaster", 1},
        {"desc of a null description", &CRLkupList::FindDesc, "ST", 2},
        {"desc missing", &CRLkupList::FindDesc, "plaster", -1},
        {"abbrv prefix of p100", &CRLkupList::FindAbbrvPrefixOf, "p100", 0},
        {"abbrv prefix of st", &CRLkupList::FindAbbrvPrefixOf, "stone", 2},
        {"empty abbrv is a prefix of anything", &CRLkupList::FindAbbrvPrefixOf, "zzz", 3},
        {"abbrv start P", &CRLkupList::FindAbbrvStart, "P", 0},
        {"abbrv start empty text", &CRLkupList::FindAbbrvStart, "", 0},
        {"abbrv start case-sensitive", &CRLkupList::FindAbbrvStart, "s", -1},
        {"desc start", &CRLkupList::FindDescStart, "Pl", 1},
        {"desc start longer than desc", &CRLkupList::FindDescStart, "Paints", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // 77 is neither an index of this list nor -1, so an untouched index can be told from a
        // written one.
        int index = 77;
        CRLkupItem* item = (list.*c.find)(c.text, &index);
        if (c.want < 0) {
            EXPECT_EQ(item, nullptr);
            // FindAbbrv answers -1; every other search leaves the index alone.
            EXPECT_EQ(index, c.find == &CRLkupList::FindAbbrv ? -1 : 77);
        } else {
            EXPECT_EQ(item, list.GetAt(c.want));
            EXPECT_EQ(index, c.want);
        }
    }
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.FindAbbrv("P1"), list.GetAt(0)) << "the index place is optional";
}

TEST(CRLkupList, CopiesAndTexts)
{
    CRLkupList list = Sample();
    list.abbrv = "FIN";
    list.name = "Finish";
    CRLkupList copy(list);
    CRLkupList assigned;
    // This item must be gone after the assignment, which the count of 4 proves.
    assigned.Add("old");
    assigned = list;
    for (const CRLkupList* l : {&copy, &assigned}) {
        ASSERT_EQ(l->GetCount(), 4);
        EXPECT_STREQ(l->name, "Finish");
        EXPECT_NE(l->GetAt(0), list.GetAt(0)) << "items are copied, not shared";
        EXPECT_STREQ(l->GetAt(2)->desc, "ST");
    }
    // The caller owns the returned array, so the unique_ptr deletes it.
    std::unique_ptr<CStringArray> texts(list.MakeTextArray());
    ASSERT_EQ(texts->GetSize(), 4);
    EXPECT_STREQ(texts->GetAt(0), "P1 - Paint");
    // The separator is written even when the abbreviation is empty.
    EXPECT_STREQ(texts->GetAt(3), " - Anything");
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CRLkupList, SavesAndLoadsObjectText)
{
    CRLkupList list;
    list.abbrv = "FIN";
    list.name = "Finish";
    list.Add("P1", "Paint");
    CRStrmStrOut out;
    EXPECT_EQ(list.Save(&out), 1);
    EXPECT_STREQ(out.GetText(), "Abbrv(\"FIN\") Name(\"Finish\") Item{ Abbrv(\"P1\") Desc(\"Paint\") } ");

    CRLkupList bare;
    // Only the list's own empty texts are left out; an item's empty description is still written.
    bare.Add("A", "");
    CRStrmStrOut out2;
    EXPECT_EQ(bare.Save(&out2), 1);
    EXPECT_STREQ(out2.GetText(), "Item{ Abbrv(\"A\") Desc(\"\") } ") << "an empty abbreviation and name are not written";

    CRStrmStrIn in(out.GetText());
    CRLkupList back;
    // Load replaces the list's content, so this item must not survive.
    back.Add("stale");
    EXPECT_EQ(back.Load(&in), 1);
    EXPECT_STREQ(back.abbrv, "FIN");
    EXPECT_STREQ(back.name, "Finish");
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_STREQ(back.GetAt(0)->abbrv, "P1");
    EXPECT_STREQ(back.GetAt(0)->desc, "Paint");
}

TEST(CRLkupList, LoadMakesAbbreviationsUniqueAndRequiresThem)
{
    // The item inside Other is skipped with its block. A repeated abbreviation gets an X until it
    // is unique, so the second P1 becomes P1X and the third P1XX. Properties may come in either
    // order, and of two Abbrv values in one item the last counts.
    CRStrmStrIn in("Other{ Item{ Abbrv(\"Q\") } } Item{ Abbrv(\"P1\") Desc(\"a\") } Item{ Abbrv(\"P1\") Extra(1) } "
                   "Item{ Desc(\"c\") Abbrv(\"P1\") } Junk(3) Item{ Abbrv(\"x\") Abbrv(\"P2\") } ");
    CRLkupList list;
    EXPECT_EQ(list.Load(&in), 1);
    const char* abbrvs[] = {"P1", "P1X", "P1XX", "P2"};
    // An item without a description takes its final abbreviation: P1X rather than P1, and P2
    // rather than x.
    const char* descs[] = {"a", "P1X", "c", "P2"};
    ASSERT_EQ(list.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list.GetAt(i)->abbrv, abbrvs[i]);
        EXPECT_STREQ(list.GetAt(i)->desc, descs[i]);
    }
    EXPECT_EQ(in.GetErrorCount(), 0);

    CRStrmStrIn bad("Item{ Abbrv(\"A\") } Item{ Desc(\"no abbreviation\") } Item{ Abbrv(\"B\") } ");
    CRLkupList partial;
    // The result is 0, but the item read before the faulty one stays in the list, while "B" after
    // it is never reached.
    EXPECT_EQ(partial.Load(&bad), 0);
    EXPECT_EQ(partial.GetCount(), 1) << "reading stops at the entry";
    ASSERT_EQ(bad.GetErrorCount(), 1);
    EXPECT_EQ(bad.GetErrorCode(0), 1);
    EXPECT_STREQ(bad.GetErrorMessage(0), "LkupItem Abbrv property required");
}

TEST(CRLkupList, BoundToACombo)
{
    CRLkupList list;
    list.Add("P1", "Paint");
    list.Add("P2", "Plaster");
    list.Add("ST", nullptr);
    vt::testing::Combo combo(CBS_SORT);
    // FillCombo must clear the box first, or there would be four entries.
    combo.AddString("stale");
    list.FillCombo(&combo);
    ASSERT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.Text(0), "P1 - Paint");
    EXPECT_EQ(combo.Text(2), "ST - ST");

    // The old text shows that a query without a selection empties the target as well as returning
    // 0.
    CString abbrv = "stale";
    EXPECT_EQ(list.GetComboSel(&combo), -1) << "nothing selected";
    EXPECT_EQ(list.GetComboSelAbbrv(&combo, abbrv), 0);
    EXPECT_STREQ(abbrv, "");

    EXPECT_EQ(list.SelectComboAbbrv(&combo, "P2"), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(list.GetComboSel(&combo), 1);
    EXPECT_EQ(list.GetComboSelAbbrv(&combo, abbrv), 1);
    EXPECT_STREQ(abbrv, "P2");

    EXPECT_EQ(list.SelectComboAbbrv(&combo, "p2"), 0) << "abbreviations compare with case";
    // The list has indexes 0 to 2; a refused index returns 0 and must not clear the present
    // selection.
    EXPECT_EQ(list.SelectComboIndex(&combo, 7), 0);
    EXPECT_EQ(list.SelectComboIndex(&combo, -1), 0);
    EXPECT_EQ(combo.GetCurSel(), 1) << "selection unchanged";
    EXPECT_EQ(list.SelectComboIndex(&combo, 2), 1);
    EXPECT_EQ(combo.Text(combo.GetCurSel()), "ST - ST");

    // An entry whose data is no index of the list (5 of 3 items) counts as no selection.
    combo.SetItemData(combo.GetCurSel(), 5);
    EXPECT_EQ(list.GetComboSel(&combo), -1);
    EXPECT_EQ(list.GetComboSelAbbrv(&combo, abbrv), 0);
}
