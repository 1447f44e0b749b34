// ctl_scrollbar_test.cpp: the SCROLLBAR class: its range, page and position, the scroll
// messages its clicks, drags and keys send to the parent, and the size grip resizing its
// parent.
#include "WindowFixture.h"

#include "platform/win32/controls.h"
#include "platform/win32/sysparams.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Each test makes its own parent, because the size grip tests need particular window styles. Bar
// makes its controls in that parent, so parent must be set before Bar is called. Scrolls then
// reads back the messages the parent logged.
class ScrollBarTest : public WindowTest {
protected:
    void TearDown() override
    {
        // A test that destroys the parent itself sets the pointer to null, which keeps it from
        // being destroyed a second time here.
        if (parent)
            DestroyWindow(parent);
        WindowTest::TearDown();
    }
    HWND Bar(DWORD style, int x, int y, int cx, int cy, int id = 5)
    {
        return CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // The scroll messages the parent got: (code, position for the thumb codes).
    std::vector<std::pair<int, int>> Scrolls(UINT message, HWND bar) const
    {
        std::vector<std::pair<int, int>> out;
        for (const Logged& l : Messages(message)) {
            // Every logged scroll message must have gone to the parent and must name this bar in
            // lParam, so one from another bar fails the test instead of being left out.
            EXPECT_EQ(l.hwnd, parent);
            EXPECT_EQ(reinterpret_cast<HWND>(l.lParam), bar);
            // The high word is a signed 16-bit position, so the cast keeps a negative one
            // negative.
            out.emplace_back(LOWORD(l.wParam), static_cast<short>(HIWORD(l.wParam)));
        }
        return out;
    }
    static void SetInfo(HWND bar, int min, int max, UINT page, int pos)
    {
        SCROLLINFO si;
        // Range, page and position go in one call, so the position is limited by the new range and
        // page and not by the old ones.
        si.fMask = SIF_ALL;
        si.nMin = min;
        si.nMax = max;
        si.nPage = page;
        si.nPos = pos;
        SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    }
    HWND parent = nullptr;
};

TEST_F(ScrollBarTest, ClicksSendScrollCodesToTheParentAndLeaveThePosition)
{
    parent = TopLevel(50, 50, 400, 300);
    // 217 pixels long: arrows of 17, a track of 183, a thumb of 18 (page 10 of 100) at 50.
    HWND horz = Bar(SBS_HORZ, 10, 10, 217, 17);
    HWND vert = Bar(SBS_VERT, 300, 10, 17, 217);
    for (HWND b : {horz, vert})
        SetInfo(b, 0, 99, 10, 45);
    struct Case {
        const char* name;
        // The arrows cover 0 to 17 and 200 to 217. The highest position is 99 - 10 + 1 = 90, so 45
        // puts the thumb halfway along its 165 free pixels, at about 99 to 117. That leaves 30 in
        // the track before it and 190 in the track after it.
        int along; // pixels from the bar's start
        int code;
    } cases[] = {
        {"first arrow", 5, SB_LINEUP},
        {"second arrow", 210, SB_LINEDOWN},
        {"track before the thumb", 30, SB_PAGEUP},
        {"track after the thumb", 190, SB_PAGEDOWN},
    };
    for (HWND b : {horz, vert}) {
        const bool vertical = b == vert;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? " (vertical)" : " (horizontal)"));
            Log().clear();
            // The same distance is used along either bar, with 8 as the middle of its 17 pixel
            // thickness.
            const int x = vertical ? 8 : c.along, y = vertical ? c.along : 8;
            test::MouseInput(b, WM_LBUTTONDOWN, x, y);
            test::MouseInput(b, WM_LBUTTONUP, x, y);
            test::PumpMessages();
            // Every click ends with SB_ENDSCROLL after its own code, and neither carries a
            // position.
            const std::vector<std::pair<int, int>> expected{{c.code, 0}, {SB_ENDSCROLL, 0}};
            EXPECT_EQ(Scrolls(vertical ? WM_VSCROLL : WM_HSCROLL, b), expected);
            // A bar sends only the message of its own direction.
            EXPECT_TRUE(Messages(vertical ? WM_HSCROLL : WM_VSCROLL).empty());
            EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 45) << "a scroll bar control never moves itself";
            // The press may take the capture to follow the mouse, and the release must give it
            // back.
            EXPECT_EQ(GetCapture(), nullptr);
        }
    }
}

TEST_F(ScrollBarTest, DrawsArrowsTrackAndThumb)
{
    parent = TopLevel(50, 50, 400, 300);
    HWND plain = Bar(SBS_HORZ, 10, 10, 217, 17);
    HWND coloured = Bar(SBS_HORZ, 10, 40, 217, 17, 6);
    // This bar is never given a range, so it keeps the empty one it starts with.
    HWND empty = Bar(SBS_HORZ, 10, 70, 217, 17, 7);
    for (HWND b : {plain, coloured})
        SetInfo(b, 0, 99, 10, 45); // the thumb at 99..117
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    Handlers()[WM_CTLCOLORSCROLLBAR] = [&](HWND w, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The bar that asks for its colour is named in lParam. Only the coloured one gets the
        // green brush, and the others fall through to the default colour.
        if (reinterpret_cast<HWND>(lParam) == coloured)
            return reinterpret_cast<LRESULT>(green);
        return DefWindowProc(w, WM_CTLCOLORSCROLLBAR, wParam, lParam);
    };
    test::PumpMessages();
    struct Case {
        const char* name;
        HWND bar;
        // Column 50 is track and 108 is the middle of the thumb, while 8 and 208 are the middles
        // of the two arrows, where the glyphs are.
        int x;
        COLORREF colour;
    } cases[] = {
        {"track in the scroll bar colour", plain, 50, GetSysColor(COLOR_SCROLLBAR)},
        {"thumb", plain, 108, GetSysColor(COLOR_BTNFACE)},
        {"left arrow's glyph", plain, 8, GetSysColor(COLOR_BTNTEXT)},
        {"right arrow's glyph", plain, 208, GetSysColor(COLOR_BTNTEXT)},
        {"track in the parent's brush", coloured, 50, RGB(0, 160, 0)},
        {"an empty range: no thumb", empty, 108, GetSysColor(COLOR_SCROLLBAR)},
        {"an empty range: grey arrows", empty, 8, GetSysColor(COLOR_GRAYTEXT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetWindowPixel(c.bar, c.x, 8), c.colour);
    }
    // The windows go before the brush they paint with is deleted. The null pointer tells TearDown
    // that the parent is already gone.
    DestroyWindow(parent);
    parent = nullptr;
    DeleteObject(green);
}

TEST_F(ScrollBarTest, HeldArrowRepeatsOnTheTimerUntilReleased)
{
    parent = TopLevel(50, 50, 400, 300);
    HWND b = Bar(SBS_HORZ, 10, 10, 217, 17);
    SetInfo(b, 0, 99, 10, 45);
    Log().clear();
    // Offset 210 is in the second arrow. The press itself sends the first SB_LINEDOWN, before any
    // timer has run.
    test::MouseInput(b, WM_LBUTTONDOWN, 210, 8);
    test::PumpMessages();
    EXPECT_EQ(Scrolls(WM_HSCROLL, b).size(), 1u);
    // The first repeat comes 400 milliseconds after the press: nothing at 399, one more message at
    // 400. After that the arrow repeats every 50.
    test::AdvanceClock(399);
    test::PumpMessages();
    EXPECT_EQ(Scrolls(WM_HSCROLL, b).size(), 1u);
    test::AdvanceClock(1);
    test::PumpMessages();
    EXPECT_EQ(Scrolls(WM_HSCROLL, b).size(), 2u);
    test::AdvanceClock(50);
    test::PumpMessages();
    EXPECT_EQ(Scrolls(WM_HSCROLL, b).size(), 3u);
    test::MouseInput(b, WM_MOUSEMOVE, 100, 8); // off the arrow: no repeat
    test::AdvanceClock(50);
    test::PumpMessages();
    EXPECT_EQ(Scrolls(WM_HSCROLL, b).size(), 3u);
    test::MouseInput(b, WM_LBUTTONUP, 100, 8);
    // This is longer than the first delay, so a timer still running after the release would show
    // up as extra messages below.
    test::AdvanceClock(500);
    test::PumpMessages();
    const std::vector<std::pair<int, int>> expected{
        {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Scrolls(WM_HSCROLL, b), expected);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition)
{
    parent = TopLevel(50, 50, 400, 300);
    // Track 17..200 (183 pixels), thumb 18 pixels: 165 pixels for positions 0..90.
    HWND b = Bar(SBS_HORZ, 10, 10, 217, 17);
    SetInfo(b, 0, 99, 10, 0);
    Log().clear();
    test::MouseInput(b, WM_LBUTTONDOWN, 20, 8); // on the thumb at the start
    // 55 of the 165 free pixels are a third of the way, so the thumb stands for position 90 * 55 /
    // 165 = 30.
    test::MouseInput(b, WM_MOUSEMOVE, 20 + 55, 8);
    test::PumpMessages();
    SCROLLINFO si;
    si.fMask = SIF_POS | SIF_TRACKPOS;
    ASSERT_TRUE(SendMessage(b, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si)));
    // During a drag the thumb's place is told apart from the real position, which stays at 0 until
    // someone sets it.
    EXPECT_EQ(si.nTrackPos, 30);
    EXPECT_EQ(si.nPos, 0);
    test::MouseInput(b, WM_MOUSEMOVE, 20 + 55, 12); // no new place: nothing sent
    test::MouseInput(b, WM_MOUSEMOVE, 500, 8);      // beyond the end: the last position
    test::MouseInput(b, WM_LBUTTONUP, 500, 8);
    test::PumpMessages();
    // The same position is not sent twice in a row while dragging, and beyond the end it stops at
    // 90. The release repeats the last position as SB_THUMBPOSITION before the closing
    // SB_ENDSCROLL.
    const std::vector<std::pair<int, int>> expected{
        {SB_THUMBTRACK, 30}, {SB_THUMBTRACK, 90}, {SB_THUMBPOSITION, 90}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Scrolls(WM_HSCROLL, b), expected);
    // The parent here never sets the position in answer to the messages, so the bar is back at 0
    // after the drag.
    EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 0);
}

TEST_F(ScrollBarTest, KeysSendTheirCodesWithTheFocus)
{
    parent = TopLevel(50, 50, 400, 300);
    HWND b = Bar(SBS_VERT | WS_TABSTOP, 10, 10, 17, 200);
    SetInfo(b, 0, 99, 10, 45);
    // This code makes a dialog pass the arrow keys to the bar instead of using them to move
    // between controls.
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    SetFocus(b);
    Log().clear();
    for (UINT vk : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END}) {
        test::KeyInput(vk, true);
        test::KeyInput(vk, false);
    }
    test::PumpMessages();
    // Only the codes are compared, and each key press must give its own code followed by
    // SB_ENDSCROLL.
    std::vector<int> codes;
    for (const auto& s : Scrolls(WM_VSCROLL, b))
        codes.push_back(s.first);
    const std::vector<int> expected{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL,
                                    SB_PAGEUP,   SB_ENDSCROLL, SB_TOP,    SB_ENDSCROLL, SB_BOTTOM,   SB_ENDSCROLL};
    EXPECT_EQ(codes, expected);
}

TEST_F(ScrollBarTest, RangePageAndPositionStayConsistent)
{
    parent = TopLevel(50, 50, 400, 300);
    HWND b = Bar(SBS_HORZ, 10, 10, 200, 17);
    // Starting from -1 shows that the zeros below were really written by the call.
    int lo = -1, hi = -1;
    SendMessage(b, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // SBM_SETPOS answers the old position. SBM_SETRANGE answers the old position only if the
        // new range moved it: 70 does not fit in 10 to 50, so it answers 70 and the position
        // becomes 50, while 0 to 60 keeps 50 and answers 0.
        LRESULT answer;
        int pos; // afterwards
    } cases[] = {
        {"a position in an empty range stays 0", SBM_SETPOS, 10, TRUE, 0, 0},
        {"range 0..100", SBM_SETRANGE, 0, 100, 0, 0},
        {"position answers the old one", SBM_SETPOS, 40, TRUE, 0, 40},
        {"past the end is the end", SBM_SETPOS, 500, FALSE, 40, 100},
        {"below the start is the start", SBM_SETPOS, static_cast<WPARAM>(-5), FALSE, 100, 0},
        {"back to 70", SBM_SETPOS, 70, FALSE, 0, 70},
        {"a smaller range moves the position: the old one answers", SBM_SETRANGE, 10, 50, 70, 50},
        {"a range that keeps it answers 0", SBM_SETRANGEREDRAW, 0, 60, 0, 50},
    };
    // The cases share one bar, so each depends on the range and position left by the one before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessage(b, c.message, c.wParam, c.lParam), c.answer);
        EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), c.pos);
    }
    // A page: the position stops where the last page shows; the page is at most the range.
    SetInfo(b, 0, 99, 25, 90);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(SendMessage(b, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si)));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 99);
    EXPECT_EQ(si.nPage, 25u);
    // The position asked for was 90, but a page of 25 in 0 to 99 lets it go no further than 99 -
    // 25 + 1 = 75.
    EXPECT_EQ(si.nPos, 75);
    // With no drag going on, the track position is the same as the position.
    EXPECT_EQ(si.nTrackPos, 75);
    SetInfo(b, 0, 9, 50, 3);
    si.fMask = SIF_PAGE | SIF_POS;
    SendMessage(b, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
    // The range 0 to 9 holds ten values, so a page of 50 is cut to 10. A page that fills the range
    // leaves only position 0, so the 3 asked for becomes 0.
    EXPECT_EQ(si.nPage, 10u);
    EXPECT_EQ(si.nPos, 0);
    // With no fields asked for, the message answers FALSE.
    si.fMask = 0;
    EXPECT_FALSE(SendMessage(b, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si)));
}

// A grip that answers its hit test as the dialog-anchor grip does: HTBOTTOMRIGHT wherever the
// class would answer HTCLIENT.
class HitTestGrip : public WindowObject {
public:
    explicit HitTestGrip(LRESULT answer) : m_answer(answer) {}
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCHITTEST)
            return m_answer;
        // Everything but the hit test still reaches the class, so the press, the moves and the
        // release are handled by its own code.
        return CallOriginalProc(hwnd, message, wParam, lParam);
    }

private:
    LRESULT m_answer;
};

TEST_F(ScrollBarTest, SizeGripResizesItsResizableTopLevelParent)
{
    const int cxMin = GetSystemMetrics(SM_CXMINTRACK), cyMin = GetSystemMetrics(SM_CYMINTRACK);
    struct Case {
        const char* name;
        DWORD parentStyle;
        bool inCorner;
        // The drag must work whatever the subclass answers to WM_NCHITTEST, HTCLIENT included.
        LRESULT subclassHit; // 0: the class's own hit test
        int dx, dy;
        SIZE size; // the parent's size afterwards
    } cases[] = {
        {"bigger", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, true, 0, 40, 30, {340, 230}},
        {"smaller", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, true, 0, -60, -20, {240, 180}},
        {"not below the minimum", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, true, 0, -1000, -1000, {cxMin, cyMin}},
        {"subclass answering HTBOTTOMRIGHT", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, true, HTBOTTOMRIGHT, 10, 10, {310, 210}},
        {"subclass answering HTCLIENT", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, true, HTCLIENT, 10, 10, {310, 210}},
        {"parent without a sizing frame", WS_POPUP | WS_VISIBLE | WS_BORDER, true, 0, 40, 30, {300, 200}},
        {"grip away from the corner", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, false, 0, 40, 30, {300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent = TopLevel(100, 100, 300, 200, c.parentStyle);
        RECT client;
        GetClientRect(parent, &client);
        // Moving the right edge in by 30 pixels takes the grip out of the corner, and such a grip
        // must not resize the parent.
        const int right = c.inCorner ? client.right : client.right - 30;
        // Made over a larger rectangle: the alignment style puts a 17 x 17 box in its corner.
        HWND grip = Bar(SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN | SBS_SIZEGRIP, right - 50, client.bottom - 50, 50, 50,
                        59936);
        RECT box;
        GetWindowRect(grip, &box);
        // The window rectangle is in screen coordinates. Mapping its two corners into the parent's
        // client area lets it be compared with the place where the box should be.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
        // Only the bottom right 17 x 17 of the 50 x 50 rectangle is kept, so the top left corner
        // moves by 33 both ways.
        const RECT expected{right - 17, client.bottom - 17, right, client.bottom};
        EXPECT_TRUE(EqualRect(&box, &expected));
        POINT p{8, 8};
        ClientToScreen(grip, &p);
        // The hit test is asked before the subclass goes on, so this is the class's own answer. It
        // is the same in every case, even where the grip cannot resize anything.
        EXPECT_EQ(SendMessage(grip, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTBOTTOMRIGHT);
        HitTestGrip sub(c.subclassHit);
        if (c.subclassHit)
            SubclassWindow(grip, &sub);

        test::MouseInput(grip, WM_LBUTTONDOWN, 8, 8);
        test::PumpMessages();
        // Moves in steps: each is measured from where the pointer went down.
        test::MouseInput(grip, WM_MOUSEMOVE, 8 + c.dx / 2, 8 + c.dy / 2);
        test::PumpMessages();
        // The end point is worked out on the screen, from where the press was, and then turned
        // into the grip's client coordinates as they are now. If the first move shifted the grip
        // by 20, a total of 40 is then sent as 8 + 40 - 20 = 28.
        POINT end{p.x + c.dx, p.y + c.dy};
        ScreenToClient(grip, &end);
        test::MouseInput(grip, WM_MOUSEMOVE, end.x, end.y);
        test::PumpMessages();
        test::MouseInput(grip, WM_LBUTTONUP, end.x, end.y);
        test::PumpMessages();
        RECT wr;
        GetWindowRect(parent, &wr);
        // The size changes by the distance from the press, so 300 x 200 dragged by 40 and 30
        // becomes 340 x 230. The half step on the way must not be added to it.
        EXPECT_EQ(wr.right - wr.left, c.size.cx);
        EXPECT_EQ(wr.bottom - wr.top, c.size.cy);
        EXPECT_EQ(wr.left, 100) << "the top-left corner stays";
        EXPECT_EQ(GetCapture(), nullptr);
        // The subclass object lives only for this turn of the loop, so it is taken off while both
        // it and the window still exist.
        if (c.subclassHit)
            UnsubclassWindow(grip);
        DestroyWindow(parent);
        parent = nullptr;
    }
}

// A window that keeps a minimum size of 280 x 190 while it is sized, as a resizable dialog
// does, and records the edges it was told were dragged.
class MinSizeParent : public WindowObject {
public:
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_SIZING passes the dragged edge in wParam and a pointer to the proposed rectangle in
        // lParam. Changes made to the rectangle are what the window is sized to, and TRUE says
        // that the message was handled.
        if (message == WM_SIZING) {
            edges.push_back(static_cast<UINT>(wParam));
            RECT* r = reinterpret_cast<RECT*>(lParam);
            // Only the right and bottom sides are moved, so holding the minimum does not shift the
            // top left corner.
            r->right = std::max<LONG>(r->right, r->left + 280);
            r->bottom = std::max<LONG>(r->bottom, r->top + 190);
            return TRUE;
        }
        return CallOriginalProc(hwnd, message, wParam, lParam);
    }
    std::vector<UINT> edges;
};

TEST_F(ScrollBarTest, SizeGripLetsItsParentAdjustTheSizeBeforeSizing)
{
    struct Case {
        const char* name;
        int dx, dy;
        // Each side is held on its own. Dragging by 20 and -40 proposes 320 x 160, and only the
        // height is raised, to 190.
        SIZE size;
    } cases[] = {{"bigger", 40, 30, {340, 230}}, {"held at the minimum", -60, -40, {280, 190}},
                 {"one side held", 20, -40, {320, 190}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE | WS_THICKFRAME);
        // A new object for each case starts with an empty list of edges. It must be in place
        // before the drag, or the parent would not adjust the size.
        MinSizeParent sizing;
        SubclassWindow(parent, &sizing);
        RECT client;
        GetClientRect(parent, &client);
        HWND grip = Bar(SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN | SBS_SIZEGRIP, client.right - 17,
                        client.bottom - 17, 17, 17, 59936);
        test::MouseInput(grip, WM_LBUTTONDOWN, 8, 8);
        test::PumpMessages();
        test::MouseInput(grip, WM_MOUSEMOVE, 8 + c.dx, 8 + c.dy);
        test::PumpMessages();
        test::MouseInput(grip, WM_LBUTTONUP, 8 + c.dx, 8 + c.dy);
        test::PumpMessages();
        RECT wr;
        GetWindowRect(parent, &wr);
        EXPECT_EQ(wr.right - wr.left, c.size.cx);
        EXPECT_EQ(wr.bottom - wr.top, c.size.cy);
        EXPECT_EQ(wr.left, 100);
        EXPECT_EQ(wr.top, 100);
        // Without this the loop below would pass when no WM_SIZING came at all.
        EXPECT_FALSE(sizing.edges.empty());
        for (UINT e : sizing.edges)
            EXPECT_EQ(e, static_cast<UINT>(WMSZ_BOTTOMRIGHT));
        // The subclass is removed before the window is destroyed and before the object goes out of
        // scope.
        UnsubclassWindow(parent);
        DestroyWindow(parent);
        parent = nullptr;
    }
}

TEST_F(ScrollBarTest, SizeGripDrawsItsRidges)
{
    parent = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE | WS_THICKFRAME);
    HWND grip = Bar(SBS_SIZEGRIP, 0, 0, 17, 17);
    test::PumpMessages();
    // The lines run across the corner: the same colour all along one diagonal.
    EXPECT_EQ(GetWindowPixel(grip, 11, 15), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Points whose x and y add up to the same number lie on one diagonal. 11 + 15 and 15 + 11 are
    // both 26, so one highlight line passes through both.
    EXPECT_EQ(GetWindowPixel(grip, 15, 11), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The sum 28 is a shadow line, and 27, between the two, is plain face colour.
    EXPECT_EQ(GetWindowPixel(grip, 13, 15), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetWindowPixel(grip, 15, 13), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetWindowPixel(grip, 12, 15), GetSysColor(COLOR_BTNFACE));
    // The opposite corner has no ridges.
    EXPECT_EQ(GetWindowPixel(grip, 2, 2), GetSysColor(COLOR_BTNFACE));
}

} // namespace
