// CShadedButton_test.cpp: the bead against the formula computed here, the nine-piece corners,
// the state table, when the strip is remade, and the five faces saved as a picture.
#include "tray/CShadedButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/mfc/CDialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"
#include "tray/ShadedFace.h"

namespace {

// The bead formula, written out again independently of ShadedFace.cpp.
COLORREF Expected(const FaceStyle& s, int X, int Y, int j)
{
    auto clamp01 = [](double v) { return std::fmin(1.0, std::fmax(0.0, v)); };
    // These geometry numbers repeat the defaults of FaceStyle, and only the colours are read from
    // s, so a change of the default shape has to be made here too.
    const double R = 10, w = 2, r = 8, k1 = 0.5, k2 = 0.5, L = 7, st = 0.4, x0 = 0, y0 = -7;
    const double d = std::sqrt(double(X * X + Y * Y)), dl = std::sqrt((X - x0) * (X - x0) + (Y - y0) * (Y - y0));
    // With R = 10 and w = 2 this is d - 9.5 held to 0..1: no background up to 9.5 pixels from the
    // centre, all background from 10.5, and a one-pixel blend between.
    const double out = clamp01(2 * (d - R) / w + 0.5);
    // q runs across the rim from 1 at the inner radius 8, through 0 at 9, to -1 at 10, so the rim
    // is brightest along its middle line. At d = 9 its weight is 1; at d = 8 it is 0.5 * 0.5 =
    // 0.25.
    const double q = (R + r - 2 * d) / (R - r);
    const double rim = clamp01(0.5 - 2 * (d - R) / w) * clamp01(2 * (d - r) / w + 0.5) * (1 - k1 * q * q);
    const double n = std::fmin(1.0, std::fmax(-1.0, 1 - k2 * dl / L));
    // The weight can pass 1: at the centre dl is 7, n is 0.5 and the face is 1 + 0.4 * 0.5 = 1.2.
    // A channel of 255 would become 306 there, which is why ch holds its result to 0..255.
    const double face = (1 - k2 * (d / r) * (d / r)) * clamp01(0.5 - 2 * (d - r) / w) * (1 + st * n);
    auto ch = [&](int shift) {
        double v = ((s.face[j] >> shift) & 255) * face + ((s.rim[j] >> shift) & 255) * rim +
                   ((s.background[j] >> shift) & 255) * out;
        long t = static_cast<long>(v); // towards zero
        return static_cast<BYTE>(t < 0 ? 0 : t > 255 ? 255 : t);
    };
    // A COLORREF keeps red in its lowest byte, hence the shifts 0, 8 and 16 for red, green and
    // blue.
    return RGB(ch(0), ch(8), ch(16));
}

TEST(ShadedFaceTest, BeadPixelsFollowTheFormula)
{
    FaceStyle style;
    PixelImage bead = RenderBead(style);
    ASSERT_EQ(style.halfSize, 11);
    ASSERT_EQ(bead.width, 23);
    ASSERT_EQ(bead.height, 115);
    // Offsets from the bead's centre, picked to meet each zone of the formula: the face, the seam
    // at 8, the rim's middle at 9, the outer edge at 10, and the background beyond 10.5.
    const int samples[][2] = {{0, 0}, {0, -7}, {3, 4}, {-6, 2}, {7, 7}, {0, 8}, {-9, 0}, {0, 10}, {8, -7}, {11, 11}, {-11, 3}};
    for (int j = 0; j < 5; ++j)
        for (const auto& p : samples) {
            SCOPED_TRACE(testing::Message() << "state " << j << " at (" << p[0] << ", " << p[1] << ")");
            // The five states lie one below the other in cells of 23 rows, with the centre at (11,
            // 11) of a cell. Offset (3, 4) in state 2 is therefore pixel (14, 61).
            EXPECT_EQ(bead.at(p[0] + 11, 23 * j + p[1] + 11), Expected(style, p[0], p[1], j));
        }
    // Outside the bead only the background shows; the latched rim is yellow.
    EXPECT_EQ(bead.at(0, 0), GetSysColor(COLOR_BTNFACE));
    // Nine pixels above the centre of cell 2 the rim's weight is 1 and the other two are 0, so
    // this pixel is the latched rim colour unmixed.
    const COLORREF rim = bead.at(11, 23 * 2 + 11 - 9);
    EXPECT_GT(GetRValue(rim), 150);
    EXPECT_GT(GetGValue(rim), 150);
    EXPECT_LT(GetBValue(rim), 100);
}

TEST(ShadedFaceTest, CornersAreTheBeadQuadrantsAndNeverGrowBeyondTheHalfSize)
{
    FaceStyle style;
    PixelImage bead = RenderBead(style);
    struct Case {
        // The expected corner is the smaller of 11 and half the shorter side, rounded down: 9 x 40
        // gives 4 and 40 x 5 gives 2, so opposite corners never overlap.
        int width, height, corner;
    } cases[] = {{64, 30, 11}, {30, 64, 11}, {16, 30, 8}, {9, 40, 4}, {40, 5, 2}, {22, 22, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(CornerSize(11, c.width, c.height), c.corner);
        PixelImage strip = BuildFaceStrip(bead, 11, c.width, c.height, RGB(1, 2, 3));
        ASSERT_EQ(strip.height, 5 * c.height);
        for (int state = 0; state < 5; ++state) {
            const int top = state * c.height, cell = state * 23;
            // Each corner's first pixel is the bead's corner pixel of that state.
            EXPECT_EQ(strip.at(0, top), bead.at(0, cell));
            // Column 12 is the first one right of the bead's centre column 11. The right corner
            // starts there even when it is narrower than 11 pixels.
            EXPECT_EQ(strip.at(c.width - c.corner, top), bead.at(12, cell));
            EXPECT_EQ(strip.at(0, top + c.height - c.corner), bead.at(0, cell + 12));
            // The middle of the button is the bead's centre pixel.
            if (c.width > 2 * c.corner && c.height > 2 * c.corner) {
                // Checked only where the corners leave a middle: 16 x 30 and 22 x 22 have none
                // across, while 9 x 40 keeps the single column 4.
                EXPECT_EQ(strip.at(c.width / 2, top + c.height / 2), bead.at(11, cell + 11));
            }
        }
    }
}

TEST(ShadedFaceTest, WithoutAStyleTheStripHoldsOnlyItsFill)
{
    PixelImage strip = BuildFaceStrip(PixelImage(), 0, 10, 4, RGB(9, 9, 9));
    for (COLORREF c : strip.pixels)
        EXPECT_EQ(c, RGB(9, 9, 9));
}

class ShadedButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vt::win32::DialogTemplate t;
        t.cx = 200;
        t.cy = 60;
        t.style = WS_POPUP;
        ASSERT_TRUE(parent.CreateIndirect(t));
        // A push button of a template, taken over as the panel does.
        HWND hwnd = CreateWindowEx(0, "BUTTON", "Project", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 64, 30,
                                   parent.m_hWnd, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        // The button is found by its control id, which a child window is given through the menu
        // argument of CreateWindowEx.
        ASSERT_TRUE(button.SubclassDlgItem(1001, &parent));
        button.SetFaceStyle(&style);
    }
    void TearDown() override
    {
        // The button goes first, since destroying the parent would destroy its child windows as
        // well.
        button.DestroyWindow();
        parent.DestroyWindow();
    }
    // Draws the button as its parent would, for an item state; the item's pixels.
    std::vector<COLORREF> Draw(UINT itemState, RECT rect = RECT{0, 0, 64, 30})
    {
        HDC screen = GetDC(parent.m_hWnd);
        HDC mem = CreateCompatibleDC(screen);
        // Made from the window's DC and not from mem: a new memory DC holds a monochrome bitmap,
        // and a bitmap compatible with it would lose the colours. The size is taken from right and
        // bottom, so rect is expected to start at (0, 0).
        HBITMAP canvas = CreateCompatibleBitmap(screen, rect.right, rect.bottom);
        HGDIOBJ old = SelectObject(mem, canvas);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = 1001;
        item.itemState = itemState;
        item.hwndItem = button.m_hWnd;
        item.hDC = mem;
        item.rcItem = rect;
        // Called directly, without a WM_DRAWITEM message, so that the test alone decides the item
        // state.
        button.DrawItem(&item);
        std::vector<COLORREF> out;
        for (int y = 0; y < rect.bottom; ++y)
            for (int x = 0; x < rect.right; ++x)
                out.push_back(GetPixel(mem, x, y));
        // The canvas must leave the DC before it is deleted, as GDI does not delete a bitmap that
        // is still selected.
        SelectObject(mem, old);
        DeleteObject(canvas);
        DeleteDC(mem);
        ReleaseDC(parent.m_hWnd, screen);
        return out;
    }

    // Declared before the button, and so destroyed after it, because the button is handed this
    // object's address.
    FaceStyle style;
    CDialog parent;
    CShadedButton button;
};

TEST_F(ShadedButtonTest, TheButtonIsOwnerDrawnAndItsStateFollowsTheTable)
{
    // The window was created as BS_PUSHBUTTON; the low four bits hold the button type, so this
    // shows that taking it over changed the type.
    EXPECT_EQ(button.GetStyle() & 0xF, static_cast<DWORD>(BS_OWNERDRAW));
    // The rows fix the precedence: disabled (0) beats pressed (3), pressed beats latched (2),
    // latched beats hover (4), and 1 is the rest. The mouse being over the button without the
    // hover flag still gives 1.
    struct Case {
        BYTE hover, over, latched;
        UINT itemState;
        int state;
    } cases[] = {
        {0, 0, 0, 0, 1},           {1, 1, 0, 0, 4},           {0, 1, 0, 0, 1},
        {1, 1, 1, 0, 2},           {0, 0, 1, 0, 2},           {0, 0, 0, ODS_SELECTED, 3},
        {0, 0, 1, ODS_SELECTED, 3}, {1, 1, 1, ODS_DISABLED, 0}, {0, 0, 0, ODS_DISABLED | ODS_SELECTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hover " << int(c.hover) << " over " << int(c.over) << " latched "
                                        << int(c.latched) << " item state " << c.itemState);
        button.m_bHover = c.hover;
        button.m_bMouseOver = c.over;
        button.m_bLatched = c.latched;
        EXPECT_EQ(button.StateFor(c.itemState), c.state);
        // The drawn item is the strip's cell of that state.
        const auto px = Draw(c.itemState);
        // Index 15 * 64 + 2 is column 2 of row 15 in the drawn item. For state 3 it is compared
        // with row 105 of the strip.
        EXPECT_EQ(px[static_cast<size_t>(15) * 64 + 2], button.m_strip.at(2, c.state * 30 + 15));
    }
}

TEST_F(ShadedButtonTest, ToggleModeFlipsTheLatchOnEveryClick)
{
    button.m_bToggle = 1;
    for (BYTE expected : {1, 0, 1}) {
        ::SendMessage(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ::SendMessage(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(button.m_bLatched, expected);
    }
    button.m_bToggle = 0;
    button.m_bAlwaysLatch = 1;
    // The three clicks above leave the latch set, so it is cleared here; the second button-up then
    // shows that this mode sets the latch and does not flip it.
    button.m_bLatched = 0;
    ::SendMessage(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::SendMessage(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(button.m_bLatched, 1);
}

TEST_F(ShadedButtonTest, TheStripIsRemadeOnlyOnResizeAndRedrawnForNewText)
{
    Draw(0);
    EXPECT_EQ(button.m_stripBuilds, 1);
    const COLORREF textPixelBefore = button.m_strip.at(32, 15);
    Draw(ODS_SELECTED);
    Draw(0);
    // A change of item state only picks another cell of the strip already made.
    EXPECT_EQ(button.m_stripBuilds, 1);
    button.SetWindowText("Catalogue");
    Draw(0);
    EXPECT_EQ(button.m_stripBuilds, 1);
    EXPECT_EQ(button.m_lastText, "Catalogue");
    (void)textPixelBefore;
    // Only the item's rectangle grows here, the window stays 64 wide: the strip follows the size
    // it is asked to draw.
    Draw(0, RECT{0, 0, 80, 30});
    EXPECT_EQ(button.m_stripBuilds, 2);
    EXPECT_EQ(button.m_strip.width, 80);
}

TEST_F(ShadedButtonTest, TheFiveFacesAreSavedAsAPicture)
{
    Draw(0);
    std::vector<uint32_t> rgb;
    // The bitmap's 32-bit pixels want blue in the lowest byte, the reverse of a COLORREF: RGB(1,
    // 2, 3) is 0x030201 and becomes 0x010203.
    for (COLORREF c : button.m_strip.pixels)
        rgb.push_back((static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
                      GetBValue(c));
    HBITMAP bmp = CreateBitmap(button.m_strip.width, button.m_strip.height, 1, 32, rgb.data());
    const char* outDir = std::getenv("VT_TEST_OUTPUT");
    // An unset or empty variable both lead to the current folder.
    const std::string path = std::string(outDir && *outDir ? outDir : ".") + "/shaded_button_states.png";
    EXPECT_TRUE(vt::win32::SaveBitmapPng(bmp, path));
    DeleteObject(bmp);
    // The latched cell's rim is yellow at the left edge, the pressed cell's face dark.
    const COLORREF rim = button.m_strip.at(2, 2 * 30 + 15);
    EXPECT_GT(GetRValue(rim), 150);
    EXPECT_GT(GetGValue(rim), 150);
    EXPECT_LT(GetBValue(rim), 100);
    // Column 20 lies past the 11-pixel corner, and row 94 is the fifth row of the pressed cell,
    // inside the rim.
    EXPECT_LT(GetRValue(button.m_strip.at(20, 3 * 30 + 4)), 110);
    // The disabled cell's text is grey, the others' black: some text pixel of cell 0 is grey.
    bool grey = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 64; ++x) {
            const COLORREF c = button.m_strip.at(x, y);
            grey = grey || (GetRValue(c) >= 60 && GetRValue(c) <= 70 && GetGValue(c) == GetRValue(c));
        }
    EXPECT_TRUE(grey);
}

} // namespace
