// CRPrefsTxt_test.cpp: the text-file preference store on files in a temporary folder.
#include "foundation/CRPrefsTxt.h"

#include <gtest/gtest.h>

#include "testing/TempDir.h"

using vt::testing::ReadFileBytes;
using vt::testing::TempDir;
using vt::testing::WriteFileBytes;

// Checks a preference store held in memory as a sorted list of names and values, which is loaded
// from and saved to a text file of name=value lines. Names compare without case: a later write
// changes the value but keeps the spelling used first. Load replaces the list and accepts LF or CR
// LF line ends, while Save writes the sorted list with CR LF.
TEST(CRPrefsTxt, KeepsNamesSortedWithoutCaseAndTheirFirstCase)
{
    CRPrefsTxt prefs;
    const char* names[] = {"zeta", "Alpha", "mid", "beta", "ALPHA", "Zeta"};
    for (const char* n : names)
        prefs.Write(n, n);
    ASSERT_EQ(prefs.GetCount(), 4);
    const char* order[] = {"Alpha", "beta", "mid", "zeta"};
    const char* values[] = {"ALPHA", "beta", "mid", "Zeta"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(prefs.GetAt(i)->name, order[i]);
        EXPECT_STREQ(prefs.GetAt(i)->value, values[i]);
    }
    int at = 99;
    // A failed Find sets the index to the last entry that sorts before the name: -1 for "AAA", and
    // 1 for "c", which follows "beta". A new entry belongs one place after it.
    EXPECT_EQ(prefs.Find("AAA", &at), nullptr);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(prefs.Find("c", &at), nullptr);
    EXPECT_EQ(at, 1);
    ASSERT_NE(prefs.Find("MID", &at), nullptr);
    EXPECT_EQ(at, 2);
    CString v("untouched");
    EXPECT_FALSE(prefs.Read("nope", v));
    EXPECT_STREQ(v, "untouched");
}

TEST(CRPrefsTxt, LoadReadsEveryLineWhole)
{
    TempDir dir;
    std::string longValue(5000, 'v');
    // The name ends at the first equals sign and the value keeps its blanks, so Eq holds "a=b =c
    // ". A line without an equals sign is skipped, and the last line needs no line end.
    WriteFileBytes(dir.file("p.txt"), "Width=10\r\nno equals sign\r\nwidth=20\r\n=empty name\r\n"
                                      "Eq=a=b =c \r\nLong=" + longValue + "\r\nLast=kept");
    CRPrefsTxt prefs;
    prefs.Write("stale", "x");
    ASSERT_TRUE(prefs.Load(dir.windows("p.txt").c_str()));
    struct Case {
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"Width", "20"}, {"", "empty name"}, {"Eq", "a=b =c "}, {"Long", longValue}, {"Last", "kept"},
    };
    // Six lines have an equals sign, but Width and width share one entry.
    EXPECT_EQ(prefs.GetCount(), 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString v;
        ASSERT_TRUE(prefs.Read(c.name, v));
        EXPECT_EQ(v.str(), c.value);
    }
    ASSERT_NE(prefs.Find("width"), nullptr);
    EXPECT_STREQ(prefs.Find("width")->name, "Width");
    CString stale;
    EXPECT_FALSE(prefs.Read("stale", stale)) << "Load replaces the contents";
}

TEST(CRPrefsTxt, SaveWritesSortedCrLfLines)
{
    TempDir dir;
    WriteFileBytes(dir.file("in.txt"), "b=2\nC=3\na=1\n");
    CRPrefsTxt prefs;
    ASSERT_TRUE(prefs.Load(dir.file("in.txt").c_str()));
    prefs.Write("B", "two");
    ASSERT_TRUE(prefs.Save(dir.file("out.txt").c_str()));
    EXPECT_EQ(ReadFileBytes(dir.file("out.txt")), "a=1\r\nb=two\r\nC=3\r\n");

    CRPrefsTxt other;
    other.Write("x", "y");
    EXPECT_FALSE(other.Load(dir.file("missing.txt").c_str()));
    // A failed Load still empties the list, so the earlier entry x is gone.
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_FALSE(prefs.Save(dir.file("no/such/folder/out.txt").c_str()));
}
