// registry_hive_test.cpp: values survive a trip through the REGEDIT4 text form exactly.
#include "platform/win32/registry_hive.h"

#include "platform/win32/registry.h"

#include <gtest/gtest.h>

using vt::win32::FormatRegText;
using vt::win32::ParseRegText;
using vt::win32::RegKey;

TEST(RegistryHive, EveryValueReadsBackAsWritten)
{
    struct Case {
        const char* id;
        uint32_t type;
        std::string data;
        const char* line; // how the value is written (nullptr: not checked)
    };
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
        root.addChild("Software")->addChild("Odd Name [1]")->setValue("v", c.type, c.data);
        std::string text = FormatRegText(root, "HKEY_CURRENT_USER");
        if (c.line) {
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
                 "HKEY_CURRENT_USER", root);
    const RegKey* a = root.find({"Software", "A"});
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->values().size(), 2u);
    EXPECT_EQ(a->values()[0].name, "good");
    EXPECT_EQ(a->values()[1].name, "again");
    EXPECT_EQ(root.find({"Software", "Other"}), nullptr);
    EXPECT_EQ(root.find({"Software", "B"}), nullptr);
}
