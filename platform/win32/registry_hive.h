// registry_hive.h: one registry hive in memory (keys, values) and its REGEDIT4 text form.
//
// This is the pure part of the registry stand-in: no file system. Key and value names are
// compared without case and keep the case they were first written with. Sub-keys are kept
// in name order (compared without case); values keep the order they were first set in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vt::win32 {

// Lower-cases ASCII letters only; other bytes (UTF-8 included) are kept as they are.
std::string RegFoldCase(const std::string& s);

struct RegValue {
    std::string name;  // "" is the key's default value
    uint32_t type = 0; // REG_SZ, REG_DWORD, ...
    std::string data;  // raw bytes as RegQueryValueEx returns them (REG_SZ ends with one zero)
};

class RegKey {
public:
    explicit RegKey(std::string name = "") : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }

    RegKey* child(const std::string& name);
    const RegKey* child(const std::string& name) const;
    // Returns the child, creating it when it is missing; `created` tells which happened.
    RegKey* addChild(const std::string& name, bool* created = nullptr);
    bool removeChild(const std::string& name);
    size_t childCount() const { return m_children.size(); }
    const RegKey* childAt(size_t index) const; // in name order

    RegValue* value(const std::string& name);
    const RegValue* value(const std::string& name) const;
    void setValue(const std::string& name, uint32_t type, std::string data);
    bool removeValue(const std::string& name);
    const std::vector<RegValue>& values() const { return m_values; }

    // Follows a path of names (each compared without case); nullptr when a step is missing.
    RegKey* find(const std::vector<std::string>& path);
    const RegKey* find(const std::vector<std::string>& path) const;

private:
    std::string m_name;
    std::map<std::string, std::unique_ptr<RegKey>> m_children; // by folded name
    std::vector<RegValue> m_values;
};

// Splits "Software\Vellumtide\Drives" into its names; empty names (doubled or outer "\") are
// dropped.
std::vector<std::string> RegSplitPath(const char* path);

// Reads REGEDIT4 text into `root` (which starts empty). `hiveName` is the name the sections
// start with ("HKEY_CURRENT_USER"); sections of another hive and lines that cannot be read are
// skipped, so that one bad hand edit does not lose the rest of the hive. A section line
// without its closing ']' is read as the key it names up to the line's end. Accepts LF or
// CR LF line ends, ';' comments, and hex values continued over several lines with a final '\'
// (a value, section, comment or blank line is never taken as such a continuation).
// When `report` is given it tells whether the text starts with the REGEDIT4 header (an
// optional UTF-8 byte-order mark and blank lines before it), which lines were left out, each
// with its number (the first line of a continued value) and its text, which section lines
// were read without their ']', and whether values under a section left out were skipped with
// it (told with that section's line).
struct RegReadReport {
    bool header = false;
    std::vector<std::pair<int, std::string>> dropped;
    std::vector<std::pair<int, std::string>> unclosed;
    bool skipped = false;
    // Whether every line of the text was read as it was written.
    bool whole() const { return dropped.empty() && unclosed.empty() && !skipped; }
};
void ParseRegText(const std::string& text, const std::string& hiveName, RegKey& root, RegReadReport* report = nullptr);

// Writes the hive as REGEDIT4 text: the header, then one section per key in name order.
// Strings are written quoted (with \\ and \" escapes) when they can be read back exactly,
// otherwise as hex(1):..; a REG_DWORD of four bytes is written as dword:xxxxxxxx.
std::string FormatRegText(const RegKey& root, const std::string& hiveName);

} // namespace vt::win32
