// CRGuiRootFocus_test.cpp: focus changes and their notifications, tab-stop navigation without
// wrap-around, refusals and forced changes, and where the in-place editor is placed.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiContVSB.h"
#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// The tree has two tab stops, a and b, with a field between them that is none. Moving past either
// end returns FALSE and leaves the focus where it is.
TEST_F(WidgetTest, TabStopsWithoutWrapAround)
{
    TestField* a = new TestField("a");
    TestField* skip = new TestField("skip", 20, FALSE);
    TestField* b = new TestField("b");
    root->Add(a);
    root->Add(skip);
    root->Add(b);
    Layout();
    EXPECT_TRUE(root->MoveFocus(CRGuiRoot::FOCUS_PREV));
    EXPECT_EQ(root->GetFocusWidget(), b) << "Shift+Tab with no focus: the last tab stop";
    // Emptied so that the log holds just what the failed move below produces.
    Log().clear();
    EXPECT_FALSE(root->MoveFocus(CRGuiRoot::FOCUS_NEXT));
    EXPECT_EQ(root->GetFocusWidget(), b) << "no wrap";
    // A move that finds no further tab stop still asks the focus widget and notifies it of a
    // change, even though the focus stays on it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"b can-lose", "b focus-change"})) << "notified again";
    EXPECT_TRUE(root->MoveFocus(CRGuiRoot::FOCUS_PREV));
    EXPECT_EQ(root->GetFocusWidget(), a) << "skips what is not a tab stop";
    EXPECT_FALSE(root->MoveFocus(CRGuiRoot::FOCUS_PREV));
    root->ApplyFocus(nullptr);
    EXPECT_TRUE(root->MoveFocus(CRGuiRoot::FOCUS_NEXT));
    EXPECT_EQ(root->GetFocusWidget(), a) << "Tab with no focus: the first tab stop";
    // Here the next tab stop exists, and the move fails because a, asked first, says no.
    a->refuse = TRUE;
    EXPECT_FALSE(root->MoveFocus(CRGuiRoot::FOCUS_NEXT));
    EXPECT_EQ(root->GetFocusWidget(), a) << "a refusal keeps the focus";
    a->refuse = FALSE;
}

// The focus moves between cells of two rows in one list. The old cell is asked first. Then the
// widgets losing the focus are told from the inside out, cell1 and row1, and the new path from the
// outside in: list, row2, cell2. The list is on both paths, is told once, and keeps m_focusWithin
// set.
TEST_F(WidgetTest, FocusChangeNotifiesLeaversThenTheNewPath)
{
    TestCont* list = new TestCont("list");
    TestCont* row1 = new TestCont("row1");
    TestCont* row2 = new TestCont("row2");
    TestField* cell1 = new TestField("cell1");
    TestField* cell2 = new TestField("cell2");
    row1->Add(cell1);
    row2->Add(cell2);
    list->Add(row1);
    list->Add(row2);
    root->Add(list);
    Layout();
    ASSERT_TRUE(root->SetFocusWidget(cell1, FALSE));
    EXPECT_TRUE(list->m_focusWithin);
    EXPECT_TRUE(row1->m_focusWithin);
    Log().clear();
    ASSERT_TRUE(root->SetFocusWidget(cell2, FALSE));
    const std::vector<std::string> want = {"cell1 can-lose",      "cell1 focus-change", "row1 focus-change",
                                           "list focus-change",   "row2 focus-change",  "cell2 focus-change"};
    EXPECT_EQ(Log(), want);
    EXPECT_FALSE(row1->m_focusWithin);
    EXPECT_TRUE(row2->m_focusWithin);
    EXPECT_TRUE(list->m_focusWithin);
    // Ancestors are counted from the outside: 1 is the root's direct child on the focus path, and
    // 2 the container inside that one.
    EXPECT_EQ(root->GetFocusAncestor(1), list);
    EXPECT_EQ(root->GetFocusAncestor(2), row2);
}

// The forced change overrides a refusal but does not skip the question, so a widget can still
// react to being left.
TEST_F(WidgetTest, ForcedChangeStillAsksTheFocusWidget)
{
    TestField* a = new TestField("a");
    TestField* b = new TestField("b");
    root->Add(a);
    root->Add(b);
    Layout();
    ASSERT_TRUE(root->SetFocusWidget(a, FALSE));
    a->refuse = TRUE;
    Log().clear();
    EXPECT_FALSE(root->SetFocusWidget(b, FALSE));
    EXPECT_EQ(root->GetFocusWidget(), a);
    EXPECT_TRUE(root->SetFocusWidget(b, TRUE));
    EXPECT_EQ(root->GetFocusWidget(), b);
    EXPECT_EQ(Log().front(), "a can-lose");
    // One question comes from the plain attempt and one from the forced one.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "a can-lose"), 2);
    EXPECT_TRUE(root->ClearFocusWithin(root));
    EXPECT_EQ(root->GetFocusWidget(), nullptr);
    // The focus is already gone, so there is nothing to clear within a and the answer is FALSE.
    EXPECT_FALSE(root->ClearFocusWithin(a));
}

// The editor sits inside the widget's frame, and the drop button takes its width off the right
// side. For a field 24 high the framed editor is 24 - 3 - 3 = 18 high, and the unframed one 24 - 1
// - 1 = 22.
TEST_F(WidgetTest, EditorPlacementFollowsTheFrame)
{
    struct Case {
        const char* name;
        bool unframed, button;
        int left, top, right, bottom; // added to the widget's rectangle
    } cases[] = {
        {"framed, focused, drop button", false, true, 4, 3, -3, -3},
        {"framed, focused", false, false, 4, 3, -3, -3},
        {"unframed, focused", true, false, 2, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->RemoveAll();
        TestCont* parent = new TestCont;
        parent->m_childrenUnframed = c.unframed;
        TestField* f = new TestField("f", 24);
        parent->Add(f);
        root->Add(parent);
        Layout();
        ASSERT_TRUE(root->SetFocusWidget(f, FALSE));
        root->BeginEdit(f, c.button);
        // The cast holds because the fixture supplies a RecordingEditor, which remembers the
        // widget and the rectangle it was shown with.
        auto* editor = static_cast<RecordingEditor*>(root->m_editor);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->widget, f);
        RECT button{};
        // The comma operator matters here: the call fills button first, and then the width is read
        // from it.
        const int buttonWidth = c.button ? (root->GetDropButtonRect(f, &button), button.right - button.left) : 0;
        RECT want = {f->m_x + c.left, f->m_y + c.top, f->m_x + f->m_cx + c.right - buttonWidth,
                     f->m_y + f->m_cy + c.bottom};
        EXPECT_EQ(Rect(editor->shown), Rect(want));
        if (c.button) {
            // The field is 24 high; less one frame pixel above and below, that leaves 22, which is
            // the square button's width as well.
            EXPECT_EQ(buttonWidth, 22) << "a square inside the 1-pixel frame";
        }
        root->EndEdit();
        EXPECT_TRUE(editor->m_hidden);
        EXPECT_EQ(root->m_activeCtrl, nullptr);
        // Takes the focus off the field before the next case removes it from the tree.
        root->ApplyFocus(nullptr);
    }
}

// Thirty rows are more than the root can show, so the list can scroll its first row out of view
// while that row is being edited. The editor is hidden then, not ended, and comes back once the
// row is visible again.
TEST_F(WidgetTest, EditorHidesWhenScrolledAwayAndReturns)
{
    CRGuiContVSB* list = new CRGuiContVSB;
    for (int i = 0; i < 30; ++i)
        list->Add(new TestField("row" + std::to_string(i)));
    root->Add(list);
    Layout();
    CRGui* first = list->GetChild(0);
    ASSERT_TRUE(root->SetFocusWidget(first, FALSE));
    root->BeginEdit(first, FALSE);
    auto* editor = static_cast<RecordingEditor*>(root->m_editor);
    EXPECT_FALSE(editor->m_hidden);
    list->OnCommand(RGC_SCROLLLINES, 3, 0);
    EXPECT_TRUE(editor->m_hidden) << "scrolled out of view";
    Log().clear();
    list->OnCommand(RGC_SCROLLLINES, -3, 0);
    EXPECT_FALSE(editor->m_hidden);
    // The same editor returns at the framed offset, three pixels below the top of the row.
    EXPECT_EQ(editor->shown.top, first->m_y + 3);
    list->OnCommand(RGC_SCROLLLINES, 3, 0);
    EXPECT_TRUE(editor->m_hidden);
    // Typing asks for the focus to be shown: the list scrolls back and the editor returns.
    EXPECT_TRUE(root->DispatchCommand(RGC_SHOWFOCUS, 0));
    EXPECT_FALSE(editor->m_hidden);
    // The row itself has to be back in view, not merely the editor.
    EXPECT_TRUE(first->IsRectVisible());
}

} // namespace
} // namespace vt::widgets::test
