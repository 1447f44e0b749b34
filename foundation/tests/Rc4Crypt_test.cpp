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
    // The hex form is the cipher's bytes, two upper-case digits each; the form-encoded one
    // keeps ASCII letters and digits as themselves and writes every other byte as "%XX".
    struct Case {
        const char* key;
        const char* plain;
        const char* hex;
        const char* form;
    } cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3", "%BB%F3%16%E8%D9%40%AF%0A%D3"},
        {"k", "Vellumtide 1", "3987CC3DB2A2D2E7FF03C48F", "9%87%CC%3D%B2%A2%D2%E7%FF%03%C4%8F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        CString hex, form, back;
        ASSERT_TRUE(Rc4Crypt(c.plain, c.key, hex, RC4_OUT_HEX));
        EXPECT_STREQ(hex, c.hex);
        ASSERT_TRUE(Rc4Crypt(c.plain, c.key, form, RC4_OUT_FORM));
        EXPECT_STREQ(form, c.form);
        ASSERT_TRUE(Rc4Crypt(form, c.key, back, RC4_IN_FORM));
        EXPECT_STREQ(back, c.plain);
        ASSERT_TRUE(Rc4Crypt(hex, c.key, back, RC4_IN_HEX));
        EXPECT_STREQ(back, c.plain);
    }
    // "+" reads as a blank and a "%" without hex digits as itself.
    CString x1, x2;
    Rc4Crypt("+%zz", "k", x1, RC4_IN_FORM | RC4_OUT_HEX);
    Rc4Crypt(" %zz", "k", x2, RC4_OUT_HEX);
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
