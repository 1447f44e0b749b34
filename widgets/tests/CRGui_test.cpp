// CRGui_test.cpp: the widget base: property loading, visibility inside a scrolled container,
// focus requests, cancel bubbling, and a command raised deep in the tree reaching the host.
#include "widgets/CRGui.h"

#include "widgets/CRGuiContH.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiContVSB.h"
#include "widgets/tests/WidgetFixture.h"

#include "foundation/CRFont.h"
#include "foundation/CRStrmIn.h"

namespace vt::widgets::test {
namespace {

// Exercises the widget base from loading to event routing. The first tests parse property text
// into a bare TestField through CRStrmStrIn and Load, with no window. The WidgetTest ones put
// widgets under a root, lay them out and then check pixels, visibility, focus or the route of a
// command. Results are read from widget fields, from the fixture's shared Log and from the
// commands the host collected.
TEST(CRGui, LoadsJustifyByItsFirstLetter)
{
    // The letter's case does not matter, as "Left" shows. A word with an unknown first letter
    // keeps the earlier value: "middle" leaves 2 at 2 and counts as no error.
    struct Case {
        const char* text;
        int before, after;
    } cases[] = {
        {"Justify(\"center\") ", 0, 1}, {"Justify(\"right\") ", 0, 2}, {"Justify(\"Left\") ", 2, 0},
        {"Justify(\"middle\") ", 2, 2}, {"Justify(\"\") ", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestField w("f");
        w.m_justify = c.before;
        std::string text = std::string(c.text) + "Color(7) ";
        CRStrmStrIn in(text.c_str());
        w.Load(&in);
        EXPECT_EQ(w.m_justify, c.after);
        EXPECT_EQ(w.m_color, 7u) << "the next property is still read";
        EXPECT_EQ(in.GetErrorCount(), 0);
    }
}

TEST(CRGui, SkipsUnknownNestedObjectsWhole)
{
    TestField w("f");
    // Extra contains Deeper, so the skip has to match the inner brace before it ends at the outer
    // one. Reading Color(255) and ReadOnly(1) afterwards shows that loading resumed at the right
    // place.
    CRStrmStrIn in("Extra{ Color(5) Deeper{ Color(6) } ReadOnly(1) } Color(255) ReadOnly(1) Unknown(3) ");
    w.Load(&in);
    EXPECT_EQ(in.GetErrorCount(), 0);
    EXPECT_EQ(w.m_color, 255u);
    EXPECT_TRUE(w.m_readOnly);
}

TEST(CRGui, FontPropertyReplacesTheOwnFont)
{
    TestField w("f");
    // Two Font objects in one text: the second takes the place of the first, so size 12 and bold
    // must win over size 10.
    CRStrmStrIn in("Font{ Face(\"Arial\") PtSize(10.00) } Font{ Face(\"Arial\") PtSize(12.00) Bold(1) } ");
    w.Load(&in);
    ASSERT_NE(w.m_font, nullptr);
    EXPECT_EQ(w.m_font->ptSize, 12);
    EXPECT_TRUE(w.m_font->bold);
    EXPECT_EQ(w.GetFontIndex(), -1) << "no root: no table to look the font up in";
}

TEST_F(WidgetTest, ColorPropertyPaintsTheText)
{
    class Label : public TestField {
    public:
        Label() : TestField("label", 40) {}
        void Draw(const RECT*) override
        {
            RECT r;
            GetRect(&r);
            DrawText(&r, 0, "MMMM", FALSE);
        }
    };
    Label* label = new Label;
    // A COLORREF keeps red in its low byte, so Color(255) is RGB(255, 0, 0).
    CRStrmStrIn in("Color(255) Font{ Face(\"Arial\") PtSize(20.00) Bold(1) } ");
    label->Load(&in);
    root->Add(label);
    Layout();
    int red = 0, white = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            // Only exact matches count, so blended pixels at the edges of the letters add to
            // neither sum. The area scanned is 120 by 40, or 4800 pixels.
            const COLORREF c = GetWindowPixel(root->m_hWnd, x, y);
            red += c == RGB(255, 0, 0);
            white += c == RGB(255, 255, 255);
        }
    EXPECT_GT(red, 20) << "strokes in pure red";
    EXPECT_GT(white, 1000) << "on the white background GetBkColor gives";
    if (red <= 20)
        SavePng("color-property");
}

TEST_F(WidgetTest, OnePixelOutsideAScrolledContainerIsNotVisible)
{
    // The root gives the first field 109 pixels and the scrolling container the 91 below it.
    root->Add(new TestField("top", 109));
    CRGuiContVSB* vsb = new CRGuiContVSB;
    root->Add(vsb);
    TestField* inside = new TestField("inside", 46);
    TestField* out = new TestField("out", 46);
    vsb->Add(inside);
    vsb->Add(out);
    vsb->Add(new TestField("below", 46));
    Layout();
    ASSERT_TRUE(vsb->m_barShown);
    // Two rows of 46 make 92 in a container of 91, so the second row ends exactly one pixel too
    // low. The third row only makes the content tall enough to need the bar.
    EXPECT_EQ(out->m_y + out->m_cy, vsb->m_y + vsb->m_cy + 1);
    EXPECT_TRUE(inside->IsRectVisible());
    EXPECT_FALSE(out->IsRectVisible());
    // The widget itself is visible, but this rectangle starts one pixel above the container.
    // IsRectVisible wants the whole rectangle inside, so a partial overlap gives FALSE.
    RECT oneAbove = {inside->m_x, vsb->m_y - 1, inside->m_x + 10, vsb->m_y + 5};
    EXPECT_FALSE(inside->IsRectVisible(&oneAbove));
}

TEST_F(WidgetTest, SetFocusOnTheFocusWidgetChangesNothing)
{
    TestField* f = new TestField("f");
    root->Add(f);
    Layout();
    EXPECT_TRUE(f->SetFocus(1, 1));
    // Clears what the first focus change logged, so anything found later comes from the second
    // request.
    Log().clear();
    EXPECT_FALSE(f->SetFocus(1, 1));
    EXPECT_TRUE(Log().empty()) << Log().front();
    EXPECT_EQ(root->GetFocusWidget(), f);
}

TEST_F(WidgetTest, CancelStopsWhereSomethingWasReverted)
{
    struct Case {
        const char* name;
        BOOL reverts;
        bool parentSees;
    } cases[] = {{"reverted", TRUE, false}, {"nothing to revert", FALSE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        class Probe : public CRGuiContV {
        public:
            std::vector<int> seen;
            BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
            {
                // Records the code before passing it on, so the command still takes its normal way
                // up from this container.
                seen.push_back(code);
                return CRGuiContV::OnCommand(code, arg, data);
            }
        };
        Probe* parent = new Probe;
        TestField* f = new TestField("f");
        f->reverts = c.reverts;
        parent->Add(f);
        root->Add(parent);
        // The field's return value tells whether something was reverted. TRUE ends the command at
        // the field; with FALSE the parent sees it too, and the result stays FALSE.
        EXPECT_EQ(f->OnCommand(RGC_CANCEL, 0, 0), c.reverts);
        EXPECT_EQ(!parent->seen.empty(), c.parentSees);
        // Empties the root so that the next case starts with its own parent and field alone.
        root->RemoveAll();
    }
}

TEST_F(WidgetTest, CommandThreeLevelsDeepReachesTheHostOnce)
{
    CRGuiContV* outer = new CRGuiContV;
    CRGuiContH* row = new CRGuiContH;
    TestButton* ok = new TestButton(1, 0);
    row->Add(ok);
    outer->Add(row);
    root->Add(outer);
    Layout();
    // Levels count from the root at 0: outer is 1, row is 2 and the button is 3.
    ASSERT_EQ(ok->m_level, 3);
    Click(ok->m_x + 5, ok->m_y + 5);
    // Exactly one entry proves that the containers on the way pass the command up without
    // repeating it.
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].first, 1u);
    EXPECT_EQ(host.commands[0].second, 0);
    const std::vector<std::string> want = {"button 1", "button 2", "button 0"};
    EXPECT_EQ(Log(), want) << "pressed, clicked, then the command raised on itself";
}

} // namespace
} // namespace vt::widgets::test
