// CQrvTrx_test.cpp: pending drawing transactions: a save applies only its drawing's changes,
// in recording order, skipping the others with a trace line; a page deletion drops the page's
// changes; a close keeps unfinished ones; pending assignments seen through erases and
// un-erases; and a write the database refuses keeps its change, and the later ones, pending.
#include "coordination/CQrvTrx.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "coordination/CQrvEntityDlt.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "foundation/CRTraceLog.h"
#include "platform/isam/sys.h"
#include "testing/TempDir.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::MakeEntity;
using vt::testing::TestInterface;

// A change that records when it is applied.
class Recorded : public CQrvTrx {
public:
    // The list is borrowed and shared by the changes of a test, so it must outlive any save that
    // applies them.
    Recorded(CQrvProject* p, const char* dwg, const char* name, std::vector<std::string>* applied)
        : CQrvTrx(p, dwg), m_name(name), m_applied(applied)
    {
    }
    BOOL Apply(const char* dwg) override
    {
        // The name is noted before the base class runs, so the list shows the order of the
        // attempts whatever the base returns. That result goes back to the caller unchanged.
        m_applied->push_back(m_name);
        return CQrvTrx::Apply(dwg);
    }
    void Trace() override { CRTraceLog::Get()->Printf("Rec %s\n", m_name.c_str()); }
    std::string m_name;
    std::vector<std::string>* m_applied;
};

class Trx : public CoordFixture {
protected:
    void TearDown() override
    {
        // The log is reached through a static Get and is not part of the fixture, so its path into
        // this test's directory is taken away before the base class tears down.
        CRTraceLog::Get()->SetPath("");
        CoordFixture::TearDown();
    }
    // The trace log's lines from now on.
    void TraceOn() { CRTraceLog::Get()->SetPath(dir.windows("trace.log").c_str()); }
    std::vector<std::string> TraceLines()
    {
        // The file is read as raw bytes, so a carriage return at the end of a line has to be
        // removed by hand. The first line is dropped unseen, which means a log holding just the
        // header gives an empty list.
        std::vector<std::string> lines;
        std::istringstream in(vt::testing::ReadFileBytes(dir.file("trace.log")));
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> Pending(CQrvProject* p)
    {
        std::vector<std::string> names;
        for (INT_PTR i = 0; i < p->GetTrxMgr()->GetCount(); ++i) {
            // Another kind of change makes the cast return null and is listed as "?", so an
            // unexpected survivor fails the comparison instead of crashing the test.
            auto* r = dynamic_cast<Recorded*>(p->GetTrxMgr()->GetAt(i));
            names.push_back(r ? r->m_name : "?");
        }
        return names;
    }
    // A page of a new worksheet W1, made for entities.
    CQrvSheetPage* MakePage(CQrvProject* p)
    {
        // This makes worksheet W1 on every call, so it is meant to be called once per project. A
        // test that needs several pages on one worksheet calls MakeSheet and PageNew itself.
        CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
        return sheet->PageNew(QRV_PAGE_ENTASN);
    }
};

TEST_F(Trx, SavingOneDrawingAppliesOnlyItsOwnInOrder)
{
    CQrvProject* p = MakeProject();
    std::vector<std::string> applied;
    for (const char* n : {"a1", "b1", "a2", "b2", "a3"}) {
        // The first letter of the name picks the drawing, so the two drawings' changes alternate
        // in the list: a1, b1, a2, b2, a3.
        const char* dwg = n[0] == 'a' ? "1-1" : "1-2";
        p->AddTrx(new Recorded(p, dwg, n, &applied));
    }
    // Tracing starts after the changes are recorded, so the log holds just what the save writes.
    TraceOn();
    EXPECT_TRUE(p->GetTrxMgr()->OnDwgSave("1-1"));
    EXPECT_EQ((std::vector<std::string>{"a1", "a2", "a3"}), applied);
    EXPECT_EQ((std::vector<std::string>{"b1", "b2"}), Pending(p)) << "the other drawing's stay, in order";
    EXPECT_EQ((std::vector<std::string>{"CQrvTrxMgr::OnDwgSave Skipping:Rec b1", "CQrvTrxMgr::OnDwgSave Skipping:Rec b2"}),
              TraceLines());
    // The project does not count as saved while b1 and b2 are pending, even though this drawing's
    // save succeeded.
    EXPECT_FALSE(p->IsSaved());

    // Emptying the list lets the next comparison also catch a1 to a3 being applied a second time.
    applied.clear();
    EXPECT_TRUE(p->GetTrxMgr()->OnDwgSave("1-2"));
    EXPECT_EQ((std::vector<std::string>{"b1", "b2"}), applied);
    EXPECT_TRUE(p->IsSaved());
}

TEST_F(Trx, EachKindWritesItsChangeAtTheSave)
{
    CQrvProject* p = MakeProject();
    CQrvSheetPage* page = MakePage(p);
    TestInterface owner("1-5");
    auto entity = MakeEntity("E1", "MAP1");
    // Unlike the other two changes below, the assignment is given no drawing id. It is later found
    // under "1-5", so the drawing has to come through the entity, which must have its owner by
    // then.
    owner.Own(*entity);

    p->AddTrx(new CQrvTrxDwgNew(p, "1-5", "C:\\a.dwg"));
    p->AddTrx(new CQrvTrxPageAddUpd(p, page, "1-5", 0, 1));
    p->AddTrx(new CQrvTrxEntityAsn(p, entity.get(), page));
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvDwgInfo dwg;
    CQrvSheetPage stored;
    CQrvEntityAsnArray asns;
    EXPECT_FALSE(db->DwgGet("1-5", &dwg)) << "nothing before the save";
    EXPECT_FALSE(db->PageGet(page->PageDBID, &stored));

    p->GetTrxMgr()->OnDwgSave("1-5");
    ASSERT_TRUE(db->DwgGet("1-5", &dwg));
    EXPECT_EQ("C:\\a.dwg", dwg.Pathname.str());
    ASSERT_TRUE(db->PageGet(page->PageDBID, &stored));
    EXPECT_EQ(page->Page, stored.Page);
    db->EntityAsnFind("1-5", "E1", nullptr, asns);
    ASSERT_EQ(1, asns.GetSize());
    EXPECT_EQ(page->PageDBID, asns[0]->PageDBID);
    EXPECT_EQ(page->Page, asns[0]->Page);
    EXPECT_EQ("MAP1", asns[0]->EntMapID.str());
    EXPECT_EQ("W1", asns[0]->SheetID.str());
    // EntityAsnFind fills the array with objects that the caller frees, so this comes after the
    // last check that reads them.
    EntityAsnArrayFree(asns);
    EXPECT_TRUE(p->IsSaved());
}

TEST_F(Trx, PageTextIsThePageAsItWasWhenRecorded)
{
    CQrvProject* p = MakeProject();
    CQrvSheetPage* page = MakePage(p);
    page->ChgUser = "before";
    p->AddTrx(new CQrvTrxPageAddUpd(p, page, "1-5", 2, 1));
    // The page changes between recording and saving. The stored user is still "before", which
    // shows that the save writes the text taken at construction and does not read the live page
    // again.
    page->ChgUser = "after";
    auto* trx = static_cast<CQrvTrxPageAddUpd*>(p->GetTrxMgr()->GetAt(0));
    EXPECT_EQ(std::string::npos, trx->m_pageText.str().find('\n')) << "one line";
    // The last two constructor arguments are amounts to add, issues first and pages second, not
    // new totals.
    EXPECT_EQ(2, trx->m_issueDelta);
    EXPECT_EQ(1, trx->m_pageDelta);
    p->GetTrxMgr()->OnDwgSave("1-5");
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ("before", stored.ChgUser.str());
}

TEST_F(Trx, DeletingAPageDropsItsPendingPageAndAssignment)
{
    CQrvProject* p = MakeProject();
    CQrvSheetPage* page = MakePage(p);
    // The id is copied now because page is not read again once DeletePage has had it.
    const CString pageId = page->PageDBID;
    TestInterface owner("1-5");
    auto entity = MakeEntity("E1", "MAP1");
    owner.Own(*entity);
    std::vector<std::string> applied;
    p->AddTrx(new Recorded(p, "1-5", "other", &applied));
    p->AddTrx(new CQrvTrxPageAddUpd(p, page, "1-5", 0, 1));
    p->AddTrx(new CQrvTrxEntityAsn(p, entity.get(), page));
    EXPECT_TRUE(p->GetTrxMgr()->HasPageTrx("W1", page->Page));

    ASSERT_EQ(1, p->DeletePage(page));
    // Both changes that refer to the page must go. If the page change stayed, the save below would
    // write the deleted page back; if the assignment stayed, it would point to a page that no
    // longer exists.
    EXPECT_EQ((std::vector<std::string>{"other"}), Pending(p));
    p->GetTrxMgr()->OnDwgSave("1-5");
    CQrvSheetPage stored;
    EXPECT_FALSE(ProjDBaseGet()->PageGet(pageId, &stored));
    EXPECT_FALSE(ProjDBaseGet()->EntityAsnExists("1-5", "E1"));
}

TEST_F(Trx, ClosingWithoutSavingKeepsUnfinishedChangesAndWritesNothing)
{
    CQrvProject* p = MakeProject();
    p->AddTrx(new CQrvTrxDwgNew(p, "1-5", "C:\\a.dwg"));
    p->GetTrxMgr()->OnDwgClose("1-5");
    ASSERT_EQ(1, p->GetTrxMgr()->GetCount());
    // The change is neither removed nor marked by the close, so the project still counts as
    // unsaved.
    EXPECT_FALSE(p->GetTrxMgr()->GetAt(0)->IsMarked(nullptr));
    EXPECT_FALSE(p->IsSaved());
    CQrvDwgInfo dwg;
    EXPECT_FALSE(ProjDBaseGet()->DwgGet("1-5", &dwg));
}

TEST_F(Trx, PendingAssignmentsFollowErasesAndUnErases)
{
    CQrvProject* p = MakeProject();
    CQrvSheetPage* page = MakePage(p);
    TestInterface owner("1-5");
    auto entity = MakeEntity("E1", "MAP1");
    owner.Own(*entity);
    p->AddTrx(new CQrvTrxEntityAsn(p, entity.get(), page));
    CQrvEntityAsnArray asns;
    // A null entity or page leaves that key out of the search: this call selects by drawing and
    // entity, the fourth by drawing and page.
    EXPECT_EQ(1, p->GetEntityAsns("1-5", "E1", nullptr, asns));
    EXPECT_EQ(0, p->GetEntityAsns("1-5", "E2", nullptr, asns)) << "another entity";
    EXPECT_EQ(0, p->GetEntityAsns("1-6", "E1", nullptr, asns)) << "another drawing";
    EXPECT_EQ(1, p->GetEntityAsns("1-5", nullptr, page->PageDBID, asns)) << "by page";

    auto* record = new CQrvEntityDlt("1-5", "E1", p);
    record->Load();
    p->ErasedEntities().Add(record);
    // The assignment itself stays in the list. The later erase hides it and the still later
    // un-erase uncovers it, so the answer depends on the order of the pending changes. Both of
    // those share the one record held by the project's erased entities.
    p->AddTrx(new CQrvTrxEntityDlt(p, record));
    EXPECT_EQ(0, p->GetEntityAsns("1-5", "E1", nullptr, asns)) << "erased";

    p->AddTrx(new CQrvTrxEntityUnDlt(p, record));
    ASSERT_EQ(1, p->GetEntityAsns("1-5", "E1", nullptr, asns)) << "restored";
    EXPECT_EQ(page->PageDBID, asns[0]->PageDBID);
    EntityAsnArrayFree(asns);
}

TEST_F(Trx, PendingPagesOfAnEntityAreListedOnce)
{
    CQrvProject* p = MakeProject();
    CQrvSheetPage* page = MakePage(p);
    TestInterface owner("1-5");
    auto entity = MakeEntity("E1", "MAP1");
    owner.Own(*entity);
    p->AddTrx(new CQrvTrxEntityAsn(p, entity.get(), page));
    p->AddTrx(new CQrvTrxEntityAsn(p, entity.get(), page));
    CQrvSheetPageArray pages;
    // Two pending changes name the same page, yet one is reported. The result counts the pages
    // newly added to the array, so the repeated call below, with the array still filled, returns
    // 0.
    EXPECT_EQ(1, p->GetTrxMgr()->CollectPendingPages("E1", pages));
    ASSERT_EQ(1, pages.GetSize());
    EXPECT_EQ(page, pages[0]);
    EXPECT_EQ(0, p->GetTrxMgr()->CollectPendingPages("E1", pages)) << "already listed";
    EXPECT_EQ(0, p->GetTrxMgr()->CollectPendingPages("E9", pages));
}

TEST_F(Trx, ARefusedWriteKeepsItsChangeAndTheLaterOnesPendingInOrder)
{
    CQrvProject* p = MakeProject();
    CQrvSheetPage* page = MakePage(p);
    TestInterface owner("1-5");
    auto entity = MakeEntity("E1", "MAP1");
    owner.Own(*entity);
    CQrvDBaseProj* db = ProjDBaseGet();
    bool sawFailure = false;
    // Every routed file call of the save fails in turn, until a save makes no routed call left.
    for (long n = 1; n < 200; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        // Each round has its own manager, so nothing left by a failed round reaches the next. The
        // database and the page do carry over, so later rounds write over records that already
        // exist.
        CQrvTrxMgr mgr(p);
        mgr.Add(new CQrvTrxDwgNew(&*p, "1-5", "C:\\a.dwg"));
        mgr.Add(new CQrvTrxPageAddUpd(p, page, "1-5", 0, 0));
        mgr.Add(new CQrvTrxEntityAsn(p, entity.get(), page));
        // The kinds are noted before the save, because applied changes leave the list. The three
        // differ in type, so the names identify them.
        std::vector<std::string> kinds;
        for (INT_PTR i = 0; i < mgr.GetCount(); ++i) {
            const auto* trx = mgr.GetAt(i);
            kinds.push_back(typeid(*trx).name());
        }

        vt::isam::sys::FailAt(n);
        const BOOL ok = mgr.OnDwgSave("1-5");
        // Fired is read while the fault is still set for this save. FailAt(0) then switches the
        // fault off, so that the second save and the database checks run without it.
        const bool fired = vt::isam::sys::Fired();
        vt::isam::sys::FailAt(0);
        EXPECT_EQ(ok ? 0 : 1, mgr.GetCount() > 0 ? 1 : 0) << "a failure is reported exactly when something stays";
        // What stays is the tail of the list, in its order.
        for (INT_PTR i = 0; i < mgr.GetCount(); ++i) {
            const auto* trx = mgr.GetAt(i);
            // With 2 of 3 changes left, i = 0 compares with kinds[1] and i = 1 with kinds[2], so
            // just the first may have gone.
            EXPECT_EQ(kinds[kinds.size() - mgr.GetCount() + i], typeid(*trx).name());
        }
        if (!ok)
            sawFailure = true;

        // If the first save succeeded, the list is empty here and the call must still return TRUE.
        EXPECT_TRUE(mgr.OnDwgSave("1-5")) << "the next save writes what stayed";
        EXPECT_EQ(0, mgr.GetCount());
        CQrvDwgInfo dwg;
        CQrvSheetPage stored;
        EXPECT_TRUE(db->DwgGet("1-5", &dwg));
        EXPECT_TRUE(db->PageGet(page->PageDBID, &stored));
        EXPECT_TRUE(db->EntityAsnExists("1-5", "E1"));
        // A fault that did not fire means the save made fewer than n routed calls, so each
        // position has been tried. The limit of 200 just keeps the loop finite.
        if (!fired)
            break;
    }
    EXPECT_TRUE(sawFailure) << "some routed call made a write fail";
}

// A save stores its changes as one piece of work and the menu counts they add once with it, so
// that whichever write fails (the n-th routed call, for every n) and however often the save is
// repeated, the counts are added once, in memory and stored.
TEST_F(Trx, MenuCountsAreAddedOnceWhicheverWriteOfTheSaveFails)
{
    CQrvProject* p = MakeProject();
    // The menu tree has to exist before FindMenuNode can return the node for W1.
    MakeTree(p);
    CQrvSheetPage* page = MakePage(p);
    TestInterface owner("1-5");
    auto first = MakeEntity("E1", "MAP1");
    auto second = MakeEntity("E2", "MAP1");
    owner.Own(*first);
    owner.Own(*second);
    CQrvMenuNode* node = p->FindMenuNode("W1");
    ASSERT_NE(nullptr, node);
    CQrvDBaseProj* db = ProjDBaseGet();
    bool sawFailure = false;
    for (long n = 1; n < 300; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        // The totals are read anew in each round because the rounds add up: after two rounds the
        // issues stand 4 above the start and the pages 2.
        const int issues = node->IssueTotal, pages = node->PageTotal;
        CQrvTrxMgr mgr(p);
        // The change that carries the counts sits between two assignments, so a fault can strike
        // before it, in it or after it.
        mgr.Add(new CQrvTrxEntityAsn(p, first.get(), page));
        mgr.Add(new CQrvTrxPageAddUpd(p, page, "1-5", 2, 1));
        mgr.Add(new CQrvTrxEntityAsn(p, second.get(), page));

        vt::isam::sys::FailAt(n);
        const BOOL ok = mgr.OnDwgSave("1-5");
        const bool fired = vt::isam::sys::Fired();
        vt::isam::sys::FailAt(0);
        if (!ok)
            sawFailure = true;
        // The retries run without a fault and stop once the list is empty. Adding the counts on
        // each attempt would leave the issues at +4 or more instead of +2.
        for (int again = 0; again < 2 && mgr.GetCount() > 0; ++again)
            mgr.OnDwgSave("1-5");

        EXPECT_EQ(0, mgr.GetCount());
        EXPECT_EQ(issues + 2, node->IssueTotal);
        EXPECT_EQ(pages + 1, node->PageTotal);
        CString payload;
        // The record is read from the menu table into a new node, because the node in memory could
        // be right while the stored one is not.
        ASSERT_TRUE(db->TblGet(CQrvDBaseProj::TBL_MENUTREE)->Read(node->MenuDBID, &payload, 0, FALSE));
        CQrvMenuNode stored;
        stored.ReadText(payload);
        EXPECT_EQ(issues + 2, stored.IssueTotal) << "as stored";
        EXPECT_EQ(pages + 1, stored.PageTotal) << "as stored";
        EXPECT_TRUE(db->EntityAsnExists("1-5", "E1"));
        EXPECT_TRUE(db->EntityAsnExists("1-5", "E2"));
        if (!fired)
            break;
    }
    EXPECT_TRUE(sawFailure) << "some routed call made a write fail";
}

// Erasing an entity takes the issues of the page it leaves empty off its worksheet's menu
// counts once: the live counts at the erase, the stored totals (in memory and in the database)
// with the save that stores the erase. An un-erase gives back what the erase took, before that
// save or after it, and a live page deleted by an erase stays counted among the pages.
TEST_F(Trx, AnEraseTakesItsPagesIssuesOffTheMenuCountsOnce)
{
    CQrvProject* p = MakeProject();
    MakeTree(p);
    CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
    CQrvMenuNode* node = p->FindMenuNode("W1");
    ASSERT_NE(nullptr, node);
    TestInterface owner("1-5");
    CQrvDBaseProj* db = ProjDBaseGet();
    // The same counts are kept in several places that change at different moments: live at the
    // event, stored in memory and in the database at the save.
    struct Counts {
        int live, stored, storedInFile, livePages, storedPages;
    };
    // Each call takes a fresh copy of the numbers, so an earlier result such as before does not
    // move when the node changes.
    const auto counts = [&] {
        CString payload;
        CQrvMenuNode inFile;
        if (db->TblGet(CQrvDBaseProj::TBL_MENUTREE)->Read(node->MenuDBID, &payload, 0, FALSE))
            inFile.ReadText(payload);
        return Counts{node->IssueCnt, node->IssueTotal, inFile.IssueTotal, node->PageCnt, node->PageTotal};
    };
    const auto expectCounts = [](const Counts& want, const Counts& got) {
        EXPECT_EQ(want.live, got.live) << "live issues";
        EXPECT_EQ(want.stored, got.stored) << "stored issues, in memory";
        EXPECT_EQ(want.storedInFile, got.storedInFile) << "stored issues, in the database";
        EXPECT_EQ(want.livePages, got.livePages) << "live pages";
        EXPECT_EQ(want.storedPages, got.storedPages) << "stored pages";
    };
    struct Case {
        const char* name;
        bool unerase;     // the entity comes back
        bool saveBetween; // the erase is saved before it comes back
    } cases[] = {
        {"erased", false, false},
        {"erased and un-erased before a save", true, false},
        {"un-erased after the erase was saved", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases get entities E1, E2 and E3 and a page each, but share one worksheet and its
        // menu node. Counts carry over from case to case, which is why the checks compare with
        // before and not with fixed numbers.
        const std::string id = "E" + std::to_string(++n);
        auto entity = MakeEntity(id.c_str(), "MAP1");
        owner.Own(*entity);
        CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_ENTASN);
        ASSERT_NE(nullptr, page);
        // Two flagged values make two issues. The 2 passed to AddLiveCounts and to the page change
        // below must agree with this, or the erase would take off a different amount than was
        // added.
        for (const char* def : {"MARK", "WIDTH"})
            page->PropValGetAdd(def, TRUE)->IssueFlag = TRUE;
        ASSERT_EQ(2, page->IssueCntGet());
        // This raises the live counts alone; the stored totals follow from the page change at the
        // save.
        p->AddLiveCounts("W1", 2, 1);
        p->AddTrx(new CQrvTrxPageAddUpd(p, page, "1-5", 2, 1));
        p->AddTrx(new CQrvTrxEntityAsn(p, entity.get(), page));
        ASSERT_TRUE(p->GetTrxMgr()->OnDwgSave("1-5"));
        const Counts before = counts();

        p->OnEntityDlt("1-5", id.c_str());
        Counts want = before;
        // Just the live issues move at the erase. The stored totals wait for the save, and both
        // page counts keep their value throughout.
        want.live -= 2;
        expectCounts(want, counts());
        // The first and third cases save the erase here. The second skips this, so its erase and
        // un-erase reach the same save together.
        if (c.saveBetween || !c.unerase) {
            ASSERT_TRUE(p->GetTrxMgr()->OnDwgSave("1-5"));
            want.stored -= 2;
            want.storedInFile -= 2;
            expectCounts(want, counts());
        }
        if (c.unerase) {
            p->OnEntityUnDlt("1-5", id.c_str());
            ASSERT_TRUE(p->GetTrxMgr()->OnDwgSave("1-5"));
            // Both ways end where they began: in the second case the stored issues change by 0 in
            // one save, in the third they go down by 2 and then up by 2.
            expectCounts(before, counts());
        }
    }
}

TEST_F(Trx, TraceListsEveryPendingChange)
{
    CQrvProject* p = MakeProject();
    CQrvSheetPage* page = MakePage(p);
    TestInterface owner("1-5");
    auto entity = MakeEntity("E1", "MAP1");
    owner.Own(*entity);
    // No entity E7 exists and the record is not loaded, since the trace prints nothing of it but
    // the id.
    auto* record = new CQrvEntityDlt("1-5", "E7", p);
    p->ErasedEntities().Add(record);
    p->AddTrx(new CQrvTrxDwgNew(p, "1-5", "C:\\a.dwg"));
    p->AddTrx(new CQrvTrxEntityAsn(p, entity.get(), page));
    p->AddTrx(new CQrvTrxEntityDlt(p, record));
    p->AddTrx(new CQrvTrxEntityUnDlt(p, record));
    p->AddTrx(new CQrvTrxPageAddUpd(p, page, "1-5", 0, 1));
    TraceOn();
    p->GetTrxMgr()->Trace();
    // The page number is given out by PageNew, so the expected line is built from it. It comes
    // last because the page change was added last, and the trace follows the order of adding.
    const std::string pageLine = "TrxPageAddUpd: SheetID=\"W1\", Page=" + std::to_string(page->Page);
    EXPECT_EQ((std::vector<std::string>{"Beginning TrxMgrTrace", "TrxDwgNew: Pathname=\"C:\\a.dwg\"",
                                        "TrxEntityAsn: EntInstID=\"E1\"", "TrxEntityDlt: EntInstID=\"E7\"",
                                        "TrxEntityUnDlt: EntInstID=\"E7\"", pageLine}),
              TraceLines());
}

} // namespace
