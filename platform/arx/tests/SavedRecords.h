// SavedRecords.h: the tests' view of one record of a saved drawing, as "code=value" items, to
// compare with the groups a test wrote for it.
#pragma once

#include <cstdlib>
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

} // namespace vt::arx::testing
