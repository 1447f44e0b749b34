// DxfTexts.h: the texts of drawings large in one respect that tests and benchmarks make (a
// header of many variables, a spline of many points), in DXF as the drawing layer reads it.
// Header only: benchmarks include it without linking the tests' library.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vt::testing {

// A drawing of `version` whose header holds `header` (groups after $ACADVER's) and whose model
// space holds `records`, each a record's groups from its type's line on ("LINE\n  5\n30\n...").
inline std::string DxfDrawing(const std::string& version, const std::string& header, const std::vector<std::string>& records)
{
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + version + "\n" + header +
                       "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (const std::string& r : records) text += "  0\n" + r;
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

// An R2018 drawing whose header holds `variables` variables of names of their own besides its
// version (texts, integers, reals and points in turn) and whose model space holds `records`.
inline std::string ManyVariablesDrawing(int variables, const std::vector<std::string>& records = {})
{
    std::string header;
    for (int i = 0; i < variables; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0: header += "  9\n$VTTEXT" + n + "\n  1\nvalue " + n + "\n"; break;
        case 1: header += "  9\n$VTINT" + n + "\n 70\n" + std::to_string(i % 30000) + "\n"; break;
        case 2: header += "  9\n$VTREAL" + n + "\n 40\n" + n + ".25\n"; break;
        default: header += "  9\n$VTPOINT" + n + "\n 10\n" + n + ".5\n 20\n-1.0\n 30\n0.0\n"; break;
        }
    }
    return DxfDrawing("AC1032", header, records);
}

// A spline record through `count` fit points (no control points), waving about the x axis:
// point i at (i, 5 sin 0.7i).
inline std::string FitPointSpline(int count)
{
    std::string r = "SPLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbSpline\n 70\n8\n 71\n3\n 72\n0\n 73\n0\n 74\n" +
                    std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        r += " 11\n" + std::to_string(i) + "\n 21\n" + std::to_string(5 * std::sin(i * 0.7)) + "\n 31\n0.0\n";
    return r;
}

// A clamped spline record of `count` control points of the degree given, waving about the x axis:
// point i at (i, -5 or 5 in turn).
inline std::string ControlPointSpline(int degree, int count)
{
    std::string r = "SPLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbSpline\n 70\n8\n 71\n" + std::to_string(degree) +
                    "\n 72\n" + std::to_string(count + degree + 1) + "\n 73\n" + std::to_string(count) + "\n 74\n0\n";
    for (int k = 0; k < count + degree + 1; ++k)
        r += " 40\n" + std::to_string(std::clamp(k - degree, 0, count - degree)) + "\n";
    for (int i = 0; i < count; ++i)
        r += " 10\n" + std::to_string(i) + "\n 20\n" + std::to_string(i % 2 ? 5 : -5) + "\n 30\n0.0\n";
    return r;
}

// An R2007 drawing of the one record given, its header no more than its version.
inline std::string OneEntityDrawing(const std::string& record)
{
    return DxfDrawing("AC1021", "", {record});
}

} // namespace vt::testing
