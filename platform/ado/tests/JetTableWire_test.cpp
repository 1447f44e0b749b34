// JetTableWire_test.cpp: the tables' stream reads back exactly what was written, and refuses
// every stream that is cut short, carries values of the wrong kind or bytes after its end.
#include "platform/ado/JetTableWire.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

using namespace vt::ado;

// Writes the stream both table tests start from: one table with a column of each of the five kinds
// and two rows, then a table with neither columns nor rows. DamagedStreamsAreRefused cuts and
// extends these same bytes, so a change here changes its cases too.
std::string Sample()
{
    std::string s;
    JetWireBegin(s);
    JetWireTable(s, "KEYNOTES",
                 {{"ROOT", JetValue::Bool}, {"N", JetValue::I2}, {"ID", JetValue::I4}, {"W", JetValue::R8}, {"TITLE", JetValue::Text}});
    // The cells follow the order of the columns given to JetWireTable. 2147483647 is the largest
    // value a signed 32-bit column can hold.
    JetWireRow(s, {JetValue::MakeBool(true), JetValue::MakeI2(-7), JetValue::MakeI4(2147483647), JetValue::MakeR8(1.25),
                   JetValue::MakeText("Béton \"armé\"")});
    // NULL stands in the I2, I4 and R8 columns only. The yes/no cell carries false instead,
    // because a NULL there makes the reader refuse the stream.
    JetWireRow(s, {JetValue::MakeBool(false), JetValue::MakeNull(), JetValue::MakeNull(), JetValue::MakeNull(), JetValue::MakeText("")});
    JetWireTable(s, "Empty", {});
    // The end record carries the number of tables written, here 2; a count that disagrees is
    // refused.
    JetWireEnd(s, 2);
    return s;
}

TEST(JetTableWire, TablesReadBackAsWritten)
{
    std::vector<std::shared_ptr<JetTableData>> tables;
    std::string why;
    ASSERT_TRUE(JetWireRead(Sample(), tables, why)) << why;
    // The size checks are ASSERTs so that the indexing after them cannot run past a shorter
    // vector.
    ASSERT_EQ(tables.size(), 2u);
    const JetTableData& t = *tables[0];
    EXPECT_EQ(t.name, "KEYNOTES");
    ASSERT_EQ(t.columns.size(), 5u);
    EXPECT_EQ(t.columns[4].name, "TITLE");
    EXPECT_EQ(t.columns[3].kind, JetValue::R8);
    ASSERT_EQ(t.rows.size(), 2u);
    // A true yes/no value is held as -1 in the integer member, and false as 0 in the second row.
    EXPECT_EQ(t.rows[0][0].i, -1);
    EXPECT_EQ(t.rows[0][1].i, -7);
    EXPECT_EQ(t.rows[0][2].i, 2147483647);
    EXPECT_EQ(t.rows[0][3].d, 1.25);
    EXPECT_EQ(t.rows[0][4].s, "Béton \"armé\"");
    EXPECT_EQ(t.rows[1][0].i, 0);
    EXPECT_EQ(t.rows[1][1].kind, JetValue::Null);
    EXPECT_EQ(t.rows[1][4].kind, JetValue::Text) << "an empty text is not NULL";
    EXPECT_EQ(tables[1]->name, "Empty");
    EXPECT_TRUE(tables[1]->rows.empty());
}

TEST(JetTableWire, DamagedStreamsAreRefused)
{
    const std::string good = Sample();
    std::vector<std::shared_ptr<JetTableData>> tables;
    std::string why;
    // Every stream cut short.
    for (size_t n = 0; n < good.size(); ++n) {
        // Even the longest prefix, which lacks just the last byte of the end record, must hand out
        // no table, though both tables are already complete in it.
        SCOPED_TRACE(n);
        EXPECT_FALSE(JetWireRead(good.substr(0, n), tables, why));
        EXPECT_TRUE(tables.empty());
    }
    // Builds a stream from a valid beginning plus whatever fill writes. No end record is added, so
    // a case that wants one calls JetWireEnd itself.
    auto stream = [](auto fill) {
        std::string s;
        JetWireBegin(s);
        fill(s);
        return s;
    };
    // The raw byte strings pass their length explicitly: they contain zero bytes, and a string
    // built from the bare literal would stop at the first of them.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another magic", "VTJ2" + good.substr(4)},
        {"a byte after the end", good + "Z"},
        {"a wrong table count", stream([](std::string& s) { JetWireEnd(s, 1); })},
        {"a row before any table", stream([](std::string& s) {
             // The row has no cells and the end count of 0 is right, so the missing table is all
             // that is wrong.
             JetWireRow(s, {});
             JetWireEnd(s, 0);
         })},
        {"a text in a number column", stream([](std::string& s) {
             JetWireTable(s, "T", {{"N", JetValue::I4}});
             // The end count matches the one table, which leaves the cell's kind as the reason for
             // refusal.
             JetWireRow(s, {JetValue::MakeText("1")});
             JetWireEnd(s, 1);
         })},
        {"a NULL yes/no", stream([](std::string& s) {
             JetWireTable(s, "T", {{"B", JetValue::Bool}});
             JetWireRow(s, {JetValue::MakeNull()});
             JetWireEnd(s, 1);
         })},
        {"a column of an unknown kind", stream([](std::string& s) { s += std::string("T\1\0\0\0T\1\0\0\0\x09\1\0\0\0A", 16); })},
        {"a text longer than the stream", stream([](std::string& s) { s += std::string("T\xff\xff\xff\x7f", 5); })},
        {"too many columns", stream([](std::string& s) { s += std::string("T\0\0\0\0\xff\xff\0\0", 9); })},
        {"an unknown record", stream([](std::string& s) { s += 'Q'; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(JetWireRead(c.bytes, tables, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(tables.empty());
    }
}

// A request for a table reads back as sent; anything else (cut short, of another kind, with
// another mode, columns with "all", a name past 64 KiB) is refused, and a pipe that ends before
// a request is told apart from one that ends inside it.
TEST(JetTableWire, RequestsReadBackAsSentAndOthersAreRefused)
{
    // Plays the pipe for JetWireReadRequest. It succeeds only when the request is accepted and
    // every byte was consumed, so leftover bytes count as a failure.
    auto read = [](const std::string& bytes, JetTableRequest& request, bool& ended) {
        size_t at = 0;
        auto next = [&](void* to, size_t n) {
            // A short read copies nothing and leaves the position alone. Since at never passes the
            // size, the unsigned subtraction cannot wrap.
            if (bytes.size() - at < n)
                return false;
            std::memcpy(to, bytes.data() + at, n);
            at += n;
            return true;
        };
        return JetWireReadRequest(next, request, ended) && at == bytes.size();
    };
    JetTableRequest some{"KEYNOTES", false, {"DIV", "TITLE"}};
    JetTableRequest all{"Other", true, {}};
    for (const JetTableRequest& r : {some, all}) {
        JetTableRequest back;
        // Starts as the opposite of the expected answer, so the check below proves that the reader
        // set it.
        bool ended = true;
        ASSERT_TRUE(read(JetWireRequest(r), back, ended));
        EXPECT_FALSE(ended);
        EXPECT_EQ(back.table, r.table);
        EXPECT_EQ(back.allColumns, r.allColumns);
        EXPECT_EQ(back.columns, r.columns);
    }
    const std::string good = JetWireRequest(some);
    // Overwrites the text count, which sits in the four bytes after the kind byte, lowest byte
    // first: 5 becomes 05 00 00 00. The texts themselves stay as they were.
    auto withCount = [&](uint32_t n) {
        std::string b = good;
        for (int i = 0; i < 4; ++i)
            b[1 + static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
        return b;
    };
    std::string allWithColumns = JetWireRequest(all);
    // Takes the kind byte and a count of 3, then the texts of the "all" request, then one more
    // text, "X" with its length of 1. The count is therefore correct and only the column beside
    // "all" is wrong.
    allWithColumns = withCount(3).substr(0, 5) + allWithColumns.substr(5) + std::string("\x01\x00\x00\x00X", 5);
    // 65,537 characters, one more than 64 KiB.
    std::string longName = JetWireRequest({std::string((1u << 16) + 1, 'x'), true, {}});
    std::string otherMode = good;
    // The replacement has the same length, so the text's stored length stays valid. The search
    // finds the mode because no other text in the request contains a lower-case "some".
    otherMode.replace(otherMode.find("some"), 4, "many");
    struct Case {
        const char* what;
        std::string bytes;
        bool ended;
    } cases[] = {
        {"nothing", "", true},
        {"another kind", "X" + good.substr(1), false},
        {"cut short", good.substr(0, good.size() - 1), false},
        {"more texts than sent", withCount(5), false},
        {"fewer than two texts", withCount(1), false},
        {"another mode", otherMode, false},
        {"columns with all", allWithColumns, false},
        {"a name past 64 KiB", longName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JetTableRequest back;
        // Set to the wrong answer first, so that a reader which leaves the flag untouched fails.
        bool ended = !c.ended;
        EXPECT_FALSE(read(c.bytes, back, ended));
        EXPECT_EQ(ended, c.ended);
    }
}

} // namespace
