// CPlansmithDlg_test.cpp: the keynote dialog over keynote files written by the Jet fixture
// writer, against the recording data manager: the tree with the mapping test per keynote, the
// right click that maps a keynote (its images following the data manager's fresh answer), no
// drag of a keynote shown as not mapped, the missing file, the reload only by command 32772,
// the size grip and the resizer, and its picture.
#include "tray/CPlansmithDlg.h"

#include <cstdlib>

#include "keynotes/tests/KeynoteTreeFixtures.h"
#include "platform/ado/tests/fixtures/JetFixtureWriter.h"
#include "platform/win32/window_menu.h"
#include "platform/win32/windowplacement.h"
#include "plugin/DropText.h"
#include "plugin/CRegVal.h"
#include "testing/UiScript.h"
#include "tray/tests/PanelFixture.h"

namespace {

using namespace vt::ado::fixtures;
using vt::testing::UiScript;

// Stands in for the AutoNumber ID in the rows below, so the expectations rest on numbers and
// titles and not on an ID.
JetCell Null() { return std::nullopt; }

// Cells are matched to columns by position: ID, DIV, MFORMAT, ROOT, NODE, TITLE. Booleans are
// given as the texts "1" and "0". In these tests ROOT "1" marks a division heading, NODE "1" a
// section, and a row with both "0" is a keynote that can be mapped.
JetTable Keynotes(std::vector<JetRow> rows)
{
    return {"KEYNOTES",
            {{"ID", JetType::AutoNumber},
             {"DIV", JetType::Text, 2},
             {"MFORMAT", JetType::Text, 30},
             {"ROOT", JetType::Bool},
             {"NODE", JetType::Bool},
             {"TITLE", JetType::Memo}},
            std::move(rows)};
}

// Division 01 with one section and two keynotes.
JetTable Office()
{
    // A2 is written before A1 on purpose: kOfficeTree expects A1 first, so a tree that merely
    // followed the order of the rows would fail.
    return Keynotes({
        {Null(), "01", "01 00 00", "1", "0", "GENERAL REQUIREMENTS"},
        {Null(), "01", "01 10 00", "0", "1", "Summary"},
        {Null(), "01", "01 10 00.A2", "0", "0", "Protect work"},
        {Null(), "01", "01 10 00.A1", "0", "0", "Verify dimensions"},
    });
}

// A test sets doorway.mapped first, then goes through Write, StartWith and LaunchKeynotes in that
// order, and only then reads the tree. The loaded tree shows the mapping answers given at launch,
// so a change to doorway.mapped afterwards does not show by itself.
class KeynoteDialogTest : public vt::tray_testing::PanelTest {
protected:
    // A keynote file of the test folder (checked with mdb-export), its Windows-form path.
    std::string Write(const std::string& name, const JetTable& table)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_EQ(WriteJetDatabase(dir.file(name), {table}), "");
        int status = -1;
        // The file is read back by a separate tool and compared with the table's own CSV, so a
        // badly written fixture fails here and not as a puzzling tree later on.
        EXPECT_EQ(RunProgram({"mdb-export", dir.file(name), table.name}, &status), ExportCsv(table));
        return dir.windows(name);
    }
    // The program started with `database` as its keynote database, the panel open.
    void StartWith(const std::string& database)
    {
        // Written before OpenPanel, so that the path is already in the registry when the program
        // starts.
        CRegVal::WriteValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "DBFile", database.c_str(), 0, TRUE);
        OpenPanel(false);
    }
    // "Launch Keynotes" in the panel's menu (and the message that follows, when one is named).
    void LaunchKeynotes(const std::string& said = "")
    {
        // The script has to hold its answers before the menu is opened, because the menu and the
        // message box wait for them while they are up. It is local, so the answers do not reach
        // beyond this launch.
        UiScript ui;
        ui.menuChoice("Launch Keynotes");
        if (!said.empty())
            ui.messageBox(said, IDOK);
        vt::win32::OpenMenuBarItem(Panel()->m_hWnd, 1);
        // Runs what the menu choice has posted while the script is still alive to answer it.
        vt::win32::test::PumpMessages();
    }
    CPlansmithDlg* Dialog() const { return app->m_pFrame->m_pKeynoteDlg; }
    // Dereferences Dialog(), so it may be used only once a launch has created the dialog.
    CMyTreeCtrl& Tree() const { return Dialog()->m_tree; }

    // Every item in order as "depth|text|image|selected image".
    std::vector<std::string> Items() const
    {
        std::vector<std::string> out;
        // An empty tree has no root item, so Walk ends at once and the list stays empty.
        Walk(Tree().GetRootItem(), 0, out);
        return out;
    }
    // Writes an item, then its children one level deeper, then its next sibling, which gives the
    // order of a fully expanded tree. Collapsed items are listed too. For example, "2|01 10 00.A1
    // - Verify dimensions|2|3" is a keynote at depth 2 with image 2, and image 3 when selected.
    void Walk(HTREEITEM item, int depth, std::vector<std::string>& out) const
    {
        for (; item; item = Tree().GetNextSiblingItem(item)) {
            // Set to -1 for each item, so an image that is not filled in cannot pass for that of
            // the item before.
            int image = -1, selected = -1;
            Tree().GetItemImage(item, image, selected);
            out.push_back(std::to_string(depth) + "|" + Tree().GetItemText(item).str() + "|" + std::to_string(image) +
                          "|" + std::to_string(selected));
            Walk(Tree().GetChildItem(item), depth + 1, out);
        }
    }
    HTREEITEM Find(const char* text) const { return FindFrom(text, Tree().GetRootItem()); }
    // Searches depth first for the whole item text, number and title together, and returns the
    // first match. A null `first` ends the recursion, so a leaf or an empty tree gives null.
    HTREEITEM FindFrom(const char* text, HTREEITEM first) const
    {
        for (HTREEITEM item = first; item; item = Tree().GetNextSiblingItem(item)) {
            if (Tree().GetItemText(item).str() == text)
                return item;
            if (HTREEITEM inner = FindFrom(text, Tree().GetChildItem(item)))
                return inner;
        }
        return nullptr;
    }
    // The middle of an item's text in the tree's client coordinates (its parents expanded).
    POINT PointOf(HTREEITEM item) const
    {
        // The tree gives no rectangle for an item under a collapsed parent, so each ancestor is
        // expanded first. The item itself is left as it is.
        for (HTREEITEM up = Tree().GetParentItem(item); up; up = Tree().GetParentItem(up))
            Tree().Expand(up, TVE_EXPAND);
        RECT r{};
        // TRUE asks for the rectangle of the text alone, so the middle falls on the label and not
        // on the blank part of the row.
        EXPECT_TRUE(Tree().GetItemRect(item, &r, TRUE));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

// The tree of Office() with only A1 mapped. Headings show image 0 and sections image 1, selected
// or not; a mapped keynote shows 2 and, when selected, 3; one that is not mapped shows 4 in both
// states.
const std::vector<std::string> kOfficeTree = {
    "0|01 - GENERAL REQUIREMENTS|0|0",
    "1|01 10 00 - Summary|1|1",
    "2|01 10 00.A1 - Verify dimensions|2|3",
    "2|01 10 00.A2 - Protect work|4|4",
};

TEST_F(KeynoteDialogTest, TheTreeShowsEachKeynoteAsTheDataManagerHasItMapped)
{
    // Set before the launch, because the tree asks for the mapping as it loads.
    doorway.mapped["01 10 00.A1"] = 1;
    StartWith(Write("Office.mdb", Office()));
    LaunchKeynotes();
    ASSERT_NE(Dialog(), nullptr);
    HWND dlg = Dialog()->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(dlg));
    char caption[64] = {};
    ::GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "QRV KeyNote-Tree");
    EXPECT_EQ(::GetWindow(dlg, GW_OWNER), Frame());
    EXPECT_EQ(Tree().GetOwnerWindow(), Frame()) << "the mapping requests go to the frame";
    EXPECT_EQ(Items(), kOfficeTree);
    // The mapping test asked for the keynotes only.
    std::vector<std::string> asked;
    // Other calls are recorded as well, so only those with dispid 20, the mapping test, are
    // gathered. A heading or a section among them would make the list longer than the two
    // keynotes.
    for (const auto& c : doorway.calls)
        if (c.dispid == 20)
            asked.push_back(c.texts[0]);
    EXPECT_EQ(asked, (std::vector<std::string>{"01 10 00.A1", "01 10 00.A2"}));
}

TEST_F(KeynoteDialogTest, ARightClickMapsAKeynoteAndItsImagesFollowTheDataManagersNewAnswer)
{
    struct Case {
        const char* id;
        bool userMaps; // the data manager's mapping dialog ends with the keynote mapped
        int image, selected;
    } cases[] = {
        {"mapped by the user", true, 2, 3},
        {"mapping cancelled", false, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        doorway.mapped.clear();
        // Decides how the recorder's mapping dialog ends, and so what the question after it is
        // answered.
        doorway.mapperMaps = c.userMaps;
        StartWith(Write("Office.mdb", Office()));
        LaunchKeynotes();
        HTREEITEM item = Find("01 10 00.A2 - Protect work");
        ASSERT_NE(item, nullptr);
        // Drops the calls made by the launch, so that calls[0] and calls[1] below belong to the
        // click.
        doorway.calls.clear();
        const POINT p = PointOf(item);
        UiScript ui;
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_RBUTTONDOWN, p.x, p.y);
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_RBUTTONUP, p.x, p.y);
        vt::win32::test::PumpMessages();
        // Fatal, because the next lines index the first two calls.
        ASSERT_GE(doorway.calls.size(), 2u);
        EXPECT_EQ(doorway.calls[0].dispid, 19);
        // Number and title arrive as two texts, although the item shows them joined as "01 10
        // 00.A2 - Protect work".
        EXPECT_EQ(doorway.calls[0].texts, (std::vector<std::string>{"01 10 00.A2", "Protect work"}));
        EXPECT_EQ(doorway.calls[1].dispid, 20) << "the keynote is asked about afresh";
        int image = -1, selected = -1;
        Tree().GetItemImage(item, image, selected);
        // The item started at 4/4. If the user maps it, the new answer turns it to 2/3; if the
        // mapping is cancelled, it stays at 4/4.
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(Tree().GetSelectedItem(), item);
        // Ends this program, so that the next case starts its own with a newly loaded tree.
        End();
    }
}

TEST_F(KeynoteDialogTest, ARightClickOnAHeadingMapsNothing)
{
    StartWith(Write("Office.mdb", Office()));
    LaunchKeynotes();
    for (const char* heading : {"01 - GENERAL REQUIREMENTS", "01 10 00 - Summary"}) {
        SCOPED_TRACE(heading);
        // Cleared for each heading, so the check below also rules out a mapping question (dispid
        // 20), not just a mapping request (19).
        doorway.calls.clear();
        const POINT p = PointOf(Find(heading));
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_RBUTTONDOWN, p.x, p.y);
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_RBUTTONUP, p.x, p.y);
        vt::win32::test::PumpMessages();
        EXPECT_TRUE(doorway.calls.empty());
    }
}

TEST_F(KeynoteDialogTest, OnlyAKeynoteShownAsMappedStartsADrag)
{
    // A1 is mapped and A2 is not, so one tree serves both cases.
    doorway.mapped["01 10 00.A1"] = 1;
    StartWith(Write("Office.mdb", Office()));
    LaunchKeynotes();
    struct Case {
        const char* text;
        bool drags;
    } cases[] = {
        {"01 10 00.A1 - Verify dimensions", true},
        {"01 10 00.A2 - Protect work", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const POINT p = PointOf(Find(c.text));
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_LBUTTONDOWN, p.x, p.y);
        // The pointer moves in two steps and ends 8 pixels to the right of the press. Whether a
        // drag has begun is read only after both.
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_MOUSEMOVE, p.x + 3, p.y + 1);
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_MOUSEMOVE, p.x + 8, p.y + 2);
        vt::win32::test::PumpMessages();
        EXPECT_EQ(Tree().IsDragging() != FALSE, c.drags);
        // The button is released in both cases, so no drag or mouse capture is carried into the
        // next one.
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_LBUTTONUP, p.x + 8, p.y + 2);
        vt::win32::test::PumpMessages();
        EXPECT_FALSE(Tree().IsDragging());
    }
}

// Keynotes whose number holds the item text's separator " - " or the drag text's "|": each
// dragged out of the dialog onto a drawing window lands there with its own key and title, and a
// right click maps it by them.
TEST_F(KeynoteDialogTest, AKeynoteNumberHoldingASeparatorDragsAndMapsAsItself)
{
    // With the first key the item reads "08 71 00 - C1 - Hardware". Cutting it at the first " - "
    // would give the number "08 71 00" and the title "C1 - Hardware", so the expected pair shows
    // that the keynote's own fields are used. The second key does the same for "|" in the drag
    // text.
    struct Case {
        const char* key;
        const char* title;
    } cases[] = {
        {"08 71 00 - C1", "Hardware"},
        {"14|x", "Conveying"},
    };
    std::vector<JetRow> rows{{Null(), "08", "08 00 00", "1", "0", "OPENINGS"},
                             {Null(), "08", "08 71 00", "0", "1", "DOOR HARDWARE"}};
    for (const Case& c : cases) {
        rows.push_back({Null(), "08", c.key, "0", "0", c.title});
        // Both are mapped, since a keynote that is not mapped starts no drag.
        doorway.mapped[c.key] = 1;
    }
    StartWith(Write("Keys.mdb", Keynotes(rows)));
    LaunchKeynotes();
    CWnd drawing;
    // The window covers x 900 to 1200 and y 0 to 300 on the screen, so the release point (1000,
    // 100) used below lies inside it.
    ASSERT_TRUE(drawing.CreateEx(0, AfxRegisterWndClass(0), "drawing", WS_POPUP | WS_VISIBLE, 900, 0, 300, 300,
                                 nullptr, nullptr));
    vt::testing::KeynoteDropSink sink;
    vt::win32::RegisterDropTarget(drawing.m_hWnd, &sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        HTREEITEM item = Find((std::string(c.key) + " - " + c.title).c_str());
        ASSERT_NE(item, nullptr);
        const POINT p = PointOf(item);
        sink.drops.clear();
        // Has to be set before the mouse input: the drop happens while the messages below are
        // handled, so afterwards it would be too late to name the release point.
        vt::testing::ReleaseNextDragAt(POINT{1000, 100});
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_LBUTTONDOWN, p.x, p.y);
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_MOUSEMOVE, p.x + 8, p.y + 2);
        vt::win32::test::PumpMessages();
        RECT r{};
        Tree().GetClientRect(&r);
        // The first move begins the drag inside the tree; this one goes 20 pixels past its right
        // edge, which carries the drag out of the dialog.
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_MOUSEMOVE, r.right + 20, p.y); // off the tree
        vt::win32::test::PumpMessages();
        // Clears the drag path, so that it does not steer a later drag.
        vt::win32::SetDragPath(nullptr);
        ASSERT_EQ(sink.drops.size(), 1u);
        CString key, title;
        // Splits the dropped text with the plugin's own function, so both ends of the drag text's
        // format are tested together.
        ASSERT_TRUE(SplitDropText(sink.drops[0].c_str(), key, title));
        EXPECT_EQ(key.str(), c.key) << sink.drops[0];
        EXPECT_EQ(title.str(), c.title) << sink.drops[0];

        doorway.calls.clear();
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_RBUTTONDOWN, p.x, p.y);
        vt::win32::test::MouseInput(Tree().m_hWnd, WM_RBUTTONUP, p.x, p.y);
        vt::win32::test::PumpMessages();
        ASSERT_FALSE(doorway.calls.empty());
        EXPECT_EQ(doorway.calls[0].dispid, 19);
        EXPECT_EQ(doorway.calls[0].texts, (std::vector<std::string>{c.key, c.title}));
    }
    // The sink is a local object, so it is unregistered while it and the window both still exist.
    vt::win32::RevokeDropTarget(drawing.m_hWnd);
    drawing.DestroyWindow();
}

TEST_F(KeynoteDialogTest, AMissingDatabaseIsSaidUnlessQuietAndLeavesTheTreeEmpty)
{
    const std::string missing = dir.windows("gone.mdb");
    StartWith(missing);
    LaunchKeynotes("Plansmith is unable to locate the file: '" + missing + "'");
    // The dialog is created even though its database could not be loaded; only its tree is empty.
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Items().empty());
    UiScript ui; // quiet: nothing said
    // LoadTree reports the failure by its return value even when quiet, so a caller can still
    // tell.
    EXPECT_FALSE(Dialog()->LoadTree(TRUE));
    EXPECT_TRUE(Items().empty());
}

TEST_F(KeynoteDialogTest, OnlyCommand32772ReloadsTheTreeALaterLaunchShowsItAsItWas)
{
    doorway.mapped["01 10 00.A1"] = 1;
    StartWith(Write("Office.mdb", Office()));
    LaunchKeynotes();
    // Kept to show that the later launch reuses this dialog instead of creating a second one.
    CPlansmithDlg* dialog = Dialog();
    ::ShowWindow(dialog->m_hWnd, SW_HIDE);
    // The settings now name another database.
    app->m_keynoteDb = Write("Other.mdb", Keynotes({{Null(), "09", "09 00 00", "1", "0", "FINISHES"}})).c_str();
    // The setting now names Other.mdb, so if this launch reloaded the tree, Items() would show
    // FINISHES instead of the Office rows.
    LaunchKeynotes();
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(Items(), kOfficeTree) << "the old tree";
    // The tray menu's "Qrv KeyNotes" sends 32772: reloaded, on top of other windows.
    UiScript ui;
    // Scripted before the click, since the tray menu waits for its choice while the click is being
    // handled.
    ui.menuChoice("Qrv KeyNotes");
    ClickIcon(WM_RBUTTONDOWN);
    EXPECT_EQ(Items(), (std::vector<std::string>{"0|09 - FINISHES|0|0"}));
    EXPECT_TRUE(::GetWindowLongPtr(dialog->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(KeynoteDialogTest, TheGripSitsInTheCornerAndHidesWhileMaximisedTheChildrenFollowTheSize)
{
    doorway.mapped["01 10 00.A1"] = 1;
    StartWith(Write("Office.mdb", Office()));
    LaunchKeynotes();
    HWND dlg = Dialog()->m_hWnd;
    HWND grip = ::GetDlgItem(dlg, KEYNOTE_DLG_GRIP);
    ASSERT_NE(grip, nullptr);
    // Turns the grip's rectangle from screen to client coordinates, as two points, and wants its
    // right and bottom edges exactly on those of the client area.
    auto gripInCorner = [&] {
        RECT client{}, r{};
        ::GetClientRect(dlg, &client);
        ::GetWindowRect(grip, &r);
        ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        return r.right == client.right && r.bottom == client.bottom;
    };
    EXPECT_TRUE(::IsWindowVisible(grip));
    EXPECT_TRUE(gripInCorner());

    // These are screen rectangles. The resize keeps the window's top left corner (SWP_NOMOVE) and
    // adds 100 pixels to its height, so each difference below comes from the layout alone.
    RECT tree0{}, hide0{}, window{};
    ::GetWindowRect(::GetDlgItem(dlg, KEYNOTE_DLG_TREE), &tree0);
    ::GetWindowRect(::GetDlgItem(dlg, IDCANCEL), &hide0);
    ::GetWindowRect(dlg, &window);
    ::SetWindowPos(dlg, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + 100,
                   SWP_NOMOVE | SWP_NOZORDER);
    vt::win32::test::PumpMessages();
    EXPECT_TRUE(gripInCorner());
    RECT tree1{}, hide1{};
    ::GetWindowRect(::GetDlgItem(dlg, KEYNOTE_DLG_TREE), &tree1);
    ::GetWindowRect(::GetDlgItem(dlg, IDCANCEL), &hide1);
    EXPECT_EQ(tree1.top - tree0.top, 0) << "the tree's top stays";
    EXPECT_EQ(tree1.bottom - tree0.bottom, 100) << "its bottom follows";
    // The tree stretches by the 100 pixels while the button moves down by them, so the button's
    // height has to be checked on its own.
    EXPECT_EQ(hide1.top - hide0.top, 100) << "\"Hide\" keeps its height and follows the bottom";
    EXPECT_EQ(hide1.bottom - hide1.top, hide0.bottom - hide0.top);

    ::ShowWindow(dlg, SW_MAXIMIZE);
    vt::win32::test::PumpMessages();
    EXPECT_FALSE(::IsWindowVisible(grip));
    ::ShowWindow(dlg, SW_RESTORE);
    vt::win32::test::PumpMessages();
    EXPECT_TRUE(::IsWindowVisible(grip));
    EXPECT_TRUE(gripInCorner());

    // VT_KEEP_PNG names a folder in which to keep the picture; unset or empty, the picture goes to
    // the test's own folder.
    const char* keep = std::getenv("VT_KEEP_PNG");
    const std::string folder = keep && *keep ? keep : dir.path();
    // Opens the division and then its first section, so that the keynotes show in the picture.
    Tree().Expand(Tree().GetRootItem(), TVE_EXPAND);
    Tree().Expand(Tree().GetChildItem(Tree().GetRootItem()), TVE_EXPAND);
    vt::win32::test::PumpMessages();
    EXPECT_TRUE(vt::win32::SaveWindowPng(dlg, folder + "/plansmith_keynotes.png"));
}

} // namespace
