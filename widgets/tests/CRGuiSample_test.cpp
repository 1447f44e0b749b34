// CRGuiSample_test.cpp: the sample tree paints headless: the focused field's frame, the open
// drop-down list, the grid and the HTML pane; the pictures are saved (into VT_KEEP_PNG when
// set) to be looked at.
#include "widgets/CRGuiSample.h"

#include "widgets/CRGuiRootDrop.h"
#include "widgets/tests/WidgetFixture.h"
#include "testing/Guard.h"

#include <cstdlib>
#include <fstream>

namespace vt::widgets::test {
namespace {

TEST(CRGuiSample, PaintsItsTreeAndItsDropList)
{
    static HINSTANCE module = LoadResourceModule(VT_WIDGET_RESOURCES);
    AfxSetResourceHandle(module);
    {
        CRGuiSample sample;
        ASSERT_TRUE(sample.Create(TRUE));
        PumpMessages();
        CRGuiRoot* root = sample.GetRoot();
        CRGui* focus = root->GetFocusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(GetWindowPixel(root->m_hWnd, focus->m_x, focus->m_y + 5), root->m_colors[RGC_CLR_FRAMEFOCUS]);
        EXPECT_EQ(GetWindowPixel(root->m_hWnd, focus->m_x + 1, focus->m_y + 5), root->m_colors[RGC_CLR_FRAMEFOCUS]);
        ASSERT_TRUE(sample.WaitForPage(vt::testing::GuardSeconds() * 1000));
        ::InvalidateRect(root->m_hWnd, nullptr, FALSE);
        PumpMessages();
        CRGuiRootDrop* drop = root->GetDropList();
        ASSERT_NE(drop, nullptr);
        EXPECT_TRUE(::IsWindowVisible(drop->m_hWnd));
        EXPECT_TRUE(drop->m_barShown) << "8 choices in 6 rows";
        const char* keep = std::getenv("VT_KEEP_PNG");
        const std::string folder = keep && *keep ? keep : ::testing::TempDir();
        const std::string path = folder + "/widget-sample.png";
        EXPECT_TRUE(sample.SavePictures(path));
        EXPECT_TRUE(std::ifstream(path).good());
        EXPECT_TRUE(std::ifstream(folder + "/widget-sample-drop.png").good());
        sample.Destroy();
        PumpMessages();
    }
    EXPECT_EQ(vt::win32::WindowCount(), 0u);
}

} // namespace
} // namespace vt::widgets::test
