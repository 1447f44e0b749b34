// CRecipeRip_test.cpp (add-on edition): detail components and annotations made with the
// add-on's builders: the detail key, keys and component values, the detail cache that spares a
// second load of the same key, and the annotation's map id and note.
#include "cad/CRecipeRip.h"

#include "cad/EntityWrapperFactory.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/tests/DrawingHost.h"
#include "platform/aec/AecBuilders.h"

namespace {

using namespace vt::aec;

// The tests create detail components and annotations in the current drawing and read them through
// CRecipeRip and CAnnotation, either directly by handle or through EntityWrapperFactory. Loaded
// values are kept in a cache under the detail key, which is built from the component's id record
// and not from its values. That cache is shared by all wrappers in the process, so SetUp and
// TearDown both clear it; otherwise one test's values would be served to the next.
class RecipeRipTest : public AecDrawingHost {
protected:
    void SetUp() override
    {
        AecDrawingHost::SetUp();
        ClearDetailCache();
    }
    void TearDown() override
    {
        ClearDetailCache();
        AecDrawingHost::TearDown();
    }
    static DetailComponentSpec Spec()
    {
        DetailComponentSpec spec;
        // Given in the order database id, component id, recipe id, row and table, as the detail
        // key checked in the first test shows.
        spec.id = ComponentId{"{DB-1}", "C-100", "R-7", 3, 4};
        spec.key1 = "06 11 00";
        spec.key2 = "Wood framing";
        // One value for each kind, plus an empty one and one of the unknown kind 9, so each
        // conversion is exercised.
        spec.mainValues = {{"Size", kText, "2x4"},
                           {"Length", kReal, "96"},
                           {"Count", kInteger, "12"},
                           {"Treated", kBool, "1"},
                           {"Nothing", kEmpty, ""},
                           {"Odd", 9, "x"},
                           {"Nail", kText, "8d"}};
        // The subcomponent repeats the name Nail; its value is kept apart by adding the component
        // id, as Nail{C-101}.
        spec.subs = {{"C-101", {{"Nail", kText, "16d"}}}};
        return spec;
    }
    std::string Make(const DetailComponentSpec& spec)
    {
        // The lock is held only while the component is made, so the tests read without it.
        DocLock lock(curDb());
        return DrawingBuilder::Handle(MakeDetailComponent(curDb(), spec));
    }
};

TEST_F(RecipeRipTest, DetailKeyKeysAndComponentValuesWithTheirKinds)
{
    std::string handle = Make(Spec());
    EXPECT_TRUE(IsDetailComponent(curDb(), handle.c_str()));
    CRecipeRipFromHandleStr detail(curDb(), handle.c_str());
    CString info, map("unchanged"), instance("unchanged");
    EXPECT_TRUE(detail.GetCadInfo(info));
    EXPECT_STREQ(info, "{DETAIL}{DBGUID {DB-1}}{COMPIDSTR C-100}{RECIPEID R-7}{ROWID 3}{TABLEID 4}");
    EXPECT_TRUE(detail.GetMapId(map));
    EXPECT_TRUE(detail.GetInstanceId(instance));
    EXPECT_STREQ(map, "06 11 00");
    EXPECT_STREQ(instance, "Wood framing");
    EXPECT_EQ(detail.IsMultEntPerPg(), 1);
    // Component values are read-only through the wrapper, and the refused write must not affect
    // the values loaded next.
    EXPECT_FALSE(detail.SetPropValue("Size", "2x6"));
    detail.LoadProperties();
    struct Case {
        const char* name;
        const char* value;
        int kind;
    } cases[] = {
        {"Size", "2x4", 2},  {"Length", "8'-0\"", 1}, {"Count", "12", 4}, {"Treated", "Yes", 0},
        {"Odd", "", 3},      {"Nail", "8d", 2},       {"Nail{C-101}", "16d", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = detail.Properties().find(c.name);
        ASSERT_NE(it, detail.Properties().end());
        EXPECT_STREQ(it->second.value, c.value);
        EXPECT_EQ(it->second.type, c.kind);
    }
    // Seven main values and one of the subcomponent make eight; leaving out the empty one gives
    // seven.
    EXPECT_EQ(detail.Properties().size(), std::size(cases)) << "the empty value adds nothing";
    CString keynote("unchanged");
    // The result is FALSE although the string is filled, so a caller must not take FALSE to mean
    // that nothing was returned.
    EXPECT_FALSE(detail.GetKeynote(keynote));
    EXPECT_STREQ(keynote, "C-100") << "without a KEYNOTE value: the main component's id";
}

TEST_F(RecipeRipTest, SecondComponentOfAKeyIsServedFromTheCacheWithoutLoadingAlsoWithoutTheLoadFlag)
{
    std::string first = Make(Spec());
    DetailComponentSpec other = Spec();
    // The id stays that of Spec, so both components share a detail key. The different values would
    // show if the second were read from the drawing.
    other.key1 = "other key";
    other.mainValues = {{"Size", kText, "not read"}};
    std::string second = Make(other); // same detail key, other values
    // The counter may already stand above zero from earlier tests, so only the increase is
    // checked.
    const int loads = DetailLoads();
    {
        // The factory's result is owned by the caller. The wrapper is gone at the end of the
        // block, so what serves the second component is the cache and not a living object.
        std::unique_ptr<CCadEntity> w(EntityWrapperFactory(first.c_str(), curDb(), true));
        ASSERT_TRUE(dynamic_cast<CRecipeRip*>(w.get()));
        EXPECT_FALSE(static_cast<CRecipeRip*>(w.get())->LoadedFromCache());
    }
    EXPECT_EQ(DetailLoads(), loads + 1);
    // With the load flag off the cached values must still be supplied, since no loading is needed
    // for them.
    for (bool load : {true, false}) {
        SCOPED_TRACE(load ? "load" : "no load");
        std::unique_ptr<CCadEntity> w(EntityWrapperFactory(second.c_str(), curDb(), load));
        CRecipeRip* detail = dynamic_cast<CRecipeRip*>(w.get());
        ASSERT_TRUE(detail);
        EXPECT_TRUE(detail->LoadedFromCache());
        CString value, map;
        EXPECT_TRUE(detail->GetPropValue("Size", value));
        // The value comes from the first component; the second one's own text is "not read".
        EXPECT_STREQ(value, "2x4");
        EXPECT_TRUE(detail->GetPropValue("Nail{C-101}", value));
        EXPECT_TRUE(detail->GetMapId(map));
        // The map id is cached along with the values, so the first component's key appears and not
        // "other key".
        EXPECT_STREQ(map, "06 11 00");
    }
    EXPECT_EQ(DetailLoads(), loads + 1) << "the library loaded the key once";
}

TEST_F(RecipeRipTest, ComponentWithoutIdRecordKeepsItsValuesButIsNotCached)
{
    DetailComponentSpec spec = Spec();
    // Without the record no detail key can be formed. The values are still loaded from the
    // component, but there is nothing to file them under in the cache.
    spec.withIdRecord = false;
    std::string handle = Make(spec);
    CRecipeRipFromHandleStr detail(curDb(), handle.c_str());
    std::string said = printed([&] { detail.LoadProperties(); });
    EXPECT_NE(said.find("\ngetCompIdFromObject failed for detail component"), std::string::npos) << said;
    EXPECT_EQ(detail.Properties().count("Size"), 1u);
    EXPECT_TRUE(DetailCache().empty());
}

TEST_F(RecipeRipTest, KeysTheComponentManagerRefusesLeaveTheComponentWithoutMap)
{
    DetailComponentSpec spec = Spec();
    // One empty key is enough for the pair to be refused. Both calls then return FALSE and the
    // output string keeps its earlier content.
    spec.key2 = "";
    std::string handle = Make(spec);
    CRecipeRipFromHandleStr detail(curDb(), handle.c_str());
    CString map("unchanged"), instance("unchanged");
    EXPECT_FALSE(detail.GetMapId(map));
    EXPECT_FALSE(detail.GetInstanceId(instance));
    EXPECT_STREQ(map, "unchanged");
}

TEST_F(RecipeRipTest, AnnotationMapsByItsTextWithTheNoteAsItsOneProperty)
{
    std::string handle;
    {
        DocLock lock(curDb());
        handle = DrawingBuilder::Handle(MakeAnnotation(curDb(), "SEE DETAIL 4", AcGePoint3d(1, 1, 0)));
    }
    EXPECT_TRUE(IsAnnotation(curDb(), handle.c_str()));
    // The two kinds exclude each other, and the factory must pick the annotation wrapper for this
    // handle.
    EXPECT_FALSE(IsDetailComponent(curDb(), handle.c_str()));
    std::unique_ptr<CCadEntity> w(EntityWrapperFactory(handle.c_str(), curDb(), true));
    CAnnotation* note = dynamic_cast<CAnnotation*>(w.get());
    ASSERT_TRUE(note);
    CString map, instance("unchanged"), info, value;
    EXPECT_TRUE(note->GetMapId(map));
    EXPECT_STREQ(map, "SEE DETAIL 4");
    EXPECT_TRUE(note->GetInstanceId(instance));
    // An annotation has no instance id of its own: the call succeeds and leaves the string as it
    // was, so a caller has to initialise it.
    EXPECT_STREQ(instance, "unchanged");
    EXPECT_TRUE(note->GetCadInfo(info));
    EXPECT_STREQ(info, "{ANNOTATION}");
    EXPECT_EQ(note->Properties().size(), 1u);
    // The property name includes the colon, and its value is the same text that serves as the map
    // id.
    EXPECT_TRUE(note->GetPropValue("NOTE:", value));
    EXPECT_STREQ(value, "SEE DETAIL 4");
    EXPECT_EQ(note->IsMultEntPerPg(), 1);
    // Unlike a design object, an annotation answers FALSE when asked for keys.
    EXPECT_FALSE(note->GetKeys(nullptr, nullptr));
}

} // namespace
