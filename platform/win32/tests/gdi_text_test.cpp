// gdi_text_test.cpp: font faces and metrics, text extents, and DrawText alignment, word
// wrap and DT_CALCRECT.
#include "WindowFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

// A negative `height` asks for a character height and a positive one for a cell height, both in
// pixels here. The caller owns the font and deletes it after selecting it out of its DC.
HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

class TextTest : public WindowTest {
protected:
    // Keeps one screen DC with the test font selected for the whole test, so that measurements
    // need no window.
    void SetUp() override
    {
        WindowTest::SetUp();
        screen = GetDC(nullptr);
        font = MakeFont("Tahoma", -11);
        old = SelectObject(screen, font);
    }
    void TearDown() override
    {
        // The font must be out of the DC before it is deleted, and the DC is released last.
        SelectObject(screen, old);
        DeleteObject(font);
        ReleaseDC(nullptr, screen);
        WindowTest::TearDown();
    }
    // Measures in whatever font `screen` holds at the moment, so a test that selects another must
    // put `font` back before it relies on this again. An '&' counts as an ordinary character here,
    // unlike in DrawText.
    int Width(const char* s)
    {
        SIZE size;
        GetTextExtentPoint32(screen, s, static_cast<int>(std::strlen(s)), &size);
        return size.cx;
    }
    HDC screen = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(TextTest, TheNamedFacesResolveToDejaVuSans)
{
    for (const char* face : {"Tahoma", "Arial", "MS Sans Serif", "MS Shell Dlg", "No Such Face"}) {
        SCOPED_TRACE(face);
        EXPECT_EQ(ResolvedFontFace(face), "DejaVu Sans");
    }
    EXPECT_EQ(ResolvedFontFace("Courier New"), "DejaVu Sans Mono");
    LOGFONT lf;
    // GetObject returns the number of bytes it stored, so this also checks that the whole LOGFONT
    // was filled.
    ASSERT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(ResolvedFontFace(lf.lfFaceName), "DejaVu Sans");
}

TEST_F(TextTest, MetricsFollowTheHeightRuleAndBoldMeasuresWider)
{
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(screen, &tm));
    // A negative height is the character height: the cell is taller by the internal leading.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_GT(tm.tmAveCharWidth, 0);

    // A positive height is the cell height.
    HFONT cell = MakeFont("Tahoma", 20);
    SelectObject(screen, cell);
    TEXTMETRIC tc;
    GetTextMetrics(screen, &tc);
    EXPECT_NEAR(tc.tmHeight, 20, 1);
    // Selecting the regular font again frees `cell` for deletion and makes the next width the
    // regular one that bold is compared with.
    SelectObject(screen, font);
    DeleteObject(cell);

    const char* text = "Worksheet Catalogue";
    int regular = Width(text);
    HFONT bold = MakeFont("Tahoma", -11, FW_BOLD);
    SelectObject(screen, bold);
    int wide = Width(text);
    SelectObject(screen, font);
    DeleteObject(bold);
    EXPECT_GT(wide, regular);
    EXPECT_EQ(Width(""), 0);
    // The widths add up only if characters advance by whole pixels and this pair is not kerned.
    EXPECT_EQ(Width("ab"), Width("a") + Width("b"));
}

TEST_F(TextTest, CalcRectWrapsAtSpacesAndGivesTheHeight)
{
    TEXTMETRIC tm;
    GetTextMetrics(screen, &tm);
    int line = tm.tmHeight;
    // Two words plus 2 pixels of slack is too narrow for a third word, so the four-word text must
    // break into exactly two lines.
    int twoWords = Width("alpha beta");
    struct Case {
        const char* name;
        const char* text;
        UINT format;
        int width;
        int lines;
    } cases[] = {
        {"one line fits", "alpha beta", DT_WORDBREAK, twoWords + 2, 1},
        {"wraps at spaces", "alpha beta alpha beta", DT_WORDBREAK, twoWords + 2, 2},
        {"a long word stays whole", "alphabetagammadelta x", DT_WORDBREAK, 10, 2},
        {"line breaks count", "a\nb\r\nc", 0, 100, 3},
        {"single line ignores breaks", "a\nb", DT_SINGLELINE, 100, 1},
        {"no word break: one line", "alpha beta alpha beta", 0, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectangle is only one pixel high and starts at y = 7, so the height has to come from
        // the text. It also separates the returned height, lines * line, from the bottom edge,
        // which is 7 more.
        RECT r{5, 7, 5 + c.width, 8};
        int h = DrawText(screen, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(h, c.lines * line);
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.bottom, 7 + c.lines * line);
    }
    RECT r{0, 0, 200, 1};
    DrawText(screen, "alpha", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, Width("alpha")); // the width shrinks to the text
    RECT amp{0, 0, 200, 1};
    DrawText(screen, "&Open", -1, &amp, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(amp.right, Width("Open")); // the prefix mark is not shown
    // `amp` still has the narrower width of "Open" from the call before, so this shows that
    // DT_CALCRECT can widen a single-line rectangle as well as shrink it.
    DrawText(screen, "&Open", -1, &amp, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(amp.right, Width("&Open"));
}

// The ink of a window's row band: first and last columns and rows that are not white.
struct Ink {
    // -1 means that no ink was found; otherwise all four edges are inclusive client coordinates.
    int left = -1, right = -1, top = -1, bottom = -1;
};
Ink FindInk(HWND w, int cx, int cy)
{
    Ink ink;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if (GetWindowPixel(w, x, y) != RGB(255, 255, 255)) {
                // Rows are scanned from the top, so the first hit fixes `top` and the latest one
                // is `bottom`. Columns start over on each row and need a true minimum and maximum.
                if (ink.left < 0 || x < ink.left)
                    ink.left = x;
                ink.right = std::max(ink.right, x);
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

TEST_F(TextTest, DrawTextAlignsAndVCenterNeedsSingleLine)
{
    const int cx = 120, cy = 60;
    struct Case {
        const char* name;
        UINT format;
        // 0 expects ink at the left edge and -2 at the right edge.
        int expectLeft;   // -1: centred (checked by margins)
        bool vcentred;
    } cases[] = {
        {"left", DT_LEFT | DT_SINGLELINE, 0, false},
        {"right", DT_RIGHT | DT_SINGLELINE, -2, false},
        {"centre", DT_CENTER | DT_SINGLELINE, -1, false},
        {"vcenter single line", DT_VCENTER | DT_SINGLELINE, 0, true},
        {"vcenter without single line does nothing", DT_VCENTER | DT_WORDBREAK, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = TopLevel(0, 0, cx, cy);
        test::PumpMessages();
        HDC dc = GetDC(w);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        RECT r{0, 0, cx, cy};
        DrawText(dc, "Wx", -1, &r, c.format);
        ReleaseDC(w, dc);
        Ink ink = FindInk(w, cx, cy);
        // Without this check a blank window would pass as left-aligned, because -1 also satisfies
        // the limit of 1 below.
        ASSERT_GE(ink.left, 0) << "nothing drawn";
        // The margins below allow for glyphs whose ink starts or ends a little inside their
        // measured width.
        int width = Width("Wx");
        if (c.expectLeft == 0)
            EXPECT_LE(ink.left, 1);
        else if (c.expectLeft == -2)
            EXPECT_GE(ink.right, cx - 3);
        else
            EXPECT_NEAR(ink.left, (cx - width) / 2, 2);
        if (c.vcentred)
            EXPECT_NEAR((ink.top + ink.bottom) / 2, cy / 2, 4);
        else
            EXPECT_LT(ink.top, 5);
        // HasFailure covers the whole test so far, so once one case has failed, the later ones are
        // saved as well. The window must still exist at this point.
        if (HasFailure())
            SaveWindowPng(w, std::string("failed-TextTest-") + c.name + ".png");
        DestroyWindow(w);
    }
}

TEST_F(TextTest, OpaqueTextFillsItsBackground)
{
    HWND w = TopLevel(0, 0, 60, 30);
    test::PumpMessages();
    HDC dc = GetDC(w);
    SelectObject(dc, font);
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 255));
    // No background mode is set because a new DC is OPAQUE. The cell starts at (2, 2), where the
    // letter has no ink, so that pixel shows the blue background and its left neighbour stays
    // white.
    TextOut(dc, 2, 2, "ii", 2);
    ReleaseDC(w, dc);
    EXPECT_EQ(GetWindowPixel(w, 2, 2), RGB(0, 0, 255)); // top-left of the text cell
    EXPECT_EQ(GetWindowPixel(w, 1, 2), RGB(255, 255, 255));
    DestroyWindow(w);
}

// What the process writes on its standard error while `run` runs (the text layout's warnings
// go there).
std::string StandardErrorOf(const std::function<void()>& run)
{
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/vt-stderr-XXXXXX";
    const int file = ::mkstemp(path);
    // Returns text rather than an empty string, so a caller expecting no warnings fails instead of
    // passing with nothing captured. `run` is not called in this case.
    if (file < 0)
        return "cannot capture standard error";
    ::unlink(path);
    // Flushed before and after the redirection, so that earlier output does not end up in the file
    // and output from `run` does not miss it.
    std::fflush(stderr);
    // Keeps the real standard error so it can be put back. `run` must return normally, since an
    // exception would skip the restoring.
    const int saved = ::dup(2);
    ::dup2(file, 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Descriptor 2 shared its file offset with `file`, so the offset stands at the end of what was
    // written and must go back to the start before reading.
    std::string text;
    char buf[4096];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    ::close(file);
    return text;
}

// Text that is not well-formed UTF-8 (a reply from another program, a damaged file) is
// measured and drawn without ever reaching the text layout as such: each byte that starts no
// well-formed sequence is drawn as its Latin-1 character, and measures as that character.
TEST_F(TextTest, BytesThatAreNotUtf8AreDrawnAsLatin1)
{
    struct Case {
        const char* name;
        // A std::string, since one case holds a NUL and needs an explicit length; for the same
        // reason the calls below pass byte counts instead of -1.
        std::string bytes;
        // A Latin-1 byte becomes a two-byte sequence: 0xFF turns into C3 BF. A bad sequence is
        // replaced byte by byte, so the three bytes E0 80 AF measure as three characters. NUL is
        // the exception and becomes U+FFFD, EF BF BD.
        std::string drawnAs; // well-formed UTF-8
    } cases[] = {
        {"lone continuation byte", "a\x80z", "a\xC2\x80z"},
        {"lead byte at the end", "a\xC3", "a\xC3\x83"},
        {"byte never in UTF-8", "a\xFFz", "a\xC3\xBFz"},
        {"overlong two bytes", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"overlong four bytes", "\xF0\x80\x80\xAF", "\xC3\xB0\xC2\x80\xC2\x80\xC2\xAF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"five-byte form", "\xF8\x88\x80\x80\x80", "\xC3\xB8\xC2\x88\xC2\x80\xC2\x80\xC2\x80"},
        {"a NUL inside", std::string("a\0z", 3), "a\xEF\xBF\xBDz"},
        {"well-formed, kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    HWND w = TopLevel(0, 0, 200, 40);
    test::PumpMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SIZE bad{}, good{};
        // Measuring, TextOut and DrawText all run inside the capture, so a warning from any of
        // them fails the case.
        const std::string warnings = StandardErrorOf([&] {
            GetTextExtentPoint32(screen, c.bytes.data(), static_cast<int>(c.bytes.size()), &bad);
            HDC dc = GetDC(w);
            SelectObject(dc, font);
            TextOut(dc, 2, 2, c.bytes.data(), static_cast<int>(c.bytes.size()));
            RECT r{0, 0, 200, 40};
            DrawText(dc, c.bytes.data(), static_cast<int>(c.bytes.size()), &r, DT_LEFT | DT_SINGLELINE);
            ReleaseDC(w, dc);
        });
        EXPECT_EQ(warnings, "");
        // The well-formed equivalent is measured with the same DC and font, so equal widths mean
        // the bytes were laid out as those characters. What was drawn is not compared.
        GetTextExtentPoint32(screen, c.drawnAs.data(), static_cast<int>(c.drawnAs.size()), &good);
        EXPECT_EQ(bad.cx, good.cx);
    }
    DestroyWindow(w);
}

} // namespace
