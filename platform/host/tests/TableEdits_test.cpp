// TableEdits_test.cpp: tables (ACAD_TABLE) of drawings other programs wrote (the real drawings of
// shared/drawings/real that hold one, copied to a scratch folder) and a schedule table as the
// schedule writer makes it, moved and copied by MOVE and COPY and turned through transformBy:
// each table's corner and direction, and the entities of the block it shows (in the table's own
// coordinates), stand where an independent library (ezdxf, platform/arx/tests/ezdxf_geometry.py)
// moves them; a copy shows a block of its own and stays a table whose cells can be set; what a
// table cannot carry (a scale, a mirror, a turn out of its plane, a stretch) is refused, named,
// and leaves it as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/EntityGeometry.h"
#include "platform/arx/tests/ReferenceTransforms.h"
#include "platform/arx/tests/ScheduleTable.h"
#include "platform/host/tests/HostFixture.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

namespace {

namespace fs = std::filesystem;

std::string Reference(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_geometry.py") +
                                    "' " + args + " 2>&1");
}

std::string Folder() { return vt::testing::SourceFile("../shared/drawings/real"); }

// The real drawings that hold a table, by the kinds their README lists; and "schedule", a
// drawing the test makes of a schedule table as the schedule writer makes it.
std::vector<std::string> TableDrawings()
{
    std::vector<std::string> out;
    std::ifstream in(Folder() + "/README.md");
    static const std::regex row(R"(^\| ([A-Za-z0-9_]+)\.dxf \|.*ACAD_TABLE [0-9])");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, row)) out.push_back(m[1].str());
    out.push_back("schedule");
    return out;
}

std::vector<AcDbObjectId> Tables(AcDbDatabase& db)
{
    std::vector<AcDbObjectId> out;
    for (const AcDbObjectId& id : vt::arx::testing::ModelSpace(db))
        if (AcDbTable::cast(id.stub()->obj)) out.push_back(id);
    return out;
}

// A drawing of one schedule table of three rows and two columns at (10, 20), filled in and sized.
void MakeSchedule(const std::string& path)
{
    AcDbDatabase db(true, true);
    AcDbTable* table = NewScheduleTable(db);
    ASSERT_NE(table, nullptr);
    table->setPosition(AcGePoint3d(10, 20, 0));
    const char* texts[3][2] = {{"DOORS", ""}, {"Mark", "Width"}, {"D1", "900"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) table->setTextString(r, c, texts[r][c]);
    table->mergeCells(0, 0, 0, 1);
    table->setColumnWidth(4.0);
    table->setRowHeight(1.5);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    AcDbObjectId id;
    ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(id, table));
    table->close();
    ms->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(path.c_str())) << db.vtLastFileError();
}

class TableEdits : public HostFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // <name>.dwg of the scratch folder: the real drawing, or the schedule the test makes.
    void original(const std::string& name)
    {
        if (name == "schedule") return MakeSchedule(tmp.file(name + ".dwg"));
        fs::copy_file(Folder() + "/" + name + ".dxf", tmp.file(name + ".dwg"));
        fs::permissions(tmp.file(name + ".dwg"), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }

    // MOVE ALL or COPY ALL (by 3,-2) of <name>.dwg, saved as <name>-move-<move|copy>.dwg: what the
    // command said.
    std::string command(const std::string& name, const std::string& which)
    {
        const std::string how = which == "MOVE" ? "move" : "copy";
        const std::string path = tmp.file(name + "-move-" + how + ".dwg");
        fs::copy_file(tmp.file(name + ".dwg"), path);
        std::string said = run("OPEN " + path + "\n");
        if (said.find("Cannot") != std::string::npos) return said;
        acDocManager->curDocument()->database()->setTilemode(true);
        said = run(which + " ALL\n\n0,0 3,-2\n");
        run("QSAVE\nCLOSE\n");
        return said;
    }
};

} // namespace

// MOVE, COPY and a turn of each table, compared with the reference's move of the table's frame
// and of each entity of its block.
TEST_P(TableEdits, MoveCopyAndTurnCarryTheTableAndItsBlock)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_TRUE(fs::is_directory(Folder())) << Folder() << " is missing";
    const std::string name = GetParam();
    ASSERT_NO_FATAL_FAILURE(original(name));
    for (const char* which : {"MOVE", "COPY"}) {
        const std::string said = command(name, which);
        EXPECT_EQ(said.find("ACAD_TABLE"), std::string::npos) << said;
        EXPECT_EQ(said.find("Cannot"), std::string::npos) << said;
    }
    // The turn, through transformBy of each table alone.
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(tmp.file(name + ".dwg").c_str())) << db.vtLastFileError();
        const std::vector<AcDbObjectId> tables = Tables(db);
        ASSERT_FALSE(tables.empty());
        std::ofstream out(tmp.file(name + "-turn-api.txt"));
        out.precision(17);
        for (const AcDbObjectId& id : tables) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
            const Acad::ErrorStatus es = e->transformBy(vt::arx::testing::kReferenceTransforms[1].m);
            EXPECT_EQ(Acad::eOk, es);
            out << vt::arx::testing::HandleOf(e) << " " << vt::arx::KindOf(e) << " " << acadErrorStatusText(es);
            vt::arx::testing::WriteExtents(out, e);
            out << "\n";
            e->close();
        }
        out.close();
        ASSERT_EQ(Acad::eOk, db.saveAs(tmp.file(name + "-turn-api.dwg").c_str())) << db.vtLastFileError();
    }
    const std::string report = Reference("check '" + tmp.path() + "' " + name + ":move:move:ACAD_TABLE " + name +
                                         ":move:copy:ACAD_TABLE " + name + ":turn:api:ACAD_TABLE");
    EXPECT_NE(report.find(" 0 faults"), std::string::npos) << report;
    EXPECT_EQ(report.find(" 0 entities compared"), std::string::npos) << report;
    std::cout << report; // what was compared
}

// A copy shows a block of its own (a copy of its original's, under another name) and stays a
// table: a cell set on it is the copy's alone, in the save as an independent reader reads it.
TEST_P(TableEdits, ACopyShowsABlockOfItsOwnAndTakesItsOwnCells)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_TRUE(fs::is_directory(Folder())) << Folder() << " is missing";
    const std::string name = GetParam();
    ASSERT_NO_FATAL_FAILURE(original(name));
    command(name, "COPY");
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(tmp.file(name + "-move-copy.dwg").c_str())) << db.vtLastFileError();
    const std::vector<AcDbObjectId> tables = Tables(db);
    ASSERT_EQ(2u, tables.size());
    AcDbTable* first = nullptr;
    AcDbTable* copy = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(first, tables[0], AcDb::kForRead));
    ASSERT_EQ(Acad::eOk, acdbOpenObject(copy, tables[1], AcDb::kForWrite));
    const AcDbObjectId block = first->vtBlock(), copied = copy->vtBlock();
    if (name == "schedule") { // the schedule writer's table shows no block
        EXPECT_TRUE(block.isNull());
        EXPECT_TRUE(copied.isNull());
    } else {
        ASSERT_TRUE(block.isValid());
        ASSERT_TRUE(copied.isValid());
        EXPECT_NE(block, copied);
        const AcDbBlockTableRecord* a = AcDbBlockTableRecord::cast(block.stub()->obj);
        const AcDbBlockTableRecord* b = AcDbBlockTableRecord::cast(copied.stub()->obj);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->vtEntities().size(), b->vtEntities().size());
        EXPECT_TRUE(b->isAnonymous());
        EXPECT_NE(a->vtName(), b->vtName());
    }
    EXPECT_EQ(first->numRows(), copy->numRows());
    EXPECT_EQ(first->numColumns(), copy->numColumns());
    EXPECT_EQ(Acad::eOk, copy->setTextString(copy->numRows() - 1, 0, "copied"));
    const std::string before = first->textStringConst(first->numRows() - 1, 0);
    const int rows = static_cast<int>(copy->numRows()), cols = static_cast<int>(copy->numColumns());
    first->close();
    copy->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(tmp.file(name + "-cells.dwg").c_str())) << db.vtLastFileError();
    const std::string cells = vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("plugin/tests/table_cells.py") +
                                                       "' '" + tmp.file(name + "-cells.dwg") + "' 2>&1");
    const std::string table = "TABLE " + std::to_string(rows) + " " + std::to_string(cols) + "\n";
    const std::string last = "CELL " + std::to_string(rows - 1) + " 0 ";
    EXPECT_NE(cells.find("ERRORS 0\n"), std::string::npos) << cells;
    // The original's cell as it was (a cell of no text may give none), then the copy's as set.
    const size_t second = cells.find(table, cells.find(table) + 1);
    ASSERT_NE(second, std::string::npos) << cells;
    EXPECT_EQ(cells.substr(0, second).find(last + "copied\n"), std::string::npos) << cells;
    if (!before.empty()) {
        EXPECT_NE(cells.substr(0, second).find(last + before + "\n"), std::string::npos) << cells;
    }
    EXPECT_NE(cells.substr(second).find(last + "copied\n"), std::string::npos) << cells;
}

// A scale, a mirror, a turn out of the xy plane and a stretch are refused, each named, and leave
// the table where it was.
TEST_P(TableEdits, WhatATableCannotCarryIsRefusedWhole)
{
    ASSERT_TRUE(fs::is_directory(Folder())) << Folder() << " is missing";
    const std::string name = GetParam();
    ASSERT_NO_FATAL_FAILURE(original(name));
    const struct {
        AcGeMatrix3d m;
        Acad::ErrorStatus status;
        const char* text;
    } cases[] = {
        {vt::arx::testing::kReferenceTransforms[2].m, Acad::eNotApplicable, "(it only moves and turns in its plane)"},
        {vt::arx::testing::kReferenceTransforms[3].m, Acad::eNotApplicable, "(it only moves and turns in its plane)"},
        {vt::arx::testing::kFurtherTransforms[0].m, Acad::eNotApplicable, "(it only moves and turns in its plane)"},
        {vt::arx::testing::kFurtherTransforms[1].m, Acad::eCannotScaleNonUniformly, "under a non-uniform scale"},
    };
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(tmp.file(name + ".dwg").c_str())) << db.vtLastFileError();
    for (const auto& c : cases)
        for (const AcDbObjectId& id : Tables(db)) {
            AcDbTable* t = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(t, id, AcDb::kForWrite));
            const AcGePoint3d at = t->position();
            const AcGeVector3d along = t->direction();
            const Acad::ErrorStatus es = t->transformBy(c.m);
            EXPECT_EQ(c.status, es);
            EXPECT_STREQ(c.text, vt::arx::RefusalText(vt::arx::RefusalOf(t, c.m, es)));
            EXPECT_TRUE(t->position().isEqualTo(at, 0) && t->direction().isEqualTo(along, 0));
            t->close();
        }
}

INSTANTIATE_TEST_SUITE_P(Drawings, TableEdits, ::testing::ValuesIn(TableDrawings()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
