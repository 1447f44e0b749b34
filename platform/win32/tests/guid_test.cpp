// guid_test.cpp: random version-4 GUIDs and their text forms.
#include "platform/win32/guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

// Creates random GUIDs, turns them into text and back, and parses fixed texts to pin down field
// order and refusals. A hundred rounds check pattern, uniqueness and the round trip together.
TEST(Guid, RandomVersion4InBothForms)
{
    std::set<std::string> seen;
    // The fixed 4 is the version digit; the class 89AB admits the digits whose top two bits are
    // binary 10, the variant.
    const std::regex plain("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 100; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        std::string s = vt::win32::GuidToString(g);
        EXPECT_EQ(s.size(), 36u);
        EXPECT_TRUE(std::regex_match(s, plain)) << s;
        std::string braced = vt::win32::GuidToString(g, true);
        EXPECT_EQ(braced, "{" + s + "}");
        EXPECT_TRUE(seen.insert(s).second);
        GUID back;
        ASSERT_TRUE(vt::win32::GuidFromString(braced, back));
        EXPECT_EQ(back, g);
    }
    EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

TEST(Guid, FieldsAndParsing)
{
    GUID g;
    ASSERT_TRUE(vt::win32::GuidFromString("{0a1b2c3d-4E5F-6789-abcd-EF0123456789}", g));
    EXPECT_EQ(g.Data1, 0x0A1B2C3Du);
    EXPECT_EQ(g.Data2, 0x4E5F);
    EXPECT_EQ(g.Data3, 0x6789);
    EXPECT_EQ(g.Data4[0], 0xAB);
    EXPECT_EQ(g.Data4[7], 0x89);
    EXPECT_EQ(vt::win32::GuidToString(g), "0A1B2C3D-4E5F-6789-ABCD-EF0123456789");
    EXPECT_EQ(vt::win32::GuidToString(GUID_NULL, true), "{00000000-0000-0000-0000-000000000000}");

    struct Case {
        const char* text;
    };
    // In turn: empty, one digit short, a hyphen replaced by a digit at the right length, an
    // unclosed brace, and a character that is not hexadecimal.
    const Case bad[] = {{""}, {"0A1B2C3D-4E5F-6789-ABCD-EF012345678"}, {"0A1B2C3D-4E5F-6789-ABCDEEF0123456789"},
                        {"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789"}, {"0A1B2C3D-4E5F-6789-ABCD-EF012345678G"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        // Starts from a known value to show that a failed parse leaves the output untouched.
        GUID out = g;
        EXPECT_FALSE(vt::win32::GuidFromString(c.text, out));
        EXPECT_EQ(out, g);
    }
}
