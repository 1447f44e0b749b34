// RoadUi.h: the road's user-interface step, after its portal steps: the tour of the data
// manager's whole user interface (apps/uitour) on a loopback portal of its own, headless, in
// the data-manager steps' folder (RoadOwnData.h). The system's dialogs are answered from the
// road's data-manager scenario, the project list, the mapping dialog and the division tree are
// driven by the tour, and the widgets through vt::win32::test input. A PNG of every window and
// dialog at each step goes into a folder; each path is printed as it is saved, and at the end
// every picture is checked to be there and not blank.
#pragma once

#include <string>

namespace vt::road {

struct OwnScenario;

// Runs the step with its pictures saved into `pngFolder` (a POSIX path, made when missing). The
// resource module is loaded by the caller. "" when every step of the tour held and every
// picture is there and not blank, else the reasons.
std::string UiStep(const std::string& runFolder, const OwnScenario& scenario, const std::string& pngFolder);

} // namespace vt::road
