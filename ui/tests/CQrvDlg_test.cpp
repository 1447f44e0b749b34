// CQrvDlg_test.cpp: the dialog base: the position text, the first opening and the stored
// position, a position outside the screen, the anchors, a dialog with and without its widget
// tree; the owner-drawn dialog button beside a plain one.
#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"
#include "ui/tests/UiFixture.h"

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "testing/UiScript.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/CDataExchange.h"

namespace vt::ui::test {
namespace {

// Exercises a dialog base class on two small templates loaded from resource text at run time.
// SetUp makes the loaded module the current resource source, and TearDown puts the plugin's back
// before freeing it. AnchoredDlg has controls whose id minus 900 is their anchor value, TreeDlg a
// widget tree on control 5000; both add their anchors and then call InitLayout in OnInitDialog.
// Positions travel as text through the preferences, and rectangles are measured in a script
// handler while the dialog is open.
const char* const kScript = R"(
STRINGTABLE
BEGIN
    33100, "Software\\QRV\\LUMO\\Preferences"
END

900 DIALOGEX 0, 0, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Anchored"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "one", 901, 10, 10, 20, 10
    LTEXT "two", 902, 40, 10, 20, 10
    LTEXT "four", 904, 70, 10, 20, 10
    LTEXT "eight", 908, 100, 10, 20, 10
    LTEXT "five", 905, 130, 10, 20, 10
    LTEXT "ten", 910, 10, 30, 20, 10
    PUSHBUTTON "submit", IDOK, 100, 95, 45, 16, BS_OWNERDRAW
    PUSHBUTTON "plain", 903, 150, 95, 45, 16
END

920 DIALOGEX 0, 0, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "With widgets"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 5000, "RGuiRoot", WS_TABSTOP, 7, 7, 186, 80
    PUSHBUTTON "close", IDOK, 150, 95, 45, 16, BS_OWNERDRAW
END
)";

class AnchoredDlg : public CQrvDlg {
public:
    // `key` names the preference that holds the position text; with "" the dialog has no place to
    // store one.
    explicit AnchoredDlg(const char* key) : CQrvDlg(900, key, nullptr) {}
    BOOL OnInitDialog() override
    {
        // The base call runs the data exchange, so m_submit and m_plain are attached to their
        // controls before the layout starts.
        CDialog::OnInitDialog();
        // The flags come from the ids: 901 gives 1, 902 gives 2, 905 gives 5 (1 and 4 together)
        // and 910 gives 10 (2 and 8 together).
        for (UINT id : {901u, 902u, 904u, 908u, 905u, 910u})
            m_anchors.Add(id, id - 900);
        m_anchors.Add(IDOK, 5);
        InitLayout();
        return TRUE;
    }
    CQrvButton m_submit, m_plain;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Both members have the same class, so a difference in their look comes from the
        // BS_OWNERDRAW style that the template gives IDOK but not 903.
        DDX_Control(pDX, IDOK, m_submit);
        DDX_Control(pDX, 903, m_plain);
    }
};

class TreeDlg : public CQrvDlg {
public:
    TreeDlg() : CQrvDlg(920, "DlgTreeTestPos", nullptr)
    {
        // The tree is built in the constructor, so m_root is already set when OnInitDialog lays it
        // out.
        m_root = new CRGuiRoot;
        field = new TestField("field");
        m_root->Add(field);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // 10 is 2 plus 8: the right and bottom edges follow the border, so the tree's control
        // grows with the dialog.
        m_anchors.Add(5000, 10);
        InitLayout();
        // FALSE tells the dialog manager not to set the focus itself, so the focus given to the
        // widget tree remains there.
        return FALSE;
    }
    TestField* field;
};

class QrvDlg : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::string error;
        module = vt::win32::LoadResourceModuleFromText(kScript, "dlg.rc", "", &error);
        // A fatal failure in SetUp skips the test body, so no dialog is opened without its
        // template.
        ASSERT_NE(module, nullptr) << error;
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        // The handle is reset before the module is freed; the other order would leave a freed
        // module as the current resource source.
        AfxSetResourceHandle(PluginResources());
        FreeResourceModule(module);
        UiTest::TearDown();
    }
    static RECT WindowRect(CWnd& w)
    {
        RECT r;
        w.GetWindowRect(&r);
        return r;
    }
    HINSTANCE module = nullptr;
};

TEST_F(QrvDlg, PositionTextReadsFieldByField)
{
    // The fields run flags, show command, minimum x and y, maximum x and y, left, top, right,
    // bottom. The flags are hexadecimal: "12" reads as 0x12. A minus inside a number still negates
    // it, so "1-5" reads as -15. Missing fields are 0, and after the stray "x" the 34 does not
    // reach the show command.
    struct Case {
        const char* text;
        UINT flags, show;
        LONG minX, minY, maxX, maxY, left, top, right, bottom;
    } cases[] = {
        {"0;1;-1;-1;-1;-1;120;80;760;540", 0, 1, -1, -1, -1, -1, 120, 80, 760, 540},
        {"12;3", 0x12, 3, 0, 0, 0, 0, 0, 0, 0, 0},
        {"0;1;1-5", 0, 1, -15, 0, 0, 0, 0, 0, 0, 0},
        {"12x;34", 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WINDOWPLACEMENT wp{};
        ParseWindowPlacement(c.text, wp);
        EXPECT_EQ(wp.length, sizeof(WINDOWPLACEMENT));
        EXPECT_EQ(wp.flags, c.flags);
        EXPECT_EQ(wp.showCmd, c.show);
        EXPECT_EQ(wp.ptMinPosition.x, c.minX);
        EXPECT_EQ(wp.ptMinPosition.y, c.minY);
        EXPECT_EQ(wp.ptMaxPosition.x, c.maxX);
        EXPECT_EQ(wp.ptMaxPosition.y, c.maxY);
        EXPECT_EQ(wp.rcNormalPosition.left, c.left);
        EXPECT_EQ(wp.rcNormalPosition.top, c.top);
        EXPECT_EQ(wp.rcNormalPosition.right, c.right);
        EXPECT_EQ(wp.rcNormalPosition.bottom, c.bottom);
    }
}

TEST_F(QrvDlg, FirstOpeningKeepsTheTemplatePlaceAndStoresAtTheFirstMove)
{
    vt::testing::UiScript script;
    CString stored;
    RECT opened{};
    script.dialogAs<AnchoredDlg>(900, "Anchored", [&](AnchoredDlg& d) {
        opened = WindowRect(d);
        // SWP_NOSIZE makes this a pure move, so the zero width and height are ignored.
        d.SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Read while the dialog is still open, which shows that the move itself stored the
        // position and not the closing.
        PrefsGet()->Read("DlgAnchorTestPos", stored);
        d.EndDialog(IDCANCEL);
    });
    AnchoredDlg dlg("DlgAnchorTestPos");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_GT(opened.right - opened.left, 0) << "opened at the place its template and the centring give";
    WINDOWPLACEMENT wp{};
    ParseWindowPlacement(stored, wp);
    EXPECT_EQ(wp.rcNormalPosition.left, 30) << stored.GetString();
    EXPECT_EQ(wp.rcNormalPosition.top, 40);
}

TEST_F(QrvDlg, StoredPositionPlacesTheNextDialogInsideTheWorkArea)
{
    // The second row is 400 by 300 and lies beyond a work area ending at 1280 and 984, so it moves
    // to left 1280 - 400 = 880 and top 984 - 300 = 684. The third keeps the same size and is
    // pushed to 0, 0. The first fits and is unchanged.
    struct Case {
        const char* stored;
        RECT want;
    } cases[] = {
        {"0;1;-1;-1;-1;-1;120;80;760;540", {120, 80, 760, 540}},
        {"0;1;-1;-1;-1;-1;3000;2000;3400;2300", {880, 684, 1280, 984}}, // moved in, size kept
        {"0;1;-1;-1;-1;-1;-500;-90;-100;210", {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written before the dialog is made, so the position is there when it opens.
        PrefsGet()->Write("DlgAnchorTestPos", c.stored);
        vt::testing::UiScript script;
        RECT got{};
        script.dialogAs<AnchoredDlg>(900, "Anchored", [&](AnchoredDlg& d) {
            got = WindowRect(d);
            d.EndDialog(IDOK);
        });
        AnchoredDlg dlg("DlgAnchorTestPos");
        dlg.DoModal();
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
    }
}

TEST_F(QrvDlg, AnchoredControlsFollowTheBorderAndOwnerDrawnButtonsTakeTheFace)
{
    vt::testing::UiScript script;
    std::vector<RECT> before, after;
    COLORREF submit = 0, plain = 0;
    script.dialogAs<AnchoredDlg>(900, "Anchored", [&](AnchoredDlg& d) {
        PumpMessages();
        SavePng(d.m_hWnd, "qrvdlg-anchored");
        RECT b;
        d.m_submit.GetClientRect(&b);
        submit = GetWindowPixel(d.m_submit.m_hWnd, b.right / 2, 3);
        d.m_plain.GetClientRect(&b);
        plain = GetWindowPixel(d.m_plain.m_hWnd, b.right / 2, 3);
        // Client coordinates leave the dialog's place on the screen out of the comparison. The ids
        // are in the same order as `cases` below, which is matched by index.
        auto rects = [&](std::vector<RECT>& out) {
            for (UINT id : {901u, 902u, 904u, 908u, 905u, 910u}) {
                RECT r;
                d.GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
                d.ScreenToClient(&r);
                out.push_back(r);
            }
        };
        rects(before);
        RECT w = WindowRect(d);
        // The outer size grows by 40 and 30; the frame keeps its thickness, so the client area
        // grows by the same amounts.
        d.SetWindowPos(nullptr, 0, 0, w.right - w.left + 40, w.bottom - w.top + 30, SWP_NOMOVE | SWP_NOZORDER);
        PumpMessages();
        rects(after);
        SavePng(d.m_hWnd, "qrvdlg-anchored-grown");
        d.EndDialog(IDOK);
    });
    AnchoredDlg dlg("");
    dlg.DoModal();
    EXPECT_EQ(submit, CRGuiImgStore::Get()->m_colors[10]) << "owner-drawn: the store's face colour";
    EXPECT_NE(plain, CRGuiImgStore::Get()->m_colors[10]) << "a plain push button keeps its look";
    // 1 moves a control sideways with the right border, 2 moves just its right edge, 4 moves it
    // down with the bottom border and 8 moves just its bottom edge. The values combine: 5 moves
    // both ways by 40 and 30, 10 stretches both ways.
    struct Case {
        int flags;
        int dLeft, dTop, dRight, dBottom;
    } cases[] = {{1, 40, 0, 40, 0}, {2, 0, 0, 40, 0}, {4, 0, 30, 0, 30}, {8, 0, 0, 0, 30}, {5, 40, 30, 40, 30},
                 {10, 0, 0, 40, 30}};
    // Both sizes are checked fatally because the loop indexes the vectors without a bounds check.
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(after.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(after[i].left - before[i].left, c.dLeft);
        EXPECT_EQ(after[i].top - before[i].top, c.dTop);
        EXPECT_EQ(after[i].right - before[i].right, c.dRight);
        EXPECT_EQ(after[i].bottom - before[i].bottom, c.dBottom);
    }
    CString text;
    EXPECT_FALSE(PrefsGet()->Read("", text)) << "an empty key stores nothing";
}

TEST_F(QrvDlg, WidgetTreeOnControl5000IsLaidOutFocusedAndFollowsTheSize)
{
    vt::testing::UiScript script;
    int before = 0, after = 0;
    BOOL rootFocused = FALSE;
    script.dialogAs<TreeDlg>(920, "With widgets", [&](TreeDlg& d) {
        PumpMessages();
        SavePng(d.m_hWnd, "qrvdlg-tree");
        rootFocused = ::GetFocus() == d.m_root->m_hWnd;
        before = d.field->m_cx;
        RECT w = WindowRect(d);
        // Width alone grows, by 50. The anchored control passes the change to the root, and the
        // field spans the root's width, so the field must gain exactly 50.
        d.SetWindowPos(nullptr, 0, 0, w.right - w.left + 50, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER);
        PumpMessages();
        after = d.field->m_cx;
        d.EndDialog(IDOK);
    });
    TreeDlg dlg;
    dlg.DoModal();
    EXPECT_TRUE(rootFocused);
    // Shows that the tree already had a layout at opening, before any size change.
    EXPECT_GT(before, 0);
    EXPECT_EQ(after - before, 50) << "the tree was laid out again at the new width";
}

} // namespace
} // namespace vt::ui::test
