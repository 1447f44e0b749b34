// RtfText_test.cpp: the RTF reader as a table of documents and the text or refusal each gives.
#include "platform/specdoc/RtfText.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds RTF byte strings to RtfToText, and files to RtfFileToText, then compares the returned
// flag, the UTF-8 text and the error string. Two tests walk a table and put the row's id in the
// failure trace; the third checks the size limit both in memory and from disk. The tests share no
// state: each has its own strings, and the last one its own temporary folder.
TEST(RtfText, GivesTheTextOfEachKindOfDocument)
{
    // Expected texts are UTF-8 bytes. Some literals are cut in two, as in "a\xC3\xA9" "b", because
    // a hex escape swallows every hex digit that follows and b is one. The depth rows count the
    // outer group too: 255 inner groups plus the outer one make 256, which is accepted, while 301
    // is refused.
    struct Case {
        const char* id;
        std::string rtf;
        bool ok;
        std::string text;
    } cases[] = {
        {"plain paragraphs", "{\\rtf1\\ansi Doors\\par Frames\\line Glass\\tab 2}", true, "Doors\nFrames\nGlass\t2"},
        {"code page 1252 escapes", "{\\rtf1\\ansi Caf\\'e9 \\'80 \\'93q\\'94}", true, "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"unicode with its fallback", "{\\rtf1 a\\u233?b \\uc2\\u8364??c \\u-4064?}", true,
         "a\xC3\xA9" "b \xE2\x82\xAC" "c \xEF\x80\xA0"},
        {"skipped destinations",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Writer;}"
         "{\\info{\\title T}}Body{\\*\\bkmkstart x} text}",
         true, "Body text"},
        {"field result kept, instruction skipped", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}}}", true, "Link"},
        {"escaped braces and backslash", "{\\rtf1 \\{a\\} \\\\ b\\~c}", true, "{a} \\ b\xC2\xA0" "c"},
        {"line ends in the source are not text", "{\\rtf1 one\r\ntwo}", true, "onetwo"},
        {"truncated inside a group", "{\\rtf1 Start {\\b bold te", true, "Start bold te"},
        {"truncated inside an escape", "{\\rtf1 x\\'e", true, "x"},
        {"not RTF", "Doors and frames", false, ""},
        {"too deep", "{\\rtf1 " + std::string(300, '{') + "x" + std::string(300, '}') + "}", false, ""},
        {"as deep as allowed", "{\\rtf1 " + std::string(255, '{') + "x" + std::string(255, '}') + "}", true, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The marker text shows that a refusal leaves the caller's string alone, since refused
        // rows expect it back unchanged.
        std::string text = "untouched", error;
        EXPECT_EQ(vt::specdoc::RtfToText(c.rtf, text, error), c.ok) << error;
        EXPECT_EQ(text, c.ok ? c.text : "untouched");
        // The error is filled exactly when the document is refused.
        EXPECT_EQ(error.empty(), c.ok);
    }
}

// A \u value is a signed 16-bit UTF-16 code: a character above U+FFFF comes as two of them
// (each with its fallback), and a value outside -32768..65535 is no character at all.
TEST(RtfText, JoinsSurrogatePairsAndReplacesCodesThatAreNotCharacters)
{
    // There is no ok field because these documents are all accepted: a bad code becomes U+FFFD (EF
    // BF BD). A negative code stands for itself plus 65536, so -10179 is 0xD83D and -8704 is
    // 0xDE00, which join to U+1F600, the bytes F0 9F 98 80.
    struct Case {
        const char* id;
        std::string rtf;
        std::string text;
    } cases[] = {
        {"a pair with fallbacks", "{\\rtf1 a\\u-10179?\\u-8704?b}", "a\xF0\x9F\x98\x80" "b"},
        {"a pair as positive codes without fallback", "{\\rtf1\\uc0 \\u55357\\u56832 x}", "\xF0\x9F\x98\x80x"},
        {"a pair split by a group", "{\\rtf1 {\\b \\u-10179?}{\\u-8704?}}", "\xF0\x9F\x98\x80"},
        {"the last character of the planes", "{\\rtf1 \\u-9217?\\u-8193?}", "\xF4\x8F\xBF\xBF"},
        {"a high half then a letter", "{\\rtf1 \\u-10179?z}", "\xEF\xBF\xBDz"},
        {"a high half at the end", "{\\rtf1 z\\u-10179?}", "z\xEF\xBF\xBD"},
        {"two high halves then a pair", "{\\rtf1 \\u-10179?\\u-10179?\\u-8704?}",
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"a low half alone", "{\\rtf1 \\u-8704?z}", "\xEF\xBF\xBDz"},
        {"a high half then an ordinary code", "{\\rtf1 \\u-10179?\\u233?}", "\xEF\xBF\xBD\xC3\xA9"},
        {"above 65535", "{\\rtf1 \\u70000?z}", "\xEF\xBF\xBDz"},
        {"below -32768", "{\\rtf1 \\u-40000?z}", "\xEF\xBF\xBDz"},
        {"ten digits", "{\\rtf1 \\u9999999999?z}", "\xEF\xBF\xBDz"},
        {"ten digits, negative", "{\\rtf1 \\u-9999999999?z}", "\xEF\xBF\xBDz"},
        {"65535 is the last code", "{\\rtf1 \\u65535?}", "\xEF\xBF\xBF"},
        {"-32768 is the first code", "{\\rtf1 \\u-32768?}", "\xE8\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text, error;
        ASSERT_TRUE(vt::specdoc::RtfToText(c.rtf, text, error)) << error;
        EXPECT_EQ(text, c.text);
    }
}

TEST(RtfText, RefusesADocumentOverSixteenMegabytes)
{
    // The limit counts the whole document, markup included: the opening takes 7 bytes and the
    // closing brace 1, so this one is 8 bytes over.
    std::string big = "{\\rtf1 " + std::string(vt::specdoc::kMaxRtfBytes, 'a') + "}";
    std::string text, error;
    EXPECT_FALSE(vt::specdoc::RtfToText(big, text, error));
    EXPECT_EQ(error, "The document is larger than 16 MB.");

    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("big.rtf"), big));
    EXPECT_FALSE(vt::specdoc::RtfFileToText(dir.file("big.rtf"), text, error));
    EXPECT_EQ(error, "The document is larger than 16 MB.");
    // A file that does not exist is a plain failure too; only the result is checked, not the
    // wording.
    EXPECT_FALSE(vt::specdoc::RtfFileToText(dir.file("none.rtf"), text, error));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("small.rtf"), "{\\rtf1 Hi\\par}"));
    EXPECT_TRUE(vt::specdoc::RtfFileToText(dir.file("small.rtf"), text, error));
    // A closing \par leaves a line end after the last paragraph.
    EXPECT_EQ(text, "Hi\n");
}

} // namespace
