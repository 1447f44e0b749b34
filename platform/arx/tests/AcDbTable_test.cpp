// AcDbTable_test.cpp: a table read from a drawing takes its size from the file only within
// bounds; the cell alignment of each row type survives saving and reading, and one set on a
// table read from an older drawing takes effect; a table and a table style of another program
// keep every group through a save, and what the program changes takes only its own places.
#include "platform/arx/AcDbTable.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/tests/ScheduleTable.h"
#include "testing/ChildProcess.h"
#include "testing/HeapInUse.h"
#include "testing/HeapPeak.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

namespace {

// A drawing with one table of `rows` x 3 cells (2 rows unless given), as saved.
std::string SavedTable(const vt::testing::TempDir& dir, int rows = 2)
{
    AcDbDatabase db;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    AcDbTable* table = new AcDbTable();
    table->setNumColumns(3);
    table->setNumRows(rows);
    table->setTextString(0, 0, "title");
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < 3; ++c) table->setTextString(r, c, ("cell " + std::to_string(r) + "." + std::to_string(c)).c_str());
    table->mergeCells(0, 0, 0, 2);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    ms->appendAcDbEntity(table);
    table->close();
    ms->close();
    EXPECT_EQ(Acad::eOk, db.saveAs(dir.file("table.dwg").c_str()));
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    return vt::testing::ReadFileBytes(dir.file("table.dwg"));
}

// Replaces the value of the first group `code` after `after` in the entities of a saved drawing.
std::string WithGroup(std::string text, const std::string& after, int code, const std::string& value)
{
    char head[16];
    std::snprintf(head, sizeof head, "%3d\r\n", code);
    size_t at = text.find(head, text.find(after, text.find("ENTITIES")));
    EXPECT_NE(std::string::npos, at) << code;
    size_t from = at + std::string(head).size();
    size_t to = text.find("\r\n", from);
    return text.replace(from, to - from, value);
}

} // namespace

TEST(AcDbTable, SizesFromTheFileAreCheckedBeforeAnythingIsMade)
{
    vt::testing::TempDir dir;
    const std::string good = SavedTable(dir);
    const size_t entity = good.find("ACAD_TABLE\r\n", good.find("ENTITIES"));
    ASSERT_NE(std::string::npos, entity);
    const int line = static_cast<int>(std::count(good.begin(), good.begin() + static_cast<long>(entity), '\n'));
    struct Case {
        const char* id;
        std::string bytes;
        const char* message; // nullptr: the drawing reads
    };
    const Case cases[] = {
        {"as saved", good, nullptr},
        {"negative row count", WithGroup(good, "AcDbTable", 91, "-1"), "rows"},
        {"negative column count", WithGroup(good, "AcDbTable", 92, "-5"), "columns"},
        {"far too many cells",
         WithGroup(WithGroup(good, "AcDbTable", 91, "100000"), "AcDbTable", 92, "100000"), "cells"},
        {"more cells than the file describes", WithGroup(good, "AcDbTable", 91, "2000"), "cells"},
        {"a million rows of no columns", WithGroup(WithGroup(good, "AcDbTable", 91, "1000000"), "AcDbTable", 92, "0"), "cells"},
        {"a million columns of no rows", WithGroup(WithGroup(good, "AcDbTable", 91, "0"), "AcDbTable", 92, "1000000"), "cells"},
        {"merge reaching past the table", WithGroup(good, "AcDbTable", 175, "2147483647"), "merged"},
        {"merge of no cells", WithGroup(good, "AcDbTable", 176, "0"), "merged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("t.dwg"), c.bytes));
        AcDbDatabase db(false, true);
        const Acad::ErrorStatus es = db.readDwgFile(dir.file("t.dwg").c_str());
        if (!c.message) {
            EXPECT_EQ(Acad::eOk, es) << db.vtLastFileError();
            continue;
        }
        EXPECT_EQ(Acad::eDwgNeedsRecovery, es);
        const std::string error = db.vtLastFileError();
        EXPECT_NE(std::string::npos, error.find("line " + std::to_string(line) + ":")) << error;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}

// What reading a drawing holds stays in proportion to the file's bytes, whatever sizes its
// tables declare: a drawing of one table of many cells, and one of five tables that each
// declare a million rows of no columns in a few hundred bytes.
TEST(AcDbTable, ReadingHoldsMemoryInProportionToTheFile)
{
    vt::testing::TempDir dir;
    const std::string many = SavedTable(dir, 200);
    std::string hostile = WithGroup(WithGroup(SavedTable(dir), "AcDbTable", 91, "1000000"), "AcDbTable", 92, "0");
    {
        const size_t from = hostile.find("  0\r\nACAD_TABLE\r\n"), to = hostile.find("  0\r\n", from + 5);
        const std::string record = hostile.substr(from, to - from);
        for (int k = 1; k < 5; ++k) {
            std::string copy = record;
            const size_t handle = copy.find("\r\n  5\r\n") + 9;
            copy.replace(handle, copy.find("\r\n", handle) - handle, "FF" + std::to_string(k));
            hostile.insert(to, copy);
        }
    }
    for (const std::string* bytes : {&many, static_cast<const std::string*>(&hostile)}) {
        SCOPED_TRACE(bytes == &many ? "a table of 600 cells" : "five tables of a million rows of no columns");
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("t.dwg"), *bytes));
        const size_t before = vt::testing::HeapInUse();
        AcDbDatabase db(false, true);
        const Acad::ErrorStatus es = db.readDwgFile(dir.file("t.dwg").c_str());
        const size_t kept = vt::testing::HeapInUse() - before;
        if (bytes == &many) {
            EXPECT_EQ(Acad::eOk, es) << db.vtLastFileError();
        }
        EXPECT_LE(kept, 16 * bytes->size() + (size_t{256} << 10))
            << "file " << bytes->size() << " bytes, kept " << kept << " ("
            << static_cast<double>(kept) / static_cast<double>(bytes->size()) << " bytes a file byte)";
    }
}

namespace {

// A drawing of one table of `side` x `side` cells, each described in the fewest bytes a file can
// give a cell (a group 1 of no text, in a file of LF line ends and codes not aligned: 3 bytes a
// cell).
std::string TableOfFewBytesACell(const vt::testing::TempDir& dir, int side)
{
    std::string text = WithGroup(WithGroup(SavedTable(dir), "AcDbTable", 91, std::to_string(side)), "AcDbTable", 92,
                                 std::to_string(side));
    {
        const size_t cols = text.find(" 92\r\n", text.find("AcDbTable\r\n", text.find("ACAD_TABLE")));
        const size_t after = text.find("\r\n", cols + 5) + 2;
        std::string cells;
        for (int k = 0; k < side * side; ++k) cells += "  1\r\n\r\n";
        text.insert(after, cells);
    }
    // LF line ends, codes not aligned.
    std::string bytes;
    bytes.reserve(text.size());
    bool code = true;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        if (code) line.erase(0, line.find_first_not_of(' '));
        bytes += line + "\n";
        code = !code;
        at = end + 2;
    }
    return bytes;
}

// A drawing of `count` lines in model space, as saved.
std::string SavedLines(const vt::testing::TempDir& dir, int count)
{
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    for (int i = 0; i < count; ++i) {
        AcDbLine* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i + 1.5, 2.25, 0));
        ms->appendAcDbEntity(line);
        line->close();
    }
    ms->close();
    EXPECT_EQ(Acad::eOk, db.saveAs(dir.file("lines.dwg").c_str()));
    return vt::testing::ReadFileBytes(dir.file("lines.dwg"));
}

// `text` (a drawing of one table) with its table's record made one of a type no class here
// reads: an object of a class not known here, kept as its groups.
std::string AsUnknownObject(std::string text)
{
    const size_t at = text.find("\nACAD_TABLE\n", text.find("ENTITIES"));
    EXPECT_NE(std::string::npos, at);
    return text.replace(at + 1, 10, "VT_UNKNOWN");
}

} // namespace

// A table of many cells each described in the fewest bytes a file can give a cell holds memory
// in proportion to the file: at most 16 bytes a byte of file, the keynote files' bound, once
// read and after a save.
TEST(AcDbTable, ATableOfManyCellsOfFewBytesHoldsMemoryInProportionToTheFile)
{
    vt::testing::TempDir dir;
    const std::string bytes = TableOfFewBytesACell(dir, 400);
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("t.dwg"), bytes));
    const size_t before = vt::testing::HeapInUse();
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("t.dwg").c_str())) << db.vtLastFileError();
    const size_t kept = vt::testing::HeapInUse() - before;
    EXPECT_LE(kept, 16 * bytes.size()) << "file " << bytes.size() << " bytes, kept " << kept << " ("
                                       << static_cast<double>(kept) / static_cast<double>(bytes.size()) << " bytes a file byte)";
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
    EXPECT_EQ(bytes, vt::testing::ReadFileBytes(dir.file("saved.dwg")));
}

// While a drawing is read, the memory held at once stays in proportion to the file too: at most
// 48 bytes a byte of file (a record is held unpacked while it is read, 72 bytes a group, which
// a record of groups of 3 bytes makes the most of), for a table of many cells of few bytes, an
// object of a class not known here of as many groups (whose groups were held twice while it
// was read, 54 bytes a byte) and a drawing of many lines. Measured in a child process of its
// own, which reads the drawing and nothing else.
TEST(AcDbTable, ReadingPeaksInProportionToTheFile)
{
    vt::testing::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a table of 600 x 600 cells of 3 bytes", TableOfFewBytesACell(dir, 600)},
        {"an object of a class not known here of 600 x 600 groups of 3 bytes", AsUnknownObject(TableOfFewBytesACell(dir, 600))},
        {"a drawing of 20,000 lines", SavedLines(dir, 20000)},
    };
    const std::string small = dir.file("small.dwg");
    ASSERT_TRUE(vt::testing::WriteFileBytes(small, TableOfFewBytesACell(dir, 3)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("t.dwg"), c.bytes));
        const std::string path = dir.file("t.dwg");
        vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
            { // what the first read of a process sets up once is not the drawing's
                AcDbDatabase first(false, true);
                if (first.readDwgFile(small.c_str()) != Acad::eOk) return 1;
            }
            vt::testing::HeapPeak peak;
            AcDbDatabase* db = new AcDbDatabase(false, true);
            if (db->readDwgFile(path.c_str()) != Acad::eOk) return 1;
            self.Send(std::to_string(peak.Bytes()));
            return 0; // the database is left to the child's end: only the read is measured
        });
        ASSERT_TRUE(child.started());
        std::string line;
        ASSERT_TRUE(child.ReadLine(line)) << "the child did not read the drawing";
        EXPECT_EQ(0, child.Wait());
        const long long peak = std::atoll(line.c_str());
        ASSERT_GE(peak, 0) << "the peak cannot be measured here";
        EXPECT_LE(static_cast<size_t>(peak), 48 * c.bytes.size())
            << "file " << c.bytes.size() << " bytes, peak " << peak << " ("
            << static_cast<double>(peak) / static_cast<double>(c.bytes.size()) << " bytes a file byte)";
    }
}

namespace {

using Alignments = std::array<AcDb::CellAlignment, 3>; // title, header and data rows

Alignments AlignmentsOf(const AcDbTable& table)
{
    return {table.alignment(AcDb::kTitleRow), table.alignment(AcDb::kHeaderRow), table.alignment(AcDb::kDataRow)};
}

// Takes every group 170 (cell alignment) out of the table's own groups in a saved drawing, as a
// drawing saved before tables kept their alignment holds them.
std::string WithoutTableAlignment(std::string text)
{
    const size_t from = text.find("ACAD_TABLE\r\n");
    const size_t to = text.find("  0\r\n", from);
    EXPECT_NE(std::string::npos, from);
    std::string table = text.substr(from, to - from);
    for (size_t at; (at = table.find("170\r\n")) != std::string::npos;)
        table.erase(at, table.find("\r\n", at + 5) + 2 - at);
    return text.replace(from, to - from, table);
}

} // namespace

// A table takes its style's alignment for the row types it leaves alone; a row type the table
// sets (its alignment, or another value, as the schedule writer sets text style and height)
// keeps its own, and each survives saving and reading. The style, as the schedule writer makes
// it, centres every row type.
TEST(AcDbTable, AlignmentOfEachRowTypeSurvivesSaveAndRead)
{
    struct Case {
        const char* id;
        std::function<void(AcDbTable&, AcDbObjectId standard)> set;
        Alignments expected;
        bool savedWithoutAlignment = false;
    };
    const Case cases[] = {
        {"nothing set: the style's", [](AcDbTable&, AcDbObjectId) {},
         {AcDb::kMiddleCenter, AcDb::kMiddleCenter, AcDb::kMiddleCenter}},
        {"text style and height set for every row type, as the schedule writer does",
         [](AcDbTable& t, AcDbObjectId standard) {
             t.setTextStyle(standard, AcDb::kAllRows);
             t.setTextHeight(0.25, AcDb::kAllRows);
         },
         {AcDb::kMiddleCenter, AcDb::kMiddleCenter, AcDb::kMiddleCenter}},
        {"alignment set for the title and the data rows",
         [](AcDbTable& t, AcDbObjectId) {
             EXPECT_EQ(Acad::eOk, t.setAlignment(AcDb::kTopCenter, AcDb::kTitleRow));
             EXPECT_EQ(Acad::eOk, t.setAlignment(AcDb::kMiddleLeft, AcDb::kDataRow));
         },
         {AcDb::kTopCenter, AcDb::kMiddleCenter, AcDb::kMiddleLeft}},
        {"alignment set after another value of the row type",
         [](AcDbTable& t, AcDbObjectId) {
             t.setTextHeight(0.3, AcDb::kHeaderRow);
             EXPECT_EQ(Acad::eOk, t.setAlignment(AcDb::kBottomRight, AcDb::kHeaderRow | AcDb::kDataRow));
         },
         {AcDb::kMiddleCenter, AcDb::kBottomRight, AcDb::kBottomRight}},
        {"row types set in a drawing saved without their alignment: the style's",
         [](AcDbTable& t, AcDbObjectId standard) { t.setTextStyle(standard, AcDb::kAllRows); },
         {AcDb::kMiddleCenter, AcDb::kMiddleCenter, AcDb::kMiddleCenter}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        const std::string file = dir.file("table.dwg");
        {
            AcDbDatabase db;
            acdbHostApplicationServices()->setWorkingDatabase(&db);
            AcDbTable* table = NewScheduleTable(db);
            ASSERT_NE(nullptr, table);
            c.set(*table, vt::arx::TextStyleByName(&db, "Standard"));
            if (!c.savedWithoutAlignment) {
                EXPECT_EQ(c.expected, AlignmentsOf(*table)) << "before the save";
            }
            AcDbBlockTableRecord* ms = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
            ms->appendAcDbEntity(table);
            table->close();
            ms->close();
            ASSERT_EQ(Acad::eOk, db.saveAs(file.c_str()));
            acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        }
        if (c.savedWithoutAlignment) {
            ASSERT_TRUE(vt::testing::WriteFileBytes(file, WithoutTableAlignment(vt::testing::ReadFileBytes(file))));
        }
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(file.c_str())) << db.vtLastFileError();
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
        AcDbBlockTableRecordIterator* it = nullptr;
        ms->newIterator(it);
        AcDbEntity* e = nullptr;
        ASSERT_FALSE(it->done());
        ASSERT_EQ(Acad::eOk, it->getEntity(e, AcDb::kForRead));
        const AcDbTable* table = AcDbTable::cast(e);
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(c.expected, AlignmentsOf(*table)) << "read back";
        e->close();
        delete it;
        ms->close();
    }
}

namespace {

// The first entity of model space of a database, opened as a table (null when it is none).
AcDbTable* OpenFirstTable(AcDbDatabase& db, AcDb::OpenMode mode)
{
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return nullptr;
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    AcDbEntity* e = nullptr;
    if (!it->done() && it->getEntity(e, mode) == Acad::eOk && !AcDbTable::cast(e)) {
        e->close();
        e = nullptr;
    }
    delete it;
    ms->close();
    return AcDbTable::cast(e);
}

} // namespace

// A table read from a drawing saved without its row types' alignment (they show the style's):
// an alignment set on it takes effect for the row types set, the others keep showing what they
// showed, and a save keeps it.
TEST(AcDbTable, AlignmentSetOnATableFromAnOlderDrawingTakesEffectAndIsSaved)
{
    vt::testing::TempDir dir;
    const std::string older = dir.file("older.dwg"), saved = dir.file("saved.dwg");
    {
        AcDbDatabase db;
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        AcDbTable* table = NewScheduleTable(db);
        ASSERT_NE(nullptr, table);
        table->setTextStyle(vt::arx::TextStyleByName(&db, "Standard"), AcDb::kAllRows);
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
        ms->appendAcDbEntity(table);
        table->close();
        ms->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(older.c_str()));
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    ASSERT_TRUE(vt::testing::WriteFileBytes(older, WithoutTableAlignment(vt::testing::ReadFileBytes(older))));
    const Alignments expected = {AcDb::kMiddleCenter, AcDb::kMiddleCenter, AcDb::kMiddleLeft};
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(older.c_str())) << db.vtLastFileError();
        AcDbTable* table = OpenFirstTable(db, AcDb::kForWrite);
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(Acad::eOk, table->setAlignment(AcDb::kMiddleLeft, AcDb::kDataRow));
        EXPECT_EQ(Acad::eOk, table->setTextHeight(0.3, AcDb::kHeaderRow));
        EXPECT_EQ(expected, AlignmentsOf(*table)) << "set";
        table->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str()));
    }
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(saved.c_str())) << db.vtLastFileError();
    AcDbTable* table = OpenFirstTable(db, AcDb::kForRead);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(expected, AlignmentsOf(*table)) << "read back";
    table->close();
}

namespace {

// A table of another program: 3 rows, 2 columns, the title merged over both columns; the table,
// each cell and the style hold groups the database does not model (the table's block, direction
// and override flags; each cell's flags, rotation, fill and borders; the style's cell data types
// and borders).
const char kTableHead[] =
    "100\nAcDbEntity\n  8\nSCHEDULE\n100\nAcDbBlockReference\n  2\n*T1\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
    "100\nAcDbTable\n280\n0\n342\nE\n343\n1A\n 11\n1.0\n 21\n0.0\n 31\n0.0\n 90\n22\n 91\n3\n 92\n2\n 93\n0\n 94\n0\n"
    " 95\n0\n 96\n0\n141\n0.5\n141\n0.4\n141\n0.4\n142\n2.5\n142\n3.0\n";

// One cell's groups: merged (173) and spanning columns x 1 row, its text, and a text style and
// height of its own where given; with `value`, the value block newer files give a cell after its
// text, where the text stands a second time (302).
std::string Cell(const char* text, int merged, int columns, const char* style = nullptr, bool value = false)
{
    std::string c = "171\n1\n172\n0\n173\n" + std::to_string(merged) + "\n174\n0\n175\n" + std::to_string(columns) +
                    "\n176\n1\n 91\n262144\n178\n0\n145\n0.0\n 92\n0\n  1\n" + text + "\n";
    if (value) c += "301\nCELL_VALUE\n 93\n0\n 90\n4\n 94\n0\n300\n\n302\n" + std::string(text) + "\n304\nACVALUE_END\n";
    if (style) c += "  7\n" + std::string(style) + "\n140\n0.25\n";
    return c + " 63\n7\n283\n0\n274\n-2\n284\n1\n";
}

std::string TableGroups(bool values = false)
{
    return kTableHead + Cell("Doors", 1, 2, nullptr, values) + Cell("", 1, 1, nullptr, values) +
           Cell("Mark", 0, 1, "Standard", values) + Cell("Width", 0, 1, "Standard", values) + Cell("D-1", 0, 1, nullptr, values) +
           Cell("900", 0, 1, nullptr, values);
}

std::string StyleGroups()
{
    std::string s = "100\nAcDbTableStyle\n280\n0\n  3\nDoor schedule\n 70\n0\n 71\n0\n 40\n0.06\n 41\n0.06\n280\n0\n281\n0\n";
    for (const char* height : {"0.25", "0.2", "0.18"})
        s += "  7\nStandard\n140\n" + std::string(height) + "\n170\n5\n 62\n1\n 63\n7\n283\n0\n 90\n512\n 91\n0\n"
             "274\n-2\n284\n1\n";
    return s;
}

std::string TableDrawing(bool values = false)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n  0\nACAD_TABLE\n  5\n40\n" + TableGroups(values) + "  0\nENDSEC\n"
           "  0\nSECTION\n  2\nOBJECTS\n"
           "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n  3\nACAD_TABLESTYLE\n350\nD\n"
           "  0\nDICTIONARY\n  5\nD\n330\nC\n100\nAcDbDictionary\n281\n1\n  3\nDoor schedule\n350\nE\n"
           "  0\nTABLESTYLE\n  5\nE\n330\nD\n" + StyleGroups() + "  0\nENDSEC\n  0\nEOF\n";
}

// Groups written one a line as "code=value " items, owner groups left out.
std::string Items(const std::string& groups)
{
    std::string out;
    std::istringstream in(groups);
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (std::atoi(code.c_str()) != 330) out += std::to_string(std::atoi(code.c_str())) + "=" + value + " ";
    }
    return out;
}

// The groups of the record of that type and handle in a saved drawing after its handle, as Items.
std::string SavedRecord(std::string file, const std::string& type, const std::string& handle)
{
    file.erase(std::remove(file.begin(), file.end(), '\r'), file.end()); // a save keeps the file's line ends
    const std::string head = "  0\n" + type + "\n  5\n" + handle + "\n";
    const size_t from = file.find(head);
    if (from == std::string::npos) return "(no " + type + " " + handle + ")";
    const size_t to = file.find("  0\n", from + head.size());
    return Items(file.substr(from + head.size(), to - from - head.size()));
}

// `items` with the n-th (from 0) "from" item replaced by "to".
std::string Replaced(std::string items, const std::string& from, const std::string& to, int n = 0)
{
    size_t at = items.find(from);
    while (n-- > 0 && at != std::string::npos) at = items.find(from, at + 1);
    EXPECT_NE(std::string::npos, at) << from;
    return at == std::string::npos ? items : items.replace(at, from.size(), to);
}

AcDbTableStyle* OpenStyle(AcDbDatabase& db, AcDbObjectId& id)
{
    AcDbTableStyle* style = nullptr;
    if (db.getAcDbObjectId(id, false, AcDbHandle("E")) != Acad::eOk) return nullptr;
    if (acdbOpenObject(style, id, AcDb::kForWrite) != Acad::eOk) return nullptr;
    return style;
}

} // namespace

// A table and its style as another program writes them, read and saved: every group comes back
// as read; a cell's text and a row type's height set here take the places of the file's values
// and change nothing else.
TEST(AcDbTable, TableAndStyleOfAnotherProgramKeepEveryGroupThroughASave)
{
    struct Case {
        const char* id;
        std::function<void(AcDbTable&, AcDbTableStyle&)> change;
        std::string table, style; // the saved records' groups
    };
    const Case cases[] = {
        {"unchanged", [](AcDbTable&, AcDbTableStyle&) {}, Items(TableGroups()), Items(StyleGroups())},
        {"a cell's text and the data rows' text height set",
         [](AcDbTable& t, AcDbTableStyle& s) {
             EXPECT_EQ(Acad::eOk, t.setTextString(2, 1, "1000"));
             EXPECT_EQ(Acad::eOk, s.setTextHeight(0.3, AcDb::kDataRow));
         },
         Replaced(Items(TableGroups()), "1=900 ", "1=1000 "), Replaced(Items(StyleGroups()), "140=0.18 ", "140=0.3 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), TableDrawing()));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        AcDbTable* table = OpenFirstTable(db, AcDb::kForWrite);
        ASSERT_NE(nullptr, table);
        AcDbObjectId styleId;
        AcDbTableStyle* style = OpenStyle(db, styleId);
        ASSERT_NE(nullptr, style);
        // The model reads what it models of the other program's table.
        EXPECT_EQ(3u, table->numRows());
        EXPECT_EQ(2u, table->numColumns());
        EXPECT_STREQ("Width", table->textStringConst(1, 1));
        EXPECT_TRUE(table->isMergedCell(0, 1));
        EXPECT_FALSE(table->isMergedCell(1, 0));
        EXPECT_EQ(styleId, table->tableStyle());
        c.change(*table, *style);
        table->close();
        style->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        const std::string saved = vt::testing::ReadFileBytes(dir.file("out.dwg"));
        EXPECT_EQ(c.table, SavedRecord(saved, "ACAD_TABLE", "40"));
        EXPECT_EQ(c.style, SavedRecord(saved, "TABLESTYLE", "E"));
    }
}

// A cell whose text also stands in its value block (302, as newer files write it): a text set
// here is written in both places, the other cells' value blocks as read, and the table reads
// back with the new text.
TEST(AcDbTable, ACellsTextSetIsWrittenInItsValueBlockToo)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), TableDrawing(true)));
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
    AcDbTable* table = OpenFirstTable(db, AcDb::kForWrite);
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ("900", table->textStringConst(2, 1));
    EXPECT_EQ(Acad::eOk, table->setTextString(2, 1, "1000"));
    table->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
    const std::string saved = vt::testing::ReadFileBytes(dir.file("out.dwg"));
    EXPECT_EQ(Replaced(Replaced(Items(TableGroups(true)), "1=900 ", "1=1000 "), "302=900 ", "302=1000 "),
              SavedRecord(saved, "ACAD_TABLE", "40"));
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("out.dwg").c_str())) << back.vtLastFileError();
    table = OpenFirstTable(back, AcDb::kForRead);
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ("1000", table->textStringConst(2, 1));
    EXPECT_STREQ("D-1", table->textStringConst(2, 0));
    table->close();
}

// A row added to a table of another program: the table's own groups stay, its cells are the
// database's, and the table reads back as the program left it.
TEST(AcDbTable, RowAddedToATableOfAnotherProgramIsSavedWithTheTablesOwnGroups)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), TableDrawing()));
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        AcDbTable* table = OpenFirstTable(db, AcDb::kForWrite);
        ASSERT_NE(nullptr, table);
        ASSERT_EQ(Acad::eOk, table->setNumRows(4));
        ASSERT_EQ(Acad::eOk, table->setTextString(3, 0, "D-2"));
        table->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
    }
    const std::string saved = SavedRecord(vt::testing::ReadFileBytes(dir.file("out.dwg")), "ACAD_TABLE", "40");
    for (const char* kept : {"2=*T1 ", "343=1A ", "11=1.0 21=0.0 31=0.0 90=22 91=4 92=2 93=0 94=0 95=0 96=0 "
                                                  "141=0.5 141=0.4 141=0.4 141=0.25 142=2.5 142=3.0 171=1 "})
        EXPECT_NE(std::string::npos, saved.find(kept)) << kept << " in " << saved;
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("out.dwg").c_str())) << db.vtLastFileError();
    AcDbTable* table = OpenFirstTable(db, AcDb::kForRead);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(4u, table->numRows());
    EXPECT_STREQ("Doors", table->textStringConst(0, 0));
    EXPECT_STREQ("900", table->textStringConst(2, 1));
    EXPECT_STREQ("D-2", table->textStringConst(3, 0));
    EXPECT_TRUE(table->isMergedCell(0, 1));
    table->close();
}
