// CQrvSheetPageCad_test.cpp: a page's exchange of values with host-less CAD entities through
// an entity mapping (taking values, building and recording updates, writing values into an
// entity, assigning entities), its page-number value and its comparison with other pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "testing/CadFixtures.h"

namespace {

using vt::testing::MakeEntity;

// Each definition is created on the heap and handed straight to PropDefnAdd. The tests keep no
// pointer to it and fetch it from the sheet by id when they need it again.
CQrvPropDefn* Defn(const char* id, const char* name, const char* defValue = "")
{
    auto* d = new CQrvPropDefn;
    d->DefID = id;
    d->Name = name;
    d->DefValue = defValue;
    return d;
}

// Width comes from the CAD property "W" with the pair 36 <-> 3'-0"; Finish is fixed; Mark is
// read-only from the CAD property "TAG"; Notes has no mapping.
struct Door {
    // Pages receive the address of this sheet, so a Door is declared before the page that uses it
    // and has to outlive it.
    CQrvSheet sheet;
    CQrvEntMapWks map;

    Door()
    {
        sheet.SheetID = "SN1";
        sheet.PropDefnAdd(Defn("w", "Width", "30"));
        sheet.PropDefnAdd(Defn("f", "Finish", "Paint"));
        sheet.PropDefnAdd(Defn("m", "Mark", "D"));
        sheet.PropDefnAdd(Defn("n", "Notes", "none"));
        CQrvEntMapProp width;
        // The mapping finds a property by the definition's Name ("Width"), while page values and
        // updates go by its DefID ("w"). A renamed definition needs the same change here.
        width.QrvID = "Width";
        width.CadIDSet("W");
        // The page side comes first and the CAD side second. The pair works both ways: 36 is sent
        // out as 3'-0", and 3'-0" read from an entity becomes 36.
        width.ValMapSet("36", "3'-0\"");
        map.PropSet(width);
        CQrvEntMapProp finish;
        finish.QrvID = "Finish";
        finish.QrvValueSet("Stain");
        map.PropSet(finish);
        CQrvEntMapProp mark;
        mark.QrvID = "Mark";
        mark.CadIDSet("TAG");
        // Read-only affects taking values from an entity: the page value is marked and its Link
        // stays 0. It does not hold back the other direction, where a TAG update is still built.
        mark.RdOnly = TRUE;
        map.PropSet(mark);
    }
    void Set(CQrvSheetPage& page, const char* defId, const char* value)
    {
        // The time is the same 100 on each call. PropValSet accepts an equal time as a change, so
        // setting an id a second time replaces its current value.
        page.PropValSet(*sheet.PropDefnGet(defId), value, FALSE, "", 100, "ann", 0);
    }
};

std::string Updates(const CCadPropUpdArray& list)
{
    std::string out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        out += list[i]->key.str() + ":" + list[i]->property.str() + "=" + list[i]->value.str() + "/" +
               std::to_string(list[i]->state) + ";";
    return out;
}

TEST(CQrvSheetPageCad, PageNumValueSetWritesTheNumberIntoTheValue)
{
    CQrvSheetPage page;
    page.PageDBIDSet("4-2-7");
    // The page has no worksheet and no "num" value beforehand, so the call has to create the entry
    // itself. The 7 is the part of the id after its last hyphen.
    EXPECT_EQ(1, page.PageNumValueSet("num"));
    EXPECT_EQ("7", page.ValueGet("num").str());
}

TEST(CQrvSheetPageCad, PropValFromEntityTakesEachValueAsTheMappingSays)
{
    struct Case {
        const char* defId;
        // The array behind each list lives as long as cases, because every Case is
        // brace-initialised in place. The list is only a view, so the loop below takes each Case
        // by reference.
        std::initializer_list<vt::testing::CadPair> props;
        const char* value;
        int link;
        BOOL rdOnly;
    } cases[] = {
        {"w", {{"W", "3'-0\""}}, "36", 1, FALSE},  // CAD value translated by its pair
        {"w", {{"W", "42"}}, "42", 1, FALSE},      // no pair: the CAD text
        {"w", {}, "30", 1, FALSE},                 // the entity lacks the property: the default
        {"f", {{"Finish", "Raw"}}, "Stain", 0, FALSE}, // a fixed value, whatever the entity holds
        {"m", {{"TAG", "D-7"}}, "D-7", 0, TRUE},   // read-only: marked, not linked
        {"n", {{"Notes", "x"}}, "none", 0, FALSE}, // no mapping: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defId + std::string(" ") + c.value);
        Door door;
        CQrvSheetPage page;
        page.SheetSet(&door.sheet);
        // An entry with an issue exists before the take, which shows that PropValFromEntity
        // replaces value, time and user but leaves IssueFlag and IssueDesc alone.
        CQrvPropVal* old = page.PropValGetAdd(c.defId, TRUE);
        old->IssueFlag = TRUE;
        old->IssueDesc = "check";
        auto e = MakeEntity("A1", "Door", c.props);
        page.PropValFromEntity(door.sheet.PropDefnGet(c.defId), e.get(), &door.map, 500, "bob", 3);
        CQrvPropVal* v = page.PropValGet(c.defId);
        EXPECT_EQ(c.value, v->Value.str());
        EXPECT_EQ(c.link, v->Link);
        EXPECT_EQ(c.rdOnly, v->RdOnly);
        EXPECT_TRUE(v->IssueFlag) << "the issue mark is kept";
        EXPECT_EQ("check", v->IssueDesc.str());
        EXPECT_EQ(500, v->ChgTime);
        EXPECT_EQ("bob", v->ChgUser.str());
    }
    // Nothing happens without a definition, an entity or a mapping.
    Door door;
    CQrvSheetPage page;
    auto e = MakeEntity("A1", "Door", {{"W", "42"}});
    page.PropValFromEntity(nullptr, e.get(), &door.map, 1, "u", 0);
    page.PropValFromEntity(door.sheet.PropDefnGet("w"), nullptr, &door.map, 1, "u", 0);
    page.PropValFromEntity(door.sheet.PropDefnGet("w"), e.get(), nullptr, 1, "u", 0);
    // A zero count also rules out an empty entry having been added before the missing argument was
    // noticed.
    EXPECT_EQ(0, page.Values.GetCount());
}

TEST(CQrvSheetPageCad, CadPropUpdBuildSendsWhatDiffersTranslatedForTheCadSide)
{
    Door door;
    CQrvSheetPage page;
    page.SheetSet(&door.sheet);
    door.Set(page, "w", "36");
    door.Set(page, "f", "Stain");
    door.Set(page, "m", "D-1");
    door.Set(page, "n", "x");

    CCadPropUpdArray all;
    // With no page to compare against, every mapped value is sent. Notes is left out for want of a
    // mapping, and the updates come in id order f, m, w, not in the order they were set.
    EXPECT_EQ(3, page.CadPropUpdBuild(nullptr, &door.map, all));
    EXPECT_EQ("f:=/0;m:TAG=D-1/1;w:W=3'-0\"/1;", Updates(all)) << "a fixed value has no CAD property: state 0";

    CQrvSheetPage same(page);
    CCadPropUpdArray none;
    EXPECT_EQ(0, page.CadPropUpdBuild(&same, &door.map, none));
    EXPECT_EQ(0, none.GetSize());

    door.Set(same, "m", "D-2");
    CCadPropUpdArray changed;
    // The update carries the value of the page it is called on (D-1), not that of the page passed
    // for comparison (D-2).
    EXPECT_EQ(1, page.CadPropUpdBuild(&same, &door.map, changed));
    EXPECT_EQ("m:TAG=D-1/1;", Updates(changed));

    // A page without a worksheet builds nothing instead of reading through a null owner.
    CQrvSheetPage loose(page);
    loose.Sheet = nullptr;
    CCadPropUpdArray nothing;
    EXPECT_EQ(0, loose.CadPropUpdBuild(nullptr, &door.map, nothing));

    // What the CAD side wrote becomes linked; what it could not write is marked as built.
    CFactory dwg;
    CStringArray handles;
    handles.Add("A1");
    // This has to run before LinksSet, because the write records its outcome in the entries of the
    // list. Link becomes 1 for an update that was written and 2 for one that was not, so f, which
    // names no CAD property, ends at 2, and n, absent from the list, stays at 0.
    EXPECT_EQ(CAD_SETVAL_WRITTEN, dwg.SetEntityValues(handles, all, ""));
    EXPECT_TRUE(page.LinksSet(all));
    EXPECT_EQ(2, page.PropValGet("f")->Link);
    EXPECT_EQ(1, page.PropValGet("m")->Link);
    EXPECT_EQ(1, page.PropValGet("w")->Link);
    EXPECT_EQ(0, page.PropValGet("n")->Link);
    EXPECT_FALSE(page.LinksSet(all)) << "the same list again changes nothing";
    CString cad;
    EXPECT_TRUE(dwg.entity.GetPropValue("W", cad));
    EXPECT_EQ("3'-0\"", cad.str());
    // The arrays hold plain pointers, so lists that received updates are freed by hand, and only
    // after their last use. The lists that stayed empty need no such call.
    CadPropUpdArrayFree(all);
    CadPropUpdArrayFree(changed);
}

TEST(CQrvSheetPageCad, LinksSetCreatesMissingValues)
{
    CQrvSheetPage page;
    CCadPropUpdArray list;
    // The first argument is the page value's id and the second the CAD property, so the entries
    // are created under "a" and "b". The two states give the two links: written 1, still to write
    // 2.
    list.Add(new CCadPropUpd("a", "A", "1", CAD_UPD_WRITTEN));
    list.Add(new CCadPropUpd("b", "B", "2", CAD_UPD_WRITE));
    EXPECT_TRUE(page.LinksSet(list));
    EXPECT_EQ(1, page.PropValGet("a")->Link);
    EXPECT_EQ(2, page.PropValGet("b")->Link);
    EXPECT_FALSE(page.LinksSet(list));
    CadPropUpdArrayFree(list);
}

TEST(CQrvSheetPageCad, CadEntitySetWritesEveryMappedValueIntoTheEntity)
{
    Door door;
    CQrvSheetPage page;
    page.SheetSet(&door.sheet);
    door.Set(page, "w", "36");
    door.Set(page, "m", "D-1");
    door.Set(page, "n", "x");
    // The entity holds W but not TAG, so one call covers both paths: W is overwritten in its place
    // and TAG is appended after it.
    auto e = MakeEntity("A1", "Door", {{"W", "old"}});
    page.CadEntitySet(e.get(), &door.map);
    std::string pairs;
    for (INT_PTR i = 0; i < e->pairs.GetSize(); ++i)
        pairs += e->pairs[i]->name.str() + "=" + e->pairs[i]->value.str() + ";";
    // Finish has no page value; Notes no mapping.
    EXPECT_EQ("W=3'-0\";TAG=D-1;", pairs);

    CQrvSheetPage loose(page);
    // The copy still has its values, so the untouched entity shows that it is the missing
    // worksheet that stops the write.
    loose.Sheet = nullptr;
    auto untouched = MakeEntity("A2", "Door");
    loose.CadEntitySet(untouched.get(), &door.map);
    EXPECT_EQ(0, untouched->pairs.GetSize());
}

TEST(CQrvSheetPageCad, EntityAddAssignsTheEntityWithItsDrawing)
{
    CQrvSheetPage page;
    page.SheetID = "SN1";
    page.PageDBIDSet("4-2-7");
    auto first = MakeEntity("2F4", "Door");
    vt::testing::TestInterface dwg("4-1");
    // Ownership is set before EntityAdd because the assignment takes its drawing id from the
    // interface that handles the entity. The second entity is never owned and gets an empty id.
    dwg.Own(*first);
    page.EntityAdd(first.get());
    auto loose = MakeEntity("2F5", "");
    page.EntityAdd(loose.get());
    ASSERT_EQ(2, page.EntityAsns.GetSize());
    const CQrvEntityAsn* a = page.EntityAsns[0];
    EXPECT_EQ("4-1", a->DwgDBID.str());
    EXPECT_EQ("2F4", a->EntInstID.str());
    EXPECT_EQ("Door", a->EntMapID.str());
    EXPECT_EQ("4-2-7", a->PageDBID.str());
    EXPECT_EQ(7, a->Page);
    EXPECT_EQ("SN1", a->SheetID.str());
    EXPECT_EQ("", page.EntityAsns[1]->DwgDBID.str()) << "an entity no interface handles has no drawing";
    // The empty drawing id counts as an entry of its own, hence two drawings for one real id.
    ASSERT_EQ(2, page.Drawings.GetSize());
    EXPECT_EQ("4-1", page.Drawings[0].str());
    page.EntityAdd(first.get());
    EXPECT_EQ(2, page.EntityAsns.GetSize()) << "an entity assigned again keeps its one assignment";
}

TEST(CQrvSheetPageCad, DCmpComparesThroughTheDefaults)
{
    auto page = [](std::initializer_list<std::pair<const char*, const char*>> values) {
        auto* p = new CQrvSheetPage;
        for (const auto& v : values)
            p->PropValGetAdd(v.first, TRUE)->Value = v.second;
        return std::unique_ptr<CQrvSheetPage>(p);
    };
    auto a = page({{"mark", "D-1"}, {"w", "36"}, {"h", ""}});
    auto b = page({{"mark", "D-2"}, {"w", "36"}, {"h", "80"}});
    auto c = page({{"mark", "D-3"}, {"w", "36"}, {"h", "84"}});

    // DCmp reads and extends this map, so the calls below depend on their order. The first stores
    // 80 as the default for h, and the third then compares 84 with it. With a fresh map, 84 would
    // itself become the default and the pages would match.
    CMapStringToString defaults;
    EXPECT_TRUE(a->DCmp(b.get(), "mark", defaults)) << "only the skipped value differs; h is empty here";
    CString seen;
    ASSERT_TRUE(defaults.Lookup("h", seen));
    EXPECT_EQ("80", seen.str()) << "the empty value took the other page's as its default";
    EXPECT_TRUE(a->DCmp(b.get(), "mark", defaults));
    EXPECT_FALSE(a->DCmp(c.get(), "mark", defaults)) << "84 against the default 80";
    EXPECT_FALSE(a->DCmp(b.get(), "w", defaults)) << "the marks differ";

    auto blank = page({{"w", ""}, {"mark", ""}});
    CMapStringToString none;
    EXPECT_TRUE(a->DCmp(blank.get(), "", none)) << "empty values on the other page are not compared";
}

TEST(CQrvSheetPageCad, ValuesDiffMarkPrunesAndMarksDifferences)
{
    CQrvSheet a, b;
    a.PropDefnAdd(Defn("w", "Width"));
    a.PropDefnAdd(Defn("old", "Old"));
    a.PropDefnAdd(Defn("h", "Height"));
    b.PropDefnAdd(Defn("w", "Width"));
    b.PropDefnAdd(Defn("h", "Height"));
    CQrvSheetPage mine, theirs;
    for (const char* id : {"w", "old", "h"})
        mine.PropValGetAdd(id, TRUE)->Value = "1";
    theirs.PropValGetAdd("w", TRUE)->Value = "2";
    theirs.PropValGetAdd("h", TRUE)->Value = "1";
    // The call changes its first sheet as well as the page. "old" is defined only in a, so it is
    // dropped from a and from mine; then w (1 against 2) is marked and h (1 against 1) is not.
    mine.ValuesDiffMark(&a, &b, &theirs);
    EXPECT_EQ(nullptr, a.PropDefnGet("old"));
    EXPECT_EQ(2, mine.Values.GetCount());
    EXPECT_TRUE(mine.PropValGet("w")->MultVal);
    EXPECT_FALSE(mine.PropValGet("h")->MultVal);
}

} // namespace
