// CQrvSheetMerge_test.cpp: the worksheet's page factories (from entities, copies, portal
// instances), the merges of page values, matching pages to host-less entities, the catalogue
// filter query and worksheets filled from catalogue nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/RecItems.h"
#include "datastore/tests/ProjDBaseFixture.h"
#include "foundation/CRLogSet.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "testing/CadFixtures.h"

namespace {

using vt::testing::MakeEntity;

// The definition is allocated here and passed on to PropDefnAdd, and no test deletes it.
// Mutability, data type and the catalogue fields stay at their initial values unless the caller
// sets them.
CQrvPropDefn* Defn(const char* id, const char* name, const char* defValue = "", int order = 0)
{
    auto* d = new CQrvPropDefn;
    d->DefID = id;
    d->Name = name;
    d->DefValue = defValue;
    d->Order = order;
    return d;
}

// Each test gets a new project database, a stored worksheet with three definitions and a property
// map. The sheet's definitions are Mark, Width with default 30 and Finish with default Paint.
class SheetMerge : public vt::testing::ProjDBaseFixture {
protected:
    CQrvDBaseProj* db = nullptr;
    CQrvSheet sheet;
    CQrvEntMapWks map; // Width from CAD "W" (36 <-> 3'-0"), Finish fixed "Stain"

    // The order matters: the base fixture has to be set up before OpenNew, and the definitions are
    // added before SheetPut so that the stored sheet has them. The user id "u-1" is what tests
    // later find as the author of changes.
    void SetUp() override
    {
        ProjDBaseFixture::SetUp();
        db = OpenNew();
        db->UserIDSet("u-1");
        sheet.SheetDBID = "7-2";
        sheet.SheetID = "D1";
        sheet.Name = "Doors";
        // Mark supplies the page names. Its default "W" acts as a prefix, and a new page adds its
        // number with at least two digits: W01, W99, W100.
        auto* mark = Defn("mark", "Mark", "W", 0);
        mark->Mutability = QRV_MU_REQD;
        mark->DataType = QRV_DT_STRING;
        sheet.PropDefnAdd(mark);
        sheet.PropDefnAdd(Defn("w", "Width", "30", 1));
        sheet.PropDefnAdd(Defn("f", "Finish", "Paint", 2));
        ASSERT_TRUE(db->SheetPut(&sheet));
        CQrvEntMapProp width;
        width.QrvID = "Width";
        width.CadIDSet("W");
        // The worksheet's value comes first and the drawing's text second. Reading 3'-0" from an
        // entity gives 36, and writing 36 to an entity gives 3'-0".
        width.ValMapSet("36", "3'-0\"");
        map.PropSet(width);
        CQrvEntMapProp finish;
        finish.QrvID = "Finish";
        // Finish has no CAD property in the map. Its value is fixed, so an entity's own Finish
        // text does not count.
        finish.QrvValueSet("Stain");
        map.PropSet(finish);
    }

    // Names are collected in the sheet's page order, so comparing the result checks both the names
    // and the sorting.
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < sheet.PageCount(); ++i) {
            CString name;
            sheet.PageAt(i)->PageNameGet(&sheet, name);
            out.push_back(name.str());
        }
        return out;
    }
    // The default time of 100 is far in the past, so that newer changes win over it. The issue
    // text "why" goes along only when the issue flag is set.
    void Set(CQrvSheetPage* page, const char* defId, const char* value, __time64_t t = 100, int issue = 0)
    {
        page->PropValSet(*sheet.PropDefnGet(defId), value, issue, issue ? "why" : "", t, "ann", 0);
    }
};

TEST_F(SheetMerge, NewPagesTakeDefaultNamesAndStandInNameOrder)
{
    // Starting the counter at 98 makes the three new pages 99, 100 and 101, which crosses from two
    // digits to three. Names are ordered as text, so W100 and W101 stand before W99.
    sheet.PageLast = 98;
    sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    sheet.PageNewForDwg("7-1");
    CQrvSheetPage* third = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{"W100", "W101", "W99"}), Names());
    EXPECT_EQ("30", third->ValueGet("w").str()) << "without an entity the page takes the defaults";
    // A GUID in its usual text form is 32 hex digits and four hyphens, 36 characters.
    EXPECT_EQ(36, third->PageGUID.GetLength());
    // The sheet is fetched again from the database, and the test itself has not stored it since
    // the fixture did. Making pages must therefore store the counter too, or numbers would be
    // given out twice after a reload.
    std::unique_ptr<CQrvSheet> stored(db->SheetGet("7", "D1"));
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(101, stored->PageLast);
}

// A page made from an entity holds the translated value and is found again for that entity.
TEST_F(SheetMerge, APageMadeFromAnEntityMatchesItsEntity)
{
    auto door = MakeEntity("2F4", "Door", {{"W", "3'-0\""}, {"Finish", "Raw"}});
    // The entity has to belong to a drawing interface, because the page records the drawing's id,
    // "7-1", next to the entity's handle.
    vt::testing::TestInterface dwg("7-1");
    dwg.Own(*door);
    CQrvSheetPage* page = sheet.PageNewFromEntity(QRV_PAGE_ENTASN, door.get(), &map, 5);
    // Making a page of this kind also turns on MultEntPerPg for the whole sheet.
    EXPECT_TRUE(sheet.MultEntPerPg);
    EXPECT_EQ("36", page->ValueGet("w").str());
    // Link 1 marks a value that came from the entity through the map.
    EXPECT_EQ(1, page->PropValGet("w")->Link);
    // The fixed value wins over both the entity's "Raw" and the definition's default "Paint".
    EXPECT_EQ("Stain", page->ValueGet("f").str());
    // Mark is not in the map, so it gets the default name with the page number.
    EXPECT_EQ("W01", page->ValueGet("mark").str());
    EXPECT_EQ("u-1", page->PropValGet("w")->ChgUser.str());
    // This factory leaves the creation time and user unset, while PageCopy fills them.
    EXPECT_EQ(0, page->CreateTime);
    EXPECT_TRUE(page->CreateUser.IsEmpty());
    ASSERT_EQ(1, page->EntityAsns.GetSize());
    EXPECT_EQ("7-1", page->EntityAsns[0]->DwgDBID.str());
    EXPECT_EQ("2F4", page->EntityAsns[0]->EntInstID.str());
    ASSERT_EQ(1, page->Versions.GetSize());
    EXPECT_EQ(5, page->Versions[0]->Number);

    // Matching by value happens only with PropMch on. The second page, with Width 30, gives the
    // search a page it has to reject, and the entity with W "40" fits neither page.
    map.PropMch = TRUE;
    sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0); // defaults: Width 30
    EXPECT_TRUE(sheet.PageMatchesEntity(page, door.get(), &map));
    EXPECT_EQ(page, sheet.PageFindForEntity(door.get(), &map));
    auto other = MakeEntity("2F5", "Door", {{"W", "40"}});
    EXPECT_EQ(nullptr, sheet.PageFindForEntity(other.get(), &map));
    // An entity without any of the mapped properties matches, since no difference can be found.
    // Callers must not read a match as proof of equal values.
    auto bare = MakeEntity("2F6", "Door");
    EXPECT_TRUE(sheet.PageMatchesEntity(page, bare.get(), &map)) << "nothing compared is a match";
}

TEST_F(SheetMerge, WithoutPropertyMatchingEveryPageWritesIntoTheEntity)
{
    CQrvSheetPage* a = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    Set(a, "w", "36");
    auto door = MakeEntity("2F4", "Door");
    vt::testing::TestInterface dwg("7-9");
    dwg.Own(*door);
    // With PropMch off the search returns no page, yet it has effects: the page's values go into
    // the entity, translated from 36 to 3'-0", and the entity's drawing is recorded on the page.
    // It must not be used as a plain query in this mode.
    map.PropMch = FALSE;
    EXPECT_EQ(nullptr, sheet.PageFindForEntity(door.get(), &map));
    EXPECT_TRUE(a->DwgFind("7-9"));
    CString w;
    EXPECT_TRUE(door->GetPropValue("W", w));
    EXPECT_EQ("3'-0\"", w.str());
}

TEST_F(SheetMerge, PageCopyTakesTheSourceValuesAsNewVersionsOfTheCopy)
{
    CQrvSheetPage* source = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    Set(source, "w", "36", 100, 1);
    // RemoveKey takes only the entry out of the map, so the value is looked up first and deleted
    // by hand. This gives the source a property with no value at all, which differs from an empty
    // one.
    CQrvPropVal* f = nullptr;
    if (source->Values.Lookup("f", f)) {
        source->Values.RemoveKey("f");
        delete f;
    }
    const int issues = sheet.IssueTotalGet();
    // With -1 for the kind, the copy comes out as QRV_PAGE_MANUAL, the same kind as its source. A
    // kind given explicitly is used, as the last check shows.
    CQrvSheetPage* copy = sheet.PageCopy(source, -1, 3);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(QRV_PAGE_MANUAL, copy->Create);
    EXPECT_EQ("36", copy->ValueGet("w").str());
    EXPECT_TRUE(copy->PropValGet("w")->IssueFlag);
    // FALSE asks PropValGetAdd not to create a missing value, so null shows that the copy has no
    // entry. Passing TRUE would add one and hide the difference.
    EXPECT_EQ(nullptr, copy->PropValGetAdd("f", FALSE)) << "no source value, no value";
    EXPECT_EQ("u-1", copy->CreateUser.str());
    EXPECT_NE(0, copy->CreateTime);
    EXPECT_NE(source->PageGUID.str(), copy->PageGUID.str());
    // The issue flag is copied with its value and must be counted, or the sheet's total would
    // drift from its pages.
    EXPECT_EQ(issues + 1, sheet.IssueTotalGet());
    ASSERT_EQ(1, copy->Versions.GetSize());
    // The version has to point to the copy. Pointing to the source would tie the copy's history to
    // another page.
    EXPECT_EQ(copy, copy->Versions[0]->OwnerPage);
    EXPECT_EQ(3, copy->Versions[0]->Number);
    // Equal names: the newer page stands in front.
    EXPECT_EQ(copy, sheet.PageAt(0));
    EXPECT_EQ(nullptr, sheet.PageCopy(nullptr, 1, 0));
    EXPECT_EQ(QRV_PAGE_COPY, sheet.PageCopy(source, QRV_PAGE_COPY, 0)->Create);
}

TEST_F(SheetMerge, PortalInstancesMakeAndMergePagesAndTheNewerTimeWins)
{
    // The flag is cleared first so that the check below shows that a page arriving from the portal
    // does not mark the sheet as changed.
    sheet.SpecDirty = FALSE;
    CQrvMemInst inst;
    inst.instID = "GUID-1";
    inst.deleted = 1;
    inst.change_date = "yesterday";
    inst.create_date = "2024-02-01T09:00:00Z";
    inst.change_user = "web";
    inst.create_user = "maker";
    CQrvSheetPage* page = sheet.PageNewFromInst(&inst);
    EXPECT_EQ(QRV_PAGE_EXTERN, page->Create);
    EXPECT_FALSE(sheet.SpecDirty);
    EXPECT_EQ(0, page->ChgTime) << "a date that does not parse leaves the time unset";
    EXPECT_EQ(1706778000, page->CreateTime);
    EXPECT_EQ("GUID-1", page->PageGUID.str());
    EXPECT_EQ(1, page->DltState);
    // The instance carries no values yet, so the page keeps the defaults of the definitions.
    EXPECT_EQ("30", page->ValueGet("w").str());

    auto* w = new CQrvMemPVal;
    w->pvClass = "w";
    w->value = "36";
    w->issue = TRUE;
    w->issue_note = "check";
    // The instance's value is dated later than the page's own, so its value and its issue mark are
    // taken.
    w->change_date = "2024-03-01T10:00:00Z";
    w->change_user = "web";
    inst.AddChild(w);
    auto* stranger = new CQrvMemPVal;
    // No definition has the id "zz", so the merge drops this value and does not add an entry for
    // it.
    stranger->pvClass = "zz";
    stranger->value = "x";
    inst.AddChild(stranger);
    auto* old = new CQrvMemPVal;
    old->pvClass = "f";
    old->value = "Oak";
    old->change_date = "2023-01-01T00:00:00Z";
    inst.AddChild(old);
    // The page's value is dated 1700000000, in November 2023, which is later than the instance's
    // January 2023. The comparison is made value by value, so w is taken while f stays.
    Set(page, "f", "Stain", 1700000000);
    // The instance's own date decides the page's fields. It now parses and is later than the
    // page's time of 0, so ChgTime and DltState are both taken.
    inst.change_date = "2024-04-01T00:00:00Z";
    inst.deleted = 0;

    const int issues = sheet.IssueTotalGet();
    EXPECT_EQ(page, sheet.PageMergeInst(page->Page, &inst));
    EXPECT_EQ(1711929600, page->ChgTime);
    EXPECT_EQ(0, page->DltState);
    EXPECT_EQ("36", page->ValueGet("w").str());
    EXPECT_TRUE(page->PropValGet("w")->IssueFlag);
    EXPECT_EQ("Stain", page->ValueGet("f").str()) << "the page's newer value stays";
    EXPECT_EQ(nullptr, page->PropValGetAdd("zz", FALSE));
    // Only w brought an issue mark, so the total rises by one.
    EXPECT_EQ(issues + 1, sheet.IssueTotalGet());

    // An instance changed earlier than the page leaves the page's own fields.
    inst.change_date = "2023-01-01T00:00:00Z";
    // The page now stands at 1711929600, April 2024, and the instance at January 2023. Its
    // deletion state 2 must not replace the page's 0.
    inst.deleted = 2;
    sheet.PageInstMerge(page, &inst);
    EXPECT_EQ(0, page->DltState);
    // The page is looked up by its number, and an unknown number gives null instead of a new page.
    EXPECT_EQ(nullptr, sheet.PageMergeInst(999, &inst));
}

TEST_F(SheetMerge, PageMergeTakesTheIncomingCopysDifferingValues)
{
    CQrvSheetPage* stored = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    Set(stored, "w", "36");
    // The copy keeps the page number, and that is how PageMerge finds the stored page. The edits
    // below write straight into the copy's values, so only the merge can add a version to the
    // stored page.
    CQrvSheetPage incoming(*stored);
    incoming.PropValGetAdd("w", FALSE)->Value = "40";
    incoming.PropValGetAdd("w", FALSE)->IssueFlag = TRUE;
    incoming.PropValGetAdd("mark", FALSE)->Value = "A-1";
    const INT_PTR versions = stored->Versions.GetSize();
    EXPECT_EQ(stored, sheet.PageMerge(&incoming, 4));
    EXPECT_EQ("40", stored->ValueGet("w").str());
    EXPECT_EQ("A-1", stored->ValueGet("mark").str());
    EXPECT_EQ("Paint", stored->ValueGet("f").str());
    EXPECT_EQ("u-1", stored->ChgUser.str());
    // The copy's raised issue flag comes over with the value 40 and is counted once.
    EXPECT_EQ(1, sheet.IssueTotalGet());
    ASSERT_EQ(versions + 1, stored->Versions.GetSize()) << "both changes join one version";
    CStringArray ids;
    stored->Versions[0]->DefIDsGet(ids);
    EXPECT_EQ(2, ids.GetSize()) << "the equal value f is not re-set";

    // Page number 77 is not on the sheet. Like a null page, it is refused with null and no page is
    // added.
    CQrvSheetPage stranger;
    stranger.Page = 77;
    EXPECT_EQ(nullptr, sheet.PageMerge(&stranger, 0));
    EXPECT_EQ(nullptr, sheet.PageMerge(nullptr, 0));
}

// A reference value refers to a page of another worksheet: the merge takes the page it refers
// to with it, also when only the reference changed (two pages of one mark).
TEST_F(SheetMerge, PageMergeTakesAReferenceWithItsPage)
{
    // The cases build on each other, because each merge changes the stored page. After the first,
    // the page holds F-2 in W2. The second changes only the worksheet, W2 to W3, which a
    // comparison of Value alone would miss. The third clears all three fields together.
    struct Case {
        const char* name;
        const char *value, *refSysNode, *refPage;
    } cases[] = {
        {"another page and value", "F-2", "W2", "F-2"},
        {"another worksheet, the same value", "F-2", "W3", "F-2"},
        {"no reference", "", "", ""},
    };
    CQrvSheetPage* stored = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    CQrvPropVal* frame = stored->PropValGetAdd("f", TRUE);
    frame->Value = "F-1";
    frame->RefSysNode = "W2";
    frame->RefPage = "F-1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The incoming page is copied anew from the stored one in each round, so it differs only
        // in the three fields set below.
        CQrvSheetPage incoming(*stored);
        CQrvPropVal* chosen = incoming.PropValGetAdd("f", FALSE);
        chosen->Value = c.value;
        chosen->RefSysNode = c.refSysNode;
        chosen->RefPage = c.refPage;
        EXPECT_EQ(stored, sheet.PageMerge(&incoming, 0));
        const CQrvPropVal* merged = stored->PropValGet("f");
        ASSERT_NE(merged, nullptr);
        EXPECT_STREQ(merged->Value, c.value);
        EXPECT_STREQ(merged->RefSysNode, c.refSysNode);
        EXPECT_STREQ(merged->RefPage, c.refPage);
    }
}

TEST_F(SheetMerge, PageValuesSetByIdKeepsIssueMarksAndTheOrder)
{
    CQrvSheetPage* a = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    CQrvSheetPage* b = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    Set(b, "w", "36", 100, 1);
    // The keys are definition ids, not names. "unknown" belongs to no definition and must be
    // skipped without creating a value.
    CMapStringToString values;
    values.SetAt("w", "40");
    values.SetAt("mark", "A-1");
    values.SetAt("unknown", "x");
    EXPECT_EQ(b, sheet.PageValuesSetById(b->Page, values, 2));
    EXPECT_EQ("40", b->ValueGet("w").str());
    // The map carries plain text only, so an issue mark already on the value has to stay.
    EXPECT_TRUE(b->PropValGet("w")->IssueFlag);
    EXPECT_EQ(nullptr, b->PropValGetAdd("unknown", FALSE));
    // Changing the mark renames page b from W02 to A-1 and moves it in front of W01. A page's
    // index can therefore change with its values, and callers should hold on to its number or
    // pointer.
    EXPECT_EQ((std::vector<std::string>{"A-1", "W01"}), Names());
    EXPECT_EQ(a, sheet.PageAt(1));
    EXPECT_EQ(nullptr, sheet.PageValuesSetById(999, values, 2));
}

TEST_F(SheetMerge, PageValuesSetByNameTakesCatalogueValuesByProductDesc)
{
    // Catalogue values are matched by ProductDesc, which Defn leaves unset, so both definitions
    // need it here. The product offers only Width, and Finish therefore stays Paint.
    sheet.PropDefnGet("w")->ProductDesc = "Width";
    sheet.PropDefnGet("f")->ProductDesc = "Finish";
    CQrvSheetPage* page = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    const __time64_t changed = page->ChgTime;
    CQrvMemPmNode product;
    auto* width = new CQrvMemPropVal;
    width->desc = "Width";
    width->dispValue = "36";
    product.AddChild(width);
    EXPECT_EQ(page, sheet.PageValuesSetByName(page->Page, &product));
    EXPECT_EQ("36", page->ValueGet("w").str());
    EXPECT_EQ("Paint", page->ValueGet("f").str());
    // Taking catalogue values does not move the page's own change time.
    EXPECT_EQ(changed, page->ChgTime);
}

TEST_F(SheetMerge, PageValuesFromEntityLogsEachChangeUnderOneHeading)
{
    // Height has no value table in the map, so its CAD text "84" is taken as it is, while Width is
    // translated from 3'-0" to 36.
    sheet.PropDefnAdd(Defn("h", "Height", "80", 3));
    CQrvEntMapProp height;
    height.QrvID = "Height";
    height.CadIDSet("H");
    map.PropSet(height);
    CQrvEntMapProp mark;
    mark.QrvID = "Mark";
    mark.CadIDSet("TAG");
    map.PropSet(mark);
    CQrvSheetPage* page = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    page->PropValGetAdd("mark", FALSE)->Link = 2; // an update built but not applied: left alone

    auto door = MakeEntity("2F4", "Door", {{"W", "3'-0\""}, {"H", "84"}, {"TAG", "Z-9"}});
    CRLogSet log;
    EXPECT_EQ(page, sheet.PageValuesFromEntity(page->Page, door.get(), &map, 6, &log));
    // One heading and two changes make three lines. Mark is held back by its Link of 2, and the
    // fixed Finish gives no line although the page still says Paint. The lines do not follow the
    // definitions' order, where Width (1) comes before Height (3).
    ASSERT_EQ(3, log.GetCount());
    EXPECT_STREQ("    Sheet \"Doors\", Page 1", log.GetAt(0));
    EXPECT_STREQ("      Property \"Height\" changed from \"80\" to \"84\"", log.GetAt(1));
    EXPECT_STREQ("      Property \"Width\" changed from \"30\" to \"36\"", log.GetAt(2));
    EXPECT_EQ("36", page->ValueGet("w").str());
    EXPECT_EQ(1, page->PropValGet("w")->Link);
    EXPECT_EQ("W01", page->ValueGet("mark").str());

    CRLogSet quiet;
    // On a second run the values already agree, so the result is null and the log gets no heading.
    // Null can thus mean either that nothing changed or, as in the last check, that there is no
    // such page.
    EXPECT_EQ(nullptr, sheet.PageValuesFromEntity(page->Page, door.get(), &map, 7, &quiet));
    EXPECT_EQ(0, quiet.GetCount());
    EXPECT_EQ(nullptr, sheet.PageValuesFromEntity(999, door.get(), &map, 7, nullptr));
}

// Times past 2038 are kept whole through the page's record.
TEST_F(SheetMerge, AnInstanceTimeBeyond32BitsSurvivesThePageRecord)
{
    CQrvMemInst inst;
    // The two dates lie beyond either end of the 32-bit range, one above 2147483647 and one below
    // -2147483648, so a narrowing anywhere on the way would show.
    inst.change_date = "2099-12-31T00:00:00Z";
    inst.create_date = "1901-01-01T00:00:00Z";
    CQrvSheetPage* page = sheet.PageNewFromInst(&inst);
    EXPECT_EQ(4102358400LL, page->ChgTime);
    EXPECT_EQ(-2177452800LL, page->CreateTime);
    CQrvSheetPage back;
    // The page goes through its record text and back, which exercises the same form that storing
    // uses.
    RecReadText(back, RecWriteText(*page));
    EXPECT_EQ(page->ChgTime, back.ChgTime);
    EXPECT_EQ(page->CreateTime, back.CreateTime);
}

TEST_F(SheetMerge, PageMembersOfAMissingNumberAnswerNotFound)
{
    // With no pages, 0 is already past the end, and a negative index must be refused as well.
    EXPECT_EQ(nullptr, sheet.PageAt(0));
    EXPECT_EQ(nullptr, sheet.PageAt(-1));
    auto door = MakeEntity("2F4", "Door");
    CCadPropUpdArray none;
    EXPECT_FALSE(sheet.PageLinksSet(5, none));
    // Page 5 does not exist, and this call has no result to tell so. The entity is not kept for
    // later: the page made next holds just the one assignment added to it.
    sheet.PageEntityAdd(5, door.get());
    CQrvSheetPage* page = sheet.PageNewFromEntity(QRV_PAGE_MANUAL, nullptr, nullptr, 0);
    sheet.PageEntityAdd(page->Page, door.get());
    EXPECT_EQ(1, page->EntityAsns.GetSize());
    CCadPropUpdArray list;
    list.Add(new CCadPropUpd("w", "W", "36", CAD_UPD_WRITTEN));
    EXPECT_TRUE(sheet.PageLinksSet(page->Page, list));
    // PageLinksSet does not take over the update records, so whoever filled the array frees them.
    CadPropUpdArrayFree(list);
}

// The definitions are added out of order on purpose. By Order, Height comes first but has an empty
// value, so it uses no number. Width becomes pair 0 and Wood Species pair 1, with spaces written
// as plus signs. Color has a value but no PmFilter and is left out.
TEST(CQrvSheetCatalog, CatalogFilterGetNumbersOnlyThePairsItAppends)
{
    CQrvSheet sheet;
    struct Def {
        const char* id;
        const char* productDesc;
        const char* filter;
        int order;
    } defs[] = {{"sp", "Wood Species", "x", 2}, {"w", "Width", "x", 1}, {"h", "Height", "x", 0},
                {"c", "Color", "", 3}};
    for (const Def& d : defs) {
        auto* defn = Defn(d.id, d.id, "", d.order);
        defn->ProductDesc = d.productDesc;
        defn->PmFilter = d.filter;
        sheet.PropDefnAdd(defn);
    }
    CQrvSheetPage page;
    page.PropValGetAdd("sp", TRUE)->Value = "Oak";
    page.PropValGetAdd("w", TRUE)->Value = "36";
    page.PropValGetAdd("h", TRUE)->Value = "";
    page.PropValGetAdd("c", TRUE)->Value = "Red";
    // The output starts with old text, which must be replaced and not added to.
    CString out("old");
    sheet.CatalogFilterGet(&page, out);
    EXPECT_EQ("&p[0]=Width&v[0]=36&p[1]=Wood+Species&v[1]=Oak", out.str());

    // A page without values gives an empty query, which again has to overwrite the previous
    // result.
    CQrvSheetPage empty;
    sheet.CatalogFilterGet(&empty, out);
    EXPECT_EQ("", out.str());
}

// When the project code equals the catalogue's active system, a definition is taken unless
// displayInclude is set, whatever its list says. When they differ, the list decides: an inclusion
// list must name the code and an exclusion list must not. An empty exclusion list therefore lets
// everything through.
TEST(CQrvSheetCatalog, FromMemTakesDefinitionsByTheirDisplayLists)
{
    struct Case {
        const char* name;
        const char* projectCode; // the catalogue's active system is "ARCH"
        BOOL include;
        std::initializer_list<const char*> list;
        bool taken;
    } cases[] = {
        {"equal, no list", "ARCH", FALSE, {}, true},
        {"equal, inclusion", "ARCH", TRUE, {"ARCH"}, false},
        {"equal, exclusion", "ARCH", FALSE, {"ARCH"}, true},
        {"differ, no list", "MEP", FALSE, {}, true},
        {"differ, inclusion listing it", "MEP", TRUE, {"MEP"}, true},
        {"differ, inclusion without it", "MEP", TRUE, {"ARCH"}, false},
        {"differ, exclusion listing it", "MEP", FALSE, {"MEP"}, false},
        {"differ, exclusion without it", "MEP", FALSE, {"ARCH"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is on the heap and deleted at the end of the round. The nodes hang below it
        // through AddChild and are not deleted one by one.
        auto* root = new CQrvMemRoot;
        root->activeSystem = "ARCH";
        auto* node = new CQrvMemNode;
        node->id = "SN7";
        node->name = "Doors";
        node->desc = "Door schedule";
        node->type = "DOOR";
        node->title = "Doors";
        node->instance = TRUE;
        root->AddChild(node);
        // Definitions are placed in a property list container under the node, not directly under
        // it.
        auto* props = new CQrvMemCont(QRVMEM_PROPLIST);
        node->AddChild(props);
        auto* defn = new CQrvMemPropDefn;
        defn->id = "pd1";
        defn->name = "Width";
        defn->displayInclude = c.include;
        for (const char* code : c.list)
            defn->AddDisplay(code);
        props->AddChild(defn);

        CQrvSheet sheet;
        // The node must already hang below the root here, because the active system that the
        // project code is compared with is stored there.
        sheet.FromMem(node, c.projectCode);
        EXPECT_EQ("SN7", sheet.SheetID.str());
        EXPECT_EQ("DOOR", sheet.ProdType.str());
        EXPECT_TRUE(sheet.Instance);
        // A definition that is refused is simply absent from the sheet, so the lookup gives null.
        EXPECT_EQ(c.taken, sheet.PropDefnGet("pd1") != nullptr);
        delete root;
    }
}

} // namespace
