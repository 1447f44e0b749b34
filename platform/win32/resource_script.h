// resource_script.h: the reader of a program's resource script (.rc text), the pure part.
//
// Understood now: STRINGTABLE blocks (BEGIN/END or { }), each entry `id, "text"` or
// `id "text"` with C escapes and "" standing for one quote inside a string; ids are numbers
// or symbols #define'd in the script (or in a header it #includes with quotes), optionally
// added or or'ed together. Every other resource statement (DIALOGEX, MENU, BITMAP,
// VERSIONINFO, ...) is skipped whole, with its block, so that the format can grow; other
// preprocessor lines are ignored. Comments are // and /* */.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace vt::win32 {

struct ResourceScript {
    std::map<uint32_t, std::string> strings; // STRINGTABLE entries by id
    std::map<std::string, long> symbols;     // #define'd numeric symbols
};

// Reads the text of an #include'd file by the name written in the script; false when it
// cannot be read.
using IncludeReader = std::function<bool(const std::string& name, std::string& text)>;

// Parses `text` into `out`. Returns false with a message naming the line for a script that
// cannot be read (an unterminated string or block, a string entry without a usable id).
bool ParseResourceScript(const std::string& text, const IncludeReader& include, ResourceScript& out,
                         std::string& error);

} // namespace vt::win32
