// CQrvSheetPage_test.cpp: setting page values with their version history; the page record
// (exact text, legacy keywords, ids, origins) and page copies.
#include "datastore/CQrvSheetPage.h"

#include <gtest/gtest.h>

#include <string>

#include "datastore/CQrvPropDefn.h"
#include "datastore/tests/RecordText.h"

namespace {

// The result is returned by value and several calls pass it as a temporary, so PropValSet can use
// the definition only while the call runs. Type 4 keeps the text as given; type 0 is the boolean
// case.
CQrvPropDefn Defn(const char* id, int dataType = 4)
{
    CQrvPropDefn d;
    d.DefID = id;
    d.DataType = dataType;
    return d;
}

// "time/user[/number]:DefID=value,..." per version, newest first, joined by " | ".
std::string History(const CQrvSheetPage& page)
{
    std::string out;
    for (INT_PTR i = 0; i < page.Versions.GetSize(); ++i) {
        const CQrvSheetPgVers* v = page.Versions.GetAt(i);
        if (!out.empty())
            out += " | ";
        out += std::to_string(v->ChgTime) + "/" + v->ChgUser.str();
        if (v->Number)
            out += "/" + std::to_string(v->Number);
        out += ":";
        CStringArray ids;
        v->DefIDsGet(ids);
        for (INT_PTR k = 0; k < ids.GetSize(); ++k) {
            if (k)
                out += ",";
            out += ids.GetAt(k).str() + "=" + v->PropValVersGet(ids.GetAt(k))->Value.str();
        }
        // The owner is checked here, so every test that compares a history also checks that its
        // versions point back to the page that holds them.
        EXPECT_EQ(v->OwnerPage, &page);
    }
    return out;
}

struct Call {
    const char* defId;
    const char* value;
    __time64_t time;
    const char* user;
    int number;
};

TEST(CQrvSheetPage, PropValSetHistory)
{
    // With number 0, a value joins a version when time and user both match. With a number, number
    // and user decide, and the joined version moves to the newer time: amy's number 7 at 100 and
    // then 150 becomes one version at 150.
    struct Case {
        const char* id;
        // Unused places are zero-initialised, so their null defId ends the list for the loop
        // below.
        Call calls[4];
        const char* history;
        // The page's own stamp follows the newest time, not the last call: times 300, 100, 200
        // leave amy at 300. At an equal time the later call wins, as with bo at 100.
        const char* pageUser;
        __time64_t pageTime;
    } cases[] = {
        {"same time and user join one version",
         {{"A", "1", 100, "amy", 0}, {"B", "2", 100, "amy", 0}},
         "100/amy:A=1,B=2", "amy", 100},
        {"two users give two versions",
         {{"A", "1", 100, "amy", 0}, {"B", "2", 100, "bo", 0}},
         "100/amy:A=1 | 100/bo:B=2", "bo", 100},
        {"newer time goes first",
         {{"A", "1", 100, "amy", 0}, {"A", "2", 200, "amy", 0}},
         "200/amy:A=2 | 100/amy:A=1", "amy", 200},
        {"older time enters in place",
         {{"A", "1", 300, "amy", 0}, {"A", "2", 100, "amy", 0}, {"A", "3", 200, "bo", 0}},
         "300/amy:A=1 | 200/bo:A=3 | 100/amy:A=2", "amy", 300},
        {"same number and user join and take the newer time",
         {{"A", "1", 100, "amy", 7}, {"B", "2", 150, "amy", 7}},
         "150/amy/7:A=1,B=2", "amy", 150},
        {"same number, other user",
         {{"A", "1", 100, "amy", 7}, {"B", "2", 150, "bo", 7}},
         "150/bo/7:B=2 | 100/amy/7:A=1", "bo", 150},
        {"a version added in this call is not joined again",
         {{"A", "1", 100, "amy", 0}, {"A", "2", 100, "amy", 0}},
         "100/amy:A=2", "amy", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvSheetPage page;
        for (const Call& call : c.calls) {
            if (!call.defId)
                break;
            CQrvPropDefn d = Defn(call.defId);
            page.PropValSet(d, call.value, 0, "", call.time, call.user, call.number);
        }
        EXPECT_EQ(History(page), c.history);
        EXPECT_STREQ(page.ChgUser, c.pageUser);
        EXPECT_EQ(page.ChgTime, c.pageTime);
    }
}

TEST(CQrvSheetPage, OlderTimeLeavesTheCurrentValue)
{
    CQrvSheetPage page;
    CQrvPropDefn d = Defn("A");
    CQrvPropVal* v = page.PropValSet(d, "new", 1, "issue", 200, "amy", 0);
    // The call returns the current entry even though it leaves it unchanged. The older value still
    // goes into the history, below the newer version.
    EXPECT_EQ(page.PropValSet(d, "old", 0, "", 100, "bo", 0), v);
    EXPECT_STREQ(v->Value, "new");
    EXPECT_STREQ(v->ChgUser, "amy");
    EXPECT_TRUE(v->IssueFlag);
    EXPECT_STREQ(v->IssueDesc, "issue");
    EXPECT_EQ(v->ChgTime, 200);
    EXPECT_EQ(page.ChgTime, 200);
    EXPECT_STREQ(page.ChgUser, "amy");
    EXPECT_EQ(History(page), "200/amy:A=new | 100/bo:A=old");
    EXPECT_EQ(page.PropValSet(d, "same time", 0, "", 200, "cy", 0), v);
    EXPECT_STREQ(v->Value, "same time") << "an equal time changes the value";
    EXPECT_EQ(page.PropValGetAdd("A", FALSE), v);
    // FALSE only looks up, so an unknown id gives null and no new entry.
    EXPECT_EQ(page.PropValGetAdd("B", FALSE), nullptr);
}

TEST(CQrvSheetPage, BooleanValuesAreNormalised)
{
    CQrvSheetPage page;
    CQrvPropDefn d = Defn("F", 0);
    CQrvPropVal* v = page.PropValSet(d, "yes", 0, "", 5, "amy", 0);
    EXPECT_STREQ(v->Value, "true");
    // The value is normalised before it is stored, so the current entry and the version both hold
    // "true" and not the text passed in.
    EXPECT_STREQ(page.Versions.GetAt(0)->PropValVersGet("F")->Value, "true");
}

const char* TestUser()
{
    return "db-user";
}

TEST(CQrvSheetPage, EmptyUserTakesTheDatabaseUser)
{
    CQrvPropDefn d = Defn("A");
    {
        // This block has to come before the source is installed, since it shows that the user
        // stays empty without one.
        CQrvSheetPage page;
        page.PropValSet(d, "x", 0, "", 5, nullptr, 0);
        EXPECT_STREQ(page.ChgUser, "") << "no source installed";
    }
    // The source is shared by the whole process. It is taken out again right after the two calls,
    // before any check, so that later tests do not inherit it.
    QrvUserIDSourceSet(TestUser);
    CQrvSheetPage page;
    CQrvPropVal* v = page.PropValSet(d, "x", 0, "", 5, "", 0);
    // Null and empty text both count as no user. The name is filled in before versions are
    // matched, so both values join one version of db-user.
    page.PropValSet(Defn("B"), "y", 0, "", 5, nullptr, 0);
    QrvUserIDSourceSet(nullptr);
    EXPECT_STREQ(v->ChgUser, "db-user");
    EXPECT_STREQ(page.ChgUser, "db-user");
    EXPECT_EQ(History(page), "5/db-user:A=x,B=y");
}

} // namespace

namespace {

TEST(CQrvSheetPage, WritesAndReadsItsRecord)
{
    // A new page writes its times, users, origin, deletion state and number even when zero or
    // empty, but leaves out unset ids and GUID.
    EXPECT_EQ(TextOf(CQrvSheetPage()),
              "ChgTime(0) ChgUser(\"\") Create(\"Manual\") CreateTime(0) CreateUser(\"\") DltedX(\"N\") Page(0) ");
    CQrvSheetPage page;
    page.Create = QRV_PAGE_CATALOG;
    page.DltState = QRV_PAGE_GONE;
    page.CreateTime = 50;
    page.CreateUser = "bo";
    page.PageDBIDSet("4-2-3");
    page.PageGUID = "{G}";
    page.SheetID = "SN1";
    // B is set before A, yet the record lists A first, so the text does not depend on the order of
    // the calls.
    page.PropValSet(Defn("B"), "2", 0, "", 100, "amy", 0);
    page.PropValSet(Defn("A"), "1", 1, "why", 100, "amy", 0);
    const std::string text = TextOf(page);
    EXPECT_EQ(text, "ChgTime(100) ChgUser(\"amy\") Create(\"Catalog\") CreateTime(50) CreateUser(\"bo\") DltedX(\"G\") "
                    "Page(3) PageDBID(\"4-2-3\") PageGUID(\"{G}\") SheetID(\"SN1\") "
                    "PropVal{ ChgTime(100) ChgUser(\"amy\") IssueFlag(1) DefID(\"A\") IssueDesc(\"why\") Value(\"1\") } "
                    "PropVal{ ChgTime(100) ChgUser(\"amy\") DefID(\"B\") Value(\"2\") } "
                    "PgVers{ ChgTime(100) ChgUser(\"amy\") PValVers{ DefID(\"A\") IssDesc(\"why\") IssFlag(1) Value(\"1\") } "
                    "PValVers{ DefID(\"B\") Value(\"2\") } } ");
    CQrvSheetPage back;
    // Keywords that a page does not write, including a whole nested block, are put in front.
    // Reading still returns 0, and none of them shows up when the page is written again.
    EXPECT_EQ(ReadFrom(back, "DwgDBID(\"4-1\") Odd(1) Sub{ Page(9) } " + text), 0);
    EXPECT_EQ(TextOf(back), text);
    ASSERT_EQ(back.Versions.GetSize(), 1);
    EXPECT_EQ(back.Versions.GetAt(0)->OwnerPage, &back);
}

TEST(CQrvSheetPage, LegacyKeywordsAppliedInOrder)
{
    struct Case {
        const char* text;
        int create;
        int dlt;
    } cases[] = {
        {"Dlted(1)", 4, 1},
        {"DltedX(\"G\") Dlted(0)", 4, 0},
        {"Dlted(1) DltedX(\"g\")", 4, 2},
        {"DltedX(\"yes\")", 4, 1},
        {"DltedX(\"\")", 4, 0},
        {"Create(\"Copy\") FromWeb(0)", 3, 0},
        {"FromWeb(1) Create(\"EntAsn\")", 2, 0},
        {"Create(\"copy\")", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CQrvSheetPage page;
        // Starting from 1 shows that Dlted(0) and an empty DltedX really reset the state. Where
        // both keywords appear the later one decides: G then 0 ends at 0, and 1 then g ends at 2.
        page.DltState = 1;
        EXPECT_EQ(ReadFrom(page, c.text), 0);
        EXPECT_EQ(page.Create, c.create);
        // Rows without a deletion keyword keep the 1 set above, so their dlt column is not
        // checked.
        if (std::string(c.text).find("Dlted") != std::string::npos) {
            EXPECT_EQ(page.DltState, c.dlt);
        }
    }
    CQrvSheetPage page;
    ReadFrom(page, "PropVal{ DefID(\"A\") Value(\"1\") } PropVal{ DefID(\"A\") Value(\"2\") }");
    ASSERT_EQ(page.Values.GetCount(), 1);
    EXPECT_STREQ(page.PropValGetAdd("A", FALSE)->Value, "2") << "a later value of one DefID takes the entry";
}

TEST(CQrvSheetPage, PageDBIDSetAndCreateNames)
{
    struct Case {
        const char* id;
        int page;
    } cases[] = {{"4-2-3", 3}, {"4-2-30", 30}, {"4-2-", 0}, {"-7", 0}, {"12", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQrvSheetPage page;
        // The 77 makes a result of 0 mean that the number was reset and not merely left alone.
        // Both "-7" and "12" give 0, so trailing digits alone are not taken as a page number.
        page.Page = 77;
        page.PageDBIDSet(c.id);
        EXPECT_EQ(page.Page, c.page);
        EXPECT_STREQ(page.PageDBID, c.id);
    }
    CQrvSheetPage page;
    // The position in this array is the value of Create, so the order matters: Catalog is 0 and
    // Manual 4.
    const char* names[] = {"Catalog", "Copy", "EntAsn", "Extern", "Manual"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page.CreateParse(names[i]), 1);
        EXPECT_EQ(page.Create, i);
        EXPECT_STREQ(page.CreateName(), names[i]);
    }
    EXPECT_EQ(page.CreateParse("FromWeb"), 0);
    // The 4 is left from the last pass of the loop: an unknown name returns 0 and does not touch
    // Create.
    EXPECT_EQ(page.Create, 4);
    page.Create = 9;
    EXPECT_STREQ(page.CreateName(), "");
}

TEST(CQrvSheetPage, CopyKeepsVersionsAndResetsTheirNumbers)
{
    // The source is on the heap so that it can be deleted before the last checks, which then pass
    // only if the copy owns its versions.
    auto* source = new CQrvSheetPage;
    source->PropValSet(Defn("A"), "1", 0, "", 100, "amy", 4);
    source->Drawings.Add("4-1");
    auto* asn = new CQrvEntityAsn;
    asn->PageSet("4-2-1");
    source->EntityAsns.Add(asn);
    CQrvSheetPage copy;
    // The copy starts with a value and a version of its own, so the assignment has to clear those
    // first. A leftover Z would show in both the record and the history.
    copy.PropValSet(Defn("Z"), "old", 0, "", 1, "x", 0);
    copy = *source;
    ASSERT_EQ(copy.Versions.GetSize(), 1);
    EXPECT_EQ(source->Versions.GetAt(0)->Number, 4);
    EXPECT_EQ(copy.Versions.GetAt(0)->Number, 0);
    // The records match although the version numbers are 4 and 0, because Number is not part of
    // the written text.
    EXPECT_EQ(TextOf(copy), TextOf(*source));
    EXPECT_EQ(copy.Drawings.GetSize(), 1);
    ASSERT_EQ(copy.EntityAsns.GetSize(), 1);
    EXPECT_NE(copy.EntityAsns.GetAt(0), asn);
    delete source;
    EXPECT_EQ(copy.Versions.GetAt(0)->OwnerPage, &copy) << "copied versions belong to the copy";
    EXPECT_EQ(History(copy), "100/amy:A=1");
}

} // namespace
