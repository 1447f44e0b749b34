// SavedRecords.h: the tests' view of one record of a saved drawing, as "code=value" items, to
// compare with the groups a test wrote for it, and the check that no two records of a saved
// drawing share a handle (the drawing fuzz target makes it too).
#pragma once

#include <algorithm>
#include <cstdlib>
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
// records, and neither is a section: the groups a section holds before its first record (an
// unknown section is written as it was read, whatever it holds) belong to no record. A later
// group 5 of a record is data the record keeps.
inline bool HandlesAreUnique(const std::string& text)
{
    auto trimmed = [](std::string v) {
        while (!v.empty() && (v.back() == '\r' || v.back() == ' '))
            v.pop_back();
        return v.substr(std::min(v.find_first_not_of(' '), v.size()));
    };
    std::set<std::string> seen;
    bool head = false; // in a record, before its handle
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
        if (code == "0" || code == "9") {
            head = code == "0" && value != "SECTION" && value != "ENDSEC" && value != "EOF";
        } else if (head && (code == "5" || code == "105")) {
            head = false;
            if (!seen.insert(value).second)
                return false;
        }
        at = valueEnd + 1;
    }
    return true;
}

} // namespace vt::arx::testing
