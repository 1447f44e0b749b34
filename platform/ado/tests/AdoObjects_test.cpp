// AdoObjects_test.cpp: the Connection and Recordset objects over fixture files, made the way
// the system makes them (CoCreateInstance, OleRun, QueryInterface).
#include "platform/ado/adodb.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/JetFile.h"
#include "platform/ado/tests/fixtures/JetFixtureWriter.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vt::ado::fixtures;

// Writes small Jet databases with the fixture writer, opens them through COM objects and checks
// the values, codes and messages that come back. Write makes the file and returns its Windows
// path, Connect opens a connection on that path, Query runs a statement on the connection, and
// Rows and Cell turn records into strings to compare. Failures reach a test in two ways: the
// wrapper methods throw _com_error, which Catch turns into a code and a message, and the raw ones
// return the code. gtest builds a new fixture object, with its own dir, for each test.
const std::string kJet = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";

// Returns null when the object cannot be created or run, or lacks the interface. The reference
// returned belongs to the caller, which is why the callers wrap it in a smart pointer with false:
// a further AddRef would keep the object alive for good.
template <class I> I* Make(REFCLSID clsid, REFIID iid)
{
    IUnknown* unknown = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown))))
        return nullptr;
    I* out = nullptr;
    if (SUCCEEDED(OleRun(unknown)))
        unknown->QueryInterface(iid, reinterpret_cast<void**>(&out));
    // Gives back the reference from CoCreateInstance whether or not the steps above worked; out
    // holds its own from QueryInterface, so the object outlives this.
    unknown->Release();
    return out;
}

// The rows cover the edges of the column types: std::nullopt is a NULL and "" an empty text, and
// the last N is the largest 32-bit number. ID is left to the writer, which numbers the rows 1 to
// 4. The first two rows are stored against the order of MFORMAT, so that an ORDER BY on it shows.
JetTable Keynotes()
{
    JetTable t{"KEYNOTES",
               {{"ID", JetType::AutoNumber},
                {"DIV", JetType::Text, 2},
                {"MFORMAT", JetType::Text, 20},
                {"ROOT", JetType::Bool},
                {"COUNT", JetType::Integer},
                {"TITLE", JetType::Memo},
                {"WEIGHT", JetType::Double},
                {"N", JetType::Long}},
               {}};
    t.rows = {
        {std::nullopt, "01", "01 20 00", "0", "2", "Béton \"armé\" – Ω", "1.25", "-7"},
        {std::nullopt, "01", "01 00 00", "1", std::nullopt, "Root", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, "0", "0", std::nullopt, "0", "0"},
        {std::nullopt, "09", "", "0", "1", "", "2", "2147483647"},
    };
    return t;
}

class Ado : public ::testing::Test {
protected:
    vt::testing::TempDir dir;

    // Has mdb-export read the new file back and compares its output with the CSV expected of the
    // tables, so a fault of the writer shows here and not as a fault of the reader. The checks are
    // EXPECT since ASSERT cannot be used in a function that returns a value. The tools take the
    // path from dir.file, the objects the Windows path returned here.
    std::string Write(const std::string& name, const std::vector<JetTable>& tables)
    {
        std::string error = WriteJetDatabase(dir.file(name), tables);
        EXPECT_EQ(error, "");
        for (const JetTable& t : tables) {
            int status = -1;
            EXPECT_EQ(RunProgram({"mdb-export", dir.file(name), t.name}, &status), ExportCsv(t)) << t.name;
            EXPECT_EQ(status, 0);
        }
        return dir.windows(name);
    }

    _ConnectionPtr Connect(const std::string& windowsPath)
    {
        _ConnectionPtr c(Make<_Connection>(CLSID_Connection, IID__Connection), false);
        EXPECT_TRUE(c);
        // Without the quoting, a semicolon in the path would end the value and start another key.
        // A failed open throws _com_error, which ends the test as failed.
        c->Open(kJet + vt::ado::QuoteConnectionValue(windowsPath), "", "", adConnectUnspecified);
        return c;
    }

    static _RecordsetPtr Query(_Connection* c, const std::string& sql)
    {
        _RecordsetPtr rs(Make<_Recordset>(CLSID_Recordset, IID__Recordset), false);
        rs->PutCursorLocation(adUseClient);
        // The true makes the variant add a reference of its own. The variant releases one when it
        // is destroyed, so without it the caller's connection would lose a reference with each
        // query.
        rs->Open(_variant_t(sql.c_str()), _variant_t(static_cast<IDispatch*>(c), true), adOpenDynamic, adLockReadOnly, adCmdText);
        return rs;
    }
};

TEST_F(Ado, TheFixtureWriterAgreesWithMdbtools)
{
    // The second table has no rows, so the tools must list a table that has only a definition.
    std::vector<JetTable> tables = {Keynotes(), {"Empty", {{"A", JetType::Text, 5}}, {}}};
    std::string path = Write("agree.mdb", tables);
    (void)path;
    int status = -1;
    std::string names = RunProgram({"mdb-tables", "-1", dir.file("agree.mdb")}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(names, "KEYNOTES\nEmpty\n");
    std::string schema = RunProgram({"mdb-schema", dir.file("agree.mdb")}, &status);
    EXPECT_EQ(status, 0);
    for (const char* piece : {"[DIV]", "Text (2)", "[ROOT]", "Boolean", "[TITLE]", "Memo", "[WEIGHT]", "Double", "[COUNT]",
                              "Integer", "[N]", "Long Integer", "CREATE TABLE [Empty]"})
        EXPECT_NE(schema.find(piece), std::string::npos) << piece << "\n" << schema;
}

// A table's definition (63 bytes, 25 a column, then each column's name) must fit its page:
// the writer writes what fits and refuses the rest by name.
TEST_F(Ado, TheFixtureWriterWritesTableDefinitionsThatFitAPageAndRefusesOthers)
{
    // Worked in a page of 4096 bytes: 100 columns take 63 + 2500 = 2563 bytes, which leaves 1533
    // for names of 290 characters (C0 to C99). 140 columns take 3563 and leave 533 for 450
    // characters, too few at two bytes a character. 250 columns take 6313 before any name.
    struct Case {
        const char* id;
        int columns;
        JetType type;
        bool fits;
    } cases[] = {
        {"100 yes/no columns", 100, JetType::Bool, true},
        {"100 text columns", 100, JetType::Text, true},
        {"140 columns", 140, JetType::Long, false},
        {"250 yes/no columns", 250, JetType::Bool, false},
        {"255 text columns", 255, JetType::Text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        JetTable wide{"WIDE", {}, {}};
        JetRow row;
        for (int i = 0; i < c.columns; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "C%d", i);
            wide.columns.push_back({std::string(name), c.type, 2});
            row.push_back(c.type == JetType::Bool ? "1" : c.type == JetType::Text ? "ab" : std::to_string(i));
        }
        wide.rows = {row, row};
        if (c.fits) {
            // Goes through Write, so mdb-export must also read the wide table back. The refused
            // case calls the writer itself, since Write expects no error.
            Write("wide.mdb", {wide});
        } else {
            EXPECT_EQ(WriteJetDatabase(dir.file("refused.mdb"), {wide}), "table definition too big for a page in table WIDE");
        }
    }
}

// A cell as "type:value" (VT_NULL as "null").
std::string Cell(Field* f)
{
    _variant_t v = f->GetValue();
    switch (v.vt) {
    case VT_NULL: return "null";
    // A true VARIANT_BOOL is -1, so it shows as "bool:-1".
    case VT_BOOL: return "bool:" + std::to_string(v.boolVal);
    case VT_I2: return "i2:" + std::to_string(v.iVal);
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    // std::to_string writes six decimals: 1.25 shows as "r8:1.250000".
    case VT_R8: return "r8:" + std::to_string(v.dblVal);
    case VT_BSTR: return "text:" + vt::com::BstrToUtf8(v.bstrVal);
    default: return "vt" + std::to_string(v.vt);
    }
}

// Reads from the current record to the end and leaves the recordset there, so a second call on it
// gives no rows. The fields are fetched once, as they follow the current record when MoveNext
// moves it.
std::vector<std::string> Rows(_Recordset* rs)
{
    std::vector<std::string> rows;
    FieldsPtr fields = rs->GetFields();
    while (!rs->GetEndOfFile()) {
        std::string line;
        // A number in the variant picks the field by position, counted from 0; a text would pick
        // it by name.
        for (long i = 0; i < fields->GetCount(); ++i)
            line += (i ? "|" : "") + Cell(fields->GetItem(_variant_t(i)));
        rows.push_back(line);
        rs->MoveNext();
    }
    return rows;
}

TEST_F(Ado, ValuesComeWithTheirVariantTypes)
{
    _ConnectionPtr c = Connect(Write("types.mdb", {Keynotes()}));
    _RecordsetPtr rs = Query(c, "select * from keynotes");
    EXPECT_EQ(Rows(rs), (std::vector<std::string>{
                            "i4:1|text:01|text:01 20 00|bool:0|i2:2|text:Béton \"armé\" – Ω|r8:1.250000|i4:-7",
                            "i4:2|text:01|text:01 00 00|bool:-1|null|text:Root|null|null",
                            "i4:3|null|null|bool:0|i2:0|null|r8:0.000000|i4:0",
                            "i4:4|text:09|text:|bool:0|i2:1|text:|r8:2.000000|i4:2147483647",
                        }));
    rs->Close();

    // The literal 0 comes back as a VT_I4, although the table's own ROOT is a yes/no column. The
    // rows with DIV NULL and '09' drop out, and "01 00 00" sorts before "01 20 00", so the second
    // stored row comes first. The sort column need not be in the select list by itself.
    rs = Query(c, "SELECT 0 AS ROOT, 'x' + [MFORMAT] AS K, [TITLE] FROM KEYNOTES WHERE [div] = '01' ORDER BY mformat");
    FieldsPtr f = rs->GetFields();
    EXPECT_EQ(std::string(f->GetItem("title")->GetName()), "TITLE");
    EXPECT_EQ(Rows(rs), (std::vector<std::string>{"i4:0|text:x01 00 00|text:Root", "i4:0|text:x01 20 00|text:Béton \"armé\" – Ω"}));
}

// A field's UTF-8 reader gives a text as get_Value's BSTR holds it, in place; NULL as S_FALSE;
// a value of another kind as a type mismatch (to be read through get_Value); nothing past the end.
TEST_F(Ado, AFieldsUtf8ReaderGivesTextsInPlace)
{
    _ConnectionPtr c = Connect(Write("utf8.mdb", {Keynotes()}));
    _RecordsetPtr rs = Query(c, "SELECT TITLE, COUNT FROM KEYNOTES");
    FieldsPtr fields = rs->GetFields();
    FieldPtr title = fields->GetItem("TITLE");
    FieldPtr count = fields->GetItem("COUNT");
    // Plain pointers, not smart ones: the references QueryInterface gives are released by hand at
    // the end of the test.
    FieldUtf8* titleText = nullptr;
    FieldUtf8* countText = nullptr;
    ASSERT_EQ(title->QueryInterface(IID_FieldUtf8, reinterpret_cast<void**>(&titleText)), S_OK);
    ASSERT_EQ(count->QueryInterface(IID_FieldUtf8, reinterpret_cast<void**>(&countText)), S_OK);
    // One case a row, in stored order. The second row has a NULL COUNT and the third a NULL TITLE,
    // while the fourth has an empty TITLE, which must be S_OK with length 0 and not S_FALSE.
    struct Case {
        HRESULT title;
        std::string text;
        HRESULT count; // a number, or NULL
    } cases[] = {{S_OK, "Béton \"armé\" – Ω", DISP_E_TYPEMISMATCH},
                 {S_OK, "Root", S_FALSE},
                 {S_FALSE, "", DISP_E_TYPEMISMATCH},
                 {S_OK, "", DISP_E_TYPEMISMATCH}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        ASSERT_FALSE(rs->GetEndOfFile());
        const char* text = nullptr;
        size_t length = 0;
        EXPECT_EQ(titleText->GetUtf8(&text, &length), k.title);
        if (k.title == S_OK) {
            EXPECT_EQ(std::string(text, length), k.text);
            // The temporary _variant_t owns the BSTR and lives until the whole comparison is done,
            // so the pointer read from it stays valid.
            EXPECT_EQ(std::string(text, length), vt::com::BstrToUtf8(_variant_t(title->GetValue()).bstrVal));
        }
        EXPECT_EQ(countText->GetUtf8(&text, &length), k.count);
        rs->MoveNext();
    }
    const char* text = nullptr;
    size_t length = 0;
    // Four moves have passed the four rows, so the same reader, still held, has no record to read
    // from.
    EXPECT_EQ(titleText->GetUtf8(&text, &length), ADO_E_NOCURRENTRECORD);
    titleText->Release();
    countText->Release();
}

TEST_F(Ado, AFiveThousandRowTableIsReadWholeInStoredOrder)
{
    JetTable big{"BIG", {{"ID", JetType::Long}, {"NOTE", JetType::Text, 60}}, {}};
    for (int i = 0; i < 5000; ++i) {
        // 7919 shares no factor with 5000, so each id from 0 to 4999 comes up once: 0, 2919, 838
        // and so on. The largest product, 4999 * 7919, is below 40 million and fits an int.
        int id = (i * 7919) % 5000; // stored out of key order
        // The dots, 0 to 39 of them, vary the row lengths. The longest note has 12 + 4 + 39 = 55
        // characters, within the column's 60.
        big.rows.push_back({std::to_string(id), "note number " + std::to_string(id) + std::string(static_cast<size_t>(i % 40), '.')});
    }
    _ConnectionPtr c = Connect(Write("big.mdb", {big}));
    _RecordsetPtr rs = Query(c, "SELECT ID, NOTE FROM BIG");
    EXPECT_EQ(rs->GetRecordCount(), 5000);
    FieldsPtr f = rs->GetFields();
    FieldPtr id = f->GetItem("id");
    FieldPtr note = f->GetItem("NOTE");
    for (int i = 0; i < 5000 && !rs->GetEndOfFile(); ++i) {
        int expected = (i * 7919) % 5000;
        ASSERT_EQ(id->GetValue().lVal, expected) << "row " << i;
        ASSERT_EQ(vt::com::BstrToUtf8(note->GetValue().bstrVal),
                  "note number " + std::to_string(expected) + std::string(static_cast<size_t>(i % 40), '.'));
        rs->MoveNext();
    }
    // With the record count checked above, this shows that the rows end where the loop does.
    EXPECT_TRUE(rs->GetEndOfFile());
}

// A set, since readdir gives names in no fixed order. It holds "." and ".." too, and is empty when
// the folder cannot be opened.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

TEST_F(Ado, OpeningAndReadingWriteNothing)
{
    std::string path = Write("still.mdb", {Keynotes()});
    ::chmod(dir.file("still.mdb").c_str(), 0444); // a read-only file opens as well
    std::string before = vt::testing::ReadFileBytes(dir.file("still.mdb"));
    struct stat st1;
    ::stat(dir.file("still.mdb").c_str(), &st1);
    // Taken before anything is opened, as are the bytes and the file times, so that the checks
    // below compare with an untouched folder.
    std::set<std::string> names = Names(dir.path());
    {
        // The block releases the recordset and the connection at its end, so the checks after it
        // also see what closing and releasing do to the folder. The names are compared inside it
        // as well, because a lock file removed on closing would not show later.
        _ConnectionPtr c = Connect(path);
        _RecordsetPtr rs = Query(c, "SELECT * FROM KEYNOTES ORDER BY MFORMAT");
        EXPECT_EQ(Rows(rs).size(), 4u);
        EXPECT_EQ(Names(dir.path()), names) << "no lock file beside the database";
        rs->Close();
        c->Close();
    }
    struct stat st2;
    ::stat(dir.file("still.mdb").c_str(), &st2);
    EXPECT_EQ(vt::testing::ReadFileBytes(dir.file("still.mdb")), before);
    EXPECT_EQ(st1.st_mtime, st2.st_mtime);
    EXPECT_EQ(Names(dir.path()), names);
}

// Left unquoted, this path would end at its first semicolon and the rest would be read as a second
// Provider. It holds both kinds of quote mark, so one kind has to be escaped whichever is put
// around it. Reading the row with ID 4 shows that the right file was opened.
TEST_F(Ado, APathHoldingSemicolonsAndQuotesOpensThatFile)
{
    std::string name = "a;Provider=Other;'b\" c.mdb";
    std::string path = Write(name, {Keynotes()});
    _ConnectionPtr c = Connect(path);
    EXPECT_EQ(c->GetState(), adStateOpen);
    EXPECT_EQ(Rows(Query(c, "SELECT ID FROM KEYNOTES WHERE DIV = '09'")), (std::vector<std::string>{"i4:4"}));
}

// What an error shows: its code and the message the system puts in its box.
struct Shown {
    HRESULT hr = S_OK;
    std::string message;
};

// Gives S_OK and an empty message when f does not throw. Another kind of exception passes through
// to gtest. The message is copied into a string because the caught error is gone once the handler
// ends.
template <class F> Shown Catch(F f)
{
    Shown s;
    try {
        f();
    } catch (const _com_error& e) {
        s.hr = e.Error();
        s.message = e.ErrorMessage();
    }
    return s;
}

TEST_F(Ado, FilesThatCannotBeOpenedAreNamedInTheMessage)
{
    std::string good = Write("good.mdb", {Keynotes()});
    vt::testing::WriteFileBytes(dir.file("notes.mdb"), "KEY,TITLE\n01,Concrete\n");
    // 4096 bytes is one page, so the copy passes for a Jet file by its header but has no catalogue
    // to read.
    std::string jetHead = vt::testing::ReadFileBytes(dir.file("good.mdb")).substr(0, 4096);
    vt::testing::WriteFileBytes(dir.file("cut.mdb"), jetHead); // a header and nothing else
    // named is a part the message must hold. The fourth case gives the folder itself as the file.
    // The last two have a good file but are refused for their provider and for a key that is not
    // accepted.
    struct Case {
        std::string connection;
        HRESULT hr;
        std::string named;
    } cases[] = {
        {kJet + vt::ado::QuoteConnectionValue(dir.windows("missing.mdb")), JET_E_CANNOTOPEN, dir.windows("missing.mdb")},
        {kJet + vt::ado::QuoteConnectionValue(dir.windows("notes.mdb")), JET_E_CANNOTOPEN, dir.windows("notes.mdb")},
        // Read by the reading child, which cannot read it: named by its POSIX path.
        {kJet + vt::ado::QuoteConnectionValue(dir.windows("cut.mdb")), JET_E_CANNOTOPEN,
         "The keynote file \"" + dir.file("cut.mdb") + "\" is damaged or is not a keynote file."},
        {kJet + vt::ado::QuoteConnectionValue(dir.windows("")), JET_E_CANNOTOPEN, dir.windows("")},
        {"Provider=SQLOLEDB;Data Source=" + good, ADO_E_PROVIDERNOTFOUND, "SQLOLEDB"},
        {kJet + good + ";User ID=admin", ADO_E_INVALIDARGUMENT, "'User ID'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        // A new connection for each case, so the closed state checked below is what this failed
        // open left.
        _ConnectionPtr conn(Make<_Connection>(CLSID_Connection, IID__Connection), false);
        Shown s = Catch([&] { conn->Open(c.connection.c_str(), "", "", adConnectUnspecified); });
        EXPECT_EQ(s.hr, c.hr);
        EXPECT_NE(s.message.find(c.named), std::string::npos) << s.message;
        EXPECT_EQ(conn->GetState(), adStateClosed);
    }
}

TEST_F(Ado, QueryErrorsNameTheTableOrColumn)
{
    _ConnectionPtr c = Connect(Write("q.mdb", {Keynotes()}));
    struct Case {
        const char* sql;
        HRESULT hr;
        const char* named;
    } cases[] = {
        {"SELECT * FROM keynotes2", JET_E_NOTABLE, "'keynotes2'"},
        {"SELECT [keyprefix] AS MFORMAT FROM KEYNOTES", JET_E_NOCOLUMN, "'keyprefix'"},
        {"UPDATE KEYNOTES SET DIV='02'", JET_E_NOTSUPPORTED, "not supported"},
        {"SELECT * FROM KEYNOTES WHERE ID = '1'", JET_E_TYPEMISMATCH, "mismatch"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        // The statement is refused while the recordset opens, so no row has to be read. One
        // connection serves all the cases: a refused query must not spoil it for the next.
        Shown s = Catch([&] { Query(c, k.sql); });
        EXPECT_EQ(s.hr, k.hr);
        EXPECT_NE(s.message.find(k.named), std::string::npos) << s.message;
    }
}

TEST_F(Ado, RawMethodsAnswerCodesAndLeaveOutputsAlone)
{
    _ConnectionPtr c = Connect(Write("raw.mdb", {Keynotes()}));
    _RecordsetPtr rs(Make<_Recordset>(CLSID_Recordset, IID__Recordset), false);
    // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a failed call that wrote to its
    // output would show.
    VARIANT_BOOL end = 5;
    EXPECT_EQ(rs->get_EndOfFile(&end), ADO_E_OBJECTCLOSED);
    EXPECT_EQ(end, 5);
    _variant_t sql("SELECT ID FROM KEYNOTES WHERE DIV = '09'");
    _variant_t closed; // no connection
    EXPECT_EQ(rs->raw_Open(sql, closed, adOpenDynamic, adLockReadOnly, adCmdText), ADO_E_INVALIDCONNECTION);
    _variant_t conn(static_cast<IDispatch*>(c.GetInterfacePtr()), true);
    // The refused opens must leave the recordset closed, or the good open that follows would
    // answer ADO_E_OBJECTOPEN.
    EXPECT_EQ(rs->raw_Open(sql, conn, adOpenDynamic, adLockReadOnly, adCmdTable), ADO_E_INVALIDARGUMENT);
    ASSERT_EQ(rs->raw_Open(sql, conn, adOpenDynamic, adLockReadOnly, adCmdText), S_OK);
    EXPECT_EQ(rs->raw_Open(sql, conn, adOpenDynamic, adLockReadOnly, adCmdText), ADO_E_OBJECTOPEN);
    Fields* fields = nullptr;
    ASSERT_EQ(rs->get_Fields(&fields), S_OK);
    Field* field = nullptr;
    EXPECT_EQ(fields->get_Item(_variant_t("missing"), &field), ADO_E_ITEMNOTFOUND);
    EXPECT_EQ(field, nullptr);
    ASSERT_EQ(fields->get_Item(_variant_t("Id"), &field), S_OK);
    // One row has DIV '09', so this move leaves it for the end and still succeeds. Only a move
    // from the end fails, as checked below.
    EXPECT_EQ(rs->raw_MoveNext(), S_OK);
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(field->get_Value(&v), ADO_E_NOCURRENTRECORD) << "no current row at the end";
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(rs->raw_MoveNext(), ADO_E_NOCURRENTRECORD);
    field->Release();
    fields->Release();
    EXPECT_EQ(rs->raw_Close(), S_OK);
    EXPECT_EQ(rs->raw_Close(), ADO_E_OBJECTCLOSED);
    EXPECT_EQ(c->raw_Close(), S_OK);
    EXPECT_EQ(c->raw_Close(), ADO_E_OBJECTCLOSED);
    // GetErrorInfo hands over the thread's error object and clears it, so one left by the failed
    // calls is not found by a later test. The caller then owns it and must release it.
    IErrorInfo* left = nullptr;
    GetErrorInfo(0, &left);
    if (left)
        left->Release();
}

TEST_F(Ado, EachTableIsReadOncePerFile)
{
    Write("count.mdb", {Keynotes()});
    std::string why;
    // The file was written as count.mdb: a Windows path has to find it in any case.
    std::unique_ptr<vt::ado::JetFile> file = vt::ado::JetFile::Open(dir.windows("COUNT.MDB"), why);
    ASSERT_TRUE(file) << why;
    vt::ado::JetFailure failure;
    for (const char* name : {"KEYNOTES", "keynotes", "KeyNotes"})
        EXPECT_TRUE(file->Table(name, failure)) << name;
    EXPECT_FALSE(file->Table("Other", failure));
    // Three spellings of one name share a single read, and asking for a table that does not exist
    // adds none.
    EXPECT_EQ(file->TableReads(), 1);
}

TEST_F(Ado, RecordsetsKeepTheirRowsAfterTheConnectionCloses)
{
    _ConnectionPtr c = Connect(Write("once.mdb", {Keynotes()}));
    _RecordsetPtr a = Query(c, "SELECT ID FROM KEYNOTES WHERE DIV='01'");
    _RecordsetPtr b = Query(c, "SELECT ID FROM KEYNOTES WHERE DIV='09'");
    // Closed before any row is fetched, with both recordsets still open, so the rows can come only
    // from what they kept when they were opened.
    c->Close();
    EXPECT_EQ(Rows(a), (std::vector<std::string>{"i4:1", "i4:2"}));
    EXPECT_EQ(Rows(b), (std::vector<std::string>{"i4:4"}));
}

} // namespace
