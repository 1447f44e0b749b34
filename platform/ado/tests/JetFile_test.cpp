// JetFile_test.cpp: a Jet file is read in a child process: damaged files, and children that
// crash, hang, send garbage or too much, are each refused with the same message and leave
// the program able to read a good file next.
#include "platform/ado/JetFile.h"

#include "platform/ado/JetQuery.h"

#include "platform/ado/JetTableWire.h"
#include "platform/ado/tests/fixtures/JetFixtureWriter.h"
#include "testing/Guard.h"
#include "testing/HeapInUse.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace vt::ado::fixtures;
using vt::testing::HeapInUse;
using vt::ado::JetFile;
using vt::ado::JetReadLimits;

JetTable Small()
{
    return {"KEYNOTES",
            {{"ID", JetType::AutoNumber}, {"DIV", JetType::Text, 2}, {"TITLE", JetType::Memo}, {"ROOT", JetType::Bool}},
            {{std::nullopt, "01", "General", "1"}, {std::nullopt, std::nullopt, std::nullopt, "0"}}};
}

std::string Damaged(const std::string& posix)
{
    return "The keynote file \"" + posix + "\" is damaged or is not a keynote file.";
}

// The fixture writer's layout: page 1 holds the page-usage maps as rows (row 2k the usage map
// of table k, table 0 being the catalogue); a row's offset is in the page's row table at 14.
const size_t kPage = 4096;

uint16_t Get16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

void Put16(std::string& b, size_t at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

size_t RowStart(const std::string& b, int row)
{
    return kPage + (Get16(b, kPage + 14 + 2 * static_cast<size_t>(row)) & 0x1FFF);
}

class JetFileTest : public ::testing::Test {
protected:
    vt::testing::TempDir dir;

    std::string Good(const std::string& name)
    {
        EXPECT_EQ(WriteJetDatabase(dir.file(name), {Small()}), "");
        return dir.file(name);
    }
    // Opens the file and checks that it gives the table's two rows.
    void ExpectReads(const std::string& posix)
    {
        std::string why;
        std::unique_ptr<JetFile> file = JetFile::Open(posix, why);
        ASSERT_TRUE(file) << why;
        vt::ado::JetFailure failure;
        auto table = file->Table("keynotes", failure);
        ASSERT_TRUE(table) << failure.description;
        ASSERT_EQ(table->rows.size(), 2u);
        EXPECT_EQ(table->rows[0][2].s, "General");
        EXPECT_EQ(table->rows[1][1].kind, vt::ado::JetValue::Null);
        EXPECT_EQ(table->rows[1][3].kind, vt::ado::JetValue::Bool);
    }
};

// Sets $VELLUMTIDE_JET_READER for the life of the object (the reading program), or unsets it
// (no program beside the test: the child is a fork).
class ReaderProgram {
public:
    explicit ReaderProgram(bool use)
    {
        if (use)
            ::setenv("VELLUMTIDE_JET_READER", VT_JET_READER_PROGRAM, 1);
        else
            ::unsetenv("VELLUMTIDE_JET_READER");
    }
    ~ReaderProgram() { ::unsetenv("VELLUMTIDE_JET_READER"); }
};

TEST_F(JetFileTest, DamagedFilesAreRefusedWithoutHarmAndAGoodFileReadsNext)
{
    for (bool program : {true, false}) {
        SCOPED_TRACE(program ? "the reading program" : "a fork");
        ReaderProgram reader(program);
        const std::string good = vt::testing::ReadFileBytes(Good("good.mdb"));
        ASSERT_GE(good.size(), 4 * kPage);
        struct Case {
            const char* what;
            void (*damage)(std::string&);
        } cases[] = {
            // An empty usage map: libmdb takes it as a null map and reads through it.
            {"a usage map of no bytes", [](std::string& b) { Put16(b, kPage + 14 + 2 * 2, Get16(b, kPage + 14 + 2 * 1)); }},
            {"a usage map starting past the end", [](std::string& b) { Put32(b, RowStart(b, 2) + 1, 0x00FFFFFF); }},
            {"a usage map of an unknown kind", [](std::string& b) { b[RowStart(b, 2)] = 7; }},
            {"a usage map listing pages past the end",
             [](std::string& b) {
                 b[RowStart(b, 2)] = 1;
                 Put32(b, RowStart(b, 2) + 1, 0x7FFFFFFF);
             }},
            {"the catalogue's page zeroed", [](std::string& b) { std::memset(b.data() + 2 * kPage, 0, kPage); }},
            {"every page after the header zeroed", [](std::string& b) { std::memset(b.data() + kPage, 0, b.size() - kPage); }},
            {"only the header", [](std::string& b) { b.resize(kPage); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::string bytes = good;
            c.damage(bytes);
            const std::string path = dir.file("damaged.mdb");
            ASSERT_TRUE(vt::testing::WriteFileBytes(path, bytes));
            std::string why;
            EXPECT_FALSE(JetFile::Open(path, why));
            EXPECT_EQ(why, Damaged(path));
            ExpectReads(dir.file("good.mdb"));
        }
    }
}

// An answer of the child as it sends it: the stream in one chunk (a 32-bit length and the
// bytes), closed by an empty chunk.
std::string Answer(const std::string& stream)
{
    std::string out;
    for (uint32_t n : {static_cast<uint32_t>(stream.size()), 0u}) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(n >> (8 * i));
        if (n)
            out += stream;
    }
    return out;
}

void Send(int io, const std::string& bytes)
{
    (void)!::write(io, bytes.data(), bytes.size());
}

// When a hanging child began to hang (the steady clock's count, which is the machine's and so
// the same in the child), in memory the test shares with its children; 0 before.
std::atomic<int64_t>* g_hangingSince = nullptr;

[[noreturn]] void HangForGood()
{
    g_hangingSince->store(static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (;;)
        ::pause();
}

// The time-out of the cases whose child hangs.
constexpr int kHangTimeoutMs = 300;

// Children that do not read the file but misbehave as a child hit by a damaged file could.
TEST_F(JetFileTest, ChildrenThatCrashHangOrSendGarbageAreRefused)
{
    const std::string path = Good("child.mdb");
    struct Case {
        const char* what;
        void (*child)(int io);
        JetReadLimits limits;
    } cases[] = {
        {"a crash", [](int) { std::raise(SIGSEGV); }, {}},
        {"an abort", [](int) { std::abort(); }, {}},
        {"a hang", [](int) { HangForGood(); }, {kHangTimeoutMs, size_t{1} << 30, nullptr}},
        {"a hang after some of the answer",
         [](int io) {
             std::string s;
             vt::ado::JetWireBegin(s);
             Send(io, Answer(s).substr(0, 8));
             HangForGood();
         },
         {kHangTimeoutMs, size_t{1} << 30, nullptr}},
        {"a hang after the whole stream, its answer not closed",
         [](int io) {
             std::string s;
             vt::ado::JetWireBegin(s);
             vt::ado::JetWireEnd(s, 0);
             Send(io, Answer(s).substr(0, 4 + s.size()));
             HangForGood();
         },
         {kHangTimeoutMs, size_t{1} << 30, nullptr}},
        {"garbage", [](int io) { Send(io, std::string("VTJ1\x7f garbage", 13)); }, {}},
        {"garbage in a closed answer", [](int io) { Send(io, Answer(std::string("VTJ1\x7f garbage", 13))); }, {}},
        {"nothing", [](int) {}, {}},
        {"a stream cut before its end",
         [](int io) {
             std::string s;
             vt::ado::JetWireBegin(s);
             vt::ado::JetWireTable(s, "T", {{"A", vt::ado::JetValue::Text}});
             Send(io, Answer(s));
         },
         {}},
        {"a whole stream, its answer not closed, and a failing exit",
         [](int io) {
             std::string s;
             vt::ado::JetWireBegin(s);
             vt::ado::JetWireEnd(s, 0);
             Send(io, Answer(s).substr(0, 4 + s.size()));
             ::_exit(4);
         },
         {}},
        {"bytes after the answer, unasked",
         [](int io) {
             std::string s;
             vt::ado::JetWireBegin(s);
             vt::ado::JetWireEnd(s, 0);
             Send(io, Answer(s) + "R");
         },
         {}},
        {"more than the size limit",
         [](int io) {
             std::string s(64 * 1024, 'R');
             s.replace(0, 4, std::string("\x00\x00\x01\x00", 4)); // chunks of 64 KiB
             for (;;)
                 if (::write(io, s.data(), s.size()) <= 0)
                     return;
         },
         {30000, size_t{1} << 20, nullptr}},
        {"a chunk announcing more than the size limit", [](int io) { Send(io, std::string("\x00\x00\x00\x40", 4)); }, {}},
    };
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    g_hangingSince = new (shared) std::atomic<int64_t>(0);
    // How long the default time-out is: a refusal that came by it would be the fault.
    const auto defaultTimeout = std::chrono::milliseconds(JetReadLimits().timeoutMs);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.limits.childForTests = c.child;
        const bool hangs = c.limits.timeoutMs == kHangTimeoutMs;
        // A child that ends, fails or sends too much is refused on what it did: its time-out is
        // then the guard of a test that would hang, so that only that would end the open late.
        if (!hangs)
            c.limits.timeoutMs = vt::testing::GuardSeconds() * 1000;
        g_hangingSince->store(0);
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(JetFile::Open(path, why, c.limits));
        const auto refused = std::chrono::steady_clock::now();
        EXPECT_EQ(why, Damaged(path));
        if (hangs) {
            // A hanging child is given up at the case's time-out, not the default's: measured
            // from when it began to hang, which a busy machine may put late.
            const int64_t since = g_hangingSince->load();
            ASSERT_NE(since, 0) << "the child began to hang";
            const std::chrono::steady_clock::time_point hanging{std::chrono::steady_clock::duration(since)};
            EXPECT_LT(refused - hanging, defaultTimeout / 2);
        } else {
            EXPECT_LT(refused - start, std::chrono::milliseconds(c.limits.timeoutMs)) << "refused on its time-out";
        }
    }
    g_hangingSince = nullptr;
    ::munmap(shared, sizeof(std::atomic<int64_t>));
    // The same seam with a child that answers as the reading program does: the catalogue, then
    // the table asked for. The file opens with its tables and a query reads the rows.
    JetReadLimits limits;
    limits.childForTests = [](int io) {
        std::string s;
        vt::ado::JetWireBegin(s);
        vt::ado::JetWireTable(s, "Made", {{"N", vt::ado::JetValue::I4}});
        std::string catalogue = s;
        vt::ado::JetWireEnd(catalogue, 1);
        Send(io, Answer(catalogue));
        vt::ado::JetTableRequest request;
        bool ended = false;
        auto next = [io](void* to, size_t n) { return ::recv(io, to, n, MSG_WAITALL) == static_cast<ssize_t>(n); };
        if (!vt::ado::JetWireReadRequest(next, request, ended) || request.table != "Made" || !request.allColumns)
            return;
        vt::ado::JetWireRow(s, {vt::ado::JetValue::MakeI4(42)});
        vt::ado::JetWireEnd(s, 1);
        Send(io, Answer(s));
        for (;;) // stays up until the file closes
            if (!vt::ado::JetWireReadRequest(next, request, ended))
                return;
    };
    std::string why;
    std::unique_ptr<JetFile> file = JetFile::Open(path, why, limits);
    ASSERT_TRUE(file) << why;
    vt::ado::JetFailure failure;
    auto table = file->Table("MADE", failure);
    ASSERT_TRUE(table) << failure.description;
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(table->rows[0][0].i, 42);
    file.reset();
    ExpectReads(path);
}

// A file is opened without reading any table's rows; a query reads its own table with the
// columns it names, a query naming more columns reads it again, and a table no query names (a
// wide one here) is never read.
TEST_F(JetFileTest, AQueryReadsOnlyItsTableAndTheColumnsItNames)
{
    JetTable wide{"WIDE", {}, {}};
    for (int c = 0; c < 100; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "F%d", c);
        wide.columns.push_back({std::string(name), JetType::Bool});
    }
    for (int r = 0; r < 2000; ++r)
        wide.rows.push_back(JetRow(100, std::string(r % 2 ? "1" : "0")));
    ASSERT_EQ(WriteJetDatabase(dir.file("two.mdb"), {Small(), wide}), "");
    std::string why;
    std::unique_ptr<JetFile> file = JetFile::Open(dir.file("two.mdb"), why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->TableReads(), 0) << "opening reads no rows";
    struct Case {
        const char* sql;
        size_t fields;
        int reads; // after the query
    } cases[] = {
        {"SELECT TITLE FROM KEYNOTES WHERE DIV='01'", 1, 1},
        {"SELECT [title] + 'x' AS T FROM keynotes WHERE div = '01' ORDER BY Title", 1, 1},
        {"SELECT ROOT, TITLE FROM KEYNOTES", 2, 2},
        {"SELECT * FROM KEYNOTES WHERE DIV='01' ORDER BY DIV", 4, 3},
        {"SELECT ID, DIV FROM KEYNOTES", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        vt::ado::JetFailure failure;
        auto statement = vt::ado::JetParse(c.sql, failure);
        ASSERT_TRUE(statement) << failure.description;
        vt::ado::JetResult result;
        ASSERT_TRUE(vt::ado::JetRun(*statement, *file, result, failure)) << failure.description;
        EXPECT_EQ(result.fields.size(), c.fields);
        EXPECT_EQ(file->TableReads(), c.reads);
    }
}

// A child that answers the catalogue with a whole stream of one table holding one text of
// `Bytes` bytes.
template <size_t Bytes> void SendOneText(int io)
{
    std::string s;
    vt::ado::JetWireBegin(s);
    vt::ado::JetWireTable(s, "T", {{"A", vt::ado::JetValue::Text}});
    vt::ado::JetWireRow(s, {vt::ado::JetValue::MakeText(std::string(Bytes, 'x'))});
    vt::ado::JetWireEnd(s, 1);
    Send(io, Answer(s));
}

// What a child may send is in proportion to the file's size (8 bytes a byte, and 1 MiB), far
// below the 1 GiB cap for a small file: a whole, well-formed stream past it is refused.
TEST_F(JetFileTest, AStreamOutOfProportionToTheFileIsRefused)
{
    const std::string path = Good("small.mdb");
    ASSERT_LT(vt::testing::ReadFileBytes(path).size(), size_t{64} << 10);
    struct Case {
        const char* what;
        void (*child)(int out);
        bool opens;
    } cases[] = {
        {"half a megabyte", SendOneText<size_t{512} << 10>, true},
        {"two megabytes", SendOneText<size_t{2} << 20>, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JetReadLimits limits;
        limits.childForTests = c.child;
        std::string why;
        std::unique_ptr<JetFile> file = JetFile::Open(path, why, limits);
        EXPECT_EQ(file != nullptr, c.opens);
        EXPECT_EQ(why, c.opens ? "" : Damaged(path));
    }
}

// Opening a file and running queries on it start one child, whichever tables and columns the
// queries read; with the reading program and with a fork.
TEST_F(JetFileTest, OneChildServesTheOpenAndEveryTableRead)
{
    JetTable other{"OTHER", {{"K", JetType::Long}, {"V", JetType::Text, 10}}, {{"1", "one"}, {"2", std::nullopt}}};
    ASSERT_EQ(WriteJetDatabase(dir.file("served.mdb"), {Small(), other}), "");
    for (bool program : {true, false}) {
        SCOPED_TRACE(program ? "the reading program" : "a fork");
        ReaderProgram reader(program);
        const int before = JetFile::ReaderStarts();
        std::string why;
        std::unique_ptr<JetFile> file = JetFile::Open(dir.file("served.mdb"), why);
        ASSERT_TRUE(file) << why;
        struct Case {
            const char* sql;
            size_t rows;
        } cases[] = {
            {"SELECT * FROM KEYNOTES WHERE DIV='01'", 1},
            {"SELECT V FROM OTHER", 2},
            {"SELECT K, V FROM OTHER WHERE K=1", 1},
            {"SELECT * FROM OTHER ORDER BY V DESC", 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            vt::ado::JetFailure failure;
            auto statement = vt::ado::JetParse(c.sql, failure);
            ASSERT_TRUE(statement) << failure.description;
            vt::ado::JetResult result;
            ASSERT_TRUE(vt::ado::JetRun(*statement, *file, result, failure)) << failure.description;
            EXPECT_EQ(result.RowCount(), c.rows);
        }
        EXPECT_EQ(file->TableReads(), 3) << "KEYNOTES, OTHER, OTHER again with all its columns";
        EXPECT_EQ(JetFile::ReaderStarts() - before, 1);
        file.reset(); // the child ends with the file
        ExpectReads(dir.file("served.mdb"));
        EXPECT_EQ(JetFile::ReaderStarts() - before, 2);
    }
}

// A file replaced while it is open (a new file renamed over it, as an editor saves) is read
// again: the next query starts a new child on the new file and answers what it holds, never
// the rows kept of the old one; a replacement that is not a Jet file fails the query as a
// damaged file until a good one is put in its place. With the reading program and with a fork.
TEST_F(JetFileTest, AFileReplacedWhileOpenIsReadAgain)
{
    auto keynotes = [](const char* title) {
        JetTable t = Small();
        t.rows[0][2] = title;
        return t;
    };
    JetTable added{"ADDED", {{"K", JetType::Long}}, {{"7"}}};
    for (bool program : {true, false}) {
        SCOPED_TRACE(program ? "the reading program" : "a fork");
        ReaderProgram reader(program);
        const std::string path = dir.file("replaced.mdb");
        ASSERT_EQ(WriteJetDatabase(path, {keynotes("First")}), "");
        std::string why;
        std::unique_ptr<JetFile> file = JetFile::Open(path, why);
        ASSERT_TRUE(file) << why;
        struct Case {
            const char* what;
            std::vector<JetTable> tables; // the file put in place before the query; none: left as it is
            const char* garbage;          // or these bytes put in its place
            const char* sql;
            const char* title;  // the title the query answers; null: the query fails
            int starts;         // children started by the step
        } cases[] = {
            {"the file as opened", {}, nullptr, "SELECT TITLE FROM KEYNOTES WHERE DIV='01'", "First", 0},
            {"replaced by another keynote file", {keynotes("Second"), added}, nullptr,
             "SELECT TITLE FROM KEYNOTES WHERE DIV='01'", "Second", 1},
            {"a table only the new file has", {}, nullptr, "SELECT K AS TITLE FROM ADDED", "7", 0},
            {"replaced by a file that is not a keynote file", {}, "not a Jet file at all, only text",
             "SELECT TITLE FROM KEYNOTES WHERE DIV='01'", nullptr, 0},
            {"replaced by a good file again", {keynotes("Third")}, nullptr, "SELECT * FROM KEYNOTES WHERE DIV='01'",
             "Third", 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string next = dir.file("next.mdb");
            if (!c.tables.empty()) {
                ASSERT_EQ(WriteJetDatabase(next, c.tables), "");
                ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
            } else if (c.garbage) {
                ASSERT_TRUE(vt::testing::WriteFileBytes(next, std::string(c.garbage) + std::string(4096, '\0')));
                ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
            }
            const int before = JetFile::ReaderStarts();
            vt::ado::JetFailure failure;
            auto statement = vt::ado::JetParse(c.sql, failure);
            ASSERT_TRUE(statement) << failure.description;
            vt::ado::JetResult result;
            const bool ran = vt::ado::JetRun(*statement, *file, result, failure);
            EXPECT_EQ(JetFile::ReaderStarts() - before, c.starts);
            if (!c.title) {
                EXPECT_FALSE(ran);
                EXPECT_EQ(failure.description, Damaged(path));
                continue;
            }
            ASSERT_TRUE(ran) << failure.description;
            ASSERT_EQ(result.RowCount(), 1u);
            const size_t title = c.sql[7] == '*' ? 2 : 0;
            const vt::ado::JetValue v = result.Value(0, title);
            EXPECT_EQ(v.kind == vt::ado::JetValue::Text ? v.s : std::to_string(v.i), c.title);
        }
    }
}

// A row of fewer cells than its table has columns reads as NULL in the missing cells, and
// a table of such rows keeps what its file holds (see the next test for what it costs).
TEST_F(JetFileTest, ShortRowsReadAsNullsInTheirMissingCells)
{
    JetTable t{"SHORT",
               {{"ID", JetType::Long}, {"T", JetType::Text, 10}, {"D", JetType::Double}, {"B", JetType::Bool}, {"I", JetType::Integer}},
               {{"1", "full", "2.5", "1", "7"}, {"2"}, {"3", "two"}, {"4", std::nullopt, "0.5"}, {"5", "", "1", "1", "-3"}}};
    ASSERT_EQ(WriteJetDatabase(dir.file("short.mdb"), {t}), "");
    int status = -1;
    EXPECT_EQ(RunProgram({"mdb-export", dir.file("short.mdb"), "SHORT"}, &status), ExportCsv(t));
    EXPECT_EQ(status, 0);
    std::string why;
    std::unique_ptr<JetFile> file = JetFile::Open(dir.file("short.mdb"), why);
    ASSERT_TRUE(file) << why;
    vt::ado::JetFailure failure;
    auto table = file->Table("SHORT", failure);
    ASSERT_TRUE(table) << failure.description;
    const char* expected[] = {"1|full|2.5|-1|7", "2|~|~|0|~", "3|two|~|0|~", "4|~|0.5|0|~", "5||1|-1|-3"};
    ASSERT_EQ(table->rows.size(), 5u);
    for (size_t r = 0; r < 5; ++r) {
        std::string line;
        for (size_t c = 0; c < 5; ++c) {
            const vt::ado::JetValue v = table->rows[r][c];
            line += c ? "|" : "";
            if (v.kind == vt::ado::JetValue::Null)
                line += "~";
            else if (v.kind == vt::ado::JetValue::Text)
                line += v.s;
            else if (v.kind == vt::ado::JetValue::R8) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%g", v.d);
                line += buf;
            } else
                line += std::to_string(v.i);
        }
        EXPECT_EQ(line, expected[r]);
    }
}

// All a query keeps (the open file's catalogue, the table's rows, the index over its WHERE
// column and the result) stays within 8 bytes a byte of the file and 1 MiB more, measured as
// the heap the process holds while the file and the result live.
TEST_F(JetFileTest, WhatAQueryKeepsStaysWithinEightBytesAFileByte)
{
    // Rows that hold the first cell only, in a table of 90 number columns and 8 texts: each
    // missing cell is a NULL.
    JetTable shortRows{"SHORT", {{"ID", JetType::Long}}, {}};
    for (int c = 0; c < 90; ++c)
        shortRows.columns.push_back({"N" + std::to_string(c), c % 3 == 0 ? JetType::Double : c % 3 == 1 ? JetType::Long : JetType::Integer});
    for (int c = 0; c < 8; ++c)
        shortRows.columns.push_back({"T" + std::to_string(c), JetType::Text, 10});
    for (int r = 0; r < 5000; ++r) {
        JetRow row = {std::to_string(r)};
        if (r % 500 == 0) // now and then a whole row, so that every column holds values
            for (size_t c = 1; c < shortRows.columns.size(); ++c)
                row.push_back(c <= 90 ? std::to_string(r % 100) : "t");
        shortRows.rows.push_back(std::move(row));
    }
    // The wide table: 100 yes/no columns.
    JetTable wide{"WIDE", {}, {}};
    for (int c = 0; c < 100; ++c)
        wide.columns.push_back({"F" + std::to_string(c), JetType::Bool});
    for (int r = 0; r < 5000; ++r) {
        JetRow row;
        for (int c = 0; c < 100; ++c)
            row.push_back((r + c) % 3 == 0 ? "1" : "0");
        wide.rows.push_back(std::move(row));
    }
    // A keynote table whose rows each have their own key (the WHERE column), holding the key
    // and no more (its later cells NULL).
    JetTable keynotes{"KEYNOTES",
                      {{"MFORMAT", JetType::Text, 30},
                       {"DIV", JetType::Text, 2},
                       {"ROOT", JetType::Bool},
                       {"NODE", JetType::Bool},
                       {"TITLE", JetType::Memo},
                       {"WEIGHT", JetType::Double},
                       {"ID", JetType::Long}},
                      {}};
    for (int r = 0; r < 10000; ++r)
        keynotes.rows.push_back({std::to_string(r)});
    keynotes.rows.push_back({"01 00 00", "01", "1", "0", "Division", "1", "1"});
    // Each case runs `first` (when given), then `sql`. A key compared with = is found through an
    // index over its column, made by the first such query: four bytes a row it indexes (the
    // LIKE before it reads the table without one).
    struct Case {
        const char* what;
        const JetTable& table;
        const char* first;
        const char* sql;
        size_t rows;
        size_t indexed; // rows the query's index holds
    } cases[] = {
        {"short rows", shortRows, nullptr, "SELECT * FROM SHORT", 5000, 0},
        {"the wide yes/no table", wide, nullptr, "SELECT * FROM WIDE", 5000, 0},
        {"a keynote table of 10,000 keys", keynotes, "SELECT * FROM KEYNOTES WHERE MFORMAT LIKE '1234%'",
         "SELECT * FROM KEYNOTES WHERE MFORMAT='123' ORDER BY DIV", 1, 10001},
        {"its keys through a select list", keynotes, "SELECT MFORMAT, ID FROM KEYNOTES WHERE MFORMAT LIKE '1234%'",
         "SELECT MFORMAT + '.' AS K, ID FROM KEYNOTES WHERE MFORMAT = '01 00 00'", 1, 10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("kept.mdb");
        ASSERT_EQ(WriteJetDatabase(path, {c.table}), "");
        const size_t fileBytes = vt::testing::ReadFileBytes(path).size();
        const size_t before = HeapInUse();
        std::string why;
        std::unique_ptr<JetFile> file = JetFile::Open(path, why);
        ASSERT_TRUE(file) << why;
        auto run = [&](const char* sql, vt::ado::JetResult& result) {
            vt::ado::JetFailure failure;
            auto statement = vt::ado::JetParse(sql, failure);
            EXPECT_TRUE(statement) << failure.description;
            const bool ran = statement && vt::ado::JetRun(*statement, *file, result, failure);
            EXPECT_TRUE(ran) << sql << ": " << failure.description;
            return ran;
        };
        vt::ado::JetResult firstResult;
        if (c.first) {
            ASSERT_TRUE(run(c.first, firstResult));
        }
        firstResult = vt::ado::JetResult();
        const size_t read = HeapInUse();
        vt::ado::JetResult result;
        ASSERT_TRUE(run(c.sql, result));
        EXPECT_EQ(result.RowCount(), c.rows);
        const size_t kept = HeapInUse() - before;
        EXPECT_LE(kept, 8 * fileBytes + (size_t{1} << 20)) << "file " << fileBytes << " bytes, kept " << kept << " ("
                                                           << static_cast<double>(kept) / static_cast<double>(fileBytes)
                                                           << " bytes a file byte)";
        if (c.indexed) {
            const size_t index = HeapInUse() - read;
            EXPECT_LE(index, 4 * c.indexed + (size_t{64} << 10)) << "the index and the result: " << index << " bytes";
        }
    }
}

} // namespace
