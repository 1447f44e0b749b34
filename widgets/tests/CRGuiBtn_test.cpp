// CRGuiBtn_test.cpp: button clicks through the root's mouse routing, cancelled presses,
// disabled and invisible buttons, and the focused field committed before the command.
#include "widgets/CRGuiBtn.h"

#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// Drives a button with mouse messages sent through the root and checks what arrives at the host.
// Btn records every command code it receives and logs its clicks, while the fixture's host
// collects the posted commands. Build puts a field above the button, so that a press can also be
// seen taking the focus from another widget.
class Btn : public CRGuiBtn {
public:
    Btn(int cmd, int data) : CRGuiBtn(cmd, data) {}
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        m_root->DrawBtnFrame(&r, GetDrawState(), m_pressed);
    }
    void CalcSize(int cx, int) override
    {
        // At most 80 wide and 24 high, so x 10, y 30 hits the button, while x 150 or 200 misses
        // it.
        m_cx = cx < 80 ? cx : 80;
        m_cy = 24;
    }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        // Recorded before the base class acts, so a code is listed whatever the base answers.
        codes.push_back(code);
        return CRGuiBtn::OnCommand(code, arg, data);
    }
    void Click() override
    {
        Log().push_back("click");
        CRGuiBtn::Click();
    }
    std::vector<int> codes;
};

class CRGuiBtnTest : public WidgetTest {
protected:
    void Build()
    {
        field = new TestField("field");
        root->Add(field);
        button = new Btn(42, 7);
        root->Add(button); // at y 20 .. 44
        Layout();
    }
    TestField* field = nullptr;
    Btn* button = nullptr;
};

TEST_F(CRGuiBtnTest, AClickReachesTheHostOnlyWhenVisibleAndEnabled)
{
    struct Case {
        const char* name;
        BOOL visible, enabled, readOnly;
        size_t commands;
    } cases[] = {
        {"plain", TRUE, TRUE, FALSE, 1},
        {"disabled", TRUE, FALSE, FALSE, 0},
        {"invisible", FALSE, TRUE, FALSE, 0},
        {"read-only", TRUE, TRUE, TRUE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        button->m_visible = c.visible;
        button->SetEnabled(c.enabled);
        if (c.readOnly)
            button->SetReadOnly(TRUE);
        // Read-only works through the enabled flag: SetReadOnly(TRUE) clears it, although
        // SetEnabled(TRUE) came just before.
        EXPECT_EQ(button->m_enabled, c.enabled && !c.readOnly);
        host.commands.clear();
        // Keeps this press from pairing with the one of the previous case as a double click.
        AdvanceClock(1000);
        Click(10, 30);
        // Must stop the test on a mismatch, because the next lines read the first element.
        ASSERT_EQ(host.commands.size(), c.commands);
        if (c.commands) {
            EXPECT_EQ(host.commands[0].first, 42u);
            EXPECT_EQ(host.commands[0].second, 7);
        } else {
            EXPECT_EQ(root->GetMouseHandler(), nullptr) << "no handler for an inert button";
        }
        if (c.readOnly) {
            button->SetReadOnly(FALSE);
            EXPECT_TRUE(button->m_enabled) << "clearing read-only enables";
        }
        // Without this the next Build would add its widgets below the old pair, and the click at y
        // 30 would hit the old button.
        root->RemoveAll();
    }
}

TEST_F(CRGuiBtnTest, PressMoveOutAndReleaseCancels)
{
    Build();
    Mouse(WM_LBUTTONDOWN, 10, 30);
    EXPECT_TRUE(button->m_pressed);
    // The release happens off the button, so the press must end in one RGC_BTNCANCEL, with no
    // RGC_BTNUP and nothing sent to the host.
    Mouse(WM_MOUSEMOVE, 150, 100);
    Mouse(WM_LBUTTONUP, 150, 100);
    EXPECT_FALSE(button->m_pressed);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(std::count(button->codes.begin(), button->codes.end(), RGC_BTNCANCEL), 1);
    EXPECT_EQ(std::count(button->codes.begin(), button->codes.end(), RGC_BTNUP), 0);
}

TEST_F(CRGuiBtnTest, APressCommitsTheFocusedFieldBeforeTheCommand)
{
    Build();
    ASSERT_TRUE(root->SetFocusWidget(field, FALSE));
    Log().clear();
    Click(10, 30);
    // Two entries at least, so that the first and the last are different ones: the field is asked
    // whether it can lose the focus before the click runs.
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log().front(), "field can-lose");
    EXPECT_EQ(Log().back(), "click");
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(CRGuiBtnTest, HoverInstallsTheTrackingHandler)
{
    Build();
    // No mouse button is down here: hovering alone installs the handler, and leaving the button
    // removes it.
    Mouse(WM_MOUSEMOVE, 10, 30);
    EXPECT_TRUE(button->m_hot);
    EXPECT_NE(root->GetMouseHandler(), nullptr);
    Mouse(WM_MOUSEMOVE, 200, 150);
    EXPECT_FALSE(button->m_hot);
    EXPECT_EQ(root->GetMouseHandler(), nullptr);
}

} // namespace
} // namespace vt::widgets::test
