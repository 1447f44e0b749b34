// ui_scenario.cpp: the unattended backend: scenario rules read from text, each prompt
// answered by the first matching rule (or a safe default) and reported on one line.
#include "platform/win32/ui_scenario.h"

#include "platform/win32/dropchannel.h"

#include "platform/win32/error.h"
#include "platform/win32/ctl_button.h"
#include "platform/win32/ctl_combobox.h"
#include "platform/win32/ctl_edit.h"
#include "platform/win32/ctl_listbox.h"
#include "platform/win32/display.h"
#include "platform/win32/window.h"
#include "platform/win32/message.h"
#include "platform/win32/mnemonic.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#ifndef ERROR_CANCELLED
// Turns scenario text into a checked list of rules, then answers user-interface prompts from that
// list without a person. Text passes through ParseScenario, directly or by way of
// LoadScenarioFile, and a backend is built from the resulting rules. A prompt is normally matched
// with find, acted on or given its default, and reported through tell; menus are matched item by
// item instead. A modal dialog takes more steps: control rules fill the live window, a picture
// rule saves it, and the button click is posted last. The rules do not change after construction,
// so the mutex guards only the report stream.
#define ERROR_CANCELLED 1223L
#endif

namespace vt::win32 {

namespace {

// The spellings a rule's kind is compared with, after CollapseBlanks has lowered it. A kind added
// here also needs its own branch in AnswerFits, or its answers are checked as those of a launch.
// "control" and "picture" are no prompts of their own: modalDialog looks them up while it answers
// a dialog.
const char* const kKinds[] = {"message box", "file dialog", "menu",    "dialog",
                              "shell open",  "launch",      "control", "drop", "picture"};

// The carriage return counts as a blank, so a scenario with CRLF line ends reads the same as one
// with LF.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A run of blanks is only remembered, and written as one space when the next character comes:
// "Message   Box " becomes "message box".
std::string CollapseBlanks(const std::string& s)
{
    std::string out;
    bool blank = false;
    for (char c : Trim(s)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// "<control id> = <value>": the id a positive number, the value anything (blanks around it
// dropped).
bool ParseControlAnswer(const std::string& answer, int& id, std::string& value)
{
    // The first '=' splits the answer, so the value may hold more of them: "1001 = a=b" gives id
    // 1001 and value "a=b". An empty value is accepted too.
    const size_t eq = answer.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string number = Trim(answer.substr(0, eq));
    // Nine digits at most keep std::stoi within int: 999999999 fits, while ten digits could
    // overflow and throw.
    if (number.empty() || number.size() > 9)
        return false;
    for (char c : number)
        if (c < '0' || c > '9')
            return false;
    id = std::stoi(number);
    value = Trim(answer.substr(eq + 1));
    return id > 0;
}

// Window class names do not depend on case, so the name is lowered before FillControl compares it.
std::string LowerClass(HWND control)
{
    char name[64] = {};
    GetClassName(control, name, sizeof name);
    std::string s = name;
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "click X,Y": true with the point, X and Y whole numbers (a sign allowed).
bool ClickAt(const std::string& value, POINT& pt)
{
    // The caller must have checked that value starts with "click ", whose six characters are
    // skipped here.
    std::istringstream in(value.substr(6));
    long x = 0, y = 0;
    char comma = 0;
    std::string extra;
    // Reading one more word must fail: "click 12,30" is taken, "click 12,30 5" is refused.
    if (!(in >> x >> comma >> y) || comma != ',' || (in >> extra))
        return false;
    pt = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

// Fills one control of a dialog as a user would: a button is clicked (value "click"), any
// control clicked with the left mouse button at a point of its client area ("click X,Y": the
// way to tick a row of a list the control draws itself), a list or combo box item equal to the
// value is chosen (its parent told as after a user's choice), any other control gets the value
// typed as its text. "" when done, otherwise why not.
std::string FillControl(HWND dialog, int id, const std::string& value)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return "the dialog has no such control";
    if (!IsWindowEnabled(control))
        return "the control is disabled";
    // Tested before the class, so a point click works on any control, buttons included. A plain
    // "click" has only five characters, does not match here and goes on to the button branch.
    if (value.compare(0, 6, "click ") == 0) {
        POINT at{};
        if (!ClickAt(value, at))
            return "\"click X,Y\" names a client point of the control";
        RECT client{};
        GetClientRect(control, &client);
        // The right and bottom edges lie outside the client area: in a control 100 wide, x runs
        // from 0 to 99.
        if (at.x < client.left || at.y < client.top || at.x >= client.right || at.y >= client.bottom)
            return "the point is outside the control";
        // Through the input queue, as the mouse gives it; the control has handled the click
        // before the next rule fills anything.
        test::MouseInput(control, WM_MOUSEMOVE, at.x, at.y);
        test::MouseInput(control, WM_LBUTTONDOWN, at.x, at.y);
        test::MouseInput(control, WM_LBUTTONUP, at.x, at.y);
        test::PumpMessages();
        return "";
    }
    const std::string cls = LowerClass(control);
    const LPARAM text = reinterpret_cast<LPARAM>(value.c_str());
    if (cls == "button") {
        if (value != "click")
            return "a button is only clicked (\"click\")";
        // Sent, not posted, so the button has handled the click before the next control rule is
        // applied.
        SendMessage(control, BM_CLICK, 0, 0);
        return "";
    }
    if (cls == "combobox") {
        // A start index of -1 searches the whole list from its first item. The exact form compares
        // the complete item, so "Red" does not choose "Red wine".
        const LRESULT index = SendMessage(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
        if (index >= 0) {
            // Setting the selection by message does not notify the parent, so the two
            // notifications a user's choice would cause are sent by hand. Without them the dialog
            // would keep acting on the old choice.
            SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(control));
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
            return "";
        }
        // The low two bits of the style hold the combo box type. A drop-down list has no edit
        // field, so a value missing from its items cannot be typed; the other types take it as
        // text below.
        if ((GetWindowLongPtr(control, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST)
            return "the list offers no such item";
        SetWindowText(control, value.c_str());
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(control));
        return "";
    }
    if (cls == "listbox") {
        const LRESULT index = SendMessage(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
        if (index < 0)
            return "the list offers no such item";
        // As with the combo box, a selection set by message stays unknown to the dialog until
        // LBN_SELCHANGE is sent.
        SendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        return "";
    }
    // An edit control tells its parent itself (EN_CHANGE on WM_SETTEXT).
    SetWindowText(control, value.c_str());
    return "";
}

// The reverse of ButtonName, found by trying each id. The name must match exactly, case included;
// 0 means no such button, which AnswerFits relies on.
int ButtonId(const std::string& name)
{
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
        if (name == ButtonName(id))
            return id;
    return 0;
}

// "<process> <x>,<y>": a process id or program name, and a point.
bool DropAnswer(const std::string& answer, std::string& process, POINT& pt)
{
    std::istringstream in(answer);
    std::string at, extra;
    if (!(in >> process >> at) || (in >> extra))
        return false;
    const size_t comma = at.find(',');
    if (comma == std::string::npos)
        return false;
    char* end = nullptr;
    const long x = std::strtol(at.c_str(), &end, 10);
    // The number must end exactly at the comma: for "40.5,25" the conversion stops at the point,
    // and the answer is refused.
    if (end != at.c_str() + comma)
        return false;
    const long y = std::strtol(at.c_str() + comma + 1, &end, 10);
    // The first test refuses text after the number, as in "40,25px", the second a missing one, as
    // in "40,".
    if (*end || comma + 1 == at.size())
        return false;
    pt = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

// Checks an answer while the scenario is read, so that a misspelt one is reported with its line
// instead of turning into a default during the run.
bool AnswerFits(const std::string& kind, const std::string& answer)
{
    if (kind == "message box")
        return ButtonId(answer) != 0;
    // Besides "offered" and "cancel", any text may be a path, so only an empty answer is refused.
    if (kind == "file dialog")
        return !answer.empty();
    if (kind == "menu")
        return answer == "choose" || answer == "none";
    if (kind == "dialog")
        return answer == "IDOK" || answer == "IDCANCEL" || answer == "wait";
    if (kind == "control") {
        int id = 0;
        std::string value;
        return ParseControlAnswer(answer, id, value);
    }
    if (kind == "shell open")
        return answer == "open" || answer == "skip";
    // The length test keeps the subtraction from wrapping round and also refuses a bare ".png".
    // The ending is compared with its case.
    if (kind == "picture")
        return answer.size() > 4 && answer.compare(answer.size() - 4, 4, ".png") == 0;
    if (kind == "drop") {
        std::string process;
        POINT pt;
        return answer == "none" || DropAnswer(answer, process, pt);
    }
    return answer == "run" || answer == "skip"; // launch
}

// A prompt on one line: line breaks shown as " / ".
std::string OneLine(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Dropping the carriage return makes a CRLF pair one break: "a\r\nb" is shown as "a / b".
        if (text[i] == '\r')
            continue;
        out += text[i] == '\n' ? std::string(" / ") : std::string(1, text[i]);
    }
    return out;
}

} // namespace

// Reads one rule from each line that is neither blank nor a comment, and stops at the first one it
// cannot read. The line Message Box "Save?" -> IDYES gives kind "message box", text "Save?" and
// answer "IDYES".
bool ParseScenario(const std::string& text, std::vector<ScenarioRule>& rules, std::string& error)
{
    // Rules gather here and replace the caller's only after the last line has passed, so a failure
    // leaves the caller's list as it was.
    std::vector<ScenarioRule> parsed;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // Captures by reference, so the message holds the current line's number and text. It
        // returns false so that a caller can report and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line ";
            error.append(std::to_string(number)).append(": ").append(why).append(": ").append(t);
            return false;
        };
        size_t open = t.find('"');
        if (open == std::string::npos)
            return fail("the prompt text must be in double quotes");
        ScenarioRule rule;
        rule.line = number;
        rule.kind = CollapseBlanks(t.substr(0, open));
        bool known = false;
        for (const char* k : kKinds)
            known = known || rule.kind == k;
        if (!known)
            return fail("unknown kind \"" + rule.kind + "\"");
        size_t i = open + 1;
        bool closed = false;
        for (; i < t.size(); ++i) {
            // A backslash is an escape only before a quote or another backslash. Elsewhere it
            // stays, so "C:\temp" needs no doubling, and "\n" is two characters, not a line break.
            if (t[i] == '\\' && i + 1 < t.size() && (t[i + 1] == '"' || t[i + 1] == '\\')) {
                rule.text += t[++i];
            } else if (t[i] == '"') {
                closed = true;
                break;
            } else {
                rule.text += t[i];
            }
        }
        if (!closed)
            return fail("the prompt text has no closing quote");
        std::string rest = Trim(t.substr(i + 1));
        if (rest.compare(0, 2, "->") != 0)
            return fail("\"->\" must follow the prompt text");
        rule.answer = Trim(rest.substr(2));
        if (!AnswerFits(rule.kind, rule.answer))
            return fail("\"" + rule.answer + "\" is no answer to a " + rule.kind);
        parsed.push_back(std::move(rule));
    }
    rules = std::move(parsed);
    return true;
}

// An empty file is no error: it gives no rules, and each prompt then gets its default.
bool LoadScenarioFile(const std::string& posixPath, std::vector<ScenarioRule>& rules, std::string& error)
{
    std::ifstream in(posixPath, std::ios::binary);
    if (!in) {
        error = "Cannot read the scenario " + posixPath + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseScenario(text.str(), rules, error)) {
        error = "The scenario " + posixPath + ", " + error;
        return false;
    }
    return true;
}

// The report stream is kept by reference and must outlive the backend; the rules are taken over.
ScenarioUiBackend::ScenarioUiBackend(std::vector<ScenarioRule> rules, std::ostream& report)
    : m_rules(std::move(rules)), m_report(report)
{
}

// Returns the first match in scenario order, so a narrow rule must stand before a broad one. A
// rule with empty quotes is found in any prompt and thus catches whatever earlier rules of its
// kind leave. The pointer leads into m_rules and stays valid because that list is not changed.
const ScenarioRule* ScenarioUiBackend::find(const char* kind, const std::string& prompt) const
{
    for (const ScenarioRule& r : m_rules)
        if (r.kind == kind && prompt.find(r.text) != std::string::npos)
            return &r;
    return nullptr;
}

void ScenarioUiBackend::tell(const char* kind, const std::string& prompt, const std::string& answer,
                             const ScenarioRule* rule)
{
    // Held for the whole line, so reports from several threads do not mix within one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report << "scenario: " << kind << " \"" << OneLine(prompt) << "\" -> " << answer;
    // A null rule marks the answer as the default; callers also pass null when a matching rule had
    // no effect.
    if (!rule)
        m_report << " (not in the scenario: the default)";
    m_report << "\n";
    m_report.flush();
}

int ScenarioUiBackend::messageBox(const MessageBoxRequest& request)
{
    const ScenarioRule* rule = find("message box", request.text);
    int answer = MessageBoxDefault(request.type);
    std::string note;
    if (rule) {
        int wanted = ButtonId(rule->answer);
        bool offered = false;
        // A rule may name a button this box lacks, such as IDYES for a box with only OK. The
        // default is then given, and the note says why although a rule matched.
        for (int b : MessageBoxButtons(request.type))
            offered = offered || b == wanted;
        if (offered)
            answer = wanted;
        else
            note = " (the scenario's " + rule->answer + " is not offered: the default)";
    }
    tell("message box", request.text, ButtonName(answer) + note, rule);
    return answer;
}

bool ScenarioUiBackend::fileDialog(const FileDialogRequest& request, std::string& path)
{
    const ScenarioRule* rule = find("file dialog", request.title);
    // On a cancel, path is left as the caller passed it.
    if (!rule || rule->answer == "cancel") {
        tell("file dialog", request.title, "cancel", rule);
        return false;
    }
    if (rule->answer == "offered") {
        path = request.initialFile;
    } else {
        path = rule->answer;
        // A relative POSIX name is taken from the current folder, as a shell would.
        bool windowsForm = path.size() > 1 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
        // Drive and "\\" forms are kept as written. From /home/u, "out/a.txt" becomes
        // "/home/u/out/a.txt"; if the current folder cannot be read, the name stays relative.
        if (path[0] != '/' && !windowsForm) {
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd))
                path = std::string(cwd) + "/" + path;
        }
    }
    // Reached when the rule says "offered" but the request has no initial file; an empty path is
    // not handed out as a success.
    if (path.empty()) {
        tell("file dialog", request.title, "cancel (the dialog offers no name)", rule);
        return false;
    }
    tell("file dialog", request.title, path, rule);
    return true;
}

// Joins the labels for the report, as in "Cut|Copy|Paste", but tests each "choose" rule against
// single items, because the answer needed is one item's id.
UINT ScenarioUiBackend::popupMenu(const std::vector<MenuItem>& items)
{
    std::string shown;
    for (const MenuItem& item : items) {
        if (item.separator)
            continue;
        if (!shown.empty())
            shown += '|';
        shown += MenuItemLabel(item.text);
    }
    // Rules are the outer loop, so the order of the scenario decides before the order of the menu.
    // A rule whose item is greyed chooses nothing, and the next rule is tried.
    for (const ScenarioRule& r : m_rules) {
        if (r.kind != "menu" || r.answer != "choose")
            continue;
        for (const MenuItem& item : items) {
            if (!item.separator && !item.greyed && MenuItemLabel(item.text).find(r.text) != std::string::npos) {
                tell("menu", shown, MenuItemLabel(item.text), &r);
                return item.id;
            }
        }
    }
    const ScenarioRule* none = find("menu", shown);
    // The rule found here may be a "choose" that could not be carried out, for example on a greyed
    // item. Only a "none" rule is reported as the source of the answer; otherwise the line says
    // default.
    tell("menu", shown, "none", none && none->answer == "none" ? none : nullptr);
    return 0;
}

void ScenarioUiBackend::waitCursor(bool)
{
}

DWORD ScenarioUiBackend::shellOpen(const ShellOpenRequest& request)
{
    const ScenarioRule* rule = find("shell open", request.target);
    if (!rule || rule->answer != "open") {
        tell("shell open", request.target, "not opened", rule);
        return ERROR_CANCELLED;
    }
    // One argument, never through a shell; a target that would read as an option is a path.
    const std::string target = !request.target.empty() && request.target[0] == '-' ? "./" + request.target : request.target;
    // Does not wait for the opener, so success means only that it was started.
    DWORD rc = SpawnProcess({"xdg-open", target}, "", false, nullptr);
    tell("shell open", request.target, rc == ERROR_SUCCESS ? "opened" : SystemMessageText(rc), rule);
    return rc;
}

DWORD ScenarioUiBackend::launchProcess(const LaunchRequest& request, DWORD* exitCode)
{
    std::string args;
    // The joined text serves only for matching and the report, and lets a rule's quote span
    // several arguments. The process gets the original list, so an argument with blanks stays one
    // argument.
    for (const std::string& a : request.argv)
        args += (args.empty() ? "" : " ") + a;
    const ScenarioRule* rule = find("launch", args);
    if (!rule || rule->answer != "run") {
        tell("launch", args, "not started", rule);
        return ERROR_CANCELLED;
    }
    DWORD rc = SpawnProcess(request.argv, request.folder, request.wait, exitCode);
    tell("launch", args, rc == ERROR_SUCCESS ? "started" : SystemMessageText(rc), rule);
    return rc;
}

ModalDialogAnswer ScenarioUiBackend::modalDialog(const ModalDialogRequest& request)
{
    const ScenarioRule* rule = find("dialog", request.caption);
    // Without a window nothing can be filled or clicked, so even a matching rule has no effect and
    // the refusal is reported as the default.
    if (!rule || !request.window) {
        tell("dialog", request.caption, "IDCANCEL", nullptr);
        return ModalDialogAnswer::Refused;
    }
    if (rule->answer == "wait") {
        // Nothing is clicked: the dialog ends through its own code (a progress dialog whose
        // request ends).
        tell("dialog", request.caption, "runs until it ends by itself", rule);
        return ModalDialogAnswer::Scripted;
    }
    std::string filled;
    if (rule->answer == "IDOK") {
        for (const ScenarioRule& r : m_rules) {
            int id = 0;
            std::string value;
            if (r.kind != "control" || request.caption.find(r.text) == std::string::npos ||
                !ParseControlAnswer(r.answer, id, value))
                continue;
            const std::string why = FillControl(request.window, id, value);
            filled += filled.empty() ? " (" : ", ";
            filled += std::to_string(id) + " = " + value;
            if (!why.empty())
                filled += " not set: " + why + " (line " + std::to_string(r.line) + ")";
        }
        if (!filled.empty())
            filled += ")";
    }
    tell("dialog", request.caption, rule->answer + filled, rule);
    // Taken for IDCANCEL as well as IDOK, but not for "wait", which has returned above. It must
    // come before the click, which may close the window.
    if (const ScenarioRule* picture = find("picture", request.caption)) {
        // The dialog as the button finds it: every control painted again first, since a
        // control filled after the dialog was shown may not have been painted yet.
        RedrawWindow(request.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test::PumpMessages();
        const bool saved = SaveWindowPng(request.window, picture->answer);
        tell("picture", request.caption, saved ? picture->answer : picture->answer + " not written", picture);
    }
    // Posted, so the click waits in the queue and is handled by a message loop after this method
    // has returned. Sending it would run the dialog's button code right here.
    PostMessage(request.window, WM_COMMAND, MAKEWPARAM(ButtonId(rule->answer), BN_CLICKED), 0);
    return ModalDialogAnswer::Scripted;
}

bool ScenarioUiBackend::dropTarget(const DropTargetRequest& request, int& pid, POINT& pt)
{
    const ScenarioRule* rule = find("drop", request.text);
    std::string process;
    // A "none" answer is a single word, so DropAnswer fails on it and it shares the path of a
    // missing rule; tell marks only the latter as the default.
    if (!rule || !DropAnswer(rule->answer, process, pt)) {
        tell("drop", request.text, "none", rule);
        return false;
    }
    pid = FindDropChannelProcess(process);
    // A process id of 0 means none was found, and the drop is then refused although a rule
    // matched.
    tell("drop", request.text, pid ? rule->answer : rule->answer + " (no such process: none)", rule);
    return pid != 0;
}

} // namespace vt::win32
