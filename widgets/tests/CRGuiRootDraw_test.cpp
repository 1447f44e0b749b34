// CRGuiRootDraw_test.cpp: the drawing services to the pixel: focus frames, list frames, the
// checker of scroll tracks, button frames, inverted tracking lines, cut images, the image list
// of bitmap 502, and the pop-up menu's checked and grey items.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiMenuItem.h"
#include "widgets/tests/WidgetFixture.h"

#include "foundation/CRStrmIn.h"
#include "platform/imagekit/CxImage.h"
#include "testing/UiScript.h"

#include <fstream>
#include <iterator>

#include <functional>

namespace vt::widgets::test {
namespace {

// A widget that paints with whatever the test gives it.
class Painter : public CRGui {
public:
    // Called from Draw with the root and the widget's own rectangle. While it is empty the widget
    // is plain white.
    std::function<void(CRGuiRoot*, RECT)> paint;
    void CalcSize(int cx, int cy) override
    {
        // Takes the size the layout offers unchanged, so the layout decides how much area a test
        // can draw on.
        m_cx = cx;
        m_cy = cy;
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        // The white ground comes before the test's own drawing, so nothing from an earlier paint
        // shows through and a pixel the test left alone reads as kWhite.
        m_root->FillRect(&r, RGB(255, 255, 255));
        if (paint)
            paint(m_root, r);
    }
};

// Fixture with a single Painter in the root. A test hands its drawing code to Paint and then reads
// the result back from the window with At or ExpectPixel, in the same coordinates it drew in.
class DrawTest : public WidgetTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the root used two lines below comes from it.
        WidgetTest::SetUp();
        painter = new Painter;
        root->Add(painter);
    }
    // Installs the drawing function, lays the tree out and pumps messages, so the painting is done
    // when it returns. The function stays installed afterwards: a later repaint runs it again,
    // which the tracking line test relies on.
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

// The rectangle 10,10,50,30 has exclusive right and bottom edges, so its last pixel is 49,29. With
// the focus both rings are coloured and the edges move in by 2, to left 12 and bottom 28. Without
// it one ring is coloured, the pixel at 11,11 stays white, and the edges move in by 1, to 11 and
// 29.
TEST_F(DrawTest, FocusFramesAreTwoPixelsFocusedAndOneOtherwise)
{
    struct Case {
        const char* name;
        UINT state;
        // COLORREF literals hold blue in the high byte and red in the low one: 0x50313D is
        // RGB(0x3D, 0x31, 0x50).
        COLORREF outer, second;
        int deflated;
    } cases[] = {{"focused", RGS_FOCUS, 0x50313D, 0x50313D, 2}, {"not focused", 0, 0xB2ACA5, kWhite, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT after{};
        Paint([&](CRGuiRoot* r, RECT) {
            RECT f = {10, 10, 50, 30};
            r->DrawFocusFrame(&f, c.state);
            // The drawing call shrinks the rectangle in place to what is left inside the frame.
            // The copy carries that result out of the callback.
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

// Whatever the state, the frame takes four pixels from each side: 20,20,80,60 comes back as
// 24,24,76,56. Only the colours of the four rings depend on the focus.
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
            // Blue appears in neither ring table, so a ring that was not drawn, or a frame that
            // painted too far in, cannot pass unnoticed. On the white ground the second unfocused
            // ring, itself white, could not be told from no ring.
            r->FillRect(&f, RGB(0, 0, 255));
            r->DrawListBack(&f, c.state);
            after = f;
        });
        // Walks inwards from the left edge, one ring per pixel. Row 40 is halfway down the
        // rectangle, far from the corners where the horizontal strokes would be met too.
        for (int i = 0; i < 4; ++i)
            ExpectPixel(20 + i, 40, c.ring[i], ("ring " + std::to_string(i)).c_str());
        ExpectPixel(24, 40, RGB(0, 0, 255), "inside the frame");
        EXPECT_EQ(Rect(after), "24,24,76,56");
    }
}

// Two tracks are drawn side by side: the active one, with 1 as last argument, must be a checker,
// and the inactive one a plain fill in the field colour.
TEST_F(DrawTest, ActiveTrackIsACheckerOfLightAndFace)
{
    Paint([](CRGuiRoot* r, RECT) {
        RECT t = {10, 10, 26, 40};
        r->DrawFieldBack(&t, FALSE, 1);
        RECT inactive = {40, 10, 56, 40};
        r->DrawFieldBack(&inactive, FALSE, 0);
    });
    const COLORREF light = root->m_colors[RGC_CLR_LIGHT], face = root->m_colors[RGC_CLR_FACE];
    // The 4 by 4 sample and its neighbours up to 16,16 lie inside the track, away from its edges.
    // Differing from the right-hand pixel and equalling the diagonal one together make a checker
    // of single pixels. Which colour comes first is left open, so the pattern may start on either.
    for (int y = 12; y < 16; ++y)
        for (int x = 12; x < 16; ++x) {
            const COLORREF c = At(x, y);
            EXPECT_TRUE(c == light || c == face) << x << "," << y;
            EXPECT_NE(c, At(x + 1, y));
            EXPECT_EQ(c, At(x + 1, y + 1));
        }
    ExpectPixel(45, 20, root->m_colors[RGC_CLR_FIELD], "inactive track");
}

// Pressing swaps the two edge colours: white at the top left and black at the bottom right become
// black and white. The read-only frame is white at all the sampled places, even though its state
// has the focus bit as well. In the three cases the rectangle shrinks by two, from 10,10,40,30 to
// 12,12,38,28.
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
            // A green ground is neither of the frame colours, so the read at 12,12 shows whether
            // the frame painted over its inside.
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

// The line is made by inverting pixels, so drawing it twice at one place restores what was there.
// The root therefore has to know whether a line is on the screen and where, and the steps below
// check that m_trackV and the pixels stay in step.
TEST_F(DrawTest, TrackingLinesInvertAndRemoveThemselves)
{
    Paint([](CRGuiRoot* r, RECT own) { r->FillRect(&own, RGB(0, 0, 255)); });
    // Inverting flips each channel: 0,0,255 becomes 255,255,0.
    const COLORREF blue = RGB(0, 0, 255), inverted = RGB(255, 255, 0);
    root->DrawTrackLineV(50);
    ExpectPixel(50, 10, inverted, "drawn");
    // A second inversion here would wipe the line out, so a call with the current position must
    // leave the pixels alone.
    root->DrawTrackLineV(50);
    ExpectPixel(50, 10, inverted, "the same x again draws nothing");
    // -1 stands for no line, both as the argument and as the value kept in m_trackV.
    root->DrawTrackLineV(-1);
    ExpectPixel(50, 10, blue, "removed");
    EXPECT_EQ(root->m_trackV, -1);
    root->DrawTrackLineV(50);
    // The old line at 50 goes, and m_trackV falls back to -1 instead of keeping 5000. A remembered
    // line that was not drawn would be inverted into view by the next removal.
    root->DrawTrackLineV(5000);
    ExpectPixel(50, 10, blue, "outside the client: removed, none drawn");
    EXPECT_EQ(root->m_trackV, -1);
    root->DrawTrackLineV(50);
    // The area covers the line's x but ends at y 100, so the repaint erases just the upper part of
    // the line. That part has to be drawn again, while the part at y 150, still on the screen,
    // must not be inverted a second time.
    RECT part = {40, 0, 60, 100};
    root->InvalidateArea(&part);
    PumpMessages();
    ExpectPixel(50, 10, inverted, "still there after a paint over it");
    ExpectPixel(50, 150, inverted, "outside the painted part too");
    // Moving inverts the old place once more. Had the repaint left the upper and lower parts in
    // different states, one of them would now show a yellow piece at x 50, hence the reads at y 10
    // and y 150.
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

// Draws the same image twice, once whole and once in a rectangle smaller than the image, and
// compares the small drawing with the middle of the whole one.
TEST_F(DrawTest, ImageCentredInASmallerRectangleShowsItsMiddle)
{
    // Image 15 is used below, so the list has to be loaded and long enough before any pixel is
    // worth comparing.
    ASSERT_EQ(root->m_images.GetImageCount(), 18) << "bitmap 502 of the resource module";
    Paint([](CRGuiRoot* r, RECT) {
        RECT back = {0, 0, 200, 100};
        r->FillRect(&back, RGB(0, 128, 0));
        // This rectangle is exactly 20 by 20, the image size, so the image is uncut and its pixel
        // 0,0 lies at 100,0.
        RECT whole = {100, 0, 120, 20};
        r->DrawImageCentered(nullptr, &whole, 20, 20, 15);
        // 14 by 10 is smaller than the image both ways. Centring puts the image's origin at 10 +
        // (14 - 20) / 2 = 7 and 10 + (10 - 20) / 2 = 5, so the first visible pixel is image pixel
        // 3,5, which the whole drawing has at 103,5.
        RECT cut = {10, 10, 24, 20};
        r->DrawImageCentered(nullptr, &cut, 20, 20, 15);
    });
    // Two drawings that both failed would match perfectly. Counting the pixels that differ from
    // the green ground rules that out.
    int mismatches = 0, ink = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) {
            mismatches += At(10 + x, 10 + y) != At(103 + x, 5 + y);
            ink += At(10 + x, 10 + y) != RGB(0, 128, 0);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(ink, 20) << "the radio mark shows";
    // Uncut, the image would reach from 7 to 26 across and from 5 to 24 down, so these three
    // points would lie under it. They stay green only if the drawing is clipped to the rectangle.
    ExpectPixel(9, 15, RGB(0, 128, 0), "nothing left of the rectangle");
    ExpectPixel(24, 15, RGB(0, 128, 0), "nothing right of it");
    ExpectPixel(15, 20, RGB(0, 128, 0), "nothing below it");
    SavePng("image-centred");
}

TEST_F(DrawTest, ARootWithoutBitmap502DrawsNoImages)
{
    HINSTANCE previous = AfxGetResourceHandle();
    // The module holds a string table and nothing else, so a look-up of bitmap 502 in it fails.
    HINSTANCE bare = vt::win32::LoadResourceModuleFromText("STRINGTABLE\nBEGIN\n 1, \"x\"\nEND\n", "bare.rc");
    ASSERT_NE(bare, nullptr);
    // The bare module is current just while the root is constructed, which is when the image list
    // is loaded. The former handle is put back at once, so the rest of the test finds its usual
    // resources.
    AfxSetResourceHandle(bare);
    CRGuiRoot plain;
    AfxSetResourceHandle(previous);
    EXPECT_EQ(plain.m_images.GetSafeHandle(), nullptr);
    RECT r = {0, 0, 50, 50};
    ASSERT_TRUE(plain.Create(&host, r, 9));
    RECT button = {0, 0, 20, 20};
    // No pixel is read after these two calls. The point is that they return normally with a null
    // image list.
    plain.DrawImageButton(&button, 0, FALSE, 0);
    plain.DrawCheckMark(&button, TRUE);
    // The window goes before the module the root was built with is freed.
    plain.DestroyWindow();
    FreeResourceModule(bare);
}

// The menu is a chain: the first item is itself an entry and the others are appended to it. An
// entry becomes a submenu by having another chain in m_submenu.
TEST_F(DrawTest, TrackMenuShowsCheckedAndGreyItems)
{
    vt::testing::UiScript ui;
    // Queues the answer to the next menu, so TrackMenu returns at once with item 9, which exists
    // only in the submenu.
    ui.menuChoiceId(9);
    CRGuiMenuItem* menu = new CRGuiMenuItem(5, "Plain");
    menu->Append(new CRGuiMenuItem(0, "", CRGuiMenuItem::SEPARATOR));
    menu->Append(new CRGuiMenuItem(7, "Both", CRGuiMenuItem::CHECKED | CRGuiMenuItem::GRAYED));
    CRGuiMenuItem* more = new CRGuiMenuItem(0, "More");
    more->m_submenu = new CRGuiMenuItem(9, "Deep", CRGuiMenuItem::CHECKED);
    menu->Append(more);
    EXPECT_EQ(root->TrackMenu(menu, 10, 10), 9u) << "an item of the submenu";
    // The menu still belongs to the caller after TrackMenu. The head item is the only one deleted
    // here.
    delete menu;
    ASSERT_EQ(ui.transcript().size(), 1u);
    const std::string line = ui.transcript()[0];
    // The transcript puts a grey item in parentheses and adds [x] to a checked one, so this item
    // shows both marks at once.
    EXPECT_NE(line.find("(Both[x])"), std::string::npos) << line;
    EXPECT_NE(line.find("More > Deep[x]"), std::string::npos) << line;
}

// Measuring for a widget uses that widget's font, and for nullptr the root's default one. The
// 20-point field must therefore measure larger, and a measurement must not change which font is
// selected for drawing.
TEST_F(DrawTest, MeasuringPutsThePreviousFontBack)
{
    class Big : public TestField {
    public:
        Big() : TestField("big") {}
    };
    Big* big = new Big;
    // The field gets its font the way a stored widget does, by loading it from text.
    CRStrmStrIn in("Font{ Face(\"Arial\") PtSize(20.00) } ");
    big->Load(&in);
    root->Add(big);
    root->RecalcLayout();
    SIZE small{}, large{};
    root->GetTextExtent(&small, "Wide text", nullptr);
    root->GetTextExtent(&large, "Wide text", big);
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(root->GetTextHeight(big), root->GetTextHeight(nullptr));
    // "Wide text" is the widest of the three strings, so the maximum equals its single
    // measurement. An empty list gives 0.
    EXPECT_EQ(root->MeasureMaxWidth({"a", "Wide text", "mid"}, big), large.cx);
    EXPECT_EQ(root->MeasureMaxWidth({}, big), 0);
    // One word in 200 pixels sets the height of a single line. Five words in 40 pixels must take
    // more than two such lines.
    const int one = root->CalcTextHeight("word", 200, nullptr);
    EXPECT_GT(root->CalcTextHeight("word word word word word", 40, nullptr), 2 * one) << "wrapped";
    // Holding the paint DC keeps the selected font across the next calls. Releasing its last use
    // sets m_curFont back to -1, so without this there would be no selection to compare.
    root->GetPaintDC();
    root->SelectFont(big->GetFontIndex());
    const int selected = root->m_curFont;
    EXPECT_GT(root->GetAveCharWidth(nullptr), 0);
    EXPECT_EQ(root->m_curFont, selected) << "the font selected before is selected again";
    root->ReleasePaintDC();
}

TEST_F(DrawTest, TextFillsFirstAndFramesKeepTheirEdges)
{
    Paint([](CRGuiRoot* r, RECT) {
        RECT back = {0, 0, 200, 100};
        r->FillRect(&back, RGB(0, 0, 255));
        RECT text = {10, 10, 60, 30};
        r->DrawText(&text, 0, 0, RGB(0, 0, 0), RGB(0, 255, 0), "", FALSE);
        RECT round = {80, 10, 120, 30};
        r->DrawRoundFrame(&round, RGB(255, 0, 0));
        RECT raised = {130, 10, 170, 30};
        r->Draw3DFrame(nullptr, &raised, 2);
    });
    // Steps of 5 and 7 pixels sample 4 rows of 8 columns, from 10 to 59, the last column inside
    // the rectangle.
    for (int y = 10; y < 30; y += 5)
        for (int x = 10; x < 60; x += 7)
            EXPECT_EQ(At(x, y), RGB(0, 255, 0)) << "an empty text only fills, at " << x << "," << y;
    // The corner pixel keeps the blue ground and the edges start one pixel along from it, which is
    // what makes the frame look round.
    ExpectPixel(80, 10, RGB(0, 0, 255), "the round frame's corner is cut");
    ExpectPixel(81, 10, RGB(255, 0, 0), "its top edge");
    ExpectPixel(80, 11, RGB(255, 0, 0), "its left edge");
    ExpectPixel(119, 29, RGB(0, 0, 255), "the far corner is cut too");
    // At the two corners where light and dark edges meet, the dark pen wins. Swapping the order of
    // the strokes, or lengthening the light ones by a pixel, would show here.
    ExpectPixel(130, 29, root->m_colors[RGC_CLR_DARK], "raised: bottom-left with the dark pen");
    ExpectPixel(130, 10, root->m_colors[RGC_CLR_LIGHT], "raised: top-left with the light pen");
    ExpectPixel(169, 10, root->m_colors[RGC_CLR_DARK], "raised: top-right with the dark pen");
}

TEST_F(DrawTest, DecodedPictureIsStretchedIntoTheRectangle)
{
    std::string png = VT_WIDGET_RESOURCES;
    // Keeps the directory of the resource path and replaces the file name after the last slash.
    png = png.substr(0, png.rfind('/')) + "/widgets.png";
    std::ifstream file(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CxImage picture;
    // With the unknown format the decoder works out the type from the bytes themselves.
    ASSERT_TRUE(picture.Decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                               CXIMAGE_FORMAT_UNKNOWN))
        << picture.GetLastError();
    // The target rectangle below is 36 pixels wide, a tenth of this width, so the test's geometry
    // depends on it.
    ASSERT_EQ(picture.GetWidth(), 360u);
    // A picture that was not decoded holds no pixels. Like a null pointer, it must leave the
    // ground as it is.
    CxImage empty;
    Paint([&](CRGuiRoot* r, RECT) {
        RECT back = {0, 0, 200, 100};
        r->FillRect(&back, RGB(0, 128, 0));
        RECT stretched = {10, 10, 46, 12}; // a tenth of the size
        r->DrawImage(&picture, &stretched);
        RECT none = {60, 10, 80, 30};
        r->DrawImage(&empty, &none);
        r->DrawImage(nullptr, &none);
    });
    ExpectPixel(10, 10, RGB(255, 0, 255), "the picture's first pixel");
    ExpectPixel(45, 11, RGB(255, 0, 255), "its last");
    ExpectPixel(46, 10, RGB(0, 128, 0), "nothing past the rectangle");
    ExpectPixel(10, 12, RGB(0, 128, 0), "nor below it");
    ExpectPixel(70, 20, RGB(0, 128, 0), "no picture, nothing drawn");
}

} // namespace
} // namespace vt::widgets::test
