// CRCsv_test.cpp: the number test, field quoting, and reading fields back, as tables.
#include "widgets/CRCsv.h"

#include "foundation/SysClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks CRCsv in both directions: IsNumber, which tells the fields that may stand without quotes,
// then AddField and EndRow building a text, and SetText and NextField taking one apart. NextField
// moves a caller's position along and answers how the field ended. The last test passes a text
// through the real system clipboard, replacing what was there.
TEST(CRCsvTest, IsNumber)
{
    // At least one digit and at most one point are needed. A minus may stand at either end but not
    // between digits, and blanks are ignored only around the number.
    struct Case {
        const char* text;
        BOOL number;
    } cases[] = {
        {"12", TRUE}, {" 3.5\t", TRUE}, {".5", TRUE}, {"5.", TRUE}, {"-7", TRUE}, {"7-", TRUE},
        {"", FALSE}, {" ", FALSE}, {"-", FALSE}, {".", FALSE}, {"1.2.3", FALSE}, {"1-5", FALSE},
        {"--5", FALSE}, {"+5", FALSE}, {"1e5", FALSE}, {"1 2", FALSE}, {"=1+1", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(CRCsv::IsNumber(c.text), c.number);
    }
}

TEST(CRCsvTest, WritingQuotesAllButNumbers)
{
    CRCsv csv;
    csv.AddField(" 42 ");
    csv.AddField("say \"hi\"");
    csv.AddField("");
    csv.AddField("-");
    csv.AddField("a,b\nc");
    csv.EndRow();
    csv.AddField("=SUM(A1)");
    csv.EndRow();
    // The number loses its blanks and gets no quotes, inner quotes are doubled, and an empty field
    // is written as a pair of quotes. The line feed stays as it is inside its field; only EndRow
    // writes CR LF.
    EXPECT_STREQ(csv.m_text, "42,\"say \"\"hi\"\"\",\"\",\"-\",\"a,b\nc\"\r\n\"=SUM(A1)\"\r\n");
    EXPECT_EQ(csv.m_rows, 2);
    EXPECT_EQ(csv.m_column, 0);
}

TEST(CRCsvTest, NextField)
{
    struct Field {
        std::string text;
        // 2 means another field follows in the row, 1 that the row ended, 0 that the text ended.
        // The last field can come with 0, as "b" does in "a,b", so a reader must use the field
        // before it stops.
        int result;
    };
    struct Case {
        const char* name;
        const char* text;
        std::vector<Field> fields;
    } cases[] = {
        {"row of three", "1,\"x\",\"\"\r\n", {{"1", 2}, {"x", 2}, {"", 1}, {"", 0}}},
        {"no final line end", "a,b", {{"a", 2}, {"b", 0}}},
        {"embedded quotes", "\"say \"\"hi\"\"\"\r\n", {{"say \"hi\"", 1}}},
        {"line break inside quotes ends the row", "\"a\nb\"\r\n", {{"a", 1}, {"b\"", 1}, {"", 0}}},
        {"two line feeds are one line end", "a\n\nb", {{"a", 1}, {"b", 0}}},
        {"CR LF CR LF", "a\r\n\r\n", {{"a", 1}, {"", 1}, {"", 0}}},
        {"text after the closing quote", "\"ab\"cd,x", {{"abcd", 2}, {"x", 0}}},
        {"a quote inside a field is ordinary", "a\"b,c", {{"a\"b", 2}, {"c", 0}}},
        {"empty text", "", {{"", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRCsv csv;
        csv.SetText(c.text);
        int pos = 0;
        for (const Field& f : c.fields) {
            // The old content shows whether NextField replaces the field even when it has nothing
            // to read.
            CString field = "stale";
            EXPECT_EQ(csv.NextField(&pos, field), f.result);
            EXPECT_STREQ(field, f.text.c_str());
        }
        CString field = "stale";
        EXPECT_EQ(csv.NextField(&pos, field), 0) << "at the end";
        EXPECT_TRUE(field.IsEmpty());
        pos = 1 << 20;
        EXPECT_EQ(csv.NextField(&pos, field), 0) << "past the end";
    }
}

TEST(CRCsvTest, WrittenFieldsReadBack)
{
    // A field with a line break could not stand here, since NextField ends the row there even
    // inside quotes.
    const char* fields[] = {"12", "a \"quoted\" text", "", "x,y"};
    CRCsv csv;
    for (const char* f : fields)
        csv.AddField(f);
    csv.EndRow();
    CRCsv in;
    in.SetText(csv.m_text);
    int pos = 0;
    for (size_t i = 0; i < 4; ++i) {
        CString field;
        EXPECT_EQ(in.NextField(&pos, field), i < 3 ? 2 : 1);
        EXPECT_STREQ(field, fields[i]);
    }
}

TEST(CRCsvTest, ClipboardRoundTrip)
{
    CRCsv csv;
    EXPECT_EQ(CRCsv::GetFormat(), CRCsv::GetFormat());
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    EXPECT_FALSE(csv.ReadClipboard()) << "no CSV on the clipboard";
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the memory, so it is not freed here.
    HGLOBAL mem = AllocGlobalText("1,2\r\n");
    ::SetClipboardData(CRCsv::GetFormat(), mem);
    ::CloseClipboard();
    ASSERT_TRUE(csv.ReadClipboard());
    EXPECT_STREQ(csv.m_text, "1,2\r\n");
}

} // namespace
