// CRPrefs_test.cpp: the field codecs and typed values of the preference stores.
#include "foundation/CRPrefs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// An in-memory store: the typed operations are built only on Read and Write.
class MemPrefs : public CRPrefs {
public:
    std::map<std::string, std::string> values;
    BOOL Read(const char* name, CString& value) override
    {
        // Leaves the value untouched when the name is absent; the typed reads below depend on this
        // to keep their defaults.
        auto it = values.find(name);
        if (it == values.end())
            return FALSE;
        value = it->second.c_str();
        return TRUE;
    }
    void Write(const char* name, const char* value) override { values[name] = value; }
};

} // namespace

TEST(CRPrefs, IntegerAndHexFields)
{
    struct Case {
        const char* text;
        int want;
        const char* rest;
    };
    // A minus sign before or after the digits makes the number negative, and a second one does not
    // cancel it. The field ends at a semicolon, which is consumed. Any other character stops the
    // parse and stays: "12x;5" gives 12 and leaves "x;5".
    const Case ints[] = {
        {"-5", -5, ""}, {"5-", -5, ""}, {"-5-", -5, ""}, {"1;2", 1, "2"}, {"", 0, ""},
        {"12x;5", 12, "x;5"}, {";7", 0, "7"}, {"--3", -3, ""}, {"007", 7, ""},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(c.text);
        const char* p = c.text;
        EXPECT_EQ(ParseIntField(p), c.want);
        EXPECT_STREQ(p, c.rest);
    }
    // Parsing again from the stray character gives 0 without moving on, so a loop over fields
    // cannot count on progress.
    const char* p = "12x;5";
    EXPECT_EQ(ParseIntField(p), 12);
    EXPECT_EQ(ParseIntField(p), 0) << "a stray character stays under the cursor";

    struct HexCase {
        const char* text;
        DWORD want;
        const char* rest;
    };
    // Digits may be in either case, but there is no sign: "-1" gives 0 with the cursor still on
    // the minus.
    const HexCase hexes[] = {
        {"ff;1", 0xFF, "1"}, {"DeadBeef", 0xDEADBEEF, ""}, {"-1", 0, "-1"}, {"", 0, ""}, {"1g", 1, "g"},
    };
    for (const HexCase& c : hexes) {
        SCOPED_TRACE(c.text);
        const char* q = c.text;
        EXPECT_EQ(ParseHexField(q), c.want);
        EXPECT_STREQ(q, c.rest);
    }
}

TEST(CRPrefs, EscapedTextAndStringLists)
{
    CString text;
    // Semicolons and backslashes inside the text get a backslash, and a separating semicolon goes
    // in front if the text already has content.
    AppendEscapedField(text, "a;b");
    AppendEscapedField(text, "c\\d");
    // This variant does not escape, so "raw;x" will read back as two fields, "raw" and "x".
    AppendTextField(text, "raw;x");
    EXPECT_STREQ(text, "a\\;b;c\\\\d;raw;x");
    // The cursor points into the buffer of text, so text must not change while fields are parsed
    // from it.
    const char* p = text;
    CString f;
    ParseEscapedField(p, f);
    EXPECT_STREQ(f, "a;b");
    ParseEscapedField(p, f);
    EXPECT_STREQ(f, "c\\d");
    ParseEscapedField(p, f);
    EXPECT_STREQ(f, "raw");
    const char* tail = "end\\";
    ParseEscapedField(tail, f);
    EXPECT_STREQ(f, "end") << "a last backslash is dropped";

    CStringArray list;
    list.Add("a;b");
    list.Add("c");
    CString listText;
    // The item count comes first, then each item in escaped form, which keeps the semicolon in
    // "a;b" from splitting it.
    AppendStringListField(listText, list);
    EXPECT_STREQ(listText, "2;a\\;b;c");

    struct Case {
        const char* text;
        std::vector<std::string> want;
    };
    // The count decides how many items are added, not the text that follows: 3 with two items
    // present adds an empty third, while 0 or a negative count adds none.
    const Case cases[] = {
        {"2;a\\;b;c", {"keep", "a;b", "c"}},
        {"3;a;b", {"keep", "a", "b", ""}}, // missing items read as empty strings
        {"0;x", {"keep"}},
        {"-2;x", {"keep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStringArray got;
        got.Add("keep"); // the list is not emptied first
        const char* q = c.text;
        ParseStringListField(q, got);
        // Stops the test on a wrong size before the loop below indexes the list.
        ASSERT_EQ(got.GetSize(), static_cast<INT_PTR>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_STREQ(got[static_cast<INT_PTR>(i)], c.want[i].c_str());
    }
}

TEST(CRPrefs, PointsRectsAndWindowPlacement)
{
    CString text;
    // A point adds two fields, x and y, and a rectangle four in the order left, top, right,
    // bottom.
    AppendPointField(text, -1, 2);
    AppendRectField(text, RECT{1, 2, 3, 4});
    EXPECT_STREQ(text, "-1;2;1;2;3;4");

    WINDOWPLACEMENT wp;
    wp.flags = 0;
    wp.showCmd = 1;
    wp.ptMinPosition = POINT{-1, -1};
    wp.ptMaxPosition = POINT{-1, -1};
    wp.rcNormalPosition = RECT{120, 80, 760, 560};
    // Starts with old content to show that the placement replaces the text, whereas the Append
    // functions add to it.
    CString placed("old text");
    FormatWindowPlacement(wp, placed);
    EXPECT_STREQ(placed, "0;1;-1;-1;-1;-1;120;80;760;560");

    WINDOWPLACEMENT back;
    ParseWindowPlacement("2;3;-1;-1;-32000;-32000;10;20;30;40", back);
    // The length is not among the ten stored fields, so the parser fills it in itself; Windows
    // expects it to be set before a placement is applied.
    EXPECT_EQ(back.length, sizeof(WINDOWPLACEMENT));
    EXPECT_EQ(back.flags, 2u);
    EXPECT_EQ(back.showCmd, 3u);
    EXPECT_EQ(back.ptMaxPosition.x, -32000);
    EXPECT_EQ(back.rcNormalPosition.left, 10);
    EXPECT_EQ(back.rcNormalPosition.bottom, 40);
    FormatWindowPlacement(back, placed);
    EXPECT_STREQ(placed, "2;3;-1;-1;-32000;-32000;10;20;30;40");
}

TEST(CRPrefs, TypedValuesWriteTheirTextAndReadTheFirstField)
{
    MemPrefs prefs;
    struct Case {
        const char* id;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*write)(CRPrefs&);
        const char* stored;
    };
    // Doubles are stored as whole hundredths, cut off toward zero: 0.999 becomes 99, 1.239 becomes
    // 123 and -0.5 becomes -50. A bool is written as the number it was given, so 5 stays 5, and
    // hex text is lower case without a prefix.
    const Case cases[] = {
        {"int", [](CRPrefs& p) { p.WriteInt("v", -42); }, "-42"},
        {"bool 5", [](CRPrefs& p) { p.WriteBool("v", 5); }, "5"},
        {"hex", [](CRPrefs& p) { p.WriteHex("v", 0xBEEF); }, "beef"},
        {"double 0.999", [](CRPrefs& p) { p.WriteDouble("v", 0.999); }, "99"},
        {"double 2.0", [](CRPrefs& p) { p.WriteDouble("v", 2.0); }, "200"},
        {"double 1.239", [](CRPrefs& p) { p.WriteDouble("v", 1.239); }, "123"},
        {"double -0.5", [](CRPrefs& p) { p.WriteDouble("v", -0.5); }, "-50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        c.write(prefs);
        EXPECT_EQ(prefs.values["v"], c.stored);
    }

    // Each read takes the first field and ignores the rest, so "1;2" gives 1 and "ff;0" gives
    // 0xFF. ReadBool turns the stored 5 into 1, and ReadDouble divides 150 by 100.
    prefs.values["n"] = "1;2";
    prefs.values["b"] = "5";
    prefs.values["h"] = "ff;0";
    prefs.values["d"] = "150";
    prefs.values["empty"] = "";
    // The 99s differ from each expected result, so a read that set nothing would show up.
    int n = 99;
    BOOL b = 99;
    DWORD h = 99;
    double d = 99;
    EXPECT_TRUE(prefs.ReadInt("n", n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(prefs.ReadBool("b", b));
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(prefs.ReadHex("h", h));
    EXPECT_EQ(h, 0xFFu);
    EXPECT_TRUE(prefs.ReadDouble("d", d));
    EXPECT_DOUBLE_EQ(d, 1.5);

    // A present empty value reads as 0; an absent one leaves the default.
    n = 7, b = 7, h = 7;
    EXPECT_TRUE(prefs.ReadInt("empty", n));
    EXPECT_TRUE(prefs.ReadBool("empty", b));
    EXPECT_TRUE(prefs.ReadHex("empty", h));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(h, 0u);
    n = 7, d = 7;
    WINDOWPLACEMENT wp;
    // Marks the structure, so the last check can tell that a failed read did not write to it.
    wp.showCmd = 7;
    EXPECT_FALSE(prefs.ReadInt("absent", n));
    EXPECT_FALSE(prefs.ReadDouble("absent", d));
    EXPECT_FALSE(prefs.ReadWindowPlacement("absent", wp));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(wp.showCmd, 7u);
}
