// SysText_test.cpp: form encoding, URL parts, XML escapes, comma lists, hash and suffix.
#include "foundation/SysText.h"

#include <gtest/gtest.h>

// Checks small text helpers of two kinds. Some convert or judge a whole text: URL encoding, XML
// escapes, URL parts, e-mail addresses, a hash and name suffixes. Others work on a cursor or a
// growing list: an item parser takes the caller's pointer by reference and moves it past the item
// and its comma, so that repeated calls walk the list, while the Append functions put a comma
// before an item unless the text is still empty.
TEST(SysText, UrlEncodeKeepsOnlyLettersAndDigits)
{
    struct Case {
        const char* text;
        const char* want;
    };
    // A blank becomes "+" and other bytes that are no letter or digit become "%" and two
    // upper-case hex digits, even ".", "_" and "-". The work is done byte by byte, so a two-byte
    // UTF-8 character gives two escapes.
    const Case cases[] = {
        {"a b&c=d/e.f_g-h", "a+b%26c%3Dd%2Fe%2Ef%5Fg%2Dh"},
        {"x*y", "x%2Ay"},
        {"\xE9", "%E9"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"\x7F\x01", "%7F%01"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        CString out("stale");
        UrlEncode(c.text, out);
        EXPECT_STREQ(out, c.want);
    }
}

TEST(SysText, HexBytes)
{
    const char* p = "aF";
    EXPECT_EQ(ParseHexByte(p), 0xAF);
    EXPECT_STREQ(p, "");
    // A failed parse does not move the cursor: "g" is no hex digit, so q still points to the "1"
    // before it.
    const char* q = "1g";
    EXPECT_EQ(ParseHexByte(q), -1);
    EXPECT_STREQ(q, "1g");
    const char* r = "1";
    EXPECT_EQ(ParseHexByte(r), -1);
    // Only the low byte is written, so 0x1AB gives "AB", and the cursor advances by two. The
    // buffer is zeroed, so it can be compared as a text.
    char buf[3] = {}, *w = buf;
    WriteHexByte(0x1AB, w);
    EXPECT_STREQ(buf, "AB");
    EXPECT_EQ(w, buf + 2);
}

TEST(SysText, XmlEscapeAndEmail)
{
    CString out;
    // Blanks, "<", ">" and "&" become decimal character references (a blank is 32), while both
    // kinds of quotes stay as they are.
    XmlEscape("a<b & c", out);
    EXPECT_STREQ(out, "a&#60;b&#32;&#38;&#32;c");
    XmlEscape("\"q\" 'r'>", out);
    EXPECT_STREQ(out, "\"q\"&#32;'r'&#62;");

    struct Case {
        const char* text;
        BOOL want;
    };
    // The rule is loose: a single "@" with a "." somewhere after it. "@." therefore passes, while
    // "a.b@host" fails because its only dot comes before the "@".
    const Case cases[] = {
        {"name@host.org", TRUE}, {"@.", TRUE},     {"a.b@host", FALSE},
        {"a@b@c.d", FALSE},      {"", FALSE},      {"plain", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsEmailAddress(c.text), c.want);
    }
}

TEST(SysText, UrlParts)
{
    struct Case {
        const char* url;
        // 0 is the scheme, 1 the host, 2 the port and 3 the path, which comes decoded, without its
        // leading "/" and without anything from "?" or "#" on.
        int part;
        BOOL ok;
        const char* want;
    };
    const Case cases[] = {
        {"S://H:P/a/b%20c?x=1", 0, TRUE, "S"},
        {"S://H:P/a/b%20c?x=1", 1, TRUE, "H"},
        {"S://H:P/a/b%20c?x=1", 2, TRUE, "P"},
        {"S://H:P/a/b%20c?x=1", 3, TRUE, "a/b c"},
        {"http://portal.example.com/lumo.do", 1, TRUE, "portal.example.com"},
        {"http://portal.example.com/app/lumo.do", 3, TRUE, "app/lumo.do"},
        {"S://H", 1, TRUE, "H"},
        {"S://H", 3, FALSE, ""},
        {"S://H/", 3, TRUE, ""},
        {"S://H/p?q", 2, FALSE, ""},
        {"S://H/p?q", 3, TRUE, "p"},
        {"S://H/p#frag", 3, TRUE, "p"},
        {"S://H:80", 2, TRUE, "80"},
        {"S:/H", 1, FALSE, ""},    // ":" not followed by "//"
        {"S://H:1:2/p", 3, FALSE, ""}, // ":" in the port
        {"S://H/a:b", 3, FALSE, ""},   // ":" in the path
        {"S://H/a%zz", 3, FALSE, ""},  // "%" without two hex digits
        {"no-scheme", 0, FALSE, ""},
        {"", 0, FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.url << " part " << c.part);
        CString out;
        EXPECT_EQ(GetUrlPart(c.url, c.part, out), c.ok);
        if (c.ok) {
            EXPECT_STREQ(out, c.want);
        }
    }
}

TEST(SysText, CommaListsOfNumbers)
{
    const char* p = "0x1F,12";
    EXPECT_EQ(ParseListNumber(p), 31);
    EXPECT_EQ(ParseListNumber(p), 12);
    EXPECT_STREQ(p, "");

    // What follows the digits is skipped up to the comma, so "7junk" gives 7. The comma after the
    // last number is consumed too.
    p = "7junk,0xaB,";
    EXPECT_EQ(ParseListNumber(p), 7);
    EXPECT_EQ(ParseListNumber(p), 0xAB);
    EXPECT_STREQ(p, "");

    CString text;
    AppendListNumber(text, 31, TRUE);
    AppendListNumber(text, -1, FALSE); // 32-bit, as stored lists were written
    EXPECT_STREQ(text, "0x1f,4294967295");
    p = text;
    // The 99 must be gone afterwards: parsing replaces the contents of the vector.
    std::vector<DWORD> values{99};
    ParseListNumbers(p, values);
    EXPECT_EQ(values, (std::vector<DWORD>{31, 0xFFFFFFFFu}));

    CString t2;
    // A negative coordinate is written as an unsigned 32-bit number, -3 as 4294967293 (2^32 - 3),
    // and must come back as -3.
    RECT r{-3, 4, 500, 600};
    AppendListRect(t2, r);
    POINT pt{7, 8};
    AppendNumberPair(t2, pt);
    EXPECT_STREQ(t2, "4294967293,4,500,600,7,8");
    // Rectangle and point are read with one cursor: the first call takes four numbers with their
    // commas and leaves it at the "7".
    const char* q = t2;
    RECT back;
    POINT pback;
    ParseListRect(q, back);
    ParseNumberPair(q, pback);
    EXPECT_EQ(back.left, -3);
    EXPECT_EQ(back.bottom, 600);
    EXPECT_EQ(pback.x, 7);
    EXPECT_EQ(pback.y, 8);
}

TEST(SysText, CommaListsOfTextWithEscapes)
{
    CString text;
    AppendListText(text, "a,b");
    AppendListText(text, "c");
    AppendListText(text, "d\\e");
    AppendListText(text, "");
    EXPECT_STREQ(text, "a\\,b,c,d\\\\e,");

    const char* p = text;
    const char* want[] = {"a,b", "c", "d\\e"};
    for (const char* w : want) {
        CString item;
        ParseListText(p, item);
        EXPECT_STREQ(item, w);
    }
    // Reading the third item also took the comma behind it, so the cursor is already at the end
    // and does not show that an empty item was appended.
    EXPECT_STREQ(p, "");
    // A backslash with nothing after it is dropped, and the cursor must stop at the terminator,
    // not step over it.
    const char* tail = "x\\";
    CString item;
    ParseListText(tail, item);
    EXPECT_STREQ(item, "x");
    EXPECT_STREQ(tail, "");
}

TEST(SysText, TextHash8)
{
    struct Case {
        const char* text;
        int want;
    };
    // Letter case does not matter: "abc" and "ABC" both give 240. The last literal is split
    // because "\x80a" would be read as one hex escape.
    const Case cases[] = {
        {"", 0}, {"abc", 240}, {"ABC", 240}, {"Sheet1", 97}, {"\xC3\xA9", 83}, {"\xFF\x80" "a", 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextHash8(c.text), c.want);
    }
}

TEST(SysText, BumpNameSuffix)
{
    struct Case {
        const char* name;
        const char* want;
    };
    // A last digit below 9 is raised in place. Without a digit, or after a 9, a "2" is appended,
    // so "Copy9" becomes "Copy92" and not "Copy10".
    const Case cases[] = {
        {"Copy", "Copy2"}, {"Copy2", "Copy3"}, {"Copy9", "Copy92"}, {"Sheet8", "Sheet9"}, {"Page0", "Page1"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString s(c.name);
        BumpNameSuffix(s);
        EXPECT_STREQ(s, c.want);
    }
}
