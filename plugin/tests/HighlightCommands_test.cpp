// HighlightCommands_test.cpp: the commands that end in the highlight (the entities a mapping
// knows but no page holds, the entities pages hold) and the keynote chart command, with the
// plug-in's highlight and chart writer installed by the application object.
#include <gtest/gtest.h>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbTable.h"
#include "plugin/tests/CommandHost.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

namespace {

using Strings = std::vector<std::string>;

class HighlightCommands : public CommandHost {
protected:
    void SetUp() override
    {
        CommandHost::SetUp();
        vt::host::CurrentImpl()->drawnVectors.clear();
    }
    // The number of boxes drawn in colour 2 when the highlight started (six vectors each).
    static size_t BoxesShown()
    {
        size_t n = 0;
        for (const auto& v : vt::host::CurrentImpl()->drawnVectors)
            n += v.color == 2;
        return n / 6;
    }
    // The lower left corners of the boxes drawn first, as "x,y".
    static Strings Corners()
    {
        Strings out;
        const auto& v = vt::host::CurrentImpl()->drawnVectors;
        for (size_t i = 0; i + 6 <= v.size() && v[i].color == 2; i += 6)
            out.push_back(std::to_string(static_cast<int>(v[i].from[0])) + "," +
                          std::to_string(static_cast<int>(v[i].from[1])));
        return out;
    }
    AcDbObjectId MappedLine(const char* mapId, double x)
    {
        DrawingBuilder build(Db());
        AcDbObjectId id = build.Append(new AcDbLine(AcGePoint3d(x, 0, 0), AcGePoint3d(x + 1, 1, 0)));
        build.SetTags(id, {{XdataTag::kKeynoteId, mapId}, {XdataTag::kKeynoteText, "text"}, {XdataTag::kUserEntity, "Yes"}});
        return id;
    }
};

// Entities whose map exists and that no page holds are boxed; the others are not.
TEST_F(HighlightCommands, ShownopagesBoxesMappedEntitiesWithoutAPage)
{
    CommandInterface* iface = Interface(true);
    iface->maps = {"DOOR"};
    AcDbObjectId free = MappedLine("DOOR", 10), held = MappedLine("DOOR", 20);
    MappedLine("WINDOW", 30); // no map
    iface->assigned = {H(held)};
    (void)free;
    std::string said = Run("QRVShownopages K113\n");
    EXPECT_NE(said.find("MOVE MOUSE to 'flicker'"), std::string::npos) << said;
    EXPECT_EQ(Corners(), (Strings{"10,0"}));
    EXPECT_EQ(host.temporaryVectors(), 0);
}

TEST_F(HighlightCommands, ShowAssignedBoxesTheEntitiesPagesHold)
{
    CommandInterface* iface = Interface(true);
    iface->maps = {"DOOR"};
    MappedLine("DOOR", 10);
    AcDbObjectId held = MappedLine("DOOR", 20), other = MappedLine("WINDOW", 40);
    iface->assigned = {H(held), H(other)};
    Run("QRVShowAssigned M K113\n");
    EXPECT_EQ(Corners(), (Strings{"20,0", "40,0"}));
    EXPECT_EQ(BoxesShown(), 2u);
}

// Nothing to show: the command ends without the highlight's prompt.
TEST_F(HighlightCommands, NothingToShowAsksNothing)
{
    Interface(true);
    MappedLine("DOOR", 10);
    std::string said = Run("QRVShowAssigned\n");
    EXPECT_EQ(said.find("MOVE MOUSE"), std::string::npos) << said;
    EXPECT_TRUE(vt::host::CurrentImpl()->drawnVectors.empty());
}

// The keynote chart is written as a table at the point picked.
TEST_F(HighlightCommands, BubbleWritesTheKeynoteChartAtThePoint)
{
    Interface(true);
    Build().Label("K-1", "Door");
    Build().Label("K-1", "Door");
    Run("QRVBubble 50,60\n");
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, Db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbObjectId last = model->vtEntities().back();
    model->close();
    AcDbTable* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, last, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(t->numRows(), 3u) << "title, headings and the one keynote";
    EXPECT_STREQ(t->textStringConst(2, 0), "K-1");
    EXPECT_DOUBLE_EQ(t->position().x, 50);
    EXPECT_DOUBLE_EQ(t->position().y, 60);
    t->close();
}

// In a drawing read from an R12 file (which has no table style dictionary of its own), the chart
// is written as in any other: the conversion gives the drawing what a table needs.
TEST_F(HighlightCommands, BubbleWritesTheKeynoteChartInAnR12Drawing)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string path = dir.file("r12.dwg");
    ASSERT_EQ("", vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_exact.py") +
                                          "' make R12 '" + path + "' 2>&1"));
    std::string said = Run("OPEN " + path + "\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    ASSERT_EQ(Db()->vtConvertedFrom(), "AC1009");
    Interface(true);
    Build().Label("K-1", "Door");
    said = Run("QRVBubble 50,60\n");
    EXPECT_EQ(said.find("Unable"), std::string::npos) << said;
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, Db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbObjectId last = model->vtEntities().back();
    model->close();
    AcDbTable* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, last, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(t->numRows(), 3u) << "title, headings and the one keynote";
    EXPECT_STREQ(t->textStringConst(2, 0), "K-1");
    t->close();
    said = Run("QSAVE\n");
    EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(path.c_str())) << back.vtLastFileError();
    EXPECT_EQ("AC1021", back.vtFileVersion());
}

} // namespace
