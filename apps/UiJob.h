// UiJob.h: the main job's user-interface step, run after the main road: the tour of the data
// manager's whole user interface (apps/uitour) on its own loopback portal, headless. The
// system's dialogs are answered from the bundled scenario ui-tour.scenario (its rules and "set"
// lines, as the main road's), the project list is driven by the tour, and the widgets through
// vt::win32::test input. A PNG of every window and dialog at each step goes into a folder; each
// path is printed as it is saved, and at the end every picture is checked to be there and not
// blank.
#pragma once

#include <string>

namespace vt::mainjob {

// Reads the bundled scenario of the step (at its shared path); false with a message naming the
// file or its line. Called before the job writes anything.
bool PrepareUiJob(std::string& error);

// Runs the step with its pictures saved into `pngFolder` (a POSIX path, made when missing).
// The project database, the preferences and the resource module are set up by the caller, and
// the main road has ended. 0 when every step held and every picture is there and not blank,
// else 1 (the reasons printed on standard error).
int RunUiJob(const std::string& pngFolder);

} // namespace vt::mainjob
