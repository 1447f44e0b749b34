// road_main.cpp: vellumtide-road, the main job: runs the road (Road.cpp) unattended into a run
// folder and prints its report.
#include <cstdio>
#include <string>

#include "apps/road/Road.h"

namespace {
// Returns rc unchanged so that main can print and exit in one statement: 0 on stdout for asked-for
// help, 2 on stderr for a bad command line.
int Usage(FILE* to, int rc)
{
    std::fprintf(to, "usage: vellumtide-road [--out DIR]\n"
                     "  Runs the road unattended: the loopback portal, the CAD host with the plug-in on a copy of\n"
                     "  the sample drawing, the drawing checker, the data manager's portal steps and the tour of\n"
                     "  its windows, and a report. Everything is kept in the run folder (default: %s).\n",
                 vt::road::DefaultRunFolder().c_str());
    return rc;
}
} // namespace

int main(int argc, char** argv)
{
    // Line buffering lets each report line out as it ends, even when stdout is a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    vt::road::RoadOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
            return Usage(stdout, 0);
        // A missing or empty DIR falls through to the usage error; of repeated --out options the
        // last wins.
        if (a == "--out" && i + 1 < argc && argv[i + 1][0] != '\0')
            options.out = argv[++i];
        else
            return Usage(stderr, 2);
    }
    return vt::road::RunRoad(options);
}
