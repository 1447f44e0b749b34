// CRGuiVisitor_test.cpp: visits by kind with their fall-backs, the stop flag, and a widget's
// text dragged out as CF_TEXT.
#include "widgets/CRGuiVisitor.h"

#include "widgets/CRGuiContV.h"
#include "widgets/tests/WidgetFixture.h"

#include "foundation/SysClipboard.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/globalmem.h"

namespace vt::widgets::test {
namespace {

// Walks a small widget tree with visitors and drags a widget's text onto a drop target. Accept on
// the root starts each walk, and the visitor's overrides record names through NameOf, so the
// expected lists show both which widgets were visited and in what order. The drag test uses no
// visitor: it feeds scripted pointer steps to StartTextDrag and compares what TextTarget received.
// The tree is root with ContV and d, where ContV holds a and inner, and inner holds b and c.
class VisitorTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        CRGuiContV* col = new CRGuiContV;
        col->Add(new TestField("a"));
        TestCont* inner = new TestCont("inner");
        inner->Add(new TestField("b"));
        inner->Add(new TestField("c"));
        col->Add(inner);
        root->Add(col);
        root->Add(new TestField("d"));
    }
};

// Test widgets answer with the name given to them; other widgets fall back to their type name,
// which is where "Root" and "ContV" come from.
std::string NameOf(CRGui* w)
{
    if (auto* f = dynamic_cast<TestField*>(w))
        return f->m_name;
    if (auto* c = dynamic_cast<TestCont*>(w))
        return c->m_name;
    return w->m_typeName.GetString();
}

TEST_F(VisitorTest, ContainerVisitSeesTheRootThroughItsFallBack)
{
    class Conts : public CRGuiVisitor {
    public:
        std::vector<std::string> seen;
        // Overriding only this visit leaves fields out of the list, while the root and ContV still
        // arrive here because their own visits fall back to it.
        void VisitCont(CRGuiCont* c) override { seen.push_back(NameOf(c)); }
    };
    Conts v;
    root->Accept(&v);
    EXPECT_EQ(v.seen, (std::vector<std::string>{"Root", "ContV", "inner"}));
}

TEST_F(VisitorTest, EveryWidgetInDepthFirstOrderUntilStopped)
{
    class All : public CRGuiVisitor {
    public:
        std::vector<std::string> seen;
        std::string stopAt;
        void VisitGui(CRGui* w) override
        {
            seen.push_back(NameOf(w));
            // The name is recorded before the flag is set, so the widget that stops the walk is
            // the last one listed. Stopping at ContV skips its children and also its later sibling
            // d.
            if (seen.back() == stopAt)
                m_stop = TRUE;
        }
    };
    struct Case {
        const char* stopAt;
        std::vector<std::string> seen;
    } cases[] = {
        {"", {"Root", "ContV", "a", "inner", "b", "c", "d"}},
        {"b", {"Root", "ContV", "a", "inner", "b"}},
        {"ContV", {"Root", "ContV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        All v;
        v.stopAt = c.stopAt;
        root->Accept(&v);
        EXPECT_EQ(v.seen, c.seen);
    }
}

// A drop target window that accepts CF_TEXT and keeps what was dropped.
class TextTarget : public vt::win32::DropTargetSink {
public:
    std::string dropped;
    int enters = 0;
    DROPEFFECT OnDragEnter(HWND, const vt::win32::DragData& d, DWORD, POINT) override
    {
        ++enters;
        return d.IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(HWND, const vt::win32::DragData& d, DWORD, POINT) override
    {
        return d.IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    void OnDragLeave(HWND) override {}
    DROPEFFECT OnDrop(HWND, const vt::win32::DragData& d, DROPEFFECT, DROPEFFECT, POINT) override
    {
        // The sink frees this memory itself, so the text has to be copied out before GlobalFree.
        HGLOBAL mem = d.GetGlobalData(CF_TEXT);
        CString text;
        GetGlobalText(mem, text);
        GlobalFree(mem);
        dropped = text.GetString();
        return DROPEFFECT_COPY;
    }
};

TEST_F(WidgetTest, TextDragsOutOfTheWidgetOnly)
{
    TestField* f = new TestField("f");
    f->m_text = "Oak veneer";
    TestField* empty = new TestField("empty");
    root->Add(f);
    root->Add(empty);
    Layout();
    TextTarget target;
    ASSERT_TRUE(vt::win32::RegisterDropTarget(host.m_hWnd, &target));
    struct Case {
        const char* name;
        POINT release;
        bool dropped;
    } cases[] = {{"released inside the widget", {10, 10}, false}, {"dragged out onto the target", {150, 150}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.dropped.clear();
        POINT start = {10, 10}, end = c.release;
        ::ClientToScreen(root->m_hWnd, &start);
        ::ClientToScreen(root->m_hWnd, &end);
        // The script presses at the start, moves to the end with the button still held, and
        // releases there. Both points are in screen coordinates, converted from the root's client
        // area.
        std::vector<vt::win32::DragStep> steps(3);
        steps[0].pt = start;
        steps[0].keyState = MK_LBUTTON;
        steps[1].pt = end;
        steps[1].keyState = MK_LBUTTON;
        steps[2].kind = vt::win32::DragStep::Release;
        steps[2].pt = end;
        size_t next = 0;
        // Each call hands over one step, and false tells the drag that the path is used up. The
        // function refers to steps and next, so both must outlive the drag.
        vt::win32::SetDragPath([&](vt::win32::DragStep& s) {
            if (next >= steps.size())
                return false;
            s = steps[next++];
            return true;
        });
        EXPECT_EQ(f->StartTextDrag(), c.dropped ? TRUE : FALSE);
        EXPECT_EQ(target.dropped, c.dropped ? "Oak veneer" : "");
    }
    // The last path function refers to locals of the finished loop body, so it is removed before
    // another drag starts.
    vt::win32::SetDragPath(nullptr);
    EXPECT_FALSE(empty->StartTextDrag()) << "no text, no drag";
    // The registration holds the address of a local, so it has to end before the test returns.
    vt::win32::RevokeDropTarget(host.m_hWnd);
}

} // namespace
} // namespace vt::widgets::test
