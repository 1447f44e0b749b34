// CRGuiLRowProp_test.cpp: a property row's commands driven by the mouse (issue flag, issue
// description in dialog 505, help in dialog 508), the row layouts at 96 and 120 dots per inch
// with the list's scroll bar, and what the page visitors do to the property lists of two
// windows (slot 15).
#include "ui/tests/ListPropFixture.h"

#include "ui/CQrvDlgHtmlHelp.h"
#include "ui/CQrvDlgIssueDesc.h"
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiVisitorQrvPageAdd.h"
#include "ui/CRGuiVisitorQrvPageChg.h"
#include "ui/CRGuiVisitorQrvPageDlt.h"
#include "ui/CRGuiVisitorQrvPageSel.h"
#include "ui/CRGuiVisitorQrvPageUnDlt.h"

#include "datastore/CQrvMenuNode.h"
#include "platform/win32/path_map.h"
#include "platform/win32/sysparams.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vt::ui::test {
namespace {

TEST_F(ListPropTest, IssueFlagButtonTogglesTheFlag)
{
    MakeWindow();
    list->SetPage(page, sheet);
    Layout();
    CRGuiLRowProp* mark = RowOf("P-MARK");
    for (BOOL expected : {TRUE, FALSE}) {
        panel->changes.clear();
        ClickOn(mark->GetChild(0));
        EXPECT_EQ(mark->m_value->IssueFlag, expected);
        EXPECT_EQ(panel->changes, std::vector<int>{0});
        EXPECT_EQ(mark->ButtonImageGet(100), expected ? 23 : 22);
    }
    EXPECT_FALSE(page->PropValGet("P-MARK") && page->PropValGet("P-MARK")->IssueFlag) << "only the copy changes";
}

TEST_F(ListPropTest, IssueDescriptionIsStoredWhenChanged)
{
    MakeWindow();
    struct Case {
        const char* name;
        const char* before;
        const char* typed;
        int end;
        const char* after;
        BOOL flag;
        bool reported;
    } cases[] = {
        {"a new text flags the value", "", "Check the frame", IDOK, "Check the frame", TRUE, true},
        {"the same text changes nothing", "Old", "Old", IDOK, "Old", FALSE, false},
        {"cancelled", "Old", "New", IDCANCEL, "Old", FALSE, false},
        {"emptied: stored, flag kept as it was", "Old", "", IDOK, "", FALSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->SetPage(page, sheet);
        Layout();
        CRGuiLRowProp* mark = RowOf("P-MARK");
        mark->m_value->IssueDesc = c.before;
        mark->m_value->IssueFlag = FALSE;
        panel->changes.clear();
        CString shown;
        ui.dialogAs<CQrvDlgIssueDesc>(505, "Issue Description", [&](CQrvDlgIssueDesc& d) {
            PumpMessages();
            d.GetDlgItemText(5010, shown);
            d.SetDlgItemText(5010, c.typed);
            d.SendMessage(WM_COMMAND, c.end, 0);
        });
        ClickOn(mark->GetChild(1));
        EXPECT_STREQ(shown, c.before);
        EXPECT_STREQ(mark->m_value->IssueDesc, c.after);
        EXPECT_EQ(mark->m_value->IssueFlag, c.flag);
        EXPECT_EQ(panel->changes, c.reported ? std::vector<int>{0} : std::vector<int>{});
    }
}

TEST_F(ListPropTest, HelpShowsTheDefinitionsFragmentOnlyWhenThereIsOne)
{
    MakeWindow();
    list->SetPage(page, sheet);
    Layout();
    std::string shown;
    ui.dialogAs<CQrvDlgHtmlHelp>(508, "Help", [&](CQrvDlgHtmlHelp& d) {
        PumpMessages();
        std::string file;
        vt::win32::MapWindowsPath(d.m_pageFile.GetString(), file);
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        shown = s.str();
        d.EndDialog(IDOK);
    });
    ClickOn(RowOf("P-WIDTH")->GetChild(2));
    EXPECT_NE(shown.find("The <b>leaf</b> width."), std::string::npos) << shown;
    ClickOn(RowOf("P-MARK")->GetChild(2)); // no Help: no dialog (the script would fail on one)
}

TEST_F(ListPropTest, CatalogueButtonsWaitForTheFocusedFieldToCommit)
{
    Defn("P-WIDTH")->DataType = QRV_DT_INTEGER;
    MakeWindow();
    list->SetPage(page, sheet);
    Layout();
    // An invalid number in the focused field: its own message, and nothing else happens. (The
    // press on the button already asks the field to give up the focus, the command asks
    // again: two refusals, each with its message.)
    ClickOn(RowOf("P-WIDTH")->EditorGet());
    for (char ch : std::string("abc"))
        CharInput(ch);
    for (const char* id : {"P-MFG", "P-FINISH"}) {
        SCOPED_TRACE(id);
        ui.messageBox("Value is not a valid integer number", IDOK);
        ui.messageBox("Value is not a valid integer number", IDOK);
        ClickOn(RowOf(id)->CatButtonGet());
    }
    // Escape takes the field back to its value; then "View Catalog" goes on to its first check.
    KeyInput(VK_ESCAPE, true);
    KeyInput(VK_ESCAPE, false);
    PumpMessages();
    ui.messageBox("You must select a manufacturer first", IDOK);
    ClickOn(RowOf("P-MFG")->CatButtonGet());
    EXPECT_STREQ(list->PageGet()->ValueGet("P-WIDTH"), "1000");
    // "Option Images" on a field still waiting for its list does nothing (no dialog).
    ClickOn(RowOf("P-FINISH")->CatButtonGet());
}

// The row children's places, from the row's left edge, at two resolutions.
TEST_F(ListPropTest, LayoutFollowsTheProportionsAtBothResolutions)
{
    for (int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        vt::win32::SetScreenDpi(dpi);
        CRGuiImgStore::Release();
        MakeWindow(720, 400);
        list->SetPage(page, sheet);
        Layout();
        CRGuiImgStore* store = CRGuiImgStore::Get();
        const int h = static_cast<int>(28.0 * dpi / 96 + 0.5);
        const int editorH = static_cast<int>(18.0 * dpi / 96 + 0.5);
        EXPECT_EQ(list->GetRowHeight(), h);
        EXPECT_EQ(list->GetHeaderHeight(), 0);
        int x0 = 0, y0 = 0;
        const int W = list->ContentWidth(&x0);
        EXPECT_EQ(x0, 5);
        EXPECT_EQ(W, 720 - 5 - 6 - list->Metric(RGM_SCROLLWIDTH));
        EXPECT_EQ(list->ContentHeight(&y0), 398);
        EXPECT_EQ(y0, 1);
        auto R = [](double x) { return static_cast<int>(x + 0.5); };
        CRGuiLRowProp* mfg = RowOf("P-MFG");
        EXPECT_EQ(mfg->m_cx, W);
        EXPECT_EQ(mfg->m_cy, h);
        struct Case {
            int child, x;
        } cases[] = {{0, R(W * 13.0 / 702)}, {1, R(W * 65.0 / 702)}, {2, R(W * 121.0 / 702)}, {3, R(W * 347.0 / 702)}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.child);
            EXPECT_EQ(mfg->GetMem(c.child)->x, c.x);
            CRGui* child = mfg->GetChild(c.child);
            EXPECT_EQ(mfg->GetMem(c.child)->y, (h - child->m_cy) / 2) << "centred vertically";
        }
        EXPECT_EQ(mfg->GetChild(0)->m_cx, store->SpriteWidth(22) + 8);
        EXPECT_LE(mfg->EditorGet()->m_cy, std::max(editorH, 20)) << "offered the editor height, keeps its own";
        EXPECT_EQ(mfg->GetMem(3)->y, (h - mfg->EditorGet()->m_cy) / 2);
        const int gap = list->Metric(RGM_GAP);
        CRGuiBtnQrv* cat = mfg->CatButtonGet();
        EXPECT_EQ(mfg->GetMem(4)->x, R(W * 347.0 / 702) + mfg->EditorGet()->m_cx + gap);
        EXPECT_EQ(mfg->m_reported, mfg->EditorGet()->m_cx + gap + cat->m_cx);
        EXPECT_GE(list->m_rowWidest, mfg->m_reported);
        // Without an editor the catalogue button stands in its place.
        EXPECT_EQ(RowOf("P-OPTIONS")->GetMem(3)->x, R(W * 347.0 / 702));
        // Rows follow each other h apart from the top of the content.
        for (int i = 0; i < list->GetCount(); ++i)
            EXPECT_EQ(list->GetMem(i)->y, 1 + i * h);

        // History: fixed columns, short captions.
        list->m_histMode = TRUE;
        Layout();
        const int g = gap;
        EXPECT_EQ(mfg->GetMem(0)->x, g);
        EXPECT_EQ(mfg->GetMem(1)->x + mfg->GetChild(1)->m_cx, g + 40);
        EXPECT_EQ(mfg->GetMem(2)->x, g + 40 + (32 - mfg->GetChild(2)->m_cx) / 2);
        EXPECT_EQ(mfg->GetMem(3)->x, g + 244);
        EXPECT_STREQ(cat->m_caption, "Cat");
        EXPECT_STREQ(RowOf("P-FINISH")->CatButtonGet()->m_caption, "Opt");
        EXPECT_EQ(mfg->GetMem(4)->x, g + 244 + mfg->EditorGet()->m_cx + g);
        Keep(dpi == 96 ? "listprop-history-96" : "listprop-history-120");
        list->m_histMode = FALSE;
        Layout();
        EXPECT_STREQ(cat->m_caption, "View Catalog");

        delete root;
        root = nullptr;
        host.DestroyWindow();
        PumpMessages();
    }
    vt::win32::SetScreenDpi(96);
    CRGuiImgStore::Release();
}

TEST_F(ListPropTest, AScrollBarAppearsWhenTheRowsDoNotFit)
{
    MakeWindow(700, 120); // 118 pixels of rows: 4 of 28
    list->SetPage(page, sheet);
    Layout();
    EXPECT_TRUE(list->m_hasBar);
    EXPECT_EQ(list->m_page, 4);
    list->m_first = 20; // clamped so that the last page is full
    Layout();
    EXPECT_EQ(list->m_first, 5);
    EXPECT_EQ(list->GetMem(5)->y, 1);
    EXPECT_EQ(list->GetMem(4)->y, 1 - 28) << "rows above the first visible one lie above";
    Keep("listprop-scrolled");
}

// Two windows, each with its panel and list; the visitors' source is window A's panel.
class ListPropVisitors : public ListPropTest {
protected:
    void SetUp() override
    {
        ListPropTest::SetUp();
        MakeWindow(600, 300);
        rootB = new CRGuiRoot;
        RECT r = {0, 0, 600, 300};
        ASSERT_TRUE(rootB->Create(&host, r, 101));
        panelB = new ListPanel;
        listB = new CRGuiListProp(project);
        panelB->Add(listB);
        rootB->Add(panelB);
        rootB->RecalcLayout();
        other = sheet->PageNew(QRV_PAGE_MANUAL);
        other->PropValGetAdd("P-MARK", TRUE)->Value = "D-02";
        ASSERT_TRUE(ProjDBaseGet()->PagePut(other));
    }
    void TearDown() override
    {
        delete rootB;
        ListPropTest::TearDown();
    }
    void Walk(CRGuiVisitor& v)
    {
        root->Accept(&v);
        rootB->Accept(&v);
    }
    CString Shown(CRGuiListProp* l) { return l->PageGet() ? l->PageGet()->ValueGet("P-MARK") : CString("(none)"); }

    CRGuiRoot* rootB = nullptr;
    ListPanel* panelB = nullptr;
    CRGuiListProp* listB = nullptr;
    CQrvSheetPage* other = nullptr;
};

TEST_F(ListPropVisitors, PageSelectionShowsThePageAndTheWorksheetsNames)
{
    CRGuiVisitorQrvPageSel sel(panel, page, sheet, nullptr);
    panel->Accept(&sel);
    EXPECT_STREQ(Shown(list), "D-01");
    EXPECT_STREQ(Shown(listB), "(none)") << "sent to one widget";
    // A worksheet node without its worksheet: no page, but its id and name.
    CQrvMenuNode node;
    node.EndNode = TRUE;
    node.SheetID = "W7";
    node.MenuText = "Louvres";
    CRGuiVisitorQrvPageSel none(panel, nullptr, nullptr, &node);
    panel->Accept(&none);
    EXPECT_STREQ(Shown(list), "(none)");
    EXPECT_TRUE(list->IsBound());
    EXPECT_STREQ(list->SheetIdGet(), "W7");
    EXPECT_STREQ(list->SheetNameGet(), "Louvres");
    // A division: neither.
    node.EndNode = FALSE;
    CRGuiVisitorQrvPageSel division(panel, nullptr, nullptr, &node);
    panel->Accept(&division);
    EXPECT_FALSE(list->IsBound());
    EXPECT_STREQ(list->SheetNameGet(), "");
}

TEST_F(ListPropVisitors, AddedAndRestoredPagesGoToTheSourcesWindowOnly)
{
    struct Case {
        const char* name;
        int kind; // 0 add, 1 restore
        CRGui* source;
        const char* a;
        const char* b;
    } cases[] = {
        {"add from A", 0, nullptr, "D-02", "(none)"},
        {"restore from A", 1, nullptr, "D-02", "(none)"},
        {"add without a source", 0, nullptr, "(none)", "(none)"},
    };
    cases[0].source = panel;
    cases[1].source = list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->SetPage(nullptr, nullptr);
        listB->SetPage(nullptr, nullptr);
        if (c.kind == 0) {
            CRGuiVisitorQrvPageAdd v(c.source, other);
            Walk(v);
        } else {
            CRGuiVisitorQrvPageUnDlt v(c.source, other);
            Walk(v);
        }
        EXPECT_STREQ(Shown(list), c.a);
        EXPECT_STREQ(Shown(listB), c.b);
    }
}

TEST_F(ListPropVisitors, ADeletedPageEmptiesTheListsShowingIt)
{
    list->SetPage(page, sheet);
    listB->SetPage(other, sheet);
    CRGuiVisitorQrvPageDlt v(nullptr, page);
    Walk(v);
    EXPECT_STREQ(Shown(list), "(none)") << "same PageDBID";
    EXPECT_STREQ(Shown(listB), "D-02") << "another page";
    EXPECT_TRUE(list->IsBound()) << "still on the worksheet";
    // Page number alone does not match: a page of another worksheet with the same number.
    list->SetPage(page, sheet);
    CQrvSheetPage stranger;
    stranger.PageDBIDSet("X-9-1");
    CRGuiVisitorQrvPageDlt w(nullptr, &stranger);
    Walk(w);
    EXPECT_STREQ(Shown(list), "D-01");
}

TEST_F(ListPropVisitors, AChangedPageRefreshesOtherListsShowingItButNotTheSource)
{
    list->SetPage(page, sheet);
    listB->SetPage(page, sheet);
    CQrvSheetPage saved;
    saved = *page;
    saved.SheetSet(sheet);
    saved.PropValGetAdd("P-MARK", TRUE)->Value = "D-01 saved";
    list->PageGet()->PropValGetAdd("P-MARK", TRUE)->Value = "D-01 editing";
    CRGuiVisitorQrvPageChg v(panel, &saved);
    Walk(v);
    EXPECT_STREQ(Shown(list), "D-01 editing") << "inside the source: untouched";
    EXPECT_STREQ(Shown(listB), "D-01 saved");
    EXPECT_NE(listB->PageGet(), &saved) << "a copy";
    // Another page number of the same worksheet changes nothing.
    CQrvSheetPage another;
    another = *other;
    another.SheetSet(sheet);
    another.PropValGetAdd("P-MARK", TRUE)->Value = "D-02 saved";
    CRGuiVisitorQrvPageChg w(nullptr, &another);
    Walk(w);
    EXPECT_STREQ(Shown(listB), "D-01 saved");
}

} // namespace
} // namespace vt::ui::test
