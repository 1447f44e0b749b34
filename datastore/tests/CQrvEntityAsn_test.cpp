// CQrvEntityAsn_test.cpp: entity assignments: exact text, reading, PageSet, IsSame and the
// array functions.
#include "datastore/CQrvEntityAsn.h"

#include <gtest/gtest.h>

#include <string>

#include "datastore/tests/RecordText.h"

namespace {

// Builds an assignment on the heap; the arrays that receive it are released with
// EntityAsnArrayFree. PageSet fills both the page id and the page number taken from it.
CQrvEntityAsn* Asn(const char* dwg, const char* ent, const char* page, const char* map = "M")
{
    auto* a = new CQrvEntityAsn;
    a->DwgDBID = dwg;
    a->EntInstID = ent;
    a->PageSet(page);
    a->EntMapID = map;
    return a;
}

// Lists drawing, entity and page of each element in array order. The map id is left out on purpose
// of comparison: "1-1/E1/1-2-1" looks the same whichever mapping it came from.
std::string Names(const CQrvEntityAsnArray& arr)
{
    std::string out;
    for (INT_PTR i = 0; i < arr.GetSize(); ++i)
        out += (i ? " " : "") + arr.GetAt(i)->DwgDBID.str() + "/" + arr.GetAt(i)->EntInstID.str() + "/" +
               arr.GetAt(i)->PageDBID.str();
    return out;
}

TEST(CQrvEntityAsn, WritesAllKeywordsAndReadsBack)
{
    EXPECT_EQ(TextOf(CQrvEntityAsn()), "Page(0) DwgDBID(\"\") EntInstID(\"\") EntMapID(\"\") PageDBID(\"\") SheetID(\"\") ");
    CQrvEntityAsn a;
    a.PageSet("5-2-3");
    a.DwgDBID = "5-1";
    a.EntInstID = "2F4";
    a.EntMapID = "Door";
    a.SheetID = "SN9";
    const std::string text = TextOf(a);
    EXPECT_EQ(text, "Page(3) DwgDBID(\"5-1\") EntInstID(\"2F4\") EntMapID(\"Door\") PageDBID(\"5-2-3\") SheetID(\"SN9\") ");
    CQrvEntityAsn back;
    // Unknown names are skipped along with their contents, so the Page(9) nested in Obj does not
    // reach the record.
    EXPECT_EQ(ReadFrom(back, "Junk(1) Obj{ Page(9) } " + text), 0);
    EXPECT_EQ(TextOf(back), text);
}

TEST(CQrvEntityAsn, PageSet)
{
    // The page number is read from the digits after the last hyphen: "5-2-12ab" gives 12, while
    // "5-2-" and "5-2-x1" give 0. An id without a hyphen leaves the number as it was.
    struct Case {
        const char* id;
        int wantPage;
    } cases[] = {
        {"5-2-3", 3}, {"5-2-30", 30}, {"5-2-", 0}, {"nohyphen", 77}, {"5-2-x1", 0}, {"5-2-12ab", 12}, {"", 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvEntityAsn a;
        // None of the ids contains 77, so finding it afterwards proves that PageSet did not touch
        // the number.
        a.Page = 77;
        a.PageSet(c.id);
        EXPECT_EQ(a.Page, c.wantPage);
        EXPECT_STREQ(a.PageDBID, c.id);
    }
}

TEST(CQrvEntityAsn, IsSameIgnoresMapPageAndSheet)
{
    CQrvEntityAsn a, b;
    a.DwgDBID = b.DwgDBID = "1-1";
    a.EntInstID = b.EntInstID = "A1";
    // Set directly and not through PageSet, so that Page can differ between two records with the
    // same page id.
    a.PageDBID = b.PageDBID = "1-2-1";
    a.EntMapID = "x";
    b.EntMapID = "y";
    a.Page = 1;
    b.SheetID = "S";
    EXPECT_TRUE(a.IsSame(b));
    b.EntInstID = "a1";
    EXPECT_FALSE(a.IsSame(b)) << "case-sensitive";
}

TEST(CQrvEntityAsn, Subtract)
{
    // The elements of a are taken out of b, and a itself stays unchanged. One element of a removes
    // at most one equal element of b. If the first elements belong to different drawings, b is
    // left whole, even where a later element of a would match.
    struct Case {
        const char* id;
        const char* a[3][3];
        const char* b[4][3];
        const char* rest;
    } cases[] = {
        {"removes matches", {{"1-1", "E1", "1-2-1"}, {"1-1", "E2", "1-2-1"}},
         {{"1-1", "E2", "1-2-1"}, {"1-1", "E1", "1-2-1"}, {"1-1", "E3", "1-2-1"}}, "1-1/E3/1-2-1"},
        {"first drawings differ", {{"1-2", "E1", "1-2-1"}, {"1-1", "E1", "1-2-1"}},
         {{"1-1", "E1", "1-2-1"}}, "1-1/E1/1-2-1"},
        {"a duplicate loses one copy", {{"1-1", "E1", "1-2-1"}},
         {{"1-1", "E1", "1-2-1"}, {"1-1", "E1", "1-2-1"}}, "1-1/E1/1-2-1"},
        {"empty a", {}, {{"1-1", "E1", "1-2-1"}}, "1-1/E1/1-2-1"},
        {"empty b", {{"1-1", "E1", "1-2-1"}}, {}, ""},
        {"other page stays", {{"1-1", "E1", "1-2-1"}}, {{"1-1", "E1", "1-2-2"}}, "1-1/E1/1-2-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvEntityAsnArray a, b;
        // Rows not filled in a case are null pointers, and the check of r[0] skips them.
        for (const auto& r : c.a)
            if (r[0])
                a.Add(Asn(r[0], r[1], r[2]));
        // The elements of b get another map id than those of a, so each removal also shows that
        // the mapping plays no part in the match.
        for (const auto& r : c.b)
            if (r[0])
                b.Add(Asn(r[0], r[1], r[2], "other"));
        const INT_PTR aCount = a.GetSize();
        EntityAsnArraySubtract(a, b);
        EXPECT_EQ(Names(b), c.rest);
        EXPECT_EQ(a.GetSize(), aCount);
        EntityAsnArrayFree(a);
        EntityAsnArrayFree(b);
    }
    CQrvEntityAsnArray self;
    self.Add(Asn("1-1", "E1", "1-2-1"));
    self.Add(Asn("1-1", "E2", "1-2-1"));
    // Both parameters are the same array here, so elements disappear from the list that is also
    // being searched.
    EntityAsnArraySubtract(self, self);
    EXPECT_TRUE(self.IsEmpty()) << "an array subtracted from itself is emptied";
}

TEST(CQrvEntityAsn, ArrayCopy)
{
    CQrvEntityAsnArray source, target;
    source.Add(Asn("1-1", "E1", "1-2-1"));
    source.Add(Asn("1-1", "E2", "1-2-4"));
    // An element that must be gone after the copy, since copying replaces the contents and does
    // not append.
    target.Add(Asn("9-9", "X", "9-9-9"));
    EntityAsnArrayCopy(target, source);
    EXPECT_EQ(Names(target), Names(source));
    EXPECT_NE(target.GetAt(0), source.GetAt(0));
    // The page number is carried over too: PageSet had taken 4 from "1-2-4".
    EXPECT_EQ(target.GetAt(1)->Page, 4);
    // Emptying the target before reading the source would lose both elements in this call.
    EntityAsnArrayCopy(target, target);
    EXPECT_EQ(target.GetSize(), 2);
    // The copy made new elements, so each array has to be freed on its own.
    EntityAsnArrayFree(source);
    EntityAsnArrayFree(target);
}

} // namespace
