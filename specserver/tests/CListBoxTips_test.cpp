// CListBoxTips_test.cpp: the list box's tooltip: made on the first frame paint only when there
// is a text, and told of the mouse through PreTranslateMessage.
#include "specserver/CListBoxTips.h"

#include "ControlFixture.h"

using vt::specserver::testing::ControlTest;
using vt::specserver::testing::Msg;

namespace {

class ListBoxTipsTest : public ControlTest {};

TEST_F(ListBoxTipsTest, AnEmptyTipTextMakesNoTooltip)
{
    CListBoxTips list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 150, 150), &parent, 229));
    list.AddString("a.sse");
    vt::win32::test::PumpMessages();
    // A second paint must not make a tooltip either.
    list.RedrawWindow();
    vt::win32::test::PumpMessages();
    EXPECT_EQ(list.tip, nullptr);
    MSG move = Msg(list.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // With no tooltip to tell, the message is not consumed and goes on to normal handling.
    EXPECT_FALSE(list.PreTranslateMessage(&move));
    list.DestroyWindow();
}

TEST_F(ListBoxTipsTest, TheFirstPaintMakesOneActiveToolWhoseTipShowsOverTheBox)
{
    CListBoxTips list;
    // Given before the first paint, which reads it to decide whether a tooltip is made.
    list.tipText = "Select the Spec files to import for association";
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 150, 150), &parent, 228));
    vt::win32::test::PumpMessages();
    ASSERT_NE(list.tip, nullptr);
    // Kept to compare after a second paint: a new tooltip there would replace the pointer.
    CToolTipCtrl* first = list.tip;
    list.RedrawWindow();
    vt::win32::test::PumpMessages();
    EXPECT_EQ(list.tip, first) << "made once";
    EXPECT_EQ(list.tip->GetToolCount(), 1);
    // The tool is registered, but nothing shows until a mouse message is passed on.
    EXPECT_EQ(vt::win32::ToolTipShownText(list.tip->m_hWnd), "");

    MSG move = Msg(list.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    list.PreTranslateMessage(&move);
    EXPECT_EQ(vt::win32::ToolTipShownText(list.tip->m_hWnd), "Select the Spec files to import for association");
    // A button press over the box hides the tip again.
    MSG press = Msg(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    list.PreTranslateMessage(&press);
    EXPECT_EQ(vt::win32::ToolTipShownText(list.tip->m_hWnd), "");
    // x = 300 on the parent is well past the box's right edge at 150, so a move there must not
    // bring the tip back.
    MSG elsewhere = Msg(parent.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 20));
    list.PreTranslateMessage(&elsewhere);
    EXPECT_EQ(vt::win32::ToolTipShownText(list.tip->m_hWnd), "");

    list.tip->Activate(FALSE);
    // The very move that showed the tip before, so only the deactivation can explain the empty
    // text.
    list.PreTranslateMessage(&move);
    EXPECT_EQ(vt::win32::ToolTipShownText(list.tip->m_hWnd), "") << "an inactive tooltip shows nothing";
    list.DestroyWindow();
}

TEST_F(ListBoxTipsTest, KnowsItsRunTimeClassByName)
{
    CListBoxTips list;
    EXPECT_STREQ(list.GetRuntimeClass()->m_lpszClassName, "CListBoxTips");
    // The run-time class must chain to CListBox, so that code testing for a list box accepts this
    // one.
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CListBox)));
}

} // namespace
