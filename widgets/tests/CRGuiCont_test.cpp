// CRGuiCont_test.cpp: containers: side-by-side and stacked layout, the stretch child, hit
// testing of overlapping children, drawing only what meets the clip, unchecked indexes made
// safe, and removal that makes the root forget what it pointed into.
#include "widgets/CRGuiCont.h"

#include "widgets/CRGuiContH.h"
#include "widgets/CRGuiContV.h"
#include "widgets/CRGuiContVSB.h"
#include "widgets/CRGuiPrompt.h"
#include "widgets/CRGuiRootDrop.h"
#include "widgets/CRGuiVisitor.h"
#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// Takes every pixel it is offered, and logs each CalcSize.
class Greedy : public CRGui {
public:
    explicit Greedy(std::string name) : m_name(std::move(name)) {}
    void CalcSize(int cx, int cy) override
    {
        Log().push_back(m_name + " " + std::to_string(cx) + "x" + std::to_string(cy));
        m_cx = cx;
        m_cy = cy;
    }
    std::string m_name;
};

// The first child is offered the whole 300 and takes it, so the second is left with 0 but is still
// placed, at 10 + 300 = 310.
TEST(CRGuiContH, FirstGreedyChildTakesAll)
{
    Log().clear();
    CRGuiContH row;
    Greedy* a = new Greedy("a");
    Greedy* b = new Greedy("b");
    row.Add(a);
    row.Add(b);
    row.CalcSize(300, 20);
    row.SetPos(10, 5);
    EXPECT_EQ(a->m_cx, 300);
    EXPECT_EQ(b->m_cx, 0);
    EXPECT_EQ(row.m_cx, 300);
    EXPECT_EQ(row.m_cy, 20);
    EXPECT_EQ(b->m_x, 310);
    EXPECT_EQ(row.m_typeName, "ContH");
}

// The fixed children take 30 + 40 = 70 of the 200, and the stretch child at index 1 gets the other
// 130. Sizing comes out of order, but positions follow the index: 0, 30, then 30 + 130 = 160.
TEST(CRGuiContV, StretchChildIsSizedLastAndPlacedInOrder)
{
    Log().clear();
    CRGuiContV col;
    col.m_stretch = 1;
    TestField* a = new TestField("a", 30);
    Greedy* s = new Greedy("s");
    TestField* c = new TestField("c", 40);
    col.Add(a);
    col.Add(s);
    col.Add(c);
    col.CalcSize(100, 200);
    col.SetPos(0, 0);
    // A single entry shows that the stretch child is sized once, with its final height. Sized in
    // index order it would have been offered 200 - 30 = 170.
    EXPECT_EQ(Log(), std::vector<std::string>{"s 100x130"});
    EXPECT_EQ(s->m_cy, 130);
    EXPECT_EQ(s->m_y, 30);
    EXPECT_EQ(c->m_y, 160);
    EXPECT_EQ(col.m_cy, 200);
    EXPECT_EQ(col.m_typeName, "ContV");
}

TEST(CRGuiCont, BadIndexesGiveNothing)
{
    CRGuiContV col;
    col.Add(new TestField("a"));
    EXPECT_EQ(col.GetChild(-1), nullptr);
    EXPECT_EQ(col.GetChild(1), nullptr);
    col.RemoveAt(5);
    col.RemoveAt(-1);
    EXPECT_EQ(col.GetCount(), 1);
    TestField* b = new TestField("b");
    // An index past the end appends: with one child present, 9 becomes 1.
    col.InsertAt(9, b);
    EXPECT_EQ(col.GetChild(1), b);
    EXPECT_EQ(b->m_index, 1);
    TestField* z = new TestField("z");
    // Inserting at the front renumbers the children behind it, so b goes from 1 to 2, and removing
    // z brings it back to 1. m_index has to keep matching the position.
    col.InsertAt(0, z);
    EXPECT_EQ(z->m_index, 0);
    EXPECT_EQ(b->m_index, 2);
    col.RemoveAt(0);
    EXPECT_EQ(b->m_index, 1);
}

TEST_F(WidgetTest, OverlappingChildrenGiveTheClickToTheHigherIndex)
{
    // Puts its children on top of each other: all start at y 0 and the container is 20 high, so
    // one point lies in both fields.
    class Overlap : public TestCont {
    public:
        void CalcSize(int cx, int cy) override
        {
            // The base lays the children out first; the offsets and the height are then
            // overwritten, so the reverse order would not hold the overlap.
            TestCont::CalcSize(cx, cy);
            for (int i = 0; i < GetCount(); ++i)
                GetMem(i)->y = 0;
            m_cy = 20;
        }
    };
    Overlap* both = new Overlap;
    TestField* low = new TestField("low");
    TestField* high = new TestField("high");
    both->Add(low);
    both->Add(high);
    root->Add(both);
    Layout();
    POINT local;
    // Both children contain the point and index 1 is returned. The local point equals the one
    // passed in because that child starts at the container's own origin.
    EXPECT_EQ(both->FindChildAt(15, 7, &local), 1);
    EXPECT_EQ(local.x, 15);
    EXPECT_EQ(local.y, 7);
    Click(15, 7);
    EXPECT_EQ(root->GetFocusWidget(), high);
}

TEST_F(WidgetTest, OnlyWidgetsMeetingTheUpdateAreaDraw)
{
    TestField* fields[3];
    for (int i = 0; i < 3; ++i) {
        // A gap goes before the second and third field, so the invalid area of the middle field
        // does not border on its neighbours.
        if (i)
            root->Add(new TestField("gap", 10, FALSE));
        std::string name = "f";
        name += std::to_string(i);
        root->Add(fields[i] = new TestField(name));
    }
    Layout();
    for (TestField* f : fields)
        EXPECT_EQ(f->draws, 1);
    // The first layout has painted each field once. The counters restart so that what follows
    // counts only the repaint caused by Invalidate.
    for (TestField* f : fields)
        f->draws = 0;
    fields[1]->Invalidate();
    vt::win32::test::PumpMessages();
    EXPECT_EQ(fields[0]->draws, 0);
    EXPECT_EQ(fields[1]->draws, 1);
    EXPECT_EQ(fields[2]->draws, 0);
}

TEST_F(WidgetTest, RemovingASubtreeMakesTheRootForgetIt)
{
    // The ways in which the root can point at a widget inside the subtree. Each case sets up one
    // of them, and after the removal all of the root's pointers are checked.
    enum Hold { Focus, Pending, Handler, DropOwner };
    struct Case {
        const char* name;
        Hold hold;
    } cases[] = {{"focus", Focus}, {"pending focus", Pending}, {"handler target", Handler}, {"drop owner", DropOwner}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCont* sub = new TestCont("sub");
        TestField* inner = new TestField("inner");
        sub->Add(inner);
        TestField* other = new TestField("other");
        root->Add(other);
        root->Add(sub);
        Layout();
        switch (c.hold) {
        case Focus:
            ASSERT_TRUE(root->SetFocusWidget(inner, FALSE));
            break;
        case Pending:
            // The messages are not pumped before the removal, so this focus request is still
            // waiting when its widget goes.
            root->SetFocusLater(inner);
            break;
        case Handler: {
            RECT r;
            inner->GetRect(&r);
            root->SetMouseHandler(new CRGuiMsHndlrBtn(inner, &r));
            break;
        }
        case DropOwner:
            root->BeginDropList();
            root->AddDropItem("one");
            root->ShowDropList(inner, 0, 6, FALSE);
            break;
        }
        // Index 1 is sub, since other was added first. The widget the root points at is a child of
        // sub, so comparing with the removed widget alone would not find it.
        root->RemoveAt(1);
        EXPECT_EQ(root->GetFocusWidget(), nullptr);
        EXPECT_EQ(root->m_pendingFocus, nullptr);
        EXPECT_EQ(root->GetMouseHandler(), nullptr);
        EXPECT_EQ(root->GetDropOwner(), nullptr);
        vt::win32::test::PumpMessages(); // the deferred focus and any posted command find nothing
        EXPECT_EQ(root->GetFocusWidget(), nullptr);
        // Clears out other as well. If it stayed, the next case would have sub at index 2 and
        // would remove the wrong widget.
        root->RemoveAll();
    }
}

TEST_F(WidgetTest, RootsOfNoRoomLayOutWithoutNegativeSizes)
{
    // Counts the widgets visited along with the negative sizes, so that a walk that reached
    // nothing cannot pass.
    class Sizes : public CRGuiVisitor {
    public:
        int negatives = 0, seen = 0;
        void VisitGui(CRGui* w) override
        {
            ++seen;
            if (w->m_cx < 0 || w->m_cy < 0)
                ++negatives;
        }
    };
    // Both sizes are below the 20 pixels of a default field, so subtracting captions, bars or
    // earlier children from the room could go below zero.
    for (int size : {0, 10}) {
        SCOPED_TRACE(size);
        CRGuiRoot small;
        RECT r = {0, 0, size, size};
        ASSERT_TRUE(small.Create(&host, r, 7));
        CRGuiContVSB* vsb = new CRGuiContVSB;
        vsb->m_childrenUnframed = TRUE;
        vsb->Add(new CRGuiPrompt("Name", new TestField("a")));
        CRGuiContH* row = new CRGuiContH;
        row->Add(new TestField("b"));
        row->Add(new TestField("c"));
        vsb->Add(row);
        small.Add(new CRGuiPrompt("Top", new Greedy("g")));
        small.Add(vsb);
        small.RecalcLayout();
        vt::win32::test::PumpMessages();
        Sizes v;
        small.Accept(&v);
        // Just two widgets are added directly to the root, so nine visits mean that the walk went
        // down into the prompts and the nested containers.
        EXPECT_EQ(v.seen, 9);
        EXPECT_EQ(v.negatives, 0);
    }
}

} // namespace
} // namespace vt::widgets::test
