// CQrvDBaseProjSheets_test.cpp: worksheets, pages and entity assignments in the project
// database: finding a worksheet by its id, page ids, GUIDs given once, page loads with their
// own assignments only, loaded pages in name order, each from its own text, duplicate
// assignments, the assignment filters and moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "foundation/CRStrmIn.h"

namespace {

// Fixture for the tests below: SetUp opens a new database, the helpers store worksheets, pages and
// assignments in it through db, and Texts and Find turn assignments into strings that can be
// compared as whole lists. Comparing lists checks the order as well as the contents.
class ProjSheets : public vt::testing::ProjDBaseFixture {
protected:
    CQrvDBaseProj* db = nullptr;
    void SetUp() override
    {
        // The override hides the base SetUp, so it has to be called by hand, and before OpenNew,
        // which relies on the base fixture.
        ProjDBaseFixture::SetUp();
        db = OpenNew();
    }

    // Stores a worksheet and returns the object that was stored, so a test can go on changing it.
    // pageLast is the last page number already given out: with 4, the next page is number 5.
    CQrvSheet& Sheet(const char* dbid, const char* sheetId, int pageLast = 0)
    {
        sheets.emplace_back(std::make_unique<CQrvSheet>());
        CQrvSheet& s = *sheets.back();
        s.SheetDBID = dbid;
        s.SheetID = sheetId;
        s.PageLast = pageLast;
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so cannot
        // stand in a function that returns a reference.
        EXPECT_TRUE(db->SheetPut(&s));
        return s;
    }
    // Stores a page directly, without asking the worksheet for a number. A failed ASSERT leaves
    // just this helper; the calling test runs on.
    void Page(const char* pageId, int origin = QRV_PAGE_MANUAL, const char* guid = "")
    {
        CQrvSheetPage p;
        p.PageDBIDSet(pageId);
        p.Create = origin;
        p.PageGUID = guid;
        ASSERT_TRUE(db->PagePut(&p));
    }
    // Stores one assignment. The mapping id may be left out, since drawing, entity and page are
    // what identify an assignment.
    void Asn(const char* dwg, const char* ent, const char* page, const char* map = "")
    {
        CQrvEntityAsn a;
        a.DwgDBID = dwg;
        a.EntInstID = ent;
        a.EntMapID = map;
        a.PageSet(page);
        ASSERT_TRUE(db->EntityAsnPut(&a));
    }
    // "dwg/ent@page" of each assignment, in order.
    static std::vector<std::string> Texts(const CQrvEntityAsnArray& list)
    {
        // The mapping id is not part of the text, so two assignments that differ in nothing else
        // look the same here; a test that cares about it must read EntMapID itself.
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            out.push_back(list[i]->DwgDBID.str() + "/" + list[i]->EntInstID.str() + "@" + list[i]->PageDBID.str());
        return out;
    }
    // Returns the matches as text. The strings are copies, so the found assignments can be freed
    // before returning and the caller has nothing to release.
    std::vector<std::string> Find(const char* dwg, const char* ent, const char* page)
    {
        CQrvEntityAsnArray found;
        db->EntityAsnFind(dwg, ent, page, found);
        std::vector<std::string> out = Texts(found);
        EntityAsnArrayFree(found);
        return out;
    }

    // Owns the worksheets made by Sheet. They are held by pointer because Sheet returns
    // references: when the vector grows it moves the pointers, while the worksheets stay where
    // they are.
    std::vector<std::unique_ptr<CQrvSheet>> sheets;
};

TEST_F(ProjSheets, AWorksheetIsFoundByItsExactId)
{
    Sheet("7-2", "D10");
    // These lookups run while D10 is the one worksheet stored, so a match by prefix would show: D1
    // must not find D10, and project 70 must not find a worksheet of project 7.
    struct Case {
        const char* proj;
        const char* sheetId;
        const char* expected; // SheetDBID, or "" for none
    } before[] = {{"7", "D1", ""}, {"7", "D10", "7-2"}, {"70", "D10", ""}};
    for (const Case& c : before) {
        SCOPED_TRACE(std::string(c.proj) + " " + c.sheetId);
        // The caller owns the worksheet SheetGet returns; null means that none matched.
        std::unique_ptr<CQrvSheet> s(db->SheetGet(c.proj, c.sheetId));
        EXPECT_EQ(c.expected, s ? s->SheetDBID.str() : "");
    }
    Sheet("7-3", "D1");
    std::unique_ptr<CQrvSheet> d1(db->SheetGet("7", "D1"));
    ASSERT_NE(nullptr, d1);
    EXPECT_EQ("7-3", d1->SheetDBID.str());

    CQrvSheetArray list;
    list.Add(new CQrvSheet); // emptied first
    // Project 70 begins with the same digit as project 7, and its worksheet also has the id D1,
    // yet it must stay out of the list of project 7.
    Sheet("70-1", "D1");
    db->SheetListGet("7", list);
    ASSERT_EQ(2, list.GetSize());
    EXPECT_EQ("7-2", list[0]->SheetDBID.str());
    EXPECT_EQ("7-3", list[1]->SheetDBID.str());
    SheetArrayFree(list);
}

// PageDBIDNew joins the worksheet's database id and the next number: with PageLast at 4, worksheet
// 7-2 gives 7-2-5 and then 7-2-6.
TEST_F(ProjSheets, PageIdsFollowOneAnotherAndTheWorksheetRemembers)
{
    Sheet("7-2", "D1", 4);
    CString a, b;
    ASSERT_TRUE(db->PageDBIDNew("7", "D1", a));
    ASSERT_TRUE(db->PageDBIDNew("7", "D1", b));
    EXPECT_EQ("7-2-5", a.str());
    EXPECT_EQ("7-2-6", b.str());
    // Read back from the database, because the test's own object is not passed to PageDBIDNew and
    // says nothing about what was stored.
    std::unique_ptr<CQrvSheet> stored(db->SheetGet("7", "D1"));
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(6, stored->PageLast);
    EXPECT_TRUE(stored->SpecDirty);

    // For a worksheet that does not exist the call fails and leaves the output string as it was,
    // so a caller must look at the result and not at the string.
    CString none = "unchanged";
    EXPECT_FALSE(db->PageDBIDNew("7", "D2", none));
    EXPECT_EQ("unchanged", none.str());
}

// A copy of a record read before numbers were handed out never takes the counter back when it
// is written, and a number whose id a record already holds is never handed out.
TEST_F(ProjSheets, CountersNeverGoBackAndSkipNumbersInUse)
{
    CQrvSheet& copy = Sheet("7-2", "D1", 4);
    int first = 0;
    CQrvSheet other;
    // Both objects start with the count 4. The two numbers taken through other are 5 and 6, which
    // leaves copy two behind the database.
    other = copy;
    ASSERT_TRUE(db->SheetPageNumbersAlloc(&other, 2, first)); // another program numbers pages
    EXPECT_EQ(5, first);
    // Writing the copy that still says 4 must keep the stored 6. The higher count is also put back
    // into the object, so its next write is up to date.
    ASSERT_TRUE(db->SheetPut(&copy));
    EXPECT_EQ(6, copy.PageLast) << "the copy learns the stored count";
    Page("7-2-7");
    Page("7-2-9");
    // The run must be free as a whole: 7-8 fails on 7, 8-9 and 9-10 fail on 9, so 10-11 is taken
    // and the next single number is 12.
    ASSERT_TRUE(db->SheetPageNumbersAlloc(&copy, 2, first));
    EXPECT_EQ(10, first) << "7 and 9 are held: the first free run of two is 10, 11";
    CString next;
    ASSERT_TRUE(db->PageDBIDNew("7", "D1", next));
    EXPECT_EQ("7-2-12", next.str());

    // The same rules for a project's sub ids. Worksheets and drawings share one series, so a
    // number held by either kind is skipped.
    CQrvProjInfo proj;
    proj.ProjDBID = "7";
    ASSERT_TRUE(db->ProjPut(&proj));
    // Copied before numbers are given out, to be written back later as an outdated record.
    CQrvProjInfo stale = proj;
    ASSERT_TRUE(db->ProjSubIDsAlloc("7", 1, first));
    EXPECT_EQ(1, first);
    ASSERT_TRUE(db->ProjSubIDsAlloc("7", 1, first));
    EXPECT_EQ(3, first) << "7-2 is a worksheet's id";
    CQrvDwgInfo dwg;
    dwg.DwgDBID = "7-4";
    ASSERT_TRUE(db->DwgPut(&dwg));
    ASSERT_TRUE(db->ProjPut(&stale));
    EXPECT_EQ(3, stale.LastSubID);
    // The count stands at 3. The run 4-5 fails on drawing 7-4, so 5-6 is taken and the stored
    // project ends at 6.
    ASSERT_TRUE(db->ProjSubIDsAlloc("7", 2, first));
    EXPECT_EQ(5, first) << "7-4 is a drawing's id";
    CQrvProjInfo stored;
    ASSERT_TRUE(db->ProjGet("7", &stored));
    EXPECT_EQ(6, stored.LastSubID);
    EXPECT_FALSE(db->ProjSubIDsAlloc("8", 1, first)) << "no such project";
}

// A page stored without a GUID gets one when its worksheet is loaded, and that GUID has to be
// stored: a second load, and the page iterator, must see the same value. A GUID already present is
// left alone.
TEST_F(ProjSheets, LoadedPagesGetAGuidOnceAndKeepIt)
{
    CQrvSheet& sheet = Sheet("7-2", "D1");
    Page("7-2-1");
    Page("7-2-2", QRV_PAGE_MANUAL, "11111111-2222-3333-4444-555555555555");
    Page("7-2-10");
    Page("7-20-1");
    // The GUIDs of the first load, in load order, for comparing with the second load index by
    // index.
    std::vector<std::string> first;
    {
        CQrvSheet loaded;
        loaded.SheetDBID = sheet.SheetDBID;
        loaded.SheetID = sheet.SheetID;
        db->SheetPagesLoad(&loaded);
        ASSERT_EQ(3, loaded.PageCount()) << "page 7-20-1 is another worksheet's";
        for (int i = 0; i < loaded.PageCount(); ++i) {
            EXPECT_EQ(36, loaded.PageAt(i)->PageGUID.GetLength());
            EXPECT_EQ(&loaded, loaded.PageAt(i)->Sheet);
            first.push_back(loaded.PageAt(i)->PageGUID.str());
        }
        // PageFind takes the page number, whereas PageAt takes the position in the worksheet.
        EXPECT_EQ("11111111-2222-3333-4444-555555555555", loaded.PageFind(2)->PageGUID.str());
    }
    // A separate object, so the GUIDs can come from nowhere but the database. SheetDBID is enough
    // to find the pages.
    CQrvSheet again;
    again.SheetDBID = sheet.SheetDBID;
    db->SheetPagesLoad(&again);
    ASSERT_EQ(3, again.PageCount());
    for (int i = 0; i < again.PageCount(); ++i)
        EXPECT_EQ(first[static_cast<size_t>(i)], again.PageAt(i)->PageGUID.str());

    // The page iterator hands out the same pages one by one and ends with a null cursor.
    CQrvDCursor* cursor = nullptr;
    std::vector<std::string> walked;
    // The cursor starts null and is kept by the caller between calls. Each page belongs to the
    // caller, so its text is copied before it is deleted.
    while (CQrvSheetPage* p = db->SheetPageNext("7-2", cursor)) {
        walked.push_back(p->PageDBID.str() + " " + p->PageGUID.str());
        delete p;
        EXPECT_NE(nullptr, cursor);
    }
    EXPECT_EQ(nullptr, cursor);
    // The iterator goes in key order, where keys compare as text: 7-2-10 comes before 7-2-2. The
    // loaded worksheet is ordered differently, which is why page 10's GUID is looked up by number
    // and not by index.
    EXPECT_EQ((std::vector<std::string>{"7-2-1 " + first[0], "7-2-10 " + again.PageFind(10)->PageGUID.str(),
                                        "7-2-2 11111111-2222-3333-4444-555555555555"}),
              walked);
}

TEST_F(ProjSheets, APageLoadsOnlyItsOwnAssignments)
{
    // Twelve pages give 7-2-10, 7-2-11 and 7-2-12, which all begin with 7-2-1. Loading page 1 by a
    // bare prefix would bring in their entities too.
    for (int n = 1; n <= 12; ++n) {
        const std::string number = std::to_string(n);
        const std::string id = "7-2-" + number, entity = "E" + number;
        Asn("7-1", entity.c_str(), id.c_str());
    }
    Asn("7-4", "F1", "7-2-1");
    // The page is not stored; its id is all the load needs. Drawings is filled from the
    // assignments found, so it lists 7-1 and 7-4.
    CQrvSheetPage page;
    page.PageDBIDSet("7-2-1");
    db->PageEntityAsnLoad(&page);
    EXPECT_EQ((std::vector<std::string>{"7-1/E1@7-2-1", "7-4/F1@7-2-1"}), Texts(page.EntityAsns));
    ASSERT_EQ(2, page.Drawings.GetSize());
    EXPECT_EQ("7-1", page.Drawings[0].str());
    EXPECT_EQ("7-4", page.Drawings[1].str());
}

TEST_F(ProjSheets, LoadingAWorksheetGivesEachPageExactlyItsOwnAssignments)
{
    CQrvSheet& sheet = Sheet("7-2", "D1");
    for (const char* id : {"7-2-1", "7-2-2", "7-2-10", "7-2-11", "7-20-1"})
        Page(id);
    // Neighbouring ids share prefixes (7-2-1, 7-2-10, 7-2-11; 7-2 and 7-20): none may leak.
    Asn("7-1", "E1", "7-2-1");
    Asn("7-4", "F1", "7-2-1");
    Asn("7-1", "E2", "7-2-10");
    Asn("7-1", "E2", "7-2-10");   // stored twice, kept and loaded once
    Asn("7-1", "E3", "7-2-11");
    Asn("7-1", "E4", "7-20-1");
    CQrvSheet loaded;
    loaded.SheetDBID = sheet.SheetDBID;
    db->SheetPagesLoad(&loaded);
    ASSERT_EQ(4, loaded.PageCount());
    // Read in key order (1, 10, 11, 2), kept in name order ("01", "02", "10", "11").
    std::vector<std::string> order;
    for (int i = 0; i < loaded.PageCount(); ++i)
        order.push_back(loaded.PageAt(i)->PageDBID.str());
    EXPECT_EQ((std::vector<std::string>{"7-2-1", "7-2-2", "7-2-10", "7-2-11"}), order);
    struct Case {
        int page;
        std::vector<std::string> asns;
    } cases[] = {
        {1, {"7-1/E1@7-2-1", "7-4/F1@7-2-1"}},
        {2, {}},
        {10, {"7-1/E2@7-2-10"}},
        {11, {"7-1/E3@7-2-11"}},
    };
    // Checked against the table, then against a page loaded alone, so that loading a whole
    // worksheet and loading a single page cannot drift apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CQrvSheetPage* page = loaded.PageFind(c.page);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(c.asns, Texts(page->EntityAsns));
        // The same as the page's own load.
        CQrvSheetPage alone;
        alone.PageDBIDSet(page->PageDBID);
        db->PageEntityAsnLoad(&alone);
        EXPECT_EQ(Texts(alone.EntityAsns), Texts(page->EntityAsns));
        EXPECT_EQ(alone.Drawings.GetSize(), page->Drawings.GetSize());
    }
}

// A worksheet whose naming definition is "mark".
void NamingDefnAdd(CQrvSheet& sheet)
{
    // The definition is handed to the worksheet and not deleted here.
    auto* mark = new CQrvPropDefn;
    mark->DefID = "mark";
    mark->Mutability = QRV_MU_REQD;
    mark->DataType = QRV_DT_STRING;
    sheet.PropDefnAdd(mark);
}

// A page with its naming value (none for an empty name), flagged as an issue when asked.
CQrvSheetPage* NamedPage(const std::string& id, const char* name, bool issue)
{
    auto* page = new CQrvSheetPage;
    page->PageDBIDSet(id.c_str());
    // With a GUID in place, loading the page has none to add.
    page->PageGUID = ("guid-" + id).c_str();
    if (*name) {
        CQrvPropVal* v = page->PropValGetAdd("mark", TRUE);
        v->Value = name;
        v->IssueFlag = issue ? TRUE : FALSE;
    }
    return page;
}

// The ids in the worksheet's own order, so comparing two results checks both which pages are there
// and where they stand.
std::vector<std::string> PageIds(const CQrvSheet& sheet)
{
    std::vector<std::string> ids;
    for (int i = 0; i < sheet.PageCount(); ++i)
        ids.push_back(sheet.PageAt(i)->PageDBID.str());
    return ids;
}

// A loaded worksheet holds its pages as adding them one by one in the order read puts them
// (name order, pages of one name the last read first), also when it held a page before.
TEST_F(ProjSheets, LoadedPagesStandWhereAddingThemOneByOnePutsThem)
{
    // Each case builds two worksheets: expected by PageAdd, page by page, and loaded by
    // SheetPagesLoad from the database. By the rule above, the names B, A, B, A, B must give pages
    // 4, 2, 5, 3, 1: the A pages before the B pages, the later page first within a name.
    struct Case {
        const char* label;
        std::vector<const char*> names;  // of pages 1, 2, ... in key order
        const char* held;                // name of a page held before loading, or null
    } cases[] = {
        {"distinct names", {"B", "A", "C"}, nullptr},
        {"equal names", {"B", "A", "B", "A", "B"}, nullptr},
        {"without a naming value", {"", "A", "", "01"}, nullptr},
        {"into a worksheet holding a page", {"B", "A", "B"}, "B"},
    };
    // Every case has a worksheet id of its own (7-10, 7-11 and so on), so pages stored by an
    // earlier case are not loaded by a later one.
    int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string sheetId = "7-" + std::to_string(n++);
        CQrvSheet loaded, expected;
        for (CQrvSheet* s : {&loaded, &expected}) {
            s->SheetDBID = sheetId.c_str();
            NamingDefnAdd(*s);
            // The held page goes into both worksheets but not into the database, so the load has
            // to fit the stored pages around it and keep it.
            if (c.held)
                s->PageAdd(NamedPage("held", c.held, true));
        }
        // A case has at most five pages, so key order is number order. With ten, the key ending in
        // -10 would be read before -2, and expected would have to be built in that order.
        for (size_t i = 0; i < c.names.size(); ++i) {
            // Pages 1, 3 and 5 carry an issue, which gives the issue totals something to count.
            // The page is stored first and then released to expected, which takes it over; if
            // storing fails, the unique_ptr still frees it.
            std::unique_ptr<CQrvSheetPage> page(NamedPage(sheetId + "-" + std::to_string(i + 1), c.names[i], i % 2 == 0));
            ASSERT_TRUE(db->PagePut(page.get()));
            expected.PageAdd(page.release());
        }
        db->SheetPagesLoad(&loaded);
        EXPECT_EQ(PageIds(expected), PageIds(loaded));
        EXPECT_EQ(expected.IssueTotalGet(), loaded.IssueTotalGet());
        for (int i = 0; i < loaded.PageCount(); ++i)
            EXPECT_EQ(&loaded, loaded.PageAt(i)->Sheet);
    }
}

// Pages are read one after the other by one reader: each page holds what its own text says,
// whatever the text before it left unfinished or broken.
TEST_F(ProjSheets, EachLoadedPageHoldsOnlyItsOwnText)
{
    CQrvSheet& sheet = Sheet("7-2", "D1");
    // Text 1 leaves a brace open and text 3 a quote, and text 4 has stray closing brackets. Texts
    // 2 and 5 are well formed and would show anything a shared reader carried over from the text
    // before them.
    const std::pair<const char*, const char*> texts[] = {
        {"7-2-1", "PageGUID(\"g1\") PageDBID(\"7-2-1\") Page(1) PropVal{DefID(\"w\") Value(\"one\")"},
        {"7-2-2", "PageGUID(\"g2\") PageDBID(\"7-2-2\") Page(2)"},
        {"7-2-3", "PageGUID(\"g3\") PageDBID(\"7-2-3\") Page(3) ChgUser(\"unfinished"},
        {"7-2-4", "PageGUID(\"g4\") ))) PageDBID(\"7-2-4\") Page(4) PropVal{DefID(\"x\") Value(\"four\")}"},
        {"7-2-5", "PageGUID(\"g5\") PageDBID(\"7-2-5\") Page(5) PropVal{DefID(\"h\") Value(\"five\")}"},
    };
    // The expected worksheet: each text read by a reader of its own, added in key order.
    CQrvSheet expected;
    for (const auto& [key, text] : texts) {
        ASSERT_TRUE(db->PagePutText(key, text)) << text;
        // A new reader for each text has no earlier state, so these pages show what each text
        // means by itself.
        CRStrmStrIn in(text);
        auto* page = new CQrvSheetPage;
        page->Read(in);
        expected.PageAdd(page);
    }
    CQrvSheet loaded;
    loaded.SheetDBID = sheet.SheetDBID;
    db->SheetPagesLoad(&loaded);
    ASSERT_EQ(expected.PageCount(), loaded.PageCount());
    for (int i = 0; i < loaded.PageCount(); ++i) {
        const CQrvSheetPage* want = expected.PageAt(i);
        const CQrvSheetPage* page = loaded.PageAt(i);
        SCOPED_TRACE(want->PageGUID.str());
        EXPECT_EQ(want->PageGUID.str(), page->PageGUID.str());
        EXPECT_EQ(want->PageDBID.str(), page->PageDBID.str());
        EXPECT_EQ(want->Page, page->Page);
        EXPECT_EQ(want->ChgUser.str(), page->ChgUser.str());
        // The loop below looks up just the wanted values. Equal counts are what rule out an extra
        // value in the loaded page.
        ASSERT_EQ(want->Values.GetCount(), page->Values.GetCount());
        // The start position is null for an empty map, and GetNextAssoc sets it to null after the
        // last entry, so a page without values skips the loop.
        POSITION pos = want->Values.GetStartPosition();
        while (pos) {
            CString defId;
            CQrvPropVal* value = nullptr;
            want->Values.GetNextAssoc(pos, defId, value);
            CQrvPropVal* loadedValue = nullptr;
            ASSERT_TRUE(page->Values.Lookup(defId, loadedValue)) << defId.str();
            EXPECT_EQ(value->Value.str(), loadedValue->Value.str());
        }
    }
    ASSERT_NE(nullptr, loaded.PageFind(2));
    EXPECT_EQ(0, loaded.PageFind(2)->Values.GetCount()) << "nothing of page 1's unfinished value";
    EXPECT_EQ("", loaded.PageFind(2)->ChgUser.str());
    // Every page had its GUID: nothing was written back.
    for (const auto& [key, text] : texts) {
        CString payload;
        // Reads the record's raw text and not a parsed page, so that any rewriting by the load
        // would show as a changed string.
        ASSERT_TRUE(db->TblGet(CQrvDBaseProj::TBL_PAGE)->Read(key, &payload, 0, FALSE));
        EXPECT_EQ(text, payload.str());
    }
}

// The assignments of a worksheet's pages, whatever else the file holds.
TEST_F(ProjSheets, LoadedPagesTakeTheirAssignmentsAndNoOthers)
{
    // The second case surrounds page 7-3-1 with near misses: a longer worksheet number, another
    // worksheet, the bare worksheet id and page 7-3-10. In the third, the page under key 7-5-2
    // calls itself 9-1-2, and the id in the text decides: it takes E, while G, assigned to 7-5-2,
    // goes to no page.
    struct Case {
        const char* label;
        const char* sheetDBID;
        std::vector<std::pair<const char*, const char*>> pages;  // key, page id stored in the text
        std::vector<std::pair<const char*, const char*>> asns;   // entity, page id
        std::vector<std::string> expected;                       // each page's entities, in load order
    } cases[] = {
        {"pages and no assignments", "7-2", {{"7-2-1", "7-2-1"}, {"7-2-2", "7-2-2"}}, {}, {"", ""}},
        {"only other worksheets' assignments", "7-3", {{"7-3-1", "7-3-1"}},
         {{"A", "7-30-1"}, {"B", "7-4-1"}, {"C", "7-3"}, {"D", "7-3-10"}}, {""}},
        {"a page stored with another id", "7-5", {{"7-5-1", "7-5-1"}, {"7-5-2", "9-1-2"}},
         {{"E", "9-1-2"}, {"F", "7-5-1"}, {"G", "7-5-2"}, {"H", "7-5-1"}}, {"FH", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& [key, id] : c.pages) {
            // Written as text because key and stored id must be able to differ. The page number is
            // what follows the last dash of the key: 7-5-2 gives 2.
            std::string text = std::string("PageDBID(\"") + id + "\") PageGUID(\"g-" + key + "\") Page(" +
                               std::string(key).substr(std::string(key).rfind('-') + 1) + ")";
            ASSERT_TRUE(db->PagePutText(key, text.c_str()));
        }
        for (const auto& [entity, page] : c.asns)
            Asn("7-1", entity, page);
        CQrvSheet loaded;
        loaded.SheetDBID = c.sheetDBID;
        db->SheetPagesLoad(&loaded);
        std::vector<std::string> got;
        for (int i = 0; i < loaded.PageCount(); ++i) {
            // Entity ids here are single letters, so they can be run together without a separator:
            // F and H on one page become FH.
            std::string entities;
            for (INT_PTR a = 0; a < loaded.PageAt(i)->EntityAsns.GetSize(); ++a)
                entities += loaded.PageAt(i)->EntityAsns[a]->EntInstID.str();
            got.push_back(entities);
        }
        EXPECT_EQ(c.expected, got);
    }
}

// An entity and page have one assignment, however often it is stored (a copy of a posted door,
// an undo, a post run again): storing it again replaces it (the mapping id does not identify
// it), and one delete takes it away.
TEST_F(ProjSheets, AnAssignmentIsStoredOncePerEntityAndPage)
{
    // The three stores for 1A on page 7-2-1 leave one record. Entity 1A0, whose id begins with 1A,
    // and 1A on page 7-2-3 are separate assignments and must outlast the delete.
    Asn("7-1", "1A", "7-2-1", "door");
    Asn("7-1", "1A", "7-2-1", "door");
    Asn("7-1", "1A", "7-2-1", "window");
    Asn("7-1", "1A0", "7-2-1");
    Asn("7-1", "1A", "7-2-3");
    // No mapping id is set, although the stored record says window: the delete goes by drawing,
    // entity and page.
    CQrvEntityAsn gone;
    gone.DwgDBID = "7-1";
    gone.EntInstID = "1A";
    gone.PageSet("7-2-1");
    CQrvEntityAsnArray stored;
    db->EntityAsnFind("7-1", "1A", "7-2-1", stored);
    ASSERT_EQ(1, stored.GetSize());
    EXPECT_EQ("window", stored[0]->EntMapID.str()) << "the one stored last";
    EntityAsnArrayFree(stored);
    EXPECT_TRUE(db->EntityAsnDelete(&gone));
    EXPECT_FALSE(db->EntityAsnDelete(&gone));
    EXPECT_EQ((std::vector<std::string>{"7-1/1A0@7-2-1", "7-1/1A@7-2-3"}), Find("7-1", "", ""));
    // 1A still counts as assigned through page 7-2-3. The id 1 is merely the start of 1A and must
    // not match.
    EXPECT_TRUE(db->EntityAsnExists("7-1", "1A"));
    EXPECT_FALSE(db->EntityAsnExists("7-1", "1"));
}

TEST_F(ProjSheets, FindingAssignmentsFiltersByDrawingEntityAndPage)
{
    // Each kind of id has a neighbour that begins the same way: pages 7-2-1 and 7-2-10, drawings
    // 7-1 and 7-10, entities A and AB. A filter that compared prefixes would return too much.
    Asn("7-1", "A", "7-2-1");
    Asn("7-1", "A", "7-2-10");
    Asn("7-1", "B", "7-2-1");
    Asn("7-10", "A", "7-2-1");
    Asn("7-1", "AB", "7-2-1");
    struct Case {
        const char* dwg;
        const char* ent;
        const char* page;
        std::vector<std::string> expected;
    } cases[] = {
        {"7-1", "A", "", {"7-1/A@7-2-1", "7-1/A@7-2-10"}},
        {"7-1", "A", "7-2-1", {"7-1/A@7-2-1"}},
        {"7-1", "", "7-2-1", {"7-1/A@7-2-1", "7-1/B@7-2-1", "7-1/AB@7-2-1"}},
        {"7-1", "", "", {"7-1/A@7-2-1", "7-1/B@7-2-1", "7-1/AB@7-2-1", "7-1/A@7-2-10"}},
        {"7-10", "", "", {"7-10/A@7-2-1"}},
        {"7-2", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dwg) + "|" + c.ent + "|" + c.page);
        EXPECT_EQ(c.expected, Find(c.dwg, c.ent, c.page));
    }
    CQrvEntityAsnArray all;
    // This list is ordered by entity and then page, so AB stands before B and both pages of A come
    // first. EntityAsnFind for the whole drawing goes page by page instead; callers must not
    // expect the two to agree in order.
    db->EntityAsnListGet("7-1", all);
    EXPECT_EQ((std::vector<std::string>{"7-1/A@7-2-1", "7-1/A@7-2-10", "7-1/AB@7-2-1", "7-1/B@7-2-1"}), Texts(all));
    EntityAsnArrayFree(all);
}

TEST_F(ProjSheets, MovingAssignmentsTakesOnlyTheDrawingsOwn)
{
    Asn("7-1", "A", "7-2-1");
    Asn("7-1", "B", "7-2-1");
    Asn("7-1", "C", "7-2-10");
    Asn("7-4", "A", "7-2-1");
    // The new page comes before the old one in the arguments: this moves from 7-2-1 to 7-2-5. C on
    // page 7-2-10 and drawing 7-4's assignment on the old page must stay where they are.
    db->EntityAsnPageMove("7-1", "7-2-5", "7-2-1");
    // Without an entity the walk is in page-id order.
    EXPECT_EQ((std::vector<std::string>{"7-1/C@7-2-10", "7-1/A@7-2-5", "7-1/B@7-2-5"}), Find("7-1", "", ""));
    EXPECT_EQ((std::vector<std::string>{"7-4/A@7-2-1"}), Find("7-4", "", ""));
    CQrvEntityAsnArray moved;
    db->EntityAsnFind("7-1", "A", "", moved);
    // One match shows that the record was moved and not copied. Its page number has to follow the
    // new id, so 7-2-5 reads back as 5.
    ASSERT_EQ(1, moved.GetSize());
    EXPECT_EQ(5, moved[0]->Page);
    EntityAsnArrayFree(moved);
    // A move onto the same page changes nothing.
    db->EntityAsnPageMove("7-1", "7-2-5", "7-2-5");
    // A move that stored the record anew and then deleted the old one would lose A and B here,
    // where both are the same record.
    EXPECT_EQ(3u, Find("7-1", "", "").size());
}

TEST_F(ProjSheets, DeletionStatesAreMarksOnTheStoredPage)
{
    Page("7-2-1");
    // The states are set one after another on the same page, so each mark has to replace the one
    // before. Both the stored letter and the state read back from it are checked.
    struct Case {
        int state;
        const char* stored;
    } cases[] = {{QRV_PAGE_DELETED, "Y"}, {QRV_PAGE_GONE, "G"}, {QRV_PAGE_LIVE, "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Going back to live has its own call; the other two states go through PageDltSet.
        if (c.state == QRV_PAGE_LIVE)
            ASSERT_TRUE(db->PageUnDlt("7-2-1"));
        else
            ASSERT_TRUE(db->PageDltSet("7-2-1", c.state));
        CString payload;
        ASSERT_TRUE(db->TblGet(CQrvDBaseProj::TBL_PAGE)->Read("7-2-1", &payload, 0, FALSE));
        EXPECT_NE(std::string::npos, payload.str().find(std::string("DltedX(\"") + c.stored + "\")")) << payload.str();
        CQrvSheetPage page;
        ASSERT_TRUE(db->PageGet("7-2-1", &page));
        EXPECT_EQ(c.state, page.DltState);
    }
    // Marking a page that is not stored fails and must not create a record, which the failing
    // PageGet below confirms.
    EXPECT_FALSE(db->PageDltSet("7-2-9", QRV_PAGE_DELETED));
    EXPECT_FALSE(db->PageUnDlt("7-2-9"));
    CQrvSheetPage none;
    EXPECT_FALSE(db->PageGet("7-2-9", &none));
    ASSERT_TRUE(db->PagePutText("7-2-9", "Page(9) PageDBID(\"7-2-9\")"));
    ASSERT_TRUE(db->PageGet("7-2-9", &none));
    EXPECT_EQ(9, none.Page);
}

// A new page's number is stored with the worksheet at once, so that it is never handed out
// again, even when the page itself is never stored.
TEST_F(ProjSheets, NewPageNumbersAreStoredWithTheWorksheetAndNeverReused)
{
    // Starting at 98 takes the numbers over a change of length, from 99 to 100.
    CQrvSheet& sheet = Sheet("7-2", "D1", 98);
    auto* mark = new CQrvPropDefn;
    mark->DefID = "mark";
    mark->Mutability = QRV_MU_REQD;
    mark->DataType = QRV_DT_STRING;
    mark->DefValue = "W";
    sheet.PropDefnAdd(mark);
    // Cleared so that the checks below tell which kind of new page sets the flag: one from outside
    // does not, one made for a drawing does.
    sheet.SpecDirty = FALSE;
    db->UserIDSet("u-1");

    CQrvSheetPage* first = sheet.PageNew(QRV_PAGE_EXTERN);
    EXPECT_EQ("7-2-99", first->PageDBID.str());
    EXPECT_EQ(99, first->Page);
    EXPECT_FALSE(sheet.SpecDirty) << "pages from outside leave the flag";
    std::unique_ptr<CQrvSheet> stored(db->SheetGet("7", "D1"));
    EXPECT_EQ(99, stored->PageLast);

    // Even a page marked gone keeps its number, so the next page is 100 and not 99 again.
    sheet.PageDltSet(99, QRV_PAGE_GONE);
    CQrvSheetPage* second = sheet.PageNewForDwg("7-1");
    EXPECT_EQ("7-2-100", second->PageDBID.str());
    EXPECT_TRUE(sheet.SpecDirty);
    EXPECT_EQ(QRV_PAGE_ENTASN, second->Create);
    EXPECT_EQ(36, second->PageGUID.GetLength());
    EXPECT_EQ("u-1", second->CreateUser.str());
    EXPECT_NE(0, second->CreateTime);
    EXPECT_TRUE(second->DwgFind("7-1"));
    CString name;
    second->PageNameGet(&sheet, name);
    EXPECT_EQ("W100", name.str());
    // The second argument decides whether deleted pages are searched: the gone page 99 is found
    // with TRUE and passed over with FALSE.
    EXPECT_EQ(second, sheet.PageFindByName("W100", FALSE));
    EXPECT_EQ(nullptr, sheet.PageFindByName("", FALSE)) << "the gone page is passed over";
    EXPECT_EQ(first, sheet.PageFindByName("", TRUE));
    // A gone page counts neither as deleted nor as live, so with 99 gone and 100 live the counts
    // are 0 and 1.
    EXPECT_EQ(0, sheet.PagesDltCount());
    EXPECT_EQ(1, sheet.PagesLiveCount());
    // Undeleting works on a gone page too and returns it; a number without a page gives null.
    EXPECT_EQ(first, sheet.PageUnDlt(99));
    EXPECT_EQ(nullptr, sheet.PageUnDlt(5));
    EXPECT_EQ(2, sheet.PagesLiveCount());
    // Read again, because the worksheet fetched earlier is a copy and does not follow later
    // changes in the database.
    stored.reset(db->SheetGet("7", "D1"));
    EXPECT_EQ(100, stored->PageLast);
    EXPECT_TRUE(stored->SpecDirty);
    // Neither page was stored; the numbers are gone all the same.
    CString next;
    ASSERT_TRUE(db->PageDBIDNew("7", "D1", next));
    EXPECT_EQ("7-2-101", next.str());
}

// Deleting a page's last assignments marks a page made for them deleted, in the database too.
TEST_F(ProjSheets, APageMadeForAssignmentsIsMarkedDeletedWithItsLastAssignment)
{
    CQrvSheet& sheet = Sheet("7-2", "D1");
    CQrvSheetPage* page = sheet.PageNewForDwg("7-1");
    // The page must be stored before its assignments are deleted, since a deletion mark can be set
    // just on a stored page.
    ASSERT_TRUE(db->PagePut(page));
    CQrvEntityAsnArray list;
    for (const char* ent : {"A", "B"}) {
        auto* a = new CQrvEntityAsn;
        a->DwgDBID = "7-1";
        a->EntInstID = ent;
        a->SheetID = "D1";
        a->PageSet(page->PageDBID);
        ASSERT_TRUE(db->EntityAsnPut(a));
        // The result says whether the page gained a drawing, not whether the assignment was added:
        // it is false here, and yet the page holds both assignments below.
        EXPECT_FALSE(sheet.PageEntityAsnAdd(a)) << "the page lists its drawing already";
        list.Add(a);
    }
    CQrvEntityAsnArray other; // another worksheet's assignment of the same number is left alone
    // A copy that differs in its worksheet id alone, so nothing but that id can keep the delete
    // from taking the original.
    other.Add(new CQrvEntityAsn(*list[0]));
    other[0]->SheetID = "D2";
    sheet.PageEntityAsnDelete(page->Page, other);
    EXPECT_EQ(2, page->EntityAsns.GetSize());
    sheet.SpecDirty = FALSE;
    // Removes both assignments from the page and from the database. The page was made for
    // assignments and now has none, so it is marked deleted as well.
    sheet.PageEntityAsnDelete(page->Page, list);
    EXPECT_EQ(0, page->EntityAsns.GetSize());
    EXPECT_EQ(QRV_PAGE_DELETED, page->DltState);
    EXPECT_TRUE(Find("7-1", "", "").empty());
    // Read from the database, since the state of the page in memory does not show that the mark
    // was stored.
    CQrvSheetPage stored;
    ASSERT_TRUE(db->PageGet(page->PageDBID, &stored));
    EXPECT_EQ(QRV_PAGE_DELETED, stored.DltState);
    std::unique_ptr<CQrvSheet> storedSheet(db->SheetGet("7", "D1"));
    EXPECT_TRUE(storedSheet->SpecDirty);
    EntityAsnArrayFree(list);
    EntityAsnArrayFree(other);
}

} // namespace
