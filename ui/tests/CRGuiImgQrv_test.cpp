// CRGuiImgQrv_test.cpp: the catalogue picture: where a picture is drawn in its rectangle, the
// sizes it takes, hover frames and the link dialog (508) only with a link text, JPEG, GIF and
// BMP pictures from the loopback portal at their pixels, failed downloads leaving it blank, and
// a view destroyed while its reply is on its way never being called.
#include "ui/tests/CatalogFixture.h"

#include "ui/CQrvDlgHtmlHelp.h"
#include "ui/CRGuiImgQrv.h"
#include "ui/CRGuiImgQrvGui.h"

namespace vt::ui::test {
namespace {

// The pixel checks compare colours exactly, so kHover must equal the colour the view draws its
// hover frames in.
const COLORREF kRed = RGB(200, 0, 0), kBlue = RGB(0, 0, 200), kHover = RGB(56, 129, 160);

// One text per rectangle lets a single comparison cover all four sides and makes a failure print
// both rectangles.
std::string Rect(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(ImgQrvRect, WiderScalesNarrowerCentresEqualFills)
{
    // When the picture is wider than the target, the height becomes ih * target width / iw,
    // rounded to nearest: 25 * 30 / 40 = 18.75 gives 19, so the bottom is 10 + 19 = 29. When it is
    // narrower, the spare width is halved: (100 - 40) / 2 = 30 puts the left edge at 10 + 30 = 40,
    // and the target's height is ignored. Only an equal width stretches the picture to the
    // target's full height.
    struct Case {
        const char* name;
        RECT target;
        int iw, ih;
        const char* expected;
    } cases[] = {
        {"wider: scaled to the width, aspect kept", {0, 0, 50, 100}, 100, 30, "0,0,50,15"},
        {"wider: height rounded to nearest (18.75)", {10, 10, 40, 100}, 40, 25, "10,10,40,29"},
        {"wider: a half rounds up (1.5)", {0, 0, 3, 10}, 4, 2, "0,0,3,2"},
        {"narrower: own size, centred at the top", {10, 20, 110, 100}, 40, 30, "40,20,80,50"},
        {"narrower by an odd width: the left half rounded down", {0, 0, 41, 50}, 40, 30, "0,0,40,30"},
        {"equal width: fills the target", {5, 5, 45, 105}, 40, 30, "5,5,45,105"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rect(CRGuiImgQrv::ImageRect(c.target, c.iw, c.ih)), c.expected);
    }
}

class ImgQrvTest : public CatalogTest {
protected:
    // A view without a download (empty name) holding a w x h picture, red left, blue right.
    static CRGuiImgQrv* WithImage(int w, int h, const char* link = "")
    {
        auto* view = new CRGuiImgQrv("", "ARCH");
        view->m_link = link;
        // The picture goes in through the same virtual call that delivers a downloaded one, so
        // these tests need no portal.
        view->OnImageLoaded(BmpImage(w, h, kRed, kBlue));
        return view;
    }
    // The view alone in a row that offers it cx x cy.
    void Show(CRGui* view, int cx, int cy, int rootW = 200, int rootH = 150)
    {
        // The root owns the holder and the holder owns the view. A test that deletes the root must
        // not touch the view afterwards.
        MakeRoot(rootW, rootH);
        auto* holder = new Holder(cx, cy);
        holder->Add(view);
        root->Add(holder);
        root->RecalcLayout();
        root->Invalidate();
        // The paint happens while messages are pumped; reading a pixel before this would show the
        // window without the view.
        PumpMessages();
    }
};

TEST_F(ImgQrvTest, AnEmptyNameSendsNothing)
{
    StartCatalogPortal();
    // Starting the portal may already have logged requests, so the test compares with this count
    // instead of with zero.
    const size_t before = server->Log().size();
    auto* view = new CRGuiImgQrv("", "ARCH");
    Show(view, 0, 0);
    // Waiting here gives a request sent by mistake the time to reach the log before the counts are
    // compared.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(view->TicketGet(), 0);
    EXPECT_EQ(server->Log().size(), before);
    EXPECT_EQ(view->m_cx, 20);
    EXPECT_EQ(view->m_cy, 20);
    EXPECT_EQ(Pixel(10, 10), RGB(255, 255, 255)) << "nothing drawn";
}

TEST_F(ImgQrvTest, SizesWithoutAndWithAPictureAndALink)
{
    // An offered size of 0 lets the view choose: the picture's size, or 20 when it has none. A
    // link adds 2 pixels on each side, 40 + 2 * 2 = 44 by 30 + 2 * 2 = 34, but only to a size the
    // view chooses itself. An offered size is taken as it is, and without a picture the link adds
    // nothing.
    struct Case {
        const char* name;
        bool image;
        const char* link;
        int cx, cy, w, h;
    } cases[] = {
        {"no picture, nothing offered", false, "", 0, 0, 20, 20},
        {"no picture, a width offered", false, "", 50, 0, 50, 20},
        {"no picture, a height offered", false, "x", 0, 30, 20, 30},
        {"picture, nothing offered", true, "", 0, 0, 40, 30},
        {"picture with a link: 2 pixels around", true, "http://a.test/", 0, 0, 44, 34},
        {"picture, a width offered", true, "", 60, 0, 60, 30},
        {"picture with a link, both offered", true, "x", 60, 50, 60, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No root takes these views over, so the unique_ptr deletes them; CalcSize is called
        // directly and needs no window.
        std::unique_ptr<CRGuiImgQrv> view(c.image ? WithImage(40, 30, c.link) : new CRGuiImgQrv("", "ARCH"));
        // Needed for the views without a picture, which WithImage did not make; for the others it
        // repeats the same link.
        view->m_link = c.link;
        view->CalcSize(c.cx, c.cy);
        EXPECT_EQ(view->m_cx, c.w);
        EXPECT_EQ(view->m_cy, c.h);
    }
}

TEST_F(ImgQrvTest, PicturesAreScaledOrCentredInTheirRectangle)
{
    // The picture is 40 x 30, red in its left half. Offered 100, it lies at x 30 to 70 and changes
    // colour at 50, so 35 is red, 65 blue and 10 blank. Offered 20, it shrinks to 20 x 15 and y 20
    // lies below it. Offered 40, it is stretched to the height of 60, so y 50 still shows colour,
    // while x 50 is already outside the view.
    struct Case {
        const char* name;
        int offered;
        POINT red, blue, blank;
    } cases[] = {
        {"narrower than the view: centred at its size", 100, {35, 15}, {65, 15}, {10, 15}},
        {"wider: scaled to 20 x 15", 20, {5, 7}, {15, 7}, {10, 20}},
        {"equal: fills the 40 x 60 view", 40, {5, 50}, {35, 50}, {50, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(WithImage(40, 30), c.offered, 60);
        EXPECT_EQ(Pixel(c.red.x, c.red.y), kRed);
        EXPECT_EQ(Pixel(c.blue.x, c.blue.y), kBlue);
        EXPECT_EQ(Pixel(c.blank.x, c.blank.y), RGB(255, 255, 255));
        // Each case builds its own window. The root goes before its host, the pointer is cleared
        // so that it does not dangle, and the pump handles what the destruction left in the queue.
        delete root;
        root = nullptr;
        host.DestroyWindow();
        PumpMessages();
    }
}

TEST_F(ImgQrvTest, OnlyALinkedPictureHoversAndOpensTheLink)
{
    struct Case {
        const char* name;
        const char* link;
    } cases[] = {{"no link: no frames, no dialog", ""},
                 // The dialog opens the page: a loopback port nothing listens on (tests never
                 // reach another machine).
                 {"link", "http://127.0.0.1:9/contact"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty link text means no link, and every expectation below follows from this one
        // flag.
        const bool linked = *c.link != 0;
        CRGuiImgQrv* view = WithImage(40, 30, c.link);
        Show(view, 0, 0);
        MouseInput(root->m_hWnd, WM_MOUSEMOVE, 20, 15);
        PumpMessages();
        EXPECT_EQ(view->m_hover, linked);
        // The picture sits 2 pixels in with a link; the frames are 1 and 2 pixels outside it.
        EXPECT_EQ(Pixel(0, 0) == kHover, linked);
        EXPECT_EQ(Pixel(1, 10) == kHover, linked);
        if (linked)
            Keep("imgqrv-hover");
        // This point lies outside the view but still inside the 200 x 150 root, so the root sees
        // the move and can tell the view that the mouse has left.
        MouseInput(root->m_hWnd, WM_MOUSEMOVE, 150, 100);
        PumpMessages();
        EXPECT_FALSE(view->m_hover) << "the mouse left";
        EXPECT_NE(Pixel(0, 0), kHover);
        std::string shown;
        // The script has to be in place before the click, because the dialog runs inside it.
        // Without a link none is set, as no dialog is expected.
        if (linked)
            ui.dialogAs<CQrvDlgHtmlHelp>(508, "Help", [&](CQrvDlgHtmlHelp& d) {
                // The address is copied out while the dialog still exists; the check comes after
                // it has closed.
                shown = d.m_navigated.GetString();
                d.EndDialog(IDOK);
            });
        // The mouse was moved away above, so it has to come back over the picture before the
        // click.
        MouseInput(root->m_hWnd, WM_MOUSEMOVE, 20, 15);
        Click(20, 15);
        // Without a link both sides are empty: no dialog ran, so nothing was stored in shown.
        EXPECT_EQ(shown, c.link);
        // For the linked picture this means that the click ended the hover, although the pointer
        // had just been put back on it.
        EXPECT_FALSE(view->m_hover);
        delete root;
        root = nullptr;
        host.DestroyWindow();
        PumpMessages();
    }
}

TEST_F(ImgQrvTest, JpegGifAndBmpFromThePortalAtTheirPixels)
{
    StartCatalogPortal();
    for (const char* name : {"door-flush.jpg", "window-casement.gif", "finish-oak.bmp"}) {
        SCOPED_TRACE(name);
        std::ifstream in(data->path() + "/images/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The expected pixels come from decoding the same file here, so the loss in a JPEG does
        // not matter. What is tested is that the download and the drawing change nothing.
        CxImage expected;
        ASSERT_TRUE(expected.Decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                    CXIMAGE_FORMAT_UNKNOWN));
        auto* view = new CRGuiImgQrv(name, "ARCH");
        // The constructor itself starts the download: the ticket is already set before the view
        // has a parent or a size.
        EXPECT_NE(view->TicketGet(), 0);
        Show(view, 0, 0);
        // The reply is handled asynchronously, and the picture's arrival is the sign that it has
        // been.
        ASSERT_TRUE(WaitUntil([&] { return view->ImageGet() != nullptr; }));
        PumpMessages(); // the posted relayout and the paint
        EXPECT_EQ(view->TicketGet(), 0);
        // With nothing offered and no link the view is exactly as large as the picture. The
        // pictures must therefore fit the 200 x 150 root, or the pixel loop would read outside it.
        EXPECT_EQ(view->m_cx, static_cast<int>(expected.GetWidth()));
        EXPECT_EQ(view->m_cy, static_cast<int>(expected.GetHeight()));
        for (long y = 0; y < static_cast<long>(expected.GetHeight()); ++y)
            for (long x = 0; x < static_cast<long>(expected.GetWidth()); ++x) {
                const uint32_t argb = expected.GetPixelArgb(x, y);
                // The top eight bits are the opacity; only fully opaque pixels have a colour that
                // can be predicted here.
                if ((argb >> 24) != 0xFF)
                    continue; // a transparent pixel shows what lies under it
                // COLORREF keeps red in its lowest byte, the reverse of ARGB, so the channels are
                // repacked: 0xFF112233 becomes RGB(0x11, 0x22, 0x33), which is 0x00332211.
                const COLORREF want = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
                // An assertion, so that a wrongly drawn picture stops at its first bad pixel
                // instead of reporting thousands.
                ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
            }
        // Exactly one request: neither the layout nor the paint may ask for the picture again.
        EXPECT_EQ(Requests(std::string("GET /portal/ARCH/catalog_images/") + name).size(), 1u);
        delete root;
        root = nullptr;
        host.DestroyWindow();
        PumpMessages();
    }
}

TEST_F(ImgQrvTest, AFailedDownloadLeavesItBlankAtItsDefaultSize)
{
    StartCatalogPortal();
    // Three ways to fail: a name the portal does not have, a reply without any bytes, and bytes
    // that begin like a GIF but cannot be decoded.
    AddImage("empty.jpg", "");
    AddImage("garbage.gif", "GIF89a this is not a picture at all");
    for (const char* name : {"missing.jpg", "empty.jpg", "garbage.gif"}) {
        SCOPED_TRACE(name);
        auto* view = new CRGuiImgQrv(name, "ARCH");
        Show(view, 0, 0);
        // ImageGet stays null on failure and cannot signal the end, so the wait is for the ticket
        // to return to 0.
        ASSERT_TRUE(WaitUntil([&] { return view->TicketGet() == 0; })) << "the request ended";
        ASSERT_TRUE(Settle());
        EXPECT_EQ(view->ImageGet(), nullptr);
        EXPECT_EQ(view->m_cx, 20);
        EXPECT_EQ(view->m_cy, 20);
        EXPECT_EQ(Pixel(10, 10), RGB(255, 255, 255));
        delete root;
        root = nullptr;
        host.DestroyWindow();
        PumpMessages();
    }
}

// Counts the replies that reach a view; the count outlives the views.
class CountingImg : public CRGuiImgQrv {
public:
    using CRGuiImgQrv::CRGuiImgQrv;
    // Counts first and then passes the picture on, so that the view still stores it and ImageGet
    // can be waited for at the end of the test.
    void OnImageLoaded(CxImage* image) override
    {
        ++calls;
        CRGuiImgQrv::OnImageLoaded(image);
    }
    static inline int calls = 0;
};

TEST_F(ImgQrvTest, AViewDestroyedWhileItsReplyIsOnItsWayIsNeverCalled)
{
    StartCatalogPortal();
    const std::string image = "/portal/ARCH/catalog_images/door-flush.jpg";
    // With hold the portal keeps the reply until Release is called; with stall it never replies.
    struct Case {
        const char* name;
        const char* rule;
        bool answered;
    } cases[] = {
        {"a late reply", "action=hold", true},
        {"a stalled reply", "action=stall", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by all views of this class, so each case starts it again from
        // zero.
        CountingImg::calls = 0;
        ASSERT_TRUE(server->Control("/_control/rule?path=" + image + "&" + c.rule));
        // Both counts are taken before the view exists, because its constructor already starts the
        // download. They are taken anew for each case, as the portal keeps the requests of the
        // case before.
        const size_t asked = Requests("catalog_images/door-flush.jpg").size();
        const int arrived = server->Arrived(image);
        MakeRoot(200, 150);
        auto* view = new CountingImg("door-flush.jpg", "ARCH");
        root->Add(view);
        root->RecalcLayout();
        // The view may go only once the request has reached the portal. Removed earlier, it could
        // still be waiting in the queue, and the test would cover a different situation.
        ASSERT_TRUE(WaitUntil([&] { return server->Arrived(image) > arrived; })) << "the request is at the portal";
        root->RemoveAll(); // the view goes while the portal still answers
        if (c.answered) {
            ASSERT_TRUE(server->Release(image));
            // This waits for the logged request, not for the arrival, which was already counted
            // before the view was removed.
            EXPECT_TRUE(WaitUntil([&] { return Requests("catalog_images/door-flush.jpg").size() > asked; }))
                << "the portal did answer";
        }
        // The reply, were it delivered, has come by now. A stalled reply never comes, and the
        // queue's worker waits on it: what the view's removal posted is handled.
        if (c.answered) {
            ASSERT_TRUE(Settle());
        } else {
            PumpMessages();
        }
        EXPECT_EQ(CountingImg::calls, 0);
        delete root;
        root = nullptr;
        host.DestroyWindow();
        Rediscover(); // a new queue: the stalled download is given up
    }
    // The queue still serves a new view.
    auto* later = new CountingImg("finish-oak.bmp", "ARCH");
    Show(later, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return later->ImageGet() != nullptr; }));
    // The last case left the counter at 0, so this one call belongs to the new view.
    EXPECT_EQ(CountingImg::calls, 1);
}

TEST_F(ImgQrvTest, StorePictureTakesTheSpriteSizeWhereFixed)
{
    // Sprite 45 measures 198 x 54 and the view is offered 150 x 90. A fixed side takes the
    // sprite's measure and the other takes the offer, so a fixed height alone gives 150 x 54.
    struct Case {
        const char* name;
        BOOL fixedW, fixedH;
        int w, h;
    } cases[] = {
        {"fixed height: the banner", FALSE, TRUE, 150, 54},
        {"fixed both", TRUE, TRUE, 198, 54},
        {"neither", FALSE, FALSE, 150, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRGuiImgQrvGui banner(45, 0, c.fixedW, c.fixedH);
        banner.CalcSize(150, 90);
        EXPECT_EQ(banner.m_cx, c.w);
        EXPECT_EQ(banner.m_cy, c.h);
    }
}

} // namespace
} // namespace vt::ui::test
