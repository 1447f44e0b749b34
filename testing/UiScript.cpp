// UiScript.cpp: the scripted user-interface backend of the tests and the script a test fills.
#include "testing/UiScript.h"

#include "platform/win32/mnemonic.h"
#include "platform/win32/ui_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <regex>

namespace vt::testing {

namespace {

// Answers user-interface calls from a queue of expectations that a test fills through UiScript,
// and records each call while a script is active. The UiScript methods append expectations; the
// process-wide backend takes them from the front, one per prompt, and fails the test when the
// front one does not fit. The active script is a global pointer, guarded with its queue and call
// list by one mutex. InstallScriptedUi must have run for the calls to arrive here.
enum class Kind { MessageBox, FileDialog, FontDialog, Menu, ShellOpen, Launch, Dialog, Prompt };

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::MessageBox: return "message box";
    case Kind::FileDialog: return "file dialog";
    case Kind::FontDialog: return "font dialog";
    case Kind::Menu: return "menu";
    case Kind::ShellOpen: return "shell open";
    case Kind::Launch: return "launch";
    case Kind::Dialog: return "dialog";
    case Kind::Prompt: return "command prompt";
    }
    return "?";
}

// One record serves all prompt kinds, and each kind reads just its own fields. `path` holds the
// file dialog's path and also the typed answer of a command prompt.
struct Expectation {
    Expectation(Kind k, std::string n) : kind(k), needle(std::move(n)) {}
    Kind kind;
    std::string needle; // substring, or regular expression when `regex`
    bool regex = false;
    int button = 0;
    std::string path;
    bool cancel = false;
    int menuMode = 0; // 0: by text (needle), 1: by id, 2: none
    UINT menuId = 0;
    DWORD result = ERROR_SUCCESS;
    DWORD exitCode = 0;
    UINT templateId = 0;
    UiScript::DialogAction action;
    win32::FontDialogRequest font;
    win32::CommandPromptKind promptKind = win32::CommandPromptKind::String;

    // An empty needle is found in every text, so "" accepts any prompt of the right kind.
    bool matches(const std::string& text) const
    {
        if (regex)
            return std::regex_search(text, std::regex(needle));
        return text.find(needle) != std::string::npos;
    }

    std::string describe() const
    {
        std::string d = KindName(kind);
        switch (kind) {
        case Kind::MessageBox:
            return d + (regex ? " matching /" : " with \"") + needle + (regex ? "/" : "\"") + " -> " +
                   win32::ButtonName(button);
        case Kind::FileDialog:
            return d + " titled \"" + needle + "\" -> " + (cancel ? "cancel" : path);
        case Kind::FontDialog:
            return d + " on \"" + needle + "\" -> " + (cancel ? "cancel" : font.face);
        case Kind::Dialog:
            return d + " " + std::to_string(templateId) + (needle.empty() ? "" : " \"" + needle + "\"");
        case Kind::Prompt:
            return std::string(win32::CommandPromptKindName(promptKind)) + " prompt with \"" + needle + "\" -> \"" +
                   path + "\"";
        case Kind::Menu:
            return d + " -> " + (menuMode == 0 ? "\"" + needle + "\"" : menuMode == 1 ? std::to_string(menuId) : "none");
        default:
            return d + " of \"" + needle + "\"";
        }
    }
};

// "10.5pt bold italic underline" of a font dialog's font.
std::string FontText(const win32::FontDialogRequest& f)
{
    // pointSize counts tenths of a point: 105 gives "10" and then ".5", while 120 gives plain
    // "12".
    std::string s = std::to_string(f.pointSize / 10);
    if (f.pointSize % 10)
        s.append(".").append(std::to_string(f.pointSize % 10));
    s += "pt";
    if (f.bold)
        s += " bold";
    if (f.italic)
        s += " italic";
    if (f.underline)
        s += " underline";
    return s;
}

// Turns a message box type into readable flags for the log and failures: MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 becomes "MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2".
std::string TypeText(UINT type)
{
    static const char* const buttons[] = {"MB_OK", "MB_OKCANCEL", "MB_ABORTRETRYIGNORE", "MB_YESNOCANCEL",
                                          "MB_YESNO", "MB_RETRYCANCEL"};
    UINT b = type & MB_TYPEMASK;
    // The table covers the types 0 to 5; a higher value must not index it.
    std::string s = b < 6 ? buttons[b] : "MB_?";
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: s += "|MB_ICONERROR"; break;
    case MB_ICONQUESTION: s += "|MB_ICONQUESTION"; break;
    case MB_ICONEXCLAMATION: s += "|MB_ICONWARNING"; break;
    case MB_ICONASTERISK: s += "|MB_ICONINFORMATION"; break;
    default: break;
    }
    // The default button sits in bits 8 and up, counted from 0: 0x100 shifts to 1 and prints as
    // MB_DEFBUTTON2. The first button gives 0 and is left out.
    if (UINT d = (type & MB_DEFMASK) >> 8)
        s += "|MB_DEFBUTTON" + std::to_string(d + 1);
    return s;
}

} // namespace

// State of one script. `previous` is the script that was active when this one was made, so that
// scripts can nest.
struct UiScript::Impl {
    std::deque<Expectation> queue;
    std::vector<UiCall> calls;
    Impl* previous = nullptr;
};

namespace {

// Guards g_active, the queue and calls of each script, and the backend's m_taken. It is not
// recursive: take and finish run with it held and must not lock it again.
std::mutex g_mutex;
UiScript::Impl* g_active = nullptr;

// The prompt methods share one course: build the UiCall, take the next expectation under the lock,
// then pass the result through finish, which records it. When nothing fits, the caller still gets
// a refusing or default answer, so the code under test runs on after the failure is noted.
class ScriptedBackend : public win32::UiBackend {
public:
    int messageBox(const win32::MessageBoxRequest& r) override
    {
        UiCall call{"message box", r.text, r.caption + " " + TypeText(r.type), ""};
        int fallback = win32::MessageBoxDefault(r.type);
        std::lock_guard<std::mutex> lock(g_mutex);
        const Expectation* e = take(Kind::MessageBox, call, r.text);
        if (!e)
            return finish(call, fallback, "(unexpected)");
        // An answer the real box could not give would send the tested code down an impossible
        // path, so it fails the test and the box's default is returned. The expectation is used up
        // all the same.
        std::vector<int> offered = win32::MessageBoxButtons(r.type);
        if (std::find(offered.begin(), offered.end(), e->button) == offered.end()) {
            ADD_FAILURE() << "scripted answer " << win32::ButtonName(e->button) << " is not a button of the message box \""
                          << r.text << "\" (" << TypeText(r.type) << ")";
            return finish(call, fallback, win32::ButtonName(fallback));
        }
        return finish(call, e->button, win32::ButtonName(e->button));
    }

    bool fontDialog(const win32::FontDialogRequest& r, win32::FontDialogRequest& chosen) override
    {
        UiCall call{"font dialog", r.face, FontText(r) + " flags=" + std::to_string(r.flags), ""};
        std::lock_guard<std::mutex> lock(g_mutex);
        const Expectation* e = take(Kind::FontDialog, call, r.face);
        // `chosen` is left untouched on a cancel or an unexpected call.
        if (!e || e->cancel)
            return finish(call, false, e ? "cancel" : "(unexpected)");
        chosen = e->font;
        return finish(call, true, e->font.face + " " + FontText(e->font));
    }

    bool fileDialog(const win32::FileDialogRequest& r, std::string& path) override
    {
        std::string detail = std::string(r.folder ? "folder" : r.save ? "save" : "open") + " filter=\"" + r.filter + "\" ext=\"" +
                             r.defaultExt + "\" file=\"" + r.initialFile + "\" folder=\"" + r.initialFolder +
                             "\" flags=" + std::to_string(r.flags);
        UiCall call{"file dialog", r.title, detail, ""};
        std::lock_guard<std::mutex> lock(g_mutex);
        const Expectation* e = take(Kind::FileDialog, call, r.title);
        // As with the font dialog, `path` is written just for an accepted answer.
        if (!e || e->cancel)
            return finish(call, false, e ? "cancel" : "(unexpected)");
        path = e->path;
        return finish(call, true, e->path);
    }

    UINT popupMenu(const std::vector<win32::MenuItem>& items) override
    {
        std::string text;
        // Builds the one-line picture of the menu used in the log: items "&Open", a separator and
        // a greyed, checked "Grid" become "&Open|-|(Grid[x])".
        for (const win32::MenuItem& item : items) {
            if (!text.empty())
                text += "|";
            if (item.separator)
                text += "-";
            else
                text += (item.greyed ? "(" : "") + item.text + (item.checked ? "[x]" : "") + (item.greyed ? ")" : "");
        }
        UiCall call{"menu", text, "", ""};
        std::lock_guard<std::mutex> lock(g_mutex);
        // For menus take checks the kind and the order but not the text, since the item is looked
        // up below.
        const Expectation* e = take(Kind::Menu, call, text);
        if (!e)
            return finish(call, 0u, "(unexpected)");
        if (e->menuMode == 2)
            return finish(call, 0u, "none");
        // Separators and greyed items are passed over, as a user could not pick them; a script
        // that names one ends in the failure after the loop.
        for (const win32::MenuItem& item : items) {
            if (item.separator || item.greyed)
                continue;
            // Texts must be equal here, unlike the substring match of other prompts. Either the
            // raw text or the one without mnemonics will do, so both "&Open" and "Open" choose the
            // item "&Open".
            if ((e->menuMode == 0 && (win32::StripMnemonics(item.text) == e->needle || item.text == e->needle)) ||
                (e->menuMode == 1 && item.id == e->menuId))
                return finish(call, item.id, std::to_string(item.id));
        }
        ADD_FAILURE() << "the menu " << text << " has no item the script can choose: " << e->describe();
        return finish(call, 0u, "none");
    }

    // Takes no expectation and cannot fail a test; without an active script the change is dropped.
    void waitCursor(bool shown) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_active)
            g_active->calls.push_back(UiCall{"wait cursor", shown ? "on" : "off", "", ""});
    }

    DWORD shellOpen(const win32::ShellOpenRequest& r) override
    {
        UiCall call{"shell open", r.target, r.verb, ""};
        std::lock_guard<std::mutex> lock(g_mutex);
        const Expectation* e = take(Kind::ShellOpen, call, r.target);
        // An unexpected open reports a Win32 error, so the caller does not go on as if something
        // had been started.
        DWORD result = e ? e->result : static_cast<DWORD>(ERROR_ACCESS_DENIED);
        return finish(call, result, e ? std::to_string(result) : "(unexpected)");
    }

    DWORD launchProcess(const win32::LaunchRequest& r, DWORD* exitCode) override
    {
        std::string args;
        for (const std::string& a : r.argv)
            args += (args.empty() ? "" : " ") + a;
        UiCall call{"launch", args, r.folder, ""};
        std::lock_guard<std::mutex> lock(g_mutex);
        const Expectation* e = take(Kind::Launch, call, args);
        // The exit code is written just for a launch that succeeded, was waited for and has
        // somewhere to put it; otherwise the caller's variable keeps its value.
        if (e && e->result == ERROR_SUCCESS && r.wait && exitCode)
            *exitCode = e->exitCode;
        DWORD result = e ? e->result : static_cast<DWORD>(ERROR_ACCESS_DENIED);
        return finish(call, result, e ? std::to_string(result) : "(unexpected)");
    }

    win32::ModalDialogAnswer modalDialog(const win32::ModalDialogRequest& r) override
    {
        UiCall call{"dialog", r.caption, std::to_string(r.templateId), ""};
        UiScript::DialogAction action;
        {
            // This scope ends before the action runs. The action's own prompts come back into this
            // backend and lock g_mutex, which would deadlock if it were still held.
            std::lock_guard<std::mutex> lock(g_mutex);
            const Expectation* e = take(Kind::Dialog, call, r.caption);
            // take has compared the kind and caption but not the template. At this point the
            // expectation has left the queue, so a wrong template is reported here and not again
            // as unused.
            if (e && e->templateId != r.templateId) {
                ADD_FAILURE() << "unexpected dialog " << r.templateId << " \"" << r.caption << "\": the script expected "
                              << e->describe();
                e = nullptr;
            }
            if (!e)
                return finish(call, win32::ModalDialogAnswer::Refused, "(unexpected)");
            // Copied out of m_taken, because a prompt opened by the action overwrites that member
            // while the action is running.
            action = e->action;
            // Recorded before the action runs, so the dialog stands in the log ahead of the
            // prompts it opens.
            finish(call, 0, "scripted");
        }
        // Outside the lock: the action may open message boxes and nested dialogs.
        if (action)
            action(r);
        // Also returned when the expectation has no action.
        return win32::ModalDialogAnswer::Scripted;
    }

    bool commandPrompt(const win32::CommandPromptRequest& r, std::string& answer) override
    {
        UiCall call{std::string(win32::CommandPromptKindName(r.kind)) + " prompt", r.text, "command line", ""};
        std::lock_guard<std::mutex> lock(g_mutex);
        const Expectation* e = take(Kind::Prompt, call, r.text);
        // The prompt kind is checked after take, so a mismatch uses up the expectation, as with a
        // dialog's template.
        if (e && e->promptKind != r.kind) {
            ADD_FAILURE() << "unexpected " << call.kind << " \"" << r.text << "\": the script expected " << e->describe();
            e = nullptr;
        }
        if (!e)
            return finish(call, false, "(unexpected)");
        // Enter ("") and cancel ("^C") pass through as ordinary answer texts with a true result;
        // false means the prompt was unexpected.
        answer = e->path;
        return finish(call, true, e->path);
    }

private:
    // Takes the next expectation when it is of this kind and matches; fails the test
    // otherwise. Called under g_mutex.
    const Expectation* take(Kind kind, const UiCall& call, const std::string& text)
    {
        if (!g_active) {
            ADD_FAILURE() << "unexpected " << call.kind << " \"" << call.text << "\" (" << call.detail
                          << "): this test has no UiScript";
            return nullptr;
        }
        if (g_active->queue.empty()) {
            ADD_FAILURE() << "unexpected " << call.kind << " \"" << call.text << "\" (" << call.detail
                          << "): the script expected nothing more";
            return nullptr;
        }
        const Expectation& next = g_active->queue.front();
        // On a mismatch the expectation stays at the front. Later prompts are compared with it
        // again, and if none fits, the script's destructor reports it as unused.
        if (next.kind != kind || (kind != Kind::Menu && !next.matches(text))) {
            ADD_FAILURE() << "unexpected " << call.kind << " \"" << call.text << "\" (" << call.detail
                          << "): the script expected " << next.describe();
            return nullptr;
        }
        // Copied before pop_front destroys the entry. The returned pointer refers to this single
        // copy and holds until the next successful take.
        m_taken = next;
        g_active->queue.pop_front();
        return &m_taken;
    }

    // Completes the record with the answer text and hands `value` back, so that a caller can log
    // and return in one statement. Called under g_mutex.
    template <class T>
    T finish(UiCall call, T value, const std::string& answer)
    {
        call.answer = answer;
        // There is no script to record into when take failed for want of one.
        if (g_active)
            g_active->calls.push_back(std::move(call));
        return value;
    }

    Expectation m_taken{Kind::MessageBox, ""};
};

// Has static storage because SetUiBackend is given its address for the whole process.
ScriptedBackend g_backend;

} // namespace

// The new script hides the one active before it: prompts go to the newest script alone until it is
// destroyed.
UiScript::UiScript() : m(std::make_unique<Impl>())
{
    std::lock_guard<std::mutex> lock(g_mutex);
    m->previous = g_active;
    g_active = m.get();
}

// Reports each leftover expectation, then makes the enclosing script active again. Nested scripts
// must end in reverse order of creation, as local variables do.
UiScript::~UiScript()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const Expectation& e : m->queue)
        ADD_FAILURE() << "the script's " << e.describe() << " was never used";
    if (g_active == m.get())
        g_active = m->previous;
}

namespace {

// Appends under the lock and returns the script for chaining. A dialog action may call it too,
// because the backend does not hold the lock while an action runs.
UiScript& Add(UiScript& s, UiScript::Impl& impl, Expectation e)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    impl.queue.push_back(std::move(e));
    return s;
}

} // namespace

UiScript& UiScript::messageBox(const std::string& text, int answer)
{
    Expectation e{Kind::MessageBox, text};
    e.button = answer;
    return Add(*this, *m, e);
}

UiScript& UiScript::messageBoxMatching(const std::string& pattern, int answer)
{
    Expectation e{Kind::MessageBox, pattern};
    e.regex = true;
    e.button = answer;
    return Add(*this, *m, e);
}

UiScript& UiScript::fileDialog(const std::string& title, const std::string& path)
{
    Expectation e{Kind::FileDialog, title};
    e.path = path;
    return Add(*this, *m, e);
}

UiScript& UiScript::cancelFileDialog(const std::string& title)
{
    Expectation e{Kind::FileDialog, title};
    e.cancel = true;
    return Add(*this, *m, e);
}

UiScript& UiScript::fontDialog(const std::string& initialFace, const win32::FontDialogRequest& chosen)
{
    Expectation e{Kind::FontDialog, initialFace};
    e.font = chosen;
    return Add(*this, *m, e);
}

UiScript& UiScript::cancelFontDialog(const std::string& initialFace)
{
    Expectation e{Kind::FontDialog, initialFace};
    e.cancel = true;
    return Add(*this, *m, e);
}

UiScript& UiScript::menuChoice(const std::string& itemText)
{
    // menuMode keeps its default 0, which selects by text.
    return Add(*this, *m, Expectation{Kind::Menu, itemText});
}

UiScript& UiScript::menuChoiceId(UINT id)
{
    Expectation e{Kind::Menu, ""};
    e.menuMode = 1;
    e.menuId = id;
    return Add(*this, *m, e);
}

UiScript& UiScript::menuNone()
{
    // Mode 2 answers 0, as for a menu closed without a choice; the menu must still appear, or the
    // expectation counts as unused.
    Expectation e{Kind::Menu, ""};
    e.menuMode = 2;
    return Add(*this, *m, e);
}

UiScript& UiScript::shellOpen(const std::string& target, DWORD result)
{
    Expectation e{Kind::ShellOpen, target};
    e.result = result;
    return Add(*this, *m, e);
}

UiScript& UiScript::launch(const std::string& args, DWORD result, DWORD exitCode)
{
    Expectation e{Kind::Launch, args};
    e.result = result;
    e.exitCode = exitCode;
    return Add(*this, *m, e);
}

UiScript& UiScript::commandPrompt(win32::CommandPromptKind kind, const std::string& text, const std::string& answer)
{
    Expectation e{Kind::Prompt, text};
    e.promptKind = kind;
    e.path = answer;
    return Add(*this, *m, e);
}

UiScript& UiScript::emptyCommandPrompt(win32::CommandPromptKind kind, const std::string& text)
{
    return commandPrompt(kind, text, "");
}

UiScript& UiScript::cancelCommandPrompt(win32::CommandPromptKind kind, const std::string& text)
{
    return commandPrompt(kind, text, "^C");
}

UiScript& UiScript::dialog(UINT templateId, const std::string& caption, DialogAction act)
{
    Expectation e{Kind::Dialog, caption};
    e.templateId = templateId;
    e.action = std::move(act);
    return Add(*this, *m, e);
}

// Kept out of the dialogAs template so that the header needs no gtest. `type` may be null, which
// prints as "(no class)"; the other names come from type_info and depend on the compiler.
void UiScript::WrongDialogClass(const win32::ModalDialogRequest& r, const char* wanted)
{
    ADD_FAILURE() << "dialog " << r.templateId << " \"" << r.caption << "\" is a "
                  << (r.type ? r.type->name() : "(no class)") << ", the script expected a " << wanted;
}

// Returns a copy made under the lock, so the caller can walk it while further calls are recorded.
std::vector<UiCall> UiScript::calls() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return m->calls;
}

std::vector<std::string> UiScript::transcript() const
{
    std::vector<std::string> lines;
    // calls() takes the lock itself, so this method must not hold it. A line reads like "message
    // box: Save changes? -> IDYES"; the detail is left out.
    for (const UiCall& c : calls())
        lines.push_back(c.kind + ": " + c.text + " -> " + c.answer);
    return lines;
}

size_t UiScript::pending() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return m->queue.size();
}

// Needs no UiScript: prompts that arrive while none is active fail the test and get the fallback
// answers.
void InstallScriptedUi()
{
    win32::SetUiBackend(&g_backend);
}

} // namespace vt::testing
