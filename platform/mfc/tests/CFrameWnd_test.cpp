// CFrameWnd_test.cpp: a frame takes its title and its menu bar from the resource of its id.
#include "platform/mfc/CFrameWnd.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(frame.GetTitle(), "Plans");
    ASSERT_NE(frame.m_hMenuDefault, nullptr);
    EXPECT_EQ(GetMenuItemCount(frame.m_hMenuDefault), 2);
    char text[32];
    GetMenuString(frame.m_hMenuDefault, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Edit");
    HMENU file = GetSubMenu(frame.m_hMenuDefault, 0);
    EXPECT_EQ(GetMenuItemID(file, 0), 0xE100u);
    EXPECT_EQ(GetMenuItemID(file, 1), 57665u);

    ASSERT_TRUE(frame.DestroyWindow());
    EXPECT_TRUE(frame.LoadFrame(128)) << "a frame loaded again has one menu, not two";
    EXPECT_EQ(GetMenuItemCount(frame.m_hMenuDefault), 2);
    frame.DestroyWindow();
}

TEST_F(FrameFromResources, AFrameWithoutAMenuResourceHasNone)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(129));
    EXPECT_EQ(frame.m_hMenuDefault, nullptr);
    EXPECT_EQ(frame.GetTitle(), "");
    frame.DestroyWindow();
}

} // namespace
