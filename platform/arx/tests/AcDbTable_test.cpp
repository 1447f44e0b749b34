// AcDbTable_test.cpp: a table read from a drawing takes its size from the file only within bounds.
#include "platform/arx/AcDbTable.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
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
