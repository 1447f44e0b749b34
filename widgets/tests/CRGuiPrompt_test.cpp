// CRGuiPrompt_test.cpp: the prompt's layout at its default fractions, dragging its edges with
// the mouse, and its "Pcnt" layout state.
#include "widgets/CRGuiPrompt.h"

#include "widgets/CRGuiCnfg.h"
#include "widgets/tests/WidgetFixture.h"

#include <map>

namespace vt::widgets::test {
namespace {

// Keeps settings in memory, so a test can look at what was saved and plant any text to be loaded.
class MapCnfg : public CRGuiCnfg {
public:
    std::map<std::string, std::string> values;
    BOOL Read(const char* name, CString& value) override
    {
        // Looks the name up with find, since operator[] would add an empty entry for a missing
        // name. On a miss the caller's value is left as it was.
        auto it = values.find(name);
        if (it == values.end())
            return FALSE;
        value = it->second.c_str();
        return TRUE;
    }
    void Write(const char* name, const char* value) override { values[name] = value; }
};

class PromptTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Replaces the base fixture's host with one 400 wide, on which the default fractions 0.5
        // and 0.9 fall on whole pixels, 200 and 360. The old window and root go first, because
        // MakeHost sets up new ones.
        host.DestroyWindow();
        delete root;
        MakeHost(400, 100);
        prompt = new CRGuiPrompt("Name", field = new TestField("field"));
        root->Add(prompt);
        Layout();
    }
    CRGuiPrompt* prompt = nullptr;
    TestField* field = nullptr;
};

TEST_F(PromptTest, DefaultFractionsPlaceTheChild)
{
    EXPECT_EQ(prompt->m_cx, 400);
    // The child starts one pixel after the left edge, at 201, and runs to the right edge at 360,
    // which makes 159.
    EXPECT_EQ(field->m_cx, 159);
    EXPECT_EQ(field->m_x, 201);
    EXPECT_EQ(prompt->GetMem(0)->x, 201);
    EXPECT_EQ(prompt->m_cy, root->m_metrics[RGM_TEXTHEIGHT] > 20 ? root->m_metrics[RGM_TEXTHEIGHT] : 20);
}

TEST_F(PromptTest, DraggingTheEdgesKeepsTheirLimits)
{
    struct Case {
        const char* name;
        int edgeX, to;
        // The expected fractions are the target divided by 400, then limited: 300 gives 0.75, 10
        // is raised to 0.1, and 399 is lowered to 0.95. The edges also stay 0.05 apart, so 390
        // stops the left one at 0.85 and 150 stops the right one at 0.55.
        double left, right;
    } cases[] = {
        {"left edge to 10 stops at 0.1", 200, 10, 0.1, 0.9},
        {"left edge to 300", 200, 300, 0.75, 0.9},
        {"left edge past the right one", 200, 390, 0.85, 0.9},
        {"right edge to the far end", 360, 399, 0.5, 0.95},
        {"right edge onto the left one", 360, 150, 0.5, 0.55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has moved the edges; the relayout puts them back at 200 and 360, where
        // the grab expects them.
        prompt->m_left = 0.5;
        prompt->m_right = 0.9;
        prompt->Relayout();
        AdvanceClock(1000); // no double click with the press of the case before
        const int grabX = c.edgeX == 200 ? 198 : 362; // inside the gap-wide bar of the edge
        Mouse(WM_MOUSEMOVE, grabX, 5);
        EXPECT_EQ(root->m_cursorShape, 1) << "hovering shows the sizing cursor";
        Mouse(WM_LBUTTONDOWN, grabX, 5);
        // The pointer keeps its grab offset: for 300, grabbed at 198, it ends at 298. It first
        // goes 3 pixels too far and comes back, so the result must follow the last position, not a
        // sum of moves.
        Mouse(WM_MOUSEMOVE, c.to + (grabX - c.edgeX) + 3, 5);
        Mouse(WM_MOUSEMOVE, c.to + (grabX - c.edgeX), 5);
        Mouse(WM_LBUTTONUP, c.to + (grabX - c.edgeX), 5);
        PumpMessages();
        EXPECT_NEAR(prompt->m_left, c.left, 1e-9);
        EXPECT_NEAR(prompt->m_right, c.right, 1e-9);
        EXPECT_EQ(root->GetMouseHandler(), nullptr);
        EXPECT_EQ(root->m_trackV, -1) << "the tracking line is gone";
        EXPECT_EQ(root->m_cursorShape, 0);
    }
}

TEST_F(PromptTest, AWidthOfZeroHasNoEdges)
{
    prompt->CalcSize(0, 0);
    // The one-pixel step after the edge would make this width -1; it must be held at 0.
    EXPECT_EQ(field->m_cx, 0);
    EXPECT_FALSE(prompt->OnMouse(RGM_MOVE, 0, 0, 2));
    EXPECT_EQ(root->GetMouseHandler(), nullptr);
    // Makes a drag look under way, so the command reaches the point where the position would be
    // divided by a width of 0. It is answered as handled and the fraction stays.
    prompt->m_dragged = 0;
    EXPECT_TRUE(prompt->OnCommand(RGC_HDRAG, 5, 0));
    EXPECT_EQ(prompt->m_left, 0.5);
}

TEST_F(PromptTest, LayoutStateSavesAndRestoresClamped)
{
    MapCnfg store;
    // TRUE saves and FALSE, further down, loads. The fractions are stored in thousandths under the
    // given path plus "/Pcnt", so 0.5 and 0.9 become "500;900".
    prompt->ExchangeCnfg("Root/ContV", &store, TRUE);
    EXPECT_EQ(store.values["Root/ContV/Pcnt"], "500;900");
    struct Case {
        // Numbers out of range are limited as in a drag: "900;100" comes back as 0.1 and 0.15.
        // Text that does not parse as exactly two numbers is refused whole, so "300;x" does not
        // change even the left edge.
        const char* text;
        double left, right;
    } cases[] = {
        {"250;700", 0.25, 0.7}, {"0;2000", 0.1, 0.95}, {"900;100", 0.1, 0.15},
        {"abc", 0.5, 0.9}, {"300", 0.5, 0.9}, {"300;x", 0.5, 0.9}, {"300;400;", 0.5, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Put back before each load, so a refused text shows as unchanged defaults and not as the
        // result of the case before.
        prompt->m_left = 0.5;
        prompt->m_right = 0.9;
        store.values["Root/ContV/Pcnt"] = c.text;
        prompt->ExchangeCnfg("Root/ContV", &store, FALSE);
        EXPECT_NEAR(prompt->m_left, c.left, 1e-9);
        EXPECT_NEAR(prompt->m_right, c.right, 1e-9);
    }
    prompt->ExchangeCnfg("Other", &store, FALSE);
    EXPECT_NEAR(prompt->m_left, 0.5, 1e-9) << "no value: nothing changes";
}

} // namespace
} // namespace vt::widgets::test
