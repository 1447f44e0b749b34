// CRGuiTabSetProp_test.cpp: the page editor's "Latest" / "History" tabs: their look (colours,
// lowered unselected tab, band, bold type), their layout, and the commands a click sends.
#include "ui/CRGuiTabSetProp.h"
#include "ui/tests/UiFixture.h"

namespace vt::ui::test {
namespace {

// Checks the tab set in three ways: by reading its fields, by sampling painted pixels, and by
// comparing the commands its parent row collects. Make puts a tab set into a row inside a test
// window and lays it out, and the tests that measure, sample or click start from it. The look test
// needs no window and reads a bare tab set. Rectangles come from the tabs themselves, so the
// sample and click points follow the measured caption widths.
class TabSetProp : public UiTest {
protected:
    // A row of cy pixels holding the tab set, laid out and painted.
    CRGuiTabSetProp* Make(int cy)
    {
        MakeRoot(300, 40);
        row = new TestRow({0}, cy);
        auto* tabs = new CRGuiTabSetProp;
        row->Add(tabs);
        root->Add(row);
        Layout();
        return tabs;
    }
    // Null until Make runs; the click test reads the commands that reached this row from the tabs.
    TestRow* row = nullptr;
};

TEST_F(TabSetProp, StartsOnLatestWithTheApplicationLook)
{
    CRGuiTabSetProp tabs;
    ASSERT_EQ(tabs.m_tabs.GetSize(), 2);
    EXPECT_EQ(tabs.m_tabs[0]->command, 400);
    EXPECT_EQ(tabs.m_tabs[0]->caption, CString("Latest"));
    EXPECT_EQ(tabs.m_tabs[1]->command, 401);
    EXPECT_EQ(tabs.m_tabs[1]->caption, CString("History"));
    EXPECT_EQ(tabs.m_selected, 0);
    EXPECT_EQ(tabs.m_inset, 4);
    EXPECT_EQ(tabs.m_band, 2);
    EXPECT_EQ(tabs.m_outlineColor, COLORREF(0x2019CE));
    EXPECT_EQ(tabs.m_selectedFill, COLORREF(0xEBE2E0));
    EXPECT_EQ(tabs.m_unselectedFill, COLORREF(0xD2BDB9));
    EXPECT_EQ(tabs.m_disabledTextColor, COLORREF(0xFFFFFF));
    EXPECT_EQ(tabs.m_textColor, COLORREF(0x000000));
    EXPECT_EQ(tabs.m_bandColor, COLORREF(0xFFFFFF));
}

TEST_F(TabSetProp, TabsAreAsWideAsTheirBoldCaptionsPlusGapsAndSlants)
{
    CRGuiTabSetProp* tabs = Make(20);
    // Half of the height left after the 4 pixel inset: (20 - 4) / 2 = 8. Each tab is then its bold
    // caption width plus 2 * 4 + 2 * 8 = 24 pixels.
    const int slant = (20 - 4) / 2;
    // Running left edge. Each tab must start exactly where the previous one ended, so after the
    // loop x is also the width expected of the whole set.
    int x = 0;
    for (int i = 0; i < 2; ++i) {
        SIZE bold{}, plain{};
        root->GetTextExtent(&bold, tabs->m_tabs[i]->caption, tabs);
        root->GetTextExtent(&plain, tabs->m_tabs[i]->caption, nullptr);
        EXPECT_GT(bold.cx, plain.cx) << "the tabs' own bold type measures the caption";
        EXPECT_EQ(tabs->m_tabs[i]->left, x);
        x += bold.cx + 2 * 4 + 2 * slant;
        EXPECT_EQ(tabs->m_tabs[i]->right, x);
    }
    EXPECT_EQ(tabs->m_cx, x);
    EXPECT_EQ(tabs->m_cy, 20);
}

TEST_F(TabSetProp, SelectedTabReachesTheBodyTheOtherStopsAboveTheBand)
{
    CRGuiTabSetProp* tabs = Make(20);
    RECT latest, history;
    tabs->GetTabRect(0, &latest);
    tabs->GetTabRect(1, &history);
    const int midL = (latest.left + latest.right) / 2, midH = (history.left + history.right) / 2;
    Keep("tabsetprop_latest");
    EXPECT_EQ(Pixel(midL, latest.top), COLORREF(0x2019CE)) << "outline along the top";
    EXPECT_EQ(Pixel(midL, latest.top + 1), COLORREF(0xEBE2E0)) << "selected fill";
    EXPECT_EQ(Pixel(midL, latest.bottom - 1), COLORREF(0xEBE2E0)) << "the selected tab runs to the bottom";
    EXPECT_EQ(Pixel(midH, history.top + 1), COLORREF(0xD2BDB9)) << "unselected fill";
    // Beside the caption, inside the slants: the unselected tab's last row is 5 pixels above
    // the bottom; below it lie the background and the band, both white.
    const int x = history.left + (20 - 4) / 2 + 1;
    EXPECT_EQ(Pixel(x, history.bottom - 5), COLORREF(0xD2BDB9));
    for (int y = history.bottom - 4; y < history.bottom; ++y)
        EXPECT_EQ(Pixel(x, y), COLORREF(0xFFFFFF)) << "row " << y - history.bottom;
}

TEST_F(TabSetProp, ClickOnTheOtherTabSelectsItAndSendsItsCommand)
{
    CRGuiTabSetProp* tabs = Make(20);
    RECT latest, history;
    tabs->GetTabRect(0, &latest);
    tabs->GetTabRect(1, &history);
    // One height serves the clicks on both tabs, so it has to lie inside the selected and the
    // unselected shape.
    const int y = latest.top + 8;
    Click((history.left + history.right) / 2, y);
    EXPECT_EQ(tabs->m_selected, 1);
    // History is already selected here, so three clicks must leave just two commands in the row.
    Click((history.left + history.right) / 2, y);
    Click((latest.left + latest.right) / 2, y);
    EXPECT_EQ(tabs->m_selected, 0);
    const std::vector<std::pair<INT_PTR, int>> want{{401, 0}, {400, 0}};
    EXPECT_EQ(row->commands, want) << "a click on the selected tab sends nothing";
    Layout();
    Keep("tabsetprop_back_to_latest");
}

} // namespace
} // namespace vt::ui::test
