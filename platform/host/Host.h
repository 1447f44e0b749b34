// Host.h: the CAD host program as an object: the program vellumtide-cad and the tests run the
// same host through this API (start, load applications, feed input, read the transcript, stop).
//
// One host runs at a time in a process; the editor calls (aced.h) reach it, and answer RTERROR
// while none runs. Input is read as the host's scripts are (see aced.h). The transcript holds
// the prompts with the input echoed after them, and everything printed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AcApDocument;

namespace vt::host {

struct HostOptions {
    // A drawing to open (POSIX or Windows path); empty: a new drawing.
    std::string drawing;
    // The architectural add-on's classes and menu group.
    bool aec = false;
    // Shows the frame in an X11 window (when a display is there).
    bool display = false;
    // Writes the transcript to standard output as it grows (the program).
    bool echoToStdout = false;
    // The input is a script: a failed OPEN ends it (failure() says why), so that none of its
    // later lines is taken as the answer to a question it was not written for.
    bool script = false;
};

class Host {
public:
    Host();
    ~Host(); // stops the host when still running
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Starts the host: editor, document manager and commands; then the drawing or a new one.
    // False (with the reason in the transcript and in failure()) when the drawing cannot be
    // read: no blank drawing is put in its place.
    bool start(const HostOptions& options);
    // Loads an application (a path or a name found in the ArxPath folders), as --load does.
    bool load(const std::string& app);
    // Runs input text: the commands it holds, until it is used up.
    void feed(const std::string& text);
    // Adds input text without running it (before start: the answers to the questions of the
    // opening, as a script's first lines).
    void queue(const std::string& text);
    // More input when the fed text is used up (the terminal): false when there is none.
    void setMoreInput(std::function<bool(std::string&)> more);
    // Runs commands until the input is used up or QUIT ran.
    void run();
    // Closes the documents without saving and unloads every application.
    void stop();

    bool running() const;
    bool quitRequested() const;
    // Why the start or the script failed ("Cannot open <POSIX path>: <reason>"); "" when it
    // did not.
    const std::string& failure() const;
    const std::string& transcript() const;
    // The transcript since the last call.
    std::string takeTranscript();
    // Prompts that found no input (a test fails on them), in order.
    const std::vector<std::string>& unansweredPrompts() const;
    // Documents closed with changes that were not saved because the save question found no
    // answer (the input had ended): "<name> (kept in <copy>)" or "<name> (lost)".
    const std::vector<std::string>& unsavedAtClose() const;
    // The signal (SIGTERM, SIGHUP) that ended the run, 0 when none did; the changed drawings it
    // kept then in automatic saves: "<name> (kept in <copy>)" or "<name> (lost)".
    int endedBySignal() const;
    const std::vector<std::string>& keptAtSignal() const;
    // The status-line text last shown (acedGrText with box -1).
    std::string statusLine() const;
    // Temporary vectors drawn since the last redraw.
    int temporaryVectors() const;
    // Where automatic saves are written.
    std::string autosaveFolder() const;

    struct Impl;
    Impl* impl() { return m.get(); }

private:
    std::unique_ptr<Impl> m;
};

// The running host, or null.
Host* CurrentHost();
// True while the host appends the MText of a text drop on the view.
bool DropInProgress();
// True while a host runs with the architectural add-on (--aec).
bool AddOnPresent();

} // namespace vt::host
