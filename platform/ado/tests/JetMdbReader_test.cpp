// JetMdbReader_test.cpp: the reading child gives every cell as libmdb's own row reader gives it
// (texts plain and compressed, memos, numbers, yes/no, NULL against empty), whether it is the
// reading program or a fork of the test; a damaged row's cell whose bytes do not lie on its
// page reads as empty.
#include "platform/ado/JetFile.h"

#include "platform/ado/JetQuery.h"
#include "platform/ado/tests/fixtures/JetFixtureWriter.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <mdbtools.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vt::ado::fixtures;
using vt::ado::JetFile;
using vt::ado::JetValue;

// A cell as text for comparing: "NULL", or its value as libmdb's bound columns give it.
std::string Shown(const JetValue& v)
{
    switch (v.kind) {
    case JetValue::Null: return "NULL";
    case JetValue::Bool: return v.i ? "1" : "0";
    case JetValue::I2:
    case JetValue::I4: return std::to_string(v.i);
    case JetValue::R8: return std::to_string(v.d);
    case JetValue::Text: return "'" + v.s + "'";
    }
    return "?";
}

// Every row of the table as libmdb reads it in this process, columns bound (the old way of the
// child): the oracle.
std::vector<std::vector<std::string>> ReadWithLibmdb(const std::string& path, const char* name)
{
    std::vector<std::vector<std::string>> rows;
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb)
        return rows;
    MdbTableDef* table = nullptr;
    if (mdb_read_catalog(mdb, MDB_TABLE) && (table = mdb_read_table_by_name(mdb, const_cast<gchar*>(name), MDB_TABLE)) &&
        mdb_read_columns(table)) {
        std::vector<std::vector<char>> bound(table->num_cols, std::vector<char>(MDB_BIND_SIZE + 1));
        for (unsigned i = 0; i < table->num_cols; ++i)
            mdb_bind_column(table, static_cast<int>(i) + 1, bound[i].data(), nullptr);
        std::vector<MdbField> fields(MDB_MAX_COLS);
        mdb_rewind_table(table);
        while (mdb_fetch_row(table)) {
            int start = 0;
            size_t len = 0;
            mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len);
            mdb_crack_row(table, start & 0x1FFF, len, fields.data());
            std::vector<std::string> row;
            for (unsigned i = 0; i < table->num_cols; ++i) {
                auto* c = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
                const bool isNull = fields[i].is_null != 0;
                if (c->col_type == MDB_BOOL)
                    row.push_back(isNull ? "0" : "1");
                else if (isNull)
                    row.push_back("NULL");
                else if (c->col_type == MDB_TEXT || c->col_type == MDB_MEMO)
                    row.push_back("'" + std::string(bound[i].data()) + "'");
                else if (c->col_type == MDB_DOUBLE)
                    row.push_back(std::to_string(std::atof(bound[i].data())));
                else
                    row.push_back(bound[i].data());
            }
            rows.push_back(row);
        }
    }
    if (table)
        mdb_free_tabledef(table);
    mdb_close(mdb);
    return rows;
}

TEST(JetMdbReader, CellsReadAsLibmdbReadsThem)
{
    vt::testing::TempDir dir;
    // Texts of every form the decoding meets: ASCII, Latin-1 (one byte compressed), beyond it
    // (two bytes, a switch in a compressed text), a character whose low byte is zero (such a
    // text cannot be compressed), characters beyond the basic plane (surrogates, which libmdb
    // gives as '?'), a tab and a newline, a text that starts as the compressed form's mark, an
    // empty text and NULL, and a memo of 1,500 characters.
    const std::vector<std::optional<std::string>> texts = {
        "01 20 00.A",   "Béton \"armé\" – Ω", "日本語のテキスト", "ŉ then ASCII ŉ", "aĀb",       "😀 face",
        "tab\tnew\nline", "ÿþ",                 "",                  std::nullopt,      "x",         std::string(1500, 'k'),
        "é",
    };
    for (bool compressed : {false, true}) {
        JetTable t{"T",
                   {{"ID", JetType::AutoNumber},
                    {"K", JetType::Text, 60, compressed},
                    {"M", JetType::Memo, 255, compressed},
                    {"B", JetType::Bool},
                    {"N", JetType::Integer},
                    {"L", JetType::Long},
                    {"D", JetType::Double}},
                   {}};
        for (size_t i = 0; i < texts.size(); ++i) {
            std::optional<std::string> key = texts[i];
            if (key && key->size() > 60)
                key = key->substr(0, 60);
            t.rows.push_back({std::nullopt, key, texts[i], i % 2 ? "1" : "0", i % 3 ? std::optional<std::string>(std::to_string(-7 * static_cast<int>(i))) : std::nullopt,
                              std::to_string(100000 * static_cast<int>(i)), std::to_string(0.25 * static_cast<double>(i))});
        }
        const std::string path = dir.file(compressed ? "compressed.mdb" : "plain.mdb");
        ASSERT_EQ(WriteJetDatabase(path, {t}), "");
        const std::vector<std::vector<std::string>> expected = ReadWithLibmdb(path, "T");
        ASSERT_EQ(expected.size(), texts.size());
        // The oracle itself reads what was written where nothing is lost.
        EXPECT_EQ(expected[1][1], "'Béton \"armé\" – Ω'");
        EXPECT_EQ(expected[2][2], "'日本語のテキスト'");
        EXPECT_EQ(expected[8][1], "''");
        EXPECT_EQ(expected[9][1], "NULL");

        for (bool program : {true, false}) {
            SCOPED_TRACE(std::string(compressed ? "compressed" : "plain") + (program ? ", the reading program" : ", a fork"));
            vt::testing::ScopedEnv reader("VELLUMTIDE_JET_READER", program ? VT_JET_READER_PROGRAM : "/nonexistent");
            std::string why;
            std::unique_ptr<JetFile> file = JetFile::Open(path, why);
            ASSERT_TRUE(file) << why;
            vt::ado::JetFailure failure;
            auto table = file->Table("T", failure);
            ASSERT_TRUE(table) << failure.description;
            ASSERT_EQ(table->rows.size(), expected.size());
            for (size_t r = 0; r < expected.size(); ++r) {
                SCOPED_TRACE("row " + std::to_string(r));
                std::vector<std::string> got;
                for (size_t c = 0; c < table->columns.size(); ++c)
                    got.push_back(Shown(table->rows[r][c]));
                EXPECT_EQ(got, expected[r]);
            }
        }
    }
}

// A row's variable-column offsets as the fixture writer lays them out, found in the file by
// their values: the end of the data, then the columns' starts from the last to the first, then
// their count.
size_t FindVarOffsets(const std::string& bytes, const std::vector<uint16_t>& table)
{
    std::string pattern;
    for (uint16_t v : table) {
        pattern += static_cast<char>(v & 0xFF);
        pattern += static_cast<char>(v >> 8);
    }
    const size_t at = bytes.find(pattern);
    return at != std::string::npos && bytes.find(pattern, at + 1) == std::string::npos ? at : std::string::npos;
}

TEST(JetMdbReader, CellOffTheRowsPageReadsEmpty)
{
    vt::testing::TempDir dir;
    // Two plain texts after a long: the row holds its column count (2 bytes), the long (4),
    // the texts' UCS-2 bytes from offset 6 (8 and 10 bytes), then the end of the data (24),
    // the texts' offsets last to first (14, 6) and their count (2).
    JetTable t{"T", {{"ID", JetType::Long}, {"A", JetType::Text, 20}, {"B", JetType::Text, 20}}, {}};
    t.rows = {{"1", "left", "right"}, {"2", "one", "two"}};
    const std::vector<uint16_t> offsets = {24, 14, 6, 2};
    struct Case {
        const char* what;
        std::vector<uint16_t> damaged; // the offsets written instead
        std::vector<std::string> first; // the first row read back
    } cases[] = {
        // A's and B's starts swapped: A runs backwards (a negative length), B spans both.
        {"offsets that run backwards", {24, 6, 14, 2}, {"1", "''", "'leftright'"}},
        // A starts far beyond the page, and runs back to where B starts.
        {"a start beyond the page", {24, 6, 0x7F00, 2}, {"1", "''", "'leftright'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("damaged.mdb");
        ASSERT_EQ(WriteJetDatabase(path, {t}), "");
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t at = FindVarOffsets(bytes, offsets);
        ASSERT_NE(at, std::string::npos);
        for (size_t k = 0; k < c.damaged.size(); ++k) {
            bytes[at + 2 * k] = static_cast<char>(c.damaged[k] & 0xFF);
            bytes[at + 2 * k + 1] = static_cast<char>(c.damaged[k] >> 8);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

        // mdb-export reads the damaged cell as empty, as the reader is to.
        EXPECT_EQ(RunProgram({"mdb-export", path, "T"}), "ID,A,B\n1,,\"leftright\"\n2,\"one\",\"two\"\n");
        for (bool program : {true, false}) {
            SCOPED_TRACE(program ? "the reading program" : "a fork");
            vt::testing::ScopedEnv reader("VELLUMTIDE_JET_READER", program ? VT_JET_READER_PROGRAM : "/nonexistent");
            std::string why;
            std::unique_ptr<JetFile> file = JetFile::Open(path, why);
            ASSERT_TRUE(file) << why;
            vt::ado::JetFailure failure;
            auto table = file->Table("T", failure);
            ASSERT_TRUE(table) << failure.description;
            ASSERT_EQ(table->rows.size(), 2u);
            std::vector<std::string> first, second;
            for (size_t col = 0; col < table->columns.size(); ++col) {
                first.push_back(Shown(table->rows[0][col]));
                second.push_back(Shown(table->rows[1][col]));
            }
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, (std::vector<std::string>{"2", "'one'", "'two'"}));
        }
    }
}

} // namespace
