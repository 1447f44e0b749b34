// Road.h: the road, the system's main workflow run end to end as the main job: the loopback
// portal, the settings, the registered servers, then the CAD host with the plug-in on a copy of
// the sample drawing fed the road's script, the drawing checker, and the report.
#pragma once

#include <string>

namespace vt::road {

struct RoadOptions {
    std::string out;    // the run folder ("" : the default under the user's data folder)
    int hostSeconds = 240; // time limit of one host run
};

// The default run folder: $VELLUMTIDE_HOME/road when that is set, else
// ~/.local/share/vellumtide/road.
std::string DefaultRunFolder();

// Makes the folder (and its parents) and gives it mode 0700; "" or the reason.
std::string PrivateFolder(const std::string& folder);

// Runs every step; 0 when each one that runs today succeeded, 1 naming the step that failed.
int RunRoad(const RoadOptions& options);

} // namespace vt::road
