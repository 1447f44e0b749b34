// CFrameWnd_test.cpp: a frame takes its title and its menu bar from the resource of its id;
// its pop-ups grey the commands it has no handler for and send it the chosen one.
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/display.h"
#include "platform/win32/error.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_menu.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

namespace {

// Runs frame windows against a small resource script that is loaded from text, so no resource file
// is needed. The fixture makes the loaded module the current one before LoadFrame looks up the
// title and menu by id, and puts the old one back afterwards. Menu tests then open a bar item,
// compare what was shown with what the frame's message map handles, and pump messages to deliver
// the choice. The last test leaves frames aside and checks which windows hold a menu and who frees
// it.
const char* const kScript = R"(#define IDR_MAINFRAME 128
#define ID_FILE_NEW 0xE100
STRINGTABLE
BEGIN
    IDR_MAINFRAME "Plans\nPlan"
END
IDR_MAINFRAME MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&New", ID_FILE_NEW
        MENUITEM "E&xit", 57665
    END
    POPUP "&Edit"
    BEGIN
        MENUITEM "&Undo", 57643
    END
END
)";

class FrameFromResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_module = vt::win32::LoadResourceModuleFromText(kScript, "frame.rc", "", &error);
        ASSERT_NE(m_module, nullptr) << error;
        m_saved = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
    }
    // The old handle goes back before the module is freed, so the current handle does not name a
    // freed module. A test has to destroy its windows itself, or the count here fails.
    void TearDown() override
    {
        AfxSetResourceHandle(m_saved);
        FreeResourceModule(m_module);
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind";
    }
    HINSTANCE m_module = nullptr;
    HINSTANCE m_saved = nullptr;
};

TEST_F(FrameFromResources, TitleAndMenuBarComeFromTheResourceOfTheFramesId)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    // The string resource is "Plans\nPlan"; the title is the part before the line break.
    EXPECT_EQ(frame.GetTitle(), "Plans");
    ASSERT_NE(frame.m_hMenuDefault, nullptr);
    EXPECT_EQ(GetMenuItemCount(frame.m_hMenuDefault), 2);
    char text[32];
    // Read by position, as a pop-up on the bar has no command id to look it up by.
    GetMenuString(frame.m_hMenuDefault, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Edit");
    HMENU file = GetSubMenu(frame.m_hMenuDefault, 0);
    // The script gives this id by its #define and the next one as a plain number; both must arrive
    // as numbers.
    EXPECT_EQ(GetMenuItemID(file, 0), 0xE100u);
    EXPECT_EQ(GetMenuItemID(file, 1), 57665u);
    EXPECT_EQ(GetMenu(frame.m_hWnd), frame.m_hMenuDefault) << "the window holds its menu bar";

    // Destroying the window also clears the frame's menu handle, which lets the same object be
    // loaded a second time.
    ASSERT_TRUE(frame.DestroyWindow());
    EXPECT_EQ(frame.m_hMenuDefault, nullptr) << "the window freed its menu";
    EXPECT_TRUE(frame.LoadFrame(128)) << "a frame loaded again has one menu, not two";
    EXPECT_EQ(GetMenuItemCount(frame.m_hMenuDefault), 2);
    frame.DestroyWindow();
}

TEST_F(FrameFromResources, AFrameWithoutAMenuResourceHasNone)
{
    // The script has neither a string nor a menu for 129. LoadFrame still succeeds and leaves the
    // title empty.
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(129));
    EXPECT_EQ(frame.m_hMenuDefault, nullptr);
    EXPECT_EQ(frame.GetTitle(), "");
    frame.DestroyWindow();
}

// A frame that takes New (and Undo while it can) but not Exit.
class CEditorFrame : public CFrameWnd {
public:
    // Ids of the commands whose handlers ran, in order; the test clears it before each case.
    std::vector<UINT> ran;
    BOOL canUndo = FALSE;

protected:
    afx_msg void OnNew() { ran.push_back(0xE100); }
    afx_msg void OnUndo() { ran.push_back(57643); }
    // Runs when the pop-up opens, so canUndo must be set before that.
    afx_msg void OnUpdateUndo(CCmdUI* ui) { ui->Enable(canUndo); }
    DECLARE_MESSAGE_MAP()
};

// New has a command handler only, Undo has an update handler as well, and Exit has neither, which
// gives the three ways an item's state is decided.
BEGIN_MESSAGE_MAP(CEditorFrame, CFrameWnd)
    ON_COMMAND(0xE100, &CEditorFrame::OnNew)
    ON_COMMAND(57643, &CEditorFrame::OnUndo)
    ON_UPDATE_COMMAND_UI(57643, &CEditorFrame::OnUpdateUndo)
END_MESSAGE_MAP()

TEST_F(FrameFromResources, MenuBarItemsShowWhatTheFrameHandlesAndSendItTheChoice)
{
    CEditorFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    struct Case {
        const char* name;
        int position;     // of the bar item opened
        BOOL canUndo;
        // Items are joined by a bar and greyed ones stand in parentheses: "&New|(E&xit)" is an
        // enabled New and a greyed Exit.
        const char* shown;
        const char* choice; // null: the menu is dismissed
        std::vector<UINT> ran;
    } cases[] = {
        {"a command handler enables, none greys", 0, FALSE, "&New|(E&xit)", "New", {0xE100}},
        {"an update handler decides", 1, FALSE, "(&Undo)", nullptr, {}},
        {"an update handler enables", 1, TRUE, "&Undo", "Undo", {57643}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.ran.clear();
        frame.canUndo = c.canUndo;
        // A fresh script for each case, so calls() holds just the one menu opened here.
        vt::testing::UiScript ui;
        if (c.choice)
            ui.menuChoice(c.choice);
        else
            ui.menuNone();
        vt::win32::OpenMenuBarItem(frame.m_hWnd, c.position);
        // Opening the menu only queues the command; the handler runs when PumpMessages dispatches
        // it. A dismissed menu leaves the list empty after that too.
        EXPECT_TRUE(frame.ran.empty()) << "the choice is posted";
        vt::win32::test::PumpMessages();
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].text, c.shown);
        EXPECT_EQ(frame.ran, c.ran);
    }
    // The bar has items 0 and 1, so 2 is the first position past its end.
    EXPECT_EQ(vt::win32::OpenMenuBarItem(frame.m_hWnd, 2), 0u) << "no such item";
    frame.DestroyWindow();
}

TEST(WindowMenu, OnlyATopLevelWindowHoldsAMenuAndFreesItWithItself)
{
    HMENU bar = CreateMenu();
    HMENU other = CreateMenu();
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, "Static", "top", WS_POPUP, 0, 0, 50, 50, nullptr, bar));
    EXPECT_EQ(GetMenu(top.m_hWnd), bar) << "CreateWindowEx's menu of a window that is no child";
    CWnd child;
    // The same argument is a menu for a top-level window but an id for a child, here 7.
    ASSERT_TRUE(child.CreateEx(0, "Static", "child", WS_CHILD, 0, 0, 5, 5, top.m_hWnd, reinterpret_cast<HMENU>(7)));
    EXPECT_EQ(GetMenu(child.m_hWnd), nullptr) << "a child's is its id";
    // Cleared first, so the code read below must come from the failed SetMenu.
    SetLastError(0);
    EXPECT_FALSE(SetMenu(child.m_hWnd, other));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The address of a CWnd is no menu handle. The call fails with a different error than for a
    // child window, and the window keeps its menu.
    EXPECT_FALSE(SetMenu(top.m_hWnd, reinterpret_cast<HMENU>(&top)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The window takes over the new menu and gives up the old one without freeing it, so the
    // caller must destroy bar but not other.
    EXPECT_TRUE(SetMenu(top.m_hWnd, other));
    EXPECT_EQ(GetMenuItemCount(bar), 0) << "the old menu goes back to the caller, alive";
    EXPECT_TRUE(DestroyMenu(bar));
    top.DestroyWindow();
    EXPECT_EQ(GetMenuItemCount(other), -1) << "freed with its window";
}

} // namespace
