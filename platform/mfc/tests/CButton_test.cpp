// CButton_test.cpp: CButton's check, state and style members on a real BUTTON.
#include "platform/mfc/CButton.h"

#include "ControlFixture.h"

using vt::mfc::testing::ControlTest;

TEST_F(ControlTest, ButtonCheckStateAndStyleReachTheControl)
{
    CButton check;
    ASSERT_TRUE(check.Create("Shared", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(5, 5, 105, 25), &parent, 30));
    EXPECT_EQ(ClassOf(check), "BUTTON");
    EXPECT_EQ(check.GetButtonStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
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
