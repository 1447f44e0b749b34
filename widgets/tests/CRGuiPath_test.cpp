// CRGuiPath_test.cpp: focus paths: the pre-order walk in both directions from before-first and
// after-last, ancestors, and trees deeper than a path can name.
#include "widgets/CRGuiPath.h"

#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// root[ A, C1[ B, C2[ D ], E2[] ], E ]
class PathTest : public WidgetTest {
protected:
    // Children are added in the order the walks expect, since pre-order visits a container first
    // and then its children as they were added. The empty container checks that having no children
    // does not end a walk.
    void SetUp() override
    {
        WidgetTest::SetUp();
        c1 = new TestCont("C1");
        c2 = new TestCont("C2");
        empty = new TestCont("E2");
        root->Add(a = new TestField("A"));
        root->Add(c1);
        c1->Add(b = new TestField("B"));
        c1->Add(c2);
        c2->Add(d = new TestField("D"));
        c1->Add(empty);
        root->Add(e = new TestField("E"));
        Layout();
    }
    // Turns a step's result into text. Null and the root are tested before the casts, and an
    // unknown widget gives "?", so a wrong step shows up as a readable difference.
    std::string Name(CRGui* w)
    {
        if (!w)
            return "null";
        if (w == static_cast<CRGui*>(root))
            return "root";
        if (auto* f = dynamic_cast<TestField*>(w))
            return f->m_name;
        if (auto* c = dynamic_cast<TestCont*>(w))
            return c->m_name;
        return "?";
    }
    // Takes the path by value, so the caller's path does not move. The limit of 12 ends a walk
    // that would go round for ever; the longest one here takes 9 steps, counting the final null.
    std::string Walk(CRGuiPath p, int op)
    {
        std::string out;
        for (int i = 0; i < 12; ++i) {
            CRGui* w = p.Step(op);
            if (!out.empty())
                out += ' ';
            out += Name(w);
            if (!w)
                break;
        }
        return out;
    }
    TestField *a = nullptr, *b = nullptr, *d = nullptr, *e = nullptr;
    TestCont *c1 = nullptr, *c2 = nullptr, *empty = nullptr;
};

TEST_F(PathTest, WalksInPreOrderBothWays)
{
    CRGuiPath p(root);
    struct Case {
        const char* name;
        // The start is set afresh for each case, so one path object serves them all.
        int state; // 0 before-first, 1 after-last, 2 at D
        int op;
        const char* walk;
    } cases[] = {
        {"next from before-first", 0, CRGuiPath::STEP_NEXT, "root A C1 B C2 D E2 E null"},
        {"previous from after-last", 1, CRGuiPath::STEP_PREV, "E E2 D C2 B C1 A root null"},
        {"previous from before-first", 0, CRGuiPath::STEP_PREV, "null"},
        {"next from after-last", 1, CRGuiPath::STEP_NEXT, "null"},
        {"next from D climbs", 2, CRGuiPath::STEP_NEXT, "E2 E null"},
        {"previous from D", 2, CRGuiPath::STEP_PREV, "C2 B C1 A root null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.state == 0)
            p.SetBegin(root);
        else if (c.state == 1)
            p.SetEnd(root);
        else
            ASSERT_TRUE(p.Set(d));
        EXPECT_EQ(Walk(p, c.op), c.walk);
    }
    // From here the steps move p itself. LAST and TOP name widgets wherever the path stood, while
    // END and BEGIN place it outside the tree and so return null.
    EXPECT_EQ(Name(p.Step(CRGuiPath::STEP_LAST)), "E");
    EXPECT_EQ(Name(p.Step(CRGuiPath::STEP_TOP)), "root");
    EXPECT_EQ(p.Step(CRGuiPath::STEP_END), nullptr);
    EXPECT_EQ(p.GetWidget(), nullptr);
    EXPECT_EQ(p.Step(CRGuiPath::STEP_BEGIN), nullptr);
    EXPECT_EQ(p.GetAncestor(-1), nullptr) << "before-first names nothing";
}

TEST_F(PathTest, AncestorsAlongThePath)
{
    CRGuiPath p;
    // The path was made without a root; Set finds it by climbing from the widget.
    ASSERT_TRUE(p.Set(d));
    EXPECT_EQ(p.m_root, root);
    EXPECT_EQ(p.Depth(), 3);
    // The index runs from 1, the root's child, to Depth, the widget itself. The root answers to
    // -1, and 0 or anything past the depth gives null.
    EXPECT_EQ(p.GetAncestor(-1), static_cast<CRGui*>(root));
    EXPECT_EQ(p.GetAncestor(0), nullptr);
    EXPECT_EQ(p.GetAncestor(1), c1);
    EXPECT_EQ(p.GetAncestor(2), c2);
    EXPECT_EQ(p.GetAncestor(3), d);
    EXPECT_EQ(p.GetAncestor(4), nullptr);
    EXPECT_EQ(p.GetWidget(), d);
    // The copy holds its own position: clearing p leaves it still naming D.
    CRGuiPath copy = p;
    p.Set(nullptr);
    EXPECT_EQ(p.m_root, nullptr);
    EXPECT_EQ(copy.GetWidget(), d);
}

TEST_F(WidgetTest, TreesDeeperThanFifteenLevelsCannotHoldTheFocus)
{
    CRGuiCont* at = root;
    std::vector<TestCont*> chain;
    // Level n is stored at chain[n - 1], so chain[14] is level 15, the deepest a path can hold,
    // and chain[15] is the first beyond it.
    for (int level = 1; level <= 16; ++level) {
        std::string name = "L";
        name += std::to_string(level);
        TestCont* c = new TestCont(name);
        at->Add(c);
        chain.push_back(c);
        at = c;
    }
    TestField* deep = new TestField("deep"); // level 17
    at->Add(deep);
    Layout();
    EXPECT_EQ(deep->m_level, 17);
    CRGuiPath p;
    // A refused widget leaves the path empty; it does not settle for the nearest ancestor it could
    // name.
    EXPECT_FALSE(p.Set(deep));
    EXPECT_EQ(p.m_root, nullptr);
    EXPECT_TRUE(p.Set(chain[14])); // level 15
    EXPECT_EQ(p.Depth(), 15);
    EXPECT_EQ(p.GetWidget(), chain[14]);
    // The root refuses such a widget whatever the second argument is, and the focus stays null.
    EXPECT_FALSE(root->SetFocusWidget(deep, FALSE));
    EXPECT_FALSE(root->SetFocusWidget(chain[15], TRUE)) << "level 16";
    EXPECT_EQ(root->GetFocusWidget(), nullptr);
    // The walk treats level 15 as a leaf: Tab never reaches below it.
    chain[14]->m_tabStop = TRUE;
    // With no focus yet the search starts at the top and finds the level 15 container.
    EXPECT_TRUE(root->MoveFocus(CRGuiRoot::FOCUS_NEXT));
    EXPECT_EQ(root->GetFocusWidget(), chain[14]);
    deep->m_tabStop = TRUE;
    // The deep field is a tab stop now, yet the move fails and the focus stays where it was.
    EXPECT_FALSE(root->MoveFocus(CRGuiRoot::FOCUS_NEXT));
    EXPECT_EQ(root->GetFocusWidget(), chain[14]);
}

} // namespace
} // namespace vt::widgets::test
