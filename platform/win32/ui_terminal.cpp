// ui_terminal.cpp: the terminal backend (prompts on stderr, answers from stdin) and process spawning.
#include "platform/win32/ui_backend.h"

#include "platform/win32/error.h"
#include "platform/win32/mnemonic.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iostream>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Asks prompts as text and reads the answers as lines, and starts child processes for opening and
// launching. CurrentUiBackend hands out the backend last set, or else one shared terminal backend
// on stdin and stderr. Message boxes, file dialogs and menus read through readLine, which reports
// an ended input when nobody is at the terminal, so they fall to a default or a cancel instead of
// blocking. shellOpen and launchProcess both go through SpawnProcess, which answers with a Win32
// error code.
extern char** environ;

namespace vt::win32 {

namespace {

// Not owned: whoever sets a backend must keep it alive while it is in use. Null selects the
// terminal.
std::atomic<UiBackend*> g_backend{nullptr};

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

const char* ButtonLabel(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

// Null when the type has no icon; messageBox then leaves out the bracketed word.
const char* IconLabel(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return nullptr;
    }
}

// The answer of a question cancelled: Cancel where the box has it, else the button that leaves
// things as they are (No, Abort), else OK.
int CancelAnswer(const std::vector<int>& buttons)
{
    // The order is the preference: a Yes/No box gives No, Abort/Retry/Ignore gives Abort, and a
    // box with only OK gives OK. The list must not be empty, since the fallback takes its first
    // button.
    for (int id : {IDCANCEL, IDNO, IDABORT, IDOK})
        if (std::find(buttons.begin(), buttons.end(), id) != buttons.end())
            return id;
    return buttons.front();
}

} // namespace

UiBackend& CurrentUiBackend()
{
    if (UiBackend* b = g_backend.load())
        return *b;
    // Built once, on the first call that finds no backend set, and shared from then on. Whether
    // stdin is a terminal is decided at that moment.
    static TerminalUiBackend terminal(std::cin, std::cerr, ::isatty(0) != 0);
    return terminal;
}

void SetUiBackend(UiBackend* backend)
{
    g_backend.store(backend);
}

TerminalUiBackend::TerminalUiBackend(std::istream& in, std::ostream& out, bool interactive, std::string opener)
    : m_in(in), m_out(out), m_interactive(interactive), m_opener(std::move(opener))
{
}

// Gives one trimmed line, or says why there is none. An installed reader takes the place of the
// input stream and is the only source of a cancelled result here.
TerminalRead TerminalUiBackend::readLine(std::string& line)
{
    if (!m_interactive)
        return TerminalRead::Ended;
    // Prompts end without a line break, so they are flushed to be visible before the wait.
    m_out.flush();
    if (m_reader) {
        const TerminalRead r = m_reader(line);
        if (r == TerminalRead::Line)
            line = Trim(line);
        return r;
    }
    if (!std::getline(m_in, line))
        return TerminalRead::Ended;
    line = Trim(line);
    return TerminalRead::Line;
}

int TerminalUiBackend::messageBox(const MessageBoxRequest& request)
{
    std::vector<int> buttons = MessageBoxButtons(request.type);
    int def = MessageBoxDefault(request.type);
    m_out << "\n[" << request.caption << "]";
    if (const char* icon = IconLabel(request.type))
        m_out << " (" << icon << ")";
    m_out << "\n" << request.text << "\n";
    // Repeats the buttons until a line fits one of them. For Yes/No, "yes", "Y" and "1" all choose
    // Yes, an empty line takes the button marked with '*', and anything else asks again.
    for (;;) {
        for (size_t i = 0; i < buttons.size(); ++i)
            m_out << (i ? "  " : "") << (buttons[i] == def ? "*" : "") << ButtonLabel(buttons[i]);
        m_out << "  > ";
        std::string line;
        const TerminalRead read = readLine(line);
        if (read != TerminalRead::Line) {
            // Cancelled: the answer that does nothing, as Esc gives; the input ended: the default.
            const int answer = read == TerminalRead::Cancelled ? CancelAnswer(buttons) : def;
            m_out << ButtonLabel(answer) << "\n";
            return answer;
        }
        if (line.empty())
            return def;
        std::string answer = Lower(line);
        for (size_t i = 0; i < buttons.size(); ++i) {
            std::string label = Lower(ButtonLabel(buttons[i]));
            if (answer == label || answer == label.substr(0, 1) || answer == std::to_string(i + 1))
                return buttons[i];
        }
    }
}

bool TerminalUiBackend::fileDialog(const FileDialogRequest& request, std::string& path)
{
    m_out << "\n[" << request.title << "]\n";
    for (const auto& [desc, pattern] : ParseFileFilter(request.filter))
        m_out << "  type: " << desc << "\n";
    if (!request.initialFolder.empty())
        m_out << "  folder: " << request.initialFolder << "\n";
    if (!request.initialFile.empty())
        m_out << "  file: " << request.initialFile << "\n";
    m_out << (request.folder ? "Folder" : request.save ? "Save as" : "Open") << " (empty line cancels) > ";
    std::string line;
    // A cancel, the end of input and an empty line are treated alike, and path is written only
    // after this test.
    if (readLine(line) != TerminalRead::Line || line.empty()) {
        m_out << "cancelled\n";
        return false;
    }
    path = line;
    return true;
}

UINT TerminalUiBackend::popupMenu(const std::vector<MenuItem>& items)
{
    m_out << "\n";
    // Holds the ids of the items that can be chosen, so the printed numbers skip separators and
    // greyed items: with Cut greyed, Copy is 1 and Paste is 2.
    std::vector<UINT> choosable;
    for (const MenuItem& item : items) {
        if (item.separator) {
            m_out << "  ----\n";
            continue;
        }
        if (item.greyed) {
            m_out << "      " << MenuItemLabel(item.text) << " (unavailable)\n";
            continue;
        }
        choosable.push_back(item.id);
        m_out << "  " << choosable.size() << ". " << MenuItemLabel(item.text) << (item.checked ? " [x]" : "")
              << "\n";
    }
    for (;;) {
        m_out << "Choose (empty line for none) > ";
        std::string line;
        if (readLine(line) != TerminalRead::Line || line.empty()) {
            m_out << "none\n";
            return 0;
        }
        // Only the number of an item chooses it: any other line is said and the menu asks again.
        const bool digits = line.find_first_not_of("0123456789") == std::string::npos && line.size() <= 9;
        // At most nine digits keep std::stoul in range. Other text becomes 0, which is no item's
        // number and so leads to the message below.
        const size_t n = digits ? std::stoul(line) : 0;
        if (n >= 1 && n <= choosable.size())
            return choosable[n - 1];
        m_out << "\"" << line << "\" is no item of the menu: type a number from 1 to " << choosable.size()
              << ", or an empty line for none.\n";
    }
}

void TerminalUiBackend::waitCursor(bool)
{
}

ModalDialogAnswer TerminalUiBackend::modalDialog(const ModalDialogRequest& request)
{
    // With a person present the dialog runs its own loop; without one it could wait for ever, so
    // it is refused.
    if (m_interactive)
        return ModalDialogAnswer::RunLoop;
    m_out << "\n[" << request.caption << "]\nDialog (no terminal to answer it) > cancelled\n";
    return ModalDialogAnswer::Refused;
}

DWORD TerminalUiBackend::shellOpen(const ShellOpenRequest& request)
{
    return SpawnProcess({m_opener, request.target}, "", false, nullptr);
}

DWORD TerminalUiBackend::launchProcess(const LaunchRequest& request, DWORD* exitCode)
{
    return SpawnProcess(request.argv, request.folder, request.wait, exitCode);
}

// Starts argv[0], looked up in PATH unless it holds a slash, without a shell, so arguments need no
// quoting. exitCode is written only when wait is true and the child has ended.
DWORD SpawnProcess(const std::vector<std::string>& argv, const std::string& folder, bool wait, DWORD* exitCode)
{
    if (argv.empty() || argv[0].empty())
        return ERROR_INVALID_PARAMETER;
    std::vector<char*> args;
    // The spawn interface wants non-const pointers but does not change the strings. They point
    // into argv, which outlives the call, and the list must end with a null pointer.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (!folder.empty()) {
        struct stat st {};
        // Checked first so that a bad folder gets its own error: a failed change of folder inside
        // the spawn would look like a missing program.
        if (::stat(folder.c_str(), &st) != 0)
            return ERROR_PATH_NOT_FOUND;
        if (!S_ISDIR(st.st_mode))
            return ERROR_DIRECTORY;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The child starts with no blocked signals and default handling of SIGPIPE, whatever
    // this process set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipe);
    // The mask and the signal defaults set above take effect only with these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (rc != 0)
        return Win32ErrorFromErrno(rc);
    if (!wait) {
        // A detached thread collects the child's exit status, so it does not stay a zombie while
        // the caller goes on. The pid is copied because this function returns first.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return ERROR_SUCCESS;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal may interrupt the wait, which is then repeated; any other failure is returned.
        if (errno != EINTR)
            return Win32ErrorFromErrno(errno);
    }
    if (exitCode)
        *exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                      : static_cast<DWORD>(128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    return ERROR_SUCCESS;
}

} // namespace vt::win32
