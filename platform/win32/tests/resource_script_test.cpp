// resource_script_test.cpp: string tables are read from resource scripts; other resources are skipped.
#include "platform/win32/resource_script.h"

#include <gtest/gtest.h>

using vt::win32::ParseResourceScript;
using vt::win32::ResourceScript;

namespace {

// Parses a script (includes answered from `headers`) and gives string `id`, or "<none>".
std::string StringOf(const std::string& script, uint32_t id, const std::map<std::string, std::string>& headers = {})
{
    ResourceScript rs;
    std::string error;
    auto include = [&](const std::string& name, std::string& text) {
        auto it = headers.find(name);
        if (it == headers.end())
            return false;
        text = it->second;
        return true;
    };
    if (!ParseResourceScript(script, include, rs, error))
        return "<error " + error + ">";
    auto it = rs.strings.find(id);
    return it == rs.strings.end() ? "<none>" : it->second;
}

} // namespace

TEST(ResourceScript, StringTableEntriesAreRead)
{
    struct Case {
        const char* id;
        const char* script;
        uint32_t stringId;
        std::string want;
    };
    const Case cases[] = {
        {"BEGIN/END with comma", "STRINGTABLE\nBEGIN\n  101, \"Hello\"\nEND\n", 101, "Hello"},
        {"braces, no comma", "STRINGTABLE { 7 \"Seven\" }", 7, "Seven"},
        {"options before the block", "STRINGTABLE DISCARDABLE\nLANGUAGE 9, 1\nBEGIN 5, \"x\" END", 5, "x"},
        {"hex id", "STRINGTABLE BEGIN 0x10, \"sixteen\" END", 16, "sixteen"},
        {"C escapes", "STRINGTABLE BEGIN 1, \"a\\tb\\nc\\\\d\\\"e\\x41\\101\" END", 1, "a\tb\nc\\d\"eAA"},
        {"doubled quote", "STRINGTABLE BEGIN 1, \"say \"\"hi\"\"\" END", 1, "say \"hi\""},
        {"percent markers kept", "STRINGTABLE BEGIN 1, \"File %1 not found (%d)\" END", 1, "File %1 not found (%d)"},
        {"UTF-8 kept", "STRINGTABLE BEGIN 1, \"Z\xc3\xbcrich\" END", 1, "Z\xc3\xbcrich"},
        {"wide prefix", "STRINGTABLE BEGIN 1, L\"wide\" END", 1, "wide"},
        {"empty string", "STRINGTABLE BEGIN 1, \"\" END", 1, ""},
        {"adjacent strings join", "STRINGTABLE BEGIN 1, \"ab\" \"cd\" END", 1, "abcd"},
        {"symbol defined in the script", "#define IDS_HELLO 200\nSTRINGTABLE BEGIN IDS_HELLO, \"hi\" END", 200, "hi"},
        {"symbol in terms of another",
         "#define IDS_BASE 300\n#define IDS_NEXT (IDS_BASE + 2)\nSTRINGTABLE BEGIN IDS_NEXT \"n\" END", 302, "n"},
        {"symbol from an included header", "#include \"resource.h\"\nSTRINGTABLE BEGIN IDS_TITLE, \"Title\" END", 42,
         "Title"},
        {"comments", "// a comment\n/* block\n comment */ STRINGTABLE BEGIN // x\n 1, \"c\" /* y */ END", 1, "c"},
        {"second table", "STRINGTABLE BEGIN 1, \"a\" END\nSTRINGTABLE BEGIN 2, \"b\" END", 2, "b"},
        {"missing id", "STRINGTABLE BEGIN 1, \"a\" END", 2, "<none>"},
    };
    const std::map<std::string, std::string> headers = {{"resource.h", "#pragma once\n#define IDS_TITLE 42\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(StringOf(c.script, c.stringId, headers), c.want);
    }
}

TEST(ResourceScript, OtherResourcesAreSkippedWhole)
{
    const std::string script = R"(#include "afxres.h"
#define IDD_ABOUT 100
#define IDB_LOGO 101
LANGUAGE 9, 1
IDD_ABOUT DIALOGEX 0, 0, 235, 55
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "About"
FONT 8, "MS Shell Dlg", 0, 0, 0x1
BEGIN
    LTEXT           "STRINGTABLE BEGIN 1, ""trap"" END",IDC_STATIC,40,10,119,8
    CONTROL         "",IDC_LIST,"SysListView32",LVS_REPORT | WS_BORDER,7,7,50,14
    DEFPUSHBUTTON   "OK",IDOK,178,7,50,14,WS_GROUP
END
IDB_LOGO BITMAP "res\\logo.bmp"
IDR_MENU MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "E&xit", 57665
    END
END
1 VERSIONINFO
 FILEVERSION 1,0,0,1
BEGIN
    BLOCK "StringFileInfo" { VALUE "CompanyName", "x" }
END
IDR_DATA MYDATA
BEGIN
    1, 2, 3
END
STRINGTABLE
BEGIN
    1, "found"
END
)";
    EXPECT_EQ(StringOf(script, 1), "found");
}

TEST(ResourceScript, ScriptsThatCannotBeReadAreRefusedWithTheirLine)
{
    struct Case {
        const char* id;
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"unterminated string", "STRINGTABLE BEGIN\n1, \"open\nEND\n", "unterminated string"},
        {"missing END", "STRINGTABLE BEGIN\n1, \"a\"\n", "line 1: STRINGTABLE without its END"},
        {"unknown symbol", "STRINGTABLE BEGIN\nIDS_NOWHERE, \"a\"\nEND", "line 2: string id 'IDS_NOWHERE'"},
        {"id without text", "STRINGTABLE BEGIN\n1,\nEND", "line 2: string id without its text"},
        {"dialog without block", "IDD_X DIALOGEX 0,0,1,1\nCAPTION \"x\"\n", "line 1: DIALOGEX without its block"},
        {"unbalanced block", "IDD_X DIALOGEX 0,0,1,1\nBEGIN\n  BEGIN\nEND\n", "line 2: block without its END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_NE(StringOf(c.script, 1).find(c.error), std::string::npos) << StringOf(c.script, 1);
    }
}
