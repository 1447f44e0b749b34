// CBubbleSchedTbl_test.cpp: the keynote chart's rows from the labels of the current space, and
// the chart written by the table writer and by the text writer.
#include "plugin/CBubbleSchedTbl.h"

#include <gtest/gtest.h>

#include "cad/DocLock.h"
#include "cad/tests/DrawingBuilder.h"
#include "coordination/CQrvSchedGen.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbTable.h"
#include "plugin/CAutoCadQrvSchedGen.h"
#include "plugin/tests/ShellHost.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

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
    b.MText("Door", {{XdataTag::kKeynoteId, "K-2"}, {XdataTag::kKeynoteText, "Frame"}}); // another description
    AcDbObjectId gone = b.Label("K-9", "Erased");
    {
        DocLock lock(Db());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, gone, AcDb::kForWrite), Acad::eOk);
        e->erase(true);
        e->close();
    }
    CBubbleSchedTbl chart;
    EXPECT_EQ(RowsOf(chart), (Rows{{"KeyID", "Description", "Note Text"},
                                   {"K-2", "Door", "Door"},
                                   {"K-1", "Window", "Window"},
                                   {"K-2", "Frame", "Door"}}));
    EXPECT_EQ(chart.GetTitle().str(), "MyTitle");
    EXPECT_EQ(chart.GetSchedFile().str(), "MYTITLE");
    chart.SetSchedFile("elsewhere");
    EXPECT_EQ(chart.GetSchedFile().str(), "MYTITLE");
    EXPECT_TRUE(chart.GetCell(3, 0).IsEmpty());
    EXPECT_TRUE(chart.GetCell(0, 4).IsEmpty());
    EXPECT_TRUE(chart.GetCell(-1, 0).IsEmpty());
}

// Without labels the chart is its title and headings, as a table and as text.
TEST_F(KeynoteChart, WithoutLabelsOnlyTitleAndHeadings)
{
    DrawingBuilder(Db()).MText("no keynote here");
    CBubbleSchedTbl chart;
    EXPECT_EQ(chart.GetRowCount(), 1);
    EXPECT_EQ(chart.GetColCount(), 3);
    {
        CAutoCadQrvSchedGen writer(&chart, AcGePoint3d(10, 10, 0), nullptr);
        writer.Generate();
    }
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, Db()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbObjectId last = model->vtEntities().back();
    model->close();
    AcDbTable* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, last, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(t->numRows(), 2u);
    EXPECT_EQ(t->numColumns(), 3u);
    EXPECT_STREQ(t->textStringConst(0, 0), "MyTitle");
    EXPECT_STREQ(t->textStringConst(1, 2), "Note Text");
    t->close();

    CGenScheduleInTextOnly text(&chart, "chart");
    CString out;
    text.WriteText(out);
    EXPECT_EQ(out.str(), "MyTitle SCHEDULE~~T");
}

TEST_F(KeynoteChart, ThroughTheTextWriter)
{
    DrawingBuilder b(Db());
    b.Label("K-1", "Window");
    b.Label("K-2", "Door");
    CBubbleSchedTbl chart;
    CGenScheduleInTextOnly text(&chart, nullptr);
    CString out;
    text.WriteText(out);
    EXPECT_EQ(out.str(), "MyTitle SCHEDULE~~TKeyID:   K-1\n~~IDescription:   Window\n~~XNote Text:   Window\n~~X"
                         "KeyID:   K-2\n~~IDescription:   Door\n~~XNote Text:   Door~~X");
}

} // namespace
