// ui_backend.h: the one interface every user-interface backend offers (terminal, test script,
// later real windows), and the choice of the backend for the process.
#pragma once

#include "platform/win32/ui.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <typeinfo>
#include <vector>

namespace vt::win32 {

struct ShellOpenRequest {
    std::string verb;   // "open"
    std::string target; // a URL as given, or a POSIX path (already mapped)
    std::string parameters;
    std::string folder;
};

// A modal dialog that has just run its OnInitDialog, offered to the backend before its modal
// loop. `dialog` is the dialog object and `type` its most-derived class.
struct ModalDialogRequest {
    UINT templateId = 0;
    std::string caption;
    HWND window = nullptr;
    void* dialog = nullptr;
    const std::type_info* type = nullptr;
};

// The font dialog: the font it opens on, and on OK the font chosen. Sizes in tenths of a point.
struct FontDialogRequest {
    std::string face;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    DWORD flags = 0; // CF_*
};

// The kinds of a CAD host's command-line prompts.
enum class CommandPromptKind { Point, String, Number, Entity, Selection, Keyword, Event };
const char* CommandPromptKindName(CommandPromptKind kind); // "point", "string", ...

// A command-line prompt of the CAD host that found no typed input left.
struct CommandPromptRequest {
    CommandPromptKind kind = CommandPromptKind::String;
    std::string text; // the prompt as shown, without leading line ends
};

// A text drag released outside the program's windows: the text and the screen point.
struct DropTargetRequest {
    std::string text;
    POINT pt{};
};

enum class ModalDialogAnswer {
    RunLoop,  // not scripted: the modal loop runs with real input
    Scripted, // a script set its controls and clicked; the loop runs what that posted and the
              // dialog ends through its own code
    Refused,  // the dialog was not expected: the caller ends it with IDCANCEL
};

class UiBackend {
public:
    virtual ~UiBackend() = default;
    // Answers one of the buttons MessageBoxButtons(request.type) offers.
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // Answers the chosen path as typed (the layer adds the default extension), or false.
    virtual bool fileDialog(const FileDialogRequest& request, std::string& path) = 0;
    // Answers an id of an item that can be chosen, or 0.
    virtual UINT popupMenu(const std::vector<MenuItem>& items) = 0;
    virtual void waitCursor(bool shown) = 0;
    // Answers ERROR_SUCCESS or a Win32 error code.
    virtual DWORD shellOpen(const ShellOpenRequest& request) = 0;
    virtual DWORD launchProcess(const LaunchRequest& request, DWORD* exitCode) = 0;
    // Answers true with the chosen font, or false (cancel, the default of a backend without one).
    virtual bool fontDialog(const FontDialogRequest& /*request*/, FontDialogRequest& /*chosen*/) { return false; }
    // Offered every modal dialog; the default runs its loop.
    virtual ModalDialogAnswer modalDialog(const ModalDialogRequest& /*request*/) { return ModalDialogAnswer::RunLoop; }
    // A command-line prompt that found no typed input: true with the answer as it would be
    // typed ("" for an empty answer, "^C" to cancel; for a selection the picks separated by
    // blanks); false when the backend has none (the default), and the prompt is cancelled.
    virtual bool commandPrompt(const CommandPromptRequest& /*request*/, std::string& /*answer*/) { return false; }
    // Where a text drag released outside the program's windows goes: true with the id of the
    // process and the point on its screen; false (the default) when nowhere.
    virtual bool dropTarget(const DropTargetRequest& /*request*/, int& /*pid*/, POINT& /*pt*/) { return false; }
};

// The backend of the process: the one installed, else the terminal backend on stdin/stderr.
UiBackend& CurrentUiBackend();
// Installs a backend (not owned; null goes back to the terminal). Done once at start-up, by
// a program's main or by the test main.
void SetUiBackend(UiBackend* backend);

// How a wait for a line typed at the terminal ended: with a line; with the question cancelled
// (Ctrl-C, or the program must end: nobody's answer is waited for any longer); or with the end
// of the input.
enum class TerminalRead { Line, Cancelled, Ended };
// Reads one line typed at the terminal, without its line end.
using TerminalLineReader = std::function<TerminalRead(std::string& line)>;

// The terminal backend: prompts on `out`, reads answers from `in`. When `interactive` is
// false it does not read: message boxes answer their default button, dialogs and menus
// cancel. Shell open starts `opener` (default xdg-open) with the target as its one argument.
// A program that must notice a signal while a question waits gives its own reader
// (setLineReader), which then reads instead of `in`: a question whose wait it cancels ends as
// cancelled (a message box answers Cancel, or No, Abort or OK where it has no Cancel).
class TerminalUiBackend : public UiBackend {
public:
    TerminalUiBackend(std::istream& in, std::ostream& out, bool interactive, std::string opener = "xdg-open");
    int messageBox(const MessageBoxRequest& request) override;
    bool fileDialog(const FileDialogRequest& request, std::string& path) override;
    UINT popupMenu(const std::vector<MenuItem>& items) override;
    void waitCursor(bool shown) override;
    DWORD shellOpen(const ShellOpenRequest& request) override;
    DWORD launchProcess(const LaunchRequest& request, DWORD* exitCode) override;
    // Not interactive: the dialog is named and cancelled (nobody could answer its window, and
    // its loop would wait for ever). Interactive: its modal loop runs.
    ModalDialogAnswer modalDialog(const ModalDialogRequest& request) override;
    void setLineReader(TerminalLineReader reader) { m_reader = std::move(reader); }

private:
    TerminalRead readLine(std::string& line);
    std::istream& m_in;
    std::ostream& m_out;
    bool m_interactive;
    std::string m_opener;
    TerminalLineReader m_reader;
};

// Starts argv with posix_spawn (PATH lookup when argv[0] has no '/'), in `folder` when not
// empty. With `wait`, waits and gives the exit status; otherwise the child is reaped in the
// background. Answers ERROR_SUCCESS or the Win32 code of the failure.
DWORD SpawnProcess(const std::vector<std::string>& argv, const std::string& folder, bool wait, DWORD* exitCode);

} // namespace vt::win32
