// CQrvDCursor_test.cpp: prefix walks, counts and deletes, and keyed walks that survive
// deletes and rewrites of the records they visit.
#include "datastore/CQrvDCursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDTbl.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"

namespace {

class Cursors : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<CQrvDBase>();
        tbl = db->TblAdd("Page", FALSE, 30, FALSE, 20, TRUE);
        CString error;
        ASSERT_TRUE(db->OpenCreate(dir.windows("c.qrvprj").c_str(), "0002", error)) << error.GetString();
        for (const char* k : {"12-3", "12-30", "12-3-1", "12-4", "13", "2"})
            ASSERT_TRUE(tbl->Write(k, "g", k));
    }
    std::vector<std::string> Walk(const char* prefix, int index = 0, BOOL keyed = TRUE)
    {
        std::vector<std::string> out;
        CQrvDCursor c(tbl, index, keyed);
        CString p;
        for (BOOL more = c.First(prefix, &p, FALSE); more; more = c.Next(&p, FALSE))
            out.push_back(p.str());
        return out;
    }

    vt::testing::TempDir dir;
    std::unique_ptr<CQrvDBase> db;
    CQrvDTbl* tbl = nullptr;
};

TEST_F(Cursors, PrefixIsRawText)
{
    struct Case {
        const char* prefix;
        std::vector<std::string> want;
    } cases[] = {
        {"12-3", {"12-3", "12-3-1", "12-30"}},
        {"12-3-", {"12-3-1"}},
        {"12-", {"12-3", "12-3-1", "12-30", "12-4"}},
        {"12-5", {}},   // the first key at or after it ("13") does not begin with it
        {"3", {}},      // nothing at or after it
        {"", {"12-3", "12-3-1", "12-30", "12-4", "13", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(c.want, Walk(c.prefix));
        EXPECT_EQ(c.want, Walk(c.prefix, 0, FALSE)) << "unkeyed";
        CQrvDCursor count(tbl, 0, TRUE);
        EXPECT_EQ(static_cast<int>(c.want.size()), count.Count(c.prefix));
    }
}

TEST_F(Cursors, DeleteAllDeletesOnlyTheMatches)
{
    struct Case {
        const char* prefix;
        int deleted;
        std::vector<std::string> left;
    } cases[] = {
        {"9", 0, {"12-3", "12-3-1", "12-30", "12-4", "13", "2"}},
        {"12-3-", 1, {"12-3", "12-30", "12-4", "13", "2"}},
        {"12-", 3, {"13", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        CQrvDCursor cur(tbl, 0, TRUE);
        EXPECT_EQ(c.deleted, cur.DeleteAll(c.prefix));
        EXPECT_EQ(c.left, Walk(""));
    }
}

// DeleteAll's last search locks the first record past the matches; it must not stay locked,
// or another process would wait on it for as long as this one stays idle.
TEST_F(Cursors, DeleteAllLeavesNoRecordLocked)
{
    CQrvDCursor cur(tbl, 0, TRUE);
    ASSERT_EQ(1, cur.DeleteAll("12-3-"));
    std::string path = dir.windows("c.qrvprj");
    vt::testing::ChildProcess other(
        [path](vt::testing::ChildProcess&) {
            CQrvDBase d;
            CQrvDTbl* t = d.TblAdd("Page", FALSE, 30, FALSE, 20, TRUE);
            CString error, p;
            if (!d.OpenCreate(path.c_str(), "0002", error))
                return 2;
            return t->Read("12-30", &p, 0, TRUE) && p == "12-30" ? 0 : 3;
        },
        20);
    EXPECT_EQ(0, other.Wait()) << "the child's locked read did not wait";
}

TEST_F(Cursors, KeyedWalkSurvivesDeletesAndRewrites)
{
    for (int i = 0; i < 20; ++i) {
        CString k;
        k.Format("7-%02d", i);
        ASSERT_TRUE(tbl->Write(k, "g", k));
    }
    CQrvDCursor c(tbl, 0, TRUE);
    std::vector<std::string> seen;
    CString p;
    for (BOOL more = c.First("7-", &p, FALSE); more; more = c.Next(&p, FALSE)) {
        seen.push_back(p.str());
        int n = atoi(p.Mid(2));
        if (n % 2 == 0)
            ASSERT_TRUE(c.Delete(TRUE));
        else
            ASSERT_TRUE(tbl->Write(p, "g", p + "+"));   // the caller rewrites through the table
        if (n == 4)
            tbl->Delete("7-05", 0);                     // and deletes one ahead
    }
    ASSERT_EQ(19u, seen.size()) << "every record visited once, the one deleted ahead skipped";
    std::vector<std::string> left = Walk("7-");
    ASSERT_EQ(9u, left.size());
    for (const std::string& s : left)
        EXPECT_EQ('+', s.back()) << s;
}

// A walk on key2 while the caller rewrites the key2 of the record it stands on: it steps on from
// the key it was given, so a record moved ahead is visited again and one moved behind is not.
TEST_F(Cursors, Key2WalkStepsOnFromTheKeyItGaveAfterARewrite)
{
    for (const char* k : {"k1", "k2", "k3", "k4"})
        ASSERT_TRUE(tbl->Write(k, (std::string("h") + k[1]).c_str(), k));
    CQrvDCursor c(tbl, 1, TRUE);
    std::vector<std::string> seen;
    CString p;
    for (BOOL more = c.First("h", &p, FALSE); more; more = c.Next(&p, FALSE)) {
        seen.push_back(p.str());
        if (p == "k2") {
            ASSERT_TRUE(tbl->Write("k2", "h9", "k2+"));
        }
        if (p == "k3") {
            ASSERT_TRUE(tbl->Write("k3", "a", "k3+"));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"k1", "k2", "k3", "k4", "k2+"}), seen);
    EXPECT_EQ((std::vector<std::string>{"k1", "k4", "k2+"}), Walk("h", 1));
    EXPECT_EQ((std::vector<std::string>{"k3+"}), Walk("a", 1));
}

TEST_F(Cursors, DuplicateIndexCursorDeletesTheCurrentEntry)
{
    ASSERT_TRUE(tbl->Write("a", "grp", "a"));
    ASSERT_TRUE(tbl->Write("b", "grp", "b"));
    ASSERT_TRUE(tbl->Write("c", "grq", "c"));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Walk("grp", 1));
    CQrvDCursor c(tbl, 1, TRUE);
    CString p;
    ASSERT_TRUE(c.First("grp", &p, FALSE));
    ASSERT_TRUE(c.Next(&p, FALSE));
    EXPECT_EQ("b", p.str());
    ASSERT_TRUE(c.Delete(TRUE));
    EXPECT_EQ((std::vector<std::string>{"a"}), Walk("grp", 1));
    EXPECT_EQ(8, CQrvDCursor(tbl, 1, FALSE).Count("g")) << "the other entries stay";
}

TEST_F(Cursors, TrimmedPrefixMatchesCutKeys)
{
    std::string longKey = "99-" + std::string(40, 'x');
    ASSERT_TRUE(tbl->Write(longKey.c_str(), "g", "long"));
    CString prefix = (longKey + "-").c_str();
    tbl->KeyTrim(prefix, 0);
    EXPECT_EQ(29, prefix.GetLength());
    EXPECT_EQ((std::vector<std::string>{"long"}), Walk(prefix));
}

} // namespace
