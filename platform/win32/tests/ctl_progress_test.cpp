// ctl_progress_test.cpp: the progress bar: range, position and step with the previous values
// answered, stepping that wraps, and the filled part drawn.
#include "WindowFixture.h"

#include "platform/win32/controls.h"
#include "platform/win32/sysparams.h"

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// Each test gets a new parent, and Bar puts progress bars in it. Values are set and read through
// PBM_ messages, and drawing is checked by reading pixels after the queue is pumped.
class ProgressTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = TopLevel(50, 50, 300, 200);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        WindowTest::TearDown();
    }
    HWND Bar(DWORD style, int x, int y, int cx, int cy)
    {
        return CreateWindowEx(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(3)), nullptr, nullptr);
    }
    HWND parent = nullptr;
};

TEST_F(ProgressTest, SettersAnswerThePreviousValueAndKeepThePositionInRange)
{
    HWND bar = Bar(0, 10, 10, 200, 16);
    PBRANGE range;
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    // The cases run on one bar in order, and each starts from the position, step and range the one
    // before it left.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // Setters answer the value before the change, so setting 150 after 0 answers 0, and the
        // position then reads 100, the end of the range.
        LRESULT answer;
        int pos; // afterwards
    } cases[] = {
        {"set", PBM_SETPOS, 50, 0, 0, 50},
        {"delta", PBM_DELTAPOS, 20, 0, 50, 70},
        {"delta below the start", PBM_DELTAPOS, static_cast<WPARAM>(-100), 0, 70, 0},
        {"past the end", PBM_SETPOS, 150, 0, 0, 100},
        {"below the start", PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
        {"the step starts at 10", PBM_GETSTEP, 0, 0, 10, 0},
        {"step 30", PBM_SETSTEP, 30, 0, 10, 0},
        {"step", PBM_STEPIT, 0, 0, 0, 30},
        {"step", PBM_STEPIT, 0, 0, 30, 60},
        {"step", PBM_STEPIT, 0, 0, 60, 90},
        {"step past the end wraps round", PBM_STEPIT, 0, 0, 90, 20},
        {"step backwards", PBM_SETSTEP, static_cast<WPARAM>(-30), 0, 30, 20},
        {"step before the start wraps round from the end", PBM_STEPIT, 0, 0, 20, 90},
        {"32-bit range answers the old 16-bit pair and pulls the position in", PBM_SETRANGE32, 10, 20,
         static_cast<LRESULT>(MAKELONG(0, 100)), 20},
        {"low end", PBM_GETRANGE, TRUE, 0, 10, 20},
        {"high end", PBM_GETRANGE, FALSE, 0, 20, 20},
        {"16-bit range", PBM_SETRANGE, 0, MAKELPARAM(0, 200), static_cast<LRESULT>(MAKELONG(10, 20)), 20},
        {"marquee changes nothing", PBM_SETMARQUEE, TRUE, 30, TRUE, 20},
        {"the position", PBM_GETPOS, 0, 0, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessage(bar, c.message, c.wParam, c.lParam), c.answer);
        // Stepping wraps by the length of the range, where setting stops at its ends. From 90 a
        // step of 30 makes 120, less 100 is 20; from 20 a step of -30 makes -10, plus 100 is 90.
        // The range 10 to 20 then pulls 90 in to 20.
        EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), c.pos);
    }
}

TEST_F(ProgressTest, DrawsTheFilledPart)
{
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
    // 104 x 16: a 100 x 12 inside; position 50 of 100 fills 50 pixels.
    HWND smooth = Bar(PBS_SMOOTH, 10, 10, 104, 16);
    HWND blocks = Bar(0, 10, 40, 104, 16);
    HWND vertical = Bar(PBS_SMOOTH | PBS_VERTICAL, 150, 10, 16, 104);
    SendMessage(smooth, PBM_SETPOS, 50, 0);
    SendMessage(blocks, PBM_SETPOS, 50, 0);
    // A quarter of the 100 inner pixels is filled from the bottom, rows 77 to 101, so row 95 is
    // filled and row 20 is empty.
    SendMessage(vertical, PBM_SETPOS, 25, 0);
    // The bars are painted while the queue is pumped, so this must come before any pixel is read.
    test::PumpMessages();
    struct Case {
        const char* name;
        HWND bar;
        // The inside begins two pixels in, so a fill of 50 pixels covers columns 2 to 51, and 51
        // is the last filled one.
        int x, y;
        COLORREF colour;
    } cases[] = {
        {"smooth, filled", smooth, 20, 8, fill},
        {"smooth, last filled pixel", smooth, 51, 8, fill},
        {"smooth, empty", smooth, 53, 8, face},
        {"blocks, the first", blocks, 3, 8, fill},
        {"blocks, a gap between two", blocks, 11, 8, face},
        {"blocks, past the position", blocks, 60, 8, face},
        {"vertical fills from the bottom", vertical, 8, 95, fill},
        {"vertical, empty at the top", vertical, 8, 20, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetWindowPixel(c.bar, c.x, c.y), c.colour);
    }
}

} // namespace
