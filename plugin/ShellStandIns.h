// ShellStandIns.h: the shell's classes that a later change builds in full, as small stand-ins
// so that start-up and shut-down run their real steps: the host side of the specification
// server client (no server: every request ends empty).
// Delete each with the change that builds the real class.
#pragma once

#include "coordination/CSpecInterfaceBase.h"

