// CQrvProject_test.cpp: the open project: drawing ids, worksheets on demand and from the
// portal, new, copied, deleted, restored and downloaded pages with their counts and panel
// notices, drawings removed from pages, and unloading.
#include "coordination/CQrvProject.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <set>

#include "coordination/CQrvTrx.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntityAsn.h"
#include "coordination/tests/CoordFixture.h"
#include "portal/CQrvMemProj.h"
#include "testing/ChildProcess.h"

namespace {

using vt::testing::CoordFixture;

class Project : public CoordFixture {
protected:
    // Looks the node up afresh by worksheet id, which lets a test read the page and issue counts
    // shown in the division tree.
    CQrvMenuNode* Node(CQrvProject* p, const char* sheetID) { return p->FindMenuNode(sheetID); }
};

// A pending change that the deletion of its page ends.
class PageTrx : public CQrvTrx {
public:
    PageTrx(CQrvProject* p, int page) : CQrvTrx(p, "x-1"), m_page(page) {}
    // TRUE tells the manager to drop this transaction. The worksheet id is ignored, so the page
    // number alone decides which of the test's two transactions ends.
    BOOL OnPageDelete(const char*, int page) override { return page == m_page; }
    void Trace() override {}
    int m_page;
};

TEST_F(Project, NewSheetDBIDIsStoredAtOnce)
{
    CQrvProject* p = MakeProject();
    const std::string id = p->GetProjDBID().str();
    CString a, b;
    p->NewSheetDBID(a);
    p->NewSheetDBID(b);
    EXPECT_EQ(id + "-1", a.str());
    EXPECT_EQ(id + "-2", b.str());
    CQrvProjInfo stored;
    // The record is read from the database into a separate object. Checking the project's own copy
    // would pass even if the counter had not been written.
    ASSERT_TRUE(ProjDBaseGet()->ProjGet(id.c_str(), &stored));
    EXPECT_EQ(2, stored.LastSubID) << "no worksheet was stored, the counter was";
}

// Programs sharing one project file at once, as a team in one folder does: each loads the
// project, then (all of them together) makes drawings and posts doors into them, every door on
// a page of its own, saving each drawing. They are forked processes, let go together once each
// has loaded the project, so that every one holds copies of the project and worksheet records
// read before any of them hands out a number.
TEST_F(Project, ProgramsSharingTheProjectNeverHandOutOneNumberTwice)
{
    ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
    ui.messageBox("does not exist.  Do you want to create it?", IDYES);
    ASSERT_TRUE(EntMapFileGet()->IsOpen());
    CQrvProject* p = MakeProject();
    MakeTree(p); // W1 "DOOR"
    ASSERT_NE(nullptr, MakeSheet(p, "W1", "Doors"));
    ASSERT_TRUE(MapDoors(QRV_PAGEASN_NEW));
    const std::string projId = p->GetProjDBID().str();
    // Each program opens the files itself.
    ProjMgrFree();
    EntMapFileFree();
    ProjDBaseFree();
    CQrvDBaseEngineClose();

    // Four programs with three drawings of three doors each give 12 drawings and 36 doors, the
    // totals checked at the end.
    constexpr int kPrograms = 4, kDrawings = 3, kDoors = 3;
    int go[2];
    // The pipe serves as a starting gate and no byte is ever written to it. Reading blocks until
    // the last write end is closed, which releases the waiting programs together.
    ASSERT_EQ(0, pipe(go));
    auto body = [&](vt::testing::ChildProcess& self) {
        // The child inherits a copy of the write end. It has to close it, or its own read below
        // would wait for ever on a pipe that it holds open itself.
        close(go[1]);
        CQrvProject* project = ProjMgrGet()->GetProject(projId.c_str());
        // The worksheet is loaded here, ahead of the gate, so that the program enters the race
        // with an old copy. The distinct return codes tell from the exit status which step failed.
        if (!project || !project->GetSheet("W1"))
            return 2;
        std::unique_ptr<CQrvEntMap> map(EntMapFileGet()->MapGet("DOOR"));
        if (!map)
            return 3;
        self.Send("ready");
        char c;
        // The read returns 0 once all write ends are closed, and that ends the loop.
        while (read(go[0], &c, 1) > 0) {
        } // the parent closes its end: go
        for (int d = 0; d < kDrawings; ++d) {
            // The process id and the drawing number make the file names distinct, so no two
            // programs attach the same drawing.
            const std::string name = "C:\\p" + std::to_string(getpid()) + "-" + std::to_string(d) + ".dwg";
            CQrvInterfaceX* iface = Attach(project, name.c_str());
            const std::string dwg = iface->GetDwgDBID().str();
            if (dwg.empty())
                return 4;
            for (int e = 0; e < kDoors; ++e) {
                // Handles run from E0 to E2 in each drawing, so they repeat across drawings. A
                // door is identified by its drawing and handle together, as the pairs collected by
                // the parent are.
                const std::string handle = "E" + std::to_string(e);
                auto door = vt::testing::MakeEntity(handle.c_str(), "DOOR", {{"W", "36"}});
                door->owner = iface;
                CQrvSheetPageArray pages;
                // The mapping was stored with QRV_PAGEASN_NEW, so the door is expected to get a
                // page of its own and not join one that already fits.
                if (project->OnEntityAdd(map.get(), door.get(), pages) != 1)
                    return 5;
                // The line is sent once the door has been posted. The parent uses these lines as
                // the list of what must be found in the database later.
                self.Send(dwg + " " + handle);
            }
            iface->OnDwgSave(name.c_str());
        }
        // Test failures recorded in a forked child do not reach the parent's report by themselves.
        // The exit code 6 carries them across, and the parent expects 0.
        return ::testing::Test::HasFailure() ? 6 : 0;
    };
    std::vector<std::unique_ptr<vt::testing::ChildProcess>> programs;
    for (int i = 0; i < kPrograms; ++i) {
        programs.push_back(std::make_unique<vt::testing::ChildProcess>(body, 300));
        ASSERT_TRUE(programs.back()->started());
    }
    close(go[0]);
    std::string line;
    // The parent hears "ready" from each program before it closes the write end. Releasing earlier
    // would let some programs load the project after others had already taken numbers.
    for (auto& program : programs)
        EXPECT_TRUE(program->ReadLine(line) && line == "ready") << line;
    close(go[1]);
    std::set<std::string> drawings;
    std::set<std::pair<std::string, std::string>> posted; // (drawing, handle)
    for (auto& program : programs) {
        // Output is read until the child ends its stream, and Wait follows. Draining it first
        // keeps a child from blocking on a full pipe while the parent waits for its exit.
        while (program->ReadLine(line)) {
            const size_t space = line.find(' ');
            ASSERT_NE(std::string::npos, space) << line;
            drawings.insert(line.substr(0, space));
            posted.insert({line.substr(0, space), line.substr(space + 1)});
        }
        EXPECT_EQ(0, program->Wait());
    }

    // No drawing id was handed out twice, and each has its record.
    CQrvDBaseProj* db = ProjDBaseGet();
    ASSERT_TRUE(db->IsOpen());
    // The set drops equal ids, so two drawings given the same number would leave fewer than 4 * 3
    // = 12 entries.
    EXPECT_EQ(size_t(kPrograms * kDrawings), drawings.size()) << "drawing ids handed out twice";
    CTypedPtrArray<CPtrArray, CQrvDwgInfo*> stored;
    db->DwgListGet(projId.c_str(), stored);
    EXPECT_EQ(kPrograms * kDrawings, stored.GetSize());
    // The list holds records allocated for the caller, who deletes them; the pointer array does
    // not do so.
    for (INT_PTR i = 0; i < stored.GetSize(); ++i)
        delete stored[i];
    // Every door posted has its assignment, on a page that exists and carries no other door.
    EXPECT_EQ(size_t(kPrograms * kDrawings * kDoors), posted.size());
    // Assignments are grouped by page and kept as (drawing, handle) pairs. If two programs had
    // been given the same page number, their doors would meet in one group and its size would
    // exceed 1.
    std::map<std::string, std::set<std::pair<std::string, std::string>>> byPage;
    for (const std::string& dwg : drawings) {
        CQrvEntityAsnArray asns;
        db->EntityAsnListGet(dwg.c_str(), asns);
        for (INT_PTR i = 0; i < asns.GetSize(); ++i)
            byPage[asns[i]->PageDBID.str()].insert({asns[i]->DwgDBID.str(), asns[i]->EntInstID.str()});
        EntityAsnArrayFree(asns);
    }
    std::set<std::pair<std::string, std::string>> assigned;
    for (const auto& [page, doors] : byPage) {
        SCOPED_TRACE(page);
        EXPECT_EQ(1u, doors.size()) << "doors of several drawings on one page";
        CQrvSheetPage record;
        EXPECT_TRUE(db->PageGet(page.c_str(), &record));
        assigned.insert(doors.begin(), doors.end());
    }
    // Comparing the whole sets finds a lost assignment as well as one that nobody posted. The
    // count of pages below then shows that the 36 doors sit on 36 different pages.
    EXPECT_EQ(posted, assigned) << "assignments lost";
    EXPECT_EQ(size_t(kPrograms * kDrawings * kDoors), byPage.size());
}

TEST_F(Project, GetSheetNeverDownloadsGetOrAddSheetDoes)
{
    PortalDiscovered();
    CQrvProject* p = MakeProject();
    // GetSheet answers from what the project already has, and the empty request list shows that
    // the portal was not asked. In the request the dash of the id appears encoded as %2D.
    EXPECT_EQ(nullptr, p->GetSheet("N-PAINT"));
    EXPECT_TRUE(Requests("idref=N%2DPAINT").empty());
    CloseWhenFailed();
    CQrvSheet* sheet = p->GetOrAddSheet("N-PAINT");
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(1u, Requests("idref=N%2DPAINT").size());
    EXPECT_EQ("Paint", sheet->Name.str());
    EXPECT_NE(nullptr, sheet->PropDefnGet("P-PAINT-SHEEN"));
    // This is the first worksheet of the project, so it takes the first number of the shared
    // counter, giving the project id followed by "-1".
    EXPECT_EQ(p->GetProjDBID() + "-1", sheet->SheetDBID);
    EXPECT_EQ(p, sheet->OwnerGet());
    EXPECT_EQ(sheet, p->GetOrAddSheet("N-PAINT")) << "known now: no second download";
    EXPECT_EQ(1u, Requests("idref=N%2DPAINT").size());
    // SheetGet hands back a separate object read from the database, which the test deletes; the
    // project keeps its own.
    CQrvSheet* stored = ProjDBaseGet()->SheetGet(p->GetProjDBID(), "N-PAINT");
    ASSERT_NE(nullptr, stored) << "written to the database";
    delete stored;
}

TEST_F(Project, AWorksheetTheReplyDoesNotGiveIsNotStored)
{
    PortalDiscovered();
    CQrvProject* p = MakeProject();
    struct Case {
        const char* name;
        const char* rule; // for the next fetch, or none
        const char* sheet;
    } cases[] = {
        {"garbage", "action=malformed", "N-WINDOWS"},
        {"not found (404)", "action=status&status=404", "N-WINDOWS"},
        {"unknown to the catalogue", nullptr, "N-NOWHERE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rule) {
            // The rule is set on the server before the fetch it is meant for. The last case has no
            // rule, as the catalogue itself does not know the worksheet.
            ASSERT_TRUE(server->Control(std::string("/_control/rule?path=/portal/ARCH/fetch.do&") + c.rule));
        }
        int code = -1;
        CloseWhenFailed(&code);
        EXPECT_EQ(nullptr, p->GetOrAddSheet(c.sheet));
        EXPECT_EQ(CQrvWebDlg::STATUS_ERROR, code);
        // The database is asked as well as the call's result, since a half-read worksheet that had
        // been stored would be found on the next use and never downloaded again.
        CQrvSheet* stored = ProjDBaseGet()->SheetGet(p->GetProjDBID(), c.sheet);
        EXPECT_EQ(nullptr, stored);
        delete stored;
    }
    // A cancelled download: nothing either, and a page of it cannot be made.
    CancelProgress();
    // NewPage fetches a missing worksheet on demand. With the download cancelled there is no
    // worksheet to hold the page, so the result is null.
    EXPECT_EQ(nullptr, p->NewPage("N-WINDOWS", nullptr));
}

TEST_F(Project, DirtySheetsIncludeOnesNotLoaded)
{
    CQrvProject* p = MakeProject();
    const CString id = p->GetProjDBID();
    MakeSheet(p, "W1", "Doors")->SpecDirty = FALSE;
    // W1 is stored and then cleared, which makes it the control case: it must not appear in the
    // list although it exists in the same project.
    p->ClearSheetDirty("W1");
    CQrvSheet* w2 = MakeSheet(p, "W2", "Windows");
    w2->SpecDirty = TRUE;
    ProjDBaseGet()->SheetPut(w2);
    ProjMgrGet()->UnloadProject(id);
    // Unloading ends the old project object, so the pointer is fetched again. The new project has
    // not loaded W2, and its dirty mark can come just from the database.
    p = ProjMgrGet()->GetProject(id);
    CStringArray dirty;
    p->GetDirtySheets(dirty);
    ASSERT_EQ(1, dirty.GetSize());
    EXPECT_EQ("W2", dirty[0].str());
}

TEST_F(Project, NewCopyAndDrawingPagesCountAndNotify)
{
    CQrvProject* p = MakeProject();
    MakeTree(p);
    MakeSheet(p, "W1", "Doors");
    p->DoCommand(cmdPanelCatalog, nullptr);
    vt::testing::Probe(p->Panel(0)); // notices from here on
    CQrvMenuNode* w1 = Node(p, "W1");
    ASSERT_NE(nullptr, w1);
    CQrvMenuNode* d1 = w1->Parent;

    CQrvSheetPage* page = p->NewPage("W1", nullptr);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QRV_PAGE_MANUAL, page->Create);
    EXPECT_EQ(1, w1->PageCnt);
    EXPECT_EQ(1, w1->PageTotal);
    // The node for W1 hangs below a division node, and the page is counted there too. A division
    // therefore shows the sum of what lies beneath it.
    EXPECT_EQ(1, d1->PageCnt) << "live counts reach the ancestors";
    CQrvSheetPage stored;
    EXPECT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));

    CQrvSheetPage* copy = p->CopyPage(page);
    ASSERT_NE(nullptr, copy);
    // The copy is a page in its own right with a new id, and it counts like one made by hand. Two
    // pages are now listed under W1.
    EXPECT_NE(page->PageDBID, copy->PageDBID);
    EXPECT_EQ(QRV_PAGE_MANUAL, copy->Create);
    EXPECT_EQ(2, w1->PageCnt);

    // Made for drawing 5-3, the page is marked QRV_PAGE_ENTASN. That mark matters later, when the
    // removal of a drawing decides which pages to delete.
    CQrvSheetPage* forDwg = p->NewPageForDwg("W1", "5-3");
    ASSERT_NE(nullptr, forDwg);
    EXPECT_EQ(QRV_PAGE_ENTASN, forDwg->Create);
    EXPECT_EQ(3, w1->PageCnt);
    EXPECT_EQ(3, w1->PageTotal);
    // Only the page made for a drawing tells the panels.
    EXPECT_EQ(std::vector<std::string>{"PageAdd"}, vt::testing::Probe(p->Panel(0))->visits);
}

TEST_F(Project, DeletePageOnceThenForGood)
{
    CQrvProject* p = MakeProject();
    MakeTree(p);
    MakeSheet(p, "W1", "Doors");
    CQrvSheetPage* page = p->NewPage("W1", nullptr);
    CQrvPropVal* v = page->PropValGetAdd("X", TRUE);
    v->IssueFlag = 1;
    CQrvMenuNode* w1 = Node(p, "W1");
    // The issue counts are set by hand to match the one flagged value, so the first deletion has
    // something to take away.
    w1->IssueCnt = w1->IssueTotal = 1;
    const int number = page->Page;
    // Two pending changes are added, one for this page and one for the next number. The first must
    // go with the page and the second must stay, leaving a count of 1.
    p->AddTrx(new PageTrx(p, number));
    p->AddTrx(new PageTrx(p, number + 1));

    // DeletePage is given a copy, as a window would hold. The project finds its own page by the
    // ids in the copy and changes that one.
    CQrvSheetPage first(*page);
    ASSERT_EQ(1, p->DeletePage(&first));
    EXPECT_EQ(QRV_PAGE_DELETED, page->DltState);
    EXPECT_EQ(1, w1->PageCnt) << "the page still counts";
    EXPECT_EQ(0, w1->IssueCnt) << "its issues do not";
    EXPECT_EQ(1, p->GetTrxMgr()->GetCount()) << "its pending change is dropped";
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ(QRV_PAGE_DELETED, stored.DltState);

    CQrvSheetPage second(*page);
    // The page is already marked deleted, so this second call moves it on to QRV_PAGE_GONE. Only
    // now does it leave the page count, and the record stays in the database with its new state.
    ASSERT_EQ(1, p->DeletePage(&second));
    EXPECT_EQ(QRV_PAGE_GONE, page->DltState);
    EXPECT_EQ(0, w1->PageCnt);
    EXPECT_EQ(1, p->GetTrxMgr()->GetCount()) << "a second deletion leaves the transactions";
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ(QRV_PAGE_GONE, stored.DltState);

    CQrvSheetPage unknown;
    // Worksheet W7 does not exist, so the call returns 0 and changes nothing.
    unknown.SheetID = "W7";
    EXPECT_EQ(0, p->DeletePage(&unknown));
}

TEST_F(Project, DeleteSheetPageCopyAndUndelete)
{
    CQrvProject* p = MakeProject();
    CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
    CQrvSheetPage* page = p->NewPage("W1", nullptr);
    CQrvSheetPage copy;
    // The copy is filled for the caller, with the page's id and its worksheet, so that it can be
    // handed back to UndeletePage later.
    ASSERT_EQ(1, p->DeleteSheetPage("W1", page->Page, &copy));
    EXPECT_EQ(page->PageDBID, copy.PageDBID);
    EXPECT_EQ(sheet, copy.Sheet);
    EXPECT_EQ(QRV_PAGE_DELETED, page->DltState);
    // The copy is optional. A null pointer is passed here together with an unknown worksheet, and
    // the call returns 0.
    EXPECT_EQ(0, p->DeleteSheetPage("W7", 1, nullptr));

    MakeTree(p); // the worksheets window's division tree reads it
    p->DoCommand(cmdPanelWorksheets, nullptr);
    vt::testing::Probe(p->Panel(3)); // notices from here on
    EXPECT_EQ(1, p->UndeletePage(&copy, nullptr));
    EXPECT_EQ(QRV_PAGE_LIVE, page->DltState);
    EXPECT_EQ(std::vector<std::string>{"PageUnDlt"}, vt::testing::Probe(p->Panel(3))->visits);
    // A copy of a real page with its number changed to 99 matches no page of W1, so nothing is
    // restored.
    CQrvSheetPage missing(copy);
    missing.Page = 99;
    EXPECT_EQ(0, p->UndeletePage(&missing, nullptr));
}

TEST_F(Project, PageUpdateWithAndWithoutMerge)
{
    CQrvProject* p = MakeProject();
    MakeTree(p);
    CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
    p->DoCommand(cmdPanelCatalog, nullptr);
    vt::testing::Probe(p->Panel(0)); // notices from here on
    CQrvMemInst inst;
    // The instance names its worksheet in extClass and brings its own id and change date. The id
    // is what a merge looks for among the page GUIDs.
    inst.extClass = "W1";
    inst.instID = "GUID-1";
    inst.change_date = "2020-01-01T00:00:00";

    p->PageUpdate(&inst, FALSE);
    ASSERT_EQ(1, sheet->PageCount());
    EXPECT_EQ(QRV_PAGE_EXTERN, sheet->PageAt(0)->Create);
    EXPECT_TRUE(vt::testing::Probe(p->Panel(0))->visits.empty()) << "without merge no panel is told";
    // The same instance comes in twice without merge. A second page is made, and it cannot take
    // GUID-1 as well, or a later merge could not tell the two pages apart.
    p->PageUpdate(&inst, FALSE);
    ASSERT_EQ(2, sheet->PageCount()) << "without merge always a new page";
    EXPECT_EQ("GUID-1", sheet->PageAt(0)->PageGUID.str()) << "the page keeps the instance's id";
    EXPECT_NE("GUID-1", sheet->PageAt(1)->PageGUID.str()) << "the second page of one instance gets a GUID of its own";
    EXPECT_FALSE(sheet->PageAt(1)->PageGUID.IsEmpty());

    // Merging finds the page with GUID-1, updates it and sends "PageChg". With the unknown GUID-2
    // below, it falls back to adding a page and sends "PageAdd", so the count goes from 2 to 3.
    p->PageUpdate(&inst, TRUE);
    EXPECT_EQ(2, sheet->PageCount()) << "the page of that GUID takes the instance";
    EXPECT_EQ(std::vector<std::string>{"PageChg"}, vt::testing::Probe(p->Panel(0))->visits);
    inst.instID = "GUID-2";
    p->PageUpdate(&inst, TRUE);
    EXPECT_EQ(3, sheet->PageCount());
    EXPECT_EQ((std::vector<std::string>{"PageChg", "PageAdd"}), vt::testing::Probe(p->Panel(0))->visits);
}

TEST_F(Project, DwgPagesRemoveVisitsEveryPageOnce)
{
    CQrvProject* p = MakeProject();
    MakeTree(p);
    CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
    CQrvSheetPage* a = p->NewPageForDwg("W1", "5-1");
    CQrvSheetPage* b = p->NewPageForDwg("W1", "5-1");
    CQrvSheetPage* shared = p->NewPageForDwg("W1", "5-1");
    // This page now belongs to 5-1 and 5-2. It was made for a drawing like a and b, but the second
    // drawing keeps it alive.
    shared->DwgAdd("5-2");
    // A page made by hand is not deleted when its last drawing leaves, so it is the counterpart to
    // a and b.
    CQrvSheetPage* manual = p->NewPage("W1", nullptr);
    // Both surviving pages get an assignment from drawing 5-1, so the removal has entries to clear
    // as well as the drawing's mark on the page.
    for (CQrvSheetPage* page : {shared, manual}) {
        CQrvEntityAsn asn;
        asn.DwgDBID = "5-1";
        asn.EntInstID = "1F";
        asn.SheetID = "W1";
        asn.PageSet(page->PageDBID);
        page->EntityAsnAdd(&asn);
        page->DwgAdd("5-1");
    }
    p->DoCommand(cmdPanelCatalog, nullptr);
    vt::testing::Probe(p->Panel(0)); // notices from here on
    // Pages a and b were made for 5-1 and have no other drawing, so they are deleted. The other
    // two stay live and merely lose that drawing.
    p->DwgPagesRemove("5-1");
    EXPECT_EQ(QRV_PAGE_DELETED, a->DltState);
    EXPECT_EQ(QRV_PAGE_DELETED, b->DltState);
    EXPECT_EQ(QRV_PAGE_LIVE, shared->DltState);
    EXPECT_FALSE(shared->DwgFind("5-1"));
    EXPECT_TRUE(shared->DwgFind("5-2"));
    EXPECT_EQ(QRV_PAGE_LIVE, manual->DltState);
    EXPECT_FALSE(manual->DwgFind("5-1"));
    EXPECT_EQ(0, manual->EntityAsns.GetSize()) << "the drawing's assignments leave the page";
    // Two notices for two deletions show that no page was visited twice or skipped while the lists
    // were being changed.
    EXPECT_EQ((std::vector<std::string>{"PageDlt", "PageDlt"}), vt::testing::Probe(p->Panel(0))->visits) << "each page once";
    EXPECT_EQ(4, sheet->PageCount()) << "deleted pages stay listed";
}

TEST_F(Project, DrawingsAndUnloading)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    const CString id = iface->GetDwgDBID();
    EXPECT_EQ(iface, p->FindInterface(id));
    // The id with one more character must not match, so the lookup compares whole ids and not just
    // their beginning.
    CString upper = id;
    upper += "X";
    EXPECT_EQ(nullptr, p->FindInterface(upper));
    CString name;
    EXPECT_TRUE(p->GetDwgName(id, name));
    EXPECT_EQ("C:\\a.dwg", name.str());
    EXPECT_FALSE(p->GetDwgName("1-99", name));

    MakeSheet(p, "W1", "Doors");
    MakeTree(p);
    p->DoCommand(cmdPanelCatalog, nullptr);
    p->OpenWorksheetWnd(nullptr);
    p->OpenSpecWnd("http://portal/spec");
    // Window handles are noted for the panel and the two single windows before unloading, as the
    // objects behind them are deleted by it.
    const HWND made[] = {p->Panel(0)->m_hWnd, p->Windows()[0]->m_hWnd, p->Windows()[1]->m_hWnd};
    p->CloseAllAndUnload();
    for (HWND h : made)
        EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(nullptr, p->Panel(0));
    EXPECT_EQ(0, p->IsPanelShown(cmdPanelCatalog));
    EXPECT_EQ(0, p->Windows().GetSize());
    EXPECT_EQ(0, p->Sheets().GetCount());
    EXPECT_NE(nullptr, p->MenuRoot()) << "the menu tree stays";
    // The worksheet list is empty after unloading, but the project can still be used: asking for
    // W1 reads it back from the database.
    EXPECT_NE(nullptr, p->GetSheet("W1")) << "read again on next use";
}

} // namespace
