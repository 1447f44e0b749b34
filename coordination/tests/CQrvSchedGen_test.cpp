// CQrvSchedGen_test.cpp: the schedule layout engine (sizes, positions, grid, cells, the row
// model) through a recording writer, and the text schedule writer.
#include "coordination/CQrvSchedGen.h"

#include <gtest/gtest.h>

#include "coordination/tests/SchedFixtures.h"

using namespace vt::testing;

namespace {

// Header row A (10 x 4), B (30 x 6); data row a (20 x 5), b (5 x 3); "1" is 2 high.
FixedTable TwoByTwo(const char* title = "Doors")
{
    return FixedTable(title, {{"A", "B"}, {"a", "b"}});
}
std::map<std::string, Size> TwoByTwoSizes()
{
    return {{"A", {10, 4}}, {"B", {30, 6}}, {"a", {20, 5}}, {"b", {5, 3}}, {"1", {1, 2}}};
}

} // namespace

TEST(SchedGen, LayoutOfTwoByTwo)
{
    FixedTable table = TwoByTwo();
    RecordingSchedGen gen(&table, TwoByTwoSizes());
    EXPECT_EQ(2, gen.GetColCount());
    EXPECT_EQ(2, gen.GetRowCount());
    EXPECT_EQ((std::vector<int>{20, 30, 0}), Ints(gen.ColWidths()));
    EXPECT_EQ((std::vector<int>{0, 20, 50}), Ints(gen.XPositions()));
    EXPECT_EQ(6, gen.RowHeights()[0]);
    EXPECT_EQ(5, gen.RowHeights()[1]);
    EXPECT_EQ((std::vector<int>{11, 5, 0}), Ints(gen.YPositions()));
    EXPECT_EQ(2, gen.GetTitleHeight()) << "the height of \"1\"";
    EXPECT_TRUE(gen.drawn.empty()) << "layout draws nothing";
}

TEST(SchedGen, GenerateDrawsTheGridThenTheCells)
{
    FixedTable table = TwoByTwo();
    auto sizes = TwoByTwoSizes();
    sizes["Doors"] = {30, 2};
    RecordingSchedGen gen(&table, sizes);
    gen.Generate();
    const std::vector<std::string> expected = {
        // column edges, top to bottom
        "line 0,11 0,0", "line 20,11 20,0", "line 50,11 50,0",
        // row edges, left to right
        "line 0,11 50,11", "line 0,5 50,5", "line 0,0 50,0",
        // the title box (its bottom is the top row line)
        "line 0,11 0,13", "line 0,13 50,13", "line 50,13 50,11",
        // cells row by row, then the title: 30 wide over 50 starts 10 in
        "text 0,11,20,5 A", "text 20,11,50,5 B", "text 0,5,20,0 a", "text 20,5,50,0 b",
        "text 10,13,50,11 Doors"};
    EXPECT_EQ(expected, gen.drawn);
}

TEST(SchedGen, TitlePlacement)
{
    struct Case {
        const char* id;
        int titleWidth;
        int left;
    } cases[] = {
        {"narrower: centred", 30, 10},
        {"odd spare: remainder dropped", 27, 11},
        {"as wide as the table", 50, 0},
        {"wider: left edge kept", 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FixedTable table = TwoByTwo("T");
        auto sizes = TwoByTwoSizes();
        sizes["T"] = {c.titleWidth, 2};
        RecordingSchedGen gen(&table, sizes);
        gen.DrawCells();
        ASSERT_FALSE(gen.drawn.empty());
        EXPECT_EQ("text " + std::to_string(c.left) + ",13,50,11 T", gen.drawn.back());
    }
}

TEST(SchedGen, RowModelDropsColumnsEmptyInEveryDataRow)
{
    // Column "Hinge" has a header but no value in any data row; "Note" has one.
    FixedTable table("Doors", {{"Mark", "Hinge", "Note"}, {"D1", "", ""}, {"D2", "", "fire"}});
    RecordingSchedGen gen(&table, {});
    EXPECT_EQ((std::vector<std::string>{"Doors", "Mark|Note", "D1|", "D2|fire"}), ModelLines(gen));
    EXPECT_EQ(3, gen.GetColCount()) << "the engine's own layout keeps the column";
    gen.Generate();
    int cells = 0;
    for (const std::string& line : gen.drawn)
        cells += line.rfind("text ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(3 * 3 + 1, cells) << "every cell of every column is drawn, and the title";
}

// When no data row has a text in any column (headings only, or pages that hold no value yet),
// every column is kept, so that the schedule still shows its title, its headings and the empty
// rows; one value anywhere brings back the dropping of the empty columns.
TEST(SchedGen, RowModelKeepsEveryColumnWhenNoDataRowHasAText)
{
    struct Case {
        const char* id;
        FixedTable table;
        std::vector<std::string> model;
    } cases[] = {
        {"headings only", FixedTable("Doors", {{"Mark", "Hinge"}}), {"Doors", "Mark|Hinge"}},
        {"pages without values", FixedTable("Doors", {{"Mark", "Hinge"}, {"", ""}, {"", ""}}),
         {"Doors", "Mark|Hinge", "|", "|"}},
        {"one page with a value", FixedTable("Doors", {{"Mark", "Hinge"}, {"", ""}, {"", "2"}}),
         {"Doors", "Hinge", "", "2"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingSchedGen gen(&c.table, {});
        EXPECT_EQ(c.model, ModelLines(gen));
    }
}

TEST(SchedGen, SetTableAgainReplacesLayoutAndModel)
{
    FixedTable first = TwoByTwo("First");
    FixedTable second("Second", {{"X"}});
    RecordingSchedGen gen(&first, TwoByTwoSizes());
    gen.SetTable(&second);
    EXPECT_EQ(1, gen.GetColCount());
    EXPECT_EQ(1, gen.GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"Second", "X"}), ModelLines(gen)) << "a header row only: every column kept";
    EXPECT_EQ(&second, gen.GetTable());
}

TEST(SchedGen, WithoutTableOrCells)
{
    RecordingSchedGen none(nullptr, {});
    none.Generate();
    none.DrawGrid();
    none.DrawCells();
    EXPECT_TRUE(none.drawn.empty());
    EXPECT_TRUE(none.GetModel().IsEmpty());

    FixedTable empty("Empty", {});
    RecordingSchedGen gen(&empty, {{"1", {1, 2}}});
    EXPECT_EQ(0, gen.GetColCount());
    EXPECT_EQ(0, gen.GetRowCount());
    EXPECT_EQ((std::vector<int>{0}), Ints(gen.XPositions()));
    EXPECT_EQ((std::vector<int>{0}), Ints(gen.YPositions()));
    EXPECT_EQ((std::vector<std::string>{"Empty"}), ModelLines(gen));
    gen.Generate(); // zero sizes: a degenerate grid, nothing out of bounds
    EXPECT_EQ("text 0,2,0,0 Empty", gen.drawn.back());
}

TEST(SchedGenText, Formats)
{
    struct Case {
        const char* id;
        FixedTable table;
        const char* text;
    } cases[] = {
        {"title only", FixedTable("Doors", {{"Mark"}}), "Doors SCHEDULE~~T"},
        {"one row of one cell", FixedTable("Doors", {{"Mark"}, {"D1"}}), "Doors SCHEDULE~~TMark:   D1~~I"},
        {"two rows of one cell", FixedTable("Doors", {{"Mark"}, {"D1"}, {"D2"}}),
         "Doors SCHEDULE~~TMark:   D1\n~~IMark:   D2~~I"},
        {"two rows of two cells", FixedTable("Doors", {{"Mark", "Size"}, {"D1", "3x7"}, {"D2", "2x6"}}),
         "Doors SCHEDULE~~TMark:   D1\n~~ISize:   3x7\n~~XMark:   D2\n~~ISize:   2x6~~X"},
        {"an empty column left out", FixedTable("Doors", {{"Mark", "Hinge"}, {"D1", ""}}),
         "Doors SCHEDULE~~TMark:   D1~~I"},
        {"no column with a value", FixedTable("Doors", {{"Mark"}, {""}}), "Doors SCHEDULE~~T"},
        {"pages without values", FixedTable("Doors", {{"Mark", "Hinge"}, {"", ""}, {"", ""}}), "Doors SCHEDULE~~T"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.id);
        CGenScheduleInTextOnly gen(&c.table, "name");
        CString out("before:");
        gen.WriteText(out);
        EXPECT_EQ(std::string("before:") + c.text, out.str()) << "appended, not replaced";
    }
}
