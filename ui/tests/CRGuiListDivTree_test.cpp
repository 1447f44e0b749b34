// CRGuiListDivTree_test.cpp: the division tree on a real project database (menu SYS >
// Openings (Doors, Windows), Finishes (Paint); Doors with pages 1, 2 deleted and 3): the rows
// each mode shows and what activating a worksheet does, the page rows of a worksheet in the
// worksheets window following deletions and restores, a hidden worksheet shown when it gets a
// page, collapsing, New Page behind the save question, icons, tree lines, context menus, a
// menu reload that loses nodes, the foldable panes, and the worksheets window itself.
#include "ui/CRGuiListDivTree.h"
#include "ui/CQrvDlgAdv.h"
#include "ui/CRGuiContProp.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListProp.h"
#include "ui/CRGuiLRowProp.h"
#include "ui/CRGuiMinBottom.h"
#include "ui/CRGuiMinLeft.h"
#include "ui/CRGuiVisitorQrvMenuReload.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageNew.h"
#include "ui/CRGuiVisitorQrvPageSel.h"
#include "ui/CRGuiVisitorQrvWksSel.h"
#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvPropDefn.h"
#include "widgets/CRGuiSpltH.h"
#include "widgets/CRGuiSpltV.h"

#include <memory>
#include <string>
#include <vector>

namespace vt::ui::test {
namespace {

// Records the selections a tree sends over its window.
class SelectionProbe : public CRGuiCont {
public:
    // Takes whatever area the layout gives and asks for none of its own, so a probe can stand in
    // for a real panel beside the tree or inside a pane.
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    // Turns a selection visitor into a line of text, such as "WksSel W1", "PageSel W1 -" when no
    // page comes with the sheet, or "WksSel none" when the sheet is null. Other visitors are
    // ignored, so layout or reload traffic through the same root does not disturb the log.
    void Accept(CRGuiVisitor* v) override
    {
        if (auto* w = dynamic_cast<CRGuiVisitorQrvWksSel*>(v))
            log.push_back("WksSel " + std::string(w->m_sheet ? w->m_sheet->SheetID.str() : "none"));
        else if (auto* s = dynamic_cast<CRGuiVisitorQrvPageSel*>(v))
            log.push_back("PageSel " + s->m_sheetID.str() + " " + (s->m_page ? std::to_string(s->m_page->Page) : "-"));
        else if (dynamic_cast<CRGuiVisitorQrvPageNew*>(v))
            log.push_back("PageNew");
    }
    // Compared as a whole vector, so an extra message or a different order fails as well. Tests
    // clear it after their preparing clicks, which send selections too.
    std::vector<std::string> log;
};

// A string property, so typed digits such as "44" are kept as text.
CQrvPropDefn* Defn(const char* id, const char* name, int order)
{
    auto* d = new CQrvPropDefn;
    d->DefID = id;
    d->Name = name;
    d->Order = order;
    d->DataType = QRV_DT_STRING;
    return d;
}

// Gives a test one of two settings: Tree() puts a bare tree and a probe into the plain host
// window, and WorksheetsWindow() opens the real window through the project. The host member can
// carry one window at a time, so a test that calls Tree() in a loop must delete root, null it and
// destroy the host before the next call.
class DivTree : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        vt::testing::CoordFixture::SetUp();
        previous = AfxGetResourceHandle();
        // Sprites and strings must come from the plug-in's resources while a test runs. The image
        // store is released right after this switch and again before TearDown switches back, so
        // that a store made under one handle is not used under the other.
        AfxSetResourceHandle(PluginResources());
        CRGuiImgStore::Release();
        p = MakeProject();
        doors = MakeSheet(p, "W1", "Doors");
        // The sheet's one property. The page editor therefore has a single row, which the save
        // question test relies on when it edits row 0.
        doors->PropDefnAdd(Defn("w", "Width", 0));
        ProjDBaseGet()->SheetPut(doors);
        // Created in order, so pages[i] is page number i + 1. Tests count on this when they expect
        // Name(2) to open page 3.
        for (int i = 0; i < 3; ++i)
            pages[i] = StoredPage();
        // The first call marks a page as deleted; a second call for the same page removes it for
        // good. Other tests use both steps.
        ASSERT_TRUE(p->DeletePage(pages[1]));
        MakeTree(p);
        // The pages were written straight to the database, so the menu nodes' page counts are
        // brought up to date here. The counts decide which worksheets modes 1 and 3 list and which
        // icons the rows get.
        p->RecountMenuTree(p->MenuRoot());
    }
    void TearDown() override
    {
        // The root is a child window of the host, so it is deleted while the host still exists. In
        // tests that opened the worksheets window instead, root is null and the delete does
        // nothing.
        delete root;
        root = nullptr;
        if (host.m_hWnd)
            host.DestroyWindow();
        // Handles are kept rather than window objects, because a window may have closed itself
        // during the test; IsWindow skips those.
        for (HWND h : windows)
            if (::IsWindow(h))
                ::DestroyWindow(h);
        PumpMessages();
        // Frees MFC's temporary CWnd wrappers, after the pump so that no queued message still
        // needs one, and before the next test could meet a recycled handle.
        CWnd::DeleteTempMap();
        CRGuiImgStore::Release();
        AfxSetResourceHandle(previous);
        vt::testing::CoordFixture::TearDown();
    }

    // Adds a manual page to the Doors sheet, with defaults set before the name is made, and stores
    // it through the database object and not through the project.
    CQrvSheetPage* StoredPage(int versions = 0)
    {
        CQrvSheetPage* page = doors->PageNew(QRV_PAGE_MANUAL);
        doors->PageDefaultsSet(page);
        doors->PageNameInit(page);
        const char* users[] = {"ann", "bob"};
        for (int i = 0; i < versions; ++i)
            page->PropValSet(*doors->PropDefnGet("w"), std::to_string(30 + i).c_str(), 0, "", 1700000000 + 3600 * i,
                             users[i % 2], i + 1);
        EXPECT_TRUE(ProjDBaseGet()->PagePut(page));
        return page;
    }

    // A tree of the mode in a host window of its own, filled, with a selection probe beside it.
    CRGuiListDivTree* Tree(int mode)
    {
        // The static initialiser runs on the first call only. Registering the same class name a
        // second time would fail, and several tests build more than one tree in a run.
        static const char* cls = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ::DefWindowProc;
            wc.lpszClassName = "VtDivTreeHost";
            ::RegisterClass(&wc);
            return "VtDivTreeHost";
        }();
        // A popup has no frame, so its client area is the full 300 by 400. It is visible because
        // the tests read painted pixels. DefWindowProc does nothing with the tree's posted
        // command, which leaves it in the queue for a test to peek at.
        EXPECT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr));
        root = new CRGuiRoot;
        RECT r = {0, 0, 300, 400};
        EXPECT_TRUE(root->Create(&host, r, 100));
        auto* tree = new CRGuiListDivTree(p, mode);
        root->Add(tree);
        // Added under the same root as the tree, so that a visitor sent through the whole window
        // reaches it as it would reach a real panel.
        probe = new SelectionProbe;
        root->Add(probe);
        root->RecalcLayout();
        tree->Fill();
        // Laid out a second time because Fill has just created the rows; without it they would
        // have no rectangles for clicks and pixel checks.
        root->RecalcLayout();
        return tree;
    }

    // The worksheets window as the project opens it (panel 3) and its tree.
    CRGuiListDivTree* WorksheetsWindow()
    {
        p->DoCommand(cmdPanelWorksheets, nullptr);
        wnd = p->Panel(3);
        EXPECT_NE(wnd, nullptr);
        // A function that returns a value cannot use ASSERT_NE, so it records the failure above
        // and returns null; callers assert on the result.
        if (!wnd)
            return nullptr;
        windows.push_back(wnd->m_hWnd);
        PumpMessages();
        return Find<CRGuiListDivTree>(wnd->m_root);
    }
    template <class T> static T* Find(CRGui* w) { return FindWidget<T>(w); }

    // The rows' captions, indented by two blanks per level.
    static std::vector<std::string> Rows(CRGuiListDivTree* tree)
    {
        // Row order and nesting become plain strings: a division has no indent, "  Doors" is level
        // 1 and a page under it has four blanks. One comparison thus checks order, captions and
        // levels together.
        std::vector<std::string> out;
        for (int i = 0; i < tree->GetCount(); ++i) {
            CRGuiLRowDivTree* row = tree->RowAt(i);
            out.push_back(std::string(2 * row->m_treeLevel, ' ') + row->m_caption.str());
        }
        return out;
    }
    static int IndexOf(CRGuiListDivTree* tree, const std::string& caption)
    {
        // Returns the first match from the top and compares the bare caption, without the indent
        // that Rows adds. A missing caption is recorded as a failure and gives -1.
        for (int i = 0; i < tree->GetCount(); ++i)
            if (tree->RowAt(i)->m_caption.str() == caption)
                return i;
        ADD_FAILURE() << "no row " << caption;
        return -1;
    }
    static CRGuiLRowDivTree* Row(CRGuiListDivTree* tree, const std::string& caption)
    {
        return tree->RowAt(IndexOf(tree, caption));
    }
    std::string Name(int i)
    {
        // Asks the page for its name as the sheet builds it, so no test has to spell out a
        // generated caption.
        CString name;
        pages[i]->PageNameGet(doors, name);
        return name.str();
    }
    void RightClickRow(CRGuiLRowDivTree* row)
    {
        RECT r;
        row->GetRect(&r);
        HWND h = row->GetRoot()->m_hWnd;
        // Moves the clock on by a second, so that this press is not taken with an earlier one as a
        // double click.
        AdvanceClock(1000);
        MouseInput(h, WM_RBUTTONDOWN, r.left + 20, (r.top + r.bottom) / 2);
        MouseInput(h, WM_RBUTTONUP, r.left + 20, (r.top + r.bottom) / 2);
        PumpMessages();
    }
    void Keep(CWnd* w, const std::string& name)
    {
        // Paints what is still pending, otherwise the picture could show the state before the last
        // change.
        w->UpdateWindow();
        SavePng(w->m_hWnd, name);
    }

    HINSTANCE previous = nullptr;
    CQrvProject* p = nullptr;
    CQrvSheet* doors = nullptr;
    CQrvSheetPage* pages[3] = {};
    CWnd host;
    CRGuiRoot* root = nullptr;
    // Belongs to the root made by the latest Tree() call, so it must not be used after that root
    // is deleted.
    SelectionProbe* probe = nullptr;
    // Set by WorksheetsWindow() alone; null in tests that use Tree().
    CQrvDlgAdv* wnd = nullptr;
    std::vector<HWND> windows;
};

TEST_F(DivTree, EachModeShowsItsRowsAndActsOnAWorksheet)
{
    // Paint has no worksheet object but is counted with pages, so that the schedule and
    // specification menus list it.
    CQrvMenuNode* paint = p->FindMenuNode("W3");
    ASSERT_NE(paint, nullptr);
    paint->PageCntAdd(1);
    struct Case {
        int mode;
        std::vector<std::string> top;      // after Fill
        std::vector<std::string> openings; // after expanding "Openings"
        const char* worksheet;             // the worksheet row activated
        std::vector<std::string> sent;     // what the window's panels were sent
        const char* message;               // the message box, or null
        bool posted;                       // command 1 posted to the window's parent
        int rowsAfter;                     // rows after activating it
    };
    // Modes 1 and 3 leave out Windows, which has no pages; modes 0, 2 and 4 list it. In mode 4
    // activating Doors expands it in place, so 4 rows become 8 with pages 1 and 3, New Page and
    // Deleted Pages. In the Paint cases the 3 rows become 4 when Finishes is expanded, and
    // activating Paint adds none.
    const std::vector<Case> cases = {
        {0, {"Openings", "Finishes"}, {"Openings", "  Doors", "  Windows", "Finishes"}, "Doors", {"WksSel W1"},
         nullptr, false, 4},
        {1, {"Openings", "Finishes"}, {"Openings", "  Doors", "Finishes"}, "Doors", {"WksSel W1"}, nullptr, false, 3},
        {2, {"Openings", "Finishes"}, {"Openings", "  Doors", "  Windows", "Finishes"}, "Doors", {}, nullptr, true, 4},
        {3, {"Openings", "Finishes"}, {"Openings", "  Doors", "Finishes"}, "Doors", {"WksSel W1"}, nullptr, false, 3},
        {4, {"Openings", "Finishes"}, {"Openings", "  Doors", "  Windows", "Finishes"}, "Doors", {"PageSel W1 -"},
         nullptr, false, 8},
        // A worksheet the project cannot provide.
        {1, {"Openings", "Finishes"}, {"Openings", "  Doors", "Finishes"}, "Paint", {"WksSel none"},
         "There are no pages for this worksheet", false, 4},
        {3, {"Openings", "Finishes"}, {"Openings", "  Doors", "Finishes"}, "Paint", {"WksSel none"},
         "There are no pages for this worksheet", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " " + c.worksheet);
        CRGuiListDivTree* tree = Tree(c.mode);
        EXPECT_EQ(Rows(tree), c.top);
        ASSERT_TRUE(Row(tree, "Openings")->Activate());
        EXPECT_EQ(Rows(tree), c.openings);
        // Paint lies under Finishes, which is still collapsed at this point. It is expanded only
        // after the rows under Openings have been compared.
        if (std::string(c.worksheet) == "Paint") {
            ASSERT_TRUE(Row(tree, "Finishes")->Activate());
        }
        // Expanding the divisions may have sent selections of its own; what follows concerns the
        // worksheet row alone.
        probe->log.clear();
        {
            vt::testing::UiScript ui;
            if (c.message)
                ui.messageBox(c.message, IDOK);
            ASSERT_TRUE(Row(tree, c.worksheet)->Activate());
        }
        EXPECT_EQ(probe->log, c.sent);
        MSG msg;
        // The filter takes just this message for the host, and PM_REMOVE keeps a found one from
        // being counted again in the next case.
        EXPECT_EQ(c.posted, ::PeekMessage(&msg, host.m_hWnd, WM_RGUI_COMMAND, WM_RGUI_COMMAND, PM_REMOVE) != 0);
        if (c.posted) {
            EXPECT_EQ(1u, msg.wParam);
        }
        EXPECT_EQ(c.rowsAfter, tree->GetCount());
        // The activated row becomes the selected one even when the project has no such worksheet.
        EXPECT_EQ(IndexOf(tree, c.worksheet), tree->m_selected);
        delete root;
        root = nullptr;
        host.DestroyWindow();
    }
}

TEST_F(DivTree, AWorksheetsPageRowsFollowDeletionsAndRestores)
{
    CRGuiListDivTree* tree = WorksheetsWindow();
    ASSERT_NE(tree, nullptr);
    // Taken before anything is deleted, so the later comparisons need no page object that may be
    // gone by then.
    const std::string p1 = Name(0), p2 = Name(1), p3 = Name(2);
    ClickRow(Row(tree, "Openings"));
    ClickRow(Row(tree, "Doors"));
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Openings", "  Doors", "    " + p1, "    " + p3, "    New Page",
                                                    "    Deleted Pages", "  Windows", "Finishes"}));
    ClickRow(Row(tree, "Deleted Pages"));
    // Index 6 follows Openings, Doors, page 1, page 3, New Page and Deleted Pages, which hold 0 to
    // 5.
    EXPECT_EQ(Rows(tree)[6], "      " + p2);
    Keep(wnd, "worksheets-expanded");

    // Page 3 deleted: under the expanded group, in caption order.
    ASSERT_TRUE(p->DeletePage(pages[2]));
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Openings", "  Doors", "    " + p1, "    New Page",
                                                    "    Deleted Pages", "      " + p2, "      " + p3, "  Windows",
                                                    "Finishes"}));
    // Page 2 for good: one deleted page left, the group stays.
    ASSERT_TRUE(p->DeletePage(pages[1]));
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Openings", "  Doors", "    " + p1, "    New Page",
                                                    "    Deleted Pages", "      " + p3, "  Windows", "Finishes"}));
    // Page 3 restored: before "New Page", and the emptied group goes.
    ASSERT_TRUE(p->UndeletePage(pages[2], nullptr));
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Openings", "  Doors", "    " + p1, "    " + p3, "    New Page",
                                                    "  Windows", "Finishes"}));
    // Page 1 deleted and then for good: the group comes and goes with it.
    ASSERT_TRUE(p->DeletePage(pages[0]));
    // The group row is made anew here and starts collapsed, so page 1 is not listed below it,
    // although the earlier group had been expanded.
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Openings", "  Doors", "    " + p3, "    New Page",
                                                    "    Deleted Pages", "  Windows", "Finishes"}));
    ASSERT_TRUE(p->DeletePage(pages[0]));
    EXPECT_EQ(Rows(tree),
              (std::vector<std::string>{"Openings", "  Doors", "    " + p3, "    New Page", "  Windows", "Finishes"}));
    // Every row's links agree with the levels.
    CRGuiLRowDivTree* doorsRow = Row(tree, "Doors");
    // Page 3 and New Page are the two children left, so New Page has index 1. Rows were inserted
    // and removed in between, and stale links would show up here even though the captions look
    // right.
    EXPECT_EQ(2, doorsRow->m_childCount);
    EXPECT_EQ(doorsRow, Row(tree, "New Page")->m_parentRow);
    EXPECT_EQ(1, Row(tree, "New Page")->m_childIndex);
}

TEST_F(DivTree, RestoringTheLastDeletedPageGoesBeforeTheNextPageAndDropsTheGroup)
{
    CRGuiListDivTree* tree = WorksheetsWindow();
    ASSERT_NE(tree, nullptr);
    ClickRow(Row(tree, "Openings"));
    ClickRow(Row(tree, "Doors"));
    ClickRow(Row(tree, "Deleted Pages"));
    // The tree is passed as the origin of the restore. The previous test passes null there; here
    // the origin's tree must also select the restored row.
    ASSERT_TRUE(p->UndeletePage(pages[1], tree));
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Openings", "  Doors", "    " + Name(0), "    " + Name(1),
                                                    "    " + Name(2), "    New Page", "  Windows", "Finishes"}));
    EXPECT_EQ(IndexOf(tree, Name(1)), tree->m_selected) << "selected in the window that restored it";
}

TEST_F(DivTree, AHiddenWorksheetShowsWhenItGetsAPage)
{
    // Both worksheets now exist but have no pages, so the schedules mode still hides them, and
    // with Paint the whole Finishes division.
    MakeSheet(p, "W2", "Windows");
    MakeSheet(p, "W3", "Paint");
    struct Case {
        const char* sheetID;
        bool expandOpenings;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        // The worksheet itself, under its expanded division, in menu order.
        {"W2", true, {"Openings", "  Doors", "  Windows"}},
        // Its collapsed division is shown already: nothing to insert.
        {"W2", false, {"Openings"}},
        // The whole division was hidden: its row comes, after the one before it in the menu.
        {"W3", true, {"Openings", "  Doors", "Finishes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheetID) + (c.expandOpenings ? " expanded" : " collapsed"));
        CRGuiListDivTree* tree = Tree(CRGuiListDivTree::MODE_SCHEDULES);
        ASSERT_EQ(Rows(tree), std::vector<std::string>{"Openings"});
        // Left out in the collapsed case, where Windows gets its page but its division row already
        // stands for it.
        if (c.expandOpenings)
            Row(tree, "Openings")->Activate();
        CQrvSheetPage* page = p->NewPage(c.sheetID, nullptr);
        ASSERT_NE(page, nullptr);
        CRGuiVisitorQrvPageAdd added(nullptr, page); // as the project broadcasts it to its panels
        root->Accept(&added);
        EXPECT_EQ(Rows(tree), c.rows);
        delete root;
        root = nullptr;
        host.DestroyWindow();
        // Deleted twice, first marked and then removed for good, so that the next case starts with
        // a worksheet that has no page again. Both W2 cases depend on this.
        ASSERT_TRUE(p->DeletePage(page));
        ASSERT_TRUE(p->DeletePage(page));
    }
}

TEST_F(DivTree, CollapsingADivisionClearsTheWorksheetSelection)
{
    CRGuiListDivTree* tree = Tree(CRGuiListDivTree::MODE_CATALOGUE);
    CRGuiLRowDivTree* openings = Row(tree, "Openings");
    // The first click expands the division; the same click further down finds it expanded and
    // collapses it.
    ClickRow(openings);
    ClickRow(Row(tree, "Doors"));
    EXPECT_EQ(IndexOf(tree, "Doors"), tree->m_selected);
    probe->log.clear();
    ClickRow(openings);
    // The selected worksheet's row disappears with the collapse, so the panels are told that no
    // worksheet is selected; otherwise they would go on showing Doors.
    EXPECT_EQ(probe->log, std::vector<std::string>{"WksSel none"});
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Openings", "Finishes"}));
    EXPECT_FALSE(openings->m_expanded);
    // Collapsing removes the child rows instead of hiding them, and the selection moves up to the
    // division in row 0.
    EXPECT_EQ(0, openings->m_childCount);
    EXPECT_EQ(0, tree->m_selected);
}

TEST_F(DivTree, NewPageAsksToSaveTheEditFirst)
{
    CRGuiListDivTree* tree = WorksheetsWindow();
    ASSERT_NE(tree, nullptr);
    ClickRow(Row(tree, "Openings"));
    ClickRow(Row(tree, "Doors"));
    ClickRow(Row(tree, Name(0)));
    auto* list = Find<CRGuiListProp>(wnd->m_root);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->PageGet(), nullptr);
    ASSERT_EQ(1, list->GetCount());
    // An unsaved edit in the page editor.
    RECT r;
    // Row 0 is the Width property. The press goes to the middle of its editor's own rectangle, so
    // the typing below lands in that field.
    list->RowGet(0)->EditorGet()->GetRect(&r);
    AdvanceClock(1000);
    MouseInput(wnd->m_root->m_hWnd, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MouseInput(wnd->m_root->m_hWnd, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpMessages();
    Type("44");
    // Leaves the field, so the new value is entered in the editor but the page is still unsaved.
    Key(VK_TAB);
    const std::vector<std::string> before = Rows(tree);
    const int pagesBefore = doors->PageCount();
    {
        vt::testing::UiScript ui;
        ui.messageBox("Save changes?", IDCANCEL);
        ClickRow(Row(tree, "New Page"));
    }
    EXPECT_EQ(Rows(tree), before) << "Cancel changes nothing";
    EXPECT_EQ(pagesBefore, doors->PageCount());
    {
        vt::testing::UiScript ui;
        // No goes on without saving, so the page is created; Cancel above stops the whole command.
        ui.messageBox("Save changes?", IDNO);
        ClickRow(Row(tree, "New Page"));
    }
    ASSERT_EQ(pagesBefore + 1, doors->PageCount());
    // Page 2 is marked deleted but keeps its number, so with 1 to 3 in use the new page is number
    // 4.
    CQrvSheetPage* added = doors->PageGet(4);
    ASSERT_NE(added, nullptr);
    CString name;
    added->PageNameGet(doors, name);
    const int row = IndexOf(tree, name.str());
    EXPECT_EQ(IndexOf(tree, "New Page") - 1, row) << "the new page's row stands above New Page";
    EXPECT_EQ(row, tree->m_selected);
    // Selection and keyboard focus move together, and the editor follows to the same page.
    EXPECT_EQ(tree->RowAt(row), wnd->m_root->GetFocusWidget());
    ASSERT_NE(list->PageGet(), nullptr);
    EXPECT_EQ(4, list->PageGet()->Page) << "the editor shows the new page";
}

TEST_F(DivTree, IconsMarksAndTreeLines)
{
    // Two values set at different times by different users give page 1 more than one version,
    // while page 3 stays without. Nothing is stored here: the row's icon follows the page object
    // in memory.
    pages[0]->PropValSet(*doors->PropDefnGet("w"), "30", 0, "", 1700000000, "ann", 1);
    pages[0]->PropValSet(*doors->PropDefnGet("w"), "32", 0, "", 1700003600, "bob", 2);
    ASSERT_GT(pages[0]->Versions.GetSize(), 1);
    struct Case {
        int mode;
        std::vector<const char*> expand; // rows activated first, in order
        const char* row;
        int icon;
    };
    // The cases below hold pointers into these strings, so the strings must outlive them.
    const std::string p1 = Name(0), p3 = Name(2);
    // Expanding a row moves its icon on by 3: 34 becomes 37 without pages and 35 becomes 38 with
    // them. The page and square icons 40 and 41 have no expanded form in these cases.
    const std::vector<Case> cases = {
        {4, {}, "Openings", 35},                               // division with pages
        {4, {}, "Finishes", 34},                               // division without
        {4, {"Openings"}, "Openings", 38},                     // expanded, with pages
        {4, {"Openings"}, "Doors", 35},                        // worksheet with pages, mode 4
        {4, {"Openings"}, "Windows", 34},                      // worksheet without pages
        {0, {"Openings"}, "Windows", 40},                      // worksheets are squares in modes 0 to 3
        {4, {"Openings", "Doors"}, p1.c_str(), 41},            // more than one version
        {4, {"Openings", "Doors"}, p3.c_str(), 40},            // one version at most
        {4, {"Openings", "Doors"}, "New Page", 34},            //
        {4, {"Openings", "Doors"}, "Deleted Pages", 35},       // collapsed group
        {4, {"Openings", "Doors", "Deleted Pages"}, "Deleted Pages", 38},
        {4, {"Finishes"}, "Finishes", 37},                     // expanded, without pages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " mode " + std::to_string(c.mode));
        CRGuiListDivTree* tree = Tree(c.mode);
        // The order matters, since a row's children exist only once it has been expanded: Doors
        // cannot be found before Openings is activated.
        for (const char* e : c.expand)
            Row(tree, e)->Activate();
        EXPECT_EQ(c.icon, Row(tree, c.row)->GetIcon());
        delete root;
        root = nullptr;
        host.DestroyWindow();
    }

    // Tree lines: a page row draws its connector in its worksheet's cell; the worksheet's
    // cell of the division level carries on down past Doors to Windows.
    CRGuiListDivTree* tree = Tree(CRGuiListDivTree::MODE_WORKSHEETS);
    Row(tree, "Openings")->Activate();
    Row(tree, "Doors")->Activate();
    // The expanded rows need their places first and then a paint, because the checks below read
    // the pixels on screen.
    root->RecalcLayout();
    root->UpdateWindow();
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int m = root->Metric(RGM_GAP), icon = store->SpriteWidth(34);
    // Gives the middle of a level's cell in a row: the left edge, two gaps and the sprites 43 and
    // 42, then one icon and one gap per level, then half an icon. Level 1 therefore lies exactly
    // icon + m to the right of level 0. Measures come from the root and the store, so the check
    // follows the drawing scale.
    auto cellX = [&](CRGuiLRowDivTree* row, int level) {
        RECT r;
        row->GetRect(&r);
        return r.left + 2 * m + store->SpriteWidth(43) + store->SpriteWidth(42) + level * (icon + m) + icon / 2;
    };
    const COLORREF grey = store->m_colors[4];
    CRGuiLRowDivTree* page = Row(tree, p1);
    RECT r;
    page->GetRect(&r);
    EXPECT_EQ(grey, GetWindowPixel(root->m_hWnd, cellX(page, 1), r.top + 1)) << "down from Doors";
    EXPECT_EQ(grey, GetWindowPixel(root->m_hWnd, cellX(page, 1) + 3, (r.top + r.bottom) / 2)) << "across to the page";
    EXPECT_EQ(grey, GetWindowPixel(root->m_hWnd, cellX(page, 0), r.top + 1)) << "Openings on to Windows";
    CRGuiLRowDivTree* windowsRow = Row(tree, "Windows");
    windowsRow->GetRect(&r);
    EXPECT_EQ(grey, GetWindowPixel(root->m_hWnd, cellX(windowsRow, 0), r.top + 1));
    // The line enters the last child's row from the top, as checked just above, but must end
    // before the bottom, since no sibling follows.
    EXPECT_NE(grey, GetWindowPixel(root->m_hWnd, cellX(windowsRow, 0), r.bottom - 2)) << "Windows is the last child";
    Keep(&host, "divtree-lines");
}

TEST_F(DivTree, ContextMenusOfPagesAndWorksheets)
{
    CQrvInterfaceX* plan = Attach(p, "C:\\jobs\\Plan.dwg");
    const CString planId = plan->GetDwgDBID();
    ASSERT_FALSE(planId.IsEmpty());
    CRGuiListDivTree* tree = Tree(CRGuiListDivTree::MODE_WORKSHEETS);
    Row(tree, "Openings")->Activate();
    Row(tree, "Doors")->Activate();
    CRGuiLRowDivTree* page = Row(tree, Name(0));
    // A drawing the project knows without a file name.
    CQrvDwgInfo unnamed;
    // Built on the project's own id and stored with no file name, unlike T-9-77 in the last case,
    // which is not stored at all. The menu shows the first as "(Unnamed)" and the second as
    // "(Unknown - DBID=...)".
    unnamed.DwgDBID = p->GetProjDBID() + "-88";
    ASSERT_TRUE(ProjDBaseGet()->DwgPut(&unnamed));
    struct Case {
        std::vector<CString> drawings;
        std::string menu;
    };
    // In the recorded menu text a bar separates items and ">" leads into a submenu. Round brackets
    // about a whole item mean it cannot be chosen, while those in "(Unnamed)" belong to the
    // caption. A single known drawing gives a plain item; a submenu appears from two drawings on.
    const std::vector<Case> cases = {
        {{}, "(Select Assigned Entities)"},
        {{planId}, "Select Assigned Entities"},
        {{unnamed.DwgDBID, planId}, "Select Assigned Entities > (Unnamed)|Select Assigned Entities > Plan.dwg"},
        {{planId, "T-9-77"},
         "Select Assigned Entities > Plan.dwg|(Select Assigned Entities > (Unknown - DBID=T-9-77))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        // The cases share one page, so the drawings of the case before must go first.
        pages[0]->Drawings.RemoveAll();
        for (const CString& d : c.drawings)
            pages[0]->Drawings.Add(d);
        vt::testing::UiScript ui;
        ui.menuNone();
        RightClickRow(page);
        ASSERT_EQ(1u, ui.calls().size());
        EXPECT_EQ(c.menu, ui.calls()[0].text);
    }

    // Choosing a drawing selects the page's entities there; once the host did, the window
    // holding the tree is asked to close.
    CQrvEntityAsn asn;
    // Ties entity 2A in Plan.dwg to page 1. The page's list still holds the drawings of the last
    // case, with Plan.dwg first.
    asn.DwgDBID = planId;
    asn.EntInstID = "2A";
    asn.PageDBID = pages[0]->PageDBID;
    asn.SheetID = "W1";
    asn.Page = pages[0]->Page;
    ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        vt::testing::UiScript ui;
        ui.menuChoiceId(QRV_CMD_TREE_SELECTDWG);
        // The box shows which entities the host was asked to select, and the answer stands for the
        // host's success: Yes means it did, No that it did not.
        ui.messageBoxMatching("EntitySelect: 2A", answer);
        POINT at = {20, 20};
        page->OnCommand(RGC_CONTEXTMENU, reinterpret_cast<INT_PTR>(&at), 0);
        MSG msg;
        // After No the window must stay open, so no WM_CLOSE may be waiting. After Yes it is taken
        // out of the queue, and since it is never dispatched the host lives on for the checks
        // below.
        EXPECT_EQ(answer == IDYES, ::PeekMessage(&msg, host.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0);
    }

    // "Required" toggles the worksheet's mark and stores it.
    CQrvMenuNode* node = p->FindMenuNode("W1");
    ASSERT_EQ(0, node->ReqdCnt);
    {
        vt::testing::UiScript ui;
        ui.menuChoice("Required");
        RightClickRow(Row(tree, "Doors"));
        EXPECT_EQ("Required|Edit Local Specifications", ui.calls()[0].text);
    }
    EXPECT_EQ(1, node->ReqdCnt);
    {
        // Stored: the project's menu tree read back from the database has the mark.
        CMapStringToPtr sheets, products;
        // The loaded tree is separate from the project's, so the mark can only have come from the
        // database. The sheets map points into this tree and is valid only as long as the
        // unique_ptr holds it.
        std::unique_ptr<CQrvMenuNode> stored(ProjDBaseGet()->MenuTreeLoad(p->GetProjDBID(), nullptr, sheets, products));
        void* w1 = nullptr;
        ASSERT_TRUE(sheets.Lookup("W1", w1));
        EXPECT_EQ(1, static_cast<CQrvMenuNode*>(w1)->ReqdCnt);
    }
    {
        vt::testing::UiScript ui;
        ui.menuNone();
        RightClickRow(Row(tree, "Doors"));
        EXPECT_EQ("Required[x]|Edit Local Specifications", ui.calls()[0].text);
        // A second menu in the same script, hence calls()[1]. A division has no "Required" item.
        ui.menuNone();
        RightClickRow(Row(tree, "Openings"));
        EXPECT_EQ("Edit Local Specifications", ui.calls()[1].text);
    }
    Keep(&host, "divtree-required");
    // New Page and Deleted Pages have no menu: no prompt expected.
    RightClickRow(Row(tree, "New Page"));
    RightClickRow(Row(tree, "Deleted Pages"));
}

TEST_F(DivTree, ARowWhoseNodeWentWithAMenuReloadKeepsItsCaptionAndDoesNothing)
{
    CRGuiListDivTree* tree = Tree(CRGuiListDivTree::MODE_WORKSHEETS);
    Row(tree, "Openings")->Activate();
    // Another project whose menu has Openings > Doors only.
    CQrvProject* other = MakeProject("Annex", "A-1");
    // The ids match rows already shown and the captions differ, so the test can tell a row that
    // took over its new node from one that kept its old text. W2 and the Finishes division have no
    // counterpart.
    CQrvMemNode* sys = vt::testing::MemNode("SYS", "System");
    CQrvMemNode* d1 = vt::testing::MemKid(sys, vt::testing::MemNode("D1", "Openings (new)"));
    vt::testing::MemKid(d1, vt::testing::MemNode("W1", "Doors (new)", true, "DOOR"));
    ProjDBaseGet()->MenuTreeStore(other->GetProjDBID(), other->GetProjDBID(), sys, 0);
    // The nodes built here only served as the source for the store; LoadMenuTree makes the
    // project's own.
    sys->DeleteDocument();
    ASSERT_NE(other->LoadMenuTree(), nullptr);

    CRGuiVisitorQrvMenuReload reload(other);
    root->Accept(&reload);
    EXPECT_EQ(Rows(tree),
              (std::vector<std::string>{"Openings (new)", "  Doors (new)", "  Windows", "Finishes"}));
    // The row must now point into the other project's tree; a pointer into the old one would
    // dangle once that tree is freed.
    EXPECT_EQ(other->FindMenuNode("W1"), Row(tree, "Doors (new)")->m_node);
    CRGuiLRowDivTree* windowsRow = Row(tree, "Windows");
    // The caption is kept in the row itself, so the row can still be drawn without a node.
    // Activating it reports false, and it gets the icon of an entry without pages.
    EXPECT_EQ(nullptr, windowsRow->m_node);
    EXPECT_FALSE(windowsRow->Activate());
    EXPECT_EQ(34, windowsRow->GetIcon());
    probe->log.clear();
    ClickRow(windowsRow); // a click, and a paint, through no node
    // No menu is scripted, so a row without a node must not open one.
    RightClickRow(windowsRow);
    EXPECT_TRUE(probe->log.empty());
    EXPECT_EQ(4, tree->GetCount());
    root->UpdateWindow();
}

TEST_F(DivTree, PanesFoldToTheirBarAndStrip)
{
    static const char* cls = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = "VtPaneHost";
        ::RegisterClass(&wc);
        return "VtPaneHost";
    }();
    ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    root = new CRGuiRoot;
    RECT rr = {0, 0, 400, 300};
    ASSERT_TRUE(root->Create(&host, rr, 100));
    // The left pane gets a quarter of the width, and on the right the upper part gets three
    // quarters of the height. These proportions must come back when a pane is unfolded.
    auto* split = new CRGuiSpltV(0.25);
    auto* left = new CRGuiMinLeft("QRV Worksheet Menu", 55, 2);
    split->Add(left);
    auto* right = new CRGuiSpltH(0.75);
    right->Add(new SelectionProbe);
    auto* bottom = new CRGuiMinBottom("Schedule Preview", 35, 36, 37);
    right->Add(bottom);
    split->Add(right);
    root->Add(split);
    root->RecalcLayout();
    root->UpdateWindow();
    EXPECT_EQ(20, bottom->m_barHeight);
    EXPECT_EQ(19, left->m_stripWidth);
    // Remembered before any folding, for comparison after unfolding. Being above 40 it also makes
    // sure that the pixel 30 below the pane's top lies inside the pane and under the 20 high bar.
    const int openHeight = bottom->m_cy;
    ASSERT_GT(openHeight, 40);
    // An empty preview is white below its bar.
    EXPECT_EQ(RGB(255, 255, 255), GetWindowPixel(root->m_hWnd, bottom->m_x + 50, bottom->m_y + 30));
    EXPECT_EQ(CRGuiImgStore::Get()->m_colors[35], GetWindowPixel(root->m_hWnd, bottom->m_x + 50, bottom->m_y + 2));

    // Works for both kinds of pane. The button's rectangle is asked for at every press, because
    // the buttons move when a pane folds.
    auto press = [&](auto* pane, int button) {
        RECT b;
        pane->GetButtonRect(button, &b);
        AdvanceClock(1000);
        MouseInput(root->m_hWnd, WM_LBUTTONDOWN, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        MouseInput(root->m_hWnd, WM_LBUTTONUP, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        PumpMessages();
    };
    // Either button folds the open pane and unfolds the folded one. The pane keeps just its bar of
    // 20 when folded.
    for (int button = 1; button <= 2; ++button) {
        SCOPED_TRACE(button);
        press(bottom, button);
        EXPECT_TRUE(bottom->IsCollapsed());
        EXPECT_EQ(20, bottom->m_cy);
        press(bottom, button);
        EXPECT_FALSE(bottom->IsCollapsed());
        EXPECT_EQ(openHeight, bottom->m_cy) << "back to the proportion";
    }
    press(left, 2);
    EXPECT_TRUE(left->IsCollapsed());
    EXPECT_EQ(19, left->m_cx);
    // Folds the bottom pane as well, so that the picture shows both panes folded.
    press(bottom, 1);
    root->UpdateWindow();
    Keep(&host, "panes-folded");
    // Folded, the pane is its strip: a press there is on the strip's button, never the bar's.
    RECT b2;
    left->GetButtonRect(2, &b2);
    AdvanceClock(1000);
    MouseInput(root->m_hWnd, WM_LBUTTONDOWN, (b2.left + b2.right) / 2, (b2.top + b2.bottom) / 2);
    PumpMessages();
    // Button 2 was asked for, yet the press registers as button 1. Press and release are sent
    // apart here to catch this state before the release clears it and unfolds the pane.
    EXPECT_EQ(1, left->m_pressed);
    MouseInput(root->m_hWnd, WM_LBUTTONUP, (b2.left + b2.right) / 2, (b2.top + b2.bottom) / 2);
    PumpMessages();
    EXPECT_FALSE(left->IsCollapsed());
    EXPECT_EQ(0, left->m_pressed);
}

TEST_F(DivTree, TheWorksheetsWindow)
{
    CRGuiListDivTree* tree = WorksheetsWindow();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ("QRV Worksheets", vt::testing::Title(wnd));
    EXPECT_EQ("DlgWksMenuPos", wnd->m_positionKey.str());
    EXPECT_EQ(CRGuiListDivTree::MODE_WORKSHEETS, tree->GetMode());
    // The first row is both the window's main widget and the focused one, so the keyboard works in
    // the tree as soon as the window opens.
    EXPECT_EQ(tree->RowAt(0), wnd->m_mainWidget);
    EXPECT_EQ(tree->RowAt(0), wnd->m_root->GetFocusWidget());
    for (int i = 0; i < tree->GetCount(); ++i)
        EXPECT_EQ(tree->RowAt(0)->m_cy, tree->RowAt(i)->m_cy) << "rows made before the window exists are measured too";
    auto* left = Find<CRGuiMinLeft>(wnd->m_root);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ("QRV Worksheet Menu", left->m_caption.str());
    auto* bottom = Find<CRGuiMinBottom>(wnd->m_root);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ("Schedule Preview", bottom->m_caption.str());
    ASSERT_NE(Find<CRGuiContProp>(wnd->m_root), nullptr);

    ClickRow(Row(tree, "Openings"));
    ClickRow(Row(tree, "Doors"));
    // The id is set while a worksheet row has the focus and is emptied again when the focus moves
    // to a page row, as the next click shows.
    EXPECT_EQ("W1", tree->m_curSheetId.str()) << "the focused worksheet";
    ClickRow(Row(tree, Name(2)));
    EXPECT_TRUE(tree->m_curSheetId.IsEmpty());
    auto* list = Find<CRGuiListProp>(wnd->m_root);
    ASSERT_NE(list->PageGet(), nullptr);
    EXPECT_EQ(3, list->PageGet()->Page);
    Keep(wnd, "worksheets-window");
    // A click on a division empties the editor.
    ClickRow(Row(tree, "Finishes"));
    // Both the page and the sheet name must go; with either left, the editor would still show
    // something of the page selected before.
    EXPECT_EQ(list->PageGet(), nullptr);
    EXPECT_TRUE(list->SheetNameGet().IsEmpty());
}

} // namespace
} // namespace vt::ui::test
