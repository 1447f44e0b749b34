// CQrvDBaseVrell_test.cpp: the specification-edit database: the create prompt, id allocation
// (also from two processes), files by their case-blind name key, worksheet links, rules by
// scope and their deletion, and rule records of either class.
#include "datastore/CQrvDBaseVrell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datastore/CQrvDBase.h"
#include "testing/ChildProcess.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

// Exercises the store of specification files, worksheet links and edit rules, each test on a
// database in its own temporary folder. A test calls OpenNew first, then fills the database
// through File and Rule, which use the ordinary put calls. Ids and All reduce rule lists to their
// ids, so that a whole result compares in one step, order included. The environment setting is
// built from the folder's path, so dir has to be declared before env and path.
class Vrell : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    vt::testing::UiScript ui;
    std::string path = dir.windows("VrellDBase.vrdb");
    CQrvDBaseVrell db;

    // TearDown runs before the fixture's members are destroyed, so db still exists when the engine
    // closes and its destructor runs after that.
    void TearDown() override { CQrvDBaseEngineClose(); }

    // The answer is queued ahead of Open because the prompt comes up inside that call. This suits
    // only a path that has no file yet.
    void OpenNew()
    {
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(db.Open(path.c_str()));
    }
    void File(const char* id, const char* pathname)
    {
        CQrvSpecFile f;
        f.FileDBID = id;
        f.Pathname = pathname;
        ASSERT_TRUE(db.SpecFilePut(f));
    }
    void Rule(const char* file, const char* text, const char* rule, const char* proj = "", const char* type = "",
              const char* insert = nullptr)
    {
        CQrvSpecRuleDelete del;
        CQrvSpecRuleInsert ins;
        // The cast gives both arms of the conditional the base type, so that r can refer to either
        // object; ins and del have different classes.
        CQrvSpecRule& r = insert ? static_cast<CQrvSpecRule&>(ins) : del;
        ins.Text = insert ? insert : "";
        r.FileDBID = file;
        r.TextID = text;
        r.RuleDBID = rule;
        r.ProjDBID = proj;
        r.ProjType = type;
        // ScopeSet has to follow the two project fields, since the scope depends on them: project
        // "7" gives SPEC_SCOPE_PROJECT and type "Office" gives SPEC_SCOPE_TYPE.
        r.ScopeSet();
        ASSERT_TRUE(db.RulePut(r));
    }
    static std::vector<std::string> Ids(const CQrvSpecRuleArray& rules)
    {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < rules.GetSize(); ++i)
            out.push_back(rules[i]->RuleDBID.str());
        return out;
    }
    // The rules that RulesGet puts into the array belong to the caller, so their ids are copied
    // out before SpecRuleArrayFree releases them.
    std::vector<std::string> All(const char* file, const char* text)
    {
        CQrvSpecRuleArray rules;
        db.RulesGet(CQrvSpecText(file, text), rules);
        std::vector<std::string> out = Ids(rules);
        SpecRuleArrayFree(rules);
        return out;
    }
};

TEST_F(Vrell, AMissingFileIsCreatedOnlyWhenTheUserSaysYes)
{
    // The prompt names the file in the form of dir.file, not by the Windows path that Open was
    // given.
    ui.messageBox("File \"" + dir.file("VrellDBase.vrdb") + "\"\n does not exist.  Do you want to create it?", IDNO);
    EXPECT_FALSE(db.Open(path.c_str()));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.file("VrellDBase.vrdb")));
    CString id;
    EXPECT_FALSE(db.DBIDAlloc(id));

    // The same db object is used again, so a refused Open must leave it fit for another try.
    OpenNew();
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(db.DBIDAlloc(id));
        ids.push_back(id.str());
    }
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), ids);
}

TEST_F(Vrell, TwoProcessesAllocatingAtOnceNeverGetTheSameId)
{
    // The parent keeps db open while the children allocate through objects of their own. Its
    // answer of 201 at the end shows that it reads the shared counter and does not go on from a
    // number it remembered.
    OpenNew();
    const std::string file = path;
    auto body = [file](vt::testing::ChildProcess& self) {
        CQrvDBaseVrell d;
        // A child reports 2 when it cannot open the file and 3 when an allocation fails, so the
        // check on Wait shows which step went wrong.
        if (!d.Open(file.c_str()))
            return 2;
        for (int i = 0; i < 100; ++i) {
            CString id;
            if (!d.DBIDAlloc(id))
                return 3;
            self.Send(id.str());
        }
        return 0;
    };
    vt::testing::ChildProcess a(body), b(body);
    ASSERT_TRUE(a.started() && b.started());
    std::multiset<std::string> got;
    std::string line;
    while (a.ReadLine(line))
        got.insert(line);
    while (b.ReadLine(line))
        got.insert(line);
    EXPECT_EQ(0, a.Wait());
    EXPECT_EQ(0, b.Wait());
    EXPECT_EQ(200u, std::set<std::string>(got.begin(), got.end()).size()) << "no id handed out twice";
    CString id;
    ASSERT_TRUE(db.DBIDAlloc(id));
    EXPECT_EQ("201", id.str());
}

TEST_F(Vrell, FilesShareTheKeyOfTheirNameButMatchByTheirWholePath)
{
    OpenNew();
    // At 45 characters the name is longer than the key's name field of 40. File 4 repeats the
    // first 40 and then ends in "xyz", so the two names differ only past that point.
    const std::string longName(45, 'n');
    File("1", "C:\\a\\Spec.doc");
    File("2", "C:\\b\\SPEC.DOC");
    File("3", ("C:\\c\\" + longName).c_str());
    File("4", ("C:\\d\\" + longName.substr(0, 40) + "xyz").c_str());

    CQrvSpecFile one, two;
    one.Pathname = "C:\\a\\Spec.doc";
    two.Pathname = "C:\\b\\SPEC.DOC";
    CString k1, k2;
    one.Key2PrefixGet(k1);
    two.Key2PrefixGet(k2);
    // The 8 characters of the name in capitals and 32 spaces fill the field of 40, and a dash
    // closes it. The folder has no part in the key.
    EXPECT_EQ("SPEC.DOC" + std::string(32, ' ') + "-", k1.str());
    EXPECT_EQ(k1.str(), k2.str());

    // "C:\e\Spec.doc" shares the key of files 1 and 2 but neither path, and the last case is a
    // name cut to the 40 characters of the field. Both must be refused, so a key match alone is
    // not enough.
    struct Case {
        std::string path;
        bool found;
        const char* id;
    } cases[] = {
        {"c:\\A\\spec.DOC", true, "1"},
        {"C:\\B\\Spec.doc", true, "2"},
        {"C:\\e\\Spec.doc", false, ""},
        {"C:\\c\\" + longName, true, "3"},
        {"C:\\D\\" + longName.substr(0, 40) + "XYZ", true, "4"},
        {"C:\\c\\" + longName.substr(0, 40), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CQrvSpecFile found;
        EXPECT_EQ(c.found, db.SpecFileFindByPath(c.path.c_str(), found) != FALSE);
        // A failed search leaves the id of the passed record empty.
        EXPECT_EQ(c.id, found.FileDBID.str());
    }
}

TEST_F(Vrell, WorksheetLinksListTheirFilesAndSkipMissingOnes)
{
    OpenNew();
    File("1", "C:\\a\\one.doc");
    File("3", "C:\\a\\three.doc");
    CQrvSpecSheet link;
    link.SheetID = "SN7";
    EXPECT_TRUE(link.FileAdd("3"));
    // No file 2 was stored, so this id is a link without a target.
    EXPECT_TRUE(link.FileAdd("2"));
    EXPECT_TRUE(link.FileAdd("1"));
    EXPECT_FALSE(link.FileAdd("2")) << "a listed id is not added twice";
    ASSERT_TRUE(db.SpecSheetPut(link));

    CQrvSpecFileArray files;
    // The files come in the order in which the ids were added, 3 before 1, and the missing file 2
    // takes no place in the array.
    EXPECT_EQ(2, db.SheetSpecFilesGet("SN7", files));
    EXPECT_EQ("3", files[0]->FileDBID.str());
    EXPECT_EQ("1", files[1]->FileDBID.str());
    // A sheet without a link also empties the array left by the call above, so an array can be
    // passed again as it is.
    EXPECT_EQ(0, db.SheetSpecFilesGet("SN8", files));
    EXPECT_EQ(0, files.GetSize());

    CQrvSpecSheet back;
    ASSERT_TRUE(db.SpecSheetGet("SN7", back));
    // The link still holds all three ids: listing the files skips the missing one but does not
    // remove it from the record.
    EXPECT_EQ(3, back.Files.GetSize());
    EXPECT_TRUE(back.FileRemove("2"));
    EXPECT_FALSE(back.FileRemove("2"));
    // With "2" gone the list is "3", "1", so the zero-based position of "1" is 1.
    EXPECT_EQ(1, back.FileFind("1"));
}

TEST_F(Vrell, RulesComeProjectFirstThenTypeThenGeneral)
{
    OpenNew();
    Rule("1", "T", "10");                 // general
    Rule("1", "T", "11", "", "Office");   // type Office
    Rule("1", "T", "12", "7");            // project 7
    Rule("1", "T", "13", "", "School");   // type School
    Rule("1", "T", "14", "8");            // project 8
    Rule("1", "T", "15", "", "", "New text");
    Rule("1", "U", "16");                 // another text

    // For Office and project 7 the answer is 12 for the project, 11 for the type, then the general
    // rules 10 and 15; rules 13 and 14 belong to others. An empty type or project selects no rule
    // of that scope, it does not stand for all of them.
    struct Case {
        const char* type;
        const char* proj;
        std::vector<std::string> ids;
    } cases[] = {
        {"Office", "7", {"12", "11", "10", "15"}},
        {"", "", {"10", "15"}},
        {"School", "", {"13", "10", "15"}},
        {"", "8", {"14", "10", "15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.proj);
        CQrvSpecRuleArray rules;
        EXPECT_EQ(static_cast<int>(c.ids.size()), db.RulesCollect(CQrvSpecText("1", "T"), rules, c.type, c.proj));
        EXPECT_EQ(c.ids, Ids(rules));
        SpecRuleArrayFree(rules);
    }
    // RulesGet filters by text alone: the rules of both projects come first, then those of both
    // types, then the general ones.
    EXPECT_EQ((std::vector<std::string>{"12", "14", "11", "13", "10", "15"}), All("1", "T"));

    CQrvSpecRuleArray rules;
    db.RulesGet(CQrvSpecText("1", "T"), rules);
    // The positions used here follow the list just checked: 5 is rule 15, the only insert, 0 is
    // project rule 12 and 2 is type rule 11.
    auto* insert = dynamic_cast<CQrvSpecRuleInsert*>(rules[5]);
    ASSERT_NE(nullptr, insert);
    EXPECT_EQ("New text", insert->Text.str());
    EXPECT_EQ(SPEC_SCOPE_PROJECT, rules[0]->scope);
    EXPECT_EQ(SPEC_SCOPE_TYPE, rules[2]->scope);
    CQrvSpecText target("1", "T");
    EXPECT_EQ(1, rules[5]->Apply(target, TRUE));
    EXPECT_EQ(1, rules[4]->Apply(target, FALSE));
    SpecRuleArrayFree(rules);
}

TEST_F(Vrell, RuleDeletionsTakeOnlyWhatTheyName)
{
    OpenNew();
    auto seed = [&] {
        Rule("1", "T", "10");
        Rule("1", "T", "11", "", "Office");
        Rule("1", "T", "12", "7");
        Rule("1", "T", "13", "", "School");
        Rule("1", "U", "16");
        Rule("12", "T", "17");
    };
    seed();
    // This takes rules 10, 11 and 12, the general, Office and project 7 ones. Rule 13 stays
    // because its type is School.
    EXPECT_TRUE(db.RulesDelete(CQrvSpecText("1", "T"), "Office", "7"));
    EXPECT_EQ((std::vector<std::string>{"13"}), All("1", "T"));
    EXPECT_FALSE(db.RulesDelete(CQrvSpecText("1", "T"), "", "")) << "no general rule left, no type given";
    EXPECT_EQ((std::vector<std::string>{"13"}), All("1", "T"));

    // Deleting by the text alone takes rules of every scope, so 13 goes too, while text U of the
    // same file keeps rule 16.
    EXPECT_TRUE(db.RulesDeleteByRule(CQrvSpecText("1", "T")));
    EXPECT_TRUE(All("1", "T").empty());
    EXPECT_EQ((std::vector<std::string>{"16"}), All("1", "U"));

    // Rules 16 and 17 are still stored, so this second seeding also shows that putting an existing
    // rule succeeds.
    seed();
    // The first key is the project id, a dash and the rule id, so "7-" finds rule 12 under "7-12".
    // The dash keeps a project such as 70 out of the match.
    EXPECT_TRUE(db.RulesDeleteByKey1("7-"));
    EXPECT_EQ((std::vector<std::string>{"11", "13", "10"}), All("1", "T"));

    File("1", "C:\\a\\one.doc");
    File("12", "C:\\a\\twelve.doc");
    // Deleting the file takes its rules under both texts with it. File 12 begins with the same
    // digit and must keep its own.
    EXPECT_EQ(1, db.SpecFileDelete("1"));
    CQrvSpecFile gone;
    EXPECT_FALSE(db.SpecFileGet("1", gone));
    EXPECT_TRUE(All("1", "T").empty());
    EXPECT_TRUE(All("1", "U").empty());
    EXPECT_EQ((std::vector<std::string>{"17"}), All("12", "T")) << "file 12's rules stay";
    EXPECT_FALSE(db.RulesDeleteByText("1"));
}

TEST(CQrvSpecRule, TheFirstItemPicksTheClass)
{
    // The class name is matched without regard to case and comes back in its standard form,
    // "insert" as "Insert". An unknown class, a ClassID that is not the first item, or an empty
    // text gives no rule.
    struct Case {
        const char* payload;
        const char* classId; // nullptr: no rule
    } cases[] = {
        {"ClassID(\"Delete\") FileDBID(\"1\") TextID(\"T\") RuleDBID(\"5\")", "Delete"},
        {"ClassID(\"insert\") FileDBID(\"1\") Text(\"x\")", "Insert"},
        {"ClassID(\"Move\") FileDBID(\"1\")", nullptr},
        {"FileDBID(\"1\") ClassID(\"Delete\")", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        // SpecRuleFromText returns an object that the caller has to free, hence the unique_ptr.
        std::unique_ptr<CQrvSpecRule> rule(SpecRuleFromText(c.payload));
        if (!c.classId) {
            EXPECT_EQ(nullptr, rule);
            continue;
        }
        ASSERT_NE(nullptr, rule);
        EXPECT_EQ(c.classId, rule->ClassID.str());
        EXPECT_EQ("1", rule->FileDBID.str());
    }
    CQrvSpecRuleInsert a;
    a.FileDBID = "1";
    a.TextID = "T";
    a.ProjType = "Office";
    a.RuleDBID = "9";
    a.Text = "Hello there";
    CString text;
    a.WriteText(text);
    // Empty fields are written as well, and ClassID leads because SpecRuleFromText accepts it only
    // in first place.
    EXPECT_EQ("ClassID(\"Insert\") FileDBID(\"1\") ProjDBID(\"\") ProjType(\"Office\") RuleDBID(\"9\") TextID(\"T\") "
              "Text(\"Hello there\") ",
              text.str());
    CQrvSpecRuleInsert b;
    b.Assign(a);
    EXPECT_EQ("Hello there", b.Text.str());
    // Nothing here calls ScopeSet, yet b has the type scope that follows from its ProjType
    // "Office".
    EXPECT_EQ(SPEC_SCOPE_TYPE, b.scope);
    CString k1, k2;
    b.Key1Get(k1);
    b.Key2Get(k2);
    // The rule has no project, so the first key starts with the dash and the second has two dashes
    // in a row. The type "Office" appears in neither.
    EXPECT_EQ("-9", k1.str());
    EXPECT_EQ("1-T--9", k2.str());
}

} // namespace
