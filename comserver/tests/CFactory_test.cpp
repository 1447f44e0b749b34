// CFactory_test.cpp: the host-less factory: named data, writing update lists into the
// current entity, the entity it hands out, its message boxes, clearing its tables, the
// registry's and the module's factories.
#include "comserver/CFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/UiScript.h"

namespace {

// Empties the array first, so an array used twice holds the last list alone.
void Handles(std::initializer_list<const char*> list, CStringArray& out)
{
    out.RemoveAll();
    for (const char* h : list)
        out.Add(h);
}

TEST(CFactory, NamedDataReplacesTheFirstEntryAndKeepsLongValues)
{
    // The results tell the cases apart rather than reporting errors: DataSet answers 0 when it
    // appends and 1 when it replaces, while DataGet and DataDelete answer 0 for a key that is not
    // there.
    CFactory f;
    CString value;
    EXPECT_EQ(0, f.DataGet(kQrvDwgDBIDKey, value));
    EXPECT_EQ(0, f.DataSet(kQrvDwgDBIDKey, "12-3")) << "a new key is appended";
    EXPECT_EQ(1, f.DataGet(kQrvDwgDBIDKey, value));
    EXPECT_EQ("12-3", value.str());
    EXPECT_EQ(1, f.DataSet(kQrvDwgDBIDKey, "12-4")) << "a known key is replaced";
    EXPECT_EQ(1, f.namedData.GetSize());

    // 32785 bytes with a marker at index 32768, so a value cut or wrongly joined at that offset
    // would no longer compare equal.
    std::string big(0x8000 + 17, 'v');
    big[0x8000] = '|';
    EXPECT_EQ(0, f.DataSet("Big", big.c_str()));
    ASSERT_EQ(1, f.DataGet("Big", value));
    EXPECT_EQ(big, value.str());

    EXPECT_EQ(1, f.DataDelete("Big"));
    EXPECT_EQ(0, f.DataDelete("Big"));
    EXPECT_EQ(0, f.DataGet("Big", value));
}

TEST(CFactory, SetEntityValuesWritesEveryUpdateIntoEveryListedHandle)
{
    // states holds what the two updates start with and after what they must end with: a written
    // update moves from CAD_UPD_WRITE to CAD_UPD_WRITTEN, an unchanged one keeps CAD_UPD_NONE.
    // With no handles nothing is written, so even updates waiting to be written keep their state.
    struct Case {
        const char* name;
        std::initializer_list<const char*> handles;
        int states[2];
        int result;
        int after[2];
        const char* pairs;
    } cases[] = {
        {"no handles", {}, {CAD_UPD_WRITE, CAD_UPD_WRITE}, CAD_SETVAL_NOTHING, {CAD_UPD_WRITE, CAD_UPD_WRITE}, ""},
        {"all unchanged", {"A1"}, {CAD_UPD_NONE, CAD_UPD_NONE}, CAD_SETVAL_NOTHING, {CAD_UPD_NONE, CAD_UPD_NONE}, ""},
        {"written", {"A1"}, {CAD_UPD_WRITE, CAD_UPD_NONE}, CAD_SETVAL_WRITTEN, {CAD_UPD_WRITTEN, CAD_UPD_NONE},
         "Width=36;"},
        {"two handles", {"A1", "B2"}, {CAD_UPD_WRITE, CAD_UPD_WRITE}, CAD_SETVAL_WRITTEN,
         {CAD_UPD_WRITTEN, CAD_UPD_WRITTEN}, "Width=36;Mark=D-01;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFactory f;
        CCadPropUpdArray updates;
        updates.Add(new CCadPropUpd("d1", "Width", "36", c.states[0]));
        // An unchanged update is built without a name or value, so a pair written from it by
        // mistake would show up in the pairs string.
        updates.Add(c.states[1] == CAD_UPD_NONE ? new CCadPropUpd("d2", CAD_UPD_NONE)
                                                 : new CCadPropUpd("d2", "Mark", "D-01", c.states[1]));
        CStringArray handles;
        Handles(c.handles, handles);
        // In the last case both updates go to A1 and then to B2. The entity ends with the handle
        // B2, and each name appears once, because the second round adds no further pairs.
        EXPECT_EQ(c.result, f.SetEntityValues(handles, updates, "ignored.dwg"));
        EXPECT_EQ(c.after[0], updates[0]->state);
        EXPECT_EQ(c.after[1], updates[1]->state);
        std::string pairs;
        for (INT_PTR i = 0; i < f.entity.pairs.GetSize(); ++i)
            pairs += f.entity.pairs[i]->name.str() + "=" + f.entity.pairs[i]->value.str() + ";";
        EXPECT_EQ(c.pairs, pairs);
        if (handles.GetSize()) {
            EXPECT_EQ(handles[handles.GetSize() - 1].str(), f.entity.handle.str());
        }
        // The array holds plain pointers to the updates made with new above, so they are freed
        // here in every round.
        CadPropUpdArrayFree(updates);
    }
}

TEST(CFactory, HandsOutEntitiesCarryingOnlyTheCurrentHandle)
{
    CFactory f;
    f.entity.handle = "2F4";
    f.entity.SetMapId("Door");
    f.entity.AddPair("Width", "36", FALSE);
    // The argument does not choose the entity: "anything" still yields the current handle 2F4. The
    // caller owns the result, hence the unique_ptr.
    std::unique_ptr<CCadEntity> e(f.EntityFromHandle("anything"));
    CString out;
    e->GetHandle(out);
    EXPECT_EQ("2F4", out.str());
    EXPECT_FALSE(e->GetMapId(out));
    EXPECT_FALSE(e->GetPropValue("Width", out));

    vt::testing::UiScript ui;
    // SelectEntity only shows this box and returns an entity with an empty handle, so a caller
    // must cope with an entity that names no element.
    ui.messageBox("Select and Element", IDOK);
    std::unique_ptr<CCadEntity> picked(f.SelectEntity("Entity Mapping"));
    ASSERT_NE(nullptr, picked);
    picked->GetHandle(out);
    EXPECT_EQ("", out.str());
    // Callers have to check these iterators for null before using them.
    EXPECT_EQ(nullptr, f.NewIterData());
    EXPECT_EQ(nullptr, f.NewIterEntAll());
    EXPECT_EQ(nullptr, f.NewIterEntSel("Select"));
}

TEST(CFactory, ShowEntitiesFollowsEveryHandleWithACommaAndAsksToClose)
{
    // Two handles give "A1, B2, " and then the question; an empty list leaves the question
    // straight after the colon and blank. Of the three answers tried, IDYES alone yields TRUE.
    struct Case {
        std::initializer_list<const char*> handles;
        const char* text;
        int answer;
        BOOL result;
    } cases[] = {
        {{"A1", "B2"}, "EntitySelect: A1, B2, Close Window?", IDYES, TRUE},
        {{}, "EntitySelect: Close Window?", IDNO, FALSE},
        {{"A1"}, "EntitySelect: A1, Close Window?", IDCANCEL, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFactory f;
        vt::testing::UiScript ui;
        ui.messageBox(c.text, c.answer);
        CStringArray handles;
        Handles(c.handles, handles);
        EXPECT_EQ(c.result, f.ShowEntities(handles, ""));
        ASSERT_EQ(1u, ui.calls().size());
        EXPECT_EQ(c.text, ui.calls()[0].text);
    }
}

TEST(CFactory, ClearTablesForgetsNamedDataEntityValuesAndTheCurrentEntity)
{
    CFactory f;
    f.DataSet(kQrvDwgDBIDKey, "12-3");
    f.entity.handle = "2F4";
    f.entity.SetMapId("Door");
    f.entity.AddPair("Width", "36", FALSE);
    // Entity strings are kept per entity pointer and answer as DataSet does: 0 for a new entry, 1
    // for a replaced one.
    EXPECT_EQ(0, f.SetEntityString(&f.entity, "stored"));
    EXPECT_EQ(1, f.SetEntityString(&f.entity, "again"));
    CString out;
    EXPECT_EQ(1, f.GetEntityString(&f.entity, out));
    EXPECT_EQ("again", out.str());

    f.ClearTables();
    EXPECT_EQ(0, f.DataGet(kQrvDwgDBIDKey, out));
    EXPECT_EQ(0, f.entityValues.GetSize());
    EXPECT_TRUE(f.entity.handle.IsEmpty());
    EXPECT_TRUE(f.entity.mapId.IsEmpty());
    EXPECT_EQ(0, f.entity.pairs.GetSize());
    // Nothing is left to remove, so the answer is 0.
    EXPECT_EQ(0, f.RemoveEntityString(&f.entity));
}

TEST(CFactory, TheModuleNamesItsFactoriesAndTheRegistryDoesNot)
{
    std::unique_ptr<CCadFactory> named(CreateCadFactory("C:\\jobs\\a.dwg"));
    CString name;
    EXPECT_TRUE(named->GetName(name));
    EXPECT_EQ("C:\\jobs\\a.dwg", name.str());

    CMyDwgMgr mgr;
    std::unique_ptr<CCadFactory> plain(mgr.CreateFactory("C:\\jobs\\b.dwg"));
    // The name still holds the first path here, so the empty text below proves that a failed
    // GetName clears its output.
    EXPECT_FALSE(plain->GetName(name));
    EXPECT_EQ("", name.str());

    CFactory f;
    // No such window exists; the value is only stored and compared.
    f.talkBack = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(f.talkBack, f.GetMainWnd());
}

} // namespace
