// CAcadCadIterEntAll_test.cpp: the entity iterators: reverse selection order, entities no
// wrapper accepts skipped, HasNext that keeps its entity, cancelled selections, properties
// loaded by the selection iterator only.
#include "cad/CAcadCadIterEntAll.h"

#include <memory>

#include "cad/CAcadCadIterEntSel.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "testing/RecordingAppServices.h"
#include "testing/UiScript.h"

namespace {

using Kind = vt::win32::CommandPromptKind;

// Shared ground of the iterator tests: the host's drawing from the base class, the recording app
// services and one way of emptying an iterator.
class EntityIteratorTest : public DrawingHost {
protected:
    // Takes either iterator type. GetNext hands over ownership, so each entity is held in a
    // unique_ptr and freed once its handle is noted; the handles come back in the order the
    // iterator gave them.
    template <class Iter> std::vector<std::string> Drain(Iter& it)
    {
        std::vector<std::string> handles;
        while (it.HasNext()) {
            std::unique_ptr<CCadEntity> e(it.GetNext());
            // A null entity after a HasNext that said yes ends the walk instead of being
            // dereferenced; the shorter list then fails the comparison.
            if (!e) break;
            CString h;
            e->GetHandle(h);
            handles.push_back(h.GetString());
        }
        return handles;
    }
    vt::testing::RecordingAppServices app;
};

TEST_F(EntityIteratorTest, SelectedEntitiesComeBackInReverseOrderWithoutTheUnaccepted)
{
    DrawingBuilder b(curDb());
    std::string a = DrawingBuilder::Handle(b.Label("K-1", "a"));
    std::string line = DrawingBuilder::Handle(b.Line());
    std::string bb = DrawingBuilder::Handle(b.Insert(b.Block("B"), {{"W", "1"}}));
    std::string c = DrawingBuilder::Handle(b.Label("K-2", "c"));
    vt::testing::UiScript ui;
    // The line is picked too, second of four, so its absence below is the iterator's doing and not
    // the selection's.
    ui.commandPrompt(Kind::Selection, "Pick some", "#" + a + " #" + line + " #" + bb + " #" + c);
    CAcadCadIterEntSel it(curDb(), "Pick some");
    EXPECT_EQ(Drain(it), (std::vector<std::string>{c, bb, a}));
    EXPECT_TRUE(it.Ids().isEmpty());
    CAcadCadIterEntAll all(curDb());
    EXPECT_EQ(Drain(all), (std::vector<std::string>{c, bb, a})) << "every entity, in the order of the drawing";
}

TEST_F(EntityIteratorTest, HasNextKeepsTheNextEntityAndOnlyTheSelectionLoadsProperties)
{
    DrawingBuilder b(curDb());
    std::string label = DrawingBuilder::Handle(b.Label("K-1", "text"));
    vt::testing::UiScript ui;
    ui.commandPrompt(Kind::Selection, "Pick", "#" + label);
    CAcadCadIterEntSel sel(curDb(), "Pick");
    EXPECT_TRUE(sel.HasNext());
    // Asked twice on purpose: if HasNext moved on, the single label would be lost and GetNext
    // below would give null.
    EXPECT_TRUE(sel.HasNext());
    std::unique_ptr<CCadEntity> selected(sel.GetNext());
    ASSERT_NE(selected, nullptr);
    CString value;
    EXPECT_TRUE(selected->GetPropValue("Visible Value", value));
    EXPECT_FALSE(sel.HasNext());
    CAcadCadIterEntAll all(curDb());
    // GetNext without a HasNext before it must find the first entity by itself.
    std::unique_ptr<CCadEntity> bare(all.GetNext());
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->GetPropValue("Visible Value", value));
    EXPECT_EQ(all.GetNext(), nullptr);
}

TEST_F(EntityIteratorTest, UnacceptedOrCancelledSelectionsGiveNothing)
{
    DrawingBuilder b(curDb());
    std::string line = DrawingBuilder::Handle(b.Line());
    vt::testing::UiScript ui;
    ui.commandPrompt(Kind::Selection, "Lines", "#" + line);
    CAcadCadIterEntSel lines(curDb(), "Lines");
    EXPECT_FALSE(lines.HasNext());
    // The picked line was used up while HasNext looked for an acceptable entity, so no id is left
    // over.
    EXPECT_TRUE(lines.Ids().isEmpty());
    ui.cancelCommandPrompt(Kind::Selection, "Cancelled");
    CAcadCadIterEntAll cancelled(curDb(), "Cancelled");
    EXPECT_FALSE(cancelled.HasNext());
}

} // namespace
