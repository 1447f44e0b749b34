// CQrvProjInfo_test.cpp: project records and users, drawing records and database ids: exact
// text, round trips, privilege names, copies, IsComplete, Key2Get and the filling from a
// downloaded project.
#include "datastore/CQrvProjInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "datastore/CQrvDwgInfo.h"
#include "datastore/QrvDBID.h"
#include "datastore/tests/RecordText.h"
#include "portal/CQrvMemProj.h"
#include "testing/TempDir.h"

namespace {

// The user is allocated here and handed to a record's Users array by the caller, which does not
// delete it afterwards. The privilege goes through PrivSet, which accepts any text, the empty one
// included.
CQrvProjUser* User(const char* name, const char* priv, const char* id)
{
    auto* u = new CQrvProjUser;
    u->Name = name;
    u->PrivSet(priv);
    u->UserID = id;
    return u;
}

// A project record writes every keyword even when its field is empty, so the initial record gives
// this whole line. No User block appears because there are no users. The space after the last
// keyword is part of the format, and the comparison is exact.
const char kEmptyProject[] =
    "ActvSys(\"\") Addr(\"\") Addr2(\"\") Budget(\"\") City(\"\") Client(\"\") Contact(\"\") ChgTime(0) "
    "ChgUser(\"\") CreateTime(0) CreateUser(\"\") Inactive(0) LastSubID(0) ProjDBID(\"\") ProjName(\"\") "
    "ProjNum(\"\") ProjType(\"\") Size(\"\") State(\"\") Zip(\"\") ";

// The record is written, read into a fresh object and written again. Comparing the two texts
// covers the fields and their order at once, so a new keyword has to be added to the expected text
// in its written position.
TEST(CQrvProjInfo, WritesEveryKeywordWithUsersBetweenStateAndZip)
{
    EXPECT_EQ(TextOf(CQrvProjInfo()), kEmptyProject);
    CQrvProjInfo p;
    p.ActvSys = "QSYS";
    p.City = "Oslo";
    p.ChgTime = 1700000000;
    p.CreateTime = 1600000000;
    p.Inactive = TRUE;
    p.LastSubID = 12;
    p.ProjDBID = "4";
    p.ProjName = "Clinic";
    p.ProjNum = "P-7";
    p.State = "OS";
    p.Zip = "0150";
    p.Users.Add(User("Amy", "Project Admin", "u1"));
    p.Users.Add(User("Bo", "Read Only", "u2"));
    const std::string text = TextOf(p);
    EXPECT_EQ(text, "ActvSys(\"QSYS\") Addr(\"\") Addr2(\"\") Budget(\"\") City(\"Oslo\") Client(\"\") Contact(\"\") "
                    "ChgTime(1700000000) ChgUser(\"\") CreateTime(1600000000) CreateUser(\"\") Inactive(1) "
                    "LastSubID(12) ProjDBID(\"4\") ProjName(\"Clinic\") ProjNum(\"P-7\") ProjType(\"\") Size(\"\") "
                    "State(\"OS\") User{ Name(\"Amy\") Priv(\"Project Admin\") UserID(\"u1\") } "
                    "User{ Name(\"Bo\") Priv(\"Read Only\") UserID(\"u2\") } Zip(\"0150\") ");
    CQrvProjInfo back;
    // The reader must step over an unknown keyword and an unknown block as a whole to reach the
    // known keywords behind them, and neither counts as an error.
    EXPECT_EQ(ReadFrom(back, "Unknown(\"x\") Extra{ Zip(\"no\") } " + text), 0);
    EXPECT_EQ(TextOf(back), text);
    ASSERT_EQ(back.Users.GetSize(), 2);
    // PrivNum is not in the text, so reading has to derive it from Priv. "Project Admin" is the
    // sixth known name and gives 6, "Read Only" the eighth and gives 8.
    EXPECT_EQ(back.Users.GetAt(0)->PrivNum, 6);
    EXPECT_EQ(back.Users.GetAt(1)->PrivNum, 8);

    CQrvProjInfo copy;
    // The target already holds a user before the assignment. If the assignment appended instead of
    // replacing, the text would show three User blocks.
    copy.Users.Add(User("Old", "", ""));
    copy = back;
    EXPECT_EQ(TextOf(copy), text);
    // Equal text is not enough: each record needs its own user objects, or a change through one
    // record would show in the other.
    EXPECT_NE(copy.Users.GetAt(0), back.Users.GetAt(0));
}

TEST(CQrvProjInfo, TimesBeyond2038AreKept)
{
    CQrvProjInfo p;
    // The value is above 2147483647, so it does not fit a 32-bit int. It is written with a decimal
    // part, as 2208988800.0, and must come back as the same whole number.
    p.ChgTime = 2208988800LL; // 2040-01-01
    p.CreateTime = -1;
    CQrvProjInfo back;
    ReadFrom(back, TextOf(p));
    EXPECT_EQ(back.ChgTime, 2208988800LL);
    EXPECT_EQ(back.CreateTime, -1);
    EXPECT_NE(TextOf(p).find("ChgTime(2208988800.0) "), std::string::npos);
}

TEST(CQrvProjUser, PrivilegeNames)
{
    const char* names[] = {"QRV Admin", "Customer Admin", "Demo Application", "Demo User", "Manufacturer User",
                           "Project Admin", "Project User", "Read Only", "Spec Admin"};
    // A privilege's number is its place in this list plus one, because 0 is the answer for a name
    // that is not known. Reordering the list changes the numbers.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(PrivNumGet(names[i]), i + 1);
        CString lower(names[i]);
        lower.MakeLower();
        EXPECT_EQ(PrivNumGet(lower), 0) << "case-sensitive";
    }
    EXPECT_EQ(PrivNumGet(""), 0);
    EXPECT_EQ(PrivNumGet(nullptr), 0);
    // The whole name has to match: one trailing space is enough to make it unknown, and null and
    // the empty text give 0 as well.
    EXPECT_EQ(PrivNumGet("Read Only "), 0);
    CQrvProjUser u;
    EXPECT_EQ(TextOf(u), "Name(\"\") Priv(\"\") UserID(\"\") ");
}

// Each row after the first blanks one of ActvSys, ProjName and ProjNum, so each field is shown to
// be required on its own.
TEST(CQrvProjInfo, IsComplete)
{
    struct Case {
        const char *sys, *name, *num;
        BOOL want;
    } cases[] = {
        {"S", "N", "1", TRUE}, {"", "N", "1", FALSE}, {"S", "", "1", FALSE}, {"S", "N", "", FALSE},
    };
    for (const Case& c : cases) {
        CQrvProjInfo p;
        p.ActvSys = c.sys;
        p.ProjName = c.name;
        p.ProjNum = c.num;
        EXPECT_EQ(p.IsComplete(), c.want) << c.sys << "/" << c.name << "/" << c.num;
    }
}

TEST(CQrvProjInfo, FromMem)
{
    // The zone is fixed so that the expected times do not depend on the machine's setting:
    // 2024-03-01T10:00:00Z has to give 1709287200.
    vt::testing::ScopedEnv tz("TZ", "UTC");
    CQrvMemProj mem;
    mem.change_date = "2024-03-01T10:00:00Z";
    mem.change_user = "amy";
    mem.create_date = "";
    mem.create_user = "bo";
    mem.name = "Clinic";
    mem.projectNumber = "P-7";
    mem.projTypeREF = "TPL";
    mem.activeSystem = "not copied";
    CQrvMemMetadata* meta = mem.metadata;
    meta->streetAddress = "1 Main";
    meta->streetAddress2 = "Suite 2";
    meta->budget = "100";
    meta->city = "Oslo";
    meta->client = "Health";
    meta->contactName = "Cy";
    meta->size = "L";
    meta->state = "OS";
    meta->postalCode = "0150";
    auto* u1 = new CQrvMemUser;
    u1->name = "Amy";
    u1->privilege = "Spec Admin";
    u1->userID = "u1";
    meta->AddChild(u1);
    auto* u2 = new CQrvMemUser;
    u2->name = "Bo";
    u2->privilege = "spec admin";
    u2->userID = "u2";
    meta->AddChild(u2);

    // The record is filled beforehand to separate what FromMem replaces from what it leaves.
    // ActvSys, ProjDBID, LastSubID and Inactive stay as set here. CreateTime goes from 55 to 0
    // because the source date is empty, and the user "Old" gives way to the two downloaded ones.
    CQrvProjInfo p;
    p.ActvSys = "QSYS";
    p.ProjDBID = "4";
    p.LastSubID = 3;
    p.Inactive = TRUE;
    p.CreateTime = 55;
    p.Users.Add(User("Old", "", ""));
    EXPECT_EQ(p.FromMem(&mem), 2);
    EXPECT_EQ(TextOf(p), "ActvSys(\"QSYS\") Addr(\"1 Main\") Addr2(\"Suite 2\") Budget(\"100\") City(\"Oslo\") "
                         "Client(\"Health\") Contact(\"Cy\") ChgTime(1709287200) ChgUser(\"amy\") CreateTime(0) "
                         "CreateUser(\"bo\") Inactive(1) LastSubID(3) ProjDBID(\"4\") ProjName(\"Clinic\") "
                         "ProjNum(\"P-7\") ProjType(\"TPL\") Size(\"L\") State(\"OS\") "
                         "User{ Name(\"Amy\") Priv(\"Spec Admin\") UserID(\"u1\") } "
                         "User{ Name(\"Bo\") Priv(\"spec admin\") UserID(\"u2\") } Zip(\"0150\") ");
    EXPECT_EQ(p.Users.GetAt(0)->PrivNum, 9);
    // The privilege text "spec admin" is kept as received, but its number is 0 because names are
    // matched with their case.
    EXPECT_EQ(p.Users.GetAt(1)->PrivNum, 0);
}

TEST(CQrvDwgInfo, TextAndKey2)
{
    CQrvDwgInfo d;
    EXPECT_EQ(TextOf(d), "DwgDBID(\"\") Pathname(\"\") ");
    d.DwgDBID = "12-3";
    d.Pathname = "C:\\Jobs\\A101.dwg";
    const std::string text = TextOf(d);
    // The path holds single backslashes in memory and the record text doubles each of them. The
    // C++ literal doubles them once more.
    EXPECT_EQ(text, "DwgDBID(\"12-3\") Pathname(\"C:\\\\Jobs\\\\A101.dwg\") ");
    CQrvDwgInfo back;
    EXPECT_EQ(ReadFrom(back, "X(1) " + text), 0);
    EXPECT_EQ(TextOf(back), text);

    struct Case {
        const char* id;
        const char* path;
        const char* key2;
    } cases[] = {
        {"12-3", "C:\\Jobs\\A101.dwg", "12-A101.dwg"},
        {"12", "A101.dwg", "12-A101.dwg"},
        {"12-3-4", "C:\\Jobs\\", "12-"},
        {"", "", "-"},
    };
    // The key joins the project part of DwgDBID, a dash and what follows the last backslash of the
    // path: "12-3" with C:\Jobs\A101.dwg gives "12-A101.dwg". The part after the id's first dash
    // is dropped, and a path ending in a backslash leaves the name empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CQrvDwgInfo k;
        k.DwgDBID = c.id;
        k.Pathname = c.path;
        CString key2;
        k.Key2Get(key2);
        EXPECT_STREQ(key2, c.key2);
    }
}

// An id is split at its first dash only, so "12-3-4" has project "12" and sub part "3-4".
// Replacing the project writes the dash even when there was none: "12" moved to project 9 becomes
// "9-".
TEST(QrvDBID, Parts)
{
    struct Case {
        const char* id;
        const char* proj;
        const char* sub;
        const char* moved; // into project 9
    } cases[] = {
        {"12-3", "12", "3", "9-3"}, {"12-3-4", "12", "3-4", "9-3-4"}, {"12", "12", "", "9-"}, {"-5", "", "5", "9-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CString proj, moved;
        DBIDProjGet(c.id, proj);
        EXPECT_STREQ(proj, c.proj);
        EXPECT_STREQ(DBIDSubGet(c.id), c.sub);
        DBIDProjReplace(c.id, "9", moved);
        EXPECT_STREQ(moved, c.moved);
    }
}

} // namespace
