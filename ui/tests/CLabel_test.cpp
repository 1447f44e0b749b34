// CLabel_test.cpp: the label's colours and font, text and background flashing on timer 1, the
// link that opens its target (or its own text) with the shell, and the link cursor.
#include "ui/CLabel.h"
#include "ui/tests/UiFixture.h"

#include "testing/UiScript.h"

namespace vt::ui::test {
namespace {

class Label : public UiTest {
protected:
    // The label is 200 by 30 pixels, and the tests' pixel and mouse positions are relative to it,
    // not to the host. SS_NOTIFY is set from the start because a static control without it gets no
    // clicks. A failed assertion leaves this helper only, not the test that called it.
    void MakeLabel(const char* text)
    {
        MakeHost(220, 60);
        RECT r = {10, 10, 210, 40};
        ASSERT_TRUE(label.Create(text, WS_CHILD | WS_VISIBLE | SS_NOTIFY, r, &host, 118));
        PumpMessages();
    }
    void TearDown() override
    {
        // The label is a child of the host, so it is destroyed before the base class tears down.
        // The test on the handle covers a label that was never created.
        if (label.m_hWnd)
            label.DestroyWindow();
        UiTest::TearDown();
    }
    COLORREF At(int x, int y) { return GetWindowPixel(label.m_hWnd, x, y); }
    CString Text()
    {
        CString t;
        label.GetWindowText(t);
        return t;
    }
    CLabel label;
};

TEST_F(Label, ColoursAndFontTakeEffectAndSettersChain)
{
    MakeLabel("Vellumtide on the web");
    label.SetTextColor(RGB(0, 0, 255)).SetBkColor(RGB(255, 255, 0)).SetFontUnderline(TRUE).SetFontBold(TRUE);
    label.SetFontName("A face name that is far longer than thirty-one characters");
    // lfFaceName has room for 32 characters, the closing zero included, which leaves 31 for the
    // name.
    EXPECT_EQ(strlen(label.m_logFont.lfFaceName), 31u) << "cut, never past the description";
    label.SetFontName("DejaVu Sans").SetFontSize(14);
    // A negative lfHeight asks for the height of the characters rather than of the whole cell, so
    // size 14 is stored as -14.
    EXPECT_EQ(label.m_logFont.lfHeight, -14);
    EXPECT_EQ(label.m_logFont.lfWeight, 700);
    label.Invalidate();
    PumpMessages();
    SavePng(label.m_hWnd, "clabel-link");
    // Close to the bottom right corner of the 200 by 30 label, away from the text.
    EXPECT_EQ(At(198, 27), RGB(255, 255, 0)) << "the background brush";
    // Only pixels of exactly the text colour count, so blended edges are left out and the test
    // asks for a minimum, not a fixed number.
    int blue = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            blue += At(x, y) == RGB(0, 0, 255);
    EXPECT_GT(blue, 20) << "text in the text colour";
}

TEST_F(Label, FlashingTextBlinksAndStoppingGivesTheTextBack)
{
    MakeLabel("Required");
    label.FlashText(TRUE);
    struct Step {
        const char* shown;
    } steps[] = {{""}, {"Required"}, {""}};
    // Each step is one 500 ms phase: blank at 500, shown at 1000, blank at 1500. Ending on a blank
    // phase means that stopping has to restore the text.
    for (const Step& s : steps) {
        AdvanceClock(500);
        PumpMessages();
        EXPECT_STREQ(Text(), s.shown);
    }
    label.FlashText(FALSE);
    EXPECT_STREQ(Text(), "Required");
    AdvanceClock(1000);
    PumpMessages();
    EXPECT_STREQ(Text(), "Required") << "the timer stopped";
}

TEST_F(Label, FlashingBackgroundAlternatesBrushesAndStopsOnTheMainOne)
{
    // With no text, the pixel at (5, 5) can only show the background.
    MakeLabel("");
    label.SetBkColor(RGB(255, 0, 0));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    label.FlashBackground(TRUE);
    label.Invalidate();
    PumpMessages();
    EXPECT_EQ(At(5, 5), face) << "off phase: the alternate brush";
    AdvanceClock(500);
    PumpMessages();
    EXPECT_EQ(At(5, 5), RGB(255, 0, 0));
    AdvanceClock(500);
    PumpMessages();
    EXPECT_EQ(At(5, 5), face);
    // Stopped while the alternate colour is showing, so the main colour has to be brought back by
    // the stop itself; the clock does not move here.
    label.FlashBackground(FALSE);
    PumpMessages();
    EXPECT_EQ(At(5, 5), RGB(255, 0, 0)) << "stopped: the main brush";
    EXPECT_EQ(label.m_flashMode, 0);
}

TEST_F(Label, ClickOpensTheTargetOrTheOwnTextAsOneArgument)
{
    MakeLabel("https://example.org/a b;$(x)");
    // An empty target falls back to the label's text. That text holds a space, a semicolon and a
    // dollar sign with brackets, which must arrive unsplit and unexpanded.
    struct Case {
        const char* target;
        const char* opened;
    } cases[] = {
        {"", "https://example.org/a b;$(x)"},
        {"http://vellumtide.example/", "http://vellumtide.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        vt::testing::UiScript script;
        // The expected target is given before the click that opens it, with a fresh script for
        // each case.
        script.shellOpen(c.opened);
        label.m_link = c.target;
        MouseInput(label.m_hWnd, WM_LBUTTONDOWN, 20, 10);
        MouseInput(label.m_hWnd, WM_LBUTTONUP, 20, 10);
        PumpMessages();
        AdvanceClock(1000); // the next press is no double click
    }
    label.SetLink(FALSE);
    EXPECT_FALSE(label.GetStyle() & SS_NOTIFY) << "no clicks without SS_NOTIFY";
}

TEST_F(Label, LinkCursorShowsOverTheLabel)
{
    MakeLabel("link");
    HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND);
    label.SetLinkCursor(hand);
    // WM_SETCURSOR carries the hit test code in the low word and the mouse message in the high
    // word. A true result says the label set the cursor itself.
    EXPECT_TRUE(label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), HTCLIENT | (WM_MOUSEMOVE << 16)));
    EXPECT_EQ(::GetCursor(), hand);
}

} // namespace
} // namespace vt::ui::test
