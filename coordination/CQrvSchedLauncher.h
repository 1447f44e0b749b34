// CQrvSchedLauncher.h: the hook through which the open project hands a worksheet's schedule
// table to the program it runs in: the plug-in installs its schedule file dialog, the COM
// server its test schedule. The project cannot link either, so each installs its launcher at
// start-up (and puts the previous one back when it goes); without one a schedule does nothing.
#pragma once

class CQrvSchedTbl;

// Runs the schedule of the table (valid for the call only).
typedef void (*SchedLauncher)(CQrvSchedTbl* table);

// Installs the launcher (null: none); answers the previous one.
SchedLauncher SchedLauncherSet(SchedLauncher launcher);
SchedLauncher SchedLauncherGet();
