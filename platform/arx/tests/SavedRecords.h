// SavedRecords.h: the tests' view of one record of a saved drawing, as "code=value" items, to
// compare with the groups a test wrote for it; the check that no two records of a saved drawing
// share a handle (the drawing fuzz target makes it too); and every record of a drawing by handle,
// with the differences between two drawings record by record, group by group.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vt::arx::testing {

// The groups of the record of that type and handle in a saved drawing after its handle, its
// owner (330) left out, as "code=value " items; "(no TYPE HANDLE)" when there is none.
inline std::string RecordBody(const std::string& file, const std::string& type, const std::string& handle)
{
    std::istringstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    for (size_t i = 0; i + 3 < lines.size(); i += 2) {
        if (lines[i] != "  0" || lines[i + 1] != type || lines[i + 3] != handle) continue;
        std::string out;
        for (size_t k = i + 4; k + 1 < lines.size() && lines[k] != "  0"; k += 2)
            if (lines[k] != "330") out += std::to_string(std::atoi(lines[k].c_str())) + "=" + lines[k + 1] + " ";
        return out;
    }
    return "(no " + type + " " + handle + ")";
}

// Groups written one a line ("code\nvalue\n"...) as RecordBody gives them (owner left out).
inline std::string GroupsBody(const std::string& groups)
{
    std::string out;
    std::istringstream in(groups);
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);)
        if (std::atoi(code.c_str()) != 330) out += std::to_string(std::atoi(code.c_str())) + "=" + value + " ";
    return out;
}

// Whether every record of a saved drawing has a handle (its first group 5, or 105 of a
// dimension style) of its own. The groups are pairs of lines. The header's variables are no
// records, and neither is a section: the groups a section holds before its first record belong
// to no record. Only the sections of objects (TABLES, BLOCKS, ENTITIES, OBJECTS) hold records
// that have handles: a section of another name is written as it was read, whatever it holds,
// and readers keep it as groups (this one, and ezdxf), so that a record in it that repeats a
// handle names no object. A later group 5 of a record is data the record keeps.
inline bool HandlesAreUnique(const std::string& text)
{
    auto trimmed = [](std::string v) {
        while (!v.empty() && (v.back() == '\r' || v.back() == ' '))
            v.pop_back();
        return v.substr(std::min(v.find_first_not_of(' '), v.size()));
    };
    std::set<std::string> seen;
    bool head = false;      // in a record, before its handle
    bool named = false;     // a section's name is next
    bool ofObjects = true;  // in a section of objects, or outside every section
    size_t at = 0;
    while (at < text.size()) {
        const size_t codeEnd = text.find('\n', at);
        if (codeEnd == std::string::npos)
            break;
        const size_t valueEnd = text.find('\n', codeEnd + 1);
        if (valueEnd == std::string::npos)
            break;
        const std::string code = trimmed(text.substr(at, codeEnd - at));
        const std::string value = trimmed(text.substr(codeEnd + 1, valueEnd - codeEnd - 1));
        const bool sectionName = named && code == "2";
        named = code == "0" && value == "SECTION";
        if (code == "0" && value == "ENDSEC")
            ofObjects = true;
        if (sectionName) {
            ofObjects = value == "TABLES" || value == "BLOCKS" || value == "ENTITIES" || value == "OBJECTS";
        } else if (code == "0" || code == "9") {
            head = code == "0" && value != "SECTION" && value != "ENDSEC" && value != "EOF" && ofObjects;
        } else if (head && (code == "5" || code == "105")) {
            head = false;
            if (!seen.insert(value).second)
                return false;
        }
        at = valueEnd + 1;
    }
    return true;
}

// One record of a drawing: its type and its groups as written ("code=value", the value's text
// as it stands in the file).
struct Record {
    std::string type;
    std::vector<std::string> groups;
};

// The records of a drawing's TABLES, BLOCKS, ENTITIES and OBJECTS sections by handle, and the
// text of every other section but the header by name.
struct Records {
    std::map<std::string, Record> byHandle;
    std::map<std::string, std::string> sections;
};

inline Records recordsOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    Records out;
    std::string section;
    Record* at = nullptr;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::atoi(lines[i].c_str());
        const std::string& value = lines[i + 1];
        if (code == 0 && value == "SECTION" && i + 3 < lines.size()) {
            section = lines[i + 3];
            at = nullptr;
            i += 2;
            continue;
        }
        const bool objects = section == "TABLES" || section == "BLOCKS" || section == "ENTITIES" || section == "OBJECTS";
        if (!objects) {
            if (section != "HEADER" && !section.empty()) out.sections[section] += lines[i] + "\n" + value + "\n";
            continue;
        }
        if (code == 0) {
            at = nullptr;
            // The record's handle is its first group (5, or 105 of a DIMSTYLE).
            if (i + 3 < lines.size()) {
                const int next = std::atoi(lines[i + 2].c_str());
                if (next == 5 || next == 105) {
                    at = &out.byHandle[lines[i + 3]];
                    at->type = value;
                    at->groups.clear();
                    i += 2;
                }
            }
            continue;
        }
        if (at) at->groups.push_back(std::to_string(code) + "=" + value);
    }
    return out;
}

// Every record of `before` that `after` holds otherwise, and those it lacks or adds, one a line
// with the groups that differ; the other sections too. Records of handles in `skip` are left out.
inline std::string differences(const Records& before, const Records& after, const std::vector<std::string>& skip = {})
{
    std::string out;
    auto skipped = [&](const std::string& h) { return std::find(skip.begin(), skip.end(), h) != skip.end(); };
    for (const auto& [h, r] : before.byHandle) {
        if (skipped(h)) continue;
        auto it = after.byHandle.find(h);
        if (it == after.byHandle.end()) {
            out += r.type + " " + h + ": not written\n";
            continue;
        }
        const Record& s = it->second;
        if (s.type == r.type && s.groups == r.groups) continue;
        out += r.type + " " + h + ":";
        // The groups of one that the other lacks, in order.
        std::vector<std::string> a = r.groups, b = s.groups;
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        size_t ea = a.size(), eb = b.size();
        while (ea > i && eb > i && a[ea - 1] == b[eb - 1]) --ea, --eb;
        for (size_t k = i; k < ea && k < i + 6; ++k) out += " -" + a[k];
        for (size_t k = i; k < eb && k < i + 6; ++k) out += " +" + b[k];
        out += "\n";
    }
    for (const auto& [h, r] : after.byHandle)
        if (!before.byHandle.count(h) && !skipped(h)) out += r.type + " " + h + ": new\n";
    for (const auto& [name, text] : before.sections) {
        auto it = after.sections.find(name);
        if (it == after.sections.end()) out += "section " + name + ": not written\n";
        else if (it->second != text) out += "section " + name + ": differs\n";
    }
    return out;
}

} // namespace vt::arx::testing
