// engine_test.cpp: the keyed-record engine: files, resources, members, key order, walks,
// prefix reads, duplicates, record locks between processes, faults and long paths.
#include "platform/isam/engine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/isam/sys.h"
#include "testing/TempDir.h"

namespace vt::isam {
namespace {

// Runs the engine against real database files in a temporary folder, with the engine started and
// stopped around each test. Make creates a superfile with one member and leaves both open in host
// and def; Add stores records built by Rec, and Walk and Payload read them back through the
// engine's current record. Index i of a member answers to the file number dataFileNumber + 1 + i,
// which the tests compute themselves. Closing the host file also ends its member's numbers, so a
// test that closes it opens the host and then the member again before it uses def.
constexpr int kMode = kModeShared | kModePermanent | kModeVariable | kModeWriteThrough | kModeSuperfile;

// A member with key1 at offset 0 (length k1, unique or not) and optionally key2 after it.
MemberDef Def(const std::string& path, const std::string& table, int k1, bool dup1, int k2 = 0, bool dup2 = false)
{
    MemberDef d;
    d.fileName = path + "!" + table;
    // The fixed part holds only the key texts, never the position bytes of a duplicates index.
    // With k1 = 4 and k2 = 3, both with duplicates, fixedLength is 7 while the stored keys are 8
    // and 7 bytes long.
    d.fixedLength = k1 + k2;
    IndexDef a;
    a.duplicates = dup1;
    // A duplicates index adds 4 bytes to the key for the record's position, which keeps equal
    // texts apart. The segment below still covers the text alone, since the position is not part
    // of the record.
    a.keyLength = k1 + (dup1 ? 4 : 0);
    a.segments = {{0, k1, 0}};
    d.indexes.push_back(a);
    if (k2 > 0) {
        IndexDef b;
        b.duplicates = dup2;
        b.keyLength = k2 + (dup2 ? 4 : 0);
        // Key2 starts where key1 ends, so its segment offset is k1; Rec relies on this when it
        // places the second text.
        b.segments = {{k1, k2, 0}};
        d.indexes.push_back(b);
    }
    return d;
}

// A record: each key text NUL-padded to its field, then the payload and its NUL.
std::string Rec(const MemberDef& d, const std::string& key1, const std::string& key2, const std::string& payload)
{
    // Filling with NULs first is what pads short keys. Neither copy below checks a length, so a
    // key must not be longer than its field.
    std::string r(static_cast<size_t>(d.fixedLength), '\0');
    std::memcpy(r.data(), key1.data(), key1.size());
    if (d.indexes.size() > 1)
        std::memcpy(r.data() + d.indexes[0].segments[0].length, key2.data(), key2.size());
    // The closing NUL is part of the stored record and lets Payload read the text back as a C
    // string.
    return r + payload + std::string(1, '\0');
}

// The text must not be longer than length: the subtraction is unsigned and would wrap to a huge
// count. Pad("b", 8) on a 4-byte duplicates key gives the text field and a zero position in one
// go.
std::string Pad(const std::string& text, int length) { return text + std::string(static_cast<size_t>(length) - text.size(), '\0'); }

// The payload of the current record of a member.
std::string Payload(const MemberDef& d)
{
    // Needs a current record. Without one the length is 0, and the pointer taken past the fixed
    // part below would lie outside the string.
    int n = CurrentRecordLength(d.dataFileNumber);
    std::string r(static_cast<size_t>(n), '\0');
    EXPECT_EQ(kNoError, RecordReRead(d.dataFileNumber, r.data(), n));
    return std::string(r.c_str() + d.fixedLength);
}

// Holds one engine run and one temporary folder per test. host stays -1 and def stays empty until
// Make is called; tests that need other files reserve their own numbers and leave these fields
// alone.
class Engine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(kNoError, EngineInit(8, 16, 128)); }
    void TearDown() override
    {
        // The fault counter is global to the process. A test that left through a failed ASSERT
        // while a fault was armed would otherwise have it fire in the shutdown or in a later test,
        // so it is disarmed first.
        sys::FailAt(0);
        EngineShutdown();
    }

    // Creates a superfile with one member and keeps both open.
    void Make(const MemberDef& proto)
    {
        // The engine is given the windows() form of the path, while tests that rename or read the
        // file directly use dir.file() for the same name.
        path = dir.windows("t.db");
        host = FileNumbersReserve(2);
        ASSERT_EQ(kNoError, DataFileCreate(host, path.c_str(), 0, 0, kMode));
        def = proto;
        // The path is known only here, so callers pass empty names to Def and the real member name
        // is set before the create. MemberSetCreate then fills in def.dataFileNumber, on which
        // Add, Walk and Payload depend.
        def.fileName = path + "!T";
        ASSERT_EQ(kNoError, MemberSetCreate(def));
    }
    void Add(const std::string& k1, const std::string& k2, const std::string& payload)
    {
        std::string r = Rec(def, k1, k2, payload);
        ASSERT_EQ(kNoError, RecordAdd(def.dataFileNumber, r.data(), static_cast<int>(r.size()))) << k1;
    }
    // Returns the payloads in index order, or in reverse. Any result but kNoError ends the loop,
    // so a read error shows up as a list that is too short rather than as a code.
    std::vector<std::string> Walk(int index, bool forward)
    {
        std::vector<std::string> out;
        // The reads copy the record's fixed part into this buffer, so it must hold fixedLength
        // bytes; the payload comes from the separate re-read in Payload.
        std::vector<char> buf(static_cast<size_t>(def.fixedLength));
        int n = def.dataFileNumber + 1 + index;
        for (int rc = forward ? ReadFirst(n, buf.data()) : ReadLast(n, buf.data()); rc == kNoError;
             rc = forward ? ReadNext(n, buf.data()) : ReadPrevious(n, buf.data()))
            out.push_back(Payload(def));
        return out;
    }

    vt::testing::TempDir dir;
    std::string path;
    int host = -1;
    MemberDef def;
};

// The same number n serves every step, which also proves that a refused open or create leaves the
// number free: the create after the failed open would otherwise answer kBadFileNumber.
TEST_F(Engine, HostFilesOpenCreateAndRefuse)
{
    std::string p = dir.windows("a.db");
    int n = FileNumbersReserve(2);
    EXPECT_EQ(kOpenFailed, DataFileOpen(n, p.c_str(), kMode));
    ASSERT_EQ(kNoError, DataFileCreate(n, p.c_str(), 0, 0, kMode));
    EXPECT_EQ(kBadFileNumber, DataFileCreate(n, dir.windows("b.db").c_str(), 0, 0, kMode)) << "number in use";
    EXPECT_NE(n, FileNumbersReserve(2));
    ASSERT_EQ(kNoError, FileClose(n, 0));
    EXPECT_EQ(kCreateFailed, DataFileCreate(n, p.c_str(), 0, 0, kMode)) << "file exists";
    ASSERT_EQ(kNoError, DataFileOpen(n, p.c_str(), kMode));
    ASSERT_EQ(kNoError, FileClose(n, 0));

    // SQLite itself accepts a zero-length file as a new, empty database, so the engine has to
    // refuse that case on its own. The bytes are compared afterwards because a refusal must not
    // have written a header into a foreign file.
    struct Case {
        const char* name;
        std::string bytes;
        int want;
    } cases[] = {
        {"text file", "hello, this is not a database file at all, just some text..........", kNotEngineFile},
        {"empty file", "", kNotEngineFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("x.db"), c.bytes));
        EXPECT_EQ(c.want, DataFileOpen(n, dir.windows("x.db").c_str(), kMode));
        EXPECT_EQ(vt::testing::ReadFileBytes(dir.file("x.db")), c.bytes) << "left untouched";
    }
}

TEST_F(Engine, ResourcesByName)
{
    // The resource record is 268 bytes with its name at offset 8. "QRV!Version" takes 11 bytes and
    // a NUL, which fills offsets 8 to 19, so the text "0002" follows directly at 20.
    Make(Def("", "", 5, false));
    unsigned char rec[268] = {1, 0, 1, 0, 1, 0, 0, 0};
    std::strcpy(reinterpret_cast<char*>(rec + 8), "QRV!Version");
    std::strcpy(reinterpret_cast<char*>(rec + 20), "0002");
    char buf[268];
    // ResourceGet answers with the number of bytes it found, not with an error code: 0 means there
    // is no such name, and the stored record gives 268.
    EXPECT_EQ(0, ResourceGet(host, "QRV!Version", buf, sizeof buf, kResourceByName));
    ASSERT_EQ(kNoError, ResourceAdd(host, rec, 268));
    EXPECT_EQ(kDuplicateKey, ResourceAdd(host, rec, 268));
    // Closing and opening again shows that the resource is kept in the file and not just in the
    // memory of the open.
    ASSERT_EQ(kNoError, FileClose(host, 0));
    ASSERT_EQ(kNoError, DataFileOpen(host, path.c_str(), kMode));
    ASSERT_EQ(268, ResourceGet(host, "QRV!Version", buf, sizeof buf, kResourceByName));
    EXPECT_EQ(0, std::memcmp(buf, rec, 268));
    EXPECT_EQ(0, ResourceGet(host, "QRV!Other", buf, sizeof buf, kResourceByName));
}

TEST_F(Engine, MembersAreFoundByTableNameAndDefinition)
{
    Make(Def("", "", 10, false, 8, true));
    Add("k", "x", "one");
    ASSERT_EQ(kNoError, FileClose(host, 0));
    // The file moved: its members are found under the new path.
    ASSERT_EQ(0, std::rename(dir.file("t.db").c_str(), dir.file("moved.db").c_str()));
    std::string moved = dir.windows("moved.db");
    ASSERT_EQ(kNoError, DataFileOpen(host, moved.c_str(), kMode));

    // The definition is compared in full, not just the table name. The "duplicates differ" case
    // changes two things at once, since Def also grows the key from 10 to 14 bytes. In the last
    // case the old path no longer belongs to an open host, so the lookup stops before any
    // definition is compared.
    struct Case {
        const char* name;
        MemberDef def;
        int want;
    } cases[] = {
        {"same definition", Def(moved, "T", 10, false, 8, true), kNoError},
        {"other key length", Def(moved, "T", 12, false, 8, true), kBadDefinition},
        {"duplicates differ", Def(moved, "T", 10, true, 8, true), kBadDefinition},
        {"no such table", Def(moved, "U", 10, false, 8, true), kNoSuchMember},
        {"host not open", Def(path, "T", 10, false, 8, true), kNoSuchMember},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, MemberSetOpen(c.def));
        if (c.want == kNoError) {
            std::vector<char> buf(18);
            EXPECT_EQ(kNoError, ReadFirst(c.def.dataFileNumber + 1, buf.data()));
            // A create under a table name that exists is refused even with an identical
            // definition, and the open member stays usable: the close after it still succeeds.
            EXPECT_EQ(kMemberExists, MemberSetCreate(c.def));
            EXPECT_EQ(kNoError, MemberSetClose(c.def));
        }
    }
}

TEST_F(Engine, OneFileOpenedTwiceKeepsItsOpensApart)
{
    Make(Def("", "", 4, false));
    Add("k", "", "v");
    // A second open of the same path: its member binds to it, not to the first open.
    int second = FileNumbersReserve(2);
    ASSERT_EQ(kNoError, DataFileOpen(second, path.c_str(), kMode));
    // The copy carries the same file name as def, so the path alone cannot tell the two hosts
    // apart. Closing the first host and reading through other shows which of them the member was
    // bound to.
    MemberDef other = def;
    ASSERT_EQ(kNoError, MemberSetOpen(other));
    ASSERT_EQ(kNoError, FileClose(host, 0));
    std::vector<char> buf(4);
    ASSERT_EQ(kNoError, ReadFirst(other.dataFileNumber + 1, buf.data())) << "closing the first open left it";
    EXPECT_EQ("v", Payload(other));
    // The member of the closed host is gone with it: its index number is refused, although the
    // same table is still open through the second host.
    EXPECT_EQ(kBadFileNumber, ReadFirst(def.dataFileNumber + 1, buf.data()));
}

TEST_F(Engine, UniqueKeysFollowUnsignedByteOrder)
{
    // Keys compare as unsigned bytes over the NUL-padded field. 0xC3 is 195 and sorts after 'z'
    // (122); as a signed char it would be negative and come first. "a\x01" falls between "a",
    // whose second byte is 0, and "ab". The empty key is six NULs, a valid key that sorts before
    // the others.
    Make(Def("", "", 6, false));
    for (const char* k : {"b", "a", "\xC3\xA9", "ab", "", "a\x01", "z"})
        Add(k, "", std::string("p:") + k);
    std::string r = Rec(def, "ab", "", "again");
    EXPECT_EQ(kDuplicateKey, RecordAdd(def.dataFileNumber, r.data(), static_cast<int>(r.size())));

    std::vector<std::string> order = {"p:", "p:a", "p:a\x01", "p:ab", "p:b", "p:z", "p:\xC3\xA9"};
    EXPECT_EQ(order, Walk(0, true));
    EXPECT_EQ(std::vector<std::string>(order.rbegin(), order.rend()), Walk(0, false));

    struct Case {
        const char* name;
        int (*find)(int, const void*, void*);
        std::string key;
        int want;
        std::string payload;
    } cases[] = {
        {"equal", FindEqual, "ab", kNoError, "p:ab"},
        {"equal missing", FindEqual, "aa", kNoSuchRecord, ""},
        {"equal empty key", FindEqual, "", kNoError, "p:"},
        {"at least, exact", FindGreaterOrEqual, "b", kNoError, "p:b"},
        {"at least, between", FindGreaterOrEqual, "aa", kNoError, "p:ab"},
        {"above", FindGreater, "b", kNoError, "p:z"},
        {"above the last", FindGreater, "\xC3\xA9", kNoSuchRecord, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The finds take a key of the index's full length, so the text is padded to 6 bytes before
        // the call.
        std::string key = Pad(c.key, 6);
        std::vector<char> buf(6);
        ASSERT_EQ(c.want, c.find(def.dataFileNumber + 1, key.data(), buf.data()));
        if (c.want == kNoError) {
            EXPECT_EQ(c.payload, Payload(def));
            // Each payload is "p:" and its key, so dropping two characters gives the key text that
            // the find must have copied into buf.
            EXPECT_EQ(0, std::memcmp(buf.data(), Pad(c.payload.substr(2), 6).data(), 6)) << "fixed part copied";
        }
    }
}

TEST_F(Engine, DuplicateIndexAppendsThePosition)
{
    // Key2 crosses the key1 order on purpose. Index 0 holds "a" with 2 and "b" with 1, 3, 4; index
    // 1 holds "x" with 3 and "y" with 1, 2, 4.
    Make(Def("", "", 4, true, 3, true));
    Add("b", "y", "1");
    Add("a", "y", "2");
    Add("b", "x", "3");
    Add("b", "y", "4");
    // Equal texts follow the order of adding, on both indexes.
    EXPECT_EQ((std::vector<std::string>{"2", "1", "3", "4"}), Walk(0, true));
    EXPECT_EQ((std::vector<std::string>{"3", "1", "2", "4"}), Walk(1, true));

    const int i0 = def.dataFileNumber + 1;
    std::vector<char> buf(7);
    // Stored positions start above zero, so a zero position sorts before every entry with the same
    // text. That is why an equal search misses while an at-least search lands on the oldest "b".
    std::string text = Pad("b", 8);   // the position part is zero
    EXPECT_EQ(kNoSuchRecord, FindEqual(i0, text.data(), buf.data())) << "a text key matches no stored entry";
    ASSERT_EQ(kNoError, FindGreaterOrEqual(i0, text.data(), buf.data()));
    EXPECT_EQ("1", Payload(def)) << "lands on the first of the equal entries";
    std::string raw(8, '\0');
    // CurrentKey hands back the full stored key with its position. Only such a key names one entry
    // among equals: searching above it steps to the next "b", and searching for it exactly returns
    // to the first.
    ASSERT_EQ(kNoError, CurrentKey(i0, raw.data()));
    EXPECT_EQ(std::string("b\0\0\0", 4), raw.substr(0, 4));
    EXPECT_NE(std::string(4, '\0'), raw.substr(4)) << "positions are never 0";
    ASSERT_EQ(kNoError, FindGreater(i0, raw.data(), buf.data()));
    EXPECT_EQ("3", Payload(def));
    ASSERT_EQ(kNoError, FindEqual(i0, raw.data(), buf.data()));
    EXPECT_EQ("1", Payload(def)) << "a raw key finds its record";
}

TEST_F(Engine, WalksStepOnFromADeletedOrRewrittenRecord)
{
    // A walk goes on from the key it last stood on, not from the record itself, so deleting or
    // rewriting the current record must neither end the walk nor repeat or skip a neighbour.
    Make(Def("", "", 4, false, 4, true));
    for (const char* k : {"a", "b", "c", "d"})
        Add(k, "z", k);
    const int i0 = def.dataFileNumber + 1;
    std::vector<char> buf(8);
    std::vector<std::string> seen;
    for (int rc = ReadFirst(i0, buf.data()); rc == kNoError; rc = ReadNext(i0, buf.data())) {
        // The payload has to be read before the delete below, which leaves no current record: the
        // length is then 0 and a second delete is refused.
        std::string p = Payload(def);
        seen.push_back(p);
        if (p == "b") {
            ASSERT_EQ(kNoError, RecordDelete(def.dataFileNumber));
            EXPECT_EQ(0, CurrentRecordLength(def.dataFileNumber));
            EXPECT_EQ(kNoCurrentRecord, RecordDelete(def.dataFileNumber));
        }
        if (p == "c") {
            std::string r = Rec(def, "c", "q", "c2");
            // Only key2 changes, from "z" to "q", so the walk on index 0 keeps its place. On index
            // 1 the record now sorts before the two left under "z".
            ASSERT_EQ(kNoError, RecordRewrite(def.dataFileNumber, r.data(), static_cast<int>(r.size())));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), seen);
    EXPECT_EQ((std::vector<std::string>{"a", "c2", "d"}), Walk(0, true));
    EXPECT_EQ((std::vector<std::string>{"c2", "a", "d"}), Walk(1, true)) << "the rewrite moved its key2";
    // A rewrite onto a key a unique index already holds is refused and changes nothing.
    ASSERT_EQ(kNoError, ReadFirst(i0, buf.data()));
    std::string r = Rec(def, "d", "z", "clash");
    EXPECT_EQ(kDuplicateKey, RecordRewrite(def.dataFileNumber, r.data(), static_cast<int>(r.size())));
    EXPECT_EQ((std::vector<std::string>{"a", "c2", "d"}), Walk(0, true));
}

// The current record's key on every index is built from the record when it is asked for: it
// must follow every change of the current record, on the index walked and on the others.
TEST_F(Engine, CurrentKeysFollowTheCurrentRecord)
{
    Make(Def("", "", 4, false, 3, true));
    Add("a", "m", "1");
    Add("b", "n", "2");
    Add("c", "o", "3");
    const int i0 = def.dataFileNumber + 1, i1 = i0 + 1;
    std::vector<char> buf(7);
    // Reads the current record's key on both indexes without moving it. The second key is 7 bytes:
    // 3 of text and 4 of position.
    auto keys = [&]() {
        std::string k0(4, '\0'), k1(7, '\0');
        EXPECT_EQ(kNoError, CurrentKey(i0, k0.data()));
        EXPECT_EQ(kNoError, CurrentKey(i1, k1.data()));
        return k0 + "|" + k1;
    };
    // A position is stored with its highest byte first, so that byte order equals numeric order;
    // position 2 is 00 00 00 02. The records added here get 1, 2, 3 and later 4.
    auto pos = [](int p) { return std::string("\0\0\0", 3) + static_cast<char>(p); };
    std::string r;
    // The cases run in order on the same data, and each starts from what the ones before left.
    // Index 1 begins as m1, n2, o3. Rewriting "a" to "z" gives n2, o3, z1, with nothing above it;
    // rewriting it to "l" gives l1, n2, o3; the delete leaves l1, o3; the last add gives l1, n4,
    // o3. A rewrite keeps the record's position.
    struct Case {
        const char* name;
        std::function<int()> act;
        int want;
        std::string keys;     // key0 | key1 (with its position)
        std::string next;     // the payload ReadNext on index 1 then lands on ("" for none)
    } cases[] = {
        {"found on index 0", [&] { return FindEqual(i0, Pad("b", 4).data(), buf.data()); }, kNoError,
         Pad("b", 4) + "|" + Pad("n", 3) + pos(2), "3"},
        {"read ahead on index 1",
         [&] {
             int rc = ReadFirst(i1, buf.data());
             return rc != kNoError ? rc : ReadNext(i1, buf.data());
         },
         kNoError,
         Pad("b", 4) + "|" + Pad("n", 3) + pos(2), "3"},
        {"key2 rewritten ahead mid-walk",
         [&] {
             ReadFirst(i1, buf.data());
             r = Rec(def, "a", "z", "1");
             return RecordRewrite(def.dataFileNumber, r.data(), static_cast<int>(r.size()));
         },
         kNoError, Pad("a", 4) + "|" + Pad("z", 3) + pos(1), ""},
        {"key2 rewritten behind mid-walk",
         [&] {
             ReadLast(i1, buf.data());   // "a" under "z"
             r = Rec(def, "a", "l", "1");
             return RecordRewrite(def.dataFileNumber, r.data(), static_cast<int>(r.size()));
         },
         kNoError, Pad("a", 4) + "|" + Pad("l", 3) + pos(1), "2"},
        {"deleted: its keys stay for the step",
         [&] {
             // The step that ended the previous case moved the current record, so every act has to
             // choose its own record first.
             FindEqual(i0, Pad("b", 4).data(), buf.data());
             return RecordDelete(def.dataFileNumber);
         },
         kNoError, Pad("b", 4) + "|" + Pad("n", 3) + pos(2), "3"},
        {"a refused rewrite changes nothing",
         [&] {
             FindEqual(i0, Pad("a", 4).data(), buf.data());
             r = Rec(def, "c", "m", "clash");
             return RecordRewrite(def.dataFileNumber, r.data(), static_cast<int>(r.size()));
         },
         kDuplicateKey, Pad("a", 4) + "|" + Pad("l", 3) + pos(1), "3"},
        {"added", [&] { Add("d", "n", "4"); return kNoError; }, kNoError, Pad("d", 4) + "|" + Pad("n", 3) + pos(4),
         "3"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.want, c.act());
        EXPECT_EQ(c.keys, keys());
        // A step from the current key on index 1, the way a caller walking it would take it.
        std::string k1(7, '\0');
        ASSERT_EQ(kNoError, CurrentKey(i1, k1.data()));
        // This find moves the current record, so keys() must be compared before it. After the
        // delete it starts from n2, a key no longer stored, and must still land on "3".
        int rc = FindGreater(i1, k1.data(), buf.data());
        EXPECT_EQ(c.next.empty() ? kNoSuchRecord : kNoError, rc);
        if (rc == kNoError) {
            EXPECT_EQ(c.next, Payload(def));
        }
    }
}

TEST_F(Engine, FindViewHandsBackTheRecordAndItsKey)
{
    // FindView finds a record and returns its bytes, its length and its stored key in one call.
    // Both records share the key2 text "m", so a search above "m" with a zero position must find
    // the one added first, at position 1.
    Make(Def("", "", 4, false, 3, true));
    Add("a", "m", "one");
    Add("b", "m", "two");
    const int i0 = def.dataFileNumber + 1;
    struct Case {
        const char* name;
        int index;
        int kind;
        std::string key;
        int want;
        std::string key1;     // of the record found
        std::string payload;
        std::string found;    // its key on the index
    } cases[] = {
        {"equal", 0, kFindEqual, Pad("b", 4), kNoError, "b", "two", Pad("b", 4)},
        {"at least", 0, kFindGreaterOrEqual, Pad("a\x01", 4), kNoError, "b", "two", Pad("b", 4)},
        {"above", 0, kFindGreater, Pad("a", 4), kNoError, "b", "two", Pad("b", 4)},
        {"above, duplicates", 1, kFindGreater, Pad("m", 7), kNoError, "a", "one",
         Pad("m", 3) + std::string("\0\0\0\x01", 4)},
        {"none above", 0, kFindGreater, Pad("b", 4), kNoSuchRecord, "", "", ""},
        {"no such kind", 0, 7, Pad("a", 4), kBadRecord, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer and the length start with values no find would give, so a failed call that
        // touched either of them, or the key, is noticed.
        const char* bytes = "untouched";
        int length = -1;
        std::string key = c.key;
        // The same buffer is both the key searched for and the place for the key found, which the
        // engine must allow: it may write the result only when the search is done.
        int rc = FindView(i0 + c.index, c.kind, key.data(), bytes, length, key.data());
        ASSERT_EQ(c.want, rc);
        if (rc != kNoError) {
            EXPECT_STREQ("untouched", bytes);
            EXPECT_EQ(-1, length);
            EXPECT_EQ(c.key, key);
            continue;
        }
        std::string rec(bytes, static_cast<size_t>(length));
        EXPECT_EQ(Rec(def, c.key1, "m", c.payload), rec) << "the whole record";
        EXPECT_EQ(c.found, key) << "the key found, written over the key searched for";
    }
}

// The engine remembers the member it last looked up: closing it and opening another on the same
// file numbers must not leave the lookups on the old one.
TEST_F(Engine, LookupsFollowMembersClosedAndOpened)
{
    Make(Def("", "", 4, false, 3, true));
    Add("a", "m", "two indexes");
    // U has one index where T has two, so the number numbers + 2 is valid for T and belongs to
    // nothing once U has taken T's numbers.
    MemberDef one = Def(path, "U", 4, false);
    ASSERT_EQ(kNoError, MemberSetCreate(one));
    std::string r = Rec(one, "a", "", "one index");
    ASSERT_EQ(kNoError, RecordAdd(one.dataFileNumber, r.data(), static_cast<int>(r.size())));
    const int numbers = def.dataFileNumber;
    std::vector<char> buf(7);
    // Makes T's second index the last one looked up, so that a lookup kept past the closes below
    // would be caught at the same number.
    ASSERT_EQ(kNoError, ReadFirst(numbers + 2, buf.data()));
    ASSERT_EQ(kNoError, MemberSetClose(one));
    ASSERT_EQ(kNoError, MemberSetClose(def));
    // U takes the numbers T had; T's second index number is no index now.
    ASSERT_EQ(kNoError, MemberSetOpen(one));
    // The rest of the test means something only if U really received T's old numbers, so this is
    // asserted first.
    ASSERT_EQ(numbers, one.dataFileNumber);
    EXPECT_EQ(kBadFileNumber, ReadFirst(numbers + 2, buf.data()));
    EXPECT_EQ(0, CurrentRecordLength(numbers)) << "nothing current on the newly opened member";
    ASSERT_EQ(kNoError, ReadFirst(numbers + 1, buf.data()));
    EXPECT_EQ("one index", Payload(one));
    // Two members looked up in turn.
    ASSERT_EQ(kNoError, MemberSetOpen(def));
    // T is open again under new numbers, which MemberSetOpen wrote into def. From here each member
    // must keep its own current record while the lookups alternate between the two.
    ASSERT_EQ(kNoError, ReadFirst(def.dataFileNumber + 2, buf.data()));
    EXPECT_EQ("two indexes", Payload(def));
    EXPECT_EQ("one index", Payload(one));
    EXPECT_EQ(kNoError, ReadFirst(one.dataFileNumber + 1, buf.data()));
    EXPECT_EQ("two indexes", Payload(def));
}

// The payloads a prefix read hands over, in order; stops after `most` records.
struct PrefixSeen {
    const MemberDef* def;
    size_t most;
    std::vector<std::string> payloads;
    // Static, so that it fits the plain function pointer ReadPrefix takes; the object itself
    // travels as context. The result says whether to go on: with most = 2 the first record gives 1
    // < 2 and continues, the second gives 2 < 2 and stops, and both are kept.
    static bool Visit(const char* record, int length, void* context)
    {
        auto& seen = *static_cast<PrefixSeen*>(context);
        std::string rec(record, static_cast<size_t>(length));
        seen.payloads.push_back(std::string(rec.c_str() + seen.def->fixedLength));
        return seen.payloads.size() < seen.most;
    }
};

TEST_F(Engine, PrefixReadsHandOverTheKeysThatBeginWithThePrefix)
{
    Make(Def("", "", 6, false, 3, true));
    for (const char* k : {"b", "a", "ab", "abc", "a\xFF", "a\xFF\xFF", "\xFF", "\xFF\x01", "c"})
        Add(k, std::string(k).substr(0, 1) == "a" ? "z" : "y", std::string("p:") + k);
    // The 0xFF cases guard the upper end of the range. The keys that begin with "ab" end before
    // "ac", but 0xFF has no next value: after "a\xFF" the end is "b", and after a lone 0xFF there
    // is none. The limit on the prefix is the text field, so 4 bytes are refused on the second
    // index although its stored key has 7.
    struct Case {
        const char* name;
        int index;
        std::string prefix;
        size_t most;
        int want;
        std::vector<std::string> payloads;
    } cases[] = {
        {"nothing: every key", 0, "", 100, kNoError,
         {"p:a", "p:ab", "p:abc", "p:a\xFF", "p:a\xFF\xFF", "p:b", "p:c", "p:\xFF", "p:\xFF\x01"}},
        {"one byte", 0, "a", 100, kNoError, {"p:a", "p:ab", "p:abc", "p:a\xFF", "p:a\xFF\xFF"}},
        {"two bytes", 0, "ab", 100, kNoError, {"p:ab", "p:abc"}},
        {"ending in 0xFF", 0, "a\xFF", 100, kNoError, {"p:a\xFF", "p:a\xFF\xFF"}},
        {"only 0xFF: no upper end", 0, "\xFF", 100, kNoError, {"p:\xFF", "p:\xFF\x01"}},
        {"no key begins so", 0, "abd", 100, kNoError, {}},
        {"the whole field", 0, std::string("abc\0\0\0", 6), 100, kNoError, {"p:abc"}},
        {"stopped by the visit", 0, "a", 2, kNoError, {"p:a", "p:ab"}},
        {"duplicates in the order added", 1, "z", 100, kNoError, {"p:a", "p:ab", "p:abc", "p:a\xFF", "p:a\xFF\xFF"}},
        {"longer than the field", 0, "abcdefg", 100, kBadRecord, {}},
        {"longer than a duplicates field", 1, "zzzz", 100, kBadRecord, {}},
    };
    const int i0 = def.dataFileNumber + 1;
    std::vector<char> buf(9);
    // A walk under way on index 0, with records read ahead.
    ASSERT_EQ(kNoError, ReadFirst(i0, buf.data()));
    // The walk stands on "ab" before the prefix reads begin, so that any of them that moved the
    // current record or the walk would be seen afterwards.
    ASSERT_EQ(kNoError, ReadNext(i0, buf.data()));
    ASSERT_EQ("p:ab", Payload(def));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefixSeen seen{&def, c.most, {}};
        EXPECT_EQ(c.want, ReadPrefix(i0 + c.index, c.prefix.data(), static_cast<int>(c.prefix.size()),
                                     PrefixSeen::Visit, &seen));
        EXPECT_EQ(c.payloads, seen.payloads);
    }
    // The walk goes on from where it was; the current record was never changed.
    EXPECT_EQ("p:ab", Payload(def));
    ASSERT_EQ(kNoError, ReadNext(i0, buf.data()));
    EXPECT_EQ("p:abc", Payload(def));
    PrefixSeen none{&def, 100, {}};
    // The two refused calls share none with the read after the add. Its exact list of three
    // therefore also shows that they handed over no record.
    EXPECT_EQ(kBadFileNumber, ReadPrefix(i0 + 2, "a", 1, PrefixSeen::Visit, &none));
    EXPECT_EQ(kBadRecord, ReadPrefix(i0, "a", 1, nullptr, &none));
    // A change is seen by the next read.
    Add("abd", "z", "p:abd");
    EXPECT_EQ(kNoError, ReadPrefix(i0, "ab", 2, PrefixSeen::Visit, &none));
    EXPECT_EQ((std::vector<std::string>{"p:ab", "p:abc", "p:abd"}), none.payloads);
}

// Reads one line from a pipe (blocking).
std::string ReadLine(int fd)
{
    // Reads byte by byte so that nothing behind the newline is taken from the pipe; the newline
    // itself is not returned.
    std::string s;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        s += c;
    return s;
}

TEST_F(Engine, LockedReadWaitsForAnotherProcess)
{
    Make(Def("", "", 4, false));
    Add("h", "", "0");
    ASSERT_EQ(kNoError, FileClose(host, 0));
    // The engine is shut down before the fork because an SQLite connection must not be carried
    // into a child, and POSIX record locks are not inherited. Parent and child each open the file
    // for themselves.
    EngineShutdown();

    int toParent[2], toChild[2];
    ASSERT_EQ(0, pipe(toParent));
    ASSERT_EQ(0, pipe(toChild));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child locks the record, reports, waits for a go, rewrites it and frees its locks.
        EngineInit(8, 16, 128);
        MemberDef d = def;
        int n = FileNumbersReserve(2);
        if (DataFileOpen(n, path.c_str(), kMode) || MemberSetOpen(d))
            _exit(2);
        std::string key = Pad("h", 4);
        char buf[4];
        // In this mode the find below also locks the record it lands on, and the lock is held
        // until kLockFree is set.
        LockModeSet(kLockBlocking);
        if (FindEqual(d.dataFileNumber + 1, key.data(), buf))
            _exit(3);
        (void)!write(toParent[1], "locked\n", 7);
        ReadLine(toChild[0]);
        // Gives the parent time to reach its locked find while the record is still locked. Without
        // the pause the child could be done first, and the test would pass without any waiting.
        usleep(200 * 1000);
        std::string r = Rec(d, "h", "", "child");
        int rc = RecordRewrite(d.dataFileNumber, r.data(), static_cast<int>(r.size()));
        (void)!write(toParent[1], "written\n", 8);
        LockModeSet(kLockFree);
        EngineShutdown();
        // Leaves without running TearDown or the destructors of the fixture's copy, which belong
        // to the parent. The exit status carries the result of the rewrite; 2 and 3 stand for a
        // failed open and a failed find.
        _exit(rc);
    }
    // The parent opens the file only when the child reports its lock, so the unlocked read that
    // follows is sure to meet a locked record.
    ASSERT_EQ("locked", ReadLine(toParent[0]));
    ASSERT_EQ(kNoError, EngineInit(8, 16, 128));
    ASSERT_EQ(kNoError, DataFileOpen(host, path.c_str(), kMode));
    ASSERT_EQ(kNoError, MemberSetOpen(def));
    std::string key = Pad("h", 4);
    char buf[4];
    // An unlocked read does not wait.
    ASSERT_EQ(kNoError, FindEqual(def.dataFileNumber + 1, key.data(), buf));
    EXPECT_EQ("0", Payload(def));
    (void)!write(toChild[1], "go\n", 3);
    ASSERT_EQ(kNoError, LockModeSet(kLockBlocking));
    // This find must return only after the child has freed its lock, and must read the record
    // after that: a value fetched before the wait would still be "0".
    ASSERT_EQ(kNoError, FindEqual(def.dataFileNumber + 1, key.data(), buf));
    EXPECT_EQ("child", Payload(def)) << "the locked read waited for the child's write";
    EXPECT_EQ("written", ReadLine(toParent[0]));
    ASSERT_EQ(kNoError, LockModeSet(kLockFree));
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(Engine, CreateIsRefusedWhileAnotherOpenUsesThePath)
{
    // A file renamed away while open still guards its old name, so nothing is created over it.
    Make(Def("", "", 4, false));
    // The rename changes only the name; host keeps the file open under the path it was opened
    // with.
    ASSERT_EQ(0, std::rename(dir.file("t.db").c_str(), dir.file("saved.db").c_str()));
    int other = FileNumbersReserve(2);
    EXPECT_EQ(kFileBusy, DataFileCreate(other, path.c_str(), 0, 0, kMode));
    int e = 0;
    ASSERT_TRUE(LastSystemError(e));
    EXPECT_NE(0, e);
    // Closing the host frees the old name. The create then succeeds with the same number, so the
    // refused attempt did not use it up.
    ASSERT_EQ(kNoError, FileClose(host, 0));
    EXPECT_EQ(kNoError, DataFileCreate(other, path.c_str(), 0, 0, kMode));
}

TEST_F(Engine, FailedCallsLoseNothingCommitted)
{
    Make(Def("", "", 8, false));
    Add("keep", "", "kept");
    // Fail the n-th routed call of one add, for every n until the add runs clean.
    int failures = 0;
    // Each round moves the fault one routed call further. If an add makes 12 such calls, rounds 1
    // to 12 fire and round 13 runs clean and ends the loop; 200 is only an upper bound.
    for (long n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        sys::FailAt(n);
        // A new key for each round, because an add may succeed although a fault fired in it; a
        // repeated key could then fail as a duplicate. "new199" is 6 bytes and fits the 8-byte
        // field.
        std::string r = Rec(def, "new" + std::to_string(n), "", "x");
        int rc = RecordAdd(def.dataFileNumber, r.data(), static_cast<int>(r.size()));
        // Must be read before the disarming call below, since FailAt also clears the fired flag.
        bool fired = sys::Fired();
        sys::FailAt(0);
        if (!fired) {
            EXPECT_EQ(kNoError, rc);
            break;
        }
        if (rc != kNoError)
            ++failures;
        // Reopen: the earlier record is there and the file is sound.
        ASSERT_EQ(kNoError, FileClose(host, 0));
        ASSERT_EQ(kNoError, DataFileOpen(host, path.c_str(), kMode));
        ASSERT_EQ(kNoError, MemberSetOpen(def));
        std::string key = Pad("keep", 8);
        std::vector<char> buf(8);
        ASSERT_EQ(kNoError, FindEqual(def.dataFileNumber + 1, key.data(), buf.data()));
        EXPECT_EQ("kept", Payload(def));
    }
    EXPECT_GT(failures, 0) << "some fault was reported";
    // Fail each call of an open: every failure is reported and leaves nothing open.
    ASSERT_EQ(kNoError, FileClose(host, 0));
    for (long n = 1; n < 100; ++n) {
        SCOPED_TRACE(n);
        sys::FailAt(n);
        // The same number is used in every round, so an open that failed halfway and kept the
        // number would make the later opens fail, and at the latest the one after the loop.
        int rc = DataFileOpen(host, path.c_str(), kMode);
        bool fired = sys::Fired();
        sys::FailAt(0);
        // A fault can fire in a call whose failure the open survives. The file is then open and
        // has to be closed before the next round.
        if (rc == kNoError) {
            ASSERT_EQ(kNoError, FileClose(host, 0));
        }
        if (!fired)
            break;
    }
    ASSERT_EQ(kNoError, DataFileOpen(host, path.c_str(), kMode));
    ASSERT_EQ(kNoError, MemberSetOpen(def));
}

TEST_F(Engine, LongPathsWork)
{
    // A path far beyond the database library's own limit.
    std::string posix = dir.path();
    // Each round adds a slash and 120 characters, so six give 726 and "/long.db" makes it at least
    // 734. Every single name stays below the usual limit of 255 bytes, so only the whole path is
    // long.
    for (int i = 0; i < 6; ++i) {
        posix += "/" + std::string(120, static_cast<char>('a' + i));
        ASSERT_EQ(0, mkdir(posix.c_str(), 0700));
    }
    std::string p = posix + "/long.db";
    ASSERT_GT(p.size(), 700u);
    int n = FileNumbersReserve(2);
    ASSERT_EQ(kNoError, DataFileCreate(n, p.c_str(), 0, 0, kMode));
    MemberDef d = Def(p, "T", 4, false);
    ASSERT_EQ(kNoError, MemberSetCreate(d));
    std::string r = Rec(d, "k", "", "far away");
    ASSERT_EQ(kNoError, RecordAdd(d.dataFileNumber, r.data(), static_cast<int>(r.size())));
    // Closing and opening again puts the long path through the open as well as the create, and the
    // member is found by a name that contains it.
    ASSERT_EQ(kNoError, FileClose(n, 0));
    ASSERT_EQ(kNoError, DataFileOpen(n, p.c_str(), kMode));
    ASSERT_EQ(kNoError, MemberSetOpen(d));
    std::vector<char> buf(4);
    ASSERT_EQ(kNoError, ReadFirst(d.dataFileNumber + 1, buf.data()));
    EXPECT_EQ("far away", Payload(d));
}

} // namespace
} // namespace vt::isam
