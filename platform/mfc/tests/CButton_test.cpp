// CButton_test.cpp: CButton's check, state and style members on a real BUTTON, and an
// owner-drawn button drawn by its object's DrawItem through the parent's reflection.
#include "platform/mfc/CButton.h"

#include "ControlFixture.h"

#include <vector>

using vt::mfc::testing::ControlTest;

namespace {

// Checks button wrappers against real controls: one test drives the check, pushed and style state
// of a checkbox and a push button, the other looks at the draw requests an owner-drawn button
// receives. The subclass here stores each request instead of painting, so the test can examine the
// last one once the pump has delivered them.
class COwnerButton : public CButton {
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    // The structure is copied because the pointer is good only for the duration of the call.
    void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(*item); }
};

} // namespace

TEST_F(ControlTest, ButtonCheckStateAndStyleReachTheControl)
{
    CButton check;
    ASSERT_TRUE(check.Create("Shared", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(5, 5, 105, 25), &parent, 30));
    EXPECT_EQ(ClassOf(check), "BUTTON");
    EXPECT_EQ(check.GetButtonStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // The low two bits hold the check value; the mask drops the pushed and focus bits.
    EXPECT_EQ(check.GetState() & 3u, static_cast<UINT>(BST_CHECKED));
    check.SetState(TRUE);
    EXPECT_TRUE(check.GetState() & BST_PUSHED);
    check.SetState(FALSE);
    EXPECT_FALSE(check.GetState() & BST_PUSHED);

    CButton push;
    ASSERT_TRUE(push.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 30, 80, 55), &parent, 32));
    push.SetButtonStyle(BS_DEFPUSHBUTTON);
    EXPECT_EQ(push.GetButtonStyle(), static_cast<UINT>(BS_DEFPUSHBUTTON));
}

TEST_F(ControlTest, AnOwnerDrawnButtonIsDrawnByItsObject)
{
    COwnerButton button;
    ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &parent, 31));
    vt::win32::test::PumpMessages();
    ASSERT_FALSE(button.drawn.empty());
    const DRAWITEMSTRUCT& d = button.drawn.back();
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(d.CtlID, 31u);
    EXPECT_EQ(d.hwndItem, button.m_hWnd);
    // The button was created from x 10 to x 90, so it is 80 wide.
    EXPECT_EQ(d.rcItem.right - d.rcItem.left, 80);
}
