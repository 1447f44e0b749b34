// CRGuiBtnImgProp_test.cpp: the picture buttons their row chooses sprites for, and the framed
// text buttons.
#include "ui/CRGuiBtnImgLRowChk.h"
#include "ui/CRGuiBtnImgProp.h"
#include "ui/CRGuiBtnImgPropCat.h"
#include "ui/CRGuiBtnTxtCmd.h"
#include "ui/CRGuiBtnTxtProp.h"
#include "ui/tests/UiFixture.h"

namespace vt::ui::test {
namespace {

// Checks buttons that ask their row for a sprite, and text buttons that size themselves from their
// caption. A TestRow plays the row: `images` pairs the value it is asked with and the sprite it
// answers, and it records the questions and the commands it receives. Tests build root, row and
// buttons, call Layout, and then read sizes, focus and pixels.
class BtnImg : public UiTest {};

TEST_F(BtnImg, ButtonWithoutPictureIsSkippedByTabAndDrawsNothing)
{
    MakeRoot(200, 40);
    // The columns start at 0, 40, 60, 100 and 120, so the pixel at x 50 lies in the button without
    // a picture and the one at 108 in the button showing sprite 43.
    auto* row = new TestRow({40, 20, 40, 20, 40}, 20);
    auto* first = new TestField("first");
    auto* none = new CRGuiBtnImgProp(31, 0);
    auto* second = new TestField("second");
    auto* shown = new CRGuiBtnImgPropCat(32, 0);
    auto* third = new TestField("third");
    for (CRGui* w : std::initializer_list<CRGui*>{first, none, second, shown, third})
        row->Add(w);
    // Button 31 has no entry, so it gets no picture, and that alone keeps it from being a tab stop
    // here.
    row->images = {{32, 43}};
    root->Add(row);
    Layout();
    EXPECT_STREQ(none->m_typeName, "BtnProp");
    EXPECT_FALSE(none->IsTabStop());
    EXPECT_TRUE(shown->IsTabStop());
    EXPECT_EQ(Pixel(50, 10), RGB(255, 255, 255)) << "no picture drawn";
    EXPECT_EQ(Pixel(108, 7), RGB(206, 25, 32)) << "the flag of sprite 43";

    first->SetFocus(0, 0);
    root->MoveFocus(CRGuiRoot::FOCUS_NEXT);
    EXPECT_EQ(root->GetFocusWidget(), second) << "Tab passes the button without a picture";
    root->MoveFocus(CRGuiRoot::FOCUS_NEXT);
    EXPECT_EQ(root->GetFocusWidget(), shown);
    PumpMessages();
    Keep("btnimgprop-focus");
    EXPECT_EQ(Pixel(100, 0), RGB(0, 0, 0)) << "the focus outline in colour 19";
    // Button 31 now gets a picture as well, so being invisible is the one thing left that can deny
    // it the tab stop.
    none->m_visible = FALSE;
    row->images = {{31, 40}, {32, 43}};
    EXPECT_FALSE(none->IsTabStop()) << "an invisible button is no tab stop";
}

TEST_F(BtnImg, CheckRowButtonAsksItsRowWithThePressedState)
{
    MakeRoot(100, 40);
    auto* row = new TestRow({20}, 20);
    auto* button = new CRGuiBtnImgLRowChk(9, 4);
    row->Add(button);
    // Here the keys are pressed states, not ids: 0 asks for the normal sprite 8, 1 for the pressed
    // sprite 10.
    row->images = {{0, 8}, {1, 10}};
    root->Add(row);
    Layout();
    EXPECT_STREQ(button->m_typeName, "BtnManAsn");
    EXPECT_FALSE(button->IsTabStop());
    EXPECT_EQ(button->GetImage(), 8);
    button->m_pressed = TRUE;
    EXPECT_EQ(button->GetImage(), 10);
    // Fatal, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(row->asked.empty());
    EXPECT_EQ(row->asked.back(), 1) << "the pressed state is what the row is asked with";
    Click(10, 10);
    ASSERT_EQ(row->commands.size(), 1u);
    EXPECT_EQ(row->commands[0], (std::pair<INT_PTR, int>(9, 4))) << "command id and data";
}

TEST_F(BtnImg, TextButtonsTakeTheirNaturalWidthAndColours)
{
    MakeRoot(300, 40);
    // 200 is more than "Options" needs and 30 is less than "Apply to all pages" needs, so one
    // button shows its natural width and the other the limit.
    auto* row = new TestRow({200, 30}, 22);
    row->background = RGB(235, 226, 224);
    auto* prop = new CRGuiBtnTxtProp(1, "Options", 0);
    auto* cmd = new CRGuiBtnTxtCmd(2, "Apply to all pages", 0);
    row->Add(prop);
    row->Add(cmd);
    root->Add(row);
    Layout();
    Keep("btntxt");
    SIZE size{};
    root->GetTextExtent(&size, "Options", nullptr);
    // 4 of padding and 1 of frame on both sides: a caption 40 wide gives a button of 50.
    EXPECT_EQ(prop->m_cx, size.cx + 2 * 4 + 2 * 1) << "natural width";
    EXPECT_EQ(cmd->m_cx, 30) << "limited by the offered width";
    CRGuiImgStore* store = CRGuiImgStore::Get();
    EXPECT_EQ(prop->m_color, store->m_colors[24]);
    EXPECT_EQ(cmd->m_color, store->m_colors[11]);
    EXPECT_EQ(Pixel(3, 11), RGB(235, 226, 224)) << "the ancestors' background";
    // The second button starts where the first really ends, at its natural width, not at the
    // offered 200.
    EXPECT_EQ(Pixel(prop->m_cx + 3, 3), store->m_colors[10]) << "the command button's own background";
}

} // namespace
} // namespace vt::ui::test
