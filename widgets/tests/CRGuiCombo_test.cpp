// CRGuiCombo_test.cpp: the combo's drop list from the mouse and Space, busy combos, choices
// with and without commit-on-choice, the refusal when the selection is gone, Escape, and
// the shown text.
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
    BOOL LoadSel(int) override { return FALSE; }
    CString GetBoundText() override { return bound.c_str(); }
    void SetBoundText(const char* text) override
    {
        bound = text;
        writes.push_back(text);
    }
    std::vector<std::string> items = {"Red", "Green", "Blue"};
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
