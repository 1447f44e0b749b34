// CRGuiCombo_test.cpp: the combo's drop list from the mouse and Space, busy combos, choices
// with and without commit-on-choice, the refusal when the selection is gone, Escape, a
// refresh while a choice waits to be stored, and the shown text.
#include "widgets/CRGuiCombo.h"

#include "widgets/CRGuiRootDrop.h"
#include "widgets/tests/WidgetFixture.h"

#include "testing/UiScript.h"

namespace vt::widgets::test {
namespace {

class Combo : public CRGuiCombo {
public:
    int GetItemCount() override { return static_cast<int>(items.size()); }
    void GetItemText(int i, CString& text) override { text = items[i].c_str(); }
    // The stored value into both selections; `reloadItems`, when set, are the items the
    // load finds (a list rebuilt meanwhile).
    BOOL LoadSel(int) override
    {
        if (!reloadItems.empty())
            items = std::move(reloadItems);
        reloadItems.clear();
        int sel = -1;
        for (size_t i = 0; i < items.size() && sel < 0; ++i)
            if (items[i] == bound)
                sel = static_cast<int>(i);
        const BOOL changed = sel != m_curSel;
        m_curSel = m_committedSel = sel;
        return changed;
    }
    CString GetBoundText() override { return bound.c_str(); }
    void SetBoundText(const char* text) override
    {
        bound = text;
        writes.push_back(text);
    }
    std::vector<std::string> items = {"Red", "Green", "Blue"};
    std::vector<std::string> reloadItems;
    std::string bound;
    std::vector<std::string> writes;
};

class CRGuiComboTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        combo = new Combo;
        root->Add(combo); // 0 .. 22, button at the right end
        other = new TestField("other");
        root->Add(other);
        Layout();
        root->GetDropButtonRect(combo, &button);
    }
    void ClickButton()
    {
        AdvanceClock(1000); // two clicks are never a double click here
        Click(button.left + 5, 10);
    }
    void Space()
    {
        CharInput(' ');
        PumpMessages();
    }
    BOOL ListOpen() { return root->GetDropOwner() == combo; }
    // A row chosen in the open list with the keyboard.
    void Choose(int downs)
    {
        for (int i = 0; i < downs; ++i) {
            KeyInput(VK_DOWN, true);
            KeyInput(VK_DOWN, false);
        }
        KeyInput(VK_RETURN, true);
        KeyInput(VK_RETURN, false);
        PumpMessages();
    }
    Combo* combo = nullptr;
    TestField* other = nullptr;
    RECT button{};
};

TEST_F(CRGuiComboTest, OpeningTheList)
{
    struct Case {
        const char* name;
        BOOL busy;
        BOOL empty;
        BOOL byMouse;
        BOOL opens;
    } cases[] = {
        {"mouse", FALSE, FALSE, TRUE, TRUE},
        {"space", FALSE, FALSE, FALSE, TRUE},
        {"busy, mouse", TRUE, FALSE, TRUE, FALSE},
        {"busy, space", TRUE, FALSE, FALSE, TRUE},
        {"no items", FALSE, TRUE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->m_busy = c.busy;
        if (c.empty)
            combo->items.clear();
        root->SetFocusWidget(combo, TRUE);
        if (c.byMouse)
            ClickButton();
        else
            Space();
        EXPECT_EQ(ListOpen(), c.opens);
        if (c.opens) {
            KeyInput(VK_ESCAPE, true); // to the list window
            KeyInput(VK_ESCAPE, false);
            PumpMessages();
            EXPECT_FALSE(ListOpen());
            EXPECT_EQ(combo->GetCurSel(), -1) << "Escape in the list chooses nothing";
        }
        combo->items = {"Red", "Green", "Blue"};
        root->SetFocusWidget(other, TRUE);
    }
}

TEST_F(CRGuiComboTest, TheButtonClosesAnOpenList)
{
    ClickButton();
    ASSERT_TRUE(ListOpen());
    ClickButton();
    EXPECT_FALSE(ListOpen());
    EXPECT_FALSE(combo->m_pressed);
}

TEST_F(CRGuiComboTest, CommitOnChoiceWritesTwiceElseOnce)
{
    struct Case {
        const char* name;
        BOOL commit;
        std::vector<std::string> writesAfterChoice, writesAfterLeaving;
    } cases[] = {
        {"commit on choice", TRUE, {"Green"}, {"Green", "Green"}},
        {"commit on leaving", FALSE, {}, {"Green"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->writes.clear();
        combo->m_curSel = -1;
        combo->m_commitOnChoice = c.commit;
        root->SetFocusWidget(combo, TRUE);
        Space();
        Choose(1); // the list starts on row 0; Down makes row 1 current
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_EQ(combo->writes, c.writesAfterChoice);
        EXPECT_TRUE(root->SetFocusWidget(other, FALSE));
        EXPECT_EQ(combo->writes, c.writesAfterLeaving);
    }
}

TEST_F(CRGuiComboTest, LeavingWithoutASelectionIsRefused)
{
    vt::testing::UiScript ui;
    ui.messageBox("You must make a selection", IDOK);
    combo->m_curSel = 2;
    root->SetFocusWidget(combo, TRUE);
    combo->m_curSel = -1;
    KeyInput(VK_TAB, true);
    KeyInput(VK_TAB, false);
    PumpMessages();
    EXPECT_EQ(root->GetFocusWidget(), combo);
    EXPECT_TRUE(combo->writes.empty());
    // Escape goes back to the selection taken at focus entry.
    KeyInput(VK_ESCAPE, true);
    KeyInput(VK_ESCAPE, false);
    PumpMessages();
    EXPECT_EQ(combo->GetCurSel(), 2);
}

// A refresh while a choice waits for the focus to leave (a catalogue list arriving from the
// portal) keeps the choice, found again by its text when the items were rebuilt, and leaving
// then stores it; a choice the new items lack cannot be kept. Without a choice the refresh
// shows the stored value.
TEST_F(CRGuiComboTest, ARefreshKeepsAChoiceNotStoredYet)
{
    struct Case {
        const char* name;
        bool choose;                          // Green chosen in the list after focus entry
        std::vector<std::string> itemsLoaded; // the items the refresh finds (empty: as they were)
        const char* storedMeanwhile;          // null: the stored value stays Red
        const char* shown;                    // after the refresh
        std::vector<std::string> writes;      // on leaving
    } cases[] = {
        {"a choice, the same items", true, {}, nullptr, "Green", {"Green"}},
        {"a choice, items rebuilt around it", true, {"Amber", "Red", "Green", "Blue"}, nullptr, "Green", {"Green"}},
        {"a choice, the stored value changed meanwhile", true, {}, "Blue", "Green", {"Green"}},
        {"a choice the new items lack", true, {"Red", "Blue"}, nullptr, "Red", {}},
        {"no choice, the stored value changed", false, {}, "Blue", "Blue", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->items = {"Red", "Green", "Blue"};
        combo->bound = "Red";
        combo->Refresh(0);
        ASSERT_TRUE(root->SetFocusWidget(combo, TRUE));
        if (c.choose) {
            Space();
            Choose(1); // from Red, the current row, to Green
            ASSERT_STREQ(combo->GetShownText(), "Green");
        }
        combo->writes.clear();
        combo->reloadItems = c.itemsLoaded;
        if (c.storedMeanwhile)
            combo->bound = c.storedMeanwhile;
        root->PostCommand(RGC_REFRESH, 0);
        PumpMessages();
        EXPECT_STREQ(combo->GetShownText(), c.shown);
        EXPECT_TRUE(root->SetFocusWidget(other, FALSE)); // as a click elsewhere leaves it
        EXPECT_EQ(combo->writes, c.writes);
    }
}

TEST_F(CRGuiComboTest, ShownAndCopiedText)
{
    struct Case {
        const char* name;
        int sel;
        std::string bound;
        BOOL label;
        const char* shown;
        const char* copied;
    } cases[] = {
        {"item", 1, "", FALSE, "Green", "Green"},
        {"outside the items, bound text", 7, "Teal", FALSE, "Teal", ""},
        {"nothing", -1, "", FALSE, "Select item", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->m_curSel = c.sel;
        combo->bound = c.bound;
        combo->m_textAsLabel = c.label;
        EXPECT_STREQ(combo->GetShownText(), c.shown);
        CString copied;
        combo->GetText(copied);
        EXPECT_STREQ(copied, c.copied);
    }
}

} // namespace
} // namespace vt::widgets::test
