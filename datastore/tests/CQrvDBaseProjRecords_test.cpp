// CQrvDBaseProjRecords_test.cpp: projects, drawings, the menu tree and the project export in
// the project database: key order and filters, the drawing delete cascade, menu trees stored
// from the catalogue and loaded with their counts, and locked walks that let go of their
// records.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "foundation/CRStrmOut.h"
#include "portal/CQrvMemNode.h"
#include "testing/Guard.h"
#include "testing/ChildProcess.h"

namespace {

using vt::testing::ProjDBaseFixture;

// Each helper stores one record through the database's own Put call. An ASSERT inside a helper
// ends that helper only, not the test that called it, so a failed Put is reported while the test
// runs on.
class ProjRecords : public vt::testing::ProjDBaseFixture {
protected:
    CQrvDBaseProj* db = nullptr;
    void SetUp() override
    {
        // The base fixture has to be set up before OpenNew can make the database the tests use.
        ProjDBaseFixture::SetUp();
        db = OpenNew();
    }
    // The defaults make an active project of system "S"; ProjListFill compares that system when it
    // is given a source project.
    void Proj(const char* id, const char* num, const char* name, BOOL inactive = FALSE, const char* sys = "S")
    {
        CQrvProjInfo p;
        p.ProjDBID = id;
        p.ProjNum = num;
        p.ProjName = name;
        p.Inactive = inactive;
        p.ActvSys = sys;
        ASSERT_TRUE(db->ProjPut(&p));
    }
    void Dwg(const char* id, const char* path)
    {
        CQrvDwgInfo d;
        d.DwgDBID = id;
        d.Pathname = path;
        ASSERT_TRUE(db->DwgPut(&d));
    }
    // The origin is what the drawing delete looks at later: a page made for an entity assignment
    // may go with its last assignment, a page made by hand may not.
    void Page(const char* id, int origin)
    {
        CQrvSheetPage p;
        p.PageDBIDSet(id);
        p.Create = origin;
        ASSERT_TRUE(db->PagePut(&p));
    }
    void Asn(const char* dwg, const char* ent, const char* page)
    {
        CQrvEntityAsn a;
        a.DwgDBID = dwg;
        a.EntInstID = ent;
        a.PageSet(page);
        ASSERT_TRUE(db->EntityAsnPut(&a));
    }
    // The menu ID gives the place in the tree: "4-0-1" is child 1 of child 0 of root "4". No
    // parent record is checked or made here, so a test can leave gaps on purpose.
    void Node(const char* menuId, const char* sheetId, BOOL end = FALSE, int issues = 0, int pages = 0, int reqd = 0)
    {
        CQrvMenuNode n;
        n.MenuDBID = menuId;
        n.SheetID = sheetId;
        n.MenuText = sheetId;
        n.EndNode = end;
        n.IssueTotal = issues;
        n.PageTotal = pages;
        n.ReqdCnt = reqd;
        ASSERT_TRUE(db->MenuNodePut(&n));
    }
    // Whether a second process can take the lock of a record of a table (nobody holds it).
    bool OtherProcessLocks(int table, const char* key)
    {
        std::string k = key;
        // The table and key are captured by value for use in the child process. The child ends
        // with 0 only when the database opened and the locking read succeeded; 3 means that one of
        // the two failed.
        vt::testing::ChildProcess child([table, k](vt::testing::ChildProcess&) {
            // The read runs on a thread of its own because it waits for the lock by itself; the
            // future lets the child put a bound on that wait.
            auto done = std::async(std::launch::async, [table, k] {
                CQrvDBaseProj* d = ProjDBaseGet();
                CString payload;
                return d->IsOpen() && d->TblGet(table)->Read(k.c_str(), &payload, 0, TRUE);
            });
            // A record nobody holds is read however long the machine takes; the bound is a guard
            // against a lock that is wrongly held (the read would wait for it for good).
            if (done.wait_for(std::chrono::seconds(vt::testing::GuardSeconds())) != std::future_status::ready)
                return 9; // still waiting on the lock
            return done.get() ? 0 : 3;
        });
        return child.Wait() == 0;
    }
};

TEST_F(ProjRecords, ProjectsComeInKeyOrderWithTheInactiveFilter)
{
    // The projects are stored out of order, and one has a two-digit ID, to show that the list
    // follows the keys as text: "1", "10", "2".
    Proj("2", "P-2", "Two");
    Proj("10", "P-10", "Ten", TRUE);
    Proj("1", "P-1", "One");
    auto names = [&](BOOL inactive) {
        CQrvProjInfoArray list;
        db->ProjListGet(inactive, list);
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            out.push_back(list[i]->ProjDBID.str() + ":" + list[i]->ProjName.str());
        ProjInfoArrayFree(list);
        return out;
    };
    // TRUE lists the inactive projects as well; FALSE leaves out project 10, the only inactive
    // one.
    EXPECT_EQ((std::vector<std::string>{"1:One", "10:Ten", "2:Two"}), names(TRUE));
    EXPECT_EQ((std::vector<std::string>{"1:One", "2:Two"}), names(FALSE));
    EXPECT_TRUE(db->ProjAny());

    // The number must match whole and in the same case: "P-" is only a prefix and "p-1" differs in
    // case, so both miss. On a miss the name passed in stays as it was, here "-".
    struct Case {
        const char* num;
        BOOL found;
        const char* name;
    } cases[] = {{"P-10", TRUE, "Ten"}, {"P-1", TRUE, "One"}, {"p-1", FALSE, "-"}, {"P-", FALSE, "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        CString name = "-";
        EXPECT_EQ(c.found, db->ProjFindByNum(c.num, &name));
        EXPECT_EQ(c.name, name.str());
    }

    // A new project has used no sub-IDs, so a request for 3 hands out 1 to 3: the call answers the
    // first, and the stored LastSubID becomes 3, the last one taken.
    int first = 0;
    ASSERT_TRUE(db->ProjSubIDsAlloc("2", 3, first));
    EXPECT_EQ(1, first);
    CQrvProjInfo again;
    ASSERT_TRUE(db->ProjGet("2", &again));
    EXPECT_EQ(3, again.LastSubID);
    EXPECT_FALSE(db->ProjGet("3", &again));
}

TEST_F(ProjRecords, TheProjectListForASourceProjectKeepsItsSystemAndLeavesItOut)
{
    Proj("1", "P-1", "One", FALSE, "S");
    Proj("2", "P-2", "Two", TRUE, "S");
    Proj("3", "P-3", "Three", FALSE, "T");
    Proj("10", "P-10", "Ten", FALSE, "S");
    // Stands in for a list box or combo box: ProjListFill is compiled against these three calls
    // and needs no window.
    struct FakeList {
        std::vector<std::pair<std::string, intptr_t>> items;
        int resets = 0;
        void ResetContent() { items.clear(), ++resets; }
        int AddString(const char* s) { items.push_back({s, 0}); return static_cast<int>(items.size()) - 1; }
        void SetItemData(int i, intptr_t d) { items[static_cast<size_t>(i)].second = d; }
    } list, combo;
    // The old entry shows that the list is emptied before it is filled.
    list.items.push_back({"old", 0});
    db->ProjListFill(&list, &combo, static_cast<CQrvProjInfo*>(nullptr));
    using Items = std::vector<std::pair<std::string, intptr_t>>;
    // Without a source project all four come in key order, the inactive one too. The item data is
    // the project ID as a number, so "10" is kept as 10.
    EXPECT_EQ((Items{{"One", 1}, {"Ten", 10}, {"Two", 2}, {"Three", 3}}), list.items);
    EXPECT_EQ(list.items, combo.items);
    CQrvProjInfo source;
    ASSERT_TRUE(db->ProjGet("1", &source));
    // The null list needs the cast so that its type can be deduced, and it is skipped. The source
    // is project 1 of system "S": project 3 drops out for its system "T" and project 1 for being
    // the source.
    db->ProjListFill(&list, static_cast<FakeList*>(nullptr), &source);
    EXPECT_EQ((Items{{"Ten", 10}, {"Two", 2}}), list.items);
}

// Deleting drawing 5-3 takes its assignments and the pages made for them alone, and nothing
// of drawing 5-30.
TEST_F(ProjRecords, DeletingADrawingTakesItsAssignmentsAndThePagesMadeForThemAlone)
{
    Dwg("5-3", "Z:\\jobs\\a.dwg");
    Dwg("5-30", "Z:\\jobs\\b.dwg");
    Page("5-1-1", QRV_PAGE_ENTASN);  // only 5-3's entities: goes
    Page("5-1-2", QRV_PAGE_ENTASN);  // also 5-4's: stays
    Page("5-1-3", QRV_PAGE_MANUAL);  // made by hand: stays
    Page("5-1-4", QRV_PAGE_ENTASN);  // only 5-30's: stays
    Asn("5-3", "A", "5-1-1");
    Asn("5-3", "B", "5-1-2");
    Asn("5-4", "C", "5-1-2");
    Asn("5-3", "D", "5-1-3");
    Asn("5-30", "E", "5-1-4");
    ASSERT_TRUE(db->DwgDelete("5", "5-3"));
    // "5-30" begins with "5-3", so a delete that matched the bare prefix would have taken it too.
    EXPECT_EQ((std::vector<std::string>{"5-30"}), Keys(db->TblGet(CQrvDBaseProj::TBL_DRAWING)));
    // Only 5-1-1 goes. Page 5-1-2 is still assigned through drawing 5-4, 5-1-3 was made by hand
    // although it lost its only assignment, and 5-1-4 never belonged to the deleted drawing.
    EXPECT_EQ((std::vector<std::string>{"5-1-2", "5-1-3", "5-1-4"}), Keys(db->TblGet(CQrvDBaseProj::TBL_PAGE)));
    EXPECT_EQ((std::vector<std::string>{"5-30-E", "5-4-C"}), Keys(db->TblGet(CQrvDBaseProj::TBL_ENTITYASN)));
    CQrvDwgInfo kept;
    ASSERT_TRUE(db->DwgGet("5-30", &kept));
    EXPECT_EQ("Z:\\jobs\\b.dwg", kept.Pathname.str());
    CString key2;
    // The drawing's second key is the project ID and the file name without its folder:
    // "Z:\jobs\b.dwg" in project 5 gives "5-b.dwg".
    db->TblGet(CQrvDBaseProj::TBL_DRAWING)->KeyFieldGet(1, key2);
    EXPECT_EQ("5-b.dwg", key2.str());
}

TEST_F(ProjRecords, AMenuTreeLoadsUpToAGapAndCountsReachEveryAncestor)
{
    // Children are looked for by number from 0 until one is missing. There is no "4-0-2", so
    // "4-0-3" is not reached, and root "40" is not part of tree "4" although its key begins with
    // the same digit.
    Node("4", "root");
    Node("4-0", "div-a");
    Node("4-0-0", "D1", TRUE, 2, 5, 1);
    Node("4-0-1", "D2", TRUE, 1, 3, 0);
    Node("4-0-3", "D4", TRUE, 7, 7, 7);  // behind a gap: not loaded
    Node("4-1", "D9", TRUE, 0, 1, 0);
    Node("40", "other");
    CMapStringToPtr sheets, products;
    // The caller owns the tree that MenuTreeLoad answers.
    std::unique_ptr<CQrvMenuNode> root(db->MenuTreeLoad("4", nullptr, sheets, products));
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(2, root->Children.GetSize());
    CQrvMenuNode* divA = root->Children[0];
    EXPECT_EQ(2, divA->Children.GetSize());
    EXPECT_EQ(1, divA->Level);
    EXPECT_EQ(2, divA->Children[1]->Level);
    EXPECT_EQ(1, divA->Children[1]->Index);
    // A node's counts are the sums of what lies below it: div-a has 2 + 1 issues and 5 + 3 pages.
    // The root adds the one page of D9 to reach 9, and the 7s of D4 show up nowhere.
    EXPECT_EQ(3, divA->IssueCnt);
    EXPECT_EQ(8, divA->PageCnt);
    EXPECT_EQ(1, divA->ReqdCnt);
    EXPECT_EQ(3, root->IssueCnt);
    EXPECT_EQ(9, root->PageCnt);
    EXPECT_EQ(1, root->ReqdCnt);
    // The map gets every loaded node by SheetID, not only the end nodes: root, div-a, D1, D2 and
    // D9.
    EXPECT_EQ(5, sheets.GetCount());
    void* found = nullptr;
    EXPECT_FALSE(sheets.Lookup("D4", found));
    // With no root record there is no tree, and the answer is null.
    EXPECT_EQ(nullptr, db->MenuTreeLoad("5", nullptr, sheets, products));

    EXPECT_TRUE(db->MenuNodeCountsAdd("4", "D1", 1, 2));
    EXPECT_FALSE(db->MenuNodeCountsAdd("4", "D", 1, 2)) << "the SheetID must be equal, not a prefix";
    CMapStringToPtr s2, p2;
    std::unique_ptr<CQrvMenuNode> again(db->MenuTreeLoad("4", nullptr, s2, p2));
    // The counts were added to the stored record, so a fresh load shows them: 2 + 1 issues and 5 +
    // 2 pages.
    EXPECT_EQ(3, again->Children[0]->Children[0]->IssueTotal);
    EXPECT_EQ(7, again->Children[0]->Children[0]->PageTotal);
    // Adding the counts must not leave the changed record locked.
    EXPECT_TRUE(OtherProcessLocks(CQrvDBaseProj::TBL_MENUTREE, "4-0-0"));
}

TEST_F(ProjRecords, AMenuTreeIsStoredFromTheCatalogueWithNumberedChildren)
{
    auto node = [](const char* id, const char* name, BOOL end) {
        auto* n = new CQrvMemNode;
        n->id = id;
        n->name = name;
        n->hasPropList = end;
        return n;
    };
    std::unique_ptr<CQrvMemNode> top(node("sys", "Top", FALSE));
    // Children do not hang on a node directly but in a container of kind QRVMEM_CHILDREN, so each
    // node with children gets one first.
    auto* kids = new CQrvMemCont(QRVMEM_CHILDREN);
    top->AddChild(kids);
    CQrvMemNode* div = node("div", "Openings", FALSE);
    kids->AddChild(div);
    kids->AddChild(node("hw", "Hardware", TRUE));
    auto* divKids = new CQrvMemCont(QRVMEM_CHILDREN);
    div->AddChild(divKids);
    divKids->AddChild(node("doors", "Doors", TRUE));
    db->MenuTreeStore("6", "6", top.get(), 0);
    // The catalogue's own IDs do not become keys. Each child takes its parent's key and its
    // position from 0: Openings is "6-0", Hardware "6-1", and Doors, inside Openings, "6-0-0".
    EXPECT_EQ((std::vector<std::string>{"6", "6-0", "6-0-0", "6-1"}), Keys(db->TblGet(CQrvDBaseProj::TBL_MENUTREE)));
    CMapStringToPtr sheets, products;
    std::unique_ptr<CQrvMenuNode> root(db->MenuTreeLoad("6", nullptr, sheets, products));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("Doors", root->Children[0]->Children[0]->MenuText.str());
    // A catalogue node with a property list is stored as an end node.
    EXPECT_TRUE(root->Children[1]->EndNode);
    db->MenuTreeDelete("6");
    EXPECT_TRUE(Keys(db->TblGet(CQrvDBaseProj::TBL_MENUTREE)).empty());
}

// After a locked walk (the drawing list, an export) another program can lock the records at
// once.
TEST_F(ProjRecords, LockedWalksLetGoOfTheirRecords)
{
    Dwg("5-1", "Z:\\a.dwg");
    Dwg("5-2", "Z:\\b.dwg");
    Asn("5-1", "A", "5-1-1");
    Node("5", "root");
    CQrvDwgInfoArray dwgs;
    db->DwgListGet("5", dwgs);
    EXPECT_EQ(2, dwgs.GetSize());
    DwgInfoArrayFree(dwgs);
    // Drawing 5-2 is the last one of the walk, the record that would still be held if the walk
    // ended without letting go.
    EXPECT_TRUE(OtherProcessLocks(CQrvDBaseProj::TBL_DRAWING, "5-2"));

    CRStrmStrOut out;
    db->DwgExport("5", out, "Dwg");
    db->MenuRootExport("5", out, "Root");
    db->MenuTreeExport("5", out, "Menu");
    db->EntityAsnExport("5", out, "Asn");
    db->SheetExport("5", out, "Sheet");
    db->PageExport("5", out, "Page");
    std::string text = out.GetText();
    for (const char* obj : {"Dwg{", "Root{", "Asn{"})
        EXPECT_NE(std::string::npos, text.find(obj)) << text;
    // The tree export leaves the root to MenuRootExport. Root "5" has no children here, so no
    // "Menu" object may appear.
    EXPECT_EQ(std::string::npos, text.find("Menu{")) << text;
    EXPECT_TRUE(OtherProcessLocks(CQrvDBaseProj::TBL_DRAWING, "5-2"));
    EXPECT_TRUE(OtherProcessLocks(CQrvDBaseProj::TBL_MENUTREE, "5"));
}

// With no database (the dialog was cancelled) the record operations find nothing, list
// nothing and write nothing.
TEST_F(ProjDBaseFixture, WithoutADatabaseTheRecordOperationsAreHarmless)
{
    // The cancel has to be in place before ProjDBaseGet, which asks for a file when it has none to
    // open.
    ui.cancelFileDialog("Open/Create a project information file");
    CQrvDBaseProj* db = ProjDBaseGet();
    ASSERT_FALSE(db->IsOpen());
    CQrvProjInfo proj;
    proj.ProjDBID = "1";
    EXPECT_FALSE(db->ProjGet("1", &proj));
    EXPECT_FALSE(db->ProjPut(&proj));
    EXPECT_FALSE(db->ProjFindByNum("", nullptr));
    CQrvProjInfoArray projects;
    db->ProjListGet(TRUE, projects);
    CQrvDwgInfoArray dwgs;
    db->DwgListGet("1", dwgs);
    EXPECT_EQ(0, projects.GetSize() + dwgs.GetSize());
    CQrvDwgInfo dwg;
    EXPECT_FALSE(db->DwgGet("1-1", &dwg));
    EXPECT_FALSE(db->DwgPut(&dwg));
    // The delete answers TRUE even here, unlike the writes around it: there is nothing left to
    // remove.
    EXPECT_TRUE(db->DwgDelete("1", "1-1"));
    CMapStringToPtr sheets, products;
    EXPECT_EQ(nullptr, db->MenuTreeLoad("1", nullptr, sheets, products));
    EXPECT_FALSE(db->MenuNodeCountsAdd("1", "D1", 1, 1));
    EXPECT_EQ(nullptr, db->SheetGet("1", "D1"));
    CString id = "x";
    EXPECT_FALSE(db->PageDBIDNew("1", "D1", id));
    EXPECT_FALSE(db->PageDltSet("1-1-1", 1));
    // No cursor is made when there is nothing to walk, so the caller's pointer stays null.
    CQrvDCursor* cursor = nullptr;
    EXPECT_EQ(nullptr, db->SheetPageNext("1-1", cursor));
    EXPECT_EQ(nullptr, cursor);
    CQrvSheet sheet;
    sheet.SheetDBID = "1-1";
    db->SheetPagesLoad(&sheet);
    EXPECT_EQ(0, sheet.PageCount());
    CQrvEntityAsn asn;
    EXPECT_FALSE(db->EntityAsnPut(&asn));
    EXPECT_FALSE(db->EntityAsnDelete(&asn));
    EXPECT_FALSE(db->EntityAsnExists("1-1", "A"));
    CQrvEntityAsnArray found;
    db->EntityAsnFind("1-1", "", "", found);
    EXPECT_EQ(0, found.GetSize());
    // This call has no result to check; it only has to return without a fault.
    db->EntityAsnPageMove("1-1", "1-1-2", "1-1-1");
    CRStrmStrOut out;
    db->DwgExport("1", out, "Dwg");
    db->MenuRootExport("1", out, "Root");
    db->PageExport("1", out, "Page");
    // Not even an empty object is written, so the exports leave the stream at length 0.
    EXPECT_EQ(0, out.GetLength());
}

} // namespace
