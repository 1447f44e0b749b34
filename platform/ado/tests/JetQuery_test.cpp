// JetQuery_test.cpp: the offered SQL and Jet's comparing, sorting and joining rules, over
// tables in memory.
#include "platform/ado/JetQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using vt::ado::JetValue;

// Short makers for cells, so that the tables below read as rows. RunSql prints a true from B as -1
// and a false as 0, as the expected rows of the budget test show.
JetValue T(const char* s) { return JetValue::MakeText(s); }
JetValue N() { return JetValue::MakeNull(); }
JetValue I(int64_t i) { return JetValue::MakeI4(i); }
JetValue B(bool b) { return JetValue::MakeBool(b); }

// Stands in for a database file: JetRun asks it for the table a query names. The map is public so
// that a test can fill it, and can still reach a table's budget and index after a query has run.
class Tables : public vt::ado::JetTableSource {
public:
    std::map<std::string, std::shared_ptr<vt::ado::JetTableData>> tables;
    std::shared_ptr<const vt::ado::JetTableData> Table(const std::string& name, vt::ado::JetFailure& failure) override
    {
        // The map orders its keys by exact bytes, so a plain find would miss "keynotes" when the
        // key is "KEYNOTES"; each key is compared with case folded instead. The lengths must agree
        // too, so a name that compares equal at another length is not taken.
        for (auto& t : tables)
            if (vt::ado::JetCompareText(t.first, name) == 0 && t.first.size() == name.size())
                return t.second;
        // Filled only when no table matches. The name is quoted as the query spelled it, and the
        // refusal test looks for 'NOTES' in this text.
        failure = {vt::ado::JetError::NoTable, "Cannot find the input table '" + name + "'."};
        return nullptr;
    }
};

// KEYNOTES: ID, DIV, MFORMAT, ROOT, TITLE, in stored order.
Tables Sample()
{
    // Each call builds its own table, so what one test or case does to a table does not reach the
    // next. A copy of the returned Tables would still share its table data, since the map holds
    // shared pointers.
    Tables t;
    auto k = std::make_shared<vt::ado::JetTableData>();
    k->name = "KEYNOTES";
    k->columns = {{"ID", JetValue::I4}, {"DIV", JetValue::Text}, {"MFORMAT", JetValue::Text}, {"ROOT", JetValue::Bool},
                  {"TITLE", JetValue::Text}};
    // IDs rise in stored order, so a list of IDs shows at once whether stored order was kept. Rows
    // 5 and 8 have keys that differ only in case, row 4 has a NULL key, row 6 a NULL DIV, row 7
    // the same text in DIV and MFORMAT, and row 2 the only true ROOT. Several tests count on
    // these, so a changed or added row changes their expected lists.
    k->rows = {
        {I(1), T("01"), T("01 20 00.b"), B(false), T("second")},
        {I(2), T("01"), T("01 00 00"), B(true), T("root")},
        {I(3), T("09"), T("09 10 00"), B(false), T("x")},
        {I(4), T("01"), N(), B(false), T("null key")},
        {I(5), T("01"), T("01 20 00.A"), B(false), N()},
        {I(6), N(), T("00"), B(false), T("no div")},
        {I(7), T("1"), T("1"), B(false), T("one digit")},
        {I(8), T("01"), T("01 20 00.a"), B(false), T("tie")},
    };
    t.tables["KEYNOTES"] = k;
    return t;
}

// The query's rows as "v|v|v" lines; NULL as "~".
std::vector<std::string> RunSql(Tables& t, const std::string& sql, vt::ado::JetFailure* failureOut = nullptr,
                             std::vector<std::string>* names = nullptr)
{
    // Parsing and running share one failure, so a caller sees whichever step refused. Either
    // refusal gives the single line "error", while a query that matches nothing gives no lines at
    // all; the expected lists rely on that difference.
    vt::ado::JetFailure failure;
    std::vector<std::string> lines;
    auto s = vt::ado::JetParse(sql, failure);
    vt::ado::JetResult r;
    if (s && vt::ado::JetRun(*s, t, r, failure)) {
        // Names are appended, not replaced, so a caller that uses the same vector for two queries
        // clears it in between.
        for (auto& f : r.fields)
            if (names)
                names->push_back(f.name);
        for (size_t k = 0; k < r.RowCount(); ++k) {
            const std::vector<JetValue>& row = r.Row(k);
            std::string line;
            for (size_t i = 0; i < row.size(); ++i) {
                if (i)
                    line += "|";
                const JetValue& v = row[i];
                // Kinds other than text and NULL print their integer member, so this helper suits
                // integers and yes/no but not doubles. A text that is itself "~" or holds "|"
                // could not be told from the marks used here.
                line += v.kind == JetValue::Null ? "~" : v.kind == JetValue::Text ? v.s : std::to_string(v.i);
            }
            lines.push_back(line);
        }
    } else {
        lines.push_back("error");
    }
    if (failureOut)
        *failureOut = failure;
    return lines;
}

// Descending order turns the keys round but not the ties. By MFORMAT the DIV '01' rows come as 4
// (NULL), 2, 5, 8, 1; with DESC they come as 1, 5, 8, 2, 4, where 5 still stands before 8. A
// yes/no sorts by its number, so ROOT DESC puts the 0 rows first and row 2, at -1, last.
TEST(JetQuery, WhereAndOrderFollowJetRules)
{
    struct Case {
        const char* sql;
        std::vector<std::string> rows;
    } cases[] = {
        // Stored order without ORDER BY.
        {"SELECT ID FROM KEYNOTES WHERE DIV='01'", {"1", "2", "4", "5", "8"}},
        // Text = ignores case; NULL matches nothing; "1" is not "01".
        {"select id from keynotes where div = '01' and mformat = '01 20 00.A'", {"5", "8"}},
        {"SELECT ID FROM KEYNOTES WHERE DIV='1'", {"7"}},
        {"SELECT ID FROM KEYNOTES WHERE '09' = div", {"3"}},
        {"SELECT ID FROM KEYNOTES WHERE DIV='02'", {}},
        {"SELECT ID FROM KEYNOTES WHERE DIV=MFORMAT", {"7"}},
        // ORDER BY: NULL first, case ignored, ties keep stored order.
        {"SELECT ID FROM KEYNOTES WHERE DIV='01' ORDER BY MFORMAT", {"4", "2", "5", "8", "1"}},
        {"SELECT ID FROM KEYNOTES WHERE DIV='01' ORDER BY MFORMAT DESC", {"1", "5", "8", "2", "4"}},
        {"SELECT ID FROM KEYNOTES ORDER BY DIV, ID DESC", {"6", "8", "5", "4", "2", "1", "3", "7"}},
        {"SELECT ID FROM KEYNOTES ORDER BY [ROOT] DESC, ID ASC", {"1", "3", "4", "5", "6", "7", "8", "2"}},
        // Numbers compare as numbers; a yes/no is -1 or 0.
        {"SELECT ID FROM KEYNOTES WHERE ROOT = 0 AND ID = 3", {"3"}},
        {"SELECT ID FROM KEYNOTES WHERE ROOT = -1", {"error"}}, // no unary minus
        {"SELECT [ID] FROM [KEYNOTES] WHERE [TITLE] = 'ROOT';", {"2"}},
    };
    // One table serves all the cases, so anything a query leaves on it must not change the answer
    // of a later one.
    Tables t = Sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(RunSql(t, c.sql), c.rows);
    }
}

// "%" takes any run of characters, even none, and "_" takes exactly one character, not one byte:
// "_clair" matches "éclair", whose first letter is two bytes in UTF-8. Only ASCII letters fold, so
// "ÉCLAIR" is not like "éclair". "*" and "?" stand for themselves. In "abcabc" the pattern "%b_a%"
// takes the first b, c for "_", the second a, and leaves "bc" to the last "%".
TEST(JetQuery, LikeTakesPercentAndUnderscoreWithoutCase)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"02 10 00", "02%", true},   {"021", "02%", true},       {"2 10", "02%", false},
        {"02", "02%", true},         {"abc", "A_C", true},        {"abbc", "a_c", false},
        {"abc", "%", true},          {"", "%", true},             {"", "_", false},
        {"a%c", "a%c", true},        {"abc", "*", false},         {"abc", "a?c", false},
        {"éclair", "_clair", true},  {"ÉCLAIR", "éclair", false}, {"x-y", "%-%", true},
        {"abcabc", "%b_a%", true},   {"ab", "a%b%", true},        {"ab", "%c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        EXPECT_EQ(vt::ado::JetLike(c.text, c.pattern), c.match);
    }
    Tables t = Sample();
    // Rows 1, 5 and 8 pass the first condition; row 5 then drops out because its TITLE is NULL.
    EXPECT_EQ(RunSql(t, "SELECT ID FROM KEYNOTES WHERE MFORMAT LIKE '01 20%' AND TITLE LIKE '%e%'"),
              (std::vector<std::string>{"1", "8"}));
    EXPECT_EQ(RunSql(t, "SELECT ID FROM KEYNOTES WHERE DIV LIKE '%'"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "7", "8"}))
        << "NULL is not like anything";
}

// The "_" and "[" cases fix the direction of the folding. Both lie between the upper and lower
// case letters in ASCII, so they sort before "a" only if letters fold to lower case; folded to
// upper case, "a" would become 0x41 and come before "_" at 0x5F.
TEST(JetQuery, TextsSortByCodePointAfterFoldingAsciiCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0}, {"a", "B", -1}, {"Z", "a", 1},  {"a-b", "ab", -1}, {"ab", "abc", -1},
        {"é", "z", 1},     {"É", "é", -1}, {"_", "a", -1}, {"[", "a", -1},    {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int r = vt::ado::JetCompareText(c.a, c.b);
        // Only the sign is compared, so the comparison may return any positive or negative number.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

// Sorting and the text index compare the first eight folded bytes of two texts as numbers and
// only then the rest: texts that differ in case, share their first eight bytes, end around the
// eighth or hold zero bytes order as Jet's text comparison orders them, ties in stored order,
// and an equality finds every row whose text equals, in stored order.
TEST(JetQuery, OrderAndIndexAgreeWithTextComparison)
{
    Tables t;
    auto k = std::make_shared<vt::ado::JetTableData>();
    k->name = "T";
    k->columns = {{"ID", JetValue::I4}, {"K", JetValue::Text}};
    // A char array without a terminator, so sizeof gives 6 and the zero byte is one of the six
    // choices.
    const char alphabet[] = {'a', 'A', 'b', '0', ' ', '\0'};
    std::vector<std::string> texts;
    // A fixed seed gives the same 600 texts on every run, so a failure can be repeated. The shift
    // keeps the upper 16 bits, because the low bits of this kind of generator repeat after short
    // cycles.
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int id = 0; id < 600; ++id) {
        // Every third text starts with the same eight bytes, so those texts tie on the first
        // comparison and the rest must decide. The others are 0 to 11 bytes long and end on both
        // sides of the eighth byte.
        std::string text = id % 3 == 0 ? "01234567" : "";
        const size_t length = next() % 12;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[next() % sizeof alphabet];
        texts.push_back(text);
        k->rows.push_back(std::vector<JetValue>{I(id), JetValue::MakeText(text)});
    }
    t.tables["T"] = k;

    std::vector<int> expected(texts.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int>(i);
    // The expected order comes from the full text comparison alone. The sort must be stable, since
    // many texts are equal once folded and the query is to keep those in stored order.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return vt::ado::JetCompareText(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]) < 0; });
    std::vector<std::string> ordered;
    for (int id : expected)
        ordered.push_back(std::to_string(id));
    EXPECT_EQ(RunSql(t, "SELECT ID FROM T ORDER BY K"), ordered);

    for (const char* literal : {"01234567", "01234567a", "01234567A ", "ab", "", "b0", "01234567bb0a"}) {
        SCOPED_TRACE(literal);
        std::vector<std::string> equal;
        // The length check keeps a text such as "ab" followed by a zero byte from counting as
        // equal to "ab". strlen is enough for the literals, as none of them holds a zero byte.
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].size() == std::strlen(literal) && vt::ado::JetCompareText(texts[i], literal) == 0)
                equal.push_back(std::to_string(i));
        EXPECT_EQ(RunSql(t, std::string("SELECT ID FROM T WHERE K = '") + literal + "'"), equal);
    }
}

TEST(JetQuery, SelectListJoinsTextsAndNamesItsFields)
{
    Tables t;
    auto k = std::make_shared<vt::ado::JetTableData>();
    k->name = "keynotes";
    k->columns = {{"keyprefix", JetValue::Text}, {"keyseparator", JetValue::Text}, {"keysuffix", JetValue::Text},
                  {"keynote", JetValue::Text}};
    k->rows = {{T("02"), T("."), T("1"), T("first")},
               {T("021"), T(""), T("x"), T("joined")},
               {T("02"), N(), T("2"), T("null separator")},
               {T("14"), T("-"), T("3"), T("other division")}};
    t.tables["keynotes"] = k;
    std::vector<std::string> names;
    // A NULL in a "+" makes the whole joined text NULL: the third row gives "~", not "022". The
    // fourth row is left out by the LIKE on its prefix.
    std::vector<std::string> rows =
        RunSql(t,
            "SELECT [keyprefix]+[keyseparator]+[keysuffix] AS MFORMAT, 0 as ROOT, 0 as NODE,[keynote] AS TITLE, '02' AS div "
            "FROM keynotes WHERE [keyprefix] like '02%'",
            nullptr, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"MFORMAT", "ROOT", "NODE", "TITLE", "div"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"02.1|0|0|first|02", "021x|0|0|joined|02", "~|0|0|null separator|02"}));

    names.clear();
    EXPECT_EQ(RunSql(t, "SELECT KEYNOTE, 'a' + 'b', 1 + 2 FROM KEYNOTES WHERE KEYPREFIX = '14'", nullptr, &names),
              (std::vector<std::string>{"other division|ab|3"}));
    // The numbers count the unnamed expressions from 1000, not the places in the list: 'a' + 'b'
    // is the second field but gets Expr1000.
    EXPECT_EQ(names, (std::vector<std::string>{"keynote", "Expr1000", "Expr1001"}))
        << "a column keeps the table's spelling; expressions without a name get Jet's";
}

TEST(JetQuery, LiteralsHaveJetsTypes)
{
    Tables t = Sample();
    vt::ado::JetFailure failure;
    // Parsed and run directly, because RunSql turns cells into text and loses their kinds.
    // 2147483647 is the largest value of a 32-bit integer, and a doubled quote inside a literal
    // stands for one quote.
    auto s = vt::ado::JetParse("SELECT 0 AS A, 2147483647 AS B, 'it''s' AS C FROM KEYNOTES WHERE ID = 1", failure);
    ASSERT_TRUE(s) << failure.description;
    vt::ado::JetResult r;
    ASSERT_TRUE(vt::ado::JetRun(*s, t, r, failure)) << failure.description;
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].kind, JetValue::I4);
    EXPECT_EQ(r.rows[0][1].kind, JetValue::I4);
    EXPECT_EQ(r.rows[0][1].i, 2147483647);
    EXPECT_EQ(r.rows[0][2].kind, JetValue::Text);
    EXPECT_EQ(r.rows[0][2].s, "it's");
    EXPECT_EQ(r.fields[0].kind, JetValue::I4);
}

// Each refusal is checked by its error code and by one word of its description, so the rest of the
// wording may change. A missing table or column has to be named in quotes, and a text set against
// a number is a mismatch rather than a silent conversion.
TEST(JetQuery, RefusesWhatIsNotOfferedAndNamesWhatIsMissing)
{
    struct Case {
        const char* sql;
        vt::ado::JetError error;
        const char* named; // in the description
    } cases[] = {
        {"DELETE FROM KEYNOTES", vt::ado::JetError::NotSupported, "SELECT"},
        {"SELECT * FROM KEYNOTES WHERE DIV='01' OR DIV='02'", vt::ado::JetError::NotSupported, "OR"},
        {"SELECT * FROM KEYNOTES WHERE DIV<>'01'", vt::ado::JetError::NotSupported, "WHERE"},
        {"SELECT * FROM KEYNOTES, OTHER", vt::ado::JetError::NotSupported, ","},
        {"SELECT COUNT(*) FROM KEYNOTES", vt::ado::JetError::NotSupported, "FROM"},
        {"SELECT * FROM KEYNOTES WHERE DIV='01", vt::ado::JetError::NotSupported, "quote"},
        {"SELECT * FROM KEYNOTES ORDER BY 1", vt::ado::JetError::NotSupported, "ORDER BY"},
        {"SELECT * FROM KEYNOTES; DROP TABLE KEYNOTES", vt::ado::JetError::NotSupported, "DROP"},
        {"SELECT 99999999999 FROM KEYNOTES", vt::ado::JetError::NotSupported, "range"},
        {"SELECT 1.5 FROM KEYNOTES", vt::ado::JetError::NotSupported, "number"},
        {"SELECT [ID FROM KEYNOTES", vt::ado::JetError::NotSupported, "]"},
        {"SELECT", vt::ado::JetError::NotSupported, "end"},
        {"SELECT * FROM NOTES", vt::ado::JetError::NoTable, "'NOTES'"},
        {"SELECT * FROM KEYNOTES WHERE DIVISION='01'", vt::ado::JetError::NoColumn, "'DIVISION'"},
        {"SELECT NOTE AS X FROM KEYNOTES", vt::ado::JetError::NoColumn, "'NOTE'"},
        {"SELECT * FROM KEYNOTES ORDER BY KEY", vt::ado::JetError::NoColumn, "'KEY'"},
        {"SELECT * FROM KEYNOTES WHERE DIV = 1", vt::ado::JetError::TypeMismatch, "mismatch"},
        {"SELECT DIV + ID FROM KEYNOTES", vt::ado::JetError::TypeMismatch, "mismatch"},
    };
    Tables t = Sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        vt::ado::JetFailure failure;
        EXPECT_EQ(RunSql(t, c.sql, &failure), (std::vector<std::string>{"error"}));
        EXPECT_EQ(failure.error, c.error);
        EXPECT_NE(failure.description.find(c.named), std::string::npos) << failure.description;
    }
}

// A table read from a file charges its file's budget: an index that would pass it is not
// made (the query scans and answers the same rows), a result that would pass it is refused
// with the budget's description, and what a result charged is given back when it goes.
TEST(JetQuery, TheBudgetLeavesAnIndexUnmadeAndRefusesAResultPastIt)
{
    struct Case {
        const char* what;
        // With 24 bytes the result's 20 still fit but the index does not, so the same five rows
        // have to come from a scan. With 0 bytes even the result is refused.
        size_t room; // bytes left in the budget beside the table
        std::vector<std::string> rows;
    } cases[] = {
        {"room for everything", 1 << 20, {"1|01|01 20 00.b|0|second", "2|01|01 00 00|-1|root", "4|01|~|0|null key", "5|01|01 20 00.A|0|~", "8|01|01 20 00.a|0|tie"}},
        {"no room for the index", 24, {"1|01|01 20 00.b|0|second", "2|01|01 00 00|-1|root", "4|01|~|0|null key", "5|01|01 20 00.A|0|~", "8|01|01 20 00.a|0|tie"}}, // the result's 5 rows take 20 bytes
        {"no room for the result", 0, {"error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, so that no index or charge is carried over from the case
        // before.
        Tables t = Sample();
        auto& table = t.tables["KEYNOTES"];
        // The limit is the table's own size plus the room, and the table is charged before the
        // query runs, as one read from a file would be. What is left is then exactly the room;
        // without that charge, the query would have the table's bytes to spend as well.
        table->budget = std::make_shared<vt::ado::JetMemoryBudget>(table->rows.Bytes() + c.room, "Too much.");
        ASSERT_TRUE(table->charge.Add(table->budget, table->rows.Bytes()));
        vt::ado::JetFailure failure;
        EXPECT_EQ(RunSql(t, "SELECT * FROM KEYNOTES WHERE DIV = '01'", &failure), c.rows);
        // 1000 merely separates the large room from the two small ones.
        EXPECT_EQ(table->textIndex.size(), c.room > 1000 ? 1u : 0u) << "the index over DIV";
        if (c.rows[0] == "error") {
            EXPECT_EQ(failure.error, vt::ado::JetError::Unreadable);
            EXPECT_EQ(failure.description, "Too much.");
        }
        // Results given back: the budget holds the table and its index alone.
        EXPECT_EQ(table->budget->Used(), table->charge.Bytes());
    }
}

} // namespace
