// CQrvProjectMenu_test.cpp: the project's menu tree: loaded from the database or downloaded,
// reloaded with its log, recounted, counted while not loaded, and looked up.
#include "coordination/CQrvProject.h"

#include <gtest/gtest.h>

#include <memory>

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMap.h"
#include "foundation/CRLogSet.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::SysTree;

class Menu : public CoordFixture {
protected:
    // Gives the worksheet n live pages.
    void Pages(CQrvProject* p, const char* sheetID, int n)
    {
        // The worksheet must have been made with MakeSheet before this, since the result of
        // GetSheet is used unchecked.
        for (int i = 0; i < n; ++i)
            p->GetSheet(sheetID)->PageNew(QRV_PAGE_MANUAL);
    }
};

// A log whose CanContinue answer is chosen.
class TestLog : public CRLogSet {
public:
    // The reload asks this to learn whether to go on; setting the member to 0 before the call
    // stops it after the download.
    int CanContinue() override { return go; }
    int go = 1;
};

// Copies the lines into strings, so that a whole log can be compared with a list in one step.
std::vector<std::string> Texts(CRLogSet& log)
{
    std::vector<std::string> out;
    for (int i = 0; i < log.GetCount(); ++i)
        out.push_back(log.GetAt(i));
    return out;
}

// Three stages: a cancelled download, a successful one that is stored and counted, and a load from
// the database after the project was unloaded. The counts in the last stage show that the recount
// was stored too.
TEST_F(Menu, LoadFromTheDatabaseElseDownloadStoreAndRecount)
{
    PortalDiscovered();
    CQrvProject* p = MakeProject();
    const CString id = p->GetProjDBID();
    MakeSheet(p, "N-DOORS", "Doors");
    Pages(p, "N-DOORS", 2);
    CancelProgress();
    EXPECT_EQ(nullptr, p->LoadMenuTree()) << "a cancelled download leaves no tree";
    CloseWhenFailed();
    CQrvMenuNode* root = p->LoadMenuTree();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(id, root->MenuDBID);
    CQrvMenuNode* doors = p->FindMenuNode("N-DOORS");
    ASSERT_NE(nullptr, doors);
    EXPECT_EQ(2, doors->PageCnt) << "recounted from the loaded worksheet";
    EXPECT_EQ(2, root->PageCnt);
    // A second call gives the tree already in memory.
    EXPECT_EQ(root, p->LoadMenuTree());

    // Loaded from the database next time, without a download (no dialog) and without a recount.
    ProjMgrGet()->UnloadProject(id);
    // Unloading ends the life of the old project and its tree, so both pointers are fetched again
    // before use.
    p = ProjMgrGet()->GetProject(id);
    root = p->LoadMenuTree();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(2, p->FindMenuNode("N-DOORS")->PageTotal) << "the counts stored by the recount";
}

// The worksheets give 3 and 4, which makes 7 for D1. W3 keeps its 5, so the root gets 7 + 5 = 12.
TEST_F(Menu, RecountSumsChildren)
{
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    MakeSheet(p, "W2", "Windows");
    Pages(p, "W1", 3);
    Pages(p, "W2", 4);
    CQrvMenuNode* root = MakeTree(p);
    CQrvMenuNode* w3 = p->FindMenuNode("W3");
    w3->PageCnt = 5; // stored with 5, worksheet not loaded: kept
    p->RecountMenuTree(root);
    CQrvMenuNode* d1 = p->FindMenuNode("W1")->Parent;
    EXPECT_EQ(3, p->FindMenuNode("W1")->PageCnt);
    EXPECT_EQ(4, p->FindMenuNode("W2")->PageCnt);
    EXPECT_EQ(7, d1->PageCnt);
    EXPECT_EQ(5, w3->PageCnt);
    EXPECT_EQ(12, root->PageCnt);
    // Counted once per loaded tree.
    Pages(p, "W2", 1);
    // W2 has five pages by now, but the tree was counted already and still shows 4.
    p->RecountMenuTree(root);
    EXPECT_EQ(4, p->FindMenuNode("W2")->PageCnt);
}

TEST_F(Menu, AddMenuCountsWithoutATree)
{
    CQrvProject* p = MakeProject();
    const CString id = p->GetProjDBID();
    CQrvMemNode* tree = SysTree();
    ProjDBaseGet()->MenuTreeStore(id, id, tree, 0);
    // The tree has been written to the database and is no longer needed; what is read back later
    // comes from there.
    tree->DeleteDocument();
    p->AddMenuCounts("W1", 2, 3);
    p->AddLiveCounts("W1", 2, 3);
    EXPECT_EQ(nullptr, p->MenuRoot()) << "nothing loaded in memory";
    // The first load after the counts were added, so the totals checked below have come through
    // the database.
    CQrvMenuNode* w1 = p->LoadMenuTree() ? p->FindMenuNode("W1") : nullptr;
    ASSERT_NE(nullptr, w1);
    EXPECT_EQ(2, w1->IssueTotal);
    EXPECT_EQ(3, w1->PageTotal);
    // The stored total goes from 3 to 4 while PageCnt stays at 3, which tells the two kinds of
    // count apart.
    p->AddMenuCounts("W1", 1, 1);
    p->SetMenuReqdCnt("W1", 4);
    EXPECT_EQ(4, w1->Parent->ReqdCnt);
    EXPECT_EQ(4, w1->PageTotal);
    EXPECT_EQ(3, w1->PageCnt) << "live counts only by AddLiveCounts";
}

TEST_F(Menu, LookUps)
{
    CQrvProject* p = MakeProject();
    CQrvMenuNode* root = MakeTree(p);
    CQrvEntMapWks wks;
    wks.WksID = "W1";
    wks.ProdType = "WIN";
    // The mapping names W1 by id and WIN by product type, and the product type wins. Once the type
    // is unknown the id decides, and with both unknown the result is null.
    EXPECT_EQ(p->FindMenuNode("W2"), p->FindMenuNodeFor(&wks)) << "product type first";
    wks.ProdType = "NONE";
    EXPECT_EQ(p->FindMenuNode("W1"), p->FindMenuNodeFor(&wks));
    wks.WksID = "W9";
    EXPECT_EQ(nullptr, p->FindMenuNodeFor(&wks));

    CTypedPtrArray<CPtrArray, CQrvMenuNode*> path;
    p->GetMenuPath("W3", path);
    ASSERT_EQ(3, path.GetSize());
    EXPECT_EQ(root, path[0]);
    EXPECT_EQ("D2", path[1]->SheetID.str());
    EXPECT_EQ("W3", path[2]->SheetID.str());
    // An unknown worksheet leaves the array as the call before filled it, so a caller cannot take
    // a filled path as proof of a match.
    p->GetMenuPath("W9", path);
    EXPECT_EQ(3, path.GetSize());
}

// Reloads three times: cancelled in the download, stopped by the log, and carried through. The
// first two must leave the old tree in place, so nothing may be deleted until the download is
// complete and the log agrees.
TEST_F(Menu, ReloadLogsAndCancel)
{
    PortalDiscovered();
    CQrvProject* p = MakeProject();
    CQrvMenuNode* root = MakeTree(p);
    // The panel has to be open before it can be probed for notices.
    p->DoCommand(cmdPanelWorksheets, nullptr);
    vt::testing::Probe(p->Panel(3)); // notices from here on
    TestLog log;
    CancelProgress();
    p->ReloadMenu(&log); // cancelled
    EXPECT_EQ(std::vector<std::string>{"  Downloading menu information from portal"}, Texts(log));
    EXPECT_EQ(root, p->MenuRoot());

    TestLog stop;
    stop.go = 0;
    CloseWhenFailed();
    p->ReloadMenu(&stop);
    EXPECT_EQ(root, p->MenuRoot()) << "the log says stop";
    EXPECT_EQ(1u, Texts(stop).size());

    // The portal's system tree replaces the stored one.
    TestLog go;
    CloseWhenFailed();
    p->ReloadMenu(&go);
    EXPECT_EQ((std::vector<std::string>{"  Downloading menu information from portal", "  Deleting old menu information",
                                        "  Adding new menu information", "  Menu reload complete"}),
              Texts(go));
    EXPECT_NE(nullptr, p->FindMenuNode("N-DOORS"));
    EXPECT_EQ(nullptr, p->FindMenuNode("W1")) << "the old tree is gone";
    // One notice for three reloads: the two that were broken off tell the panel nothing.
    EXPECT_EQ(std::vector<std::string>{"MenuReload"}, vt::testing::Probe(p->Panel(3))->visits);
    CMapStringToPtr sheets, products;
    // The loaded tree belongs to the caller, hence the smart pointer.
    std::unique_ptr<CQrvMenuNode> stored(
        ProjDBaseGet()->MenuTreeLoad(p->GetProjDBID(), nullptr, sheets, products));
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ("R-ARCH", stored->SheetID.str()) << "stored as well";
}

} // namespace
