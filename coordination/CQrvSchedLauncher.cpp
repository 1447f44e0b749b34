// CQrvSchedLauncher.cpp: the installed schedule launcher (see CQrvSchedLauncher.h).
#include "coordination/CQrvSchedLauncher.h"

namespace {
SchedLauncher g_launcher = nullptr;
} // namespace

SchedLauncher SchedLauncherSet(SchedLauncher launcher)
{
    SchedLauncher previous = g_launcher;
    g_launcher = launcher;
    return previous;
}

SchedLauncher SchedLauncherGet()
{
    return g_launcher;
}
