// CQrvDTbl_test.cpp: table reads, writes and deletes: cut keys, the header record, rewrites
// and duplicate adds, key2 order, UTF-16 keys, and the lock held from read to write-back.
#include "datastore/CQrvDTbl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datastore/CQrvDBase.h"
#include "platform/isam/sys.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"

namespace {

// Exercises table reads, writes and deletes against a real file, including failed system calls,
// competing processes and a killed writer. Make describes three tables, SetUp opens them in a
// fresh folder, and the tests compare payloads through All and ReadText. The table pointers belong
// to db: once db is replaced they dangle until looked up again with TblFind. Tests that start
// child processes first close the database and the engine, and each child then opens its own
// database from Make.
class Tables : public ::testing::Test {
protected:
    // Tables are added in Make before OpenCreate runs. If an ASSERT fails here, googletest skips
    // the test body, so the pointers below are not used unset.
    void SetUp() override
    {
        path = dir.windows("t.qrvprj");
        db = Make();
        CString error;
        ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
        key = db->TblFind("Key");
        hdr = db->TblFind("Hdr");
        dup = db->TblFind("Dup");
    }
    // The arguments after the name are the header flag, then length and duplicates flag for key1
    // and for key2. So Key has a unique key1 and a key2 that may repeat, Hdr has no key2, and Dup
    // allows repeats in both. It is static so that child processes can call it without the
    // fixture.
    static std::unique_ptr<CQrvDBase> Make()
    {
        auto d = std::make_unique<CQrvDBase>();
        d->TblAdd("Key", FALSE, 10, FALSE, 8, TRUE);
        d->TblAdd("Hdr", TRUE, 5, FALSE, 0, FALSE);
        d->TblAdd("Dup", FALSE, 6, TRUE, 6, TRUE);
        return d;
    }
    // Every payload of a table in the order of an index.
    static std::vector<std::string> All(CQrvDTbl* t, int index = 0)
    {
        std::vector<std::string> out;
        CString p;
        for (BOOL more = t->First(&p, index, FALSE); more; more = t->Next(&p, index, FALSE))
            out.push_back(p.str());
        return out;
    }
    static std::string ReadText(CQrvDTbl* t, const char* k)
    {
        CString p;
        return t->Read(k, &p, 0, FALSE) ? p.str() : "<none>";
    }

    // Members are destroyed in reverse order, so db goes before the folder holding its file.
    vt::testing::TempDir dir;
    std::string path;
    std::unique_ptr<CQrvDBase> db;
    CQrvDTbl* key = nullptr;
    CQrvDTbl* hdr = nullptr;
    CQrvDTbl* dup = nullptr;
};

TEST_F(Tables, CutKeysKeepTheirIdentity)
{
    // key1 field 10: texts of 9 bytes are stored whole, longer ones cut to 9.
    ASSERT_TRUE(key->Write("123456789", "", "nine"));
    ASSERT_TRUE(key->Write("ABCDEFGHI-one", "", "first long"));
    EXPECT_FALSE(key->Write("ABCDEFGHI-two", "", "second long")) << "shares the cut part: refused";
    EXPECT_TRUE(key->Write("ABCDEFGHI-one", "", "first again")) << "its own full key rewrites";

    struct Case {
        const char* key;
        const char* want;
    } cases[] = {
        {"123456789", "nine"},
        {"ABCDEFGHI-one", "first again"},   // the long text still finds its record
        {"ABCDEFGHI", "first again"},       // the stored (cut) key text finds it too
        {"ABCDEFGHI-two", "<none>"},        // another long text does not
        {"12345678", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.want, ReadText(key, c.key));
    }
    // A null payload pointer still positions the table on the record, which the two key getters
    // below then read from.
    ASSERT_TRUE(key->Read("ABCDEFGHI-one", nullptr, 0, FALSE));
    CString field, full;
    key->KeyFieldGet(0, field);
    key->KeyFullGet(full);
    EXPECT_EQ("ABCDEFGHI", field.str());
    EXPECT_EQ("ABCDEFGHI-one", full.str());

    // TRUE from Delete does not mean that a record was removed; the reads that follow are what
    // show it.
    EXPECT_TRUE(key->Delete("ABCDEFGHI-two", 0));
    EXPECT_EQ("first again", ReadText(key, "ABCDEFGHI-one")) << "a delete by another long text leaves it";
    EXPECT_TRUE(key->Delete("ABCDEFGHI-one", 0));
    EXPECT_EQ("<none>", ReadText(key, "ABCDEFGHI-one"));
    EXPECT_TRUE(key->Delete("ABCDEFGHI-one", 0)) << "no such record: still TRUE";
    EXPECT_EQ((std::vector<std::string>{"nine"}), All(key));
}

TEST_F(Tables, EmptyKeyAddressesTheHeaderRecord)
{
    EXPECT_EQ((std::vector<std::string>{""}), All(hdr)) << "a new header table holds one empty record";
    EXPECT_EQ("", ReadText(hdr, ""));
    ASSERT_TRUE(hdr->Write("", "", "41"));
    ASSERT_TRUE(hdr->Write("", "", "42"));
    EXPECT_EQ((std::vector<std::string>{"42"}), All(hdr));
    // Opening an existing file must keep the stored counter and not put a new empty header record
    // in its place.
    db->Close();
    CString error;
    ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
    EXPECT_EQ("42", ReadText(db->TblFind("Hdr"), ""));
}

TEST_F(Tables, WriteRewritesOnAUniqueKeyAndAddsOnDuplicates)
{
    ASSERT_TRUE(key->Write("1-2", "b", "old"));
    ASSERT_TRUE(key->Write("1-1", "c", "other"));
    // The rewrite moves key2 from "b" to "a", so the record now comes before "other" (key2 "c") in
    // that index. A leftover "b" entry would show up as an additional item.
    ASSERT_TRUE(key->Write("1-2", "a", "new"));
    EXPECT_EQ((std::vector<std::string>{"other", "new"}), All(key));
    EXPECT_EQ((std::vector<std::string>{"new", "other"}), All(key, 1)) << "key2 replaced too";

    ASSERT_TRUE(dup->Write("5-1", "p", "one"));
    ASSERT_TRUE(dup->Write("5-1", "p", "two"));
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), All(dup)) << "always adds, in order";
    EXPECT_FALSE(dup->Read("5-1", nullptr, 0, FALSE)) << "a text key finds nothing on a duplicates index";
    CString p;
    // On a duplicates index the record is reached by position: pad the text, find the first entry
    // at or after it, then overwrite the buffer with that entry's exact key. Both records have the
    // same texts "5-1" and "p", so only the remainder of the raw key can tell them apart.
    std::vector<char> k = dup->KeyBufAlloc(0);
    dup->KeyPad(k.data(), "5-1", 0);
    ASSERT_TRUE(dup->FindGTE(k.data(), &p, 0, FALSE));
    EXPECT_EQ("one", p.str());
    dup->KeyCurrentGet(k.data(), 0);
    ASSERT_TRUE(dup->Delete(k.data(), 0));
    EXPECT_EQ((std::vector<std::string>{"two"}), All(dup)) << "a raw key deletes exactly its record";
}

TEST_F(Tables, Utf16KeysAreStoredAsUtf8)
{
    ASSERT_TRUE(key->Write("caf\xC3\xA9", "", "accent"));
    // This character takes four bytes in UTF-8 but a surrogate pair in UTF-16, so ReadW must join
    // the two halves before it looks up the key.
    ASSERT_TRUE(key->Write("\xF0\x9F\x99\x82", "", "astral"));
    CString p;
    EXPECT_TRUE(key->ReadW(u"caf\u00E9", &p, 0, FALSE));
    EXPECT_EQ("accent", p.str());
    EXPECT_TRUE(key->ReadW(u"\U0001F642", &p, 0, FALSE));
    EXPECT_EQ("astral", p.str());
    EXPECT_TRUE(key->DeleteW(u"caf\u00E9", 0));
    EXPECT_EQ((std::vector<std::string>{"astral"}), All(key));
}

// A write that fails anywhere in the engine (the n-th system call, for every n) is reported
// and leaves the stored record as it was; a write that reports success is stored whole.
TEST_F(Tables, AFailedWriteIsReportedAndChangesNothing)
{
    ASSERT_TRUE(key->Write("1-1", "a", "before"));
    int failures = 0;
    // Each round makes a later call fail, until n exceeds the number of calls a write makes and
    // nothing fires.
    for (long n = 1; n < 300; ++n) {
        SCOPED_TRACE(n);
        vt::isam::sys::FailAt(n);
        BOOL ok = key->Write("1-1", "b", "after");
        // Fired has to be read before the failure is switched off, and that must happen before the
        // reopen, whose own calls would otherwise be hit.
        bool fired = vt::isam::sys::Fired();
        vt::isam::sys::FailAt(0);
        if (!ok)
            ++failures;
        // Look through a fresh open, as another process would.
        db = Make();
        CString error;
        ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
        key = db->TblFind("Key");
        EXPECT_EQ(ok ? "after" : "before", ReadText(key, "1-1"));
        if (!fired)
            break;
        // A write can succeed even though a call failed, and the record then reads "after". A
        // refused write has left "before" in place, so only success needs the reset.
        if (ok) {
            ASSERT_TRUE(key->Write("1-1", "a", "before"));
        }
    }
    EXPECT_GT(failures, 0);
}

// Two processes each take 200 numbers from one header counter, holding its lock from the
// read to the write-back: all 400 numbers are distinct.
TEST_F(Tables, TwoProcessesAllocatingUnderTheLockNeverShareANumber)
{
    db->Close();
    CQrvDBaseEngineClose();
    std::string p = path;
    auto body = [p](vt::testing::ChildProcess& self) {
        std::unique_ptr<CQrvDBase> d = Make();
        CString error;
        if (!d->OpenCreate(p.c_str(), "0002", error))
            return 2;
        CQrvDTbl* h = d->TblFind("Hdr");
        for (int i = 0; i < 200; ++i) {
            CString text;
            // The final TRUE takes the record lock, which is held until the write-back below.
            // Without it both processes could read 41 and both hand out 42.
            if (!h->Read("", &text, 0, TRUE))
                return 3;
            // A new header record is empty and atoi gives 0 for it, so the first number handed out
            // is 1.
            int n = atoi(text) + 1;
            text.Format("%d", n);
            if (!h->Write("", "", text))
                return 4;
            // Sent only after the write-back, so a child that has to wait for its reader here is
            // not holding the counter's lock.
            self.Send(text.str());
        }
        return 0;
    };
    vt::testing::ChildProcess a(body), b(body);
    ASSERT_TRUE(a.started() && b.started());
    // A multiset keeps repeats: its size shows that all 2 x 200 lines arrived, while the set built
    // from it shows that they differ.
    std::multiset<std::string> got;
    std::string line;
    while (a.ReadLine(line))
        got.insert(line);
    while (b.ReadLine(line))
        got.insert(line);
    EXPECT_EQ(0, a.Wait());
    EXPECT_EQ(0, b.Wait());
    EXPECT_EQ(400u, got.size());
    EXPECT_EQ(400u, std::set<std::string>(got.begin(), got.end()).size()) << "no number handed out twice";
    db = Make();
    CString error;
    ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
    // Starting from 0 and adding 1 for each of 400 numbers, a lost update would leave the counter
    // lower.
    EXPECT_EQ("400", ReadText(db->TblFind("Hdr"), ""));
}

// A writer killed in the middle of a stream of writes leaves a file that opens, with every
// write that had returned present.
TEST_F(Tables, AWriterKilledMidStreamLosesNoReturnedWrite)
{
    db->Close();
    CQrvDBaseEngineClose();
    std::string p = path;
    vt::testing::ChildProcess writer([p](vt::testing::ChildProcess& self) {
        std::unique_ptr<CQrvDBase> d = Make();
        CString error;
        if (!d->OpenCreate(p.c_str(), "0002", error))
            return 2;
        CQrvDTbl* t = d->TblFind("Key");
        std::string payload(3000, 'x');
        // The loop has no end of its own; it stops when the process is killed or a write fails.
        // Six-digit keys fit whole in the nine bytes the field keeps, so none is cut.
        for (int i = 0;; ++i) {
            CString k;
            k.Format("%06d", i);
            if (!t->Write(k, "", (k.str() + payload).c_str()))
                return 3;
            // A key is reported only once its Write has returned, which is what lets the parent
            // demand that record later.
            self.Send(k.str());
        }
    });
    ASSERT_TRUE(writer.started());
    std::vector<std::string> returned;
    std::string line;
    while (returned.size() < 150 && writer.ReadLine(line))
        returned.push_back(line);
    writer.Kill();
    // Lines sent before the kill may still be unread, and their writes had returned as well, so
    // they join the list.
    while (writer.ReadLine(line))
        returned.push_back(line);
    ASSERT_GE(returned.size(), 150u);

    db = Make();
    CString error;
    ASSERT_TRUE(db->OpenCreate(path.c_str(), "0002", error)) << error.GetString();
    CQrvDTbl* t = db->TblFind("Key");
    for (const std::string& k : returned) {
        CString p;
        ASSERT_TRUE(t->Read(k.c_str(), &p, 0, FALSE)) << k;
        // Six key digits plus 3000 filler characters; a partly stored payload would be shorter.
        EXPECT_EQ(3006, p.GetLength()) << k;
    }
    std::vector<std::string> all = All(t);
    EXPECT_GE(all.size(), returned.size());
    // The writer may die after a record is stored but before its key is sent, which leaves one
    // record more than was reported.
    EXPECT_LE(all.size(), returned.size() + 1) << "at most the write in flight besides";
}

} // namespace
