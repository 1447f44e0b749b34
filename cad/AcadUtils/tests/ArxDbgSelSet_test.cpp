// ArxDbgSelSet_test.cpp: selections made, confirmed empty, cancelled, and of every entity.
#include "cad/AcadUtils/ArxDbgSelSet.h"

#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/tests/DrawingHost.h"
#include "platform/host/HostImpl.h"
#include "testing/UiScript.h"

namespace {

using Kind = vt::win32::CommandPromptKind;
using vt::testing::UiScript;

// Drives object selection with scripted prompt answers and checks the status, the ids and the
// number of sets the host still holds. A cancelled selection holds no set, while one confirmed
// empty holds a set of zero objects. The host's count shows whether sets are freed, both when the
// holder goes out of scope and when it selects again.
class SelSetTest : public DrawingHost {
protected:
    std::vector<std::string> lines(int n)
    {
        // The blank after the second point enters that point, and the line end is then an empty
        // answer that ends LINE with one segment.
        for (int i = 0; i < n; ++i) run("LINE " + std::to_string(i) + ",0 " + std::to_string(i) + ",1 \n");
        std::vector<std::string> handles;
        for (const AcDbObjectId& id : vt::host::CurrentSpaceEntities(cur())) {
            CString h;
            ArxDbgUtils::objectIdToHandleText(id, h);
            handles.push_back(h.GetString());
        }
        return handles;
    }
    size_t hostSets() { return host.impl()->selectionSets.size(); }
};

TEST_F(SelSetTest, EscapeEmptyConfirmationAndAnEmptyDrawing)
{
    {
        ArxDbgSelSet ss;
        // A holder that has selected nothing yet reports the same status as a cancelled one.
        EXPECT_EQ(ss.lastStatus(), ArxDbgSelSet::kCanceled);
        EXPECT_EQ(ss.selectAll(), ArxDbgSelSet::kNone); // nothing in the drawing
        EXPECT_EQ(ss.count(), 0);
    }
    EXPECT_EQ(hostSets(), 0u);
    {
        UiScript ui;
        ui.cancelCommandPrompt(Kind::Selection, "Select objects: ");
        ArxDbgSelSet ss;
        EXPECT_EQ(ss.selectWithPrompts(nullptr, nullptr, nullptr), ArxDbgSelSet::kCanceled);
        EXPECT_FALSE(ss.holdsSet());
        AcDbObjectIdArray ids;
        // Asking for ids without a set adds none and prints a message instead of failing.
        std::string out = printed([&] { ss.collectObjectIds(ids); });
        EXPECT_TRUE(ids.isEmpty());
        EXPECT_EQ(out, "\nInvalid selection set.");
    }
    {
        UiScript ui;
        ui.emptyCommandPrompt(Kind::Selection, "Select objects: ");
        ArxDbgSelSet ss;
        EXPECT_EQ(ss.selectWithPrompts("", "", nullptr), ArxDbgSelSet::kNone);
        EXPECT_TRUE(ss.holdsSet());
        EXPECT_EQ(ss.count(), 0);
    }
    EXPECT_EQ(hostSets(), 0u);
}

TEST_F(SelSetTest, SelectedIdsKeepTheOrderOfTheSet)
{
    std::vector<std::string> h = lines(3);
    std::vector<AcDbObjectId> all = vt::host::CurrentSpaceEntities(cur());
    UiScript ui;
    // The third line is picked before the first, so the order of the set differs from the drawing
    // order: all[2] has to come out ahead of all[0].
    ui.commandPrompt(Kind::Selection, "Pick some", "#" + h[2] + " #" + h[0]);
    ArxDbgSelSet ss;
    ASSERT_EQ(ss.selectWithPrompts("Pick some", nullptr, nullptr), ArxDbgSelSet::kSelected);
    AcDbObjectIdArray ids;
    ids.append(AcDbObjectId::kNull); // kept: the array is not cleared
    ss.collectObjectIds(ids);
    // One null id put in beforehand plus two selected ones make 3.
    ASSERT_EQ(ids.length(), 3);
    EXPECT_EQ(ids[1], all[2]);
    EXPECT_EQ(ids[2], all[0]);

    ArxDbgSelSet every;
    ASSERT_EQ(every.selectAll(), ArxDbgSelSet::kSelected);
    EXPECT_EQ(every.count(), 3);
}

TEST_F(SelSetTest, SelectingAgainFreesTheSetHeldBefore)
{
    std::vector<std::string> h = lines(1);
    ArxDbgSelSet ss;
    ASSERT_EQ(ss.selectAll(), ArxDbgSelSet::kSelected);
    EXPECT_EQ(hostSets(), 1u);
    UiScript ui;
    ui.commandPrompt(Kind::Selection, "Select objects: ", "#" + h[0]);
    ASSERT_EQ(ss.selectWithPrompts(nullptr, nullptr, nullptr), ArxDbgSelSet::kSelected);
    // The count would be 2 here if the set from selectAll were still held.
    EXPECT_EQ(hostSets(), 1u);
    EXPECT_EQ(ss.count(), 1);
}

} // namespace
