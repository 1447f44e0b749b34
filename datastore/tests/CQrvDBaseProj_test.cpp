// CQrvDBaseProj_test.cpp: the project database object: opening through the file dialog, the
// record id functions, the project id allocator (also between two processes), deletes by key
// prefix, site preferences, the portal user, and the answers while no database is open.
#include "datastore/CQrvDBaseProj.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/PrefKeys.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "foundation/PasswordKey.h"
#include "platform/win32/files.h"
#include "testing/ChildProcess.h"

namespace {

using vt::testing::ProjDBaseFixture;

// Runs the project database object on files made for the test and checks the outcome by reading it
// back through the object, its tables or the preferences. OpenNew hands a test an open database,
// while ProjDBaseFree drops the shared object so that the next ProjDBaseGet opens again from the
// path stored under DBaseProject. Answers to dialogs are queued in ui before the call that raises
// them. Tables are addressed by position, so the TBL_ constants and the order of the tables have
// to agree.
class ProjDBase : public ProjDBaseFixture {};

TEST(DBIDFunctions, NumberedIdsJoinThePrefixAndTheNumber)
{
    CString made;
    DBIDNumMake(made, "12-3", 10);
    EXPECT_EQ("12-3-10", made.str());
    // An empty prefix still gets its dash, so the result is "-0" and not "0".
    DBIDNumMake(made, "", 0);
    EXPECT_EQ("-0", made.str());
}

TEST_F(ProjDBase, ANewFileIsMadeThroughTheDialogWithItsEightTablesAndRemembered)
{
    CQrvDBaseProj* db = OpenNew();
    ASSERT_TRUE(db->IsOpen());
    // The position in this list is the index that TblGet takes, so a table inserted or moved in
    // the layout breaks the loop below.
    const char* names[] = {"ProjAlloc", "Project", "Drawing", "MenuTree", "Sheet", "Page", "EntityAsn", "SitePref"};
    ASSERT_EQ(8, db->DBaseGet()->TblCount());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(nullptr, db->TblGet(i));
        EXPECT_EQ(names[i], db->TblGet(i)->NameGet().str());
    }
    EXPECT_EQ("0002", db->DBaseGet()->VersionStoredGet().str());
    EXPECT_FALSE(db->ProjAny());
    CString stored;
    ASSERT_TRUE(PrefsGet()->Read("DBaseProject", stored));
    EXPECT_EQ(path, stored.str());

    // The next process start finds the file without asking.
    ProjDBaseFree();
    EXPECT_TRUE(ProjDBaseGet()->IsOpen());
}

TEST_F(ProjDBase, AStoredPathWithoutItsFileIsOfferedInTheDialog)
{
    // The preference has to be in place before ProjDBaseGet, the call that looks it up and raises
    // the dialog.
    PrefsGet()->Write("DBaseProject", path.c_str());
    // Cancelled: nothing is opened, and no file is made under the stored name.
    ui.cancelFileDialog("Open/Create a project information file");
    EXPECT_FALSE(ProjDBaseGet()->IsOpen());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(path.c_str()));
    auto calls = ui.calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].detail.find("qrvprj")) << calls[0].detail;
    // Drops the object that stayed closed, so that the next ProjDBaseGet starts over and asks
    // again.
    ProjDBaseFree();

    // Answered with the name it offers: that file is created.
    ui.fileDialog("Open/Create a project information file", path);
    ASSERT_TRUE(ProjDBaseGet()->IsOpen());
    EXPECT_EQ(path, ProjDBaseGet()->DBaseGet()->PathGet().str());
}

// Without a database every operation answers not found, an empty list or does nothing.
TEST_F(ProjDBase, WithoutADatabaseEveryOperationIsHarmless)
{
    ui.cancelFileDialog("Open/Create a project information file");
    CQrvDBaseProj* db = ProjDBaseGet();
    ASSERT_FALSE(db->IsOpen());
    CString out, text;
    EXPECT_FALSE(db->ProjDBIDAlloc(out));
    EXPECT_FALSE(db->ProjAny());
    // With nothing to delete ProjDelete still reports success, unlike ProjDBIDAlloc and
    // SitePrefPut, whose callers must learn that no id was given or no value stored.
    EXPECT_TRUE(db->ProjDelete("1"));
    EXPECT_EQ(0, db->TblPrefixDelete("1", CQrvDBaseProj::TBL_PAGE));
    db->MenuTreeDelete("1");
    EXPECT_FALSE(db->SitePrefPut("k", "v"));
    EXPECT_FALSE(db->SitePrefGet("k", &text));
    // Even a valid index gives null while no database is open, so the result of TblGet needs a
    // check before use.
    EXPECT_EQ(nullptr, db->TblGet(CQrvDBaseProj::TBL_PROJECT));
    EXPECT_EQ(nullptr, db->TblGet(-1));
    EXPECT_EQ(nullptr, db->TblGet(99));
}

TEST_F(ProjDBase, ProjectIdsAreHandedOutOnceAndNeverGivenBack)
{
    CQrvDBaseProj* db = OpenNew();
    CString id;
    std::vector<std::string> got;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(db->ProjDBIDAlloc(id));
        got.push_back(id.str());
    }
    // Id 2 is the last one handed out, so an allocator that reused the numbers of deleted projects
    // would answer 2 next, not 3.
    db->ProjDelete("2");
    ASSERT_TRUE(db->ProjDBIDAlloc(id));
    got.push_back(id.str());
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), got);
}

TEST_F(ProjDBase, TwoProcessesAllocatingAtOnceNeverGetTheSameId)
{
    OpenNew();
    // Both closes come before the children start, so each child opens the file by its own
    // ProjDBaseGet, from the remembered path.
    ProjDBaseFree();
    CQrvDBaseEngineClose();
    auto body = [](vt::testing::ChildProcess& self) {
        CQrvDBaseProj* d = ProjDBaseGet();
        // The exit codes 2 and 3 tell a failed open from a failed allocation when the check on
        // Wait prints them.
        if (!d->IsOpen())
            return 2;
        for (int i = 0; i < 100; ++i) {
            CString id;
            if (!d->ProjDBIDAlloc(id))
                return 3;
            self.Send(id.str());
        }
        return 0;
    };
    // Both children are started before a line is read, so their allocations can overlap; draining
    // a first only settles the order of reading.
    vt::testing::ChildProcess a(body), b(body);
    ASSERT_TRUE(a.started() && b.started());
    // The multiset keeps duplicates: its size counts the ids sent, while the set built from it
    // below counts the distinct ones. Both must be 200.
    std::multiset<std::string> got;
    std::string line;
    while (a.ReadLine(line))
        got.insert(line);
    while (b.ReadLine(line))
        got.insert(line);
    EXPECT_EQ(0, a.Wait());
    EXPECT_EQ(0, b.Wait());
    EXPECT_EQ(200u, got.size());
    EXPECT_EQ(200u, std::set<std::string>(got.begin(), got.end()).size()) << "no id handed out twice";
    CString id;
    ASSERT_TRUE(ProjDBaseGet()->ProjDBIDAlloc(id));
    // Two children with 100 ids each bring the counter to 200, so 201 also shows that no number
    // was skipped.
    EXPECT_EQ("201", id.str());
}

// Deleting project 1 removes its records of every table, and none of project 10's.
TEST_F(ProjDBase, DeletingAProjectLeavesTheProjectWhoseIdBeginsWithTheSameDigits)
{
    CQrvDBaseProj* db = OpenNew();
    // Both ids begin with 1, so a delete by the bare text "1" would take "10" and "10-..." as
    // well.
    for (const char* proj : {"1", "10"})
        PutRawProject(db, proj);
    // This key has the form of a record key of project 1 but lies in SitePref, which the delete
    // must leave alone.
    ASSERT_TRUE(db->SitePrefPut("1-x", "kept"));
    db->ProjDelete("1");
    for (int t = CQrvDBaseProj::TBL_PROJECT; t <= CQrvDBaseProj::TBL_ENTITYASN; ++t) {
        SCOPED_TRACE(db->TblGet(t)->NameGet().str());
        std::vector<std::string> keys = Keys(db->TblGet(t));
        for (const std::string& k : keys)
            EXPECT_TRUE(k == "10" || k.rfind("10-", 0) == 0) << k;
        // An empty table would pass the loop above without a single check, hiding a delete that
        // took project 10's records too.
        EXPECT_FALSE(keys.empty());
    }
    CString text;
    EXPECT_TRUE(db->SitePrefGet("1-x", &text)) << "site preferences are not the project's";
}

TEST_F(ProjDBase, MenuTreeDeleteRemovesTheNodeAndItsSubtreeOnly)
{
    CQrvDBaseProj* db = OpenNew();
    CQrvDTbl* menu = db->TblGet(CQrvDBaseProj::TBL_MENUTREE);
    for (const char* k : {"1", "1-0", "1-0-0", "1-1", "10", "10-0", "1-10"})
        ASSERT_TRUE(menu->Write(k, "", k));
    // The node "1-10" begins with the text "1-1" but is a sibling of it, so it has to stay.
    db->MenuTreeDelete("1-1");
    // Keys come in text order, where a dash sorts before a digit: "1-10" therefore precedes "10".
    EXPECT_EQ((std::vector<std::string>{"1", "1-0", "1-0-0", "1-10", "10", "10-0"}), Keys(menu));
    db->MenuTreeDelete("1");
    EXPECT_EQ((std::vector<std::string>{"10", "10-0"}), Keys(menu));
}

TEST_F(ProjDBase, SitePreferencesReadBackWhatWasWritten)
{
    CQrvDBaseProj* db = OpenNew();
    std::string longKey(70, 'k');
    // The "Empty" case shows that a stored empty text is found, which keeps it apart from an
    // absent key.
    struct Case {
        std::string key;
        const char* text;
    } cases[] = {{"Units", "Imperial"}, {"Empty", ""}, {longKey, "long key"}};
    for (const Case& c : cases)
        ASSERT_TRUE(db->SitePrefPut(c.key.c_str(), c.text));
    // A second key that is the same over the stored length never overwrites the first.
    EXPECT_FALSE(db->SitePrefPut((longKey + "2").c_str(), "other long key"));
    // A put on an existing key replaces its value, so the loop below expects Metric here and the
    // first texts elsewhere.
    ASSERT_TRUE(db->SitePrefPut("Units", "Metric"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CString text;
        ASSERT_TRUE(db->SitePrefGet(c.key.c_str(), &text));
        EXPECT_EQ(c.key == "Units" ? "Metric" : c.text, text.str());
    }
    CString text;
    EXPECT_FALSE(db->SitePrefGet("Absent", &text));
}

TEST_F(ProjDBase, TheUserIdAndPasswordAreKeptAfterTheFirstRead)
{
    PrefsGet()->Write("UserID", "u-7");
    // This is the plain form of the password. The first UserPswdGet returns it, moves it in
    // scrambled form to DlgLookupCnfg and removes this entry.
    PrefsGet()->Write("UserPswd", "old-plain");
    CQrvDBaseProj* db = OpenNew();
    EXPECT_EQ("u-7", db->UserIDGet().str());
    EXPECT_EQ("old-plain", db->UserPswdGet().str());
    CString value;
    EXPECT_FALSE(PrefsGet()->Read("UserPswd", value)) << "the plain value left the user's hive";
    ASSERT_TRUE(PrefsGet()->Read("DlgLookupCnfg", value));
    EXPECT_EQ(std::string::npos, value.str().find("old-plain"));

    // Kept: a change in the store is not read again.
    PrefsGet()->Write("UserID", "u-8");
    EXPECT_EQ("u-7", db->UserIDGet().str());
    // A setter changes both the kept value and the store, so each is checked through the getter
    // and through the preferences.
    db->UserIDSet("u-9");
    db->UserPswdSet("new-secret");
    EXPECT_EQ("u-9", db->UserIDGet().str());
    EXPECT_EQ("new-secret", db->UserPswdGet().str());
    ASSERT_TRUE(PrefsGet()->Read("UserID", value));
    EXPECT_EQ("u-9", value.str());
    ASSERT_TRUE(PrefsGet()->Read("DlgLookupCnfg", value));
    CString plain;
    UnscramblePassword(value, plain);
    EXPECT_EQ("new-secret", plain.str());
}

TEST_F(ProjDBase, WithoutAStoredPasswordItIsLookedForAgainOnTheNextCall)
{
    CQrvDBaseProj* db = OpenNew();
    // Unlike a password that was found, an empty answer is not kept, so the same object still sees
    // one stored later.
    EXPECT_EQ("", db->UserPswdGet().str());
    CString scrambled;
    ScramblePassword("later", scrambled);
    PrefsGet()->Write("DlgLookupCnfg", scrambled);
    EXPECT_EQ("later", db->UserPswdGet().str());
}

} // namespace
