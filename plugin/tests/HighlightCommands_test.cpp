// HighlightCommands_test.cpp: the commands that end in the highlight (the entities a mapping
// knows but no page holds, the entities pages hold) and the keynote chart command, with the
// plug-in's highlight and chart writer installed by the application object.
#include <gtest/gtest.h>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/tests/SavedRecords.h"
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
    // The last entity of model space opened for read as a table (null when it is none).
    AcDbTable* LastTable()
    {
        AcDbBlockTableRecord* model = nullptr;
        if (acdbOpenObject(model, Db()->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
            return nullptr;
        const AcDbObjectId last = model->vtEntities().empty() ? AcDbObjectId() : model->vtEntities().back();
        model->close();
        AcDbTable* t = nullptr;
        return acdbOpenObject(t, last, AcDb::kForRead) == Acad::eOk ? t : nullptr;
    }
    // Opens, as the current drawing, the drawing of that version the independent writer makes
    // (platform/arx/tests/ezdxf_exact.py) in `folder`; its path, "" when it cannot.
    std::string OpenMadeDrawing(const std::string& version, const std::string& folder)
    {
        const std::string path = folder + "/" + version + ".dwg";
        const std::string made = vt::testing::ShellOutput(
            "/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_exact.py") + "' make " + version + " '" + path + "' 2>&1");
        EXPECT_EQ("", made);
        const std::string said = Run("OPEN " + path + "\n");
        EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
        return made.empty() && said.find("Cannot") == std::string::npos ? path : "";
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
    AcDbTable* t = LastTable();
    ASSERT_NE(t, nullptr);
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
    const std::string path = OpenMadeDrawing("R12", dir.path());
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(Db()->vtConvertedFrom(), "AC1009");
    Interface(true);
    Build().Label("K-1", "Door");
    std::string said = Run("QRVBubble 50,60\n");
    EXPECT_EQ(said.find("Unable"), std::string::npos) << said;
    AcDbTable* t = LastTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numRows(), 3u) << "title, headings and the one keynote";
    EXPECT_STREQ(t->textStringConst(2, 0), "K-1");
    t->close();
    said = Run("QSAVE\n");
    EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(path.c_str())) << back.vtLastFileError();
    EXPECT_EQ("AC1021", back.vtFileVersion());
}

// The keynote chart drawn in a drawing another program wrote, and the drawing saved: every
// record of the file but those the chart touches comes back text for text; the new records are
// the chart's.
TEST_F(HighlightCommands, TheKeynoteChartChangesOnlyTheRecordsItTouches)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string path = OpenMadeDrawing("R2018", dir.path());
    ASSERT_FALSE(path.empty());
    const vt::arx::testing::Records original = vt::arx::testing::recordsOf(vt::testing::ReadFileBytes(path));
    Interface(true);
    Build().Label("K-1", "Door");
    const std::string said = Run("QRVBubble 50,60\nQSAVE\n");
    EXPECT_EQ(said.find("Unable"), std::string::npos) << said;
    EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
    const vt::arx::testing::Records saved = vt::arx::testing::recordsOf(vt::testing::ReadFileBytes(path));
    // The table style dictionary (named by the root dictionary's ACAD_TABLESTYLE) gains the
    // chart's style; nothing else of the file differs.
    std::string styles;
    for (const auto& [handle, record] : original.byHandle)
        for (size_t i = 0; i + 1 < record.groups.size(); ++i)
            if (record.groups[i] == "3=ACAD_TABLESTYLE") styles = record.groups[i + 1].substr(4);
    ASSERT_FALSE(styles.empty());
    std::string changed, style;
    for (const auto& [handle, record] : original.byHandle) {
        auto it = saved.byHandle.find(handle);
        if (it == saved.byHandle.end() || it->second.groups != record.groups) changed += record.type + " " + handle + " ";
    }
    for (const auto& [handle, record] : saved.byHandle)
        if (!original.byHandle.count(handle) && record.type == "TABLESTYLE") style = handle;
    EXPECT_EQ("DICTIONARY " + styles + " ", changed) << vt::arx::testing::differences(original, saved);
    std::vector<std::string> entries = original.byHandle.at(styles).groups;
    entries.push_back("3=QRVTableStyle");
    entries.push_back("350=" + style);
    EXPECT_EQ(entries, saved.byHandle.at(styles).groups) << "the chart's style is the last entry, by its key";
}

} // namespace
