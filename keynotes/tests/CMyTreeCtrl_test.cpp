// CMyTreeCtrl_test.cpp: the keynote tree control driven through the message queue in both
// variants: splitting item texts, which items drag, the drop highlight, the OLE drag of the
// keynote's text to a drop target, cancelling, the beeps, the mapping request, the command ids,
// the per-level memory and the double-buffered picture.
#include "testing/Guard.h"
#include "keynotes/CMyTreeCtrl.h"

#include "platform/win32/display.h"
#include "platform/win32/dragdrop.h"
#include "keynotes/tests/KeynoteTreeFixtures.h"
#include "plugin/DropText.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "testing/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using vt::win32::DragData;
using vt::win32::DragStep;

using Variant = CMyTreeCtrl::Variant;

using RecordingSink = vt::testing::KeynoteDropSink;

// Starts the keynote drag child, handles this program's messages until `sink` holds a drop
// (30 s at most), and answers what the child printed; the child must end with 0.
std::string DragFromChild(const std::vector<std::string>& args, const std::vector<std::string>& env,
                          const RecordingSink& sink)
{
    // Receives the descriptor from which the child's output is read; this function has to close
    // it.
    int out = -1;
    const int pid = vt::testing::SpawnChild(args, env, nullptr, &out, nullptr, true);
    EXPECT_GT(pid, 0);
    if (pid <= 0)
        return "";
    const auto until = vt::testing::GuardDeadline();
    // Messages must be handled while waiting, because the drop is delivered to a window of this
    // program. Reading the child's output first would block here while the child waits for its
    // drop to be answered.
    while (sink.drops.empty() && std::chrono::steady_clock::now() < until) {
        vt::win32::test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Reads until the child closes its output, so it comes after the drop or the deadline. The
    // text also goes into the failure message of the exit check.
    const std::string said = vt::testing::ReadAll(out);
    close(out);
    EXPECT_EQ(vt::testing::WaitChild(pid, vt::testing::GuardSeconds()), 0) << said;
    return said;
}

// The owner of Plansmith's tree: records each mapping request and deletes its two texts.
class MappingOwner : public CWnd {
public:
    // Pairs of key and title, in the order of arrival. Tests clear the list between cases.
    std::vector<std::pair<std::string, std::string>> requests;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_QRV_MAPKEYNOTE) {
            // The message carries two heap CStrings, the key in wParam and the title in lParam,
            // and the receiver owns them. Both are put into owning pointers before anything is
            // copied, so both are freed on each way out.
            std::unique_ptr<CString> key(reinterpret_cast<CString*>(wParam));
            std::unique_ptr<CString> title(reinterpret_cast<CString*>(lParam));
            requests.emplace_back(static_cast<LPCTSTR>(*key), static_cast<LPCTSTR>(*title));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Global because the callback is a plain function and cannot carry a fixture. It therefore
// outlives a test, and Make clears it.
std::vector<std::pair<std::string, std::string>> g_clicks;
void RecordClick(const char* description, const char* key, int kind)
{
    // The callback gets the title before the key. They are stored the other way round, as
    // "key|title", to match the case tables.
    g_clicks.emplace_back(std::string(key) + "|" + description, std::to_string(kind));
}

// Each test in this fixture runs once for Notarbor and once for Plansmith. SetUp builds a small
// tree in a parent window and a separate drawing window that accepts drops; TearDown takes all of
// it down and checks that no window is left.
class KeynoteTree : public ::testing::TestWithParam<Variant> {
protected:
    CWnd parent;
    CWnd target;
    RecordingSink sink;
    std::unique_ptr<CMyTreeCtrl> tree;
    // Handles of the five items, valid for one test. The last three are siblings under the
    // section: two shown as mapped and one, unmapped, not.
    HTREEITEM division = nullptr, section = nullptr, keynote = nullptr, unmapped = nullptr, other = nullptr;

    // Kept apart from SetUp as a void function, which the ASSERT checks need. The order matters:
    // the parent must exist before the tree, and the tree must have a window before items go in.
    void Make(Variant variant)
    {
        // At the screen's origin, with the tree at its own origin, so the tree's client
        // coordinates equal screen coordinates. It is wider than the tree, 400 against 300, so a
        // point at x = 350 is off the tree but still over the parent.
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr));
        // Covers x from 500 to 800 and y from 0 to 300, clear of the parent. The release point
        // 600, 100 used by DropOnTarget lies inside it.
        ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "drawing", WS_POPUP | WS_VISIBLE, 500, 0, 300, 300,
                                    nullptr, nullptr));
        vt::win32::RegisterDropTarget(target.m_hWnd, &sink);
        tree = std::make_unique<CMyTreeCtrl>(variant);
        ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                 CRect(0, 0, 300, 200), &parent, 113));
        // After the text come the level, the image and the selected image. An item goes under the
        // latest item one level up, so headings must be inserted before their keynotes. Images 2
        // and 3 mark a mapped keynote, 4 and 4 an unmapped one.
        division = tree->InsertAtLevel("01 - GENERAL REQUIREMENTS", 0, 0, 0);
        section = tree->InsertAtLevel("01 10 00 - Summary", 1, 1, 1);
        keynote = tree->InsertAtLevel("01 10 00.A1 - Verify dimensions", 2, 2, 3);
        unmapped = tree->InsertAtLevel("01 10 00.A2 - Not yet mapped", 2, 4, 4);
        other = tree->InsertAtLevel("01 10 00.A3 - Patch walls", 2, 2, 3);
        // Items under a closed heading have no rectangle, and Centre could not find the keynotes
        // without both of these calls.
        tree->Expand(division, TVE_EXPAND);
        tree->Expand(section, TVE_EXPAND);
        g_clicks.clear();
        vt::win32::test::PumpMessages();
    }
    void SetUp() override { Make(GetParam()); }
    // Also runs when Make stopped halfway, hence the test for a tree. The target is revoked while
    // its window and the sink still exist.
    void TearDown() override
    {
        // Drops a pointer path that a test set but no drag used; otherwise the next test's drag
        // would follow it.
        vt::win32::SetDragPath(nullptr);
        vt::win32::RevokeDropTarget(target.m_hWnd);
        if (tree)
            tree->DestroyWindow();
        target.DestroyWindow();
        parent.DestroyWindow();
        // Tests that create further windows must destroy them before they end, or this count is
        // not 0.
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind";
    }

    CPoint Centre(HTREEITEM item)
    {
        CRect r;
        // TRUE asks for the rectangle of the text alone, so the point is on the label and not on
        // the button or the lines. An item that is not displayed fails here.
        EXPECT_TRUE(tree->GetItemRect(item, &r, TRUE));
        return r.CenterPoint();
    }
    void Mouse(UINT message, CPoint at)
    {
        // Presses apart in time: two in one place are never a double click.
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
            vt::win32::test::AdvanceClock(1000);
        // The coordinates are the tree's client coordinates, also for points outside it. Handling
        // the messages at once means the effects can be checked as soon as this returns.
        vt::win32::test::MouseInput(tree->m_hWnd, message, at.x, at.y);
        vt::win32::test::PumpMessages();
    }
    // Presses on `item` and moves the pointer along its row far enough to begin a drag.
    void BeginDrag(HTREEITEM item)
    {
        CPoint at = Centre(item);
        Mouse(WM_LBUTTONDOWN, at);
        // Only x changes, by 8 pixels, so the pointer stays on the pressed item's row while
        // passing the distance that counts as a drag.
        Mouse(WM_MOUSEMOVE, at + CPoint(8, 0));
    }
    // The OLE drag's pointer: onto the drawing window, then released there.
    void DropOnTarget() { vt::testing::ReleaseNextDragAt(POINT{600, 100}); }
    // A point in the tree's empty part, below the last item.
    static CPoint Empty() { return CPoint(40, 190); }
};

} // namespace

TEST(KeynoteTreeText, SplitsAtTheFirstSeparator)
{
    // The first " - " divides the text, and later ones belong to the title: "A - B - C" gives the
    // key "A" and the title "B - C". A separator at the very start or end leaves that side empty.
    struct Case {
        const char* text;
        const char* key;
        const char* title;
    } cases[] = {
        {"01 10 00.A1 - Verify dimensions", "01 10 00.A1", "Verify dimensions"},
        {"01 - GENERAL REQUIREMENTS", "01", "GENERAL REQUIREMENTS"},
        {"A - B - C", "A", "B - C"},
        {"K - ", "K", ""},
        {" - title only", "", "title only"},
        {"NOSEPARATOR", "", "EPARATOR"},
        {"ab", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled beforehand so that an output left untouched is noticed: where an empty result is
        // expected, "stale" would remain.
        CString key = "stale", title = "stale";
        CMyTreeCtrl::SplitItemText(c.text, key, title);
        EXPECT_STREQ(key, c.key);
        EXPECT_STREQ(title, c.title);
    }
}

TEST(KeynoteTreeText, TheWholeKeyAndTitleTravel)
{
    // Far longer than ordinary keynotes, so that a fixed-size buffer anywhere in the formatting
    // would show as a cut text.
    const std::string key(150, 'k'), title(300, 't');
    EXPECT_STREQ(CMyTreeCtrl::FormatDragText("01 10 00.A1", "Verify dimensions"), "QRVCLIPTEXT|01 10 00.A1|Verify dimensions");
    EXPECT_EQ(std::string(CMyTreeCtrl::FormatDragText(key.c_str(), title.c_str())), "QRVCLIPTEXT|" + key + "|" + title);
}

TEST_P(KeynoteTree, ItemsThatDragAndClickNotices)
{
    // Registered in both variants, so the empty list expected for Plansmith means that it sends
    // nothing, not that nobody listens.
    tree->SetDragDataFunction(RecordClick);
    // Only the unmapped keynote depends on this for dragging: Notarbor lets it drag and Plansmith
    // does not. Headings drag in neither.
    const bool notarbor = GetParam() == Variant::Notarbor;
    struct Case {
        const char* name;
        HTREEITEM item;
        bool drags;
        const char* notice; // Notarbor's click notice: "key|title"
    } cases[] = {
        {"division heading", division, false, "01|GENERAL REQUIREMENTS"},
        {"section heading", section, false, "01 10 00|Summary"},
        {"keynote", keynote, true, "01 10 00.A1|Verify dimensions"},
        {"unmapped keynote", unmapped, notarbor, "01 10 00.A2|Not yet mapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_clicks.clear();
        BeginDrag(c.item);
        EXPECT_EQ(tree->IsDragging() != FALSE, c.drags);
        // The capture must follow the drag exactly: held from its start, so that moves outside the
        // control still arrive, and not taken for an item that does not drag.
        EXPECT_EQ(::GetCapture() == tree->m_hWnd, c.drags) << "a drag holds the mouse";
        if (c.drags) {
            EXPECT_EQ(tree->GetDragItem(), c.item);
            EXPECT_EQ(tree->GetDropItem(), nullptr) << "nothing is drop-highlighted before the pointer moves on";
        }
        // Released on the same row, so the press, move and release end on one item and no OLE drag
        // starts.
        Mouse(WM_LBUTTONUP, Centre(c.item) + CPoint(8, 0));
        EXPECT_FALSE(tree->IsDragging());
        EXPECT_EQ(::GetCapture(), nullptr);
        if (notarbor) {
            // One press gives one notice, whether or not the item can be dragged. The second half
            // of the pair is the kind passed to the callback.
            ASSERT_EQ(g_clicks.size(), 1u);
            EXPECT_EQ(g_clicks[0].first, c.notice);
            EXPECT_EQ(g_clicks[0].second, "0");
        } else {
            EXPECT_TRUE(g_clicks.empty()) << "Plansmith sends no click notice";
        }
    }
}

TEST_P(KeynoteTree, DropHighlightThenOleDragOfTheKeynoteText)
{
    // The beep counter is never reset, so each test remembers it and compares the difference.
    const int beeps = vt::win32::test::BeepCount();
    BeginDrag(keynote);
    ASSERT_TRUE(tree->IsDragging());
    // Still over an item, so this only moves the highlight; the drag goes on inside the tree.
    Mouse(WM_MOUSEMOVE, Centre(other));
    EXPECT_EQ(tree->GetDropItem(), other);
    EXPECT_EQ(tree->GetDropHilightItem(), other);
    EXPECT_TRUE(sink.drops.empty()) << "inside the items the drag stays internal";

    // The release must be arranged before the move that follows. That move starts the OLE drag,
    // which runs to its end inside the Mouse call, leaving no later moment to steer it.
    DropOnTarget();
    // This point is inside the control but below the last item. Leaving the items is enough to
    // start the OLE drag; leaving the window is not required.
    Mouse(WM_MOUSEMOVE, Empty());
    ASSERT_EQ(sink.drops.size(), 1u);
    EXPECT_EQ(sink.drops[0], "QRVCLIPTEXT|01 10 00.A1|Verify dimensions");
    EXPECT_TRUE(tree->OleDragDone());
    EXPECT_FALSE(tree->IsDragging()) << "the OLE drag ends the internal one";
    EXPECT_EQ(tree->GetDropHilightItem(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    // Without a running image-list drag the call answers null, which shows that the internal drag
    // was wound up and not just hidden.
    HIMAGELIST dragging = ImageList_GetDragImage(nullptr, nullptr);
    EXPECT_EQ(dragging, nullptr) << "the drag image is gone";
    EXPECT_EQ(vt::win32::test::BeepCount() - beeps, GetParam() == Variant::Plansmith ? 1 : 0);
}

// Keynotes whose key or title holds the item text's separator " - " or the drag text's "|"
// (or a backslash) are inserted as the fillers insert them; each dragged out lands with its
// own key and title, and Notarbor's click notice and Plansmith's mapping request name them too.
TEST_P(KeynoteTree, AKeyOrTitleHoldingASeparatorDragsAsItself)
{
    // Each case defeats a simple split. Read back from its joined text, "08 71 00 - C1 - Hardware"
    // would give the key "08 71 00", and a "|" or a backslash in the key or title would confuse
    // the parts of the drag text. The key and title must therefore travel separately or escaped.
    struct Case {
        const char* key;
        const char* title;
    } cases[] = {
        {"08 71 00 - C1", "Hardware"},
        {"14|x", "Conveying"},
        {"08 71 00", "C1 - Hardware | Closer"},
        {"14\\", "|x\\|"},
    };
    // Needed for Plansmith's half of the test, where the right click sends the key and title to
    // this window.
    MappingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    tree->SetOwnerWindow(owner.m_hWnd);
    tree->SetDragDataFunction(RecordClick);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.title);
        // Level 2 with images 2 and 3 makes a mapped keynote, the kind that can be dragged in both
        // variants.
        HTREEITEM item = tree->InsertKeynoteAtLevel(c.key, c.title, 2, 2, 3);
        ASSERT_NE(item, nullptr);
        // The new item is sorted in among its siblings, and its rectangle is needed for the press
        // below.
        tree->EnsureVisible(item);
        vt::win32::test::PumpMessages();
        sink.drops.clear();
        g_clicks.clear();
        owner.requests.clear();
        BeginDrag(item);
        DropOnTarget();
        Mouse(WM_MOUSEMOVE, CPoint(350, 20)); // off the control: the OLE drag
        ASSERT_EQ(sink.drops.size(), 1u);
        CString key, title;
        // The text is read back with the receiving side's own function, so the test covers the
        // pair: whatever the tree does to special characters, this must undo.
        ASSERT_TRUE(SplitDropText(sink.drops[0].c_str(), key, title)) << sink.drops[0];
        EXPECT_EQ(key.str(), c.key) << sink.drops[0];
        EXPECT_EQ(title.str(), c.title) << sink.drops[0];
        if (GetParam() == Variant::Notarbor) {
            ASSERT_FALSE(g_clicks.empty());
            EXPECT_EQ(g_clicks[0].first, std::string(c.key) + "|" + c.title);
        } else {
            // The OLE drag has already ended, so this right click is a mapping request and not a
            // cancel.
            Mouse(WM_RBUTTONDOWN, Centre(item));
            Mouse(WM_RBUTTONUP, Centre(item));
            ASSERT_EQ(owner.requests.size(), 1u);
            EXPECT_EQ(owner.requests[0], std::make_pair(std::string(c.key), std::string(c.title)));
        }
        // Removed so that each case starts from the same five items.
        tree->DeleteItem(item);
    }
    // The tree outlives this local window, so its handle is taken back before the window goes.
    tree->SetOwnerWindow(nullptr);
    owner.DestroyWindow();
}

TEST_P(KeynoteTree, LeavingTheControlStartsTheOleDragAndARefusedDropStillEndsIt)
{
    const int beeps = vt::win32::test::BeepCount();
    // The target hears the drag but answers that it takes nothing, which is the refusal tested
    // here.
    sink.answer = DROPEFFECT_NONE;
    BeginDrag(keynote);
    DropOnTarget();
    // Outside the control: the tree has the capture, so its own client point beyond its right edge.
    Mouse(WM_MOUSEMOVE, CPoint(350, 20));
    // One enter and no drop tell a refusal from a drag that never reached the target.
    EXPECT_EQ(sink.enters, 1) << "the target heard the drag";
    EXPECT_TRUE(sink.drops.empty()) << "the target refused it";
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(vt::win32::test::BeepCount() - beeps, GetParam() == Variant::Plansmith ? 1 : 0)
        << "Plansmith beeps after every OLE drag";
}

TEST_P(KeynoteTree, TheRightButtonCancelsWithoutAnOleDrag)
{
    // No release point is arranged in this test, since no OLE drag should begin.
    BeginDrag(keynote);
    Mouse(WM_MOUSEMOVE, Centre(other));
    ASSERT_EQ(tree->GetDropHilightItem(), other);
    // With a drag running, the right button means cancel. The highlight, the drag state and the
    // OLE flag are all checked, because each could be left over on its own.
    Mouse(WM_RBUTTONDOWN, Centre(other));
    Mouse(WM_RBUTTONUP, Centre(other));
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->GetDropHilightItem(), nullptr);
    EXPECT_EQ(sink.enters, 0);
    EXPECT_FALSE(tree->OleDragDone());
    // The pointer leaving the items afterwards starts nothing.
    Mouse(WM_MOUSEMOVE, Empty());
    // A drag that was only hidden would start its OLE part at this move, as leaving the items does
    // in the tests above.
    EXPECT_EQ(sink.enters, 0);
}

TEST_P(KeynoteTree, InternalDragEndsWithPlansmithsBeepOnlyOnItselfItsParentOrBelowIt)
{
    // The beep marks a drop that would change nothing: on the keynote itself or on the parent it
    // already has. The division is its grandparent, one level further up, and gives none. Notarbor
    // stays silent in all four cases.
    struct Case {
        const char* name;
        HTREEITEM* dropOn;
        bool beeps; // in Plansmith's variant
    } cases[] = {
        {"on the dragged keynote", &keynote, true},
        {"on its section", &section, true},
        {"on a sibling", &other, false},
        {"on the division", &division, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int beeps = vt::win32::test::BeepCount();
        BeginDrag(keynote);
        Mouse(WM_MOUSEMOVE, Centre(*c.dropOn));
        EXPECT_EQ(tree->GetDropItem(), *c.dropOn);
        // Released inside the items, so the internal drag ends without an OLE drag and any beep
        // comes from this release.
        Mouse(WM_LBUTTONUP, Centre(*c.dropOn));
        EXPECT_FALSE(tree->IsDragging());
        // The condition groups as (c.beeps && Plansmith) ? 1 : 0, so Notarbor expects 0 in each
        // case.
        EXPECT_EQ(vt::win32::test::BeepCount() - beeps, c.beeps && GetParam() == Variant::Plansmith ? 1 : 0);
    }
}

TEST_P(KeynoteTree, CommandsEndADrag)
{
    const bool plansmith = GetParam() == Variant::Plansmith;
    struct Case {
        // The three outcomes are separate: a command can end the drag and still be passed on, as
        // Plansmith's 2000 to 2002 are, or end it with a beep, as Notarbor's 2003 does.
        UINT id;
        bool ends;    // a running drag ends
        bool beeps;   // beeps whatever the drag
        bool handled; // answered without the base routing
    };
    std::vector<Case> cases;
    // Plansmith reacts to 2000, 2001 and 2002, with a beep for the last, and answers none of them
    // itself. Notarbor ends the drag for all eight, beeps for 2003, and answers all but that one.
    for (UINT id = 2000; id <= 2007; ++id) {
        if (plansmith)
            cases.push_back({id, id <= 2002, id == 2002, false});
        else
            cases.push_back({id, true, id == 2003, id != 2003});
    }
    // The neighbours on both sides of the range, to show that it stops at 2000 and 2007: the drag
    // must go on.
    cases.push_back({1999, false, false, false});
    cases.push_back({2008, false, false, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BeginDrag(keynote);
        ASSERT_TRUE(tree->IsDragging());
        const int beeps = vt::win32::test::BeepCount();
        // Called directly and not through a menu, so the return value shows whether the tree
        // answered the command or left it to the routing.
        EXPECT_EQ(tree->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr) != FALSE, c.handled);
        EXPECT_EQ(tree->IsDragging() == FALSE, c.ends);
        EXPECT_EQ(vt::win32::test::BeepCount() - beeps, c.beeps ? 1 : 0);
        if (c.ends) {
            EXPECT_EQ(::GetCapture(), nullptr);
        }
        // Cancels the drag in the cases that leave it running. Where it has already ended,
        // Plansmith takes this as a mapping request; with no mapping test set, the keynote stays
        // shown as mapped and can be dragged again in the next case.
        Mouse(WM_RBUTTONDOWN, Centre(keynote));
        Mouse(WM_RBUTTONUP, Centre(keynote));
        ASSERT_FALSE(tree->IsDragging());
    }
}

TEST_P(KeynoteTree, PressDuringADragEndsItWithABeep)
{
    BeginDrag(keynote);
    ASSERT_TRUE(tree->IsDragging());
    const int beeps = vt::win32::test::BeepCount();
    // The left button is already down from BeginDrag, so this is a second press without a release
    // between. Both variants beep here, unlike after an OLE drag.
    Mouse(WM_LBUTTONDOWN, Centre(other));
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(vt::win32::test::BeepCount() - beeps, 1);
    Mouse(WM_LBUTTONUP, Centre(other));
    EXPECT_EQ(tree->GetSelectedItem(), other) << "the press goes on to select";
}

TEST_P(KeynoteTree, RightClickRequestsTheMappingInPlansmithOnly)
{
    MappingOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    tree->SetOwnerWindow(owner.m_hWnd);
    // Collects the keys the tree asks about; the number of entries matters as much as their text.
    std::vector<std::string> asked;
    bool answer = false;
    // The lambda reads answer by reference, so each case can change the reply without setting the
    // test again.
    tree->SetMappingTest([&](const char* key) {
        asked.emplace_back(key);
        return answer;
    });
    // The order matters, as the images carry over: the unmapped keynote is first left at 4, 4 and
    // then becomes 2, 3. The headings answer true on purpose, to show that they are not touched
    // even then.
    struct Case {
        const char* name;
        HTREEITEM item;
        bool answer;   // the fresh mapping test's answer
        bool requests; // in Plansmith's variant
        int image, selected;
    } cases[] = {
        {"division heading", division, true, false, 0, 0},
        {"section heading", section, true, false, 1, 1},
        {"unmapped keynote, mapping cancelled", unmapped, false, true, 4, 4},
        {"unmapped keynote, mapped", unmapped, true, true, 2, 3},
        {"mapped keynote, mapping removed", keynote, false, true, 4, 4},
    };
    const bool plansmith = GetParam() == Variant::Plansmith;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.requests.clear();
        asked.clear();
        answer = c.answer;
        int image = -1, selected = -1;
        // Remembered before the click, for the cases that must leave the item's images as they
        // are.
        tree->GetItemImage(c.item, image, selected);
        Mouse(WM_RBUTTONDOWN, Centre(c.item));
        Mouse(WM_RBUTTONUP, Centre(c.item));
        if (!plansmith || !c.requests) {
            EXPECT_TRUE(owner.requests.empty());
            int now = -1, nowSelected = -1;
            tree->GetItemImage(c.item, now, nowSelected);
            EXPECT_EQ(now, image);
            EXPECT_EQ(nowSelected, selected);
            continue;
        }
        CString key, title;
        // Splitting the shown text is good enough here because none of these keys holds the
        // separator.
        CMyTreeCtrl::SplitItemText(tree->GetItemText(c.item), key, title);
        ASSERT_EQ(owner.requests.size(), 1u);
        EXPECT_EQ(owner.requests[0].first, static_cast<LPCTSTR>(key));
        EXPECT_EQ(owner.requests[0].second, static_cast<LPCTSTR>(title));
        // Exactly one question, with the key alone. The image follows this answer and not what the
        // item showed before.
        EXPECT_EQ(asked, std::vector<std::string>{static_cast<LPCTSTR>(key)});
        EXPECT_EQ(tree->GetSelectedItem(), c.item);
        tree->GetItemImage(c.item, image, selected);
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(selected, c.selected);
    }
    // Without an owner window the request goes nowhere and its texts are freed here (the
    // sanitizer build reports a leak otherwise); without a test the keynote shows as mapped.
    owner.DestroyWindow();
    tree->SetMappingTest(nullptr);
    // Set back to unmapped, as the cases left it mapped and the change to image 2 could not be
    // seen. Notarbor does not react, so there it stays 4.
    tree->SetItemImage(unmapped, 4, 4);
    Mouse(WM_RBUTTONDOWN, Centre(unmapped));
    Mouse(WM_RBUTTONUP, Centre(unmapped));
    int image = -1, selected = -1;
    tree->GetItemImage(unmapped, image, selected);
    EXPECT_EQ(image, plansmith ? 2 : 4);
}

TEST_P(KeynoteTree, LevelMemoryFindsParentsAndForgets)
{
    // The memory holds the latest item for each level, so level 2 answers the third keynote
    // inserted and not the first.
    EXPECT_EQ(tree->GetLastItem(0), division);
    EXPECT_EQ(tree->GetLastItem(1), section);
    EXPECT_EQ(tree->GetLastItem(2), other);
    // Levels just outside the range, on both sides, answer null. Inserting at such a level adds
    // nothing and answers null too.
    EXPECT_EQ(tree->GetLastItem(-1), nullptr);
    EXPECT_EQ(tree->GetLastItem(CMyTreeCtrl::kLevels), nullptr);
    EXPECT_EQ(tree->InsertAtLevel("x", CMyTreeCtrl::kLevels, 2, 3), nullptr);

    // Reloading: the memory is cleared with the items, so nothing hangs under a deleted item.
    tree->DeleteAllItems();
    // A separate step from deleting the items. Without it the level memory would still hold
    // handles of deleted items, and the next insert would use one as its parent.
    tree->ForgetLastItems();
    HTREEITEM early = tree->InsertAtLevel("09 20 00.B1 - Before any heading", 2, 2, 3);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(tree->GetParentItem(early), nullptr) << "no heading since the reload: at the root";
    HTREEITEM div9 = tree->InsertAtLevel("09 - FINISHES", 0, 0, 0);
    HTREEITEM b = tree->InsertAtLevel("09 20 00 - Plaster", 1, 1, 1);
    // B2 goes in before A1, so the order checked below can come only from sorting.
    HTREEITEM k2 = tree->InsertAtLevel("09 20 00.B2 - Skim", 2, 2, 3);
    HTREEITEM k1 = tree->InsertAtLevel("09 20 00.A1 - Board", 2, 2, 3);
    EXPECT_EQ(tree->GetParentItem(b), div9);
    EXPECT_EQ(tree->GetParentItem(k2), b);
    EXPECT_EQ(tree->GetChildItem(b), k1) << "sorted among siblings";
    EXPECT_EQ(tree->GetNextSiblingItem(k1), k2);
}

TEST_P(KeynoteTree, PaintsThroughItsBufferAsThePlainControlDoes)
{
    // The reference picture: an ordinary tree control of the same size and styles, under the other
    // window and filled with the same items.
    CTreeCtrl plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                             CRect(0, 0, 300, 200), &target, 114));
    // Ownership differs between the two lists. The tree deletes this one, while the plain control
    // does not delete its own, so the test does that at the end. No pictures are added to either;
    // they only have to match.
    auto* images = new CImageList;
    ASSERT_TRUE(images->Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 5));
    tree->SetImageList(images, TVSIL_NORMAL); // the tree deletes it when destroyed
    // Inserted already in sorted order, because this control appends where the tree sorts.
    HTREEITEM d = plain.InsertItem("01 - GENERAL REQUIREMENTS", 0, 0);
    HTREEITEM s = plain.InsertItem("01 10 00 - Summary", 1, 1, d);
    plain.InsertItem("01 10 00.A1 - Verify dimensions", 2, 3, s);
    plain.InsertItem("01 10 00.A2 - Not yet mapped", 4, 4, s);
    plain.InsertItem("01 10 00.A3 - Patch walls", 2, 3, s);
    plain.Expand(d, TVE_EXPAND);
    plain.Expand(s, TVE_EXPAND);
    auto* plainImages = new CImageList;
    ASSERT_TRUE(plainImages->Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 5));
    plain.SetImageList(plainImages, TVSIL_NORMAL);
    // The selected row is painted differently, so both controls must select the same keynote, here
    // the first child of the section.
    tree->SelectItem(keynote);
    plain.SelectItem(plain.GetChildItem(s));
    tree->Invalidate();
    plain.Invalidate();
    vt::win32::test::PumpMessages();

    int differing = 0, inked = 0;
    // Every second pixel in both directions, 150 * 100 = 15,000 samples, is compared between the
    // two windows.
    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 300; x += 2) {
            COLORREF a = vt::win32::GetWindowPixel(tree->m_hWnd, x, y);
            differing += a != vt::win32::GetWindowPixel(plain.m_hWnd, x, y);
            inked += a != RGB(255, 255, 255);
        }
    EXPECT_EQ(differing, 0);
    // Two blank windows would also agree, so a minimum of pixels that are not white is required.
    EXPECT_GT(inked, 200) << "the items were drawn";
    vt::testing::TempDir dir;
    const std::string png = dir.file("keynote-tree.png");
    ASSERT_TRUE(vt::win32::SaveWindowPng(tree->m_hWnd, png));
    // Setting this variable to a directory keeps the picture for viewing. Both variants write the
    // same name, so overwriting is allowed; otherwise the second copy would throw.
    if (const char* keep = std::getenv("VT_KEEP_PNG"))
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "keynote-tree.png",
                                   std::filesystem::copy_options::overwrite_existing);
    // The window goes first, since it still refers to the image list deleted next.
    plain.DestroyWindow();
    delete plainImages;
}

TEST(KeynoteTreeDrops, APlansmithTreeInAnotherProcessDropsItsWholeKeynoteHere)
{
    CWnd drawing;
    ASSERT_TRUE(drawing.CreateEx(0, AfxRegisterWndClass(0), "drawing", WS_POPUP | WS_VISIBLE, 500, 0, 300, 300, nullptr,
                                 nullptr));
    RecordingSink sink;
    ASSERT_TRUE(vt::win32::RegisterDropTarget(drawing.m_hWnd, &sink)); // and this process listens
    // The title also holds " - ", so it arrives whole only if the text is split at the first
    // separator.
    const std::string title = std::string(200, 'w') + " - finish";    // far longer than 120 bytes
    // The child gets this process's id, the release point 600, 100, which lies inside the drawing
    // window, and the text of the item to drag.
    const std::string said = DragFromChild(
        {VT_KEYNOTE_DRAG_CHILD, std::to_string(getpid()), "600", "100", "09 20 00.B7 - " + title}, {}, sink);
    ASSERT_EQ(sink.drops.size(), 1u) << said;
    EXPECT_EQ(sink.drops[0], "QRVCLIPTEXT|09 20 00.B7|" + title);
    // The child reports on its own tree: the OLE drag was done, it beeped once, and no drag is
    // left running.
    EXPECT_EQ(said, "done=1 beeps=1 dragging=0\n") << "the drag ended in the other program, with Plansmith's beep";
    vt::win32::RevokeDropTarget(drawing.m_hWnd);
    drawing.DestroyWindow();
}

// The same drag between two programs on a real X display (a private Xvfb): the other program
// releases over this program's top-level window, and nothing but the display tells it where
// that is: the window's _VELLUMTIDE_DROP_PROCESS property names this process.
TEST(KeynoteTreeDrops, OnAnXDisplayTheDropFindsTheProgramWhoseWindowIsUnderThePointer)
{
    vt::testing::XvfbDisplay xvfb;
    std::string why;
    if (!xvfb.Start(why)) {
        // A machine without Xvfb skips this test, so a pass elsewhere does not show that the
        // display path was run.
        GTEST_SKIP() << "Xvfb cannot start: " << why;
    }
    ASSERT_TRUE(vt::win32::OpenX11Display(xvfb.Name().c_str())) << xvfb.Name();
    // Closes the display on each way out, also when an ASSERT returns early. Locals are destroyed
    // in reverse order, so the window and sink declared below go before the display closes, and
    // the private server above goes last.
    struct Closing {
        ~Closing() { vt::win32::CloseDisplay(); }
    } closing;
    CWnd drawing;
    ASSERT_TRUE(drawing.CreateEx(0, AfxRegisterWndClass(0), "drawing", WS_POPUP | WS_VISIBLE, 500, 0, 300, 300, nullptr,
                                 nullptr));
    RecordingSink sink;
    ASSERT_TRUE(vt::win32::RegisterDropTarget(drawing.m_hWnd, &sink));
    // Lets the window appear on the display before the child looks for one under its pointer.
    vt::win32::test::PumpMessages();
    const std::string title = "Verify dimensions in the field";
    // "x11" stands where the test above passes a process id, so the child is not told which
    // program to drop on.
    const std::string said = DragFromChild({VT_KEYNOTE_DRAG_CHILD, "x11", "600", "100", "01 10 00.A1 - " + title},
                                           {"DISPLAY=" + xvfb.Name()}, sink);
    ASSERT_EQ(sink.drops.size(), 1u) << said;
    EXPECT_EQ(sink.drops[0], "QRVCLIPTEXT|01 10 00.A1|" + title);
    EXPECT_EQ(said, "done=1 beeps=1 dragging=0\n");

    // Released where no window of either program is, the drag goes nowhere.
    int out = -1;
    // The point 900, 600 lies outside the drawing window, which spans 500 to 800 by 0 to 300. The
    // child must still end normally with 0.
    const int stray = vt::testing::SpawnChild({VT_KEYNOTE_DRAG_CHILD, "x11", "900", "600", "01 10 00.A1 - " + title},
                                              {"DISPLAY=" + xvfb.Name()}, nullptr, &out, nullptr, true);
    ASSERT_GT(stray, 0);
    const std::string strayed = vt::testing::ReadAll(out);
    close(out);
    EXPECT_EQ(vt::testing::WaitChild(stray, vt::testing::GuardSeconds()), 0) << strayed;
    // Handles anything that may have arrived before counting, so a stray drop could not go
    // unnoticed in the queue. The count stays at the one drop from before.
    vt::win32::test::PumpMessages();
    EXPECT_EQ(sink.drops.size(), 1u) << strayed;
    vt::win32::RevokeDropTarget(drawing.m_hWnd);
    drawing.DestroyWindow();
}

// Without this line the TEST_P bodies would not run. The function supplies the ending of each
// test's name, so a failure shows its variant; GoogleTest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Variants, KeynoteTree, ::testing::Values(Variant::Notarbor, Variant::Plansmith),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return info.param == Variant::Notarbor ? "Notarbor" : "Plansmith";
                         });
