// CRGuiMsHndlr_test.cpp: the answers of the button, context-menu and drag-bar handlers, and
// the horizontal scroll-bar handler, which holds no capture.
#include "widgets/CRGuiMsHndlr.h"

#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// Records the commands and arguments a handler sends it.
class Target : public TestField {
public:
    Target() : TestField("target") {}
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR) override
    {
        got.emplace_back(code, arg);
        if (code == RGC_CONTEXTMENU) {
            // For this code the argument is a pointer to the click position. The point is copied
            // during the call, so the test never reads through the pointer later.
            const POINT* p = reinterpret_cast<const POINT*>(arg);
            point = *p;
        }
        return TRUE;
    }
    std::vector<std::pair<int, INT_PTR>> got;
    POINT point{};
};

class HandlerTest : public WidgetTest {
protected:
    // The target needs a root before a handler can work through it, so it is added and laid out
    // here. The tests do not delete it.
    void SetUp() override
    {
        WidgetTest::SetUp();
        target = new Target;
        root->Add(target);
        Layout();
    }
    Target* target = nullptr;
    // The area the button and menu handlers watch: with y at 5, x 20 is inside it and x 80 is
    // outside.
    RECT rect = {10, 0, 60, 20};
};

TEST_F(HandlerTest, ButtonAndContextMenuAnswers)
{
    struct Case {
        const char* name;
        bool menu;
        int event, x;
        // The answer OnMouse must give and the command the target must receive; a code of -1 means
        // no command at all.
        int answer, code;
    } cases[] = {
        {"button: press inside", false, RGM_LDOWN, 20, RGMR_USED, RGC_BTNDOWN},
        {"button: release inside", false, RGM_LUP, 20, RGMR_USED_REMOVE, RGC_BTNUP},
        {"button: move inside", false, RGM_MOVE, 20, RGMR_USED, -1},
        {"button: move outside", false, RGM_MOVE, 80, RGMR_UNUSED_REMOVE, RGC_BTNCANCEL},
        {"menu: right release inside", true, RGM_RUP, 20, RGMR_USED_REMOVE, RGC_CONTEXTMENU},
        {"menu: right press inside", true, RGM_RDOWN, 20, RGMR_USED, -1},
        {"menu: outside", true, RGM_RUP, 80, RGMR_USED_REMOVE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->got.clear();
        // A new handler for each case, so a press in one cannot influence the next. It is never
        // handed to the root, so the test deletes it itself.
        CRGuiMsHndlr* h = c.menu ? static_cast<CRGuiMsHndlr*>(new CRGuiMsHndlrCMenu(target, &rect))
                                 : new CRGuiMsHndlrBtn(target, &rect);
        EXPECT_EQ(h->OnMouse(c.event, 0, c.x, 5), c.answer);
        EXPECT_EQ(h->OnCommand(RGC_FOCUSNEXT, 0), RGMR_UNUSED) << "commands always pass";
        if (c.code < 0) {
            EXPECT_TRUE(target->got.empty());
        } else {
            ASSERT_EQ(target->got.size(), 1u);
            EXPECT_EQ(target->got[0].first, c.code);
        }
        if (c.code == RGC_CONTEXTMENU) {
            EXPECT_EQ(target->point.x, 20);
            EXPECT_EQ(target->point.y, 5);
        }
        delete h;
    }
}

TEST_F(HandlerTest, VerticalDragSendsTheFinalY)
{
    RECT bar = {0, 40, 300, 44};
    // The root takes the handler here, and the test does not delete it. The sizing cursor shows at
    // once, before a mouse message arrives.
    root->SetMouseHandler(new CRGuiMsHndlrVDrag(target, &bar, RGC_VDRAG));
    EXPECT_EQ(root->m_cursorShape, 2);
    Mouse(WM_LBUTTONDOWN, 100, 42); // grab 2 pixels below the bar's top
    // The grab offset, 42 - 40 = 2, is taken off the pointer's position throughout: a move to 80
    // puts the tracking line at 78 and the release at 90 sends 88.
    Mouse(WM_MOUSEMOVE, 100, 80);
    EXPECT_EQ(root->m_trackH, 78);
    Mouse(WM_LBUTTONUP, 100, 90);
    // One command for the whole drag: the move shifted the tracking line but told the target
    // nothing.
    ASSERT_EQ(target->got.size(), 1u);
    EXPECT_EQ(target->got[0].first, RGC_VDRAG);
    EXPECT_EQ(target->got[0].second, 88);
    EXPECT_EQ(root->m_trackH, -1);
    EXPECT_EQ(root->GetMouseHandler(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(HandlerTest, HorizontalScrollBarPagesWithoutCapture)
{
    CRGuiHScroll model;
    model.Set(300, 100, 0, 10);
    RECT bar = {0, 100, 200, 116}; // track 16..184, thumb 16..72
    // x 150 lies in the track beyond the thumb, which ends at 72, so the press asks for a page
    // forward.
    root->SetMouseHandler(new CRGuiMsHndlrHSB(target, &bar, &model, 150, 108));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(model.m_hit, 4);
    Mouse(WM_LBUTTONUP, 150, 108);
    // One page of 100 from position 0. The track is 168 wide and the page is a third of 300, which
    // gives the thumb its 56 pixels.
    EXPECT_EQ(model.m_pos, 100);
    EXPECT_EQ(model.m_hit, 0);
    ASSERT_EQ(target->got.size(), 1u);
    EXPECT_EQ(target->got[0].first, RGC_HSCROLL);
    EXPECT_EQ(root->GetMouseHandler(), nullptr);
    AdvanceClock(1000);
    model.SetSteps(7, 9);
    // x 195 is past the end of the track at 184, on the forward arrow.
    root->SetMouseHandler(new CRGuiMsHndlrHSB(target, &bar, &model, 195, 108));
    Mouse(WM_LBUTTONUP, 195, 108);
    // SetSteps gave 9 as its second value, so 100 becomes 109, still below the last position, 300
    // - 100 = 200.
    EXPECT_EQ(model.m_pos, 109) << "the forward step";
}

} // namespace
} // namespace vt::widgets::test
