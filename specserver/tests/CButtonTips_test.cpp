// CButtonTips_test.cpp: the icon button: owner-drawn once it has its window, the flat look
// following the mouse, the frame, icon and text of each state (a PNG of them), the icon pair
// rules and the tooltip made by the first drawing.
#include "specserver/CButtonTips.h"

#include "ControlFixture.h"

#include "platform/win32/sysparams.h"

#include <memory>
#include <vector>

using vt::specserver::testing::ControlTest;
using vt::specserver::testing::Msg;
using vt::specserver::testing::PngFolder;

namespace {

// Around a centred 32-pixel icon this leaves (56 - 32) / 2 = 12 pixels left and right and (44 -
// 32) / 2 = 6 above and below, so the frame never touches the sampled square.
constexpr int kW = 56, kH = 44;

class ButtonTipsTest : public ControlTest {
protected:
    // Places buttons side by side in one row so that several can be compared in one window: index
    // 1 starts at x = 8 + 64 = 72 and has control id 301. The checks are EXPECT because
    // googletest's ASSERT macros cannot be used in a function that returns a value.
    std::unique_ptr<CButtonTips> Make(int index, UINT in, UINT out, BOOL flat, const char* text = "")
    {
        auto b = std::make_unique<CButtonTips>();
        const int x = 8 + index * (kW + 8);
        EXPECT_TRUE(b->Create(text, WS_VISIBLE | BS_PUSHBUTTON, CRect(x, 8, x + kW, 8 + kH), &parent, 300 + index));
        EXPECT_TRUE(b->SetIcon(module, in, out, 32, 32));
        b->SetFlat(flat);
        return b;
    }
    // The colours of the icon's square of a button drawn without text (centred).
    std::vector<COLORREF> IconPixels(const CButtonTips& b)
    {
        // Pixels are read from the parent's window, so the button's screen rectangle is first
        // turned into parent client coordinates. They are stored row by row, which lets two
        // buttons in different columns be compared with a plain vector equality.
        std::vector<COLORREF> out;
        CRect r;
        b.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                out.push_back(vt::win32::GetWindowPixel(parent.m_hWnd, r.left + (kW - 32) / 2 + x, r.top + (kH - 32) / 2 + y));
        return out;
    }
    // Here x and y count from the button's own top left corner, so (0, 0) and (kW - 1, kH - 1) are
    // its outermost frame pixels.
    COLORREF Pixel(const CButtonTips& b, int x, int y)
    {
        CRect r;
        b.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return vt::win32::GetWindowPixel(parent.m_hWnd, r.left + x, r.top + y);
    }
    // Each channel may differ by at most 23, which allows for blended icon edges: against a red
    // value of 220, 243 still counts and 244 does not.
    static int CountNear(const std::vector<COLORREF>& pixels, COLORREF c)
    {
        int n = 0;
        for (COLORREF p : pixels)
            n += std::abs(GetRValue(p) - GetRValue(c)) < 24 && std::abs(GetGValue(p) - GetGValue(c)) < 24 &&
                 std::abs(GetBValue(p) - GetBValue(c)) < 24;
        return n;
    }
};

TEST_F(ButtonTipsTest, TurnsOwnerDrawnWhenCreatedOrSubclassedKeepingItsOtherStyleBits)
{
    CButtonTips created;
    // BS_DEFPUSHBUTTON lies inside BS_TYPEMASK and must give way to BS_OWNERDRAW, while BS_NOTIFY
    // lies outside the mask and must survive the change.
    ASSERT_TRUE(created.Create("", WS_VISIBLE | BS_DEFPUSHBUTTON | BS_NOTIFY, CRect(0, 0, 40, 30), &parent, 1));
    EXPECT_EQ(created.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_NE(created.GetStyle() & BS_NOTIFY, 0u);

    // A button made by the bare API and attached afterwards gets its window by the other route,
    // which must switch the style as well.
    HWND plain = ::CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 50, 0, 40, 30, parent.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(2)), nullptr, nullptr);
    CButtonTips subclassed;
    ASSERT_TRUE(subclassed.SubclassDlgItem(2, &parent));
    EXPECT_EQ(subclassed.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    ASSERT_NE(plain, nullptr);

    CButtonTips kept;
    // Has to be set before Create, since the style is changed as the button gets its window.
    kept.keepLook = TRUE;
    ASSERT_TRUE(kept.Create("", WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 0, 140, 30), &parent, 3));
    EXPECT_EQ(kept.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    EXPECT_FALSE(kept.SetIcon(module, 109, 110, 32, 32)) << "keepLook ignores icon changes";
}

TEST_F(ButtonTipsTest, LoadsAnIconPairOnceAndTakesTheInIconWhenNoOutIconIsGiven)
{
    CButtonTips b;
    ASSERT_TRUE(b.Create("", WS_VISIBLE, CRect(0, 0, kW, kH), &parent, 1));
    EXPECT_TRUE(b.SetIcon(module, 110, 109, 32, 32));
    // LoadIcon returns the same shared handle for the same resource, so comparing handles proves
    // which icon was loaded.
    EXPECT_EQ(b.iconIn, ::LoadIcon(module, MAKEINTRESOURCE(110)));
    EXPECT_EQ(b.iconOut, ::LoadIcon(module, MAKEINTRESOURCE(109)));
    // FALSE means that nothing changed, not only that a load failed.
    EXPECT_FALSE(b.SetIcon(module, 110, 109, 32, 32)) << "the same pair again";
    // An out id of 0 makes the in icon serve for both states, hence the equal handles below.
    EXPECT_TRUE(b.SetIcon(module, 8005, 0, 32, 32));
    EXPECT_EQ(b.iconIn, b.iconOut);
    // A failed load must leave the former pair in place, so idIn is still 8005 afterwards.
    EXPECT_FALSE(b.SetIcon(module, 9999, 0, 32, 32)) << "an icon the module lacks";
    EXPECT_EQ(b.idIn, 8005u);
}

TEST_F(ButtonTipsTest, AFlatButtonHoldsTheMouseWhileThePointerIsOverIt)
{
    auto b = Make(0, 110, 109, TRUE);
    vt::win32::test::PumpMessages();
    vt::win32::test::MouseInput(b->m_hWnd, WM_MOUSEMOVE, 10, 10);
    vt::win32::test::PumpMessages();
    EXPECT_TRUE(b->mouseOver);
    EXPECT_EQ(::GetCapture(), b->m_hWnd);
    // Outside with the left button held: the look goes, the capture stays.
    vt::win32::test::MouseInput(b->m_hWnd, WM_MOUSEMOVE, kW + 30, 10, MK_LBUTTON);
    vt::win32::test::PumpMessages();
    EXPECT_FALSE(b->mouseOver);
    EXPECT_EQ(::GetCapture(), b->m_hWnd);
    // The same point without the left button: now the capture is given up, so other windows get
    // the mouse again.
    vt::win32::test::MouseInput(b->m_hWnd, WM_MOUSEMOVE, kW + 30, 10);
    vt::win32::test::PumpMessages();
    EXPECT_EQ(::GetCapture(), nullptr);

    auto raised = Make(1, 110, 109, FALSE);
    vt::win32::test::MouseInput(raised->m_hWnd, WM_MOUSEMOVE, 10, 10);
    vt::win32::test::PumpMessages();
    EXPECT_FALSE(raised->mouseOver) << "a raised button does not track the mouse";
    EXPECT_EQ(::GetCapture(), nullptr);
    // alwaysTrack gives a button that is not flat the same mouse tracking.
    raised->alwaysTrack = TRUE;
    vt::win32::test::MouseInput(raised->m_hWnd, WM_MOUSEMOVE, 11, 10);
    vt::win32::test::PumpMessages();
    EXPECT_TRUE(raised->mouseOver);
    ::ReleaseCapture();

    // Set by hand so that only the focus change can clear it; b must gain the focus first, or
    // moving it to raised would take nothing from b.
    b->mouseOver = TRUE;
    b->SetFocus();
    raised->SetFocus();
    EXPECT_FALSE(b->mouseOver) << "losing the focus takes the flat look away";
}

TEST_F(ButtonTipsTest, DrawsEachStateOfAFlatButton)
{
    auto normal = Make(0, 110, 109, TRUE);
    auto hover = Make(1, 110, 109, TRUE);
    auto pressed = Make(2, 110, 109, TRUE);
    auto disabled = Make(3, 110, 109, TRUE);
    auto raised = Make(4, 110, 109, FALSE);
    auto withText = std::make_unique<CButtonTips>();
    // Spans two columns, from x = 8 to 128, in a second row at y = 60, clear of the first row,
    // which ends at 52. It appears in the picture only; no pixel of it is checked.
    ASSERT_TRUE(withText->Create("Add", WS_VISIBLE, CRect(8, 60, 8 + 2 * kW + 8, 60 + kH), &parent, 320));
    withText->SetIcon(module, 8004, 8003, 32, 32);
    disabled->EnableWindow(FALSE);
    // BM_SETSTATE gives the pressed look without mouse input, leaving the pointer and the capture
    // free for the hover button.
    pressed->SendMessage(BM_SETSTATE, TRUE);
    // Paints every button at rest or in its set state before the mouse move, and the second pump
    // then delivers the move and the repaint it causes.
    vt::win32::test::PumpMessages();
    vt::win32::test::MouseInput(hover->m_hWnd, WM_MOUSEMOVE, 20, 20);
    vt::win32::test::PumpMessages();
    ASSERT_TRUE(hover->mouseOver);
    ASSERT_TRUE(vt::win32::SaveWindowPng(parent.m_hWnd, PngFolder() + "/specserver-flat-buttons.png"));

    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = ::GetSysColor(COLOR_BTNSHADOW), red = RGB(220, 60, 40), grey = RGB(150, 150, 150);
    // Frames: none when flat and at rest, a thin raised edge under the mouse, a sunken one when
    // pressed, the full raised border when not flat.
    EXPECT_EQ(Pixel(*normal, 0, 0), face);
    EXPECT_EQ(Pixel(*hover, 0, 0), light);
    // Rectangles exclude their right and bottom edges, so the last pixel is (55, 43). Light at the
    // top left with shadow here reads as raised; the pressed button has the two swapped.
    EXPECT_EQ(Pixel(*hover, kW - 1, kH - 1), shadow);
    EXPECT_EQ(Pixel(*pressed, 0, 0), shadow);
    EXPECT_EQ(Pixel(*pressed, kW - 1, kH - 1), light);
    EXPECT_EQ(Pixel(*raised, 0, 0), light);
    EXPECT_EQ(Pixel(*raised, kW - 1, kH - 1), ::GetSysColor(COLOR_3DDKSHADOW));
    // Icons: the "in" icon (red) under the mouse and pressed, the "out" icon (grey) at rest,
    // the embossed shape when disabled.
    EXPECT_GT(CountNear(IconPixels(*hover), red), 100);
    EXPECT_GT(CountNear(IconPixels(*pressed), red), 100);
    EXPECT_EQ(CountNear(IconPixels(*normal), red), 0);
    EXPECT_GT(CountNear(IconPixels(*normal), grey), 100);
    // No red alone would also fit the resting icon, so the next two checks require a different
    // picture drawn in the shadow colour.
    EXPECT_EQ(CountNear(IconPixels(*disabled), red), 0);
    EXPECT_NE(IconPixels(*disabled), IconPixels(*normal));
    EXPECT_GT(CountNear(IconPixels(*disabled), shadow), 100);
    // The pressed icon sits one pixel down and right of the resting one.
    EXPECT_NE(IconPixels(*pressed), IconPixels(*hover));
}

TEST_F(ButtonTipsTest, OneIconShowsInEveryState)
{
    // With the same id for both states the hover may change only the frame, which lies outside the
    // compared square.
    auto rest = Make(0, 8006, 8006, TRUE);
    auto over = Make(1, 8006, 8006, TRUE);
    vt::win32::test::PumpMessages();
    vt::win32::test::MouseInput(over->m_hWnd, WM_MOUSEMOVE, 20, 20);
    vt::win32::test::PumpMessages();
    ASSERT_TRUE(over->mouseOver);
    EXPECT_EQ(rest->iconIn, rest->iconOut);
    EXPECT_EQ(IconPixels(*rest), IconPixels(*over));
}

TEST_F(ButtonTipsTest, TheFirstDrawingMakesTheTooltipWhenThereIsAText)
{
    CButtonTips silent;
    ASSERT_TRUE(silent.Create("", WS_VISIBLE, CRect(0, 0, kW, kH), &parent, 1));
    CButtonTips talking;
    // The text must be there before the first drawing, because that is when the tooltip is made.
    talking.tipText = "Edit this spec file.";
    ASSERT_TRUE(talking.Create("", WS_VISIBLE, CRect(kW + 8, 0, 2 * kW + 8, kH), &parent, 2));
    // Create leaves the painting to the message loop, so there is no tooltip until the pump below.
    EXPECT_EQ(talking.tip, nullptr);
    vt::win32::test::PumpMessages();
    EXPECT_EQ(silent.tip, nullptr);
    ASSERT_NE(talking.tip, nullptr);
    EXPECT_EQ(talking.tip->GetToolCount(), 1);
    // The tooltip learns of the mouse through PreTranslateMessage, so the move is handed to it
    // directly.
    MSG move = Msg(talking.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    talking.PreTranslateMessage(&move);
    EXPECT_EQ(vt::win32::ToolTipShownText(talking.tip->m_hWnd), "Edit this spec file.");
}

} // namespace
