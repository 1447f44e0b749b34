// CQrvPropVal_test.cpp: current values and version values: exact text, write conditions,
// legacy keywords, times beyond 32 bits, map copies.
#include "datastore/CQrvPropVal.h"

#include <gtest/gtest.h>

#include "datastore/tests/RecordText.h"

namespace {

// ChgTime is written even when it is 0, while the other fields are written only once they differ
// from their initial values. Each field is therefore set before the full text is compared.
TEST(CQrvPropVal, WritesAndReadsBack)
{
    CQrvPropVal v;
    EXPECT_EQ(TextOf(v), "ChgTime(0) ") << "initial fields write only ChgTime";
    v.Link = 2;
    v.CatAssign = TRUE;
    v.IssueFlag = TRUE;
    v.MultVal = TRUE;
    v.RdOnly = TRUE;
    v.ChgTime = 1700000000;
    v.ChgUser = "amy";
    v.DefID = "PD1";
    v.IssueDesc = "check";
    v.RefPage = "4-2-1";
    v.RefSysNode = "SN";
    v.Value = "Oak";
    const std::string text = TextOf(v);
    EXPECT_EQ(text, "CatAssign(1) ChgTime(1700000000) ChgUser(\"amy\") IssueFlag(1) MultVal(1) DefID(\"PD1\") "
                    "IssueDesc(\"check\") Link(2) RdOnly(1) RefPage(\"4-2-1\") RefSysNode(\"SN\") Value(\"Oak\") ");
    CQrvPropVal back;
    // EntLiteral, EntSource and the unknown block are passed over without an error. Had any of
    // them been kept, the second text would differ.
    EXPECT_EQ(ReadFrom(back, "EntLiteral(\"x\") EntSource(3) Other{ Value(\"no\") } " + text), 0);
    EXPECT_EQ(TextOf(back), text);
}

// Times from -2147483648 to 2147483647 are written as plain integers, and one step beyond either
// end the text gets a ".0". Both forms must read back to the same time.
TEST(CQrvPropVal, TimesOutsideThe32BitRange)
{
    struct Case {
        __time64_t time;
        const char* text;
    } cases[] = {
        {0, "ChgTime(0) "},
        {-1, "ChgTime(-1) "},
        {2147483647, "ChgTime(2147483647) "},
        {-2147483647 - 1, "ChgTime(-2147483648) "},
        {2147483648LL, "ChgTime(2147483648.0) "},
        {4102444800LL, "ChgTime(4102444800.0) "}, // 2100-01-01
        {-2147483649LL, "ChgTime(-2147483649.0) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CQrvPropVal v;
        v.ChgTime = c.time;
        EXPECT_EQ(TextOf(v), c.text);
        CQrvPropVal back;
        ReadFrom(back, c.text);
        EXPECT_EQ(back.ChgTime, c.time);
    }
    CQrvPropVal old;
    // The negative number is 3000000000 wrapped to 32 bits. The reader does not undo the wrap and
    // takes it as the negative time it states.
    ReadFrom(old, "ChgTime(-1294967296)");
    EXPECT_EQ(old.ChgTime, -1294967296LL) << "a stored int is sign-extended";
}

TEST(CQrvPropValVers, WritesAndReadsBack)
{
    // Unlike a current value, a version value at its initial state writes nothing at all.
    CQrvPropValVers v;
    EXPECT_EQ(TextOf(v), "");
    v.DefID = "PD1";
    v.IssDesc = "d";
    v.IssFlag = TRUE;
    EXPECT_EQ(TextOf(v), "DefID(\"PD1\") IssDesc(\"d\") IssFlag(1) ") << "an empty Value is not written";
    v.Value = "x";
    const std::string text = TextOf(v);
    CQrvPropValVers back;
    EXPECT_EQ(ReadFrom(back, "Unknown(1) " + text), 0);
    EXPECT_EQ(TextOf(back), text);
}

TEST(CQrvPropValVers, MapCopyAndFree)
{
    CQrvPropValVersMap source, target;
    auto* a = new CQrvPropValVers;
    a->DefID = "A";
    a->Value = "1";
    source.SetAt("A", a);
    auto* old = new CQrvPropValVers;
    target.SetAt("Z", old);
    // The copy first drops what the target held, entry "Z" included, and then makes new objects,
    // so the two maps never share a value.
    PropValVersMapCopy(target, source);
    ASSERT_EQ(target.GetCount(), 1);
    CQrvPropValVers* got = nullptr;
    ASSERT_TRUE(target.Lookup("A", got));
    EXPECT_NE(got, a);
    EXPECT_STREQ(got->Value, "1");
    // Source and target are the same map here. Clearing the target first would lose the entry, so
    // this case must leave it as it is.
    PropValVersMapCopy(target, target);
    EXPECT_EQ(target.GetCount(), 1);
    // Freeing deletes the values and empties the map. Both maps have to be freed, because each
    // owns its own objects.
    PropValVersMapFree(target);
    PropValVersMapFree(source);
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_EQ(source.GetCount(), 0);
}

} // namespace
