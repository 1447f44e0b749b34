// ForeignDrawings_test.cpp: drawings another program wrote, in every DXF version from R12 on,
// opened in the host, a line drawn and saved: an independent reader finds every object of the
// original in the saved file, unchanged, and reads the file strictly (the differences the
// system is known to make are listed in platform/arx/tests/ezdxf_known_differences.txt). An
// older drawing naming a code page the reader does not know opens, and the host says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/arx/tests/ScheduleTable.h"
#include "platform/host/tests/HostFixture.h"
#include "testing/ForeignDrawings.h"
#include "testing/TempDir.h"

namespace {

class ForeignDrawings : public HostFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(ForeignDrawings, OpenedChangedAndSavedKeepsEveryObject)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string version = GetParam();
    std::filesystem::create_directory(tmp.file("original"));
    std::string why;
    const std::string original = vt::testing::MakeForeignDrawing(tmp.file("original"), version, why);
    ASSERT_FALSE(original.empty()) << why;
    const std::string path = tmp.file(version + ".dwg");
    std::filesystem::copy_file(original, path);

    std::string said = run("OPEN " + path + "\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    said = run("LINE 1,1 5,5 \nQSAVE\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;

    const vt::testing::Comparison c =
        vt::testing::CompareForeignDrawing(original, path, "host/" + version, {"LINE@layout:Model=1"});
    EXPECT_TRUE(c.passed) << c.output;
}

INSTANTIATE_TEST_SUITE_P(Versions, ForeignDrawings, ::testing::ValuesIn(vt::testing::ForeignVersions()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

class OlderCodePages : public HostFixture {};

TEST_F(OlderCodePages, UnknownCodePageIsReadAsAnsi1252AndSaidOnce)
{
    const std::string path = tmp.file("old.dwg");
    const std::string drawing =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$DWGCODEPAGE\r\n  3\r\n"
        "mac-roman\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n  5\r\n20\r\n  8\r\n0\r\n"
        " 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\ncaf\xE9\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    ASSERT_TRUE(vt::testing::WriteFileBytes(path, drawing));
    const std::string note = "The code page \"mac-roman\" that the drawing names is not known here: its texts are read as ANSI_1252.";
    std::string said = run("OPEN " + path + "\n");
    EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
    EXPECT_NE(said.find("\n" + note + "\n"), std::string::npos) << said;
    EXPECT_EQ(said.find(note), said.rfind(note)) << "said once: " << said;
    said = run("LINE 1,1 5,5 \nQSAVE\n");
    EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
    EXPECT_EQ(said.find("code page"), std::string::npos) << said;
    const std::string saved = vt::testing::ReadFileBytes(path);
    EXPECT_NE(saved.find("$DWGCODEPAGE\r\n  3\r\nmac-roman\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("$ACADVER\r\n  1\r\nAC1015\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\ncaf\xE9\r\n"), std::string::npos) << saved; // its own bytes, in its code page
}

// The first save of a drawing older than R2000 says in one line that it converts the drawing
// (to the current version); later saves say it no more. A drawing of R2000 or later is saved in
// its version without a word.
class OlderVersions : public HostFixture {};

TEST_F(OlderVersions, TheFirstSaveOfAnR12DrawingSaysItConvertsIt)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        const char* version;
        bool told;
    } cases[] = {{"R12", true}, {"R2000", false}, {"R2018", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string folder = tmp.file(std::string("made-") + c.version);
        std::filesystem::create_directory(folder);
        std::string why;
        const std::string original = vt::testing::MakeForeignDrawing(folder, c.version, why);
        ASSERT_FALSE(original.empty()) << why;
        const std::string path = tmp.file(std::string(c.version) + ".dwg");
        std::filesystem::copy_file(original, path);
        std::string said = run("OPEN " + path + "\n");
        ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
        const std::string told = "\n" + path + " was a drawing of R12 (AC1009): it is saved as one of R2007 (AC1021).\n";
        said = run("LINE 1,1 5,5 \nQSAVE\n");
        EXPECT_EQ(c.told, said.find(told) != std::string::npos) << said;
        EXPECT_EQ(said.find(" was a drawing of "), said.rfind(" was a drawing of ")) << said;
        said = run("LINE 2,2 6,6 \nQSAVE\n");
        EXPECT_EQ(said.find(" was a drawing of "), std::string::npos) << said;
        std::string saved = vt::testing::ReadFileBytes(path);
        saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end()); // the file's line ends, whichever
        EXPECT_NE(saved.find(std::string("$ACADVER\n  1\n") + (c.told ? "AC1021" : "AC1")), std::string::npos);
        run("CLOSE\n");
    }
}

// A drawing that names no version ($ACADVER) is saved as one of the current version: the first
// save says so, as for an older one.
TEST_F(OlderVersions, TheFirstSaveOfADrawingOfNoVersionSaysItConvertsIt)
{
    const std::string path = tmp.file("noversion.dwg");
    std::ofstream(path, std::ios::binary) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                             " 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
    std::string said = run("OPEN " + path + "\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    said = run("LINE 1,1 5,5 \nQSAVE\n");
    EXPECT_NE(said.find("\n" + path + " named no version: it is saved as one of R2007 (AC1021).\n"), std::string::npos) << said;
    said = run("LINE 2,2 6,6 \nQSAVE\n");
    EXPECT_EQ(said.find(" named no version"), std::string::npos) << said;
    run("CLOSE\n");
}

// Draws a table of a table style of its own into model space of the current drawing, as a
// schedule is drawn.
void drawTable()
{
    AcDbDatabase* db = acDocManager->curDocument()->database();
    AcDbTable* table = NewScheduleTable(*db);
    AcDbBlockTableRecord* ms = nullptr;
    if (!table || acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        delete table;
        return;
    }
    AcDbObjectId id;
    if (ms->appendAcDbEntity(id, table) == Acad::eOk) table->close();
    else delete table;
    ms->close();
}

// An R2000 drawing that gains a table is saved as one of the first format that holds tables,
// and its first such save says so in one line; later saves say it no more.
TEST_F(OlderVersions, AnR2000DrawingThatGainsATableSaysOnceItIsSavedInALaterFormat)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_TRUE(loadPlugin());
    ASSERT_EQ(acedRegCmds->addCommand("VTTESTS", "VTTABLE", "VTTABLE", ACRX_CMD_MODAL, drawTable), Acad::eOk);
    std::filesystem::create_directory(tmp.file("made"));
    std::string why;
    const std::string original = vt::testing::MakeForeignDrawing(tmp.file("made"), "R2000", why);
    ASSERT_FALSE(original.empty()) << why;
    const std::string path = tmp.file("R2000.dwg");
    std::filesystem::copy_file(original, path);
    std::string said = run("OPEN " + path + "\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    said = run("LINE 1,1 5,5 \nQSAVE\n");
    EXPECT_EQ(said.find(" is saved as one of "), std::string::npos) << said; // a line: R2000 holds it
    const std::string told = "\n" + path + " is saved as one of R2004 (AC1018): it now holds a table.\n";
    said = run("VTTABLE\nQSAVE\n");
    EXPECT_NE(said.find(told), std::string::npos) << said;
    EXPECT_EQ(said.find(" is saved as one of "), said.rfind(" is saved as one of ")) << said;
    said = run("LINE 2,2 6,6 \nQSAVE\n");
    EXPECT_EQ(said.find(" is saved as one of "), std::string::npos) << said;
    std::string saved = vt::testing::ReadFileBytes(path);
    saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end()); // the file's line ends, whichever
    EXPECT_NE(saved.find("$ACADVER\n  1\nAC1018\n"), std::string::npos);
    EXPECT_NE(saved.find("\n  0\nCLASS\n  1\nACAD_TABLE\n"), std::string::npos);
    run("CLOSE\n");
}

} // namespace
