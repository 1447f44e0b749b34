// CQrvProjMgr_test.cpp: the project manager: binding a new drawing to a project, registering
// it, new projects, drawings leaving and removed, project deletion, its commands, worksheet
// loading, an entity's pages and the page display.
#include "coordination/CQrvProjMgr.h"

#include <gtest/gtest.h>

#include "coordination/CQrvTrx.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "platform/isam/sys.h"
#include "portal/CQrvWebDlgTmplt.h"
#include "testing/PortalSinks.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::RecordingDrawing;
using vt::testing::PumpUntil;

// Fixture for these tests. A test first queues on `ui` the dialogs and message boxes that a call
// is expected to open, each with a handler that operates it, and then calls the project manager,
// which runs those handlers from inside the call. The helpers below prepare such handlers,
// drawings without a project, and project records.
class ProjMgr : public CoordFixture {
protected:
    // Makes a drawing that belongs to no project yet, as `DwgNew` needs it; `Attach` is for tests
    // that start with a bound one. The interface is owned by `drawings`, so callers get a plain
    // pointer and must not delete it.
    CQrvInterfaceX* Detached(const char* name = "C:\\d.dwg")
    {
        auto* f = new RecordingDrawing(name);
        factories.emplace_back(f);
        drawings.push_back(std::make_unique<CQrvInterfaceX>(f));
        return drawings.back().get();
    }
    static void Fill(CQrvDlgProject& d) { SubmitProject(d, "New", "N-1"); }
    // The template download (527) expected with or without its tree step, cancelled at once.
    void CancelTemplate(bool withTree)
    {
        // `withTree` is captured by value because the handler runs only when the dialog opens,
        // long after this helper has returned.
        ui.dialogAs<CQrvWebDlgTmplt>(IDD_QRV_WEBDLG, "", [withTree](CQrvWebDlgTmplt& d) {
            EXPECT_EQ(withTree, d.m_withTree != FALSE);
            d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
        });
    }
    // The project record of the portal's project HO-7, made from its office template.
    static CQrvProjInfo HarbourOffices()
    {
        // `ProjDBID` stays unset here. `NewProject` writes the id it assigns into the record it is
        // given, and tests read it from there afterwards.
        CQrvProjInfo info;
        info.ProjName = "Harbour offices";
        info.ProjNum = "HO-7";
        info.ActvSys = "ARCH";
        return info;
    }
    // Reads a control's text as a `std::string`, so that it can be compared with literals and kept
    // after the dialog has closed.
    static std::string Text(CWnd& dlg, int id)
    {
        CString text;
        dlg.GetDlgItemText(id, text);
        return text.str();
    }
};

TEST_F(ProjMgr, DwgNewOnAnEmptyDatabaseAsksForTheProjectFirst)
{
    UserReady();
    // The same interface serves both halves of the test, so the second half also shows that a
    // refused binding leaves the drawing fit to be bound later.
    CQrvInterfaceX* iface = Detached();
    // Cancelled: the selection comes next; "do not use" gives no project and no id.
    ExpectNewProject(CancelProject);
    ui.dialogAs<CQrvDlgProjSel>(521, "Project Selection", [](CQrvDlgProjSel& d) { ChooseProject(d, 2); });
    // Starts as a non-null marker, so the null check below proves that `DwgNew` writes the output
    // even when it has no project to give. It must not be dereferenced.
    CQrvProject* out = reinterpret_cast<CQrvProject*>(1);
    EXPECT_EQ(nullptr, ProjMgrGet()->DwgNew(iface, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ("", iface->GetDwgDBID().str());
    CString stored;
    // The id exists in two places, in the interface and in the drawing itself. `GetDwgDBID` covers
    // the first and `ReadDwgDBID` the second, so both are checked.
    EXPECT_FALSE(iface->ReadDwgDBID(stored));

    // The project dialog completed: a new registered project, the drawing in it.
    ExpectNewProject(Fill);
    CancelTemplate(true);
    CQrvProject* p = ProjMgrGet()->DwgNew(iface, &out);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, out);
    EXPECT_EQ(p, iface->GetProject());
    EXPECT_EQ(1, p->Drawings().GetSize());
    const std::string id = p->GetProjDBID().str();
    // A drawing's id is its project's id, a dash and a number within the project: the first
    // drawing of project 5 gets "5-1".
    EXPECT_EQ(id + "-1", iface->GetDwgDBID().str());
    ASSERT_TRUE(iface->ReadDwgDBID(stored));
    EXPECT_EQ(id + "-1", stored.str());
    EXPECT_EQ("C:\\d.dwg", iface->m_dwgPath.str());
    EXPECT_EQ(1, iface->m_newDwg);
    EXPECT_FALSE(p->IsSaved()) << "the drawing record waits for the save";
    CQrvDwgInfo dwg;
    EXPECT_FALSE(ProjDBaseGet()->DwgGet(stored, &dwg));
    // Applies the project's first pending transaction by hand, standing in for the save of the
    // drawing. Only then does the database have the record, which is why `DwgGet` fails above and
    // succeeds below with the same id.
    p->GetTrxMgr()->GetAt(0)->Apply(stored);
    EXPECT_TRUE(ProjDBaseGet()->DwgGet(stored, &dwg));
    EXPECT_EQ("C:\\d.dwg", dwg.Pathname.str());
}

TEST_F(ProjMgr, DwgNewPasses)
{
    PortalDiscovered();
    CQrvProject* existing = MakeProject("Tower", "T-1");
    const std::string id = existing->GetProjDBID().str();
    // Set explicitly so that the existing project case must open the template dialog, whatever
    // default the preference has.
    PrefsGet()->WriteInt(kPrefRefrDwgNew, 1);
    struct Case {
        const char* name;
        // The values are those `ChooseProject` takes: 0 picks the existing project given by
        // number, 1 asks for a new one, 2 is "do not use" and -1 dismisses the dialog.
        std::vector<int> options; // one per selection dialog, -1 dismissed
        bool fromPortal;
        bool attached;
    } cases[] = {
        {"existing project", {0}, false, true},
        {"dismissed", {-1}, false, false},
        {"do not use", {2}, false, false},
        {"new from the portal's list", {1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrvInterfaceX* iface = Detached();
        for (int option : c.options) {
            // The dialog helper wants the project's number, and the id is that number as text, so
            // "12" becomes 12.
            const int selection = atoi(id.c_str());
            ui.dialogAs<CQrvDlgProjSel>(521, "Project Selection", [option, selection](CQrvDlgProjSel& d) {
                ChooseProject(d, option, selection);
            });
        }
        // Each case has a single option, so `back()` is the choice that decides which further
        // dialogs have to be queued before the call.
        if (c.options.back() == 1) {
            ExpectProgress(); // the portal's projects
            ui.dialogAs<CQrvDlgProject>(518, "Project Information", [](CQrvDlgProject& d) {
                PickPortalProject(d, "Harbour offices");
                EXPECT_TRUE(d.m_fromPortal);
                d.SendMessage(WM_COMMAND, IDOK, 0);
            });
        }
        // RefrDwgNew refreshes an existing project's template; a new one downloads it whole.
        if (c.options.back() == 0)
            CancelTemplate(false);
        if (c.options.back() == 1)
            CancelTemplate(true);
        // Called without the output pointer, which is optional; the return value alone tells
        // whether the drawing was bound.
        CQrvProject* p = ProjMgrGet()->DwgNew(iface);
        EXPECT_EQ(c.attached, p != nullptr);
        if (c.options.back() == 0) {
            EXPECT_EQ(existing, p);
        }
    }
    // Checked once after the loop, so it covers the requests of all four cases together.
    EXPECT_TRUE(Requests("lumo.do").empty()) << "picked from the portal: not registered again";
}

TEST_F(ProjMgr, ANewDrawingInAnExistingProjectRefreshesUnlessTurnedOff)
{
    PortalDiscovered();
    CQrvProject* existing = MakeProject("Tower", "T-1");
    const int selection = atoi(existing->GetProjDBID().str().c_str());
    struct Case {
        const char* stored; // RefrDwgNew, nullptr absent
        bool refreshed;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}};
    // The order of the cases matters. "absent" has to come first, because the later cases store
    // the preference and nothing in the loop removes it again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        if (c.stored)
            PrefsGet()->Write(kPrefRefrDwgNew, c.stored);
        CQrvInterfaceX* iface = Detached();
        ui.dialogAs<CQrvDlgProjSel>(521, "Project Selection", [selection](CQrvDlgProjSel& d) {
            ChooseProject(d, 0, selection);
        });
        if (c.refreshed)
            CancelTemplate(false);
        EXPECT_EQ(existing, ProjMgrGet()->DwgNew(iface));
        // With a refresh expected, an empty queue proves that the template dialog really opened;
        // otherwise the queued handler would still be pending.
        EXPECT_EQ(0u, ui.pending());
    }
}

TEST_F(ProjMgr, ANewProjectIsRegisteredAndGetsTheTemplatesTreeWorksheetsPagesAndValues)
{
    PortalDiscovered();
    CQrvProjInfo info = HarbourOffices();
    ExpectProgress();
    // The last flag decides whether the project stays loaded. With FALSE the call returns null
    // although the project is in the database, as `ANewProjectKeptOrNot` checks.
    CQrvProject* p = ProjMgrGet()->NewProject(&info, TRUE, TRUE);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, ProjMgrGet()->FindProject(info.ProjDBID));
    // Copied by value, because `p` no longer points to a live project once `UnloadProject` has
    // run, and the id is needed to load it again.
    const CString id = p->GetProjDBID();

    // Registered on the portal before its template came.
    ASSERT_EQ(1u, server->Uploads().size());
    const std::string dataset = server->Upload(server->Uploads()[0]);
    EXPECT_NE(std::string::npos, dataset.find("projectNumber=\"HO-7\"")) << dataset;
    EXPECT_EQ(1u, Requests("POST /app/ARCH/lumo.do").size());
    // A new project starts at 1, the value still found after a failed template download, and the
    // merge raises it to 2.
    EXPECT_EQ(2, p->m_pageVersion) << "the revision counter is raised after the merge";

    // Stored: everything is there again once the project is read back from the database.
    ProjMgrGet()->UnloadProject(id);
    // Unloading drops the project and freeing the manager drops its remaining state, so the next
    // `GetProject` has to build everything from the database. Without both steps the checks could
    // pass on objects still in memory.
    ProjMgrFree();
    p = ProjMgrGet()->GetProject(id);
    ASSERT_NE(nullptr, p->LoadMenuTree()) << "the system tree is the menu tree";
    EXPECT_NE(nullptr, p->FindMenuNode("DIV-08"));
    EXPECT_NE(nullptr, p->FindMenuNode("N-PAINT"));
    struct Case {
        const char* sheet;
        const char* guid;
        const char* defId;
        const char* value;
    } cases[] = {
        // Values without a change time (as the template's) have the time of the new page's
        // default values: equal times take the downloaded value.
        {"N-DOORS", "HI-1", "P-DOOR-MARK", "D01"},
        {"N-WINDOWS", "HI-2", "P-WIN-GLAZING", "2"},
        // A value with a change time of its own is newer than the defaults.
        {"N-WINDOWS", "HI-2", "P-WIN-HEIGHT", "48"},
    };
    // Traces each value through its worksheet to the single page made from the template. For
    // example, worksheet N-WINDOWS has page HI-2, whose P-WIN-HEIGHT must be "48" rather than the
    // default that the new page started with.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.defId);
        CQrvSheet* sheet = p->GetSheet(c.sheet);
        ASSERT_NE(nullptr, sheet);
        ASSERT_EQ(1, sheet->PageCount());
        CQrvSheetPage* page = sheet->PageAt(0);
        EXPECT_EQ(c.guid, page->PageGUID.str());
        EXPECT_EQ(QRV_PAGE_EXTERN, page->Create);
        EXPECT_EQ(c.value, page->ValueGet(c.defId).str());
    }
    // N-PAINT is in the menu tree, as checked above, but being a menu node does not bring a
    // worksheet: only those that the template's pages use are stored.
    EXPECT_EQ(nullptr, p->GetSheet("N-PAINT")) << "no page of the template needs it";
}

TEST_F(ProjMgr, ATemplateDownloadNotCompletedLeavesTheProjectAsFarAsItGot)
{
    struct Case {
        const char* name;
        const char* rule;
        bool waitForClose; // the dialog shows an error and waits to be closed
    } cases[] = {
        {"stalled, then cancelled", "action=stall", false},
        {"failed with 500", "action=status&status=500", true},
    };
    PortalDiscovered();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stalled download holds the queue's worker until it times out: each case has a
        // queue of its own.
        Rediscover();
        // Makes the portal misbehave for the template request only. The first case sends
        // "/_control/rule?path=/qrvonline/fetchProjects.do&action=stall", so the tree, fetched by
        // another request, still arrives.
        ASSERT_TRUE(server->Control(std::string("/_control/rule?path=/qrvonline/fetchProjects.do&") + c.rule));
        std::string status, button;
        const bool waitForClose = c.waitForClose;
        // `status` and `button` are captured by reference, which works because the dialog runs
        // inside the `NewProject` call below, while both are still in scope.
        ui.dialogAs<CQrvWebDlgTmplt>(IDD_QRV_WEBDLG, "", [&status, &button, waitForClose](CQrvWebDlgTmplt& d) {
            // The button changes its text from "Cancel" to "Close" when the dialog has given up,
            // so the caption is the sign that the error text is final.
            if (waitForClose)
                EXPECT_TRUE(PumpUntil([&] { return Text(d, IDCANCEL) == "Close"; }));
            else
                EXPECT_TRUE(PumpUntil([&] {
                    // Waits until the template step is under way before cancelling. Cancelling
                    // earlier could stop the tree step as well, and the check that the menu tree
                    // is stored would fail.
                    return d.m_step == CQrvWebDlgTmplt::STEP_TEMPLATE &&
                           d.GetStatusCode() == CQrvWebDlg::STATUS_PROGRESS;
                }));
            status = Text(d, IDC_WEBDLG_STATUS);
            button = Text(d, IDCANCEL);
            d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
        });
        CQrvProjInfo info = HarbourOffices();
        CQrvProject* p = ProjMgrGet()->NewProject(&info, FALSE, TRUE);
        ASSERT_NE(nullptr, p) << "the project stays";
        // Shows which way the dialog ended: "Cancel" means that it was stopped while still
        // working, "Close" that it had already failed by itself.
        EXPECT_EQ(waitForClose ? "Close" : "Cancel", button);
        EXPECT_FALSE(status.empty());
        if (waitForClose) {
            EXPECT_EQ("Unable to get response from server", status) << "the request's own error";
        }
        EXPECT_NE(nullptr, p->LoadMenuTree()) << "the tree came before the template";
        EXPECT_EQ(nullptr, p->GetSheet("N-DOORS")) << "no worksheet of the template";
        EXPECT_EQ(1, p->m_pageVersion) << "nothing merged";
    }
}

TEST_F(ProjMgr, ANewProjectKeptOrNot)
{
    UserReady();
    CQrvProjInfo info;
    info.ProjName = "Kept";
    CancelTemplate(true);
    CQrvProject* kept = ProjMgrGet()->NewProject(&info, FALSE, TRUE);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(kept, ProjMgrGet()->FindProject(info.ProjDBID));

    CQrvProjInfo other;
    other.ProjName = "Dropped";
    CancelTemplate(true);
    // The null result is not a failure here. The id in `other` is set and the record is stored;
    // the project is merely not left loaded.
    EXPECT_EQ(nullptr, ProjMgrGet()->NewProject(&other, FALSE, FALSE));
    EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(other.ProjDBID)) << "not kept open";
    CQrvProjInfo stored;
    ASSERT_TRUE(ProjDBaseGet()->ProjGet(other.ProjDBID, &stored)) << "the database keeps it";
    EXPECT_EQ("Dropped", stored.ProjName.str());
    EXPECT_NE(info.ProjDBID, other.ProjDBID);
}

TEST_F(ProjMgr, SelectProjectForCopy)
{
    CQrvProject* source = MakeProject("Tower", "T-1", "ARCH");
    // First round: option 1 asks for a new project, the project dialog opens and is cancelled, and
    // the selection comes back. The second selection is dismissed with -1, which ends the call
    // with null. All three dialogs are queued before the single call below.
    ui.dialogAs<CQrvDlgProjSelCpy>(533, "", [](CQrvDlgProjSelCpy& d) { ChooseProject(d, 1); });
    ExpectNewProject([](CQrvDlgProject& d) {
        EXPECT_EQ("ARCH", d.m_record->ActvSys.str()) << "the source's active system";
        CancelProject(d);
    }, false);
    ui.dialogAs<CQrvDlgProjSelCpy>(533, "", [](CQrvDlgProjSelCpy& d) { ChooseProject(d, -1); });
    EXPECT_EQ(nullptr, ProjMgrGet()->SelectProjectForCopy(source)) << "a dismissed selection gives no project";

    CQrvProject* annex = MakeProject("Annex", "A-2", "ARCH");
    const int number = atoi(annex->GetProjDBID());
    // Second round: an existing project is picked by number, so the call returns that loaded
    // project and no project dialog is queued.
    ui.dialogAs<CQrvDlgProjSelCpy>(533, "", [number](CQrvDlgProjSelCpy& d) { ChooseProject(d, 0, number); });
    EXPECT_EQ(annex, ProjMgrGet()->SelectProjectForCopy(source));
}

TEST_F(ProjMgr, DwgLeaveUnloadsTheLastDrawingsProject)
{
    CQrvProject* p = MakeProject();
    const CString id = p->GetProjDBID();
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    CQrvInterfaceX* b = Attach(p, "C:\\b.dwg");
    // With two drawings attached the request has no effect and raises no message. Callers cannot
    // take it that the project is gone after this call.
    ProjMgrGet()->UnloadProject(id);
    EXPECT_EQ(p, ProjMgrGet()->FindProject(id)) << "drawings still attached";
    ProjMgrGet()->DwgLeave(a);
    EXPECT_EQ(p, ProjMgrGet()->FindProject(id));
    EXPECT_EQ(1, p->Drawings().GetSize());
    EXPECT_EQ(nullptr, a->GetProject());
    // `p` must not be used after this line, because the last drawing's leaving unloads the
    // project. The remaining checks go by the copied id.
    ProjMgrGet()->DwgLeave(b);
    EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id)) << "the last drawing unloads the project";
    EXPECT_EQ(nullptr, b->GetProject());
}

TEST_F(ProjMgr, DwgRemoveOfAnOpenDrawing)
{
    CQrvProject* p = MakeProject();
    const CString projId = p->GetProjDBID();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    const CString dwgId = iface->GetDwgDBID();
    CQrvDwgInfo dwg;
    dwg.DwgDBID = dwgId;
    dwg.Pathname = "C:\\a.dwg";
    ASSERT_TRUE(ProjDBaseGet()->DwgPut(&dwg));
    EXPECT_TRUE(ProjMgrGet()->DwgRemove(&dwg));
    EXPECT_EQ(0, iface->m_on);
    EXPECT_EQ("", iface->GetDwgDBID().str());
    CString stored;
    EXPECT_FALSE(iface->ReadDwgDBID(stored)) << "the id leaves the drawing";
    // The whole vector is compared, so exactly one state change must have reached the drawing, and
    // it must be the all-zero one.
    EXPECT_EQ(std::vector<std::string>{"0:0:0"}, FactoryOf(iface)->states);
    EXPECT_EQ(nullptr, iface->GetProject());
    EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(projId)) << "no drawing left: unloaded";
    CQrvDwgInfo gone;
    EXPECT_FALSE(ProjDBaseGet()->DwgGet(dwgId, &gone));
}

TEST_F(ProjMgr, DwgRemoveOfAClosedDrawing)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* open = Attach(p, "C:\\open.dwg");
    CQrvDwgInfo dwg;
    // No interface is attached under this id, so the removal has only database records to delete,
    // and the open drawing of the same project must not notice it.
    dwg.DwgDBID = p->GetProjDBID() + "-9";
    dwg.Pathname = "C:\\closed.dwg";
    ASSERT_TRUE(ProjDBaseGet()->DwgPut(&dwg));
    EXPECT_TRUE(ProjMgrGet()->DwgRemove(&dwg));
    CQrvDwgInfo gone;
    EXPECT_FALSE(ProjDBaseGet()->DwgGet(dwg.DwgDBID, &gone));
    EXPECT_EQ(p, open->GetProject()) << "the other drawing stays";
    EXPECT_EQ(p, ProjMgrGet()->FindProject(p->GetProjDBID()));
}

// A removal whose delete the database does not complete (the n-th routed file call failing,
// for every n) is reported as failed and leaves the drawing's record and assignments all in
// place; a removal reported done has taken all of them.
TEST_F(ProjMgr, DwgRemoveReportsAFailedDeleteAndThenKeepsTheDrawingWhole)
{
    const CString projId = MakeProject()->GetProjDBID(); // unloaded by the first removal
    CQrvDwgInfo dwg;
    dwg.DwgDBID = projId + "-9";
    dwg.Pathname = "C:\\closed.dwg";
    CQrvDBaseProj* db = ProjDBaseGet();
    bool sawFailure = false;
    // The limit of 300 only guards against an endless loop. The normal end is the first round in
    // which nothing fired: if a removal makes 40 routed calls, rounds 1 to 40 each break one of
    // them and round 41 runs undisturbed and leaves the loop.
    for (long n = 1; n < 300; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        // Stored anew in every round, because a successful removal has taken the records and a
        // failed one has left them; either way the round starts with the same data.
        ASSERT_TRUE(db->DwgPut(&dwg));
        for (const char* handle : {"2A", "2B"}) {
            CQrvEntityAsn asn;
            asn.DwgDBID = dwg.DwgDBID;
            asn.EntInstID = handle;
            asn.PageSet(projId + "-1-1");
            ASSERT_TRUE(db->EntityAsnPut(&asn));
        }

        // Counting starts here, so the set-up above is not part of it and n = 1 is the first
        // routed call of the removal itself.
        vt::isam::sys::FailAt(n);
        CString why;
        const BOOL removed = ProjMgrGet()->DwgRemove(&dwg, why);
        const bool fired = vt::isam::sys::Fired();
        // Disarmed before the checks, since they use the database too and must not meet the
        // failure meant for the removal. `Fired` is read before this.
        vt::isam::sys::FailAt(0);

        CQrvDwgInfo stored;
        const bool kept = db->DwgGet(dwg.DwgDBID, &stored) != FALSE;
        // The check goes by the reported result and not by `fired`, because a failing call need
        // not make the whole removal fail. Whatever happened, the report and the stored data must
        // agree.
        EXPECT_EQ(removed != FALSE, !kept) << "reported done exactly when the record is gone";
        EXPECT_EQ(removed != FALSE, why.IsEmpty()) << "a failure gives its reason";
        EXPECT_EQ(kept, db->EntityAsnExists(dwg.DwgDBID, "2A") != FALSE) << "all or nothing";
        EXPECT_EQ(kept, db->EntityAsnExists(dwg.DwgDBID, "2B") != FALSE) << "all or nothing";
        if (!removed)
            sawFailure = true;
        if (!fired)
            break;
    }
    // Guards the loop itself: had the failures not reached the removal, the first rounds would
    // pass without testing anything.
    EXPECT_TRUE(sawFailure) << "some routed call made the removal fail";
}

// The stored data of one removal: drawing `dwgId` has entity 2A alone on page `alone` (made for
// it) and entity 2B on page `shared`, where the open drawing `otherId` has entity 3C, stored
// after 2B so that a walk of that page's assignments meets 2B first.
struct RemovalData {
    CString dwgId, otherId, alone, shared;

    // Can be called again in each round of a loop and restores what the previous removal took. The
    // ASSERT macros return from the enclosing function, which must be void, so a failure here ends
    // `Put` but not the calling test.
    void Put() const
    {
        CQrvDBaseProj* db = ProjDBaseGet();
        CQrvDwgInfo dwg;
        dwg.DwgDBID = dwgId;
        dwg.Pathname = "C:\\d.dwg";
        ASSERT_TRUE(db->DwgPut(&dwg));
        for (const CString* id : {&alone, &shared}) {
            CQrvSheetPage page;
            page.PageDBIDSet(*id);
            page.SheetID = "W1";
            // Both pages get the same mark, so the mark cannot be what saves the shared one. It
            // has to stay because entity 3C of the other drawing is still on it.
            page.Create = QRV_PAGE_ENTASN;
            ASSERT_TRUE(db->PagePut(&page));
        }
        CQrvEntityAsn other = Asn(otherId, "3C", shared);
        // From the second round on, 3C is still stored from the round before. Deleting it first
        // lets the loop below store it again after 2B, which keeps the order that the test depends
        // on.
        db->EntityAsnDelete(&other);
        for (CQrvEntityAsn asn : {Asn(dwgId, "2A", alone), Asn(dwgId, "2B", shared), other})
            ASSERT_TRUE(db->EntityAsnPut(&asn));
    }
    static CQrvEntityAsn Asn(const CString& dwg, const char* handle, const CString& page)
    {
        CQrvEntityAsn asn;
        asn.DwgDBID = dwg;
        asn.EntInstID = handle;
        asn.SheetID = "W1";
        asn.PageSet(page);
        return asn;
    }
    static bool PageStored(const CString& id)
    {
        CQrvSheetPage page;
        return ProjDBaseGet()->PageGet(id, &page) != FALSE;
    }
    // Everything of the drawing stored (true), or none of it (false); fails on a mixture.
    bool DrawingStored() const
    {
        CQrvDBaseProj* db = ProjDBaseGet();
        CQrvDwgInfo dwg;
        // The drawing's own record decides the answer, and both assignments and the page made for
        // it are then compared with it, so a partial removal is reported whichever piece is out of
        // step.
        const bool stored = db->DwgGet(dwgId, &dwg) != FALSE;
        EXPECT_EQ(stored, db->EntityAsnExists(dwgId, "2A") != FALSE) << "all or nothing";
        EXPECT_EQ(stored, db->EntityAsnExists(dwgId, "2B") != FALSE) << "all or nothing";
        EXPECT_EQ(stored, PageStored(alone)) << "the page made for the drawing alone goes with it";
        return stored;
    }
    // The data of the attached drawing `iface` beside the open drawing `other`, stored, with
    // the drawing's record as the drawings window hands it over.
    static RemovalData StoredFor(CQrvInterfaceX* iface, CQrvInterfaceX* other, CQrvDwgInfo& dwg)
    {
        // Taken from the interface, so `iface` must already be attached to its project; the page
        // ids below are built from it.
        CString projId;
        iface->GetProjDBID(projId);
        // For project 5 the pages are "5-W1-1", used by this drawing alone, and "5-W1-2", shared
        // with the other one.
        const RemovalData data{iface->GetDwgDBID(), other->GetDwgDBID(), projId + "-W1-1", projId + "-W1-2"};
        data.Put();
        dwg.DwgDBID = data.dwgId;
        // The folder differs from the stored record on purpose of no check here except the
        // message: `DwgRemoveTellsWhyItFailed` expects only "d.dwg" to be named, without the path.
        dwg.Pathname = "C:\\plans\\d.dwg";
        return data;
    }
};

// An open drawing removed while the n-th routed file call fails, for every n: reads of the
// pages and their assignments (record locks), the deletes, the commit. The page the drawing
// shares with another drawing is never deleted, whatever failed; a failed removal gives its
// reason and leaves the drawing attached with all its data, and can be done again; a removal
// reported done has taken all of it and detached the drawing.
TEST_F(ProjMgr, DwgRemoveUnderFailingCallsKeepsSharedPagesAndTheDrawing)
{
    CQrvProject* p = MakeProject();
    const CString projId = p->GetProjDBID();
    CQrvInterfaceX* other = Attach(p, "C:\\other.dwg"); // keeps the project loaded
    bool sawUnread = false, sawUnstored = false;
    for (long n = 1; n < 400; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        // A new drawing is attached in each round. The one before is detached by then, either by
        // its removal or by the repeated removal at the end of a failed round.
        CQrvInterfaceX* iface = Attach(p, "C:\\d.dwg");
        CQrvDwgInfo dwg;
        const RemovalData data = RemovalData::StoredFor(iface, other, dwg);

        vt::isam::sys::FailAt(n);
        CString why;
        const BOOL removed = ProjMgrGet()->DwgRemove(&dwg, why);
        const bool fired = vt::isam::sys::Fired();
        vt::isam::sys::FailAt(0);

        // Holds in every round, also in those where reading the page's assignments failed: an
        // unread list must not be taken for an empty one, or 3C would lose its page.
        EXPECT_TRUE(RemovalData::PageStored(data.shared)) << "a shared page is never deleted";
        EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(data.otherId, "3C"));
        EXPECT_EQ(removed != FALSE, !data.DrawingStored()) << "reported done exactly when it is gone";
        if (removed) {
            EXPECT_EQ(nullptr, iface->GetProject());
            EXPECT_EQ("", iface->GetDwgDBID().str());
            EXPECT_TRUE(why.IsEmpty());
        } else {
            EXPECT_EQ(p, iface->GetProject()) << "still attached";
            EXPECT_EQ(iface, p->FindInterface(data.dwgId));
            EXPECT_EQ(data.dwgId.str(), iface->GetDwgDBID().str());
            EXPECT_EQ(1, iface->m_on);
            CString stored;
            EXPECT_TRUE(iface->ReadDwgDBID(stored)) << "the id stays in the drawing";
            // `Find` returns -1 when the text is absent and 0 when it is at the start, hence the
            // comparison with 0. The two texts tell a failed read from a failed change or commit.
            const bool unread = why.Find("could not be read") >= 0;
            const bool unstored = why.Find("did not store") >= 0;
            EXPECT_TRUE(unread || unstored) << why.str();
            sawUnread = sawUnread || unread;
            sawUnstored = sawUnstored || unstored;
            // Runs with the failure switched off. It shows that the failed attempt left nothing in
            // the way, and it also clears the drawing's data for the next round.
            EXPECT_TRUE(ProjMgrGet()->DwgRemove(&dwg, why)) << "done once nothing fails";
            EXPECT_FALSE(data.DrawingStored());
        }
        // The other drawing is still attached, so removing this one must not unload the project,
        // whose pointer `p` the next round uses again.
        EXPECT_EQ(p, ProjMgrGet()->FindProject(projId));
        if (!fired)
            break;
    }
    // The two flags prove that the loop reached both kinds of failure; without them it could pass
    // even if the injected failures had hit only one kind.
    EXPECT_TRUE(sawUnread) << "some failure came from a read";
    EXPECT_TRUE(sawUnstored) << "some failure came from a change or the commit";
}

// A failed removal tells the user why, and the drawing stays attached: a failed read (the first
// routed call is the first page's record lock), and a failed commit (the last routed call of a
// removal that succeeds, counted on another drawing with the same data).
TEST_F(ProjMgr, DwgRemoveTellsWhyItFailed)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* other = Attach(p, "C:\\other.dwg");
    long calls = 0;
    {
        CQrvDwgInfo dwg;
        RemovalData::StoredFor(Attach(p, "C:\\d.dwg"), other, dwg);
        vt::isam::sys::FailAt(1L << 30); // counts, never fires
        ASSERT_TRUE(ProjMgrGet()->DwgRemove(&dwg));
        // If the counted removal made 60 routed calls, the second case below uses `FailAt(60)` and
        // hits the last one. This works only as long as both removals have the same data, which is
        // why both use `StoredFor`.
        calls = vt::isam::sys::CallCount();
        vt::isam::sys::FailAt(0);
    }
    struct Case {
        const char* id;
        long failAt;
        const char* reason;
    } cases[] = {
        {"a read", 1, "its records in the project database could not be read."},
        {"the commit", calls, "the project database did not store the change."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvInterfaceX* iface = Attach(p, "C:\\d.dwg");
        CQrvDwgInfo dwg;
        const RemovalData data = RemovalData::StoredFor(iface, other, dwg);
        // `DwgRemove` without the `why` argument shows the reason to the user itself, so the box
        // must be queued before the call. The tests that pass `why` get the reason as text and
        // queue no box.
        ui.messageBox(std::string("The drawing \"d.dwg\" was not removed from the project: ") + c.reason +
                          "\nThe drawing and its data are unchanged.",
                      IDOK);
        vt::isam::sys::FailAt(c.failAt);
        EXPECT_FALSE(ProjMgrGet()->DwgRemove(&dwg));
        EXPECT_TRUE(vt::isam::sys::Fired());
        vt::isam::sys::FailAt(0);
        EXPECT_TRUE(data.DrawingStored());
        EXPECT_EQ(p, iface->GetProject());
        EXPECT_EQ(data.dwgId.str(), iface->GetDwgDBID().str());
        // The repeated removal succeeds without a message and takes the data away, so the next
        // case starts from the same state as this one.
        EXPECT_TRUE(ProjMgrGet()->DwgRemove(&dwg));
    }
}

TEST_F(ProjMgr, ProjectDeleteIsRefusedWhileOpen)
{
    CQrvProject* p = MakeProject();
    const CString id = p->GetProjDBID();
    // No drawing is attached in this test: that the project is loaded is already enough for the
    // refusal, and the record must survive it.
    ui.messageBox("Close all drawings of this project first", IDOK);
    EXPECT_FALSE(ProjMgrGet()->ProjectDelete(id));
    CQrvProjInfo info;
    EXPECT_TRUE(ProjDBaseGet()->ProjGet(id, &info));

    // Deleting works only after unloading, and the null check before it makes sure that the second
    // attempt really tests a project that is not loaded.
    ProjMgrGet()->UnloadProject(id);
    ASSERT_EQ(nullptr, ProjMgrGet()->FindProject(id));
    EXPECT_TRUE(ProjMgrGet()->ProjectDelete(id));
    EXPECT_FALSE(ProjDBaseGet()->ProjGet(id, &info));
}

TEST_F(ProjMgr, CommandsBehindTheUserCheck)
{
    UserReady();
    struct Case {
        int command;
        UINT dialog; // 0: none; 516 the project list window without a project
    } cases[] = {{5, 528}, {6, 516}, {7, 509}, {8, 0}};
    // Each command runs with a valid user, so only its own window may open. An empty queue after
    // the call proves that the expected one did; command 8 queues none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.dialog == 516)
            ExpectProjectList(nullptr);
        else if (c.dialog)
            ui.dialog(c.dialog, "", nullptr);
        ProjMgrGet()->DoCommand(c.command);
        EXPECT_EQ(0u, ui.pending());
    }
    // A failed user check: the user information dialog was cancelled, nothing follows.
    NoUser();
    // For each of the three commands only the user dialog is queued. Once it is cancelled, the
    // command must end without opening its own window.
    for (int command : {5, 6, 7}) {
        CancelUserDialog();
        ProjMgrGet()->DoCommand(command);
    }
}

// The user check before the commands, against the loopback portal; the preferences dialog
// (509) shows that it passed.
TEST_F(ProjMgr, TheUserCheck)
{
    enum Step { Progress, ProgressFails, UserAnn, UserCancel, AskYes, AskNo, PortalBroken, Prefs };
    struct Case {
        const char* name;
        const char* user; // in the project database before the check
        bool portalDown;
        // The windows in the order they are expected. With the refused user corrected, for
        // example, discovery runs, the question is answered with yes, "ann" is entered, discovery
        // runs again and the preferences open, leaving 2 systems. Where the check fails, `Prefs`
        // is missing from the list.
        std::vector<Step> steps;
        int systems; // discovered after the check
    } cases[] = {
        {"user set, discovery answers: no dialog but its progress", "ann", false, {Progress, Prefs}, 2},
        {"no user: the user dialog, then discovery", "", false, {UserAnn, Progress, Prefs}, 2},
        {"no user, the user dialog cancelled", "", false, {UserCancel}, 0},
        {"discovery refused, the user corrected", "nobody", false, {Progress, AskYes, UserAnn, Progress, Prefs}, 2},
        {"discovery refused, the user not corrected", "nobody", false, {Progress, AskNo}, 0},
        {"the portal down: named, no question about the user", "ann", true, {ProgressFails, PortalBroken}, 0},
    };
    StartPortal();
    const std::string master = server->UserMasterUrl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the queue and the systems it has discovered. Otherwise the 2 systems from one case
        // would still be there in the next, and the check would have no reason to ask the portal
        // again.
        WebQueFree();
        ProjDBaseGet()->UserIDSet(c.user);
        // Set in every case and not only when the portal is down, so that no case depends on the
        // address left by the one before.
        UserMasterURLSet(c.portalDown ? kNoPortal : master.c_str());
        // Filled by the handler of the failing progress dialog, which runs inside `DoCommand`
        // below while this variable is still alive.
        std::string error;
        for (Step s : c.steps) {
            switch (s) {
            case Progress: ExpectProgress(); break;
            case ProgressFails:
                ui.dialogAs<CQrvWebDlg>(IDD_QRV_WEBDLG, "", [&error](CQrvWebDlg& d) {
                    EXPECT_TRUE(PumpUntil([&] { return Text(d, IDCANCEL) == "Close"; }));
                    error = Text(d, IDC_WEBDLG_STATUS);
                    d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
                });
                break;
            case UserAnn:
                ui.dialogAs<CQrvDlgUser>(528, "User Information", [](CQrvDlgUser& d) {
                    d.SetDlgItemText(5012, "ann");
                    d.SetDlgItemText(5013, "ann-secret");
                    d.SendMessage(WM_COMMAND, IDOK, 0);
                });
                break;
            case UserCancel: CancelUserDialog(); break;
            case AskYes: ui.messageBox("Do you want to modify your user information?", IDYES); break;
            case AskNo: ui.messageBox("Do you want to modify your user information?", IDNO); break;
            case PortalBroken:
                ui.messageBox(std::string("The portal at ") + kNoPortal +
                                  " could not be reached or answered something that is not a reply.",
                              IDOK);
                break;
            case Prefs: ui.dialog(509, "", nullptr); break;
            }
        }
        // Starts the check and, if it passes, opens the preferences. Everything the steps describe
        // happens within this one call.
        ProjMgrGet()->DoCommand(cmdSystemSetup);
        EXPECT_EQ(c.systems, WebQueGet()->GetActvSysCount());
        if (c.portalDown) {
            EXPECT_FALSE(error.empty()) << "the queue's error is shown";
        }
    }
}

TEST_F(ProjMgr, TheProjectsActiveSystemRecordComesFromTheDiscovery)
{
    UserReady();
    CQrvProject* listed = MakeProject("Tower", "T-1", "INT");
    ASSERT_NE(nullptr, listed->GetActvSysRec());
    EXPECT_EQ("INT", listed->GetActvSysRec()->sysCode.str());
    CQrvProject* unlisted = MakeProject("Annex", "A-1", "MEP");
    // A project may name a system that the portal did not report. Its record is then null, so
    // users of `GetActvSysRec` have to check for that.
    EXPECT_EQ(nullptr, unlisted->GetActvSysRec());
}

TEST_F(ProjMgr, LoadAllSheetsLoadsEachOnce)
{
    CQrvProject* p = MakeProject();
    const CString id = p->GetProjDBID();
    MakeSheet(p, "W1", "Doors");
    MakeSheet(p, "W2", "Windows");
    ProjMgrGet()->UnloadProject(id);
    p = ProjMgrGet()->GetProject(id);
    ASSERT_NE(nullptr, p);
    // Loading a project does not load its worksheets; `GetSheet` below then fetches a single one
    // on demand.
    EXPECT_EQ(0, p->Sheets().GetCount());
    CQrvSheet* w1 = p->GetSheet("W1");
    ASSERT_NE(nullptr, w1);
    EXPECT_EQ(p, w1->OwnerGet());
    ProjMgrGet()->LoadAllSheets(p);
    // The second call must add nothing. W1 was loaded singly and W2 by the first call, so the
    // count stays at 2, and pointers to worksheets already handed out remain valid.
    ProjMgrGet()->LoadAllSheets(p);
    EXPECT_EQ(2, p->Sheets().GetCount());
    EXPECT_EQ(w1, p->GetSheet("W1")) << "a loaded worksheet is kept";
    EXPECT_EQ(p, p->GetSheet("W2")->OwnerGet());
    EXPECT_EQ(nullptr, ProjMgrGet()->GetProject("999"));
}

TEST_F(ProjMgr, EntityPagesOnePerWorksheet)
{
    CQrvProject* p = MakeProject();
    CQrvSheet* w1 = MakeSheet(p, "W1", "Doors");
    CQrvSheet* w2 = MakeSheet(p, "W2", "Windows");
    CQrvSheetPage* a = p->NewPage("W1", nullptr);
    CQrvSheetPage* b = p->NewPage("W1", nullptr);
    CQrvSheetPage* c = p->NewPage("W2", nullptr);
    // Entity 1F gets three pages, two of them on W1. The result has one page per worksheet, so `a`
    // and `c` are expected and `b` is left out.
    for (CQrvSheetPage* page : {a, b, c}) {
        CQrvEntityAsn asn;
        asn.DwgDBID = "5-1";
        asn.EntInstID = "1F";
        asn.SheetID = page->SheetID;
        asn.PageSet(page->PageDBID);
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    }
    CTypedPtrArray<CPtrArray, CQrvSheetPage*> pages;
    EXPECT_EQ(2, ProjMgrGet()->EntityPagesGet(p, "5-1", "1F", pages));
    ASSERT_EQ(2, pages.GetSize());
    EXPECT_EQ(w1, pages[0]->Sheet);
    EXPECT_EQ(a, pages[0]) << "the worksheet's first assignment";
    EXPECT_EQ(w2, pages[1]->Sheet);
    // An entity without assignments gives 0, and the same array is passed again, still holding the
    // two pages of the call before.
    EXPECT_EQ(0, ProjMgrGet()->EntityPagesGet(p, "5-1", "2F", pages));
}

TEST_F(ProjMgr, PageDisplayMessages)
{
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    CQrvSheetPage* page = p->NewPage("W1", nullptr);
    CString message = "unchanged";
    // The text before the first dash of a page id names the project, so "999-1-1" fails at project
    // 999 before any page is looked for.
    EXPECT_FALSE(ProjMgrGet()->PageDisplay("999-1-1", &message));
    EXPECT_EQ("Project \"999\" has been deleted", message.str());
    // Here the project exists and only the page is missing, which gives the other message: for
    // project 5 it names page "5-1-77".
    CString missing = p->GetProjDBID() + "-1-77";
    EXPECT_FALSE(ProjMgrGet()->PageDisplay(missing, &message));
    EXPECT_EQ("Page \"" + missing.str() + "\" has been deleted", message.str());
    // Reset to a marker, because a successful display must leave the caller's message alone and
    // not clear it.
    message = "unchanged";
    EXPECT_TRUE(ProjMgrGet()->PageDisplay(page->PageDBID, &message));
    EXPECT_EQ("unchanged", message.str());
    ASSERT_EQ(1, p->Windows().GetSize());
    EXPECT_EQ("QRV Worksheet", vt::testing::Title(p->Windows()[0]));
    // Closes the worksheet window that the display opened and unloads the project, so `p` and
    // `page` must not be used after it.
    p->CloseAllAndUnload();
}

} // namespace
