// CBubbleSchedTbl_test.cpp: the keynote chart's rows from the labels of the current space, and
// the chart written by the table writer and by the text writer.
#include "plugin/CBubbleSchedTbl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cad/DocLock.h"
#include "cad/tests/DrawingBuilder.h"
#include "coordination/CQrvSchedGen.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/tests/ReferenceTransforms.h"
#include "plugin/CAutoCadQrvSchedGen.h"
#include "plugin/tests/ShellHost.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Reads the chart through its own accessors. GetCell takes the column first and the row second, so
// the loops swap their variables in the call. Row 0 holds the headings, and the title is not among
// the rows.
Rows RowsOf(CBubbleSchedTbl& t)
{
    Rows out;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        out.emplace_back();
        for (int c = 0; c < t.GetColCount(); ++c)
            out.back().push_back(t.GetCell(c, r).str());
    }
    return out;
}

// Adds nothing to ShellHost. The tests take the drawing from its Db() and type commands through
// its Run().
class KeynoteChart : public ShellHost {};

// Labels in the order of the space, each distinct triple once (the first wins); plain texts and
// erased labels are not keynotes of the chart.
TEST_F(KeynoteChart, DistinctLabelsInSpaceOrder)
{
    DrawingBuilder b(Db());
    b.Label("K-2", "Door");
    b.MText("not a label");
    b.Label("K-1", "Window");
    b.Label("K-2", "Door");                                 // the same triple
    // A text counts as a keynote through its tags, not through the way it was made. Its content
    // fills the Note Text column and the kKeynoteText tag fills Description, so this entry differs
    // from the first label in the middle column alone and still earns a row.
    b.MText("Door", {{XdataTag::kKeynoteId, "K-2"}, {XdataTag::kKeynoteText, "Frame"}}); // another description
    AcDbObjectId gone = b.Label("K-9", "Erased");
    {
        // The block ends the lock before the chart is built, and the entity is closed within it,
        // so the chart does not meet an entity still open for write.
        DocLock lock(Db());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, gone, AcDb::kForWrite), Acad::eOk);
        e->erase(true);
        e->close();
    }
    CBubbleSchedTbl chart;
    // Five keynotes went in. The repeated K-2 and the erased K-9 drop out, which leaves three rows
    // below the headings.
    EXPECT_EQ(RowsOf(chart), (Rows{{"KeyID", "Description", "Note Text"},
                                   {"K-2", "Door", "Door"},
                                   {"K-1", "Window", "Window"},
                                   {"K-2", "Frame", "Door"}}));
    EXPECT_EQ(chart.GetTitle().str(), "MyTitle");
    EXPECT_EQ(chart.GetSchedFile().str(), "MYTITLE");
    // Setting a file name has no effect on this chart: the getter gives the same name before and
    // after.
    chart.SetSchedFile("elsewhere");
    EXPECT_EQ(chart.GetSchedFile().str(), "MYTITLE");
    // The valid columns are 0 to 2 and the valid rows 0 to 3. One past either end, or a negative
    // column, gives an empty string, so callers need no range check of their own.
    EXPECT_TRUE(chart.GetCell(3, 0).IsEmpty());
    EXPECT_TRUE(chart.GetCell(0, 4).IsEmpty());
    EXPECT_TRUE(chart.GetCell(-1, 0).IsEmpty());
}

// Without labels the chart is its title and headings, as a table and as text.
TEST_F(KeynoteChart, WithoutLabelsOnlyTitleAndHeadings)
{
    DrawingBuilder(Db()).MText("no keynote here");
    CBubbleSchedTbl chart;
    // The headings count as a row and the title does not, which is why the drawn table below has
    // one row more than the chart.
    EXPECT_EQ(chart.GetRowCount(), 1);
    EXPECT_EQ(chart.GetColCount(), 3);
    {
        // The writer lives in its own block so that it is destroyed before model space is opened
        // for reading.
        CAutoCadQrvSchedGen writer(&chart, AcGePoint3d(10, 10, 0), nullptr);
        writer.Generate();
    }
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, Db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // New entities go to the end of the space, so the last id is the table as long as nothing else
    // is added after Generate. The id is a copy and outlives the close of the record.
    AcDbObjectId last = model->vtEntities().back();
    model->close();
    AcDbTable* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, last, AcDb::kForRead), Acad::eOk);
    // One title row and one headings row.
    EXPECT_EQ(t->numRows(), 2u);
    EXPECT_EQ(t->numColumns(), 3u);
    // Table cells are addressed by row and then column, the reverse of GetCell: (1, 2) is the
    // third heading.
    EXPECT_STREQ(t->textStringConst(0, 0), "MyTitle");
    EXPECT_STREQ(t->textStringConst(1, 2), "Note Text");
    t->close();

    CGenScheduleInTextOnly text(&chart, "chart");
    CString out;
    text.WriteText(out);
    // The text form writes a heading only in front of a cell's value, so a chart without label
    // rows leaves nothing but the title line.
    EXPECT_EQ(out.str(), "MyTitle SCHEDULE~~T");
}

// Each label becomes three "heading: value" parts. The marker after the first part is ~~I, and
// after the other two ~~X. A line break stands before each marker except the last one of the text,
// so K-1 ends in "Window\n~~X" but K-2 in "Door~~X".
TEST_F(KeynoteChart, ThroughTheTextWriter)
{
    DrawingBuilder b(Db());
    b.Label("K-1", "Window");
    b.Label("K-2", "Door");
    CBubbleSchedTbl chart;
    // The title line is the same with a null second argument as with the "chart" passed in the
    // test above.
    CGenScheduleInTextOnly text(&chart, nullptr);
    CString out;
    text.WriteText(out);
    EXPECT_EQ(out.str(), "MyTitle SCHEDULE~~TKeyID:   K-1\n~~IDescription:   Window\n~~XNote Text:   Window\n~~X"
                         "KeyID:   K-2\n~~IDescription:   Door\n~~XNote Text:   Door~~X");
}

// Collects the live tables of model space in the order of the space, so a copy comes after its
// original. If the space cannot be opened the list is empty, which the caller's size check
// reports.
std::vector<AcDbObjectId> Tables(AcDbDatabase* db)
{
    std::vector<AcDbObjectId> out;
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return out;
    for (const AcDbObjectId& id : model->vtEntities())
        if (!id.isErased() && AcDbTable::cast(id.stub()->obj))
            out.push_back(id);
    model->close();
    return out;
}

// Runs a script of the source tree and returns what it printed. Error output is merged in, so a
// Python traceback shows up in the failure message. The arguments are passed on as they are, and
// callers must quote their own paths.
std::string Python(const std::string& script, const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile(script) + "' " + args + " 2>&1");
}

// The chart moves, copies and turns with the sheet: MOVE ALL and COPY ALL, and a turn of the
// tables through transformBy, put the chart's corner and direction where an independent library
// (ezdxf, platform/arx/tests/ezdxf_geometry.py) moves them; the copy stays a table whose cells
// can be set, its own alone.
TEST_F(KeynoteChart, MovesCopiesAndTurnsWithTheSheet)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    DrawingBuilder b(Db());
    b.Label("K-1", "Window");
    b.Label("K-2", "Door");
    CBubbleSchedTbl chart;
    {
        CAutoCadQrvSchedGen writer(&chart, AcGePoint3d(10, 10, 0), nullptr);
        writer.Generate();
    }
    vt::testing::TempDir dir;
    // An ASSERT inside the lambda leaves only the lambda: a failed save marks the test as failed,
    // but the steps after it still run.
    auto save = [&](const std::string& name) { ASSERT_EQ(Db()->saveAs(dir.file(name + ".dwg").c_str()), Acad::eOk); };
    save("chart");
    // The empty line ends the selection. The two points then give a displacement of (3, -2), which
    // takes the corner from (10, 10) to (13, 8).
    std::string said = Run("MOVE ALL\n\n0,0 3,-2\n");
    EXPECT_EQ(said.find("not moved"), std::string::npos) << said;
    save("chart-move-move");
    // The same state is saved under two names, as the result of the move and as the starting
    // drawing of the copy. The script pairs the files by these names, so they must match the
    // arguments given to it below.
    save("moved");
    said = Run("COPY ALL\n\n0,0 3,-2\n");
    EXPECT_EQ(said.find("not copied"), std::string::npos) << said;
    save("moved-move-copy");
    save("copied");
    const std::vector<AcDbObjectId> tables = Tables(Db());
    ASSERT_EQ(tables.size(), 2u);
    {
        DocLock lock(Db());
        std::ofstream out(dir.file("copied-turn-api.txt"));
        // Seventeen significant digits bring a double back exactly, so writing the numbers as text
        // adds no error to the comparison.
        out.precision(17);
        for (const AcDbObjectId& id : tables) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
            const Acad::ErrorStatus es = e->transformBy(vt::arx::testing::kReferenceTransforms[1].m);
            EXPECT_EQ(es, Acad::eOk);
            // One line for each table: handle, type and status, then the two corners of its
            // extents. The coordinates are left out when the extents cannot be had.
            out << vt::arx::testing::HandleOf(e) << " ACAD_TABLE " << acadErrorStatusText(es);
            AcDbExtents ext;
            if (e->getGeomExtents(ext) == Acad::eOk)
                for (const AcGePoint3d& p : {ext.minPoint(), ext.maxPoint()})
                    out << " " << p.x << " " << p.y << " " << p.z;
            out << "\n";
            e->close();
        }
    }
    save("copied-turn-api");
    const std::string report = Python("platform/arx/tests/ezdxf_geometry.py",
                                      "check '" + dir.path() + "' chart:move:move:ACAD_TABLE moved:move:copy:ACAD_TABLE "
                                      "copied:turn:api:ACAD_TABLE");
    // The three starting drawings hold one, one and two tables, four in all. Checking the count as
    // well as the faults keeps a script that compared nothing from passing.
    EXPECT_NE(report.find("4 entities compared, 0 faults"), std::string::npos) << report;

    {
        DocLock lock(Db());
        AcDbTable* copy = nullptr;
        ASSERT_EQ(acdbOpenObject(copy, tables[1], AcDb::kForWrite), Acad::eOk);
        // Title, headings and two labels make four rows, so cell (3, 0) is the key of the second
        // label, K-2.
        EXPECT_EQ(copy->numRows(), 4u);
        EXPECT_EQ(copy->setTextString(3, 0, "K-9"), Acad::eOk);
        copy->close();
    }
    save("cells");
    const std::string cells = Python("plugin/tests/table_cells.py", "'" + dir.file("cells.dwg") + "'");
    // The second search starts one place after the first hit. If there is no hit at all, npos + 1
    // wraps to 0 and the search again finds nothing, so the ASSERT catches both cases.
    const size_t second = cells.find("TABLE 4 3", cells.find("TABLE 4 3") + 1);
    ASSERT_NE(second, std::string::npos) << cells;
    // Splitting the output at the second table shows that the original keeps K-2 while the copy
    // has K-9.
    EXPECT_NE(cells.substr(0, second).find("CELL 3 0 K-2\n"), std::string::npos) << cells;
    EXPECT_NE(cells.substr(second).find("CELL 3 0 K-9\n"), std::string::npos) << cells;
}

} // namespace
