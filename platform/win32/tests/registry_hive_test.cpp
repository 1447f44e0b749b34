// registry_hive_test.cpp: values survive a trip through the REGEDIT4 text form exactly.
#include "platform/win32/registry_hive.h"

#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <random>

using vt::win32::FormatRegText;
using vt::win32::ParseRegText;
using vt::win32::RegKey;
using vt::win32::RegReadReport;

// Writes a one-value hive as text, parses it into an empty key and compares type and bytes.
// Formatting the parsed hive again must give the same text, so repeated loading and saving does
// not change a file. The key and the value are looked up in another case than they were stored in.
TEST(RegistryHive, EveryValueReadsBackAsWritten)
{
    struct Case {
        const char* id;
        uint32_t type;
        std::string data;
        const char* line; // how the value is written (nullptr: not checked)
    };
    // Explicit lengths are needed because the data hold zero bytes, the final one included. A
    // dword is stored low byte first and printed high digit first: ff 00 00 80 becomes 800000ff.
    // Text with a line break cannot stand in quotes on one line, so it is written as hex with its
    // type number, 61,0a,62,00.
    const Case cases[] = {
        {"plain text", REG_SZ, std::string("abc\0", 4), "\"v\"=\"abc\""},
        {"empty text", REG_SZ, std::string("\0", 1), "\"v\"=\"\""},
        {"backslashes and quotes", REG_SZ, std::string("C:\\a \"b\"\0", 9), "\"v\"=\"C:\\\\a \\\"b\\\"\""},
        {"UTF-8 text", REG_SZ, std::string("Z\xc3\xbcrich\0", 8), "\"v\"=\"Z\xc3\xbcrich\""},
        {"line break in text", REG_SZ, std::string("a\nb\0", 4), "\"v\"=hex(1):61,0a,62,00"},
        {"dword", REG_DWORD, std::string("\xff\x00\x00\x80", 4), "\"v\"=dword:800000ff"},
        {"binary", REG_BINARY, std::string("\x00\x01\xfe", 3), "\"v\"=hex:00,01,fe"},
        {"empty binary", REG_BINARY, std::string(), "\"v\"=hex:"},
        {"expandable text", REG_EXPAND_SZ, std::string("%HOME%\0", 7), "\"v\"=hex(2):25,48,4f,4d,45,25,00"},
        {"long binary wraps", REG_BINARY, std::string(100, '\x7f'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RegKey root;
        // The brackets in the name also mark a section line, so the parser meets a ']' that does
        // not end the section.
        root.addChild("Software")->addChild("Odd Name [1]")->setValue("v", c.type, c.data);
        std::string text = FormatRegText(root, "HKEY_CURRENT_USER");
        if (c.line) {
            // The line breaks on both sides make this match a whole line; without them "hex:" for
            // empty data would also be found at the start of longer data.
            EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << text;
        }
        RegKey back;
        ParseRegText(text, "HKEY_CURRENT_USER", back);
        const RegKey* k = back.find({"software", "odd name [1]"});
        ASSERT_NE(k, nullptr) << text;
        ASSERT_NE(k->value("V"), nullptr) << text;
        EXPECT_EQ(k->value("V")->type, c.type);
        EXPECT_EQ(k->value("V")->data, c.data);
        EXPECT_EQ(FormatRegText(back, "HKEY_CURRENT_USER"), text);
    }
}

TEST(RegistryHive, LinesThatCannotBeReadAreSkippedAndTheRestIsKept)
{
    RegKey root;
    RegReadReport report;
    ParseRegText("REGEDIT4\n"
                 "[HKEY_CURRENT_USER\\Software\\A]\n"
                 "\"good\"=\"1\"\n"
                 "\"bad dword\"=dword:xyz\n"
                 "\"no equals\"\n"
                 "garbage line\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
                 "\"elsewhere\"=\"2\"\n"
                 "[HKEY_CURRENT_USER\\Software\\B\n"
                 "\"lost section\"=\"3\"\n"
                 "[HKEY_CURRENT_USER\\Software\\A]\n"
                 "\"again\"=dword:1\n",
                 "HKEY_CURRENT_USER", root, &report);
    const RegKey* a = root.find({"Software", "A"});
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->values().size(), 2u);
    EXPECT_EQ(a->values()[0].name, "good");
    EXPECT_EQ(a->values()[1].name, "again");
    EXPECT_EQ(root.find({"Software", "Other"}), nullptr);
    // A section line that lost its ']' still names its key, and the values under it are read.
    const RegKey* b = root.find({"Software", "B"});
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->value("lost section"), nullptr);
    // A length of 2 takes in the literal's zero, which the parser adds to text read from quotes.
    EXPECT_EQ(b->value("lost section")->data, std::string("3", 2));
    // Each line left out is told with its number; the values of a section left out go with it.
    EXPECT_TRUE(report.header);
    const std::vector<std::pair<int, std::string>> dropped = {
        {4, "\"bad dword\"=dword:xyz"},
        {5, "\"no equals\""},
        {6, "garbage line"},
        {7, "[HKEY_LOCAL_MACHINE\\Software\\Other]"},
    };
    EXPECT_EQ(report.dropped, dropped);
    const std::vector<std::pair<int, std::string>> unclosed = {{9, "[HKEY_CURRENT_USER\\Software\\B"}};
    EXPECT_EQ(report.unclosed, unclosed);
    EXPECT_TRUE(report.skipped);
    EXPECT_FALSE(report.whole());
}

// One damaged line loses that line alone: every value before and after it is read into its key.
TEST(RegistryHive, OneDamagedLineLosesNothingElse)
{
    // When the damaged line takes the place of the section line, the text has no intact section
    // for the key and no "before" value; otherwise the damage sits between two good values.
    struct Case {
        const char* id;
        const char* damaged; // the line between "before" and "after"
        bool keyLine;        // the line stands in place of the key's section line
    } cases[] = {
        {"a section line without its ']'", "[HKEY_LOCAL_MACHINE\\Software\\Qorvane\\TESSAPLAN", true},
        {"... with blanks after it", "[HKEY_LOCAL_MACHINE\\Software\\Qorvane\\TESSAPLAN  \t", true},
        {"a value ending in a stray '\\'", "\"odd\"=hex:01,02,\\", false},
        {"an unclosed string", "\"DBFile\"=\"C:\\\\Keys\\Office.mdb", false},
        {"a line of garbage", "\x01\x02 %%% not a setting", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text = "REGEDIT4\n\n";
        if (!c.keyLine)
            text += "[HKEY_LOCAL_MACHINE\\Software\\Qorvane\\TESSAPLAN]\n\"before\"=\"1\"\n";
        text += std::string(c.damaged) + "\n";
        text += "\"version\"=\"3.1\"\n\"lastproject\"=\"Tower\"\n\"updateTime\"=dword:0000a8c0\n\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Qorvane\\TESSAPLAN\\Next]\n\"after\"=\"2\"\n";
        RegKey root;
        RegReadReport report;
        ParseRegText(text, "HKEY_LOCAL_MACHINE", root, &report);
        EXPECT_FALSE(report.whole());
        const RegKey* key = root.find({"Software", "Qorvane", "TESSAPLAN"});
        ASSERT_NE(key, nullptr);
        // These values directly follow the damage. After the stray '\' the next line, "version",
        // is the one at risk: taken as a continuation of the hex data, it would be lost. An
        // unclosed string must likewise end with its own line.
        for (const char* name : {"version", "lastproject", "updateTime"})
            EXPECT_NE(key->value(name), nullptr) << name;
        EXPECT_EQ(key->value("before") != nullptr, !c.keyLine);
        const RegKey* next = root.find({"Software", "Qorvane", "TESSAPLAN", "Next"});
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next->value("after"), nullptr);
        // One damaged line makes one entry, in whichever of the two lists fits it.
        EXPECT_EQ(report.dropped.size() + report.unclosed.size(), 1u);
    }
    // The counterpart of the stray '\': here the next line really continues the hex data, so
    // nothing may be reported.
    RegKey root;
    RegReadReport report;
    ParseRegText("REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,\\\n  02\n", "HKEY_CURRENT_USER", root, &report);
    EXPECT_TRUE(report.whole()) << "a value continued over two lines is read whole";
}

TEST(RegistryHive, TheHeaderTellsASettingsFileFromAnyOtherText)
{
    // A byte-order mark and blank lines may come before the header, but the version 5.00 header is
    // not accepted. In the binary row the literal is split after \x7f because the 'E' that follows
    // would be read as another hex digit.
    struct Case {
        const char* name;
        std::string text;
        bool header;
    } cases[] = {
        {"plain", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n", true},
        {"byte-order mark, CR LF, blank lines first", "\xEF\xBB\xBF\r\n\r\nREGEDIT4\r\n", true},
        {"another header", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n", false},
        {"binary", std::string("\x7f" "ELF\x02\x01\0\0garbage", 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegKey root;
        RegReadReport report;
        ParseRegText(c.text, "HKEY_CURRENT_USER", root, &report);
        EXPECT_EQ(c.header, report.header);
    }
}

TEST(RegistryHive, NamesWithEqualsSignsAndBackslashesKeepTheirValues)
{
    struct Case {
        const char* id;
        std::string name;
        uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        {"equals sign, long hex wraps", "a=b", REG_BINARY, std::string(40, '\x11')},
        {"equals sign, long expandable text", "x=y=z", REG_EXPAND_SZ, std::string(60, 'e') + '\0'},
        {"name that looks like hex data, text ends in a backslash", "k=hex:", REG_SZ, std::string("C:\\\0", 4)},
        {"name ending in a backslash, long hex", "dir\\", REG_BINARY, std::string(50, '\x22')},
        {"quote and equals in the name", "say \"=\" ", REG_BINARY, std::string(45, '\x33')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RegKey root;
        RegKey* k = root.addChild("Software");
        k->setValue(c.name, c.type, c.data);
        // Follows the awkward value, so a wrapped line that was joined wrongly shows up as a lost
        // or changed neighbour.
        k->setValue("after", REG_SZ, std::string("kept\0", 5));
        const std::string text = FormatRegText(root, "HKEY_CURRENT_USER");
        RegKey back;
        ParseRegText(text, "HKEY_CURRENT_USER", back);
        const RegKey* b = back.find({"Software"});
        ASSERT_NE(b, nullptr) << text;
        ASSERT_NE(b->value(c.name), nullptr) << text;
        EXPECT_EQ(b->value(c.name)->type, c.type);
        EXPECT_EQ(b->value(c.name)->data, c.data);
        ASSERT_NE(b->value("after"), nullptr) << text;
        EXPECT_EQ(b->value("after")->data, std::string("kept\0", 5));
    }
}

namespace {

// A name made of the pieces the text form quotes, escapes or splits on.
std::string GeneratedName(std::mt19937& rng, bool keyName)
{
    static const char* const pieces[] = {"a", "Z", " ", "\t", "=", "\"", "\\", "@", ";", "[", "]", "=hex:",
                                         "hex(7):", "dword:", "\xc3\xa9", ",", "\\\"", "-", "#", "01,02"};
    std::string name;
    // Draws 0 to 5 pieces, so a value's name can be empty, which means the key's default value.
    // Key names are given "k" instead.
    const int n = static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) {
        std::string piece = pieces[rng() % std::size(pieces)];
        if (keyName && piece.find('\\') != std::string::npos)
            piece = "k"; // a key name never holds the path separator
        name += piece;
    }
    if (keyName && name.empty())
        name = "k";
    return name;
}

// Fills a key with up to four values and up to two sub-keys, down to three levels below the root,
// so a hive has at most 1 + 2 + 4 + 8 = 15 keys. The numbers come from the generator by plain
// remainder, not from the library's distributions, whose results may differ between
// implementations.
void Generate(std::mt19937& rng, RegKey& key, int depth)
{
    // REG_SZ is listed twice to come up twice as often. Types without a text form of their own are
    // included, up to the largest 32-bit number, and must come back unchanged.
    static const uint32_t types[] = {REG_SZ, REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY, 0, 7, 0xffffffffu};
    const int values = static_cast<int>(rng() % 5);
    for (int i = 0; i < values; ++i) {
        std::string name = GeneratedName(rng, false);
        // The lookup ignores case, so "a" and "A" would be one value; a name already taken is
        // passed over.
        if (key.value(name))
            continue;
        const uint32_t type = types[rng() % std::size(types)];
        std::string data;
        // About half of the dwords get their proper 4 bytes. The others, like the remaining types,
        // get 0 to 89, so a dword of the wrong length has to survive as well.
        const size_t length = type == REG_DWORD && rng() % 2 ? 4 : rng() % 90;
        for (size_t j = 0; j < length; ++j) {
            static const char bytes[] = {'a', ' ', '\\', '"', '\0', '\n', '\r', ',', '=', ';', '\xff', '['};
            data += bytes[rng() % sizeof bytes];
        }
        // Text is made both with and without a terminating zero, because the reader must not add
        // or remove one.
        if (type == REG_SZ && rng() % 2)
            data += '\0';
        key.setValue(name, type, data);
    }
    if (depth < 3)
        for (int i = static_cast<int>(rng() % 3); i > 0; --i)
            Generate(rng, *key.addChild(GeneratedName(rng, true)), depth + 1);
}

// Compares two hives by position, so a change in the order of values or sub-keys fails too. It
// calls itself for each sub-key, and the nested traces show the path to the difference.
void ExpectSame(const RegKey& want, const RegKey& got, const std::string& path)
{
    SCOPED_TRACE(path);
    // The sizes are asserted first because the loop indexes both lists. An ASSERT leaves only this
    // call, not the test.
    ASSERT_EQ(got.values().size(), want.values().size());
    for (size_t i = 0; i < want.values().size(); ++i) {
        EXPECT_EQ(got.values()[i].name, want.values()[i].name);
        EXPECT_EQ(got.values()[i].type, want.values()[i].type);
        EXPECT_EQ(got.values()[i].data, want.values()[i].data);
    }
    ASSERT_EQ(got.childCount(), want.childCount());
    for (size_t i = 0; i < want.childCount(); ++i) {
        EXPECT_EQ(got.childAt(i)->name(), want.childAt(i)->name());
        ExpectSame(*want.childAt(i), *got.childAt(i), path + "\\" + want.childAt(i)->name());
    }
}

} // namespace

TEST(RegistryHive, GeneratedHivesReadBackExactly)
{
    // A fixed seed makes round n the same hive in every run, so a failing round can be repeated.
    std::mt19937 rng(18);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RegKey root;
        Generate(rng, root, 0);
        const std::string text = FormatRegText(root, "HKEY_CURRENT_USER");
        RegKey back;
        ParseRegText(text, "HKEY_CURRENT_USER", back);
        ExpectSame(root, back, "HKEY_CURRENT_USER");
        EXPECT_EQ(FormatRegText(back, "HKEY_CURRENT_USER"), text);
        // Stops at the first bad round; the helper's failures do not end this loop by themselves.
        if (HasFailure())
            break;
    }
}
