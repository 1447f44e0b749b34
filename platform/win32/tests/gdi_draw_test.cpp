// gdi_draw_test.cpp: exact pixels of fills, frames, lines, raster operations, clipping,
// pattern brushes and pixel copies. A failing case saves what it drew as a PNG beside the
// test's working folder, named after the test.
#include "WindowFixture.h"

#include "platform/win32/gdi_impl.h"

#include <cstdio>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 20 x 20 memory bitmap, white, to draw into.
class Canvas {
public:
    // The bitmap is made compatible with the screen DC because a fresh memory DC holds only a 1 x
    // 1 monochrome bitmap, and a bitmap made from that would have no colours. The closing white
    // fill gives `picture` and `expect` a known background.
    explicit Canvas(int cx = 20, int cy = 20) : m_cx(cx), m_cy(cy)
    {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, cx, cy);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all{0, 0, cx, cy};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The old bitmap goes back in first, since a bitmap should not be deleted while a DC still has
    // it selected. A leak here would show up in the object count that GdiDrawTest::TearDown
    // compares.
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    // Takes device coordinates. GetPixel wants logical ones, so the window origin is added: with
    // the origin at (3, 2), at(0, 0) asks for logical (3, 2), which is the bitmap's corner.
    COLORREF at(int x, int y) const
    {
        POINT org;
        GetWindowOrgEx(m_dc, &org);
        return GetPixel(m_dc, x + org.x, y + org.y);
    }
    // The device pixels as rows of characters: '#' black, '.' white, 'o' anything else.
    std::vector<std::string> picture() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < m_cy; ++y) {
            std::string row;
            for (int x = 0; x < m_cx; ++x) {
                COLORREF c = at(x, y);
                row += c == kBlack ? '#' : c == kWhite ? '.' : 'o';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Compares the top-left rows with `expected`; saves a PNG when they differ.
    void expect(const std::vector<std::string>& expected) const
    {
        std::vector<std::string> got = picture();
        bool same = true;
        // Rows and columns beyond `expected` are not compared, so a test can give just the corner
        // it draws in. It must not give more rows than the canvas has, because got[y] is indexed
        // directly.
        for (size_t y = 0; y < expected.size(); ++y) {
            std::string part = got[y].substr(0, expected[y].size());
            if (part != expected[y]) {
                same = false;
                ADD_FAILURE() << "row " << y << ": got " << part << ", expected " << expected[y];
            }
        }
        if (!same) {
            // Test info exists only while a test is running, so `expect` has to be called from a
            // test body.
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string path = std::string("failed-") + info->test_suite_name() + "-" + info->name() + ".png";
            SaveBitmapPng(m_bitmap, path);
            ADD_FAILURE() << "what was drawn is in " << path;
        }
    }

private:
    int m_cx, m_cy;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

class GdiDrawTest : public WindowTest {
protected:
    // A test's local canvases are already destroyed when this runs. The count is taken after the
    // base class has torn down, so anything released there no longer counts.
    void TearDown() override
    {
        WindowTest::TearDown();
        EXPECT_EQ(GdiObjectCount(), m_objects) << "a test left drawing objects behind";
    }
    // Initialised when the fixture is constructed, before SetUp and the test body, which makes it
    // the baseline for TearDown.
    size_t m_objects = GdiObjectCount();
};

TEST_F(GdiDrawTest, FillFrameAndLinesCoverExactlyTheirPixels)
{
    Canvas c;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Right and bottom edges are exclusive: this fills columns 1..3 of rows 1..2. The frame below
    // follows the same rule, so its one-pixel border lies on columns 6 and 9 and rows 1 and 4.
    RECT fill{1, 1, 4, 3};
    FillRect(c.dc(), &fill, black);
    RECT frame{6, 1, 10, 5};
    FrameRect(c.dc(), &frame, black);
    // No pen is selected, so the lines use the black one-pixel pen a new DC starts with.
    MoveToEx(c.dc(), 11, 1, nullptr);
    LineTo(c.dc(), 15, 1); // horizontal: 11..14
    MoveToEx(c.dc(), 11, 3, nullptr);
    LineTo(c.dc(), 14, 6); // diagonal: (11,3) (12,4) (13,5), not (14,6)
    MoveToEx(c.dc(), 16, 1, nullptr);
    LineTo(c.dc(), 16, 4); // vertical: rows 1..3
    c.expect({
        "....................",
        ".###..####.####.#...",
        ".###..#..#......#...",
        "......#..#.#....#...",
        "......####..#.......",
        ".............#......",
        "....................",
    });
    // LineTo moves the current position to the end point it was given, even though that pixel is
    // not painted.
    POINT pos;
    GetCurrentPositionEx(c.dc(), &pos);
    EXPECT_EQ(pos.x, 16);
    EXPECT_EQ(pos.y, 4);
}

// Lines along an axis, drawn either way, leave out their end point and keep to the clip; a
// zero-length line draws nothing.
TEST_F(GdiDrawTest, AxisLinesLeaveOutTheirEndEitherWayAndKeepToTheClip)
{
    Canvas c;
    IntersectClipRect(c.dc(), 0, 0, 9, 20);
    struct Segment {
        int x0, y0, x1, y1;
    };
    // The reversed segments catch a line routine that swaps its ends to run left to right or top
    // to bottom: the first one would then paint columns 1..4 instead of 2..5.
    const Segment lines[] = {
        {5, 1, 1, 1},  // leftwards: 2..5
        {1, 5, 1, 2},  // upwards: rows 3..5
        {3, 3, 3, 3},  // nothing
        {6, 3, 12, 3}, // rightwards, clipped at 9: 6..8
        {7, 6, 7, 4},  // upwards: rows 5..6
    };
    for (const Segment& l : lines) {
        // LineTo starts from the current position, so each segment needs its own move or it would
        // join the previous one.
        MoveToEx(c.dc(), l.x0, l.y0, nullptr);
        LineTo(c.dc(), l.x1, l.y1);
    }
    c.expect({
        "............",
        "..####......",
        "............",
        ".#....###...",
        ".#..........",
        ".#.....#....",
        ".......#....",
        "............",
    });
}

TEST_F(GdiDrawTest, NotPenTwiceRestoresAndColorref255PaintsRed)
{
    Canvas c;
    // A COLORREF keeps red in its lowest byte, so a plain 255 equals RGB(255, 0, 0). Read as
    // 0x00RRGGBB it would come out blue.
    HBRUSH red = CreateSolidBrush(255);
    RECT r{0, 0, 4, 1};
    FillRect(c.dc(), &r, red);
    DeleteObject(red);
    // The stored pixel is red in the bitmap's own 0x00RRGGBB layout, not just read back as 255.
    EXPECT_EQ(detail::AsBitmap(c.bitmap())->surface->pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));

    int old = SetROP2(c.dc(), R2_NOT);
    EXPECT_EQ(old, R2_COPYPEN);
    // R2_NOT ignores the pen's colour and inverts what is there, but the pen must still be one
    // that draws.
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    // The line covers rows 0..4 of column 0. The first pass turns red into cyan and white into
    // black; inverting again in the second pass brings both back.
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(c.dc(), 0, 0, nullptr);
        LineTo(c.dc(), 0, 5);
        if (pass == 0) {
            EXPECT_EQ(c.at(0, 0), RGB(0, 255, 255)); // red inverted
            EXPECT_EQ(c.at(0, 3), kBlack);
        }
    }
    EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.at(0, 3), kWhite);

    // The focus rectangle inverts too: twice leaves nothing.
    RECT f{5, 5, 15, 15};
    DrawFocusRect(c.dc(), &f);
    EXPECT_EQ(c.at(5, 5), kBlack);
    EXPECT_EQ(c.at(6, 5), kWhite); // dotted
    DrawFocusRect(c.dc(), &f);
    EXPECT_EQ(c.at(5, 5), kWhite);
}

TEST_F(GdiDrawTest, ClippingPushAndPop)
{
    Canvas c;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // SaveDC returns the number that RestoreDC needs below to bring back the state from before the
    // clip was narrowed.
    int saved = SaveDC(c.dc());
    EXPECT_EQ(IntersectClipRect(c.dc(), 2, 1, 5, 3), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
    // The box has exclusive right and bottom edges, so a clip of columns 2..4 and rows 1..2
    // reports left 2 and bottom 3.
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 3);
    RECT all{0, 0, 20, 20};
    FillRect(c.dc(), &all, black);
    c.expect({"....................", "..###...............", "..###...............", "...................."});
    RestoreDC(c.dc(), saved);
    GetClipBox(c.dc(), &box);
    EXPECT_EQ(box.right, 20);
    // This row spans the full width, so black at both columns 0 and 19 shows the restored DC no
    // longer clips on either side.
    RECT row{0, 4, 20, 5};
    FillRect(c.dc(), &row, black);
    EXPECT_EQ(c.at(0, 4), kBlack);
    EXPECT_EQ(c.at(19, 4), kBlack);
}

TEST_F(GdiDrawTest, PatternBrushFollowsTheDeviceOriginNotTheWindowOrigin)
{
    // Monochrome rows are padded to 16 bits, hence one WORD for 8 pixels. The highest bit of the
    // byte is the leftmost pixel: 0xAA is 10101010 and starts with a 1.
    const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH checker = CreatePatternBrush(pattern);
    struct Case {
        const char* name;
        POINT windowOrg;
        POINT brushOrg;
        const char* row0;
    } cases[] = {
        {"plain", {0, 0}, {0, 0}, ".#.#.#.#"},   // bit 1 (0xAA's first) = background white
        {"window origin moved", {3, 2}, {0, 0}, ".#.#.#.#"},
        {"brush origin moved", {0, 0}, {1, 0}, "#.#.#.#."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        // A monochrome pattern has no colours of its own: 0 bits take the text colour and 1 bits
        // the background colour of the DC being filled.
        SetTextColor(c.dc(), kBlack);
        SetBkColor(c.dc(), kWhite);
        SetWindowOrgEx(c.dc(), k.windowOrg.x, k.windowOrg.y, nullptr);
        SetBrushOrgEx(c.dc(), k.brushOrg.x, k.brushOrg.y, nullptr);
        // The rectangle starts at the window origin, so in each case it lands on device columns
        // 0..7 and rows 0..1, and only the pattern's phase can differ. With brush origin 1, device
        // column 0 shows pattern column 7, a 0 bit, so the row starts black.
        RECT r{k.windowOrg.x, k.windowOrg.y, k.windowOrg.x + 8, k.windowOrg.y + 2};
        FillRect(c.dc(), &r, checker);
        SetWindowOrgEx(c.dc(), 0, 0, nullptr);
        std::string second = k.row0;
        // The pattern's second row, 0x55, is the complement of 0xAA, so the expected second row is
        // the first with black and white exchanged.
        for (char& ch : second)
            ch = ch == '#' ? '.' : '#';
        c.expect({k.row0, second});
    }
    DeleteObject(checker);
    DeleteObject(pattern);
}

TEST_F(GdiDrawTest, BitBltFromAMemoryDcIntoAWindowWithAWindowOrigin)
{
    HWND w = TopLevel(0, 0, 30, 30);
    // Messages left from creating the window are handled before the test draws, so that no late
    // painting lands on top of the copy.
    test::PumpMessages();
    Canvas src(10, 10);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT dot{2, 3, 4, 5};
    FillRect(src.dc(), &dot, black);
    HDC dc = GetDC(w);
    SetWindowOrgEx(dc, 100, 100, nullptr); // logical (100,100) is the client corner
    // Logical (105, 106) is client (5, 6). The dot at source columns 2..3 and rows 3..4 therefore
    // lands on columns 7..8 and rows 9..10, with white at columns 6 and 9.
    ASSERT_TRUE(BitBlt(dc, 105, 106, 10, 10, src.dc(), 0, 0, SRCCOPY));
    ReleaseDC(w, dc);
    EXPECT_EQ(GetWindowPixel(w, 5 + 2, 6 + 3), kBlack);
    EXPECT_EQ(GetWindowPixel(w, 5 + 3, 6 + 4), kBlack);
    EXPECT_EQ(GetWindowPixel(w, 5 + 4, 6 + 3), kWhite);
    EXPECT_EQ(GetWindowPixel(w, 5 + 1, 6 + 3), kWhite);
    if (HasFailure())
        SaveWindowPng(w, "failed-GdiDrawTest-BitBlt.png");
    DestroyWindow(w);
}

TEST_F(GdiDrawTest, ChildWindowDcIsClippedToTheChild)
{
    HWND top = TopLevel(0, 0, 30, 30);
    HWND child = Child(top, 1, 10, 10, 5, 5);
    test::PumpMessages();
    HDC dc = GetDC(child);
    // The rectangle reaches far past the child on all sides, so only the clip can hold the fill to
    // the child's 5 x 5 pixels, columns and rows 10..14 of the top-level window.
    RECT huge{-50, -50, 50, 50};
    FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(child, dc);
    EXPECT_EQ(GetWindowPixel(top, 10, 10), kBlack);
    EXPECT_EQ(GetWindowPixel(top, 14, 14), kBlack);
    EXPECT_EQ(GetWindowPixel(top, 15, 14), kWhite);
    EXPECT_EQ(GetWindowPixel(top, 9, 10), kWhite);
    EXPECT_EQ(GetWindowPixel(child, 0, 0), kBlack);
    DestroyWindow(top);
}

TEST_F(GdiDrawTest, PolygonFillsInsideAndOutlinesWithThePen)
{
    Canvas c;
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    // With no outline, the picture shows the fill alone. Its row lengths 5, 4, 3, 2, 1 fit pixel
    // centres strictly inside the triangle: row 0 meets the slanted edge at x = 5.5, so column 5,
    // centred exactly there, stays out.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    POINT tri[] = {{0, 0}, {6, 0}, {0, 6}};
    Polygon(c.dc(), tri, 3);
    c.expect({"#####...", "####....", "###.....", "##......", "#.......", "........"});

    // With a pen the outline closes back to the first point, over the fill's edge pixels.
    Canvas d;
    // Grey reads as 'o', which tells the fill from the black outline. The pen does paint the far
    // corner's column and row 7, leaving grey only at 3..6.
    SelectObject(d.dc(), GetStockObject(GRAY_BRUSH));
    SelectObject(d.dc(), GetStockObject(BLACK_PEN));
    POINT square[] = {{2, 2}, {7, 2}, {7, 7}, {2, 7}};
    Polygon(d.dc(), square, 4);
    d.expect({"..........", "..........", "..######..", "..#oooo#..", "..#oooo#..", "..#oooo#..",
              "..#oooo#..", "..######..", ".........."});
    SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
}

// Plain copies (no stretch, SRCCOPY) take whole rows: within one bitmap they must still read
// the old pixels where source and destination overlap, give black where the source lies
// outside its bitmap, and keep to the clip region.
TEST_F(GdiDrawTest, PlainCopiesReadOldPixelsKeepToTheClipAndGiveBlackOutsideTheSource)
{
    struct Case {
        const char* name;
        int x, y, srcX, srcY;
        bool clip; // clip to two separate bands
    };
    const Case cases[] = {
        {"down and right, overlapping", 3, 2, 0, 0, false},
        {"up and left, overlapping", 0, 0, 3, 2, false},
        {"right within rows", 4, 0, 0, 0, true},
        {"source partly outside", 2, 2, -3, 5, false},
        {"source wholly outside", 0, 0, 20, 0, true},
    };
    constexpr int kSize = 12, kCopy = 9;
    // Each pixel gets its own colour, so a copy from the wrong place is noticed. The largest
    // component is 11 * 20 = 220, which fits a byte, and the constant blue of 7 keeps every colour
    // distinct from the black expected outside the source.
    auto colour = [](int x, int y) { return RGB(x * 20, y * 20, 7); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                SetPixelV(canvas.dc(), x, y, colour(x, y));
        // Must describe the same two bands as the regions built below: rows 1..3 at full width,
        // and rows 6..7 from column 5.
        auto inClip = [&](int x, int y) { return !c.clip || (y >= 1 && y < 4) || (y >= 6 && y < 8 && x >= 5); };
        if (c.clip) {
            HRGN a = CreateRectRgn(0, 1, kSize, 4), b = CreateRectRgn(5, 6, kSize, 8);
            CombineRgn(a, a, b, RGN_OR);
            SelectClipRgn(canvas.dc(), a);
            // SelectClipRgn works on a copy of the region, so both handles can be deleted at once.
            DeleteObject(a);
            DeleteObject(b);
        }
        // Source and destination are the same bitmap. In the first case a plain top-down copy
        // would overwrite row 2 with row 0 before row 2 is read for row 4.
        ASSERT_TRUE(BitBlt(canvas.dc(), c.x, c.y, kCopy, kCopy, canvas.dc(), c.srcX, c.srcY, SRCCOPY));
        // The clip comes off before reading back, so that pixels outside it can be checked too.
        SelectClipRgn(canvas.dc(), nullptr);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                COLORREF expected = colour(x, y);
                // Pixels outside the copied rectangle or the clip must keep their original colour.
                // For "source partly outside", pixel (2, 2) maps to source (-3, 5) and must be
                // black, while (5, 2) maps to (0, 5) and takes its colour.
                if (x >= c.x && x < c.x + kCopy && y >= c.y && y < c.y + kCopy && inClip(x, y)) {
                    const int sx = x - c.x + c.srcX, sy = y - c.y + c.srcY;
                    expected = sx >= 0 && sy >= 0 && sx < kSize && sy < kSize ? colour(sx, sy) : kBlack;
                }
                // The counter rises only on a mismatch. The first three are described, and the
                // rest only add to the total checked below.
                if (canvas.at(x, y) != expected && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << canvas.at(x, y) << " not "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
