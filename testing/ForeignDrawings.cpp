// ForeignDrawings.cpp: runs the drawing generator and the comparison (Python with ezdxf) as
// child programs of the test, their output read through a pipe.
#include "testing/ForeignDrawings.h"

#include "testing/Guard.h"
#include <unistd.h>

#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

namespace vt::testing {

namespace {

const char kPython[] = "/usr/bin/python3";

// Runs the program and answers its output (standard error included) and exit status.
int Run(const std::vector<std::string>& args, std::string& output)
{
    int out = -1;
    const int pid = SpawnChild(args, {}, nullptr, &out, nullptr, true);
    if (pid < 0) {
        output = "cannot start " + args[0];
        return -1;
    }
    output = ReadAll(out);
    ::close(out);
    return WaitChild(pid, GuardSeconds(600));
}

} // namespace

const std::vector<std::string>& ForeignVersions()
{
    static const std::vector<std::string> versions = {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"};
    return versions;
}

bool HaveEzdxf()
{
    std::string out;
    return Run({kPython, "-c", "import ezdxf"}, out) == 0;
}

std::string MakeForeignDrawing(const std::string& folder, const std::string& version, std::string& why)
{
    if (Run({kPython, SourceFile("platform/arx/tests/ezdxf_drawings.py"), folder, version}, why) != 0)
        return "";
    return folder + "/" + version + ".dwg";
}

Comparison CompareForeignDrawing(const std::string& original, const std::string& saved, const std::string& scope,
                                 const std::vector<std::string>& added)
{
    std::vector<std::string> args = {kPython, SourceFile("platform/arx/tests/ezdxf_compare.py"), original, saved, scope,
                                     SourceFile("platform/arx/tests/ezdxf_known_differences.txt")};
    args.insert(args.end(), added.begin(), added.end());
    Comparison c;
    c.passed = Run(args, c.output) == 0;
    return c;
}

} // namespace vt::testing
