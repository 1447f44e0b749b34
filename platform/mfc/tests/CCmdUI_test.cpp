// CCmdUI_test.cpp: command updates asked through a message map, with and without a window.
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/controls.h"

#include <gtest/gtest.h>

namespace {

// Exercises command updates routed through a message map: DoUpdate looks in the target for a
// handler of the command id, the handler calls Enable and SetCheck, and both the CCmdUI's own flag
// and the attached window follow. The test flips canCopy between two passes to see both answers.
class CUpdater : public CWnd {
public:
    BOOL canCopy = FALSE;

protected:
    afx_msg void OnUpdateCopy(CCmdUI* ui)
    {
        ui->Enable(canCopy);
        ui->SetCheck(canCopy ? 1 : 0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdater, CWnd)
    ON_UPDATE_COMMAND_UI(100, &CUpdater::OnUpdateCopy)
END_MESSAGE_MAP()

} // namespace

TEST(CmdUI, AnUpdateHandlerSetsTheCommandStateAndItsWindow)
{
    CUpdater target;
    CWnd button;
    ASSERT_TRUE(button.CreateEx(0, "Button", "Copy", WS_POPUP | BS_AUTOCHECKBOX, 0, 0, 60, 20, nullptr, nullptr));
    CCmdUI ui;
    ui.m_nID = 100;
    ui.m_pOther = &button;
    EXPECT_TRUE(ui.DoUpdate(&target, TRUE));
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_FALSE(button.IsWindowEnabled());
    target.canCopy = TRUE;
    EXPECT_TRUE(ui.DoUpdate(&target, TRUE));
    EXPECT_TRUE(button.IsWindowEnabled());
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), BST_CHECKED);

    CCmdUI other;
    other.m_nID = 101;
    // Id 101 has no map entry, so the second argument alone decides: TRUE disables the command,
    // FALSE leaves m_bEnabled at its initial TRUE.
    EXPECT_FALSE(other.DoUpdate(&target, TRUE));
    EXPECT_FALSE(other.m_bEnabled) << "no handler: disabled when asked to";
    CCmdUI kept;
    kept.m_nID = 101;
    EXPECT_FALSE(kept.DoUpdate(&target, FALSE));
    EXPECT_TRUE(kept.m_bEnabled);
    // A command (not an update) of the same id finds no handler.
    EXPECT_FALSE(target.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));
    button.DestroyWindow();
}
