// CQrvValue_test.cpp: typed values: IsTrueText, parsing, formatting, list texts and the value
// check with the resource messages.
#include "datastore/CQrvValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "datastore/CQrvPropDefn.h"
#include "platform/win32/resources.h"
#include "testing/SourceTree.h"

namespace {

// Checks the typed value from four sides: reading truth words, switching between kinds, turning
// text into a value and back, and validating text against a property definition. ValueKind tells
// which member is in use: 0 boolean, 1 double, 2 integer, 3 reference, 4 string. Parse is lenient
// and takes what it can, while Validate refuses bad text with a message and leaves the value
// alone. The messages come from resources, so the validation tests run in a fixture that loads
// them.
TEST(CQrvValue, IsTrueText)
{
    const char* yes[] = {"true", "TRUE", "tRuE", "yes", "Yes", "YES", "1"};
    const char* no[] = {"", "0", "no", "y", "t", " true", "true ", "11", "yess"};
    for (const char* t : yes)
        EXPECT_TRUE(IsTrueText(t)) << t;
    for (const char* t : no)
        EXPECT_FALSE(IsTrueText(t)) << t;
    EXPECT_FALSE(IsTrueText(nullptr));
}

TEST(CQrvValue, SettersKeepOnlyTheirMember)
{
    CQrvValue v("text");
    v.IntSet(7);
    EXPECT_EQ(v.ValueKind, 2);
    // Each setter clears the members of the other kinds, so no stale text or number can be read
    // after a change of kind.
    EXPECT_TRUE(v.Text.IsEmpty());
    v.DoubleSet(2.5);
    EXPECT_EQ(v.IntValue, 0);
    v.BoolSet(TRUE);
    EXPECT_EQ(v.ValueKind, 0);
    EXPECT_EQ(v.DoubleValue, 0.0);
    v.RefSet("P-1");
    EXPECT_EQ(v.ValueKind, 3);
    EXPECT_FALSE(v.BoolValue);
    EXPECT_STREQ(v.RefGet(), "P-1");
    CQrvValue copy;
    copy.CopyFrom(v);
    EXPECT_EQ(copy.ValueKind, 3);
    EXPECT_STREQ(copy.TextGet(), "P-1");
}

TEST(CQrvValue, ParseAndFormat)
{
    struct Case {
        int dataType;
        const char* text;
        int kind;
        const char* formatted;
    } cases[] = {
        {0, "Yes", 0, "true"},
        {0, "no", 0, "false"},
        {1, "1.5", 1, "1.500000"},
        {1, "12.25", 1, "12.250000"},
        {1, "12abc", 1, "12.000000"},
        {1, "abc", 1, "0.000000"},
        {1, "-0.5", 1, "-0.500000"},
        {1, "123456.5", 1, "123456.500000"},
        {2, "-3", 2, "-3"},
        {2, "42 doors", 2, "42"},
        {2, "none", 2, "0"},
        {3, "P-2", 3, "P-2"},
        {4, "Oak", 4, "Oak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataType) + " " + c.text);
        CQrvValue v;
        // Numbers are read from the front of the text as far as they go: "12abc" gives 12, "42
        // doors" gives 42, and text without a leading number gives 0.
        v.Parse(c.dataType, c.text);
        EXPECT_EQ(v.ValueKind, c.kind);
        // The starting text shows that Format really writes its result in each case.
        CString out("unchanged");
        v.Format(out);
        EXPECT_STREQ(out, c.formatted);
    }
    CQrvValue v(5);
    v.Parse(9, "x");
    EXPECT_EQ(v.ValueKind, 2) << "an unknown data type leaves the value";
    EXPECT_EQ(v.IntValue, 5);
    CQrvValue small(0.25);
    CString out;
    small.Format(out);
    EXPECT_STREQ(out, "0.250000");
    small.ValueKind = 9;
    small.Format(out);
    EXPECT_STREQ(out, "0.250000") << "an unknown kind leaves the text";
}

TEST(CQrvValue, ListTexts)
{
    CString list;
    // ListAppend puts a semicolon between items and a backslash before any semicolon or backslash
    // inside one, so "a;b" is stored as a\;b and stays a single item.
    CQrvValue("a;b").ListAppend(list);
    EXPECT_STREQ(list, "a\\;b");
    CQrvValue("c\\d").ListAppend(list);
    EXPECT_STREQ(list, "a\\;b;c\\\\d");
    CQrvValue(3).ListAppend(list);
    EXPECT_STREQ(list, "a\\;b;c\\\\d;3");
    // The cursor points into the buffer of list, so list must not change until parsing is done.
    const char* cursor = list;
    const char* wanted[] = {"a;b", "c\\d", "3"};
    for (const char* w : wanted) {
        CQrvValue v;
        // Each call undoes the escapes of one item and moves the cursor past its separator, ready
        // for the next call.
        v.ListParseNext(4, cursor);
        EXPECT_STREQ(v.Text, w);
    }
    EXPECT_EQ(*cursor, '\0');

    struct Case {
        const char* list;
        const char* item;
        const char* rest;
    } cases[] = {
        {"", "", ""},
        {";x", "", "x"},
        {"a\\", "a", ""},
        {"a\\b;c", "ab", "c"},
        {"x;;y", "x", ";y"},
    };
    // A backslash before an ordinary character is dropped, as is one at the very end. In "x;;y"
    // the rest is ";y", so the next call would give an empty item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const char* p = c.list;
        // The old text shows that an empty item overwrites the value instead of leaving it.
        CQrvValue v("old");
        v.ListParseNext(4, p);
        EXPECT_STREQ(v.Text, c.item);
        EXPECT_STREQ(p, c.rest);
    }
}

// Makes the message strings of the resource script available to Validate for the length of one
// test.
class CQrvValueValidate : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        module = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
        ASSERT_NE(module, nullptr) << error;
        // The current handle is saved before the switch so that TearDown can put it back.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        // The previous handle goes back before the module is freed, so the process is never left
        // with a handle to a freed module.
        AfxSetResourceHandle(previous);
        if (module)
            FreeResourceModule(module);
    }

    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
};

TEST_F(CQrvValueValidate, NumbersAndStrings)
{
    CQrvPropDefn dbl;
    dbl.DataType = 1;
    dbl.MinIncl = "0";
    dbl.MaxIncl = "10";
    CQrvPropDefn num;
    num.DataType = 2;
    num.MinIncl = "-2";
    num.MaxIncl = "5";
    // DataType keeps its default here, and Validate treats that as a string.
    CQrvPropDefn str;
    str.LenMin = 2;
    str.LenMax = 4;
    str.MinIncl = "b";
    CQrvPropDefn free; // no limits stored: LenMin and LenMax -1
    CQrvPropDefn zero;
    zero.LenMin = 0;
    zero.LenMax = 0;
    CQrvPropDefn upper;
    upper.MaxIncl = "m";
    struct Case {
        const char* id;
        // A pointer lets many rows share one definition. The definitions must outlive the table,
        // which holds because they are locals declared above it.
        const CQrvPropDefn* defn;
        const char* text;
        int ok;
        const char* message;
        int kind;
    } cases[] = {
        {"double min", &dbl, "0", 1, "", 1},
        {"double max", &dbl, "10", 1, "", 1},
        {"double mid", &dbl, "5.5", 1, "", 1},
        {"double blank is 0", &dbl, "", 1, "", 1},
        {"double under", &dbl, "-1", 0, "Value is less that the minimum of 0", 4},
        {"double over", &dbl, "10.5", 0, "Value is over the maximum of 10", 4},
        {"double two points", &dbl, "1.2.3", 0, "Value is not a valid decimal number", 4},
        {"double letters", &dbl, "1a", 0, "Value is not a valid decimal number", 4},
        {"int ok", &num, "5", 1, "", 2},
        {"int blank is 0", &num, " ", 1, "", 2},
        {"int decimal", &num, "1.5", 0, "Value is not a valid integer number", 4},
        {"int under", &num, "-3", 0, "Value is less that the minimum of -2", 4},
        {"int over", &num, "6", 0, "Value is over the maximum of 5", 4},
        {"string too short", &str, "c", 0, "Value is less than the minimum of 2 characters", 4},
        {"string too long", &str, "bcdef", 0, "Value exceed the maximum of 4 characters", 4},
        {"string before min", &str, "aa", 0, "Value is less that the minimum of b", 4},
        {"string equal min", &str, "bb", 1, "", 4},
        {"string after min", &str, "ba", 1, "", 4},
        {"string after max", &upper, "n", 0, "Value is over the maximum of m", 4},
        {"string equal max", &upper, "m", 1, "", 4},
        {"string bytes compare unsigned", &upper, "\xC3\xA9", 0, "Value is over the maximum of m", 4},
        {"no limits stored", &free, "", 1, "", 4},
        {"zero limits", &zero, "", 1, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new value has kind 4, which is why each refused row expects 4 even for a number
        // definition.
        CQrvValue v;
        CString message;
        // String limits compare bytes, not lengths: "aa" is before "b" and "ba" after it. The byte
        // C3 counts as 195 and so lies above "m" (109); as a signed char it would be negative and
        // pass.
        EXPECT_EQ(v.Validate(c.text, *c.defn, message), c.ok);
        EXPECT_STREQ(message, c.message);
        EXPECT_EQ(v.ValueKind, c.kind) << "a refused text leaves the value";
    }
    CQrvValue v;
    CString message;
    ASSERT_EQ(v.Validate("7.25", dbl, message), 1);
    EXPECT_DOUBLE_EQ(v.DoubleValue, 7.25);
    // "b" meets the lower limit but is one character short of LenMin 2. The same value and message
    // are then used again for a text that passes.
    ASSERT_EQ(v.Validate("b", str, message), 0);
    ASSERT_EQ(v.Validate("bcd", str, message), 1);
    EXPECT_STREQ(v.Text, "bcd");
}

TEST_F(CQrvValueValidate, BooleanAndReferenceAreRefused)
{
    // The refusal for these types comes without a message: the caller's own text stays, so only
    // the return value tells of it.
    for (int type : {0, 3, 7}) {
        SCOPED_TRACE(type);
        CQrvPropDefn defn;
        defn.DataType = type;
        CQrvValue v("kept");
        CString message("given");
        EXPECT_EQ(v.Validate("true", defn, message), 0);
        EXPECT_STREQ(message, "given");
        EXPECT_STREQ(v.Text, "kept");
    }
}

} // namespace
