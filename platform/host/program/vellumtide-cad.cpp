// vellumtide-cad.cpp: the CAD host program. Opens the drawing given (or a new one), loads the
// applications named with --load, then reads commands from the script (QUIT at its end) or the
// terminal (input that is no terminal, a pipe, is a script too); the transcript goes to standard
// output. Exits 1 when an application or the script
// cannot be loaded, when the drawing named cannot be opened or an OPEN of the script fails, and
// 3 when the input ended while a drawing with unsaved changes was being
// closed (its changes are kept in an automatic save, and the transcript says where). SIGTERM and
// SIGHUP (and SIGINT without a terminal) keep every changed drawing in an automatic save, say so
// on standard error, and end the program by that signal; Ctrl-C at a terminal cancels the
// command in progress. SIGPIPE is ignored: a closed output never ends the program.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/EndSignals.h"
#include "platform/host/Host.h"
#include "platform/host/aced.h"
#include "platform/win32/dialog.h"
#include "platform/win32/ui_backend.h"
#include "platform/win32/ui_scenario.h"

namespace {
// The scenario's answers go into the transcript, each on a line of its own among the host's
// prompts and the applications' messages.
class TranscriptLines : public std::streambuf {
protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof()) return 0;
        if (c == '\n') {
            acutPrintf("\n%s\n", m_line.c_str());
            m_line.clear();
        } else {
            m_line += static_cast<char>(c);
        }
        return c;
    }

private:
    std::string m_line;
};

// One line typed on the terminal (or of the standard input), without its line end. Cancelled
// once SIGTERM or SIGHUP came, or by a Ctrl-C that cancels (taken here); Ended at the end of the
// input. The wait polls the standard input together with the signals' pipes, and standard input
// is unbuffered (see main), so a line read by the user-interface layer's questions (which read
// through here too) is never held back in a buffer this wait cannot see.
vt::win32::TerminalRead readTerminalLine(std::string& line)
{
    for (;;) {
        if (vt::host::EndSignal() || vt::host::TakeInterrupt()) return vt::win32::TerminalRead::Cancelled;
        struct pollfd fds[3] = {{vt::host::EndSignalFd(), POLLIN, 0}, {vt::host::InterruptFd(), POLLIN, 0}, {0, POLLIN, 0}};
        const int n = ::poll(fds, 3, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return vt::win32::TerminalRead::Ended;
        if (fds[2].revents == 0) continue; // a signal's byte: checked at the top
        return std::getline(std::cin, line) ? vt::win32::TerminalRead::Line : vt::win32::TerminalRead::Ended;
    }
}

// Lines as the host reads them: a line may end in CR LF, LF or a CR alone (a script saved by an
// old editor), each one line; the host splits at LF.
std::string LfLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
    }
    return out;
}

int usage(FILE* to = stderr, int rc = 2)
{
    std::fprintf(to, "usage: vellumtide-cad [--script FILE] [--scenario FILE] [--load PLUGIN.so]... [--aec] [--display] [--] [drawing.dwg]\n"
                     "  The CAD host: opens the drawing (or a new one), loads the applications, then runs the\n"
                     "  commands of the script (QUIT at its end) or those typed on the terminal. The scenario\n"
                     "  answers the applications' dialogs.\n");
    return rc;
}

// Ends the program by the signal, as the sender expects of a program that takes its default
// action (128 + the signal should it return).
int endBySignal(int sig)
{
    vt::host::RestoreEndSignals();
    std::fflush(nullptr);
    std::raise(sig);
    return 128 + sig;
}
} // namespace

int main(int argc, char** argv)
{
    vt::host::HostOptions options;
    options.echoToStdout = true;
    std::string script, scenario;
    std::vector<std::string> loads;
    bool optionsEnded = false; // after "--" every argument is a drawing's name, even one starting with '-'
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!optionsEnded && (a == "--help" || a == "-h")) return usage(stdout, 0);
        if (!optionsEnded && a == "--") optionsEnded = true;
        else if (optionsEnded) {
            if (!options.drawing.empty()) return usage();
            options.drawing = a;
        } else if (a == "--script" && i + 1 < argc) script = argv[++i];
        else if (a == "--scenario" && i + 1 < argc) scenario = argv[++i];
        else if (a == "--load" && i + 1 < argc) loads.push_back(argv[++i]);
        else if (a == "--aec") options.aec = true;
        else if (a == "--display") options.display = true;
        else if (!a.empty() && a[0] == '-') return usage();
        else if (options.drawing.empty()) options.drawing = a;
        else return usage();
    }
    std::string scriptText;
    if (!script.empty()) {
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "vellumtide-cad: cannot read the script %s\n", script.c_str());
            return 1;
        }
        std::ostringstream all;
        all << in.rdbuf();
        scriptText = LfLineEnds(all.str());
    }
    // The scenario's backend (or the terminal's) answers for the whole run, and is taken back
    // on every way out.
    struct Answers {
        TranscriptLines lines;
        std::ostream transcript{&lines};
        std::unique_ptr<vt::win32::UiBackend> backend;
        ~Answers()
        {
            if (backend) vt::win32::SetUiBackend(nullptr);
        }
    } answers;
    if (!scenario.empty()) {
        std::vector<vt::win32::ScenarioRule> rules;
        std::string error;
        if (!vt::win32::LoadScenarioFile(scenario, rules, error)) {
            std::fprintf(stderr, "vellumtide-cad: %s\n", error.c_str());
            return 1;
        }
        answers.backend = std::make_unique<vt::win32::ScenarioUiBackend>(std::move(rules), answers.transcript);
        vt::win32::SetUiBackend(answers.backend.get());
    }
    // Input that is no terminal (a pipe, a file) is a script too: nobody sees the questions it
    // meets, so they take only a Yes or No line written for them, and a failed OPEN ends it.
    const bool typed = script.empty() && ::isatty(0);
    options.script = !typed;
    // SIGTERM and SIGHUP are noticed by the host's loop and waits; the input is read a byte at a
    // time so that those waits can poll it (see readTerminalLine).
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // A write to a pipe whose reader has gone (`| tee log` ended, a closed journal) fails with
    // EPIPE instead of ending the program: the host notices it and goes on, its work kept.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C cancels the command when the commands are typed at a terminal; a script, or input
    // from a pipe, has nobody to type the next one: there SIGINT ends the host as SIGTERM does.
    if (!vt::host::InstallEndSignals(typed))
        std::fprintf(stderr, "vellumtide-cad: SIGTERM, SIGHUP and SIGINT cannot be handled: %s\n", std::strerror(errno));
    // A dialog's loop ends (as cancelled) when the host must end or Ctrl-C cancels the command.
    vt::win32::SetModalBreak([] { return vt::host::StopRequested(); });
    // A question of the user-interface layer typed at the terminal (a message box, a file name, a
    // menu) waits as the host's prompts do: a signal ends it as cancelled, Ctrl-C cancels it.
    if (!answers.backend && ::isatty(0)) {
        auto terminal = std::make_unique<vt::win32::TerminalUiBackend>(std::cin, std::cerr, true);
        terminal->setLineReader(readTerminalLine);
        answers.backend = std::move(terminal);
        vt::win32::SetUiBackend(answers.backend.get());
    }
    vt::host::Host host;
    // The input is there before the drawing opens: a question of the opening (an automatic save
    // newer than the drawing) is answered by the script's first line or on the terminal.
    if (!script.empty()) {
        if (!scriptText.empty() && scriptText.back() != '\n') scriptText += '\n';
        host.queue(scriptText);
    } else {
        host.setMoreInput([](std::string& line) {
            switch (readTerminalLine(line)) {
            case vt::win32::TerminalRead::Line: break;
            // Ctrl-C answers the prompt waiting as "^C" would: it cancels, as Esc does. On a
            // signal the input ends: the host's loop keeps the changes and ends.
            case vt::win32::TerminalRead::Cancelled:
                if (vt::host::EndSignal()) return false;
                line = "^C";
                break;
            case vt::win32::TerminalRead::Ended: return false;
            }
            if (!line.empty() && line.back() == '\r') line.pop_back(); // CR LF
            line = LfLineEnds(line) + '\n';
            return true;
        });
    }
    if (!host.start(options)) {
        host.stop();
        // A signal that stopped the reading of the drawing ends the program by that signal
        // (nothing was changed yet).
        if (const int sig = vt::host::EndSignal()) {
            std::fprintf(stderr, "vellumtide-cad: ended by %s\n", vt::host::EndSignalName(sig));
            return endBySignal(sig);
        }
        std::fprintf(stderr, "vellumtide-cad: %s\n", host.failure().empty() ? "cannot start" : host.failure().c_str());
        return 1;
    }
    for (const std::string& l : loads) {
        if (!host.load(l)) {
            host.stop();
            std::fprintf(stderr, "vellumtide-cad: cannot load %s\n", l.c_str());
            return 1;
        }
    }
    host.run();
    if (!host.failure().empty()) {
        host.stop();
        std::fprintf(stderr, "vellumtide-cad: the script %s failed: %s\n", script.empty() ? "(standard input)" : script.c_str(),
                     host.failure().c_str());
        return 1;
    }
    // The input ended without QUIT: QUIT closes the drawings, so that changes are saved or kept
    // instead of being dropped with the host.
    if (!host.quitRequested()) host.feed("QUIT\n");
    if (const int sig = host.endedBySignal()) {
        const char* name = vt::host::EndSignalName(sig);
        // Every drawing whose changes were kept in a copy is named: those a close kept before
        // the signal came, and those the signal kept.
        for (const std::string& d : host.unsavedAtClose())
            std::fprintf(stderr, "vellumtide-cad: changes not saved: %s\n", d.c_str());
        for (const std::string& d : host.keptAtSignal())
            std::fprintf(stderr, "vellumtide-cad: %s: changes not saved: %s\n", name, d.c_str());
        std::fprintf(stderr, "vellumtide-cad: ended by %s\n", name);
        host.stop();
        return endBySignal(sig);
    }
    const bool unsaved = !host.unsavedAtClose().empty();
    for (const std::string& d : host.unsavedAtClose())
        std::fprintf(stderr, "vellumtide-cad: changes not saved: %s\n", d.c_str());
    host.stop();
    return unsaved ? 3 : 0;
}
