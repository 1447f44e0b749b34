// CRGuiContSched_test.cpp: the schedule panel in its windows on a real project database: the
// buttons and the edit of one grid row ("Edit Schedule", "Save Changes"), the questions when
// the edited row is left, the catalogue lists of the edited row, "View Worksheet", the page
// under edit kept by its identity across rebuilds and removals (a page deleted elsewhere ends
// the edit without saving), a save the project refuses, the schedules window's division tree
// choosing the worksheet, and the pictures of both windows.
#include "ui/CQrvDlgAdv.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiColEdDropProp.h"
#include "ui/CRGuiColComboProp.h"
#include "ui/CRGuiColEditProp.h"
#include "ui/CRGuiContSched.h"
#include "ui/CRGuiGRecMgrWks.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiMinLeft.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "ui/CRGuiVisitorQrvPageDlt.h"
#include "ui/CRGuiVisitorQrvWksSel.h"
#include "ui/tests/ListPropFixture.h"

#include "coordination/CQrvInterface.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/tests/WindowProbe.h"
#include "portal/CQrvWebQue.h"
#include "testing/UiScript.h"
#include "widgets/CRGuiBtn.h"

#include <functional>
#include <string>
#include <vector>

namespace vt::ui::test {
namespace {

const char* const kSave = "Save changes?";

CRGuiContSched* FindSchedulePanel(CRGui* w) { return FindWidget<CRGuiContSched>(w); }

class SchedulePanel : public UiCoordTest {
public:
    void SetUp() override
    {
        UiCoordTest::SetUp();
        project = MakeProject();
        sheet = MakeSheet(project, "W1", "Doors");
        AddDefns(sheet, Defns());
        sheet->PropDefnGet("P-FIRE")->PmFilter = "true";
        ASSERT_TRUE(ProjDBaseGet()->SheetPut(sheet));
        other = MakeSheet(project, "W2", "Frames");
        AddDefns(other, {{"P-NOTE", "Note", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, ""}});
        ASSERT_TRUE(ProjDBaseGet()->SheetPut(other));
        for (const char* name : {"D-1", "D-2", "D-3"})
            pages.push_back(Stored(name, "900"));
    }
    void TearDown() override
    {
        for (HWND h : windows)
            if (::IsWindow(h))
                ::DestroyWindow(h);
        PumpMessages();
        UiCoordTest::TearDown();
    }
    CQrvSheetPage* Stored(const char* name, const char* width)
    {
        CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_MANUAL);
        sheet->PageDefaultsSet(page);
        page->PropValGetAdd("P-MARK", TRUE)->Value = name;
        page->PropValGetAdd("P-WIDTH", TRUE)->Value = width;
        EXPECT_TRUE(ProjDBaseGet()->PagePut(page));
        return page;
    }
    std::string StoredWidth(const CQrvSheetPage* page)
    {
        CQrvSheetPage stored;
        EXPECT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
        return stored.ValueGet("P-WIDTH").str();
    }
    // A single "QRV Schedule" window on the page's worksheet.
    void Open(CQrvSheetPage* page)
    {
        CQrvResourceGuard guard(plugin);
        wnd = CQrvDlgAdv::CreateSchedule(project, page, nullptr);
        ASSERT_NE(wnd, nullptr);
        windows.push_back(wnd->m_hWnd);
        PumpMessages();
        panel = static_cast<CRGuiContSched*>(wnd->m_root->GetChild(0));
    }
    // The "QRV Worksheet Schedules" window as the project opens it, its division tree and its
    // schedule panel; the project's menu tree is stored first, so that the tree is filled
    // from it.
    void OpenSchedules()
    {
        MakeTree(project);
        project->RecountMenuTree(project->MenuRoot());
        project->DoCommand(cmdPanelSchedules, nullptr);
        wnd = project->Panel(1);
        ASSERT_NE(wnd, nullptr);
        windows.push_back(wnd->m_hWnd);
        ::MoveWindow(wnd->m_hWnd, 0, 0, 1200, 300, TRUE);
        PumpMessages();
        panel = FindSchedulePanel(wnd->m_root);
        ASSERT_NE(panel, nullptr);
        tree = FindWidget<CRGuiListDivTree>(wnd->m_root);
        ASSERT_NE(tree, nullptr);
    }
    CRGuiLRowDivTree* TreeRow(const char* caption)
    {
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->RowAt(i)->m_caption == caption)
                return tree->RowAt(i);
        ADD_FAILURE() << "no tree row " << caption;
        return nullptr;
    }
    std::vector<std::string> TreeRows()
    {
        std::vector<std::string> out;
        for (int i = 0; i < tree->GetCount(); ++i)
            out.push_back(std::string(2 * tree->RowAt(i)->m_treeLevel, ' ') + tree->RowAt(i)->m_caption.str());
        return out;
    }
    HWND RootWnd() const { return wnd->m_root->m_hWnd; }
    void ClickAt(int x, int y)
    {
        AdvanceClock(1000);
        MouseInput(RootWnd(), WM_LBUTTONDOWN, x, y);
        MouseInput(RootWnd(), WM_LBUTTONUP, x, y);
        PumpMessages();
    }
    void ClickWidget(CRGui* w)
    {
        RECT r;
        w->GetRect(&r);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Press(int command) { ClickWidget(panel->GetButton(command)); }
    CRGuiGridQrv* Grid() { return panel->GetGrid(); }
    int Col(const char* name)
    {
        for (int i = 0; i < Grid()->GetDisplayCount(); ++i)
            if (Grid()->m_columns[Grid()->m_display[i]->m_column]->m_caption == name)
                return i;
        ADD_FAILURE() << "no column " << name;
        return -1;
    }
    CRGui* Cell(const char* name, int row) { return Grid()->GetCell(Col(name), row); }
    // Focuses the row of the record and starts editing it.
    void EditRow(int row)
    {
        ClickWidget(Cell("Options", row));
        Press(RGC_SCHED_EDIT);
        ASSERT_TRUE(panel->IsEditing());
    }
    // Types a width into the row's Width cell and leaves it with Tab.
    void TypeWidth(int row, const char* text)
    {
        ClickWidget(Cell("Width", row));
        Key(VK_END);
        Type("\b\b\b\b\b\b\b\b");
        Type(text);
        Key(VK_TAB);
    }
    // The rows' editable state: "E" for an editable Width cell, "-" for a read-only one.
    std::string Editable()
    {
        std::string out;
        for (int row = 0; row < Grid()->GetRowCount(); ++row)
            out += Cell("Width", row)->m_readOnly ? '-' : 'E';
        return out;
    }
    std::string EditCaption()
    {
        return static_cast<CRGuiBtnQrv*>(panel->GetButton(RGC_SCHED_EDIT))->m_caption.str();
    }
    BOOL Enabled(int command) { return panel->GetButton(command)->m_enabled; }

    CQrvProject* project = nullptr;
    CQrvSheet* sheet = nullptr;
    CQrvSheet* other = nullptr;
    std::vector<CQrvSheetPage*> pages;
    CQrvDlgAdv* wnd = nullptr;
    CRGuiContSched* panel = nullptr;
    CRGuiListDivTree* tree = nullptr;
    std::vector<HWND> windows;
};

TEST_F(SchedulePanel, EditScheduleNeedsAFocusedRowAndSaveNeedsAChange)
{
    Open(pages[0]);
    ASSERT_NE(Grid(), nullptr);
    EXPECT_EQ(3, Grid()->GetRecordCount());
    EXPECT_EQ("---", Editable());
    EXPECT_FALSE(Enabled(RGC_SCHED_VIEW));
    for (int command : {RGC_SCHED_EDIT, RGC_SCHED_CONSOLIDATE, RGC_SCHED_GENERATE, RGC_SCHED_PREVIEW})
        EXPECT_TRUE(Enabled(command)) << command;
    // Without a focused row nothing happens.
    panel->OnCommand(RGC_COMMAND, RGC_SCHED_EDIT, 0);
    EXPECT_FALSE(panel->IsEditing());
    EXPECT_EQ("Edit Schedule", EditCaption());
    // With one the row becomes editable; saving waits for a change.
    ClickWidget(Cell("Options", 1));
    panel->OnCommand(RGC_COMMAND, RGC_SCHED_EDIT, 0);
    ASSERT_TRUE(panel->IsEditing());
    EXPECT_EQ("Save Changes", EditCaption());
    EXPECT_FALSE(Enabled(RGC_SCHED_EDIT));
    EXPECT_TRUE(Enabled(RGC_SCHED_VIEW));
    EXPECT_EQ("-E-", Editable());
    EXPECT_NE(0, panel->RequestGet()) << "the row's catalogue lists are requested";
    TypeWidth(1, "950");
    EXPECT_TRUE(panel->m_modified);
    EXPECT_TRUE(Enabled(RGC_SCHED_EDIT));
    EXPECT_EQ("900", StoredWidth(pages[1]));
    Press(RGC_SCHED_EDIT);
    EXPECT_FALSE(panel->IsEditing());
    EXPECT_EQ("950", StoredWidth(pages[1]));
    EXPECT_EQ("950", pages[1]->ValueGet("P-WIDTH").str());
    EXPECT_EQ("Edit Schedule", EditCaption());
    EXPECT_EQ("---", Editable());
    // "Consolidate" is enabled and does nothing.
    EXPECT_FALSE(panel->OnCommand(RGC_COMMAND, RGC_SCHED_CONSOLIDATE, 0));
}

TEST_F(SchedulePanel, OnlyPortalListsWaitAndAFilteringValueAsksAgain)
{
    Open(pages[0]);
    ClickWidget(Cell("Options", 0));
    panel->OnCommand(RGC_COMMAND, RGC_SCHED_EDIT, 0);
    // Manufacturer (list type 1) and Product (3) wait; Finish (a list of the worksheet) does not.
    EXPECT_TRUE(static_cast<CRGuiColEdDropProp*>(Cell("Manufacturer", 0))->m_busy);
    EXPECT_TRUE(static_cast<CRGuiColComboProp*>(Cell("Product", 0))->m_busy);
    EXPECT_FALSE(static_cast<CRGuiColComboProp*>(Cell("Finish", 0))->m_busy);
    EXPECT_FALSE(static_cast<CRGuiColEdDropProp*>(Cell("Manufacturer", 1))->m_busy);
    const long long first = panel->RequestGet();
    ASSERT_NE(0, first);
    // A plain value keeps the request; a value that filters the lists asks again.
    panel->OnCommand(RGC_VALUECHANGED, 0, 0);
    EXPECT_EQ(first, panel->RequestGet());
    panel->OnCommand(RGC_VALUECHANGED, 1, 0);
    EXPECT_NE(first, panel->RequestGet());
    EXPECT_NE(0, panel->RequestGet());
    // Another worksheet cancels the request before its rows go; the edit ends.
    CRGuiVisitorQrvWksSel select(nullptr, project, other);
    panel->Accept(&select);
    EXPECT_EQ(0, panel->RequestGet());
    EXPECT_FALSE(panel->IsEditing());
    EXPECT_EQ("W2", panel->GetSheetId().str());
}

TEST_F(SchedulePanel, LeavingTheEditedRowAsksOnlyWhenChanged)
{
    struct Case {
        const char* name;
        const char* typed; // null: nothing changed
        int answer;        // 0: no question
        const char* stored;
    } cases[] = {
        {"unchanged ends silently", nullptr, 0, "900"},
        {"No drops the edits", "955", IDNO, "900"},
        {"Yes saves", "960", IDYES, "960"},
    };
    Open(pages[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditRow(0);
        if (c.typed)
            TypeWidth(0, c.typed);
        {
            vt::testing::UiScript answers;
            if (c.answer)
                answers.messageBox(kSave, c.answer);
            ClickWidget(Cell("Options", 2));
        }
        EXPECT_FALSE(panel->IsEditing());
        EXPECT_EQ(c.stored, StoredWidth(pages[0]));
        EXPECT_EQ(c.stored, static_cast<CRGuiColEditProp*>(Cell("Width", 0))->m_text.str());
        EXPECT_EQ("---", Editable());
    }
}

TEST_F(SchedulePanel, AskSaveAnswersWithTheThreeButtons)
{
    struct Case {
        int answer;
        BOOL goOn;
        BOOL editing;
        const char* stored;
    } cases[] = {{IDCANCEL, FALSE, TRUE, "900"}, {IDNO, TRUE, FALSE, "900"}, {IDYES, TRUE, TRUE, "970"}};
    Open(pages[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (!panel->IsEditing())
            EditRow(0);
        TypeWidth(0, "970");
        vt::testing::UiScript answers;
        answers.messageBox(kSave, c.answer);
        EXPECT_EQ(c.goOn, panel->AskSave());
        EXPECT_EQ(c.editing, panel->IsEditing());
        EXPECT_EQ(c.stored, StoredWidth(pages[0]));
    }
}

TEST_F(SchedulePanel, ThePageUnderEditIsKeptByItsIdentity)
{
    // D-2 is edited and changed; then the grid changes under it. The last case adds a page.
    struct Case {
        const char* name;
        std::function<void(SchedulePanel*)> change;
        bool kept; // false: the edit ended without saving
    } cases[] = {
        {"the page above deleted elsewhere",
         [](SchedulePanel* t) {
             CRGuiVisitorQrvPageDlt visitor(nullptr, t->pages[0]);
             t->panel->Accept(&visitor);
         },
         true},
        {"a page number no row shows deleted",
         [](SchedulePanel* t) {
             CQrvSheetPage stray;
             stray.SheetSet(t->sheet);
             stray.Page = 77;
             CRGuiVisitorQrvPageDlt visitor(nullptr, &stray);
             t->panel->Accept(&visitor);
         },
         true},
        {"the edited page deleted elsewhere",
         [](SchedulePanel* t) {
             CRGuiVisitorQrvPageDlt visitor(nullptr, t->pages[1]);
             t->panel->Accept(&visitor);
         },
         false},
        {"a page added above",
         [](SchedulePanel* t) {
             CQrvSheetPage* added = t->Stored("A-0", "100");
             CRGuiVisitorQrvPageAdd visitor(nullptr, added);
             t->panel->Accept(&visitor);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(pages[0]);
        const int rec = panel->GetRecords()->FindPage(pages[1]->Page);
        EditRow(rec);
        TypeWidth(rec, "999");
        ASSERT_TRUE(panel->m_modified);
        c.change(this); // no question is asked: the script has none
        PumpMessages();
        const int now = panel->GetRecords()->FindPage(pages[1]->Page);
        std::string want(static_cast<size_t>(Grid()->GetRowCount()), '-');
        if (c.kept) {
            ASSERT_GE(now, 0);
            EXPECT_EQ(now, panel->GetEditedRecord());
            want[static_cast<size_t>(now)] = 'E';
            EXPECT_EQ("999", static_cast<CRGuiColEditProp*>(Cell("Width", now))->m_text.str());
            EXPECT_TRUE(panel->m_modified);
        } else {
            EXPECT_EQ(-1, panel->GetEditedRecord());
            EXPECT_FALSE(panel->m_modified);
            EXPECT_EQ(0, panel->RequestGet());
            panel->Save();
        }
        EXPECT_EQ(want, Editable());
        EXPECT_EQ("900", StoredWidth(pages[1])) << "nothing saved";
        {
            vt::testing::UiScript answers;
            if (c.kept)
                answers.messageBox(kSave, IDNO);
            EXPECT_TRUE(wnd->CanClose());
        }
        ::DestroyWindow(wnd->m_hWnd);
        PumpMessages();
    }
}

TEST_F(SchedulePanel, ASaveTheProjectRefusesKeepsTheEditAndTellsNobody)
{
    MakeTree(project); // the worksheets window's tree is filled from it, not downloaded
    project->DoCommand(cmdPanelWorksheets, nullptr);
    ASSERT_NE(project->Panel(3), nullptr);
    Open(pages[0]);
    EditRow(0);
    TypeWidth(0, "975");
    // The copy names a worksheet the project does not hold: the project refuses it.
    panel->GetEditedPage()->SheetID = "GONE";
    vt::testing::ProbePanel* probe = vt::testing::Probe(project->Panel(3));
    probe->visits.clear();
    Press(RGC_SCHED_EDIT);
    EXPECT_TRUE(panel->IsEditing());
    EXPECT_TRUE(panel->m_modified);
    EXPECT_EQ("975", panel->GetEditedPage()->ValueGet("P-WIDTH").str());
    EXPECT_TRUE(probe->visits.empty());
    EXPECT_EQ("900", StoredWidth(pages[0]));
    // A stored page is broadcast to the panels as changed.
    panel->GetEditedPage()->SheetID = "W1";
    Press(RGC_SCHED_EDIT);
    EXPECT_FALSE(panel->IsEditing());
    EXPECT_EQ("975", StoredWidth(pages[0]));
    EXPECT_EQ((std::vector<std::string>{"PageChg"}), probe->visits);
}

TEST_F(SchedulePanel, ViewWorksheetOpensTheFocusedPage)
{
    Open(pages[0]);
    ClickWidget(Cell("Options", 2));
    const INT_PTR before = project->Windows().GetSize();
    Press(RGC_SCHED_VIEW);
    ASSERT_EQ(before + 1, project->Windows().GetSize());
    CQrvDlgAdv* opened = project->Windows()[project->Windows().GetSize() - 1];
    windows.push_back(opened->m_hWnd);
    EXPECT_EQ("QRV Worksheet", opened->m_title.str());
}

TEST_F(SchedulePanel, TheSchedulesWindowsTreeSelectsTheWorksheet)
{
    OpenSchedules();
    EXPECT_EQ("QRV Worksheet Schedules", wnd->m_title.str());
    EXPECT_EQ("DlgSchMenuPos", wnd->m_positionKey.str());
    auto* left = FindWidget<CRGuiMinLeft>(wnd->m_root);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ("QRV Sched Menu", left->m_caption.str());
    EXPECT_EQ(53, left->m_captionSprite);
    EXPECT_EQ(CRGuiListDivTree::MODE_SCHEDULES, tree->GetMode());
    EXPECT_EQ(tree->RowAt(0), wnd->m_mainWidget);
    EXPECT_EQ(tree->RowAt(0), wnd->m_root->GetFocusWidget());
    EXPECT_EQ(nullptr, panel->GetGrid()) << "no worksheet before the tree selects one";

    // Windows (W2) and Finishes have no pages yet: the schedule menu leaves them out.
    ClickWidget(TreeRow("Openings"));
    EXPECT_EQ((std::vector<std::string>{"Openings", "  Doors"}), TreeRows());
    ClickWidget(TreeRow("Doors"));
    EXPECT_EQ("W1", panel->GetSheetId().str());
    EXPECT_EQ(3, Grid()->GetRecordCount());

    // Its first page, made elsewhere, brings it in.
    CQrvSheetPage* frame = project->NewPage("W2", nullptr);
    ASSERT_NE(frame, nullptr);
    CRGuiVisitorQrvPageAdd added(nullptr, frame);
    project->NotifyPanels(&added);
    EXPECT_EQ((std::vector<std::string>{"Openings", "  Doors", "  Windows"}), TreeRows());

    // Another worksheet chosen in the tree while a row is edited: leaving the row asks first.
    struct Case {
        int answer;
        const char* stored;
    } cases[] = {{IDNO, "900"}, {IDYES, "915"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ClickWidget(TreeRow("Doors"));
        ASSERT_EQ("W1", panel->GetSheetId().str());
        EditRow(0);
        TypeWidth(0, "915");
        {
            vt::testing::UiScript answers;
            answers.messageBox(kSave, c.answer);
            ClickWidget(TreeRow("Windows"));
        }
        EXPECT_FALSE(panel->IsEditing());
        EXPECT_EQ("W2", panel->GetSheetId().str());
        EXPECT_EQ(c.stored, StoredWidth(pages[0]));
    }
}

TEST_F(SchedulePanel, PicturesOfBothWindows)
{
    Open(pages[0]);
    ::MoveWindow(wnd->m_hWnd, 0, 0, 820, 260, TRUE);
    PumpMessages();
    SavePng(wnd->m_hWnd, "schedule-window");
    OpenSchedules();
    ClickWidget(TreeRow("Openings"));
    ClickWidget(TreeRow("Doors"));
    ASSERT_EQ("W1", panel->GetSheetId().str());
    EditRow(1);
    TypeWidth(1, "1010");
    PumpMessages();
    EXPECT_TRUE(Enabled(RGC_SCHED_EDIT));
    SavePng(wnd->m_hWnd, "schedules-window-editing");
    EXPECT_TRUE(panel->m_modified);
    vt::testing::UiScript answers;
    answers.messageBox(kSave, IDNO);
    EXPECT_TRUE(wnd->CanClose());
}

} // namespace
} // namespace vt::ui::test
