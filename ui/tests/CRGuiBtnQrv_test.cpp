// CRGuiBtnQrv_test.cpp: the face, picture and band buttons: sizes, colours by state, faces,
// and the commands a click sends.
#include "ui/CRGuiBtnQrv.h"
#include "ui/CRGuiBtnQrv2Img.h"
#include "ui/CRGuiBtnQrvNF.h"
#include "ui/tests/UiFixture.h"

namespace vt::ui::test {
namespace {

// Checks three button classes for size, colour by state and the commands they send. Size tests
// call CalcSize directly on buttons added to the root; drawing tests put the button in a TestRow,
// set its state fields, call Layout to redraw, and read pixels back. Expected colours come from
// the shared image store by index, and Natural recomputes the expected width from the caption and
// sprite. The root must exist before Natural is called, since it measures the text.
class BtnQrv : public UiTest {
protected:
    int Natural(const char* caption, int sprite)
    {
        SIZE size{};
        root->GetTextExtent(&size, caption, nullptr);
        CRGuiImgStore* store = CRGuiImgStore::Get();
        // The caption, padding m_sizes[0] on both sides and, with a sprite, its width plus a gap
        // of 4. A sprite of -1 means none and adds nothing.
        return size.cx + 2 * store->m_sizes[0] + (sprite >= 0 ? store->SpriteWidth(sprite) + 4 : 0);
    }
};

TEST_F(BtnQrv, TakesItsNaturalSizeUnlessOfferedLess)
{
    MakeRoot(300, 100);
    auto* plain = new CRGuiBtnQrv(7, "Select the drawings", -1);
    auto* icon = new CRGuiBtnQrv(8, "Print", 17);
    root->Add(plain);
    root->Add(icon);
    const int natural = Natural("Select the drawings", -1);
    // Makes sure the offered 50 is really below the natural width; otherwise the limiting case
    // would prove nothing.
    ASSERT_GT(natural, 80);
    // An offer of 0 means no limit, 50 cuts the width down, and 500 does not stretch the button
    // beyond its natural width.
    struct Case {
        const char* name;
        CRGuiBtnQrv* button;
        int cx, cy, wantCx;
    } cases[] = {
        {"offered 0", plain, 0, 0, natural},
        {"offered 50", plain, 50, 0, 50},
        {"offered more", plain, 500, 0, natural},
        {"with an icon", icon, 0, 0, Natural("Print", 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.button->CalcSize(c.cx, c.cy);
        EXPECT_EQ(c.button->m_cx, c.wantCx);
        EXPECT_EQ(c.button->m_cy, c.button->m_captionCy + 2 * 4);
    }
    plain->CalcSize(0, 10);
    EXPECT_EQ(plain->m_cy, 10) << "a lower offered height limits it";
}

TEST_F(BtnQrv, FrameAndTextColourFollowTheState)
{
    MakeRoot(200, 40);
    auto* row = new TestRow({120}, 30);
    auto* button = new CRGuiBtnQrv(7, "Save", 21);
    row->Add(button);
    root->Add(row);
    CRGuiImgStore* store = CRGuiImgStore::Get();
    // The last row sets both conditions: a disabled button keeps colour 8 even when the hot flag
    // is set.
    struct Case {
        const char* name;
        BOOL enabled, hot;
        int colour;
    } cases[] = {
        {"normal", TRUE, FALSE, 6},
        {"hot", TRUE, TRUE, 9},
        {"disabled", FALSE, FALSE, 8},
        {"disabled wins over hot", FALSE, TRUE, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set before Layout, which draws the button again with it.
        button->m_enabled = c.enabled;
        button->m_hot = c.hot;
        Layout();
        Keep(std::string("btnqrv-") + c.name);
        // x 10 is clear of the cut corner, so the sample falls on the straight part of the
        // outline.
        EXPECT_EQ(Pixel(10, 0), store->m_colors[c.colour]) << "top edge of the outline";
        EXPECT_EQ(Pixel(0, 15), store->m_colors[c.colour]) << "left edge of the outline";
        EXPECT_NE(Pixel(0, 0), store->m_colors[c.colour]) << "the corner is cut";
    }
}

TEST_F(BtnQrv, PressedFaceIsDarkerAboveAndNormalFaceDarkerBelow)
{
    MakeRoot(200, 40);
    auto* row = new TestRow({120}, 30);
    // No caption and no sprite, so the samples below meet nothing but the face.
    auto* button = new CRGuiBtnQrv(7, "", -1);
    row->Add(button);
    root->Add(row);
    for (BOOL pressed : {FALSE, TRUE}) {
        SCOPED_TRACE(pressed ? "pressed" : "normal");
        button->m_pressed = pressed;
        Layout();
        Keep(pressed ? "btnqrv-pressed" : "btnqrv-normal");
        // Row 2 and the third row from the bottom both lie inside the outline, at equal distance
        // from the edges. The height is read after Layout, which sets it.
        const int top = GetRValue(Pixel(10, 2)), bottom = GetRValue(Pixel(10, button->m_cy - 3));
        if (pressed)
            EXPECT_LT(top, bottom);
        else
            EXPECT_GT(top, bottom);
    }
}

TEST_F(BtnQrv, ClickSendsItsCommandUpToTheRow)
{
    MakeRoot(200, 40);
    auto* row = new TestRow({120}, 30);
    row->Add(new CRGuiBtnQrv(77, "Go", -1));
    root->Add(row);
    Layout();
    // The button is as wide as "Go" needs, not the offered 120, so the click stays near the left.
    Click(30, 15);
    ASSERT_EQ(row->commands.size(), 1u);
    EXPECT_EQ(row->commands[0].first, 77);
    EXPECT_EQ(row->commands[0].second, 0) << "a face button's data is 0";
}

TEST_F(BtnQrv, PictureButtonTakesItsSpriteSizeAndSwapsWhilePressed)
{
    MakeRoot(100, 40);
    auto* row = new TestRow({80}, 30);
    // 28 is shown normally and 29 while pressed. The size comes from the sprite, 17 by 14,
    // although 80 by 30 is offered.
    auto* button = new CRGuiBtnQrv2Img(5, 28, 29);
    row->Add(button);
    root->Add(row);
    Layout();
    EXPECT_EQ(button->m_cx, 17);
    EXPECT_EQ(button->m_cy, 14);
    const COLORREF normal = Pixel(3, 2);
    button->m_pressed = TRUE;
    Layout();
    Keep("btnqrv2img-pressed");
    EXPECT_NE(Pixel(3, 2), normal) << "the highlighted picture while pressed";
}

TEST_F(BtnQrv, BandButtonIsLimitedByTheOfferedWidthEvenWhenZero)
{
    MakeRoot(300, 40);
    auto* button = new CRGuiBtnQrvNF(3, "New Page", 12);
    root->Add(button);
    // Unlike the face button, where 0 means no limit, this one takes the 0 literally and gets no
    // width. Its height is the offered 24.
    button->CalcSize(0, 24);
    EXPECT_EQ(button->m_cx, 0);
    EXPECT_EQ(button->m_cy, 24);
    button->CalcSize(500, 24);
    SIZE size{};
    root->GetTextExtent(&size, "New Page", nullptr);
    // A caption 50 wide gives 16 + 50 + 12 = 78; the rest of the offered 500 is not taken.
    EXPECT_EQ(button->m_cx, 16 + size.cx + 3 * 4);
}

TEST_F(BtnQrv, BandButtonDrawsOnTheBandColourWithTheCaptionInItsColour)
{
    MakeRoot(300, 40);
    auto* row = new TestRow({140, 140}, 24);
    // Caption and sprite are the same for both buttons, so the colours differ by m_enabled alone.
    auto* enabled = new CRGuiBtnQrvNF(3, "Worksheet", 20);
    auto* disabled = new CRGuiBtnQrvNF(4, "Worksheet", 20);
    disabled->m_enabled = FALSE;
    row->Add(enabled);
    row->Add(disabled);
    root->Add(row);
    Layout();
    Keep("btnqrvnf");
    CRGuiImgStore* store = CRGuiImgStore::Get();
    EXPECT_EQ(Pixel(1, 1), store->m_colors[29]);
    // Counts exact colour matches in the columns from x0 up to but not including x1, over the 24
    // rows of the band.
    auto count = [&](int x0, int x1, COLORREF c) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = x0; x < x1; ++x)
                n += Pixel(x, y) == c;
        return n;
    };
    const int left = enabled->m_cx;
    // Counting starts 24 pixels into the button, past the picture, so matches come from the
    // caption. Asking for more than 10 leaves room for smoothed glyph edges.
    EXPECT_GT(count(24, left, store->m_colors[30]), 10) << "white caption";
    EXPECT_GT(count(left + 24, left + disabled->m_cx, store->m_colors[31]), 10) << "light grey caption when disabled";
}

} // namespace
} // namespace vt::ui::test
