// JetRows_test.cpp: the column store gives back every cell as it was pushed, whatever the
// pattern of NULLs, and keeps a NULL at the cost of a bit.
#include "platform/ado/JetRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vt::ado::JetRows;
using vt::ado::JetValue;

// A value of `kind` for row r (distinct from its neighbours').
JetValue ValueOf(JetValue::Kind kind, size_t r)
{
    switch (kind) {
    case JetValue::Bool: return JetValue::MakeBool(r % 3 == 0);
    case JetValue::I2: return JetValue::MakeI2(static_cast<int64_t>(r % 30000) - 15000);
    case JetValue::I4: return JetValue::MakeI4(static_cast<int64_t>(r) * 7 - 100000);
    case JetValue::R8: return JetValue::MakeR8(static_cast<double>(r) / 4);
    case JetValue::Text: return JetValue::MakeText(r % 5 == 0 ? std::string() : "t" + std::to_string(r));
    case JetValue::Null: break;
    }
    return JetValue();
}

bool Same(const JetValue& a, const JetValue& b)
{
    return a.kind == b.kind && a.i == b.i && a.d == b.d && a.s == b.s;
}

// Patterns of NULLs over 3,000 rows (several blocks of 512), for each kind of column: every
// cell reads back as pushed, also after Shrink.
TEST(JetRows, CellsReadBackAsPushedWhateverTheirNulls)
{
    struct Pattern {
        const char* id;
        bool (*null)(size_t row);
    } patterns[] = {
        {"no NULL", [](size_t) { return false; }},
        {"all NULL", [](size_t) { return true; }},
        {"NULLs first, then values", [](size_t r) { return r < 1500; }},
        {"values first, then NULLs", [](size_t r) { return r >= 700; }},
        {"every other row", [](size_t r) { return r % 2 == 1; }},
        {"runs across blocks", [](size_t r) { return (r / 300) % 2 == 0; }},
        {"mostly NULL", [](size_t r) { return r % 97 != 5; }},
        {"a NULL at each block's edge", [](size_t r) { return r % 512 == 0 || r % 512 == 511 || r % 64 == 63; }},
    };
    const JetValue::Kind kinds[] = {JetValue::Bool, JetValue::I2, JetValue::I4, JetValue::R8, JetValue::Text};
    const size_t rows = 3000;
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.id);
        JetRows table;
        std::vector<std::vector<JetValue>> pushed;
        for (size_t r = 0; r < rows; ++r) {
            std::vector<JetValue> row;
            for (JetValue::Kind k : kinds)
                row.push_back(p.null(r) ? JetValue() : ValueOf(k, r));
            table.push_back(row);
            pushed.push_back(std::move(row));
        }
        for (int shrunk = 0; shrunk < 2; ++shrunk) {
            ASSERT_EQ(table.size(), rows);
            for (size_t r = 0; r < rows; ++r)
                for (size_t c = 0; c < std::size(kinds); ++c)
                    ASSERT_TRUE(Same(table[r][c], pushed[r][c])) << "row " << r << ", column " << c;
            table.Shrink();
        }
    }
}

// Rows shorter than the table (their missing cells NULL), in columns of every kind: a NULL
// costs a bit (and a count each 512 rows), not its column's width.
TEST(JetRows, ANullCostsABit)
{
    const JetValue::Kind kinds[] = {JetValue::R8, JetValue::I4, JetValue::I2, JetValue::Text, JetValue::Bool};
    const size_t rows = 64 * 1024, columns = 40;
    JetRows table;
    std::vector<JetValue> whole;
    whole.push_back(JetValue::MakeI4(-1));
    for (size_t c = 1; c < columns; ++c)
        whole.push_back(ValueOf(kinds[c % std::size(kinds)], c + 1));
    for (size_t r = 0; r < rows; ++r) {
        if (r % 1024 == 0)
            table.push_back(whole); // now and then a whole row
        else
            table.push_back({JetValue::MakeI4(static_cast<int64_t>(r))}); // the first cell only
    }
    table.Shrink();
    EXPECT_TRUE(Same(table[1][5], JetValue()));
    EXPECT_TRUE(Same(table[2048][5], whole[5]));
    // The first column: 4 bytes a row; each of the others: a bit a row, the whole rows' values
    // and the counts, with room for the columns' own parts.
    const size_t expected = rows * 4 + (columns - 1) * (rows / 8 + rows / 512 * 8 + (rows / 1024) * 16) + columns * 512;
    EXPECT_LE(table.Bytes(), expected) << table.Bytes() / rows << " bytes a row";
}

// A column that changes kind after NULLs keeps its cells.
TEST(JetRows, AColumnOfMixedKindsKeepsItsNulls)
{
    JetRows table;
    for (size_t r = 0; r < 1200; ++r)
        table.push_back({r % 3 == 0 ? JetValue() : JetValue::MakeI4(static_cast<int64_t>(r))});
    table.push_back({JetValue::MakeText("text")});
    ASSERT_EQ(table.size(), 1201u);
    for (size_t r = 0; r < 1200; ++r)
        ASSERT_TRUE(Same(table[r][0], r % 3 == 0 ? JetValue() : JetValue::MakeI4(static_cast<int64_t>(r)))) << r;
    EXPECT_EQ(table[1200][0].s, "text");
}

} // namespace
