// EndSignals.h: SIGTERM and SIGHUP (a log-out, a shut-down, a closed terminal) end the host
// without losing work. The handlers only record the signal and wake whoever waits on
// EndSignalFd(); the host's command loop and its waits (prompts, the terminal, VTWAITDROP)
// notice it, keep every changed drawing in an automatic save, and end. A save under way
// finishes first. SIGINT is left alone.
#pragma once

namespace vt::host {

// Installs the handlers (once; again after RestoreEndSignals). A signal ignored when this is
// called (SIGHUP under nohup) stays ignored. False when they could not be installed.
bool InstallEndSignals();
// Puts the default actions back (the program does so before it ends by the signal it got).
void RestoreEndSignals();
// The signal recorded (SIGTERM or SIGHUP), 0 while none came.
int EndSignal();
// Readable once a signal was recorded (a self-pipe): a wait can poll it with its own input.
// -1 before the handlers are installed.
int EndSignalFd();
// "SIGTERM", "SIGHUP".
const char* EndSignalName(int signal);

} // namespace vt::host
