// bstr_test.cpp: BSTR allocation and the UTF-8 / UTF-16 conversions.
#include "platform/com/bstr.h"

#include <gtest/gtest.h>

namespace {

TEST(Bstr, RoundTripsKeepEveryCharacterAndEmbeddedZeros)
{
    // units counts UTF-16 units, not bytes or characters. The second row has 9 bytes but 6 units,
    // and in the third the emoji takes two units between a and z, which makes 4.
    struct Case {
        const char* name;
        std::string utf8;
        size_t units;
    } cases[] = {
        {"ascii", "Doorway Class", 13},
        {"latin and euro", "caf\xC3\xA9 \xE2\x82\xAC", 6},
        {"outside the BMP takes a surrogate pair", "a\xF0\x9F\x98\x80z", 4},
        {"embedded zeros", std::string("a\0b\0", 4), 4},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSTR b = vt::com::Utf8ToBstr(c.utf8);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(SysStringLen(b), c.units);
        EXPECT_EQ(SysStringByteLen(b), c.units * 2);
        EXPECT_EQ(b[c.units], 0) << "a BSTR is followed by a zero";
        EXPECT_EQ(vt::com::BstrToUtf8(b), c.utf8);
        // Copied by length, because a copy that stopped at the first zero would keep only "a" of
        // the text with embedded zeros.
        BSTR copy = SysAllocStringLen(b, SysStringLen(b));
        EXPECT_EQ(vt::com::BstrToUtf8(copy), c.utf8);
        SysFreeString(copy);
        SysFreeString(b);
    }
}

// Each byte that belongs to no valid sequence gives one U+FFFD: the cut-off E2 82 gives two, the
// encoded surrogate three.
TEST(Bstr, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vt::com::Utf8ToUtf16(c.in), c.out);
    }
    // A high surrogate with no low one after it. The array has no closing zero, so its length is
    // passed.
    char16_t lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(vt::com::Utf16ToUtf8(lone, 3), "x\xEF\xBF\xBDy");
}

// A null BSTR reads as empty text and may be freed.
TEST(Bstr, NullIsTheEmptyText)
{
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(vt::com::BstrToUtf8(nullptr), "");
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    BSTR b = SysAllocString(u"tessacom");
    EXPECT_EQ(SysStringLen(b), 8u);
    SysFreeString(b);
}

} // namespace
