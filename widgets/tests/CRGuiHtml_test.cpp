// CRGuiHtml_test.cpp: the HTML widget's view over its rectangle (made on the first paint,
// 1 pixel inside the outline, following a resize), "app:" links, an empty URL, creation from
// a dialog placeholder, and the page still showing after the root repaints.
#include "widgets/CRGuiHtml.h"
#include "widgets/CRHtmlCtrl.h"

#include "widgets/tests/WidgetFixture.h"

#include <filesystem>
#include <fstream>

namespace vt::widgets::test {
namespace {

// Stands in for a page's host: a link that the control takes as an application command ends up in
// the shared log, where a test can compare its exact text.
class AppCtrl : public CRHtmlCtrl {
public:
    void OnAppLink(const char* text) override { Log().push_back(std::string("app ") + text); }
};

class Pane : public CRGuiHtml {
public:
    void CreateViewAs(CRHtmlCtrl* view) { m_view = view; }
};

class CRGuiHtmlTest : public WidgetTest {
protected:
    // The process id in the directory name keeps two test processes running at once from sharing a
    // page. The stream is a temporary, so the file is flushed and closed at the end of its
    // statement, before a test can navigate to it.
    void SetUp() override
    {
        WidgetTest::SetUp();
        dir = std::filesystem::path(::testing::TempDir()) / ("guihtml-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        page = (dir / "QrvLumo2B.tmp").string();
        std::ofstream(page) << "<html>\n<head>\n</head>\n<body>\n"
                               "<div style=\"background-color:#00ff00;width:50px;height:20px\"></div>"
                               "<p><a href=\"App:Show 7\">APPLINKXXXXXXXXX</a></p>\n</body>\n</html>\n";
    }
    // The base teardown runs first, so the page stays on disk until the fixture has finished with
    // its windows.
    void TearDown() override
    {
        WidgetTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Gives the view's rectangle in the root's client coordinates, the ones layout uses.
    // GetWindowRect answers in screen coordinates, so both corners are converted; without that the
    // result would depend on where the host window stands.
    RECT ViewRect(CRHtmlCtrl* view)
    {
        RECT r;
        ::GetWindowRect(view->m_hWnd, &r);
        POINT tl = {r.left, r.top}, br = {r.right, r.bottom};
        ::ScreenToClient(root->m_hWnd, &tl);
        ::ScreenToClient(root->m_hWnd, &br);
        return {tl.x, tl.y, br.x, br.y};
    }
    std::filesystem::path dir;
    std::string page;
};

class Filler : public TestField {
public:
    Filler() : TestField("top", 20, FALSE) {}
};

// Gives its first child a strip 20 pixels high and its second the remainder, so the HTML widget
// starts away from the root's origin. It needs two children. At 300 x 200 the second gets 300 x
// 180 at y 20, which puts the view at 1,21,299,199.
class Rest : public CRGuiCont {
public:
    void CalcSize(int cx, int cy) override
    {
        GetChild(0)->CalcSize(cx, 20);
        GetMem(0)->y = 0;
        GetChild(1)->CalcSize(cx, cy - 20);
        GetMem(1)->y = 20;
        m_cx = cx;
        m_cy = cy;
    }
};

TEST_F(CRGuiHtmlTest, TheViewFollowsTheWidgetAndShowsThePage)
{
    Rest* rest = new Rest;
    rest->Add(new Filler);
    CRGuiHtml* html = new CRGuiHtml;
    rest->Add(html);
    root->Add(rest);
    html->SetUrl(page.c_str()); // before the view exists: kept
    EXPECT_EQ(html->m_view, nullptr);
    Layout();
    ASSERT_NE(html->m_view, nullptr) << "made on the first paint";
    EXPECT_EQ(::GetDlgCtrlID(html->m_view->m_hWnd), RGUI_HTML_CONTROL_ID);
    ASSERT_TRUE(html->m_view->WaitForDocument(html->m_view->GetNavigation(), 5000)); // a file page loads at the next pump
    EXPECT_STREQ(html->m_view->GetLocationURL(), page.c_str());
    EXPECT_EQ(Rect(ViewRect(html->m_view)), "1,21,299,199");
    ::MoveWindow(host.m_hWnd, 0, 0, 260, 150, TRUE);
    ::MoveWindow(root->m_hWnd, 0, 0, 260, 150, TRUE);
    // The move messages and the layout they cause must be handled before the view's rectangle is
    // read again.
    PumpMessages();
    EXPECT_EQ(Rect(ViewRect(html->m_view)), "1,21,259,149") << "1 pixel inside the outline after a resize";
    // The root repaints; the page (its green box) still shows.
    ::InvalidateRect(root->m_hWnd, nullptr, FALSE);
    PumpMessages();
    // The view starts at 1,21 and a page body has a margin of 8, so the 50 x 20 box begins at
    // 9,29; 10 more each way gives 19,39, well inside it.
    ExpectPixel(1 + 8 + 10, 21 + 8 + 10, RGB(0, 255, 0), "the page's box");
    ExpectPixel(0, 100, RGB(255, 255, 255), "the white outline");
    SavePng("gui-html");
    // An empty URL keeps the page.
    const int shown = html->m_view->GetNavigation();
    html->SetUrl("");
    EXPECT_TRUE(html->m_url.IsEmpty());
    EXPECT_EQ(html->m_view->GetNavigation(), shown) << "no navigation started";
    EXPECT_STREQ(html->m_view->GetLocationURL(), page.c_str());
}

TEST_F(CRGuiHtmlTest, AppLinksAreNotFollowed)
{
    AppCtrl view;
    RECT r = {0, 0, 300, 200};
    // The control is created straight on the root, without a CRGuiHtml around it, so the link
    // handling is tested alone.
    ASSERT_TRUE(view.CreateAt(&r, root, 77));
    view.Navigate2(page.c_str());
    ASSERT_TRUE(view.WaitForDocument(view.GetNavigation(), 5000));
    // The y adds up the page from its top: 8 of body margin, 20 of box, 16 of paragraph margin and
    // 6 into the link's text, 50 in all.
    MouseInput(view.m_hWnd, WM_LBUTTONDOWN, 20, 8 + 20 + 16 + 6);
    MouseInput(view.m_hWnd, WM_LBUTTONUP, 20, 8 + 20 + 16 + 6);
    PumpMessages();
    // The page writes the scheme as "App:", so it is matched whatever its case, and the text
    // arrives without it but with its inner space kept.
    EXPECT_EQ(Log(), (std::vector<std::string>{"app Show 7"}));
    EXPECT_STREQ(view.GetLocationURL(), page.c_str()) << "the page stays";
    // Checked while the window still lives; otherwise the null after DestroyWindow would prove
    // nothing.
    ASSERT_NE(view.m_pBrowserApp, nullptr);
    view.DestroyWindow();
    EXPECT_EQ(view.m_pBrowserApp, nullptr) << "released with the window";
}

TEST_F(CRGuiHtmlTest, CreateFromStatic)
{
    AppCtrl none;
    // No child of the host has this id yet, so creation must fail and leave the control without a
    // window.
    EXPECT_FALSE(none.CreateFromStatic(1234, &host)) << "no placeholder";
    EXPECT_EQ(none.m_hWnd, nullptr);
    CWnd placeholder;
    RECT r = {10, 20, 110, 70};
    // The placeholder spans 10..110 by 20..70, hence the 100 x 50 expected of the control that
    // replaces it.
    ASSERT_TRUE(placeholder.Create("STATIC", "", WS_CHILD | WS_VISIBLE, r, &host, 1234));
    AppCtrl view;
    ASSERT_TRUE(view.CreateFromStatic(1234, &host));
    EXPECT_EQ(::GetDlgItem(host.m_hWnd, 1234), view.m_hWnd) << "in the placeholder's place, with its id";
    RECT w;
    ::GetWindowRect(view.m_hWnd, &w);
    EXPECT_EQ(w.right - w.left, 100);
    EXPECT_EQ(w.bottom - w.top, 50);
    view.DestroyWindow();
}

} // namespace
} // namespace vt::widgets::test
