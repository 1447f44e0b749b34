// CRGuiRootDraw_test.cpp: the drawing services to the pixel: focus frames, list frames, the
// checker of scroll tracks, button frames, inverted tracking lines, cut images, the image list
// of bitmap 502, and the pop-up menu's checked and grey items.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiMenuItem.h"
#include "widgets/tests/WidgetFixture.h"

#include "testing/UiScript.h"

#include <functional>

namespace vt::widgets::test {
namespace {

// A widget that paints with whatever the test gives it.
class Painter : public CRGui {
public:
    std::function<void(CRGuiRoot*, RECT)> paint;
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        m_root->FillRect(&r, RGB(255, 255, 255));
        if (paint)
            paint(m_root, r);
    }
};

class DrawTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        painter = new Painter;
        root->Add(painter);
    }
    void Paint(std::function<void(CRGuiRoot*, RECT)> f)
    {
        painter->paint = std::move(f);
        root->RecalcLayout();
        PumpMessages();
    }
    COLORREF At(int x, int y) { return GetWindowPixel(root->m_hWnd, x, y); }
    Painter* painter = nullptr;
};

const COLORREF kWhite = RGB(255, 255, 255);

TEST_F(DrawTest, FocusFramesAreTwoPixelsFocusedAndOneOtherwise)
{
    struct Case {
        const char* name;
        UINT state;
        COLORREF outer, second;
        int deflated;
    } cases[] = {{"focused", RGS_FOCUS, 0x50313D, 0x50313D, 2}, {"not focused", 0, 0xB2ACA5, kWhite, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT after{};
        Paint([&](CRGuiRoot* r, RECT) {
            RECT f = {10, 10, 50, 30};
            r->DrawFocusFrame(&f, c.state);
            after = f;
        });
        ExpectPixel(10, 10, c.outer, "outer frame");
        ExpectPixel(49, 29, c.outer, "outer frame, far corner");
        ExpectPixel(11, 11, c.second, "second pixel");
        ExpectPixel(12, 12, kWhite, "inside");
        EXPECT_EQ(after.left, 10 + c.deflated);
        EXPECT_EQ(after.bottom, 30 - c.deflated);
    }
}

TEST_F(DrawTest, ListBackIsFourPixels)
{
    struct Case {
        const char* name;
        UINT state;
        COLORREF ring[4];
    } cases[] = {
        {"not focused", 0, {0xF0F0F0, 0xFFFFFF, 0xF0F0F0, 0xF0F0F0}},
        {"focused", 1, {0xFFFFFF, 0x808080, 0x000000, 0xF0F0F0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT after{};
        Paint([&](CRGuiRoot* r, RECT) {
            RECT f = {20, 20, 80, 60};
            r->FillRect(&f, RGB(0, 0, 255));
            r->DrawListBack(&f, c.state);
            after = f;
        });
        for (int i = 0; i < 4; ++i)
            ExpectPixel(20 + i, 40, c.ring[i], ("ring " + std::to_string(i)).c_str());
        ExpectPixel(24, 40, RGB(0, 0, 255), "inside the frame");
        EXPECT_EQ(Rect(after), "24,24,76,56");
    }
}

TEST_F(DrawTest, ActiveTrackIsACheckerOfLightAndFace)
{
    Paint([](CRGuiRoot* r, RECT) {
        RECT t = {10, 10, 26, 40};
        r->DrawFieldBack(&t, FALSE, 1);
        RECT inactive = {40, 10, 56, 40};
        r->DrawFieldBack(&inactive, FALSE, 0);
    });
    const COLORREF light = root->m_colors[RGC_CLR_LIGHT], face = root->m_colors[RGC_CLR_FACE];
    for (int y = 12; y < 16; ++y)
        for (int x = 12; x < 16; ++x) {
            const COLORREF c = At(x, y);
            EXPECT_TRUE(c == light || c == face) << x << "," << y;
            EXPECT_NE(c, At(x + 1, y));
            EXPECT_EQ(c, At(x + 1, y + 1));
        }
    ExpectPixel(45, 20, root->m_colors[RGC_CLR_FIELD], "inactive track");
}

TEST_F(DrawTest, ButtonFramesRaisedSunkenOrFlat)
{
    struct Case {
        const char* name;
        UINT state;
        BOOL pressed;
        COLORREF topLeft, bottomRight, innerTopLeft;
    } cases[] = {
        {"focused", RGS_FOCUS, FALSE, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {"focused, pressed", RGS_FOCUS, TRUE, 0x000000, 0xFFFFFF, 0x000000},
        {"read-only", RGS_FOCUS | RGS_READONLY, FALSE, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT after{};
        Paint([&](CRGuiRoot* r, RECT) {
            RECT back = {0, 0, 100, 100};
            r->FillRect(&back, RGB(0, 128, 0));
            RECT b = {10, 10, 40, 30};
            r->DrawBtnFrame(&b, c.state, c.pressed);
            after = b;
        });
        ExpectPixel(10, 10, c.topLeft, "top left");
        ExpectPixel(39, 29, c.bottomRight, "bottom right");
        ExpectPixel(11, 11, c.innerTopLeft, "inner top left");
        ExpectPixel(12, 12, RGB(0, 128, 0), "inside untouched");
        EXPECT_EQ(Rect(after), "12,12,38,28");
    }
}

TEST_F(DrawTest, TrackingLinesInvertAndRemoveThemselves)
{
    Paint([](CRGuiRoot* r, RECT own) { r->FillRect(&own, RGB(0, 0, 255)); });
    const COLORREF blue = RGB(0, 0, 255), inverted = RGB(255, 255, 0);
    root->DrawTrackLineV(50);
    ExpectPixel(50, 10, inverted, "drawn");
    root->DrawTrackLineV(50);
    ExpectPixel(50, 10, inverted, "the same x again draws nothing");
    root->DrawTrackLineV(-1);
    ExpectPixel(50, 10, blue, "removed");
    EXPECT_EQ(root->m_trackV, -1);
    root->DrawTrackLineV(50);
    root->DrawTrackLineV(5000);
    ExpectPixel(50, 10, blue, "outside the client: removed, none drawn");
    EXPECT_EQ(root->m_trackV, -1);
    root->DrawTrackLineV(50);
    RECT part = {40, 0, 60, 100};
    root->InvalidateArea(&part);
    PumpMessages();
    ExpectPixel(50, 10, inverted, "still there after a paint over it");
    ExpectPixel(50, 150, inverted, "outside the painted part too");
    root->DrawTrackLineV(60);
    ExpectPixel(50, 10, blue, "moved without a stray line");
    ExpectPixel(50, 150, blue, "moved without a stray line");
    ExpectPixel(60, 10, inverted, "at its new place");
    root->DrawTrackLineV(-1);
    root->DrawTrackLineH(30);
    ExpectPixel(10, 30, inverted, "horizontal");
    root->DrawTrackLineH(-1);
    ExpectPixel(10, 30, blue, "horizontal removed");
}

TEST_F(DrawTest, ImageCentredInASmallerRectangleShowsItsMiddle)
{
    ASSERT_EQ(root->m_images.GetImageCount(), 18) << "bitmap 502 of the resource module";
    Paint([](CRGuiRoot* r, RECT) {
        RECT back = {0, 0, 200, 100};
        r->FillRect(&back, RGB(0, 128, 0));
        RECT whole = {100, 0, 120, 20};
        r->DrawImageCentered(nullptr, &whole, 20, 20, 15);
        RECT cut = {10, 10, 24, 20};
        r->DrawImageCentered(nullptr, &cut, 20, 20, 15);
    });
    int mismatches = 0, ink = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) {
            mismatches += At(10 + x, 10 + y) != At(103 + x, 5 + y);
            ink += At(10 + x, 10 + y) != RGB(0, 128, 0);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(ink, 20) << "the radio mark shows";
    ExpectPixel(9, 15, RGB(0, 128, 0), "nothing left of the rectangle");
    ExpectPixel(24, 15, RGB(0, 128, 0), "nothing right of it");
    ExpectPixel(15, 20, RGB(0, 128, 0), "nothing below it");
    SavePng("image-centred");
}

TEST_F(DrawTest, ARootWithoutBitmap502DrawsNoImages)
{
    HINSTANCE previous = AfxGetResourceHandle();
    HINSTANCE bare = vt::win32::LoadResourceModuleFromText("STRINGTABLE\nBEGIN\n 1, \"x\"\nEND\n", "bare.rc");
    ASSERT_NE(bare, nullptr);
    AfxSetResourceHandle(bare);
    CRGuiRoot plain;
    AfxSetResourceHandle(previous);
    EXPECT_EQ(plain.m_images.GetSafeHandle(), nullptr);
    RECT r = {0, 0, 50, 50};
    ASSERT_TRUE(plain.Create(&host, r, 9));
    RECT button = {0, 0, 20, 20};
    plain.DrawImageButton(&button, 0, FALSE, 0);
    plain.DrawCheckMark(&button, TRUE);
    plain.DestroyWindow();
    FreeResourceModule(bare);
}

TEST_F(DrawTest, TrackMenuShowsCheckedAndGreyItems)
{
    vt::testing::UiScript ui;
    ui.menuChoiceId(9);
    CRGuiMenuItem* menu = new CRGuiMenuItem(5, "Plain");
    menu->Append(new CRGuiMenuItem(0, "", CRGuiMenuItem::SEPARATOR));
    menu->Append(new CRGuiMenuItem(7, "Both", CRGuiMenuItem::CHECKED | CRGuiMenuItem::GRAYED));
    CRGuiMenuItem* more = new CRGuiMenuItem(0, "More");
    more->m_submenu = new CRGuiMenuItem(9, "Deep", CRGuiMenuItem::CHECKED);
    menu->Append(more);
    EXPECT_EQ(root->TrackMenu(menu, 10, 10), 9u) << "an item of the submenu";
    delete menu;
    ASSERT_EQ(ui.transcript().size(), 1u);
    const std::string line = ui.transcript()[0];
    EXPECT_NE(line.find("(Both[x])"), std::string::npos) << line;
    EXPECT_NE(line.find("More > Deep[x]"), std::string::npos) << line;
}

} // namespace
} // namespace vt::widgets::test
