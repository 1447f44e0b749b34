// CRGuiMinBottomWks_test.cpp: the schedule preview on a real project database (menu SYS >
// Openings (Doors, Windows), Finishes (Paint); Doors with pages D-1, D-2 deleted and D-3;
// Windows with W-1): in the worksheets window it follows the tree's selection and the
// project's page deletions, restores and changes; which added pages make it show their
// worksheet; each worksheet's column layout saved and restored by its SheetID; its pictures.
// Then the project's windows in step: a save, a delete and New in the worksheets window as the
// schedules window, the preview and single worksheet windows see them.
#include "ui/CRGuiMinBottomWks.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CRGuiContProp.h"
#include "ui/CRGuiContSched.h"
#include "ui/CRGuiColEditProp.h"
#include "ui/CRGuiGRecMgrWks.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiMinLeft.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "ui/CRGuiVisitorQrvPageUnDlt.h"
#include "ui/CRGuiVisitorQrvWksSel.h"
#include "ui/tests/ListPropFixture.h"

#include "coordination/CQrvInterface.h"
#include "testing/UiScript.h"
#include "widgets/CRGuiBtn.h"
#include "foundation/CRPrefs.h"
#include "widgets/CRGuiSpltH.h"

#include <string>
#include <vector>

namespace vt::ui::test {
namespace {

class Preview : public UiCoordTest {
protected:
    void SetUp() override
    {
        UiCoordTest::SetUp();
        p = MakeProject();
        doors = MakeSheet(p, "W1", "Doors");
        AddDefns(doors, {{"P-MARK", "Mark", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, ""},
                         {"P-WIDTH", "Width", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, ""},
                         {"P-NOTE", "Note", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, ""}});
        ASSERT_TRUE(ProjDBaseGet()->SheetPut(doors));
        wins = MakeSheet(p, "W2", "Windows");
        AddDefns(wins, {{"P-MARK", "Mark", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_REQD, ""},
                        {"P-GLASS", "Glass", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, ""}});
        ASSERT_TRUE(ProjDBaseGet()->SheetPut(wins));
        for (const char* mark : {"D-1", "D-2", "D-3"})
            door.push_back(Stored(doors, mark));
        Stored(wins, "W-1");
        ASSERT_TRUE(p->DeletePage(door[1]));
        MakeTree(p);
        p->RecountMenuTree(p->MenuRoot());
    }
    void TearDown() override
    {
        for (HWND h : windows)
            if (::IsWindow(h))
                ::DestroyWindow(h);
        PumpMessages();
        UiCoordTest::TearDown();
    }
    CQrvSheetPage* Stored(CQrvSheet* sheet, const char* mark)
    {
        CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_MANUAL);
        sheet->PageDefaultsSet(page);
        page->PropValGetAdd("P-MARK", TRUE)->Value = mark;
        page->PropValGetAdd("P-WIDTH", TRUE)->Value = "900";
        EXPECT_TRUE(ProjDBaseGet()->PagePut(page));
        return page;
    }
    // The worksheets window as the project opens it, and its preview and tree.
    void OpenWorksheets()
    {
        p->DoCommand(cmdPanelWorksheets, nullptr);
        wnd = p->Panel(3);
        ASSERT_NE(wnd, nullptr);
        windows.push_back(wnd->m_hWnd);
        ::MoveWindow(wnd->m_hWnd, 0, 0, 760, 560, TRUE);
        PumpMessages();
        pane = FindWidget<CRGuiMinBottomWks>(wnd->m_root);
        tree = FindWidget<CRGuiListDivTree>(wnd->m_root);
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(tree, nullptr);
    }
    // The window of h on top and active, as a user's click makes it: input goes to the window
    // on top at the point, and the keys to the active one.
    static void Raise(HWND h)
    {
        HWND top = ::GetAncestor(h, GA_ROOT);
        ::BringWindowToTop(top);
        ::SetActiveWindow(top);
        PumpMessages();
    }
    CRGuiLRowDivTree* Row(const std::string& caption)
    {
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->RowAt(i)->m_caption.str() == caption)
                return tree->RowAt(i);
        ADD_FAILURE() << "no row " << caption;
        return nullptr;
    }
    void ClickRow(const std::string& caption)
    {
        CRGuiLRowDivTree* row = Row(caption);
        if (!row)
            return;
        RECT r;
        row->GetRect(&r);
        Raise(wnd->m_hWnd);
        AdvanceClock(1000);
        MouseInput(wnd->m_root->m_hWnd, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        MouseInput(wnd->m_root->m_hWnd, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PumpMessages();
    }
    std::string PageCaption(CQrvSheet* sheet, CQrvSheetPage* page)
    {
        CString name;
        page->PageNameGet(sheet, name);
        return name.str();
    }
    // The marks of the preview's records, in grid order.
    std::vector<std::string> Marks() const
    {
        std::vector<std::string> out;
        if (CRGuiGRecMgrWks* records = pane->GetRecords())
            for (int i = 0; i < records->GetRecordCount(); ++i)
                out.push_back(records->GetPageAt(i)->ValueGet("P-MARK").str());
        return out;
    }
    // The text the preview's grid shows in a column's first row.
    std::string FirstRowText(const char* caption)
    {
        CRGuiGridQrv* grid = pane->GetGrid();
        for (int i = 0; i < grid->GetDisplayCount(); ++i)
            if (grid->m_columns[grid->m_display[i]->m_column]->m_caption == caption) {
                CString text;
                grid->GetCell(i, 0)->GetText(text);
                return text.str();
            }
        ADD_FAILURE() << "no column " << caption;
        return "";
    }
    COLORREF BelowBar()
    {
        wnd->UpdateWindow();
        return GetWindowPixel(wnd->m_root->m_hWnd, pane->m_x + pane->m_cx / 2, pane->m_y + pane->m_barHeight + 20);
    }

    CQrvProject* p = nullptr;
    CQrvSheet* doors = nullptr;
    CQrvSheet* wins = nullptr;
    std::vector<CQrvSheetPage*> door;
    CQrvDlgAdv* wnd = nullptr;
    CRGuiMinBottomWks* pane = nullptr;
    CRGuiListDivTree* tree = nullptr;
    std::vector<HWND> windows;
};

TEST_F(Preview, FollowsTheWorksheetsWindowsSelection)
{
    OpenWorksheets();
    EXPECT_EQ("Schedule Preview", pane->m_caption.str());
    EXPECT_EQ(nullptr, pane->GetGrid());
    EXPECT_EQ(RGB(255, 255, 255), BelowBar()) << "no worksheet: white below the bar";

    ClickRow("Openings");
    ClickRow("Doors");
    EXPECT_EQ("W1", pane->GetSheetId().str());
    EXPECT_EQ((std::vector<std::string>{"D-1", "D-3"}), Marks()) << "the deleted page is not listed";
    ASSERT_NE(pane->GetGrid(), nullptr);
    EXPECT_EQ(3, pane->GetGrid()->GetDisplayCount());
    for (int col = 0; col < pane->GetGrid()->GetDisplayCount(); ++col)
        EXPECT_TRUE(pane->GetGrid()->GetCell(col, 0)->m_readOnly) << "the preview edits nothing";
    EXPECT_EQ("D-1", FirstRowText("Mark"));
    CRGuiGridQrv* grid = pane->GetGrid();
    EXPECT_EQ(pane->m_y + pane->m_barHeight, grid->m_y) << "the grid fills the pane below its bar";
    EXPECT_EQ(pane->m_cx, grid->m_cx);
    EXPECT_EQ(COLORREF(0x2265F2), GetWindowPixel(wnd->m_root->m_hWnd, grid->m_x + grid->m_cx / 2, grid->m_y + 2))
        << "the grid's outline is drawn";

    ClickRow(PageCaption(doors, door[2]));
    EXPECT_EQ("W1", pane->GetSheetId().str()) << "a page shows its worksheet";
    SavePng(wnd->m_hWnd, "worksheets-window-preview");

    ClickRow("Windows");
    EXPECT_EQ("W2", pane->GetSheetId().str());
    EXPECT_EQ((std::vector<std::string>{"W-1"}), Marks());
    EXPECT_EQ(2, pane->GetGrid()->GetDisplayCount());

    ClickRow("Finishes");
    EXPECT_TRUE(pane->GetSheetId().IsEmpty()) << "a division shows no worksheet";
    EXPECT_EQ(nullptr, pane->GetGrid());
    EXPECT_EQ(RGB(255, 255, 255), BelowBar());
}

TEST_F(Preview, PagesDeletedRestoredAndChangedElsewhere)
{
    OpenWorksheets();
    ClickRow("Openings");
    ClickRow("Doors");
    ASSERT_EQ("W1", pane->GetSheetId().str());
    // The focus in the preview's grid: the row that goes must not keep it.
    ASSERT_TRUE(wnd->m_root->SetFocusWidget(pane->GetGrid()->GetCell(0, 1), TRUE));

    ASSERT_TRUE(p->DeletePage(door[2]));
    EXPECT_EQ((std::vector<std::string>{"D-1"}), Marks());
    EXPECT_FALSE(wnd->m_root->GetFocusWidget() && wnd->m_root->GetFocusWidget()->IsWithin(pane));

    // A page of another worksheet leaves this grid alone.
    ASSERT_TRUE(p->DeletePage(p->GetSheet("W2")->PageGet(1)));
    EXPECT_EQ((std::vector<std::string>{"D-1"}), Marks());

    ASSERT_TRUE(p->UndeletePage(door[1], nullptr));
    EXPECT_EQ((std::vector<std::string>{"D-1", "D-2"}), Marks());

    // Changed values: read again unless the preview itself sent the change.
    struct Case {
        const char* name;
        bool fromPane;
        const char* shown;
    } cases[] = {{"from elsewhere", false, "D-1a"}, {"from the preview", true, "D-1a"}};
    const char* values[] = {"D-1a", "D-1b"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        door[0]->PropValGetAdd("P-MARK", TRUE)->Value = values[i];
        CRGuiVisitorQrvPageChg changed(cases[i].fromPane ? pane : nullptr, door[0]);
        p->NotifyPanels(&changed);
        EXPECT_EQ(cases[i].shown, FirstRowText("Mark"));
    }
}

// Both panes of the worksheets window folded by their buttons: the preview keeps its grid and
// shows it again when opened.
TEST_F(Preview, FoldsInTheWorksheetsWindowAndKeepsItsGrid)
{
    OpenWorksheets();
    ClickRow("Openings");
    ClickRow("Doors");
    ASSERT_NE(pane->GetGrid(), nullptr);
    auto* left = FindWidget<CRGuiMinLeft>(wnd->m_root);
    ASSERT_NE(left, nullptr);
    auto press = [&](CRGuiMinPane* folding, int button) {
        RECT b;
        folding->GetButtonRect(button, &b);
        Raise(wnd->m_hWnd);
        AdvanceClock(1000);
        MouseInput(wnd->m_root->m_hWnd, WM_LBUTTONDOWN, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        MouseInput(wnd->m_root->m_hWnd, WM_LBUTTONUP, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        PumpMessages();
    };
    const int openHeight = pane->m_cy;
    press(pane, 2);
    press(left, 1);
    EXPECT_TRUE(pane->IsCollapsed());
    EXPECT_EQ(20, pane->m_cy);
    EXPECT_TRUE(left->IsCollapsed());
    EXPECT_EQ(19, left->m_cx);
    wnd->UpdateWindow();
    SavePng(wnd->m_hWnd, "worksheets-window-folded");
    EXPECT_EQ("W1", pane->GetSheetId().str());
    press(pane, 1);
    EXPECT_FALSE(pane->IsCollapsed());
    EXPECT_EQ(openHeight, pane->m_cy);
    EXPECT_EQ((std::vector<std::string>{"D-1", "D-3"}), Marks());
    EXPECT_EQ("D-1", FirstRowText("Mark"));
}

// Which added (or restored) page makes the preview show its worksheet: a preview on that
// worksheet rebuilds its grid; a page of another worksheet changes nothing, unless the preview
// shows none and the page was made in its own window.
TEST_F(Preview, AnAddedPageShowsItsWorksheetWhenItConcernsThePreview)
{
    MakeRoot(600, 300);
    auto* split = new CRGuiSpltH(0.5);
    auto* here = new ListPanel; // a widget of the preview's window that makes pages
    split->Add(here);
    pane = new CRGuiMinBottomWks(p, "Schedule Preview", 35, 36, 37);
    split->Add(pane);
    root->Add(split);
    root->RecalcLayout();
    struct Case {
        const char* shows;   // the worksheet shown before, "" none
        const char* addedTo; // the added page's worksheet
        bool sameWindow;     // the page was made in the preview's window
        bool restored;       // sent as a restore, not as an addition
        const char* after;   // the worksheet shown after
        bool rebuilt;        // the new page is in the grid
    } cases[] = {
        {"W1", "W1", false, false, "W1", true},  {"W1", "W1", true, false, "W1", true},
        {"W1", "W2", false, false, "W1", false}, {"W1", "W2", true, false, "W1", false},
        {"", "W2", false, false, "", false},     {"", "W2", true, false, "W2", true},
        {"W1", "W1", false, true, "W1", true},   {"", "W1", true, true, "W1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shows) + " + " + c.addedTo + (c.sameWindow ? " here" : " elsewhere") +
                     (c.restored ? " restored" : " added"));
        pane->SetSheet(nullptr);
        pane->SetSheet(*c.shows ? p->GetSheet(c.shows) : nullptr);
        const int before = pane->GetRecords() ? pane->GetRecords()->GetRecordCount() : -1;
        CQrvSheet* sheet = p->GetSheet(c.addedTo);
        CQrvSheetPage* page = Stored(sheet, "NEW");
        if (c.restored) {
            CRGuiVisitorQrvPageUnDlt restored(c.sameWindow ? here : nullptr, page);
            root->Accept(&restored);
        } else {
            CRGuiVisitorQrvPageAdd added(c.sameWindow ? here : nullptr, page);
            root->Accept(&added);
        }
        EXPECT_EQ(c.after, pane->GetSheetId().str());
        if (*c.after) {
            int live = 0;
            for (int i = 0; i < sheet->PageCount(); ++i)
                live += sheet->PageAt(i)->DltState == QRV_PAGE_LIVE;
            const int count = pane->GetRecords()->GetRecordCount();
            if (c.rebuilt)
                EXPECT_EQ(live, count);
            else
                EXPECT_EQ(before, count);
        }
    }
}

TEST_F(Preview, ColumnsAreKeptPerWorksheet)
{
    OpenWorksheets();
    auto layout = [&] {
        std::vector<std::pair<int, int>> out;
        CRGuiGridQrv* grid = pane->GetGrid();
        for (int i = 0; i < grid->GetDisplayCount(); ++i)
            out.emplace_back(grid->m_display[i]->m_column, grid->m_display[i]->m_width);
        return out;
    };
    auto stored = [](const char* key) {
        CString text;
        return PrefsGet()->Read(key, text) ? text.str() : std::string("(none)");
    };
    ClickRow("Openings");
    ClickRow("Doors");
    ASSERT_NE(pane->GetGrid(), nullptr);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 100}, {1, 100}, {2, 100}}), layout()) << "nothing stored yet";
    pane->GetGrid()->m_display[0]->m_width = 60;
    pane->GetGrid()->m_display[2]->m_width = 180;
    pane->GetGrid()->TruncateDisplay(2);
    const auto doorsLayout = layout();

    ClickRow("Windows");
    EXPECT_EQ("0;60;1;100", stored("GridCnfg-W1")) << "saved when the worksheet changed";
    pane->GetGrid()->m_display[1]->m_width = 45;
    const auto windowsLayout = layout();

    ClickRow("Doors");
    EXPECT_EQ("0;100;1;45", stored("GridCnfg-W2"));
    EXPECT_EQ(doorsLayout, layout()) << "the first worksheet's columns come back";
    ClickRow("Windows");
    EXPECT_EQ(windowsLayout, layout());

    // The preview going with its window saves the layout shown.
    pane->GetGrid()->m_display[0]->m_width = 70;
    ::DestroyWindow(wnd->m_hWnd);
    PumpMessages();
    EXPECT_EQ("0;70;1;45", stored("GridCnfg-W2"));
}

// A save, a delete and New in the worksheets window, as the other windows of the project see
// them: panels hear of them through the project, single windows keep their own page.
TEST_F(Preview, TheProjectsWindowsStayInStep)
{
    OpenWorksheets();
    auto* editor = FindWidget<CRGuiContProp>(wnd->m_root);
    ASSERT_NE(editor, nullptr);
    CRGuiListProp* list = editor->GetList();
    p->DoCommand(cmdPanelSchedules, nullptr);
    CQrvDlgAdv* schedules = p->Panel(1);
    ASSERT_NE(schedules, nullptr);
    windows.push_back(schedules->m_hWnd);
    auto* sched = FindWidget<CRGuiContSched>(schedules->m_root);
    CRGuiVisitorQrvWksSel select(nullptr, p, doors);
    schedules->m_root->Accept(&select);
    p->OpenWorksheetWnd(door[2]);
    ASSERT_EQ(1, p->Windows().GetSize());
    CQrvDlgAdv* single = p->Windows()[0];
    windows.push_back(single->m_hWnd);
    CRGuiListProp* singleList = FindWidget<CRGuiContProp>(single->m_root)->GetList();
    PumpMessages();

    auto click = [&](CRGui* w) {
        RECT r;
        w->GetRect(&r);
        AdvanceClock(1000);
        HWND h = w->GetRoot()->m_hWnd;
        Raise(h);
        MouseInput(h, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        MouseInput(h, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PumpMessages();
    };
    auto schedWidth = [&](int row) {
        CRGuiGridQrv* grid = sched->GetGrid();
        for (int i = 0; i < grid->GetDisplayCount(); ++i)
            if (grid->m_columns[grid->m_display[i]->m_column]->m_caption == "Width")
                return static_cast<CRGuiColEditProp*>(grid->GetCell(i, row))->m_text.str();
        return std::string("(no column)");
    };

    // A save in the worksheets window: the schedules window and the preview read the new
    // value; the saving editor keeps its own copy.
    ClickRow("Openings");
    ClickRow("Doors");
    ClickRow(PageCaption(doors, door[0]));
    ASSERT_EQ("D-1", list->PageGet()->ValueGet("P-MARK").str());
    CRGuiLRowProp* width = nullptr;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->RowGet(i)->PropDefnGet() && list->RowGet(i)->PropDefnGet()->DefID == "P-WIDTH")
            width = list->RowGet(i);
    ASSERT_NE(width, nullptr);
    click(width->EditorGet());
    Key(VK_END);
    Type("\b\b\b905");
    Key(VK_TAB);
    const CQrvSheetPage* copy = list->PageGet();
    click(editor->GetButton(RGC_PROP_SAVE));
    EXPECT_EQ("905", door[0]->ValueGet("P-WIDTH").str());
    EXPECT_EQ("905", schedWidth(0)) << "the schedules window's grid";
    EXPECT_EQ("905", FirstRowText("Width")) << "the preview";
    EXPECT_EQ(copy, list->PageGet()) << "the saving editor is not handed its page again";

    // A delete: the editor empties, the tree row moves under "Deleted Pages", both grids drop
    // the row; the single window on the page keeps showing it.
    const std::string third = PageCaption(doors, door[2]);
    ClickRow(third);
    ASSERT_EQ(3, list->PageGet()->Page);
    {
        vt::testing::UiScript answers;
        answers.messageBox("Are you sure you wish to delete this page?", IDYES);
        click(editor->GetButton(RGC_PROP_DELETE));
    }
    EXPECT_EQ(QRV_PAGE_DELETED, door[2]->DltState);
    EXPECT_EQ(nullptr, list->PageGet());
    EXPECT_EQ((std::vector<std::string>{"D-1"}), Marks());
    EXPECT_EQ(1, sched->GetGrid()->GetRecordCount());
    ASSERT_NE(singleList->PageGet(), nullptr);
    EXPECT_EQ(3, singleList->PageGet()->Page);
    ClickRow("Deleted Pages");
    CRGuiLRowDivTree* moved = Row(third);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Row("Deleted Pages"), moved->m_parentRow);

    // New in the worksheets window selects the new row there; New in the page window adds the
    // row unselected and leaves this window's editor alone.
    ClickRow(PageCaption(doors, door[0]));
    click(editor->GetButton(RGC_PROP_NEW));
    auto newest = [&] {
        CQrvSheetPage* last = doors->PageAt(0);
        for (int i = 1; i < doors->PageCount(); ++i)
            if (doors->PageAt(i)->Page > last->Page)
                last = doors->PageAt(i);
        return last;
    };
    CQrvSheetPage* made = newest();
    CRGuiLRowDivTree* madeRow = Row(PageCaption(doors, made));
    ASSERT_NE(madeRow, nullptr);
    EXPECT_EQ(madeRow->m_index, tree->m_selected);
    ASSERT_NE(list->PageGet(), nullptr);
    EXPECT_EQ(made->Page, list->PageGet()->Page);
    EXPECT_EQ(2, sched->GetGrid()->GetRecordCount()) << "the schedules window has the new page";

    // Another page opened goes into the page window already open (it has no unsaved edits, so
    // nothing is asked).
    p->OpenWorksheetWnd(door[0]);
    ASSERT_EQ(1, p->Windows().GetSize());
    ASSERT_NE(singleList->PageGet(), nullptr);
    EXPECT_EQ(door[0]->Page, singleList->PageGet()->Page);
    PumpMessages();
    click(FindWidget<CRGuiContProp>(single->m_root)->GetButton(RGC_PROP_NEW));
    CQrvSheetPage* elsewhere = newest();
    ASSERT_NE(elsewhere, made);
    CRGuiLRowDivTree* elsewhereRow = Row(PageCaption(doors, elsewhere));
    ASSERT_NE(elsewhereRow, nullptr);
    EXPECT_EQ(madeRow->m_index, tree->m_selected) << "the selection stays";
    EXPECT_EQ(made->Page, list->PageGet()->Page) << "this window's editor is left alone";
}

} // namespace
} // namespace vt::ui::test
