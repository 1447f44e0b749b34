// EndSignals.h: SIGTERM and SIGHUP (a log-out, a shut-down, a closed terminal) end the host
// without losing work. The handlers only record the signal and wake whoever waits on
// EndSignalFd(); the host's command loop and its waits (prompts, the terminal, VTWAITDROP)
// notice it, keep every changed drawing in an automatic save, and end. A drawing being read is
// dropped at its next check of the stop (DrawingWorkStops); a save under way and an automatic
// save finish. SIGINT (Ctrl-C) at a terminal
// cancels the command in progress, as Esc does: a prompt waiting for typed input answers "^C", a
// long command stops at its next safe point (StopRequested), and the session goes on. Without a terminal (a script, input from a pipe)
// nobody can type the next command: SIGINT ends the host as SIGTERM does.
#pragma once

namespace vt::host {

// Installs the handlers (once; again after RestoreEndSignals). A signal ignored when this is
// called (SIGHUP under nohup, SIGINT in a background job) stays ignored. interactive: the
// commands are typed at a terminal, so SIGINT cancels instead of ending. False when they could
// not be installed.
bool InstallEndSignals(bool interactive = false);
// Puts the default actions back (the program does so before it ends by the signal it got).
void RestoreEndSignals();
// The signal recorded (SIGTERM or SIGHUP), 0 while none came.
int EndSignal();
// Readable once a signal was recorded (a self-pipe): a wait can poll it with its own input.
// -1 before the handlers are installed.
int EndSignalFd();
// "SIGTERM", "SIGHUP", "SIGINT".
const char* EndSignalName(int signal);
// Readable while a Ctrl-C that cancels is pending (-1 before the handlers are installed).
int InterruptFd();
// Takes the pending Ctrl-C, if any: true when there was one. The command loop takes it before
// each command, a terminal wait takes it as the answer "^C".
bool TakeInterrupt();
// Whether the work in progress should stop at its next safe point: the host is ending on a
// signal, or a Ctrl-C asks to cancel the command.
bool StopRequested();

// The check the host gives the drawing layer (platform/arx/DrawingStop.h), which asks it only
// of the reads and saves of its documents (each in a StoppableWork the host opens; an automatic
// save, an application's drawings beside the documents are never stopped): a read stops
// part-way as StopRequested says; a document's save (while a SaveUnderWay lives) only on a
// Ctrl-C that cancels it: on a signal that ends the host it finishes, sooner than the automatic
// save that would otherwise have to write the drawing whole.
bool DrawingWorkStops();
class SaveUnderWay {
public:
    SaveUnderWay();
    ~SaveUnderWay();
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;
};

} // namespace vt::host
