// resource_script.h: the reader of a program's resource script (.rc text), the pure part.
//
// Understood: STRINGTABLE blocks (BEGIN/END or { }), each entry `id, "text"` or `id "text"`
// with C escapes and "" standing for one quote inside a string; DIALOG and DIALOGEX templates
// (position and size in dialog units, STYLE, EXSTYLE, CAPTION, FONT, CLASS, MENU, and the
// control list: CONTROL with a class by keyword or by name, and the shorthand statements
// LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON,
// AUTORADIOBUTTON, STATE3, AUTO3STATE, GROUPBOX, EDITTEXT, COMBOBOX, LISTBOX, SCROLLBAR, ICON,
// each with its default style); MENU templates (POPUP blocks nested to any sensible depth,
// MENUITEM "text", id with its options, MENUITEM SEPARATOR); BITMAP, ICON and CURSOR entries naming
// an image file. Ids are numbers or
// symbols #define'd in the script (or in a header it #includes with quotes); the usual window,
// control and command-id symbols (WS_CHILD, ES_MULTILINE, IDOK, IDC_STATIC, ...) are known
// without a header. Expressions add, subtract or or-together terms; in a style, `NOT X` takes
// X's bits away, also from the statement's default style. Every other resource statement
// (MENUEX, VERSIONINFO, ...) is skipped whole, with its block, so that the format can grow;
// other preprocessor lines are ignored. Comments are // and /* */.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vt::win32 {

// One control of a dialog template. Rectangles are in dialog units.
struct DialogItem {
    std::string className; // upper case for the standard classes (BUTTON, EDIT, STATIC, LISTBOX,
                           // COMBOBOX, SCROLLBAR); other names as written ("SysTreeView32", "RGuiRoot")
    std::string text;
    int id = 0;             // IDC_STATIC is -1
    uint32_t style = 0;     // WS_CHILD | WS_VISIBLE are always included unless taken away with NOT
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    uint32_t id = 0;
    bool extended = false; // DIALOGEX
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0; // DS_SETFONT added when a FONT is given, WS_CAPTION when a CAPTION is
    uint32_t exStyle = 0;
    std::string caption;
    std::string fontFace; // empty without FONT
    int fontPoints = 0;
    int fontWeight = 0;
    bool fontItalic = false;
    std::string className; // CLASS, usually empty
    std::string menu;      // MENU name or number as text, usually empty
    std::vector<DialogItem> items; // in template order (the tab and group order)
};

// One entry of a MENU template. `flags` holds the menu-item bits of the same values as the
// MF_ constants: MF_POPUP (0x10) for a pop-up with its `items`, MF_SEPARATOR (0x800) for
// a separator, and the options CHECKED (0x8), GRAYED (0x1), INACTIVE (0x2, MF_DISABLED),
// MENUBARBREAK (0x20), MENUBREAK (0x40) and HELP (0x4000).
struct MenuItemTemplate {
    std::string text; // as written, with its '&' and any "\t" accelerator text
    int id = 0;       // 0 for pop-ups and separators
    uint32_t flags = 0;
    std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
    uint32_t id = 0;
    std::vector<MenuItemTemplate> items; // the menu bar's entries, usually pop-ups
};

struct ResourceScript {
    std::map<uint32_t, std::string> strings;        // STRINGTABLE entries by id
    std::map<std::string, long> symbols;            // #define'd numeric symbols
    std::map<uint32_t, DialogTemplate> dialogs;     // DIALOG and DIALOGEX templates by id
    std::map<uint32_t, std::string> bitmaps;        // BITMAP file names as written, by id
    std::map<uint32_t, std::string> icons;          // ICON file names as written, by id
    std::map<uint32_t, std::string> cursors;        // CURSOR file names as written, by id
    std::map<uint32_t, MenuTemplate> menus;         // MENU templates by id
};

// Reads the text of an #include'd file by the name written in the script; false when it
// cannot be read.
using IncludeReader = std::function<bool(const std::string& name, std::string& text)>;

// Parses `text` into `out`. Returns false with a message naming the line for a script that
// cannot be read (an unterminated string or block, a string entry without a usable id, a
// menu statement that is neither POPUP nor MENUITEM, a menu item without its id).
bool ParseResourceScript(const std::string& text, const IncludeReader& include, ResourceScript& out,
                         std::string& error);

} // namespace vt::win32
