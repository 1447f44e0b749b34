// resource_script_test.cpp: string tables, dialogs, menus and bitmaps are read from resource scripts;
// other resources are skipped.
#include "platform/win32/resource_script.h"

#include <gtest/gtest.h>

using vt::win32::ParseResourceScript;
using vt::win32::ResourceScript;

namespace {

// Parses a script (includes answered from `headers`) and gives string `id`, or "<none>".
std::string StringOf(const std::string& script, uint32_t id, const std::map<std::string, std::string>& headers = {})
{
    // Every call starts with an empty result, so one case's strings cannot satisfy the lookup of
    // the next.
    ResourceScript rs;
    std::string error;
    // Stands in for the file system: a name missing from the map is answered with false and its
    // text is left untouched. The parser must treat that as a header it cannot see, not as a
    // failure, since a script below includes "afxres.h" with no headers given and still has to
    // parse.
    auto include = [&](const std::string& name, std::string& text) {
        auto it = headers.find(name);
        if (it == headers.end())
            return false;
        text = it->second;
        return true;
    };
    // A refused script comes back as text too, so a case that expects a string shows the parser's
    // message on failure, and the error tests can search this text for theirs.
    if (!ParseResourceScript(script, include, rs, error))
        return "<error " + error + ">";
    auto it = rs.strings.find(id);
    return it == rs.strings.end() ? "<none>" : it->second;
}

} // namespace

// Each case is a whole script and the numeric id to look up in it, so symbols have to be resolved
// to numbers before the text can be found.
TEST(ResourceScript, StringTableEntriesAreRead)
{
    struct Case {
        const char* id;
        const char* script;
        uint32_t stringId;
        std::string want;
    };
    // The backslashes are doubled for C++, so the parser sees the escapes themselves. In "C
    // escapes" the script ends in \x41\101, hexadecimal 41 and octal 101, both 65, which gives the
    // "AA" of the wanted text. IDS_NEXT is (IDS_BASE + 2), so the entry must land under 300 + 2 =
    // 302, here also without a comma between id and text.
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
    // The label text holds a complete string table in doubled quotes, which must stay one string:
    // its END may not close the dialog and its words may not start a statement. IDR_MENU and
    // IDR_DATA are not defined, so they have to be accepted as names. IDOK and the WS_ and DS_
    // styles are not defined here either, so the parser must know them itself. The version block
    // mixes BEGIN with braces and nests them, and the table at the end is reached only if every
    // block before it was closed at the right place.
    const std::string script = R"(#include "afxres.h"
#define IDD_ABOUT 100
#define IDB_LOGO 101
#define IDC_LIST 1000
#define LVS_REPORT 0x1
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
    // No headers are passed, so the include of "afxres.h" is answered with false, and the lookup
    // succeeds only if parsing goes on regardless.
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
        // Only a part of the message is compared, because StringOf wraps it in "<error ...>". The
        // id 1 has no effect when parsing fails; if a script is wrongly accepted, the streamed
        // text shows what was read instead.
        EXPECT_NE(StringOf(c.script, 1).find(c.error), std::string::npos) << StringOf(c.script, 1);
    }
}

namespace {

// Parses a script that must be readable.
ResourceScript Parse(const std::string& script)
{
    ResourceScript rs;
    std::string error;
    // This has to be EXPECT, since the ASSERT macros return without a value and cannot be used in
    // a function that returns one. After a failure the caller still gets whatever was read, so the
    // tests check counts before they index. The scripts given to this helper contain no #include,
    // so no callback is passed.
    EXPECT_TRUE(ParseResourceScript(script, nullptr, rs, error)) << error;
    return rs;
}

// The Win32 style bits are written as numbers, so the expected values do not depend on the
// parser's own table of names. kChildVisible is WS_CHILD (0x40000000) and WS_VISIBLE (0x10000000)
// together.
constexpr uint32_t kChildVisible = 0x50000000u, kTab = 0x00010000u, kGroup = 0x00020000u, kBorder = 0x00800000u;

} // namespace

TEST(ResourceScript, DialogTemplatesKeepTheirHeaderAndControlsInOrder)
{
    // The four controls cover the different argument orders: RTEXT and PUSHBUTTON begin with a
    // text, EDITTEXT has none and begins with its id, and CONTROL puts class and style before the
    // rectangle and an extended style after it.
    const ResourceScript rs = Parse(R"(#define IDD_WEB 527
#define IDC_URL 5071
IDD_WEB DIALOGEX 10, 20, 242, 70
STYLE DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Retrieving information from web site"
FONT 8, "MS Sans Serif", 400, 1, 0x1
BEGIN
    RTEXT "Address: ",IDC_STATIC,7,7,35,14
    EDITTEXT IDC_URL,44,7,191,14,ES_AUTOHSCROLL | ES_READONLY
    PUSHBUTTON "Cancel",IDCANCEL,175,49,50,14
    CONTROL "",5000,"RGuiRoot",WS_TABSTOP,7,60,20,8,WS_EX_CLIENTEDGE
END
)");
    // The count is asserted first because at() throws for a missing id. The reference taken next
    // points into rs, which therefore has to stay alive and unchanged for the rest of the test.
    ASSERT_EQ(rs.dialogs.count(527), 1u);
    const vt::win32::DialogTemplate& d = rs.dialogs.at(527);
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 20);
    EXPECT_EQ(d.cx, 242);
    EXPECT_EQ(d.cy, 70);
    // The named styles add up as 0x80000000 popup, 0x00C00000 caption, 0x00080000 system menu,
    // 0x00040000 thick frame, 0x800 centre and 0x80 modal frame, which is 0x80CC0880.
    EXPECT_EQ(d.style, 0x80CC0880u | 0x40u); // the given bits, and DS_SETFONT for the FONT
    EXPECT_EQ(d.exStyle, 0x80u);
    EXPECT_EQ(d.caption, "Retrieving information from web site");
    EXPECT_EQ(d.fontFace, "MS Sans Serif");
    EXPECT_EQ(d.fontPoints, 8);
    EXPECT_EQ(d.fontWeight, 400);
    // In an extended dialog the FONT numbers after the face are weight, italic and character set,
    // so the 1 after 400 is the italic flag.
    EXPECT_TRUE(d.fontItalic);
    struct Want {
        const char* className;
        const char* text;
        int id;
        uint32_t style, exStyle;
        int x, y, cx, cy;
    };
    // Expected styles are the statement's defaults with the written bits added. RTEXT brings the
    // group bit and right alignment (0x2), EDITTEXT brings border and tab stop and gets 0x80 and
    // 0x800 from its written styles. CONTROL brings only child and visible, so its tab stop comes
    // from the script. IDC_STATIC has to become -1 and IDCANCEL 2 without a #define.
    const Want want[] = {
        {"STATIC", "Address: ", -1, kChildVisible | kGroup | 0x2, 0, 7, 7, 35, 14},
        {"EDIT", "", 5071, kChildVisible | kBorder | kTab | 0x80 | 0x800, 0, 44, 7, 191, 14},
        {"BUTTON", "Cancel", 2, kChildVisible | kTab, 0, 175, 49, 50, 14},
        {"RGuiRoot", "", 5000, kChildVisible | kTab, 0x200, 7, 60, 20, 8},
    };
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(d.items.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const vt::win32::DialogItem& it = d.items[i];
        EXPECT_EQ(it.className, want[i].className);
        EXPECT_EQ(it.text, want[i].text);
        EXPECT_EQ(it.id, want[i].id);
        EXPECT_EQ(it.style, want[i].style);
        EXPECT_EQ(it.exStyle, want[i].exStyle);
        EXPECT_EQ(it.x, want[i].x);
        EXPECT_EQ(it.y, want[i].y);
        EXPECT_EQ(it.cx, want[i].cx);
        EXPECT_EQ(it.cy, want[i].cy);
    }
}

TEST(ResourceScript, ControlStatementsGetTheirDefaultStyles)
{
    struct Case {
        const char* statement;
        const char* className;
        uint32_t style;
    };
    // NOT takes a bit away from the defaults: LISTBOX starts with border and LBS_NOTIFY (0x1), so
    // LBS_SORT | NOT LBS_NOTIFY leaves border and 0x2. For EDITTEXT it removes the border, and
    // ES_MULTILINE | ES_WANTRETURN adds 0x4 + 0x1000 = 0x1004. NOT WS_VISIBLE turns 0x50000000
    // into 0x40000000. A group box and a radio button get no tab stop by default. The unquoted
    // class Button must come out as "BUTTON".
    const Case cases[] = {
        {"LTEXT \"a\",-1,1,2,3,4", "STATIC", kChildVisible | kGroup},
        {"CTEXT \"a\",-1,1,2,3,4,SS_NOTIFY", "STATIC", kChildVisible | kGroup | 0x1 | 0x100},
        {"DEFPUSHBUTTON \"OK\",IDOK,1,2,3,4", "BUTTON", kChildVisible | kTab | 0x1},
        {"AUTOCHECKBOX \"c\",10,1,2,3,4", "BUTTON", kChildVisible | kTab | 0x3},
        {"AUTORADIOBUTTON \"r\",10,1,2,3,4,WS_GROUP", "BUTTON", kChildVisible | kGroup | 0x9},
        {"GROUPBOX \"g\",10,1,2,3,4", "BUTTON", kChildVisible | 0x7},
        {"EDITTEXT 10,1,2,3,4,ES_MULTILINE | ES_WANTRETURN | NOT WS_BORDER", "EDIT", kChildVisible | kTab | 0x1004},
        {"COMBOBOX 10,1,2,3,4,CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL", "COMBOBOX",
         kChildVisible | kTab | 0x103 | 0x00200000u},
        {"LISTBOX 10,1,2,3,4,LBS_SORT | NOT LBS_NOTIFY", "LISTBOX", kChildVisible | kBorder | 0x2},
        {"SCROLLBAR 10,1,2,3,4,SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN", "SCROLLBAR", kChildVisible | 0x14},
        {"CONTROL \"\",10,\"msctls_progress32\",WS_BORDER,1,2,3,4", "msctls_progress32", kChildVisible | kBorder},
        {"CONTROL \"x\",10,Button,BS_OWNERDRAW | WS_TABSTOP,1,2,3,4", "BUTTON", kChildVisible | kTab | 0xB},
        {"CONTROL \"\",10,\"SysTreeView32\",TVS_HASBUTTONS | TVS_HASLINES | NOT WS_VISIBLE,1,2,3,4",
         "SysTreeView32", 0x40000003u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Each statement is put alone into a small dialog with the numeric id 1, so the control
        // under test is item 0.
        const ResourceScript rs = Parse(std::string("1 DIALOG 0,0,10,10\nBEGIN\n") + c.statement + "\nEND\n");
        ASSERT_EQ(rs.dialogs.count(1), 1u);
        ASSERT_EQ(rs.dialogs.at(1).items.size(), 1u);
        const vt::win32::DialogItem& it = rs.dialogs.at(1).items[0];
        EXPECT_EQ(it.className, c.className);
        EXPECT_EQ(it.style, c.style) << std::hex << it.style;
        // The statements all use the rectangle 1,2,3,4. Checking its first and last number shows
        // that it was read from the right place, also for CONTROL, where the style stands before
        // it.
        EXPECT_EQ(it.x, 1);
        EXPECT_EQ(it.cy, 4);
    }
}

// A combo box's type is a value in its two low style bits: the type written replaces the
// statement's default (simple) instead of being or-ed into it, so a drop-down stays a drop-down.
TEST(ResourceScript, AWrittenComboBoxTypeReplacesTheDefaultType)
{
    constexpr uint32_t kVScroll = 0x00200000u, kSort = 0x100, kAutoHScroll = 0x40;
    constexpr uint32_t kSimple = 0x1, kDropDown = 0x2, kDropDownList = 0x3;
    struct Case {
        const char* style;
        uint32_t want;
    };
    // Or-ing would go wrong visibly here: the default 0x1 with CBS_DROPDOWN (0x2) gives 0x3, which
    // is a drop-down list. A style without type bits, such as WS_VSCROLL | CBS_SORT, keeps the
    // default, and the plain number 2 must act like the symbol. NOT WS_TABSTOP still removes a
    // default bit outside the type.
    const Case cases[] = {
        {"", kChildVisible | kTab | kSimple},
        {",WS_VSCROLL | CBS_SORT", kChildVisible | kTab | kSimple | kVScroll | kSort},
        {",CBS_SIMPLE", kChildVisible | kTab | kSimple},
        {",CBS_DROPDOWN", kChildVisible | kTab | kDropDown},
        {",CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP",
         kChildVisible | kTab | kDropDown | kSort | kAutoHScroll | kVScroll},
        {",CBS_DROPDOWNLIST | CBS_SORT", kChildVisible | kTab | kDropDownList | kSort},
        {",CBS_DROPDOWN | NOT WS_TABSTOP", kChildVisible | kDropDown},
        {",2", kChildVisible | kTab | kDropDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The style text carries its own leading comma, so the empty case leaves the argument out
        // altogether.
        const ResourceScript rs =
            Parse(std::string("1 DIALOG 0,0,10,10\nBEGIN\nCOMBOBOX 10,1,2,3,4") + c.style + "\nEND\n");
        ASSERT_EQ(rs.dialogs.count(1), 1u);
        ASSERT_EQ(rs.dialogs.at(1).items.size(), 1u);
        EXPECT_EQ(rs.dialogs.at(1).items[0].style, c.want) << std::hex << rs.dialogs.at(1).items[0].style;
    }
}

TEST(ResourceScript, DialogWithoutStyleAndBitmapsAndStringsTogether)
{
    const ResourceScript rs = Parse(R"(#define IDB_LOGO 300
7 DIALOG DISCARDABLE 0, 0, 100, 50
CAPTION "Plain"
BEGIN
END
IDB_LOGO BITMAP DISCARDABLE "res\\logo.bmp"
IDB_LOGO ICON "res\\logo.png"
2 ICON DISCARDABLE "small.png"
STRINGTABLE BEGIN 1, "s" END
)");
    ASSERT_EQ(rs.dialogs.count(7), 1u);
    EXPECT_FALSE(rs.dialogs.at(7).extended);
    // The border bit 0x00800000 is already part of the caption's 0x00C00000, so the two values
    // combine to 0x80C80000. DS_SETFONT is absent because this dialog has no FONT.
    EXPECT_EQ(rs.dialogs.at(7).style, 0x80880000u | 0x00C00000u); // popup, border, system menu, caption
    EXPECT_TRUE(rs.dialogs.at(7).items.empty());
    ASSERT_EQ(rs.bitmaps.count(300), 1u);
    // The script is a raw string, so it really holds two backslashes, which the parser must reduce
    // to the single one that this C++ literal stands for.
    EXPECT_EQ(rs.bitmaps.at(300), "res\\logo.bmp");
    // Icons have ids of their own: the same number names a bitmap and an icon.
    EXPECT_EQ(rs.bitmaps.size(), 1u);
    EXPECT_EQ(rs.icons, (std::map<uint32_t, std::string>{{2, "small.png"}, {300, "res\\logo.png"}}));
    EXPECT_EQ(rs.strings.at(1), "s");
}

TEST(ResourceScript, BrokenDialogsAreRefusedWithTheirLine)
{
    // The script is a std::string here because the last case is built at run time.
    struct Case {
        const char* id;
        std::string script;
        const char* error;
    };
    // A statement may not borrow what it lacks from its surroundings: the 7 on the line after MENU
    // is not its name, BEGIN is not a class name, and ICON does not take the file of the next
    // statement. In "missing size" the three numbers are id, x and y, so the width is the first
    // one absent. The last case opens 100000 parentheses, and the parser has to answer with an
    // ordinary error instead of recursing until the stack runs out.
    const Case cases[] = {
        {"unknown control statement", "1 DIALOGEX 0,0,1,1\nBEGIN\n  BUTTON \"x\",1,1,1,1,1\nEND",
         "line 3: unknown control statement 'BUTTON'"},
        {"unknown control id", "1 DIALOGEX 0,0,1,1\nBEGIN\n  EDITTEXT IDC_NOWHERE,1,1,1,1\nEND",
         "line 3: expected the control id"},
        {"missing size", "1 DIALOGEX 0,0,1,1\nBEGIN\n  PUSHBUTTON \"x\",1,1,1\nEND", "line 3: expected width"},
        {"missing END", "1 DIALOG 0,0,1,1\nBEGIN\n  PUSHBUTTON \"x\",1,1,1,1,1\n", "line 1: DIALOG without its END"},
        {"bitmap without file", "5 BITMAP\n", "line 1: BITMAP without its file name"},
        {"icon without file", "5 ICON\n6 ICON \"x.png\"", "line 1: ICON without its file name"},
        {"CLASS at the end of the script", "1 DIALOG 0,0,1,1\nCLASS", "line 2: CLASS without its name"},
        {"MENU at the end of the script", "1 DIALOG 0,0,1,1\nMENU", "line 2: MENU without its name"},
        {"MENU with its name on the next line", "1 DIALOG 0,0,1,1\nMENU\n7\nBEGIN\nEND",
         "line 2: MENU without its name"},
        {"CLASS before the block", "1 DIALOG 0,0,1,1\nCLASS BEGIN END", "line 2: CLASS without its name"},
        {"deeply nested expression", std::string("1 DIALOG ").append(100000, '(').append("0"), "line 1: expected x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_NE(StringOf(c.script, 1).find(c.error), std::string::npos) << StringOf(c.script, 1);
    }
}

TEST(ResourceScript, MenusKeepTheirPopupsItemsIdsAndOptionsInOrder)
{
    // Only the first menu may be kept. IDR_NAMED has no #define and so stays a name, and MENUEX is
    // skipped although its id is a number. The kept menu mixes BEGIN/END with braces, separates
    // options by a blank or a comma, and nests one pop-up inside another.
    const ResourceScript rs = Parse(R"(#define IDR_MAINFRAME 128
#define ID_FILE_NEW 0xE100
#define ID_VIEW_GRID 32771
IDR_MAINFRAME MENU DISCARDABLE
LANGUAGE 9, 1
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&New\tCtrl+N",                ID_FILE_NEW
        MENUITEM SEPARATOR
        MENUITEM "E&xit",                       57665, GRAYED
    END
    POPUP "&View", HELP
    {
        MENUITEM "&Grid", ID_VIEW_GRID, CHECKED INACTIVE
        POPUP "&Zoom"
        BEGIN
            MENUITEM "&Window", ID_VIEW_GRID + 1, MENUBREAK
            MENUITEM "&All" 32773 MENUBARBREAK
        END
    }
    MENUITEM "&Help", 57664
END
IDR_NAMED MENU
BEGIN
    MENUITEM "x", 1
END
7 MENUEX
BEGIN
    MENUITEM "y", 2, MFT_STRING
END
)");
    ASSERT_EQ(rs.menus.size(), 1u) << "menus named by text and extended menus are skipped";
    const vt::win32::MenuTemplate& m = rs.menus.at(128);
    EXPECT_EQ(m.id, 128u);
    ASSERT_EQ(m.items.size(), 3u);
    const auto& file = m.items[0];
    EXPECT_EQ(file.text, "&File");
    EXPECT_EQ(file.flags, 0x10u);
    ASSERT_EQ(file.items.size(), 3u);
    // The raw string holds a backslash and a t, and the parsed text must hold a real tab.
    EXPECT_EQ(file.items[0].text, "&New\tCtrl+N");
    // Ids above 0x7FFF have to stay positive: 0xE100 is 57600, but would be -7936 if it were read
    // as a signed 16-bit number.
    EXPECT_EQ(file.items[0].id, 0xE100);
    EXPECT_EQ(file.items[0].flags, 0u);
    EXPECT_EQ(file.items[1].flags, 0x800u) << "separator";
    EXPECT_EQ(file.items[1].text, "");
    EXPECT_EQ(file.items[2].id, 57665);
    EXPECT_EQ(file.items[2].flags, 0x1u) << "GRAYED";
    const auto& view = m.items[1];
    // A pop-up carries the flag 0x10 besides its written options, so HELP is added to it and does
    // not replace it.
    EXPECT_EQ(view.flags, 0x10u | 0x4000u) << "a pop-up with HELP";
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_EQ(view.items[0].flags, 0x8u | 0x2u) << "CHECKED and INACTIVE, separated by a blank";
    const auto& zoom = view.items[1];
    ASSERT_EQ(zoom.items.size(), 2u);
    // ID_VIEW_GRID + 1 is 32771 + 1.
    EXPECT_EQ(zoom.items[0].id, 32772) << "an id given as an expression";
    EXPECT_EQ(zoom.items[0].flags, 0x40u);
    EXPECT_EQ(zoom.items[1].id, 32773) << "text and id without a comma";
    EXPECT_EQ(zoom.items[1].flags, 0x20u);
    EXPECT_EQ(m.items[2].text, "&Help");
    EXPECT_EQ(m.items[2].id, 57664);
    EXPECT_TRUE(m.items[2].items.empty());
}

TEST(ResourceScript, BrokenMenusAreRefusedWithTheirLine)
{
    struct Case {
        const char* id;
        std::string script;
        const char* error;
    };
    // Forty pop-ups are opened and none is closed. The limit on depth must be hit while
    // descending, before the end of the script could be reported as a missing END.
    std::string deep = "1 MENU\nBEGIN\n";
    for (int i = 0; i < 40; ++i)
        deep += "POPUP \"p\"\nBEGIN\n";
    const Case cases[] = {
        {"item without id", "1 MENU\nBEGIN\n  MENUITEM \"&Open\"\nEND", "line 3: MENUITEM \"&Open\" without a known id"},
        {"item with an unknown id", "1 MENU\nBEGIN\n  MENUITEM \"&Open\", ID_NOWHERE\nEND",
         "line 3: MENUITEM \"&Open\" without a known id"},
        {"item without text", "1 MENU\nBEGIN\n  MENUITEM 5\nEND", "line 3: MENUITEM without its text"},
        {"pop-up without block", "1 MENU\nBEGIN\n  POPUP \"&File\"\n  MENUITEM \"x\", 1\nEND",
         "line 3: POPUP \"&File\" without its block"},
        {"unknown statement", "1 MENU\nBEGIN\n  BUTTON \"x\", 1\nEND", "line 3: unknown menu statement 'BUTTON'"},
        {"missing END", "1 MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n  MENUITEM \"x\", 1\nEND\n",
         "line 1: MENU without its END"},
        {"without block", "1 MENU\n", "line 1: MENU without its block"},
        {"nested too deep", deep, "menu nested too deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_NE(StringOf(c.script, 1).find(c.error), std::string::npos) << StringOf(c.script, 1);
    }
}

// Two situations look alike and must be told apart: a header included again while it is still
// being read is a cycle and an error, while one that has been read to its end is skipped silently.
TEST(ResourceScript, HeadersAreReadOnceAndIncludeCyclesAreRefused)
{
    struct Case {
        const char* id;
        std::map<std::string, std::string> headers;
        std::string want; // string 1, or the error
        std::map<std::string, int> reads;
    };
    auto repeat = [](const std::string& line, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += line;
        return out;
    };
    // The read counts matter as much as the result. In the last case, reading a header again on
    // every include would ask for b.h 6 times, c.h 36 times and d.h 216 times; each may be asked
    // for once. In the diamond, c.h asks for d.h after b.h has finished it, which is no cycle. The
    // header that includes itself is refused before a second read.
    const Case cases[] = {
        {"header included six times by itself",
         {{"a.h", repeat("#include \"a.h\"\n", 6) + "#define IDS_ONE 1\n"}},
         "<error include cycle: \"a.h\" is included again by \"a.h\">",
         {{"a.h", 1}}},
        {"cycle through another header",
         {{"a.h", "#include \"b.h\"\n#define IDS_ONE 1\n"}, {"b.h", "#include \"a.h\"\n"}},
         "<error include cycle: \"a.h\" is included again by \"b.h\">",
         {{"a.h", 1}, {"b.h", 1}}},
        {"diamond: the shared header is read once",
         {{"a.h", "#include \"b.h\"\n#include \"c.h\"\n"},
          {"b.h", "#include \"d.h\"\n"},
          {"c.h", "#include \"d.h\"\n"},
          {"d.h", "#define IDS_ONE 1\n"}},
         "one",
         {{"a.h", 1}, {"b.h", 1}, {"c.h", 1}, {"d.h", 1}}},
        {"each header including the next six times",
         {{"a.h", repeat("#include \"b.h\"\n", 6)},
          {"b.h", repeat("#include \"c.h\"\n", 6)},
          {"c.h", repeat("#include \"d.h\"\n", 6)},
          {"d.h", "#define IDS_ONE 1\n"}},
         "one",
         {{"a.h", 1}, {"b.h", 1}, {"c.h", 1}, {"d.h", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::map<std::string, int> reads;
        auto include = [&](const std::string& name, std::string& text) {
            // Counting comes before the lookup, so a request for a header that is not in the map
            // would also show up in the comparison.
            ++reads[name];
            auto it = c.headers.find(name);
            if (it == c.headers.end())
                return false;
            text = it->second;
            return true;
        };
        ResourceScript rs;
        std::string error;
        const std::string script = "#include \"a.h\"\nSTRINGTABLE BEGIN IDS_ONE, \"one\" END";
        // IDS_ONE is 1, so the string is looked up there. If the table entry were missing,
        // operator[] would give an empty string, which matches none of the wanted texts.
        std::string got = ParseResourceScript(script, include, rs, error) ? rs.strings[1] : "<error " + error + ">";
        EXPECT_EQ(got, c.want);
        // The whole maps are compared, so a header that was not asked for at all fails the case
        // just like one read twice.
        EXPECT_EQ(reads, c.reads);
    }
}

TEST(ResourceScript, IncludedScriptsGiveTheirResourcesToo)
{
    // What a file contributes depends on its kind: "shared.rc" gives its resources, while "ids.h"
    // gives only its symbols, which "shared.rc" needs for its string 5 and dialog 508. Both files
    // are reached through the same callback.
    const std::map<std::string, std::string> files = {
        {"shared.rc", "#include \"ids.h\"\n"
                      "STRINGTABLE BEGIN IDS_SHARED, \"shared\" 7, \"theirs\" END\n"
                      "IDD_SHARED DIALOGEX 0, 0, 100, 50\nCAPTION \"Shared\"\nBEGIN\n"
                      "  PUSHBUTTON \"close\", IDOK, 5, 5, 40, 14\nEND\n"
                      "517 BITMAP \"sheet.png\"\n"},
        {"ids.h", "#define IDS_SHARED 5\n#define IDD_SHARED 508\n"
                  "IDD_IGNORED DIALOGEX 0, 0, 1, 1\n"}, // a header gives its #defines only
        {"loop.rc", "#include \"loop2.rc\"\n"},
        {"loop2.rc", "#include \"loop.rc\"\n"},
        {"broken.rc", "STRINGTABLE BEGIN 9, \"unterminated END\n"},
    };
    auto include = [&](const std::string& name, std::string& text) {
        auto it = files.find(name);
        if (it == files.end())
            return false;
        text = it->second;
        return true;
    };
    {
        ResourceScript rs;
        std::string error;
        // The script is included twice on purpose: the repeat must be neither an error nor a
        // cycle. String 7 exists in both the included and the including script, so it shows which
        // one prevails.
        ASSERT_TRUE(ParseResourceScript("#include \"shared.rc\"\n#include \"shared.rc\"\n"
                                        "STRINGTABLE BEGIN 7, \"ours\" END\n",
                                        include, rs, error))
            << error;
        EXPECT_EQ(rs.strings[5], "shared");
        EXPECT_EQ(rs.strings[7], "ours") << "the including script wins";
        ASSERT_EQ(rs.dialogs.count(508u), 1u);
        EXPECT_EQ(rs.dialogs[508].caption, "Shared");
        EXPECT_EQ(rs.bitmaps[517], "sheet.png");
        // One dialog in all means that the DIALOGEX line in "ids.h" added nothing.
        EXPECT_EQ(rs.dialogs.size(), 1u);
    }
    struct Case {
        const char* script;
        const char* error;
    } errors[] = {
        {"#include \"loop.rc\"\n", "include cycle: \"loop.rc\" is included again by \"loop2.rc\""},
        {"#include \"broken.rc\"\n", "\"broken.rc\": line 2: unterminated string"}, // the string runs to the end
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(c.script);
        ResourceScript rs;
        std::string error;
        EXPECT_FALSE(ParseResourceScript(c.script, include, rs, error));
        // The message is compared whole here, so nothing may be added before or after it, unlike
        // in the tests that search for a part.
        EXPECT_EQ(error, c.error);
    }
}
