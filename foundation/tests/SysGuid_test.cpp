// SysGuid_test.cpp: GUID texts.
#include "foundation/SysGuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks the text form of GUIDs: a fixed value formatted without and with braces, then 200
// generated ones tested for shape and uniqueness. Digits are upper case with leading zeros, and
// the first two bytes of Data4 form the fourth group, the other six the fifth.
TEST(SysGuid, FormatsBothForms)
{
    GUID g;
    g.Data1 = 0x0123ABCD;
    g.Data2 = 0x00EF;
    g.Data3 = 0x4A5B;
    const BYTE d4[8] = {0x8C, 0x01, 0x02, 0x03, 0xA4, 0xB5, 0xC6, 0xD7};
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = d4[i];
    CString s;
    FormatGuid(&g, s);
    EXPECT_STREQ(s, "0123ABCD-00EF-4A5B-8C01-0203A4B5C6D7");
    GuidToString(s, &g);
    EXPECT_STREQ(s, "{0123ABCD-00EF-4A5B-8C01-0203A4B5C6D7}");
}

TEST(SysGuid, NewIdsAreWellFormedAndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        CString s;
        CreateGuidString(s);
        ASSERT_EQ(s.GetLength(), 36);
        for (int k = 0; k < 36; ++k) {
            char c = s[k];
            // Groups of 8, 4, 4, 4 and 12 digits put the four dashes at 8, 13, 18 and 23, which
            // makes 36 characters.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(c, '-') << s.GetString();
            else
                ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << s.GetString();
        }
        seen.insert(s.str());
    }
    EXPECT_EQ(seen.size(), 200u);
}
