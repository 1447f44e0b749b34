// ForeignDrawings.h: drawings another program wrote (every DXF version from R12 on, made by
// ezdxf through platform/arx/tests/ezdxf_drawings.py at test time) and the independent
// comparison of such a drawing with the one this system saved from it
// (platform/arx/tests/ezdxf_compare.py against the known differences in
// platform/arx/tests/ezdxf_known_differences.txt).
#pragma once

#include <string>
#include <vector>

namespace vt::testing {

// The versions the generator writes, oldest first.
const std::vector<std::string>& ForeignVersions();

// Whether /usr/bin/python3 has ezdxf (the tests skip without it).
bool HaveEzdxf();

// Writes <folder>/<version>.dwg; its path, or "" with the generator's output in `why`.
std::string MakeForeignDrawing(const std::string& folder, const std::string& version, std::string& why);

struct Comparison {
    bool passed = false;  // every difference is a known one, and every known one of the scope was seen
    std::string output;   // the comparison's report (NEW, FIXED, KNOWN and FAULT lines)
};

// Compares `saved` with `original` for `scope` ("host/R2000": the path the drawing took and
// its version). `added` names entities the saved file holds in addition, as
// "<kind>@<place>=<count>" ("LINE@layout:Model=1").
Comparison CompareForeignDrawing(const std::string& original, const std::string& saved, const std::string& scope,
                                 const std::vector<std::string>& added = {});

} // namespace vt::testing
