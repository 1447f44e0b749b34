// CHtmlView_test.cpp: the HTML view on a help page written as the help dialog writes it (a
// coloured box, text and a picture, checked by pixels and saved as a PNG), link clicks
// through the before-navigate hook, error pages with masked credentials, bounded style-sheet
// imports, scrolling, and http pages from the local test server, a newer navigation dropping
// an older pending one.
#include "platform/html/CHtmlView.h"

#include "platform/inet/testserver/HttpTestServer.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/display.h"
#include "testing/Guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using vt::win32::GetWindowPixel;
using namespace vt::win32::test;

// A wait for a document: the guard of Guard.h, in milliseconds.
const DWORD kGuardMs = static_cast<DWORD>(vt::testing::GuardSeconds()) * 1000;

// A view that cancels "APP:" links and records its notices.
class View : public CHtmlView {
public:
    void OnBeforeNavigate2(LPCTSTR url, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL* cancel) override
    {
        notices.push_back(std::string("before ") + url);
        if (std::string(url).rfind("APP:", 0) == 0)
            *cancel = TRUE;
    }
    void OnNavigateComplete2(LPCTSTR url) override { notices.push_back(std::string("complete ") + url); }
    void OnDocumentComplete(LPCTSTR url) override { notices.push_back(std::string("document ") + url); }
    void PostNcDestroy() override {} // owned by the test
    std::vector<std::string> notices;
};

// A 24-bit BMP of w x h pixels of one colour.
std::string Bmp(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    const int row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    std::string s(static_cast<size_t>(size), '\0');
    auto put = [&](int at, int v, int n) {
        for (int i = 0; i < n; ++i)
            s[static_cast<size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(54 + y * row + x * 3);
            s[at] = static_cast<char>(b);
            s[at + 1] = static_cast<char>(g);
            s[at + 2] = static_cast<char>(r);
        }
    return s;
}

class CHtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::path(::testing::TempDir()) / ("html-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = "VtHtmlHost";
        ::RegisterClass(&wc);
        host = ::CreateWindowEx(0, "VtHtmlHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        view = new View;
        RECT r = {0, 0, 400, 300};
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(host), 5002));
    }
    void TearDown() override
    {
        delete view;
        ::DestroyWindow(host);
        PumpMessages();
        CWnd::DeleteTempMap();
        std::filesystem::remove_all(dir);
        EXPECT_EQ(vt::win32::WindowCount(), 0u);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // The page as the help dialog writes it: a fragment wrapped into a temporary page.
    std::string HelpPage(const std::string& name, const std::string& fragment)
    {
        return Write(name, "<html>\n<head>\n</head>\n<body>\n" + fragment + "\n</body>\n</html>\n");
    }
    void Save(const std::string& name)
    {
        const char* keep = std::getenv("VT_KEEP_PNG");
        const std::string folder = keep && *keep ? keep : ::testing::TempDir();
        vt::win32::SaveWindowPng(host, folder + "/" + name + ".png");
    }
    // Pixels of the view in a rectangle that have the colour.
    int Count(int x0, int y0, int x1, int y1, COLORREF c)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += GetWindowPixel(view->m_hWnd, x, y) == c;
        return n;
    }
    void Click(int x, int y)
    {
        MouseInput(view->m_hWnd, WM_LBUTTONDOWN, x, y);
        MouseInput(view->m_hWnd, WM_LBUTTONUP, x, y);
        PumpMessages();
    }
    std::filesystem::path dir;
    HWND host = nullptr;
    View* view = nullptr;
};

TEST_F(CHtmlViewTest, AHelpPageShowsTextABoxAndThePicture)
{
    Write("pic.bmp", Bmp(30, 20, 0, 0, 255));
    const std::string page = HelpPage("QrvLumo1A.tmp",
        "<div style=\"background-color:#ff0000;width:60px;height:30px\"></div>"
        "<p>Help text for the property</p><img src=\"pic.bmp\">");
    view->Navigate2(page.c_str());
    EXPECT_TRUE(view->GetNavigationLog().size() == 1) << "a file page loads at the next pump, not at once";
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    EXPECT_EQ(view->notices, (std::vector<std::string>{"before " + page, "complete " + page, "document " + page}));
    EXPECT_STREQ(view->GetLocationURL(), page.c_str());
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    PumpMessages();
    Save("html-help-page");
    EXPECT_EQ(GetWindowPixel(view->m_hWnd, 30, 20), RGB(255, 0, 0)) << "the box (body margin 8)";
    EXPECT_GT(Count(0, 40, 300, 120, RGB(0, 0, 255)), 300) << "the picture";
    EXPECT_GT(Count(0, 40, 300, 120, RGB(0, 0, 0)), 20) << "text";
}

TEST_F(CHtmlViewTest, LinksGoThroughTheHook)
{
    const std::string second = HelpPage("second.htm", "<p>Second page</p>");
    const std::string page = HelpPage("first.tmp",
        "<p><a href=\"APP:Open 12\">APPLINKXXXXXXXXXXXXX</a></p><p><a href=\"second.htm\">NEXTLINKXXXXXXXXXXXX</a></p>");
    view->Navigate2(page.c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    view->notices.clear();
    // The first paragraph's link sits at the top (margins 8 and 16).
    Click(20, 30);
    EXPECT_EQ(view->notices, (std::vector<std::string>{"before APP:Open 12"}));
    EXPECT_STREQ(view->GetLocationURL(), page.c_str()) << "the page stays";
    Click(20, 30 + 37); // a file page: shown while the click's messages are pumped
    EXPECT_EQ(view->GetLocationURL(), std::filesystem::path(second).string());
}

TEST_F(CHtmlViewTest, FailuresShowAnErrorPageWithoutSecrets)
{
    const std::string missing = (dir / "missing.htm").string() + "?user=a&password=hunter2";
    view->Navigate2(missing.c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    for (const std::string& line : view->GetNavigationLog())
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_NE(view->GetNavigationLog().back().find("password=***"), std::string::npos);
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    PumpMessages();
    EXPECT_GT(Count(0, 0, 400, 60, RGB(0, 0, 0)), 20) << "the error page's heading";
    view->Navigate2("gopher://x");
    bool unsupported = false;
    for (const std::string& line : view->GetNavigationLog())
        unsupported = unsupported || line.find("not supported") != std::string::npos;
    EXPECT_TRUE(unsupported);
}

TEST_F(CHtmlViewTest, ImportsAreBoundedAndNeverRepeated)
{
    // a imports b, b imports c ... f: depth 5 is refused; a imports itself: refused.
    const char* names = "abcdef";
    for (int i = 0; i < 6; ++i) {
        std::string css = "@import \"" + std::string(1, names[i < 5 ? i + 1 : 0]) + ".css\";\n";
        if (i == 0)
            css += "@import \"a.css\";\n";
        css += "p { background-color: #00ff00; }\n";
        Write(std::string(1, names[i]) + ".css", css);
    }
    const std::string page = Write("imports.htm",
                                   "<html><head><link rel=\"stylesheet\" href=\"a.css\"></head><body><p>x</p></body></html>");
    view->Navigate2(page.c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    int refused = 0;
    for (const std::string& line : view->GetNavigationLog())
        refused += line.rfind("refused", 0) == 0;
    EXPECT_GE(refused, 1);
    bool deep = false, twice = false;
    for (const std::string& line : view->GetNavigationLog()) {
        deep = deep || line.find("too deep") != std::string::npos;
        twice = twice || line.find("twice") != std::string::npos;
    }
    EXPECT_TRUE(deep);
    EXPECT_TRUE(twice);
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    PumpMessages();
    EXPECT_GT(Count(0, 0, 100, 60, RGB(0, 255, 0)), 5) << "the sheets that were imported apply";
}

TEST_F(CHtmlViewTest, ScrollsByWheelAndKeys)
{
    std::string body;
    for (int i = 0; i < 80; ++i)
        body += "<p>Paragraph " + std::to_string(i) + "</p>";
    view->Navigate2(HelpPage("long.htm", body).c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    ASSERT_GT(view->GetDocumentHeight(), 1000);
    ::SetFocus(view->m_hWnd);
    WheelInput(view->m_hWnd, -120, 100, 100);
    PumpMessages();
    EXPECT_EQ(view->GetScrollOffset(), 60);
    KeyInput(VK_END, true);
    KeyInput(VK_END, false);
    PumpMessages();
    EXPECT_EQ(view->GetScrollOffset(), view->GetDocumentHeight() - 300);
    KeyInput(VK_HOME, true);
    KeyInput(VK_HOME, false);
    PumpMessages();
    EXPECT_EQ(view->GetScrollOffset(), 0);
    Click(395, 250); // the bar's track below the thumb: a page down
    EXPECT_GT(view->GetScrollOffset(), 200);
}

TEST_F(CHtmlViewTest, WebPagesLoadOnAWorkerAndANewerNavigationWins)
{
    vt::inet_testing::HttpTestServer server;
    ASSERT_TRUE(server.started());
    const std::string hello = server.Url("/hello");
    view->Navigate2(hello.c_str());
    EXPECT_EQ(view->GetNavigationLog().size(), 1u) << "Navigate2 returns at once";
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    EXPECT_EQ(std::string(view->GetLocationURL()), hello);
    // A stalled page, then a file page: only the file page is shown.
    const std::string file = HelpPage("after.htm", "<p>after</p>");
    const std::string stall = server.Url("/stall");
    view->Navigate2(stall.c_str());
    const int stalled = view->GetNavigation();
    view->Navigate2(file.c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    EXPECT_EQ(std::string(view->GetLocationURL()), file);
    EXPECT_FALSE(view->WaitForDocument(stalled, 5000)) << "the older navigation never completes";
    for (const std::string& line : view->GetNavigationLog())
        EXPECT_NE(line, "complete " + stall);
}

// A wait is for the document of one navigation: it counts a document that completed before
// the wait began, and a navigation that a newer one replaced is not waited for (it can never
// complete), so the wait returns without pumping a message.
TEST_F(CHtmlViewTest, AWaitIsForTheDocumentOfOneNavigation)
{
    const std::string first = HelpPage("first.htm", "<p>first</p>");
    const std::string second = HelpPage("second.htm", "<p>second</p>");
    EXPECT_EQ(view->GetNavigation(), 0);
    EXPECT_FALSE(view->WaitForDocument(0, 5000)) << "no navigation yet";

    view->Navigate2(first.c_str());
    const int one = view->GetNavigation();
    EXPECT_EQ(one, 1);
    PumpMessages(); // a file page completes at the next pump, before any wait
    ASSERT_EQ(view->GetNavigationLog().back(), "document " + first);
    EXPECT_TRUE(view->WaitForDocument(one, kGuardMs)) << "a document that completed before the wait counts";
    EXPECT_TRUE(view->WaitForDocument(one, 0));

    view->Navigate2("about:blank"); // shown within Navigate2
    const int blank = view->GetNavigation();
    EXPECT_EQ(blank, one + 1);
    EXPECT_TRUE(view->WaitForDocument(blank, 0));

    view->Navigate2("APP:Open 1");
    EXPECT_EQ(view->GetNavigation(), blank) << "a cancelled navigation takes no number";

    view->Navigate2(first.c_str());
    const int replaced = view->GetNavigation();
    view->Navigate2(second.c_str());
    const int latest = view->GetNavigation();
    EXPECT_EQ(latest, replaced + 1);
    const size_t logged = view->GetNavigationLog().size();
    EXPECT_FALSE(view->WaitForDocument(replaced, 5000)) << "a replaced navigation never completes";
    EXPECT_EQ(view->GetNavigationLog().size(), logged) << "and is not waited for: no message was pumped";
    EXPECT_FALSE(view->WaitForDocument(latest + 1, 5000)) << "a navigation not started";
    EXPECT_EQ(view->GetNavigationLog().size(), logged);
    EXPECT_TRUE(view->WaitForDocument(latest, kGuardMs));
    EXPECT_STREQ(view->GetLocationURL(), second.c_str());
    EXPECT_TRUE(view->WaitForDocument(one, 0)) << "an earlier completed navigation stays completed";
    EXPECT_FALSE(view->WaitForDocument(replaced, 0));
}

// Boxes as a browser draws them: rounded corners, dashed, dotted and double borders, a
// background picture repeated, or placed once, and a box whose overflow is hidden.
TEST_F(CHtmlViewTest, RoundedCornersBorderStylesBackgroundsAndClipping)
{
    Write("tile.bmp", Bmp(10, 10, 0, 0, 255));
    const std::string page = HelpPage("shapes.htm",
        "<div style=\"position:absolute;left:10px;top:10px;width:60px;height:40px;background-color:#ff0000;"
        "border-radius:12px\"></div>"
        "<div style=\"position:absolute;left:90px;top:10px;width:100px;height:10px;border:4px dashed #00ff00\"></div>"
        "<div style=\"position:absolute;left:90px;top:40px;width:100px;height:10px;border:6px double #00ff00\"></div>"
        "<div style=\"position:absolute;left:210px;top:10px;width:100px;height:10px;border:2px dotted #00ff00\"></div>"
        "<div style=\"position:absolute;left:10px;top:80px;width:100px;height:50px;"
        "background-image:url(tile.bmp)\"></div>"
        "<div style=\"position:absolute;left:130px;top:80px;width:100px;height:50px;"
        "background-image:url(tile.bmp);background-repeat:no-repeat;background-position:20px 10px\"></div>"
        "<div style=\"position:absolute;left:250px;top:80px;width:100px;height:50px;"
        "background-image:url(tile.bmp);background-repeat:repeat-x;background-position:0 30px\"></div>"
        "<div style=\"position:absolute;left:10px;top:150px;width:80px;height:20px;overflow:hidden\">"
        "<div style=\"height:100px;background-color:#ffff00\"></div></div>"
        "<div style=\"position:absolute;left:110px;top:150px;width:80px;height:20px\">"
        "<div style=\"height:100px;background-color:#ffff00\"></div></div>");
    view->Navigate2(page.c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    PumpMessages();
    Save("html-shapes");
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), yellow = RGB(255, 255, 0);
    const COLORREF white = RGB(255, 255, 255);
    struct Case {
        const char* name;
        int x, y;
        COLORREF colour;
    } cases[] = {
        {"rounded: the corner pixel is cut", 10, 10, white},
        {"rounded: inside the curve", 14, 14, red},
        {"rounded: the top edge's middle", 40, 10, red},
        {"rounded: the bottom-right corner is cut", 69, 49, white},
        {"dashed: a dash", 91, 11, green},
        {"dashed: the gap after it", 104, 11, white},
        {"double: outer line", 140, 41, green},
        {"double: the gap", 140, 43, white},
        {"double: inner line", 140, 45, green},
        {"dotted: a dot", 210, 10, green},
        {"dotted: the gap", 212, 10, white},
        {"repeat: the first tile", 15, 85, blue},
        {"repeat: the last tile", 105, 125, blue},
        {"no-repeat: left of the picture", 145, 95, white},
        {"no-repeat: the picture", 155, 95, blue},
        {"no-repeat: right of the picture", 165, 95, white},
        {"repeat-x: the band", 340, 115, blue},
        {"repeat-x: above the band", 340, 105, white},
        {"hidden overflow: inside", 20, 160, yellow},
        {"hidden overflow: below the box", 20, 180, white},
        {"visible overflow: below the box", 120, 180, yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetWindowPixel(view->m_hWnd, c.x, c.y), c.colour);
    }
    EXPECT_EQ(Count(10, 80, 110, 130, blue), 100 * 50) << "the repeated picture fills its box";
    EXPECT_EQ(Count(130, 80, 230, 130, blue), 10 * 10) << "placed once";
    EXPECT_EQ(Count(250, 80, 350, 130, blue), 100 * 10) << "repeated along x only";
}

// Lengths too large for an int (the parser hands them on as INT_MIN or INT_MAX) are painted
// clamped: no overflow under the sanitizers, and the page around them still shows.
TEST_F(CHtmlViewTest, HugeBorderWidthsAndRadiiAreClamped)
{
    const std::string page = HelpPage("huge.htm",
        "<div style=\"position:absolute;left:10px;top:10px;width:40px;height:20px;"
        "border:99999999999px solid #00ff00\"></div>"
        "<div style=\"position:absolute;left:10px;top:60px;width:40px;height:20px;"
        "border:-99999999999px solid #00ff00\"></div>"
        "<div style=\"position:absolute;left:10px;top:100px;width:40px;height:20px;background-color:#ff0000;"
        "border:3px solid #0000ff;border-radius:99999999999px\"></div>"
        "<div style=\"position:absolute;left:200px;top:10px;width:40px;height:20px;background-color:#ff0000\"></div>");
    view->Navigate2(page.c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    PumpMessages();
    EXPECT_EQ(GetWindowPixel(view->m_hWnd, 220, 20), RGB(255, 0, 0)) << "the page goes on being painted";
}

// A drag selects text (shown white on the highlight) and Ctrl+C copies it; a drag that
// starts on a link does not follow it; a click clears the selection.
TEST_F(CHtmlViewTest, DragSelectsTextAndCtrlCCopiesIt)
{
    const std::string page = HelpPage("select.htm", "<p>Alpha Beta <a href=\"APP:x\">Gamma</a></p><p>Second line</p>");
    view->Navigate2(page.c_str());
    ASSERT_TRUE(view->WaitForDocument(view->GetNavigation(), kGuardMs));
    view->notices.clear();
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    PumpMessages();
    const COLORREF highlight = RGB(0x33, 0x66, 0xCC);
    EXPECT_EQ(Count(0, 0, 300, 100, highlight), 0);
    // From just left of "Alpha" down into "Second".
    MouseInput(view->m_hWnd, WM_LBUTTONDOWN, 8, 30);
    MouseInput(view->m_hWnd, WM_MOUSEMOVE, 40, 50);
    MouseInput(view->m_hWnd, WM_MOUSEMOVE, 40, 67);
    MouseInput(view->m_hWnd, WM_LBUTTONUP, 40, 67);
    PumpMessages();
    Save("html-selection");
    EXPECT_GT(Count(0, 16, 300, 46, highlight), 200) << "the first line is highlighted";
    EXPECT_EQ(Count(0, 16, 300, 46, RGB(0, 0, 0)), 0) << "its text drawn again in white";
    EXPECT_GT(Count(0, 50, 300, 80, RGB(0, 0, 0)), 0) << "the unselected rest of the second line stays black";
    KeyInput(VK_CONTROL, true); // the key state changes at once: the keys are read while it is held
    KeyInput('C', true);
    PumpMessages();
    KeyInput('C', false);
    KeyInput(VK_CONTROL, false);
    PumpMessages();
    std::string copied;
    ASSERT_TRUE(::OpenClipboard(nullptr));
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
        copied = static_cast<const char*>(::GlobalLock(h));
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    EXPECT_EQ(copied.rfind("Alpha Beta Gamma\nS", 0), 0u) << copied;
    EXPECT_EQ(std::string("Alpha Beta Gamma\nSecond line").rfind(copied, 0), 0u) << copied;
    EXPECT_LT(copied.size(), std::string("Alpha Beta Gamma\nSecond line").size()) << copied;

    // A drag from the link to the next line selects; it is no click on the link.
    const int linkX = 8 + 100;
    MouseInput(view->m_hWnd, WM_LBUTTONDOWN, linkX, 30);
    MouseInput(view->m_hWnd, WM_MOUSEMOVE, 20, 67);
    MouseInput(view->m_hWnd, WM_LBUTTONUP, 20, 67);
    PumpMessages();
    EXPECT_TRUE(view->notices.empty()) << view->notices.front();
    Click(200, 200);
    EXPECT_EQ(Count(0, 0, 300, 100, highlight), 0) << "a click elsewhere clears it";
    EXPECT_STREQ(view->GetLocationURL(), page.c_str());
}

} // namespace
