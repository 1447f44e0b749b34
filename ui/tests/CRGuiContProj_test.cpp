// CRGuiContProj_test.cpp: the project list window and its panel on a real project database,
// run modally as its callers run it: the calling project selected at start, the buttons
// following the selection, Show Inactive Projects, New (with the template download from the
// loopback portal), Edit, Delete, Upload, Refresh, Export and Import, commands on a project
// with pending drawing transactions or one that cannot be loaded, the bands of its layout,
// and closing.
#include "ui/CRGuiContProj.h"
#include "ui/CQrvDlgActvSys.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiGRecMgrProj.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/tests/UiCoordFixture.h"

#include "coordination/CQrvTrx.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRPrefs.h"
#include "portal/CQrvWebDlgTmplt.h"
#include "widgets/CRGuiBtn.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vt::ui::test {
namespace {

using vt::testing::UserClose;

// Runs the project list as a modal window and lets each test drive it from inside. The members
// wnd, panel and root are set only while the window is open, so the helpers that use them may be
// called only within the function given to Run; checks on the database can also follow after it.
class ProjectList : public ProjListTest {
protected:
    void TearDown() override
    {
        root = nullptr; // a window's root, gone with it
        ProjListTest::TearDown();
    }
    // The project list window for `project` (null: none) run modally; `act` drives it while it
    // is open, then the user closes it by its close box, which ends the run with IDCANCEL.
    void Run(CQrvProject* project, const std::function<void()>& act)
    {
        // This only registers the handler; it runs once DoModal below has opened the window.
        // Capturing by reference is sound because Run does not return before the modal loop ends.
        ui.dialogAs<CQrvDlgAdv>(516, "QRV Project List", [&](CQrvDlgAdv& w) {
            wnd = &w;
            root = w.m_root; // the window's
            // The panel is expected to be the root's first child; the cast is unchecked, so a
            // change in how the window builds its root has to be followed here.
            panel = static_cast<CRGuiContProj*>(w.m_root->GetChild(0));
            // Handles what was posted while the window opened, so that act sees the finished
            // start-up state.
            PumpMessages();
            act();
            // Cleared before the close, as the window takes its root with it.
            root = nullptr;
            UserClose(&w);
        });
        // Stays in force to the end of Run and so covers creating the window, the modal loop and
        // deleting it.
        CQrvResourceGuard guard(plugin);
        CQrvDlgAdv* list = CQrvDlgAdv::CreateProjectList(project, nullptr);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(IDCANCEL, list->DoModal());
        delete list;
        wnd = nullptr;
        panel = nullptr;
    }
    CRGuiGridQrv* Grid() const { return panel->GetGrid(); }
    CRGuiGRecMgrProj* Records() const { return panel->GetRecords(); }
    HWND RootWnd() const { return wnd->m_root->m_hWnd; }
    // A command may open dialogs of its own, and the click returns only after they are answered.
    // Every answer must therefore be registered with ui before the call.
    void Press(int command) { ClickOn(panel->GetButton(command)); }
    // Clicks the name cell of the record (scrolled into the page first).
    void Select(int record)
    {
        // Must come before GetTopRecord, since scrolling can change the top record. Cells are
        // addressed by their row on the page: with top record 5, record 7 is in row 2.
        Grid()->SetFocusCell(2, record);
        ClickOn(Grid()->GetCell(2, record - Grid()->GetTopRecord()));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(nullptr, panel->GetSelectedProject());
    }
    // The record whose project has that name; -1 when none.
    int RecordOf(const char* name)
    {
        for (int i = 0; i < Records()->GetRecordCount(); ++i)
            if (Records()->m_records[i]->m_info->ProjName == name)
                return i;
        return -1;
    }
    // Keeps the order of the records, so comparing with this also checks the order of the list.
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Records()->GetRecordCount(); ++i)
            out.push_back(Records()->m_records[i]->m_info->ProjName.str());
        return out;
    }
    // "E" or "-" for each button 200 to 209.
    std::string States()
    {
        std::string s;
        // Depends on the command numbers being consecutive: the character at position i stands for
        // button 200 + i. In "E---EE----" buttons 200, 204 and 205 are enabled.
        for (int cmd = RGC_PROJ_SHOWINACTIVE; cmd <= RGC_PROJ_VALIDATE; ++cmd)
            s += panel->GetButton(cmd)->m_enabled ? 'E' : '-';
        return s;
    }
    int ShowInactiveSprite() { return static_cast<CRGuiBtnQrv*>(panel->GetButton(RGC_PROJ_SHOWINACTIVE))->m_sprite; }
    std::string Selected()
    {
        CQrvProjInfo* info = panel->GetSelectedProject();
        return info ? info->ProjName.str() : "";
    }
    // A project stored with a worksheet whose specification is marked changed, not loaded.
    std::string StoreDirty(const char* name, const char* num)
    {
        // MakeProject leaves the project loaded, which is why it is unloaded again below; the
        // commands under test have to load it themselves.
        CQrvProject* p = MakeProject(name, num, "ARCH");
        CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
        sheet->SpecDirty = TRUE;
        // Stored after SpecDirty is set, so that the mark is in the database and survives the
        // unloading.
        ProjDBaseGet()->SheetPut(sheet);
        // Copied before the unloading, after which p must no longer be used.
        const std::string id = p->GetProjDBID().str();
        ProjMgrGet()->UnloadProject(id.c_str());
        return id;
    }

    // Needs the open window, so call it only from within Run's function.
    void KeepWindow(const std::string& name) { SavePng(wnd->m_hWnd, name); }

    CQrvDlgAdv* wnd = nullptr;
    CRGuiContProj* panel = nullptr;
};

// Only New, Show Inactive Projects and Import without a selection.
const char* const kNoSelection = "E---EE----";
// One character for each button, in the same order as kNoSelection: a selected project enables all
// ten.
const char* const kSelection = "EEEEEEEEEE";

TEST_F(ProjectList, StartsWithTheCallingProjectSelected)
{
    Store("Alder", "A-1", "Acme");
    Store("Birch", "B-2", "Bolt", "INT");
    // Made last, so it stands in the third row: a list that simply selected its first row would
    // fail. MakeProject also leaves it open, as a calling project is.
    CQrvProject* p = MakeProject("Cedar", "C-3");
    Run(p, [&] {
        EXPECT_EQ("Cedar", Selected());
        EXPECT_EQ(kSelection, States());
        int col = -1;
        ASSERT_TRUE(Grid()->GetFocusCell(&col, nullptr, nullptr));
        EXPECT_EQ(0, col) << "the row's first cell";
        KeepWindow("projlist-three");
    });
    // Without a project no start-up command: the root's first-focus rule gives the first tab
    // stop, the first row's first cell, the focus.
    Run(nullptr, [&] {
        // With no project the window has neither a start-up command nor a main widget, so the
        // focus on cell (0, 0) can come only from the root's own rule.
        EXPECT_EQ(0, wnd->m_startupCmd);
        EXPECT_EQ(nullptr, wnd->m_mainWidget);
        EXPECT_EQ(Grid()->GetCell(0, 0), wnd->m_root->GetFocusWidget());
    });
}

TEST_F(ProjectList, ButtonsAndTitleFollowTheFocusInTheGrid)
{
    Store("Alder", "A-1");
    Store("Birch", "B-2");
    Run(nullptr, [&] {
        // Opening the window puts the focus on the first cell, which counts as a selection; it is
        // taken away to get the state without one.
        wnd->m_root->SetFocusWidget(nullptr, FALSE);
        PumpMessages();
        EXPECT_EQ(kNoSelection, States());
        EXPECT_EQ("", Selected());
        Select(1);
        EXPECT_EQ("Birch", Selected());
        EXPECT_EQ(kSelection, States());
        // The title band's name: some white text on the band colour left of "New".
        RECT title;
        panel->GetRect(&title);
        CRGuiImgStore* store = CRGuiImgStore::Get();
        int white = 0;
        // Counts the pixels that match colour 30 exactly in a strip 76 pixels wide, leaving out
        // two rows at the top and bottom of the band. The limit of 20 only tells drawn text from
        // none and does not check which name it is.
        for (int x = title.left + 4; x < title.left + 80; ++x)
            for (int y = title.top + 2; y < title.top + store->m_sizes[20] - 2; ++y)
                white += GetWindowPixel(RootWnd(), x, y) == store->m_colors[30];
        EXPECT_GT(white, 20) << "\"Project: Birch\" is drawn";
        // The focus leaves the grid (to nothing): no selection.
        wnd->m_root->SetFocusWidget(nullptr, FALSE);
        // Gives the panel the chance to update and repaint before its buttons and pixels are read.
        PumpMessages();
        EXPECT_EQ(kNoSelection, States());
        // The same strip as above, now expected to be empty: the name has to be erased as well as
        // the buttons disabled.
        int whiteAfter = 0;
        for (int x = title.left + 4; x < title.left + 80; ++x)
            for (int y = title.top + 2; y < title.top + store->m_sizes[20] - 2; ++y)
                whiteAfter += GetWindowPixel(RootWnd(), x, y) == store->m_colors[30];
        EXPECT_EQ(0, whiteAfter);
    });
}

TEST_F(ProjectList, ShowInactiveTogglesItsPictureThePreferenceAndKeepsTheRow)
{
    Store("Alder", "A-1");
    Store("Birch", "B-2");
    Store("Cedar", "C-3", "", "ARCH", TRUE);
    Run(nullptr, [&] {
        EXPECT_EQ((std::vector<std::string>{"Alder", "Birch", "Cedar"}), Names()) << "shown when not stored";
        EXPECT_EQ(23, ShowInactiveSprite());
        // Selects Cedar, the inactive project, so that hiding inactive ones takes away the very
        // row that has the focus.
        Select(2);
        struct Step {
            BOOL shown;
            int sprite;
            std::vector<std::string> names;
            // Hiding removes record 2, and the focus moves to the last one left, 1. Showing Cedar
            // again keeps it at 1 and does not bring it back to 2.
            int focused; // record
        } steps[] = {{FALSE, 22, {"Alder", "Birch"}, 1}, {TRUE, 23, {"Alder", "Birch", "Cedar"}, 1}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.shown);
            Press(RGC_PROJ_SHOWINACTIVE);
            EXPECT_EQ(s.names, Names());
            EXPECT_EQ(s.sprite, ShowInactiveSprite());
            // Starts as the opposite of what is expected, so a read that leaves the variable
            // untouched cannot pass.
            BOOL stored = !s.shown;
            ASSERT_TRUE(PrefsGet()->ReadBool("ShowInactive", stored));
            EXPECT_EQ(s.shown, stored);
            int col = -1, rec = -1;
            ASSERT_TRUE(Grid()->GetFocusCell(&col, nullptr, &rec));
            // Select clicked in column 2; reloading the records must keep the column as well as
            // the row.
            EXPECT_EQ(2, col);
            EXPECT_EQ(s.focused, rec) << "clamped to the last row";
        }
        // A third press leaves inactive projects hidden, which differs from the default of showing
        // them. The next window can start hidden only by reading the stored preference.
        Press(RGC_PROJ_SHOWINACTIVE);
    });
    // A new window starts with the last choice.
    Run(nullptr, [&] {
        EXPECT_FALSE(panel->m_showInactive);
        EXPECT_EQ((std::vector<std::string>{"Alder", "Birch"}), Names());
    });
}

TEST_F(ProjectList, NewProjectWithOneSystemGetsItsTemplate)
{
    PortalDiscovered();
    // One active system: no choice to make.
    CQrvWebQue* queue = WebQueGet();
    // Runs backwards because RemoveAt moves the later entries down. The array holds plain
    // pointers, so each system is deleted before its entry is removed.
    for (INT_PTR i = queue->m_actvSys.GetSize() - 1; i >= 0; --i)
        if (queue->m_actvSys[i]->sysCode != "ARCH") {
            delete queue->m_actvSys[i];
            queue->m_actvSys.RemoveAt(i);
        }
    ASSERT_EQ(1, queue->GetActvSysCount());
    Store("Alder", "A-1");
    Run(nullptr, [&] {
        // Cancelled: nothing stored.
        ExpectProgress(); // the portal's projects
        ui.dialogAs<CQrvDlgProject>(518, "Project Information", [](CQrvDlgProject& d) {
            // Typed and then cancelled: the name must not turn up in the list.
            d.SetDlgItemText(5079, "Dropped");
            CancelProject(d);
        });
        Press(RGC_PROJ_NEW);
        EXPECT_EQ((std::vector<std::string>{"Alder"}), Names());

        ExpectProgress();
        ui.dialogAs<CQrvDlgProject>(518, "Project Information", [](CQrvDlgProject& d) {
            // The only active system is filled in without asking. The database id is still empty
            // because the project is not stored until OK.
            EXPECT_EQ("ARCH", d.m_record->ActvSys.str());
            EXPECT_TRUE(d.m_record->ProjDBID.IsEmpty());
            PickPortalProject(d, "Harbour offices");
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        // One press now leads to three windows: the portal's projects, the project dialog and,
        // after OK, the template download. A cancelled dialog has no third one.
        ExpectProgress(); // the template download
        Press(RGC_PROJ_NEW);
        EXPECT_EQ((std::vector<std::string>{"Alder", "Harbour offices"}), Names());
    });
    // Read straight from the database, since the window and its records are gone. The entries are
    // plain pointers that ProjInfoArrayFree releases, so the id is copied into a string first.
    CTypedPtrArray<CPtrArray, CQrvProjInfo*> projects;
    ProjDBaseGet()->ProjListGet(TRUE, projects);
    std::string id;
    for (INT_PTR i = 0; i < projects.GetSize(); ++i)
        if (projects[i]->ProjName == "Harbour offices")
            id = projects[i]->ProjDBID.str();
    ProjInfoArrayFree(projects);
    ASSERT_FALSE(id.empty());
    // Has to come before GetProject: FindProject finds only loaded projects, and GetProject loads
    // this one.
    EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id.c_str())) << "the panel keeps no project loaded";
    EXPECT_EQ(0u, server->Uploads().size()) << "picked from the portal: not registered again";
    CQrvProject* p = ProjMgrGet()->GetProject(id.c_str());
    CQrvSheet* doors = p->GetSheet("N-DOORS");
    ASSERT_NE(nullptr, doors) << "the template's worksheets are stored";
    // Asserted, as PageAt(0) below needs a page. The mark "D01" shows that the values of the
    // template came along and not just empty worksheets.
    ASSERT_EQ(1, doors->PageCount());
    EXPECT_EQ("D01", doors->PageAt(0)->ValueGet("P-DOOR-MARK").str());
}

TEST_F(ProjectList, EditStoresOnlyOnOk)
{
    const std::string id = Store("Alder", "A-1", "Acme");
    struct Case {
        int answer;
        // The cases share one stored project and their order matters: Cancel must leave the flag
        // FALSE, then OK turns it TRUE. The other way round, the Cancel case would find TRUE
        // already stored.
        BOOL inactive; // stored afterwards
    } cases[] = {{IDCANCEL, FALSE}, {IDOK, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Run(nullptr, [&] {
            Select(0);
            ui.dialogAs<CQrvDlgProject>(518, "Project Information", [&](CQrvDlgProject& d) {
                EXPECT_EQ(id, d.m_record->ProjDBID.str());
                // The box means Active, so clearing it sets Inactive to TRUE once OK stores it.
                d.CheckDlgButton(5056, BST_UNCHECKED); // an existing project: only its Active flag
                d.SendMessage(WM_COMMAND, c.answer, 0);
            });
            Press(RGC_PROJ_EDIT);
            // Checked in the open list and below in the database, so that the two cannot drift
            // apart.
            EXPECT_EQ(c.inactive, Records()->GetRecord(0)->m_info->Inactive);
        });
        CQrvProjInfo info;
        ASSERT_TRUE(Stored(id, &info));
        EXPECT_EQ(c.inactive, info.Inactive);
        // Changing the flag must keep the rest of the record; the client stored at the start shows
        // that.
        EXPECT_EQ("Acme", info.Client.str());
    }
    // The list shows what was stored.
    Run(nullptr, [&] {
        ASSERT_EQ((std::vector<std::string>{"Alder"}), Names()) << "inactive projects shown when not stored";
        EXPECT_TRUE(Records()->GetRecord(0)->m_info->Inactive);
    });
}

TEST_F(ProjectList, NewProjectWithTwoSystemsAsksWhichOneFirst)
{
    PortalDiscovered();
    // The choice dialog appears only with more than one active system, so this checks the
    // condition the whole test rests on.
    ASSERT_EQ(2, WebQueGet()->GetActvSysCount());
    Run(nullptr, [&] {
        // The choice cancelled: no project dialog, nothing stored.
        ui.dialogAs<CQrvDlgActvSys>(529, "Select Active System",
                                    [](CQrvDlgActvSys& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
        Press(RGC_PROJ_NEW);
        EXPECT_TRUE(Names().empty());

        // INT chosen: the project dialog starts with it.
        ui.dialogAs<CQrvDlgActvSys>(529, "Select Active System", [](CQrvDlgActvSys& d) {
            // The list box shows descriptions and not codes, so the row is found by the
            // description belonging to INT.
            const CString desc = WebQueGet()->FindActvSys("INT")->desc;
            const int at = d.m_list.FindStringExact(-1, desc);
            ASSERT_GE(at, 0);
            d.m_list.SetCurSel(at);
            // SetCurSel does not send LBN_SELCHANGE to the parent, so the notice a user's click
            // would cause is sent by hand; otherwise the dialog would not hear of the selection.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(5080, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        ExpectProgress(); // the portal's projects of INT
        std::string chosen;
        ui.dialogAs<CQrvDlgProject>(518, "Project Information", [&](CQrvDlgProject& d) {
            // Copied while the dialog is open, since its record is to be reached only from here;
            // the check follows after the press.
            chosen = d.m_record->ActvSys.str();
            CancelProject(d);
        });
        Press(RGC_PROJ_NEW);
        EXPECT_EQ("INT", chosen);
        EXPECT_TRUE(Names().empty());
    });
}

TEST_F(ProjectList, DrawingsAndValidateOpenTheirDialogsForTheSelectedProject)
{
    const std::string id = Store("Alder", "A-1");
    Run(nullptr, [&] {
        Select(0);
        ui.dialog(524, "Drawings for project \"Alder\"",
                  [](const auto& r) { ::SendMessage(r.window, WM_COMMAND, IDCANCEL, 0); });
        Press(RGC_PROJ_DRAWINGS);
        // Store leaves the project unloaded, so finding it here would mean that the command had
        // loaded it and left it so.
        EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id.c_str())) << "the drawings dialog loads no project";

        bool loaded = false;
        ui.dialog(525, "", [&](const auto& r) {
            // Looked up while the dialog is still open, the only moment at which the loading can
            // be seen; after Press the project must be gone again.
            loaded = ProjMgrGet()->FindProject(id.c_str()) != nullptr;
            ::SendMessage(r.window, WM_COMMAND, IDCANCEL, 0);
        });
        Press(RGC_PROJ_VALIDATE);
        EXPECT_TRUE(loaded) << "validated while loaded";
        EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id.c_str())) << "and unloaded afterwards";
    });
}

TEST_F(ProjectList, DeleteRefusesAnOpenProjectAndAsksWithNoAsDefault)
{
    const std::string alder = Store("Alder", "A-1");
    // MakeProject leaves Birch open, while Alder is only stored. That difference decides between
    // the refusal and the question.
    CQrvProject* open = MakeProject("Birch", "B-2");
    const std::string birch = open->GetProjDBID().str();
    CQrvProjInfo info;
    Run(nullptr, [&] {
        // The row is looked up by name, so the test does not depend on the order of the list.
        Select(RecordOf("Birch"));
        ui.messageBox("You can't delete a project while you're working on it", IDOK);
        Press(RGC_PROJ_DELETE);
        EXPECT_TRUE(Stored(birch, &info));

        Select(RecordOf("Alder"));
        ui.messageBox("Are you sure you want to delete project \"Alder\"?", IDNO);
        Press(RGC_PROJ_DELETE);
        EXPECT_TRUE(Stored(alder, &info));
        // The last recorded call is the question just answered. MB_DEFBUTTON2 makes its second
        // button, No, the default, so pressing Enter by mistake deletes nothing.
        EXPECT_NE(std::string::npos, ui.calls().back().detail.find("MB_DEFBUTTON2")) << ui.calls().back().detail;

        ui.messageBox("Are you sure you want to delete project \"Alder\"?", IDYES);
        // Alder is not selected again: answering No must have kept the selection. After Yes the
        // list reloads without it.
        Press(RGC_PROJ_DELETE);
        EXPECT_FALSE(Stored(alder, &info));
        EXPECT_EQ((std::vector<std::string>{"Birch"}), Names());
    });
}

TEST_F(ProjectList, PendingTransactionsRefuseUploadExportAndValidate)
{
    CQrvProject* p = MakeProject("Alder", "A-1");
    // An unsaved drawing transaction makes IsSaved return FALSE, the state in which the three
    // commands must refuse. Asserted next, because without it they would go ahead.
    p->AddTrx(new CQrvTrxDwgNew(p, "D1", "Z:\\tmp\\a.dwg"));
    ASSERT_FALSE(p->IsSaved());
    struct Case {
        int command;
        const char* message;
    } cases[] = {
        {RGC_PROJ_UPLOAD, "Before uploading, you must save all\n CAD changes for drawings in this project."},
        {RGC_PROJ_EXPORT, "Before exporting, you must save all\n CAD changes for drawings in this project."},
        {RGC_PROJ_VALIDATE, "Before validating, you must save all\n CAD changes for drawings in this project."},
    };
    Run(nullptr, [&] {
        Select(0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            ui.messageBox(c.message, IDOK);
            Press(c.command);
            // Compares the pointer and not just the id: the project must be the same object as
            // before, neither unloaded nor loaded anew, or its pending transaction would be lost.
            EXPECT_EQ(p, ProjMgrGet()->FindProject(p->GetProjDBID())) << "the open project stays";
        }
    });
}

TEST_F(ProjectList, ExportLoadsTheProjectAndUnloadsItAgain)
{
    const std::string id = Store("Alder", "A-1");
    // The same file under two names: the Windows path is what the file dialog returns to the
    // program, while the check after the run uses the host's path.
    const std::string file = dir.windows("alder.qrvexp");
    Run(nullptr, [&] {
        Select(0);
        // Both answers are registered before the press: the file name first, then the message that
        // closes the export.
        ui.fileDialog("Export Project to File", file);
        ui.messageBox("Export complete", IDOK);
        Press(RGC_PROJ_EXPORT);
    });
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/alder.qrvexp"));
    EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id.c_str()));
}

TEST_F(ProjectList, UploadReportsItsResultAndUnloads)
{
    PortalDiscovered();
    // Needs a worksheet marked as changed, so that the successful upload at the end has something
    // to send.
    const std::string id = StoreDirty("Alder", "A-1");
    Run(nullptr, [&] {
        Select(0);
        // A refused upload: the portal's failure, then the panel's.
        ASSERT_TRUE(server->Control("/_control/rule?path=/app/ARCH/lumo.do&action=status&status=500"));
        ui.messageBoxMatching("^<queryFailure", IDOK);
        ui.messageBox("Upload to QRV-Online failed", IDOK);
        Press(RGC_PROJ_UPLOAD);
        // Unloading must also happen on the failing path; a project left loaded would later be
        // taken for one being worked on.
        EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id.c_str()));
        EXPECT_TRUE(server->Uploads().empty());

        ASSERT_TRUE(server->Control("/_control/clear"));
        ui.messageBox("Upload completed", IDOK);
        Press(RGC_PROJ_UPLOAD);
        EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id.c_str()));
        // The refused attempt recorded nothing, as checked above, so the one upload comes from the
        // second press, made on the same selection.
        EXPECT_EQ(1u, server->Uploads().size());
    });
}

TEST_F(ProjectList, RefreshRunsTheTemplateDownloadWithoutTheTree)
{
    const std::string id = Store("Alder", "A-1");
    Run(nullptr, [&] {
        Select(0);
        ui.dialogAs<CQrvWebDlgTmplt>(IDD_QRV_WEBDLG, "", [](CQrvWebDlgTmplt& d) {
            // The download is opened without its tree. Cancelling it is enough here, as the test
            // looks only at how the dialog was opened and that the project is unloaded afterwards.
            EXPECT_FALSE(d.m_withTree);
            d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
        });
        Press(RGC_PROJ_REFRESH);
    });
    EXPECT_EQ(nullptr, ProjMgrGet()->FindProject(id.c_str()));
}

TEST_F(ProjectList, ImportReloadsOnlyWhenAProjectCameIn)
{
    const std::string alder = Store("Alder", "A-1");
    const std::string file = dir.windows("alder.qrvexp");
    Run(nullptr, [&] {
        Select(0);
        ui.fileDialog("Export Project to File", file);
        ui.messageBox("Export complete", IDOK);
        Press(RGC_PROJ_EXPORT);
        // Behind the list's back: Alder goes, Birch comes.
        ASSERT_TRUE(ProjMgrGet()->ProjectDelete(alder.c_str()));
        Store("Birch", "B-2");

        ui.cancelFileDialog("Import a Project File");
        Press(RGC_PROJ_IMPORT);
        // The list still names the deleted Alder and not the stored Birch, so it was not read
        // again.
        EXPECT_EQ((std::vector<std::string>{"Alder"}), Names()) << "cancelled: not reloaded";

        ui.fileDialog("Import a Project File", file);
        ui.messageBox("Import Complete", IDOK);
        Press(RGC_PROJ_IMPORT);
        // The reload shows both changes at once: Birch, stored behind the list's back, and Alder,
        // imported after it.
        EXPECT_EQ((std::vector<std::string>{"Birch", "Alder"}), Names());

        ui.fileDialog("Import a Project File", file);
        ui.messageBoxMatching("Project number \"A-1\" in already in the database", IDOK);
        // Stored unseen by the list, so that a reload after the refusal would show up as a third
        // name.
        Store("Cedar", "C-3");
        Press(RGC_PROJ_IMPORT);
        EXPECT_EQ((std::vector<std::string>{"Birch", "Alder"}), Names()) << "refused: not reloaded";
    });
}

TEST_F(ProjectList, AProjectThatCannotBeLoadedIsReported)
{
    const std::string id = Store("Alder", "A-1");
    const int commands[] = {RGC_PROJ_UPLOAD, RGC_PROJ_REFRESH, RGC_PROJ_EXPORT, RGC_PROJ_VALIDATE};
    Run(nullptr, [&] {
        Select(0);
        // Deleted only after the row was selected: the list still offers Alder and enables its
        // buttons, while the database no longer has it.
        ASSERT_TRUE(ProjMgrGet()->ProjectDelete(id.c_str()));
        for (int command : commands) {
            SCOPED_TRACE(command);
            ui.messageBox("Project \"Alder\" could not be loaded", IDOK);
            Press(command);
            // Checked for each command, so that one which fails without its message is caught here
            // and not covered by the message of the next.
            EXPECT_EQ(0u, ui.pending());
        }
    });
}

TEST_F(ProjectList, BandsAtTheTopAndTheGridBelow)
{
    Store("Alder", "A-1");
    Run(nullptr, [&] {
        CRGuiImgStore* store = CRGuiImgStore::Get();
        // T is the height of the title band, C that of the command band, S the gap between the
        // title band's buttons and G that between the command band's.
        const int T = store->m_sizes[20], C = store->m_sizes[14], G = store->m_sizes[2], S = store->m_sizes[3];
        RECT p;
        panel->GetRect(&p);
        auto rect = [&](int command) {
            RECT r;
            panel->GetButton(command)->GetRect(&r);
            ::OffsetRect(&r, -p.left, -p.top);
            return r;
        };
        // Title band from the right: Validate, Drawings, Delete, Edit, New, S apart.
        int right = p.right - p.left;
        for (int command : {RGC_PROJ_VALIDATE, RGC_PROJ_DRAWINGS, RGC_PROJ_DELETE, RGC_PROJ_EDIT, RGC_PROJ_NEW}) {
            SCOPED_TRACE(command);
            const RECT r = rect(command);
            EXPECT_EQ(right - S, r.right);
            EXPECT_EQ(0, r.top);
            EXPECT_EQ(T, r.bottom);
            right = r.left;
        }
        // Command band: Show Inactive at the left, Import ... Upload from the right, G apart.
        const RECT show = rect(RGC_PROJ_SHOWINACTIVE);
        EXPECT_EQ(G, show.left);
        // Centred in the command band, rounded down: with C = 24 and a button 19 high the offset
        // is 2, so the top is T + 2.
        EXPECT_EQ(T + (C - (show.bottom - show.top)) / 2, show.top);
        right = p.right - p.left;
        for (int command : {RGC_PROJ_IMPORT, RGC_PROJ_EXPORT, RGC_PROJ_REFRESH, RGC_PROJ_UPLOAD}) {
            SCOPED_TRACE(command);
            const RECT r = rect(command);
            EXPECT_EQ(right - G, r.right);
            // The buttons on the right share the top of Show Inactive, so they line up with it.
            EXPECT_EQ(show.top, r.top);
            right = r.left;
        }
        RECT grid;
        Grid()->GetRect(&grid);
        // The grid starts right below both bands and fills the panel to its bottom edge, with no
        // gap between.
        EXPECT_EQ(p.top + T + C, grid.top);
        EXPECT_EQ(p.bottom, grid.bottom);
        // The bands' colours: the title band, and the command band inside its white frames.
        EXPECT_EQ(store->m_colors[29], GetWindowPixel(RootWnd(), p.left + 1, p.top + 1));
        EXPECT_EQ(store->m_colors[32], GetWindowPixel(RootWnd(), p.left + 1, p.top + T + 1));
        // Five pixels below the title band the row crosses the frame's left side: colour 33 at x =
        // 2 and 3, and the band's colour 32 again at 4, so the line is two pixels wide.
        EXPECT_EQ(store->m_colors[33], GetWindowPixel(RootWnd(), p.left + 2, p.top + T + 5));
        EXPECT_EQ(store->m_colors[33], GetWindowPixel(RootWnd(), p.left + 3, p.top + T + 5));
        EXPECT_EQ(store->m_colors[32], GetWindowPixel(RootWnd(), p.left + 4, p.top + T + 5));
    });
}

} // namespace
} // namespace vt::ui::test
