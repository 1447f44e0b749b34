// CKeynoteDb_test.cpp: the keynote database reader over fixture files written by the Jet
// fixture writer (each cross-checked with mdb-export), and the error reporters' texts.
#include "keynotes/CKeynoteDb.h"

#include "platform/ado/JetFile.h"
#include "platform/ado/tests/fixtures/JetFixtureWriter.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vt::ado::fixtures;

// Shorthand for a cell without a value. The fixtures keep it apart from an empty text, because the
// loader's rules for a missing division, number or title are tested with it.
JetCell Null() { return std::nullopt; }

// The standard layout's table; extra columns are ignored by the reader.
JetTable Standard(std::vector<JetRow> rows)
{
    // Rows give their cells in this column order, with "1" and "0" for the two Bool columns and
    // Null() for the AutoNumber ID. Later tests reach into the table by position: index 3 is ROOT
    // and index 5 is TITLE, so moving a column here changes what those tests alter.
    return {"KEYNOTES",
            {{"ID", JetType::AutoNumber},
             {"DIV", JetType::Text, 2},
             {"MFORMAT", JetType::Text, 30},
             {"ROOT", JetType::Bool},
             {"NODE", JetType::Bool},
             {"TITLE", JetType::Memo},
             {"REMARK", JetType::Text, 50}},
            std::move(rows)};
}

JetTable KeyPrefix(std::vector<JetRow> rows)
{
    // The key a keynote shows is its first three cells joined: "02", "." and "100" are expected
    // back as "02.100". There are no ROOT and NODE columns, so headings cannot come from the rows.
    return {"keynotes",
            {{"keyprefix", JetType::Text, 10},
             {"keyseparator", JetType::Text, 3},
             {"keysuffix", JetType::Text, 10},
             {"keynote", JetType::Memo}},
            std::move(rows)};
}

// GoogleTest builds a new fixture object for each test, so each starts with its own directory and
// can reuse names such as Office.mdb without meeting another test's file.
class Keynotes : public ::testing::Test {
protected:
    vt::testing::TempDir dir;

    // Writes the file, checks it with mdb-export, answers its Windows-form path.
    std::string Write(const std::string& name, const JetTable& table)
    {
        // The checks are EXPECT, not ASSERT, as this method returns a value and an ASSERT needs a
        // void function. After a failed write the path is still answered, and the test goes on to
        // fail on it.
        EXPECT_EQ(WriteJetDatabase(dir.file(name), {table}), "");
        int status = -1;
        // Comparing the exported text with the table's own CSV shows that the fixture holds what
        // the test thinks it does, so a later mismatch points to the reader and not to the writer.
        EXPECT_EQ(RunProgram({"mdb-export", dir.file(name), table.name}, &status), ExportCsv(table));
        EXPECT_EQ(status, 0);
        return dir.windows(name);
    }
};

// Each division as "level|key|division|title" lines.
std::vector<std::vector<std::string>> Divisions(const CKeynoteDb& db)
{
    // One inner list is kept for each division, so a comparison checks the grouping and the order
    // of the groups as well as the records. In the standard layout a ROOT row shows as level 0, a
    // NODE row as 1 and a row with neither as 2.
    std::vector<std::vector<std::string>> out;
    for (const auto& division : db.divisions) {
        std::vector<std::string> lines;
        for (const KeynoteRecord& r : division)
            lines.push_back(std::to_string(r.Level()) + "|" + r.key.str() + "|" + r.division.str() + "|" + r.title.str());
        out.push_back(lines);
    }
    return out;
}

// A load (its open and its 49 queries, or 13 of the key-prefix layout) starts the reading
// child once: the child that reads the catalogue answers the queries' table too.
TEST_F(Keynotes, ALoadStartsTheFileReaderOnce)
{
    // The counts follow from the layouts. The standard file gives back its two rows. The
    // key-prefix file has one keynote in each of two divisions, and each division gains two
    // made-up headings: 2 * (1 + 2) = 6.
    struct Case {
        const char* name;
        JetTable table;
        int count;
    } cases[] = {
        {"Office.mdb", Standard({{Null(), "01", "01 00 00", "1", "0", "GENERAL", Null()},
                                 {Null(), "09", "09 00 00", "1", "0", "FINISHES", Null()}}), 2},
        {"BrackwellSpec.mdb", KeyPrefix({{"02", " ", "10", "Demolition"}, {"03", " ", "20", "Concrete"}}), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write(c.name, c.table);
        // The counter runs on for the whole program, so only the difference around this one load
        // means anything.
        const int before = vt::ado::JetFile::ReaderStarts();
        {
            // The inner block destroys the reader before the counter is compared, so a start made
            // while closing would be counted too.
            CKeynoteDb db(path.c_str());
            ASSERT_TRUE(db.Open(false));
            EXPECT_EQ(db.Load(), c.count);
        }
        EXPECT_EQ(vt::ado::JetFile::ReaderStarts() - before, 1);
    }
}

// Divisions "01" to "49" come first, in order, then every other division the file holds ("00",
// "1", "8", "50", "7A" ...), in the order Jet sorts their texts; rows without a division, and
// keynotes without a number or a title, are left out and named once.
TEST_F(Keynotes, AStandardFileIsReadByDivisionInKeyOrder)
{
    // The sixteen rows are shuffled on purpose, so that file order cannot pass for key order.
    // Three of them lack a division, a title or a number, which leaves the 13 that Load answers.
    std::string path = Write("Office.mdb", Standard({
                                               {Null(), "09", "09 91 00.A", "0", "0", "Paint - two coats", "x"},
                                               {Null(), "01", "01 20 00.A", "0", "0", "Cast-in-place - footing", Null()},
                                               {Null(), "1", "1", "1", "0", "one digit", Null()},
                                               {Null(), "01", "01 00 00", "1", "0", "GENERAL", Null()},
                                               {Null(), "49", "49 00 00", "1", "0", "Root only", Null()},
                                               {Null(), "01", "01 20 00.B", "0", "0", Null(), Null()},
                                               {Null(), "50", "50 00 00", "1", "0", "fifty", Null()},
                                               {Null(), "09", "09 00 00", "1", "0", "FINISHES", Null()},
                                               {Null(), Null(), "00", "0", "0", "no division", Null()},
                                               {Null(), "01", "01 20 00", "0", "1", "Cast concrete", Null()},
                                               {Null(), "00", "00 00 00", "1", "0", "PROCUREMENT", Null()},
                                               {Null(), "8", "8 10", "0", "0", "Door (one digit)", Null()},
                                               {Null(), "8", "8 00", "1", "0", "OPENINGS", Null()},
                                               {Null(), "7a", "7A 1", "0", "0", "Lower case", Null()},
                                               {Null(), "7A", "7A 0", "1", "0", "Upper case", Null()},
                                               {Null(), "09", Null(), "0", "0", "no number", Null()},
                                           }));
    CKeynoteDb db(path.c_str());
    // The layout is already settled by the constructor, before the file is opened.
    EXPECT_FALSE(db.keyPrefixLayout);
    ASSERT_TRUE(db.Open(false));
    // Taken after Open, unlike in the test above, so the expected difference is 0: Load has to go
    // on using the child that Open started.
    const int before = vt::ado::JetFile::ReaderStarts();
    EXPECT_EQ(db.Load(), 13);
    EXPECT_EQ(vt::ado::JetFile::ReaderStarts() - before, 0) << "the open started the file's reader";
    // The divisions after "49" follow text order, not number order: "1", "50", "7A", "8". "7A" and
    // "7a" fall into one division, yet each record keeps its own spelling, so the second line of
    // that group still says 7a.
    EXPECT_EQ(Divisions(db), (std::vector<std::vector<std::string>>{
                                 {"0|01 00 00|01|GENERAL", "1|01 20 00|01|Cast concrete", "2|01 20 00.A|01|Cast-in-place - footing"},
                                 {"0|09 00 00|09|FINISHES", "2|09 91 00.A|09|Paint - two coats"},
                                 {"0|49 00 00|49|Root only"},
                                 {"0|00 00 00|00|PROCUREMENT"},
                                 {"0|1|1|one digit"},
                                 {"0|50 00 00|50|fifty"},
                                 {"0|7A 0|7A|Upper case", "2|7A 1|7a|Lower case"},
                                 {"0|8 00|8|OPENINGS", "2|8 10|8|Door (one digit)"},
                             }));
    // A left-out keynote is named by what it still has: the title when the number is missing, the
    // number when the title is missing. Rows without a division are only counted.
    EXPECT_EQ(db.leftOut.str(), "Keynotes of " + path + " that cannot be shown: 1 without a division; 1 without a "
                                "number (\"no number\"); 1 without a title (\"01 20 00.B\").");
}

// A division read from the file goes into its query as a value: a quote in it is data.
TEST_F(Keynotes, ADivisionHoldingAQuoteIsReadAsItIs)
{
    // An apostrophe ends a text literal in SQL, so a division of "0'" or a lone "'" pasted into
    // the query text would break the statement or change it. Both must come back whole, and
    // neither counts as left out.
    std::string path = Write("quotes.mdb", Standard({
                                               {Null(), "0'", "0' 00", "1", "0", "Quoted", Null()},
                                               {Null(), "'", "' 1", "1", "0", "Only a quote", Null()},
                                           }));
    CKeynoteDb db(path.c_str());
    ASSERT_TRUE(db.Open(false));
    EXPECT_EQ(db.Load(), 2);
    EXPECT_EQ(Divisions(db), (std::vector<std::vector<std::string>>{{"0|' 1|'|Only a quote"}, {"0|0' 00|0'|Quoted"}}));
    EXPECT_EQ(db.leftOut.str(), "");
}

JetTable BrackwellContent()
{
    // Of these eight rows five are usable: four for division 02 and one for 14. "021" counts as 02
    // because its first two characters decide. Prefixes 01 and 15 lie just outside the range read,
    // and the Null() separator leaves a row without a number.
    return KeyPrefix({
        {"02", ".", "100", "Site"},
        {"01", ".", "1", "division 01: not read"},
        {"02", ".", "050", "Demolition"},
        {"14", ".", "1", "Elevators"},
        {"021", "-", "1", "Odd prefix, read with 02"},
        {"15", ".", "1", "division 15: not read"},
        {"02", Null(), "9", "No separator"},
        {"02", ".", "200", "Paving"},
    });
}

TEST_F(Keynotes, TheKeyPrefixLayoutMakesUpTwoHeadingsPerDivision)
{
    // The two spellings show that the layout is chosen by file name without regard to case.
    for (const char* name : {"BrackwellSpec.mdb", "brackwellspec.MDB"}) {
        SCOPED_TRACE(name);
        std::string path = Write(name, BrackwellContent());
        CKeynoteDb db(path.c_str());
        EXPECT_TRUE(db.keyPrefixLayout);
        ASSERT_TRUE(db.Open(false));
        // Five usable rows and two headings for each of the two divisions: 5 + 2 * 2 = 9.
        EXPECT_EQ(db.Load(), 9);
        // Both headings, levels 0 and 1, take the division as their key and have an empty title.
        // The keynotes below them keep the order of the file, so 02.100 stays ahead of 02.050,
        // whereas the standard layout sorts by key.
        EXPECT_EQ(Divisions(db), (std::vector<std::vector<std::string>>{
                                     {"0|02|02|", "1|02|02|", "2|02.100|02|Site", "2|02.050|02|Demolition",
                                      "2|021-1|02|Odd prefix, read with 02", "2|02.200|02|Paving"},
                                     {"0|14|14|", "1|14|14|", "2|14.1|14|Elevators"},
                                 }));
        // The two rows outside the range are only counted, while the row with the missing
        // separator is named by its title.
        EXPECT_EQ(db.leftOut.str(), "Keynotes of " + path + " that cannot be shown: 2 whose key names no division "
                                    "from 02 to 14; 1 without a number (\"No separator\").");
    }
}

TEST_F(Keynotes, ThreeKeynotesInOneKeyPrefixDivisionGiveFive)
{
    std::string path = Write("BrackwellSpec.mdb", KeyPrefix({
                                                      {"02", ".", "1", "a"},
                                                      {"02", ".", "2", "b"},
                                                      {"02", ".", "3", "c"},
                                                  }));
    CKeynoteDb db(path.c_str());
    ASSERT_TRUE(db.Open(false));
    // The headings come once for a division, not once for a keynote: 3 + 2 = 5.
    EXPECT_EQ(db.Load(), 5);
    ASSERT_EQ(db.divisions.size(), 1u);
    EXPECT_EQ(db.divisions[0].size(), 5u);
}

TEST_F(Keynotes, KeyPrefixContentUnderAnotherNameFailsWithAMessage)
{
    std::string path = Write("Office.mdb", BrackwellContent());
    CKeynoteDb db(path.c_str());
    // The content is that of the key-prefix layout, but the file name decides, so this reader will
    // ask for the standard columns.
    EXPECT_FALSE(db.keyPrefixLayout);
    // Opening succeeds because it does not look for the columns. Their absence shows only when
    // Load runs its query, so the message is expected from there.
    ASSERT_TRUE(db.Open(false));
    vt::testing::UiScript ui;
    ui.messageBox("Unknown column 'DIV'", IDOK);
    EXPECT_EQ(db.Load(), 0);
    EXPECT_TRUE(db.divisions.empty());
}

TEST_F(Keynotes, AValueThatIsNoBooleanStopsTheLoadAndKeepsWhatWasRead)
{
    // The rows are picked so that each value of ROOT tells something: "1" gives level 0, "false"
    // gives level 2, "maybe" cannot be converted and stops the load, and the row of division 12
    // shows that nothing after it is read.
    JetTable t = Standard({
        {Null(), "01", "01 00 00", "1", "0", "GENERAL", Null()},
        {Null(), "01", "01 10 00", "0", "0", "Summary", Null()},
        {Null(), "09", "09 00 00", "1", "0", "FINISHES", Null()},
        {Null(), "12", "12 00 00", "1", "0", "never reached", Null()},
    });
    t.columns[3].type = JetType::Text; // ROOT as text
    t.rows[0][3] = "1";
    t.rows[1][3] = "false";
    t.rows[2][3] = "maybe";
    t.rows[3][3] = "0";
    std::string path = Write("textroot.mdb", t);
    CKeynoteDb db(path.c_str());
    ASSERT_TRUE(db.Open(false));
    vt::testing::UiScript ui;
    ui.messageBox("Type mismatch", IDOK);
    // Load answers the number of records read before the failure, not 0. Division 09, whose only
    // row failed, does not appear as an empty group either.
    EXPECT_EQ(db.Load(), 2);
    EXPECT_EQ(Divisions(db), (std::vector<std::vector<std::string>>{{"0|01 00 00|01|GENERAL", "2|01 10 00|01|Summary"}}));
}

TEST_F(Keynotes, ATableWithoutTitlesLoadsNothing)
{
    JetTable t = Standard({{Null(), "01", "01 00 00", "1", "0", "GENERAL", Null()}});
    // Index 5 is TITLE. The cell has to leave the row along with its column, or the remaining
    // cells would no longer line up with the columns.
    t.columns.erase(t.columns.begin() + 5);
    t.rows[0].erase(t.rows[0].begin() + 5);
    std::string path = Write("notitle.mdb", t);
    CKeynoteDb db(path.c_str());
    ASSERT_TRUE(db.Open(false));
    vt::testing::UiScript ui;
    ui.messageBox("TITLE", IDOK);
    EXPECT_EQ(db.Load(), 0);
}

TEST_F(Keynotes, AFileThatIsNotADatabaseIsReportedUnlessQuiet)
{
    // Plain text under a database's extension: the content must be what gives it away, not the
    // name.
    vt::testing::WriteFileBytes(dir.file("notes.mdb"), "DIV,MFORMAT,TITLE\n01,01 00 00,GENERAL\n");
    std::string path = dir.windows("notes.mdb");
    {
        CKeynoteDb db(path.c_str());
        // Declared after the reader, so it is destroyed first and the script covers only the Open
        // call.
        vt::testing::UiScript ui;
        ui.messageBox(path, IDOK);
        EXPECT_FALSE(db.Open(false));
    }
    {
        CKeynoteDb db(path.c_str());
        vt::testing::UiScript ui; // no prompt expected
        // Quiet changes only the telling: the answer is false as before, but the script holds no
        // expected message.
        EXPECT_FALSE(db.Open(true));
    }
    {
        // Nothing was written under this name, so this is the case of a file that does not exist,
        // again reported by name.
        CKeynoteDb db(dir.windows("missing.mdb").c_str());
        vt::testing::UiScript ui;
        ui.messageBox("missing.mdb", IDOK);
        EXPECT_FALSE(db.Open(false));
    }
}

// A keynote file whose page-usage map is damaged (libmdb would read through a null pointer):
// the user is told, the program goes on, and the next file loads.
TEST_F(Keynotes, ADamagedFileIsReportedAndTheNextFileLoads)
{
    // The returned path is not needed here. The file serves first as the source of the damaged
    // copy and later as the sound file that must still load.
    Write("Office.mdb", Standard({{Null(), "01", "01 00 00", "1", "0", "GENERAL", Null()}}));
    std::string bytes = vt::testing::ReadFileBytes(dir.file("Office.mdb"));
    // Page 1 holds the usage maps as rows; the user table's map (row 2) is given no bytes.
    const size_t rowTable = 4096 + 14;
    // Each entry of the row table takes two bytes, so entry 1 lies at rowTable + 2 (4112) and
    // entry 2 at rowTable + 4 (4114). A row ends where the row before it starts; with entry 1
    // copied over entry 2, row 2 starts and ends at the same place and its length is 0.
    bytes[rowTable + 4] = bytes[rowTable + 2];
    bytes[rowTable + 5] = bytes[rowTable + 3];
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("Broken.mdb"), bytes));
    {
        CKeynoteDb db(dir.windows("Broken.mdb").c_str());
        vt::testing::UiScript ui;
        // The message shows the path in the form of dir.file, although the reader was given the
        // Windows form.
        ui.messageBox("The keynote file \"" + dir.file("Broken.mdb") + "\" is damaged or is not a keynote file.", IDOK);
        EXPECT_FALSE(db.Open(false));
        EXPECT_TRUE(db.divisions.empty());
    }
    CKeynoteDb db(dir.windows("Office.mdb").c_str());
    ASSERT_TRUE(db.Open(false));
    EXPECT_EQ(db.Load(), 1);
}

TEST_F(Keynotes, APathHoldingSemicolonsAndQuotesOpensThatFile)
{
    // Spliced into the connection string unquoted, this name would set another data source.
    Write("other.mdb", Standard({{Null(), "01", "01 00 00", "1", "0", "the other file", Null()}}));
    // The name embeds the name of a file that really exists beside it, so opening the wrong one
    // would succeed. Only the title tells the two apart. It also holds both kinds of quote, so
    // wrapping it in either kind is not enough without treating the quotes inside.
    std::string path = Write("x;Data Source=other.mdb;'\"y.mdb", Standard({{Null(), "01", "01 00 00", "1", "0", "this file", Null()}}));
    CKeynoteDb db(path.c_str());
    ASSERT_TRUE(db.Open(false));
    EXPECT_EQ(db.Load(), 1);
    EXPECT_EQ(Divisions(db), (std::vector<std::vector<std::string>>{{"0|01 00 00|01|this file"}}));
}

TEST_F(Keynotes, TheDestructorClosesQuietly)
{
    std::string path = Write("close.mdb", Standard({}));
    {
        CKeynoteDb db(path.c_str());
        ASSERT_TRUE(db.Open(false));
        // An empty table is no error: the answer is 0 and no message is expected.
        EXPECT_EQ(db.Load(), 0);
    }
    {
        CKeynoteDb db(path.c_str());
        ASSERT_TRUE(db.Open(false));
        // The connection is closed behind the reader's back, so its destructor meets a state it
        // did not set itself.
        db.connection->Close(); // already closed when the destructor runs: nothing thrown
    }
    // Its destructor runs at the end of the test, with no connection ever opened.
    CKeynoteDb never(path.c_str()); // never opened
}

TEST(KeynoteReporters, ShowTheirTexts)
{
    vt::testing::UiScript ui;
    // The COM text joins the error code, its description and the place given by the caller, a name
    // and a number. E_POINTER is 0x80004003 and E_ACCESSDENIED, used below, is 0x80070005.
    ui.messageBox("COM Error: 0x80004003. A required pointer is null or not valid. : QrvCSI,129", IDOK);
    ui.messageBox("Ole Error : 0x80070005", IDOK);
    ui.messageBox("Dispatch said no", IDOK);
    ReportComError(_com_error(E_POINTER), "QrvCSI", 129);
    // MFC exceptions live on the heap and end with Delete(). The reporter only reads the
    // exception, and whoever holds it deletes it afterwards; a reporter that deleted it would make
    // the next line a second delete.
    COleException* ole = new COleException(E_ACCESSDENIED);
    ReportOleError(ole);
    ole->Delete();
    COleDispatchException* disp = new COleDispatchException("Dispatch said no", 0, 0);
    ReportDispatchError(disp);
    disp->Delete();
    std::vector<vt::testing::UiCall> calls = ui.calls();
    ASSERT_EQ(calls.size(), 3u);
    // The whole texts are compared here, in the order in which the reporters were called.
    EXPECT_EQ(calls[0].text, "COM Error: 0x80004003. A required pointer is null or not valid. : QrvCSI,129");
    EXPECT_EQ(calls[1].text, "Ole Error : 0x80070005");
    EXPECT_EQ(calls[2].text, "Dispatch said no");
}

} // namespace
