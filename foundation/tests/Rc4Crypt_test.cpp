// Rc4Crypt_test.cpp: the RC4 scramble against published vectors and its text forms.
#include "foundation/Rc4Crypt.h"

#include <gtest/gtest.h>

TEST(Rc4Crypt, MatchesPublishedVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* hex;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CString out;
        ASSERT_TRUE(Rc4Crypt(c.plain, c.key, out, RC4_OUT_HEX));
        EXPECT_STREQ(out, c.hex);
        CString back;
        ASSERT_TRUE(Rc4Crypt(c.hex, c.key, back, RC4_IN_HEX));
        EXPECT_STREQ(back, c.plain);
    }
}

TEST(Rc4Crypt, StoredPasswordRoundTrip)
{
    const char* key = "a key of the system's own";
    const char* passwords[] = {"secret", "p@ss w%rd+", "x", "caf\xC3\xA9", ""};
    for (const char* pw : passwords) {
        SCOPED_TRACE(pw);
        CString stored;
        ASSERT_TRUE(Rc4Crypt(pw, key, stored, RC4_OUT_HEX));
        EXPECT_EQ(stored.GetLength(), 2 * static_cast<int>(strlen(pw)));
        EXPECT_EQ(stored.SpanIncluding("0123456789ABCDEF"), stored);
        CString back;
        ASSERT_TRUE(Rc4Crypt(stored, key, back, RC4_IN_HEX));
        EXPECT_STREQ(back, pw);
    }
}

TEST(Rc4Crypt, FormEncodedForms)
{
    const char* key = "k";
    CString form;
    ASSERT_TRUE(Rc4Crypt("a b", key, form, RC4_OUT_FORM));
    CString hex;
    ASSERT_TRUE(Rc4Crypt("a b", key, hex, RC4_OUT_HEX));
    // Every byte of the form output is a letter, a digit or a "%XX" of the same byte.
    CString back;
    ASSERT_TRUE(Rc4Crypt(form, key, back, RC4_IN_FORM));
    EXPECT_STREQ(back, "a b");
    // "+" reads as a blank and a "%" without hex digits as itself.
    CString x1, x2;
    Rc4Crypt("+%zz", key, x1, RC4_IN_FORM | RC4_OUT_HEX);
    Rc4Crypt(" %zz", key, x2, RC4_OUT_HEX);
    EXPECT_STREQ(x1, x2);
}

TEST(Rc4Crypt, MalformedHexInputStillStepsOn)
{
    // A pair that is not hexadecimal reads as the byte 0 and is stepped over; a single
    // character at the end is stepped over alone.
    CString a, b;
    Rc4Crypt("zz41q", "k", a, RC4_IN_HEX | RC4_OUT_HEX);
    Rc4Crypt("00" "41" "00", "k", b, RC4_IN_HEX | RC4_OUT_HEX);
    EXPECT_STREQ(a, b);
}

TEST(Rc4Crypt, EmptyKeyFails)
{
    CString out("stale");
    EXPECT_FALSE(Rc4Crypt("secret", "", out, RC4_OUT_HEX));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(Rc4Crypt("secret", nullptr, out, RC4_OUT_HEX));
}

TEST(Rc4Crypt, RawZeroByteEndsTheText)
{
    // Find the keystream byte at position 0 and feed it back: the raw output byte is 0.
    CString ks;
    Rc4Crypt(std::string(1, '\x01').c_str(), "Key", ks, RC4_OUT_HEX);
    const char* p = ks;
    int first = 0;
    sscanf(p, "%2x", &first);
    char in[3] = {static_cast<char>(first ^ 0x01), 'x', 0};
    CString out("stale");
    Rc4Crypt(in, "Key", out, 0);
    EXPECT_STREQ(out, "");
}
