// CRGuiChkBox_test.cpp: toggling by Space and by a release in the square, Escape after one
// and two toggles, read-only boxes, the size rule and the drawn box.
#include "widgets/CRGuiChkBox.h"

#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// Exercises a check box bound to a plain integer that stands in for stored data. StoreCheck writes
// the shown and the bound state together and records each store, so a test sees the sequence of
// writes as well as the final state; LoadCheck copies the bound state back. The second widget, a
// field, takes the focus away so that each case enters the box anew.
class Box : public CRGuiChkBox {
public:
    BOOL StoreCheck(int check) override
    {
        m_check = check;
        bound = check;
        stores.push_back(check);
        return TRUE;
    }
    BOOL LoadCheck(int) override
    {
        // Compared before the copy, or the answer would be FALSE every time.
        const BOOL changed = m_check != bound;
        m_check = bound;
        return changed;
    }
    int bound = 0;
    std::vector<int> stores;
};

class CRGuiChkBoxTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        box = new Box;
        root->Add(box); // 0 .. 22 high: line height 20 + 2 frame pixels
        other = new TestField("other");
        root->Add(other);
        Layout();
    }
    Box* box = nullptr;
    TestField* other = nullptr;
};

TEST_F(CRGuiChkBoxTest, EscapeRestoresTheStateAtFocusEntry)
{
    struct Case {
        const char* name;
        int spaces;
        // Escape stores only when the state differs from the one at focus entry. One toggle stores
        // 1 and Escape stores 0; two toggles store 1 and 0 themselves, which leaves Escape nothing
        // to undo.
        std::vector<int> stores; // after the toggles and Escape
        int check;
    } cases[] = {
        {"no toggle", 0, {}, 0},
        {"one toggle", 1, {1, 0}, 0},
        {"two toggles", 2, {1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->stores.clear();
        ASSERT_TRUE(root->SetFocusWidget(box, TRUE));
        for (int i = 0; i < c.spaces; ++i)
            CharInput(' ');
        PumpMessages();
        KeyInput(VK_ESCAPE, true);
        KeyInput(VK_ESCAPE, false);
        PumpMessages();
        EXPECT_EQ(box->stores, c.stores);
        EXPECT_EQ(box->GetCheck(), c.check);
        // Leaving the box makes the next case start with a new focus entry, whose state Escape
        // goes back to.
        root->SetFocusWidget(other, TRUE);
    }
}

TEST_F(CRGuiChkBoxTest, MouseToggleOnlyOnAReleaseInsideTheSquare)
{
    // Asked from the root, so the click positions follow the layout instead of fixed numbers.
    RECT square;
    root->GetCheckRect(box, &square);
    struct Case {
        const char* name;
        BOOL readOnly;
        int downX, upX;
        int check;
    } cases[] = {
        {"square", FALSE, square.left + 5, square.left + 5, 1},
        {"beside the square", FALSE, 200, 200, 0},
        {"released outside", FALSE, square.left + 5, 200, 0},
        {"read-only", TRUE, square.left + 5, square.left + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvanceClock(1000); // no double click with the press of the case before
        root->SetFocusWidget(other, TRUE);
        // Both are reset, because a later LoadCheck would bring an old bound value back into the
        // box.
        box->m_check = box->bound = 0;
        box->m_readOnly = c.readOnly;
        Mouse(WM_LBUTTONDOWN, c.downX, 10);
        EXPECT_EQ(root->GetFocusWidget(), box) << "a press always focuses the box";
        Mouse(WM_LBUTTONUP, c.upX, 10);
        EXPECT_EQ(box->GetCheck(), c.check);
        CharInput(' ');
        PumpMessages();
        // Space toggles whatever the mouse left: 1 becomes 0 after a click in the square, 0
        // becomes 1 after a miss. A read-only box stays at 0.
        EXPECT_EQ(box->GetCheck(), c.readOnly ? 0 : 1 - c.check) << "Space";
    }
}

TEST_F(CRGuiChkBoxTest, HeightIsOneLineButNeverMoreThanOffered)
{
    // One line needs 20 + 2 * 1 = 22 pixels; an offer of 10 is taken as it is, and an offer of 100
    // is cut to 22.
    box->CalcSize(100, 10);
    EXPECT_EQ(box->m_cy, 10);
    box->CalcSize(100, 100);
    EXPECT_EQ(box->m_cy, root->m_metrics[RGM_LINEHEIGHT] + 2 * root->m_metrics[RGM_FRAMEWIDTH]);
}

TEST_F(CRGuiChkBoxTest, DrawsTheBoxInItsSquare)
{
    root->SetFocusWidget(box, TRUE);
    CharInput(' ');
    PumpMessages();
    RECT square;
    root->GetCheckRect(box, &square);
    // The square holds some pixel that is not the focused background.
    int marked = 0;
    // Each comparison adds 1 for a pixel that isn't white. The loose limit of 10 leaves the exact
    // shape of the mark open.
    for (int y = square.top; y < square.bottom; ++y)
        for (int x = square.left; x < square.right; ++x)
            marked += GetWindowPixel(root->m_hWnd, x, y) != RGB(255, 255, 255);
    EXPECT_GT(marked, 10);
    // Confirms that the background really is white, which the count above depends on.
    ExpectPixel(square.right + 20, 10, RGB(255, 255, 255), "focused background");
    SavePng("chkbox");
}

} // namespace
} // namespace vt::widgets::test
