// CRGuiDropTarget_test.cpp: drag notifications over a root reach the widgets under the
// pointer; the accepting widget hears the next one first and RGD_GONE once when left.
#include "widgets/CRGuiDropTarget.h"

#include "widgets/tests/WidgetFixture.h"

namespace vt::widgets::test {
namespace {

// Logs each notification before answering it. Acceptance is reported through SetResult on the
// root's drop target, which is also told which widget accepts.
class Target : public TestField {
public:
    Target(const char* name, BOOL accepts) : TestField(name), m_accepts(accepts) {}
    BOOL OnDrag(int event, int x, int y) override
    {
        Log().push_back(m_name + " " + std::to_string(event));
        // The two events that tell of the pointer leaving set no result, as there is nothing left
        // to accept.
        if (m_accepts && event != RGD_GONE && event != RGD_LEAVE)
            m_root->m_dropTarget->SetResult(DROPEFFECT_COPY, this);
        (void)x;
        (void)y;
        // TRUE is returned whether or not the drag is accepted, so this value says nothing about
        // acceptance.
        return TRUE;
    }
    BOOL m_accepts;
};

class CRGuiDropTargetTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        root->EnableDrop();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(root->m_dropTarget, nullptr);
    }
};

TEST_F(CRGuiDropTargetTest, NoAcceptorAnswersNoneAtEveryStep)
{
    root->Add(new Target("a", FALSE));
    Layout();
    CRGuiDropTarget* t = root->m_dropTarget;
    EXPECT_EQ(t->OnDragEnter(root, nullptr, 0, CPoint(5, 5)), DROPEFFECT_NONE);
    EXPECT_EQ(t->OnDragOver(root, nullptr, 0, CPoint(5, 6)), DROPEFFECT_NONE);
    EXPECT_EQ(t->OnDropEx(root, nullptr, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(5, 6)), DROPEFFECT_NONE);
    // The numbers are the event codes in call order: 0 for enter, 1 for over, 4 for the drop.
    EXPECT_EQ(Log(), (std::vector<std::string>{"a 0", "a 1", "a 4"}));
}

TEST_F(CRGuiDropTargetTest, TheAcceptorLeftHearsGoneOnce)
{
    Target* a = new Target("a", TRUE);
    root->Add(a); // y 0 .. 20
    Target* b = new Target("b", FALSE);
    root->Add(b); // y 20 .. 40
    Layout();
    CRGuiDropTarget* t = root->m_dropTarget;
    EXPECT_EQ(t->OnDragOver(root, nullptr, 0, CPoint(5, 5)), DROPEFFECT_COPY);
    // Now neither widget accepts, so a COPY from the next step could only be left over from the
    // previous one.
    a->m_accepts = FALSE;
    EXPECT_EQ(t->OnDragOver(root, nullptr, 0, CPoint(5, 25)), DROPEFFECT_NONE);
    EXPECT_EQ(t->OnDragOver(root, nullptr, 0, CPoint(5, 26)), DROPEFFECT_NONE);
    // The acceptor gets 3 once, before b hears its first event; the second step over b does not
    // repeat it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"a 1", "a 3", "b 1", "b 1"}));
    // A widget removed while it holds the drag is forgotten.
    a->m_accepts = TRUE;
    t->OnDragOver(root, nullptr, 0, CPoint(5, 5));
    // The drag has not left the widget, so m_accepting still points at it when it is removed.
    root->RemoveAt(0);
    EXPECT_EQ(t->m_accepting, nullptr);
}

} // namespace
} // namespace vt::widgets::test
