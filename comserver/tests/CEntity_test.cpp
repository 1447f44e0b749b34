// CEntity_test.cpp: the host-less entity's pairs (first match, replace or append), its ids,
// resets and copies, and the property iterator's names, display texts and kind.
#include "comserver/CEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Joins the pairs in array order as name=value; so that one string comparison checks order,
// duplicates and empty values at once. No pairs give an empty string.
std::string Pairs(const CEntity& e)
{
    std::string out;
    for (INT_PTR i = 0; i < e.pairs.GetSize(); ++i)
        out += e.pairs[i]->name.str() + "=" + e.pairs[i]->value.str() + ";";
    return out;
}

TEST(CEntity, PropertiesAreTheFirstPairOfTheirName)
{
    CEntity e;
    e.AddPair("Width", "36", FALSE);
    e.AddPair("Width", "40", FALSE); // names need not be unique
    // A null value is stored as an empty one, and the pair still counts as found.
    e.AddPair("Mark", nullptr, FALSE);
    CString out("kept");
    EXPECT_TRUE(e.GetPropValue("Width", out));
    EXPECT_EQ("36", out.str());
    EXPECT_TRUE(e.GetPropValue("Mark", out));
    EXPECT_EQ("", out.str());
    // Refilled so that the failed lookup below can show that a miss leaves the output alone.
    out = "kept";
    EXPECT_FALSE(e.GetPropValue("width", out)) << "names compare with case";
    EXPECT_EQ("kept", out.str());

    // Only the first Width changes, from 36 to 42, and the second keeps its 40. Height has no pair
    // yet, so it goes to the end.
    EXPECT_TRUE(e.SetPropValue("Width", "42"));
    EXPECT_TRUE(e.SetPropValue("Height", "80"));
    EXPECT_EQ("Width=42;Width=40;Mark=;Height=80;", Pairs(e));
    // TRUE as the last argument drops the pairs held so far before the new one is added.
    e.AddPair("Only", "1", TRUE);
    EXPECT_EQ("Only=1;", Pairs(e));
}

TEST(CEntity, IdsResetAndCopies)
{
    CEntity e;
    // Unlike GetPropValue, a failed GetMapId overwrites its output: the x becomes empty.
    CString out("x");
    EXPECT_FALSE(e.GetMapId(out)) << "an empty map id is no map id";
    EXPECT_EQ("", out.str());
    e.handle = "2F4";
    e.SetMapId("Door");
    e.SetInstanceId("I-9");
    e.AddPair("Width", "36", FALSE);
    EXPECT_TRUE(e.GetMapId(out));
    EXPECT_EQ("Door", out.str());
    EXPECT_TRUE(e.GetInstanceId(out));
    EXPECT_EQ("I-9", out.str());
    EXPECT_TRUE(e.GetCadInfo(out));
    EXPECT_EQ("TEST CAD MAP INFO", out.str());
    EXPECT_EQ(1, e.IsMultEntPerPg());
    CStringArray values;
    EXPECT_FALSE(e.Reserved("Width", &values));
    EXPECT_EQ(0, values.GetSize());

    // The copy takes the handle and leaves ids and pairs behind.
    CEntity copy(&e);
    copy.GetHandle(out);
    EXPECT_EQ("2F4", out.str());
    EXPECT_TRUE(copy.mapId.IsEmpty());
    EXPECT_TRUE(copy.instanceId.IsEmpty());
    EXPECT_EQ(0, copy.pairs.GetSize());

    e.Reset();
    EXPECT_TRUE(e.handle.IsEmpty() && e.mapId.IsEmpty() && e.instanceId.IsEmpty());
    EXPECT_EQ(0, e.pairs.GetSize());
}

TEST(CIteratorProperties, ListsThePairsInOrderWithTheirDisplayTextAndKind)
{
    CEntity e;
    e.AddPair("Width", "36", FALSE);
    e.AddPair("Fire Rating", "90", FALSE);
    std::unique_ptr<CCadIterProp> it(e.NewIterProp());
    std::string seen;
    while (it->HasNext()) {
        CString name, display;
        int type = 0;
        it->GetNext(name, &display, &type);
        seen += name.str() + "/" + display.str() + "/" + std::to_string(type) + ";";
    }
    EXPECT_EQ("Width/WidthDescription/4;Fire Rating/Fire RatingDescription/4;", seen);
    EXPECT_FALSE(it->HasNext());
    CString name("kept");
    // The iterator takes null for the display text and the kind.
    it->GetNext(name, nullptr, nullptr); // past the end: nothing
    EXPECT_EQ("kept", name.str());
}

} // namespace
