// CQrvSheetPageLists_test.cpp: a page's values by id, its name by number, and its drawing and
// assignment lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvSheetPage.h"

namespace {

TEST(CQrvSheetPageLists, ValuesByIdAndIssueCount)
{
    CQrvSheetPage page;
    page.PropValGetAdd("a", TRUE)->Value = "one";
    page.PropValGetAdd("b", TRUE)->IssueFlag = TRUE;
    page.PropValGetAdd("c", TRUE)->IssueFlag = TRUE;
    EXPECT_EQ("one", page.ValueGet("a").str());
    EXPECT_EQ("", page.ValueGet("absent").str());
    // This also shows that the ValueGet above returned an empty text without creating an entry.
    EXPECT_EQ(nullptr, page.PropValGet("absent"));
    EXPECT_EQ(2, page.IssueCntGet());
}

TEST(CQrvSheetPageLists, APageWithoutANameValueIsNamedByItsNumber)
{
    // Names are padded to two characters, so 7 gives 07 while -5 already fills both. The smallest
    // int is written as a subtraction because 2147483648 does not fit an int, and its name needs
    // eleven characters.
    struct Case {
        int page;
        const char* name;
    } cases[] = {{0, "00"}, {7, "07"}, {42, "42"}, {123, "123"}, {-5, "-5"}, {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CQrvSheetPage page;
        page.Page = c.page;
        CString name("stale");
        page.PageNameGet(nullptr, name);
        EXPECT_EQ(c.name, name.str());
    }
}

TEST(CQrvSheetPageLists, TheDrawingListFollowsTheAssignments)
{
    auto asn = [](const char* dwg, const char* ent) {
        CQrvEntityAsn a;
        a.DwgDBID = dwg;
        a.EntInstID = ent;
        return a;
    };
    auto drawings = [](const CQrvSheetPage& p) {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < p.Drawings.GetSize(); ++i)
            out.push_back(p.Drawings[i].str());
        return out;
    };
    CQrvSheetPage page;
    CQrvEntityAsn a1 = asn("5-1", "A"), a2 = asn("5-1", "B"), b1 = asn("5-2", "C");
    // The result tells whether the drawing is new to the page, not whether the assignment was
    // added: a2 is stored too but shares 5-1 with a1.
    EXPECT_TRUE(page.EntityAsnAdd(&a1));
    EXPECT_FALSE(page.EntityAsnAdd(&a2));
    EXPECT_TRUE(page.EntityAsnAdd(&b1));
    // Emptying the list first forces the rebuild to work from the assignments alone, naming each
    // drawing once.
    page.Drawings.RemoveAll();
    page.DwgListRebuild();
    EXPECT_EQ((std::vector<std::string>{"5-1", "5-2"}), drawings(page));

    EXPECT_EQ(1, page.EntityAsnRemove(&b1));
    EXPECT_EQ((std::vector<std::string>{"5-1"}), drawings(page)) << "the last assignment of 5-2 took its id";
    EXPECT_EQ(0, page.EntityAsnRemoveIds("5-2", "C"));

    page.DwgAdd("5-9");
    // DwgRemove returns the number of assignments removed. At zero it leaves even the drawing's
    // own entry in place.
    EXPECT_EQ(0, page.DwgRemove("5-9")) << "no assignments: nothing changes";
    EXPECT_EQ((std::vector<std::string>{"5-1", "5-9"}), drawings(page));
    CQrvEntityAsnArray mine;
    EXPECT_EQ(2, page.EntityAsnListForDwg(mine, "5-1"));
    // The array holds copies, so freeing it leaves the page's two assignments for DwgRemove to
    // take out next.
    EntityAsnArrayFree(mine);
    EXPECT_EQ(2, page.DwgRemove("5-1"));
    EXPECT_EQ((std::vector<std::string>{"5-9"}), drawings(page));
    EXPECT_EQ(0, page.EntityAsns.GetSize());
}

} // namespace
