// AcDbTable_test.cpp: a table read from a drawing takes its size from the file only within
// bounds; the cell alignment of each row type survives saving and reading, and one set on a
// table read from an older drawing takes effect.
#include "platform/arx/AcDbTable.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/tests/ScheduleTable.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace {

// A drawing with one 2 x 3 table, as saved.
std::string SavedTable(const vt::testing::TempDir& dir)
{
    AcDbDatabase db;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    AcDbTable* table = new AcDbTable();
    table->setNumColumns(3);
    table->setNumRows(2);
    table->setTextString(0, 0, "title");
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

// Replaces the value of the first group `code` after `after` in a saved drawing.
std::string WithGroup(std::string text, const std::string& after, int code, const std::string& value)
{
    char head[16];
    std::snprintf(head, sizeof head, "%3d\r\n", code);
    size_t at = text.find(head, text.find(after));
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
    const size_t entity = good.find("ACAD_TABLE\r\n");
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
