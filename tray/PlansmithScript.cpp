// PlansmithScript.cpp: the tray program's script of user input: read into actions, each action
// done through the input queues a user's mouse feeds (the icon's clicks through the
// notification area), then the messages it caused handled before the next one.
#include "tray/PlansmithScript.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/ctl_treeview.h"
#include "platform/win32/display.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/message.h"
#include "platform/win32/mnemonic.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/window.h"

namespace {

// The words of a line: blanks separate them, double quotes keep blanks (\" and \\ inside).
// False for a quote left open.
bool Words(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[++i];
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i];
                }
            }
            if (!closed)
                return false;
            quoted.push_back(true);
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
            quoted.push_back(false);
        }
        words.push_back(word);
    }
    return true;
}

bool Number(const std::string& text, long low, long high, long& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && value >= low && value <= high;
}

bool Point(const std::string& text, POINT& pt)
{
    const size_t comma = text.find(',');
    long x = 0, y = 0;
    if (comma == std::string::npos || !Number(text.substr(0, comma), -100000, 100000, x) ||
        !Number(text.substr(comma + 1), -100000, 100000, y))
        return false;
    pt = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

// The shape of each action: its words after the verb, 'q' quoted text, 'p' a point "x,y", 'n'
// a number, 'w' a word, 't' a point or "#<id>".
struct Shape {
    const char* verb;
    const char* args;
};
const Shape kShapes[] = {{"left", ""},     {"right", ""},    {"double", ""},   {"quit", ""},   {"menu", "q"},
                         {"click", "qt"},  {"drag", "qnqp"}, {"wait", "n"},    {"snap", "qw"}};

std::string CheckArgs(const char* shape, const std::vector<std::string>& args, const std::vector<bool>& quoted)
{
    if (args.size() != std::strlen(shape))
        return "takes " + std::to_string(std::strlen(shape)) + " argument" + (std::strlen(shape) == 1 ? "" : "s");
    for (size_t i = 0; i < args.size(); ++i) {
        POINT pt;
        long n = 0;
        switch (shape[i]) {
        case 'q':
            if (!quoted[i])
                return "argument " + std::to_string(i + 1) + " must be in double quotes";
            break;
        case 'p':
            if (!Point(args[i], pt))
                return "\"" + args[i] + "\" is no point x,y";
            break;
        case 'n':
            if (!Number(args[i], 0, 3600000, n))
                return "\"" + args[i] + "\" is no number from 0 to 3600000";
            break;
        case 't':
            if (!Point(args[i], pt) && !(args[i].size() > 1 && args[i][0] == '#' && Number(args[i].substr(1), 1, 65535, n)))
                return "\"" + args[i] + "\" is neither a point x,y nor a control #<id>";
            break;
        default:
            if (args[i].empty())
                return "argument " + std::to_string(i + 1) + " is empty";
            break;
        }
    }
    return "";
}

// Set when the program's loop was asked to end (WM_QUIT) while an action ran.
bool g_quitAsked = false;

// Handles the messages waiting, as the program's loop would: thread messages through the
// application's map first, window messages after their windows' translation.
void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the loop, which ends when the script returns to it.
            g_quitAsked = true;
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!msg.hwnd && msg.message != WM_TIMER) {
            CWinThread* thread = AfxGetThread();
            if (!thread || !thread->DispatchThreadMessageEx(&msg))
                ::DispatchMessage(&msg);
            continue;
        }
        if (CWnd::WalkPreTranslateTree(nullptr, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// The messages of the program handled for `ms` milliseconds of the wall clock.
void HandleMessagesFor(long ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    Pump();
}

// The shown top-level window titled `title`; null when none is shown.
HWND ShownWindow(const std::string& title)
{
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char text[512] = "";
        GetWindowText(w, text, sizeof text);
        if (IsWindowVisible(w) && title == text)
            return w;
    }
    return nullptr;
}

std::string ItemText(HWND tree, HTREEITEM item)
{
    char text[1024] = "";
    TVITEM tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

HTREEITEM Next(HWND tree, UINT relation, HTREEITEM from)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

// The first item, depth first, whose text starts with `prefix`.
HTREEITEM FindItem(HWND tree, HTREEITEM parent, const std::string& prefix)
{
    for (HTREEITEM item = Next(tree, parent ? TVGN_CHILD : TVGN_ROOT, parent); item; item = Next(tree, TVGN_NEXT, item)) {
        if (ItemText(tree, item).rfind(prefix, 0) == 0)
            return item;
        if (HTREEITEM inside = FindItem(tree, item, prefix))
            return inside;
    }
    return nullptr;
}

class Runner {
public:
    Runner(PlansmithScriptUi& ui, std::ostream& out) : m_ui(ui), m_out(out) {}

    // "" when done, otherwise why not.
    std::string Do(const PlansmithAction& a)
    {
        if (a.verb == "left" || a.verb == "right" || a.verb == "double")
            return Click(a.verb);
        if (a.verb == "menu")
            return Menu(a.args[0]);
        if (a.verb == "click")
            return WindowClick(a.args[0], a.args[1]);
        if (a.verb == "drag")
            return Drag(a.args[0], std::atoi(a.args[1].c_str()), a.args[2], a.args[3]);
        if (a.verb == "wait") {
            HandleMessagesFor(std::atol(a.args[0].c_str()));
            return "";
        }
        if (a.verb == "snap")
            return Snap(a.args[0], a.args[1]);
        return "";
    }

private:
    std::string Click(const std::string& how)
    {
        const auto icons = vt::win32::NotifyIcons();
        if (icons.empty())
            return "the program shows no icon in the notification area";
        const vt::win32::NotifyIconState& icon = icons.front();
        if (how == "right") {
            vt::win32::ClickNotifyIcon(icon.owner, icon.id, WM_RBUTTONDOWN);
        } else {
            vt::win32::ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDOWN);
            if (how == "double")
                vt::win32::ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDBLCLK);
        }
        Pump();
        m_out << "script: " << how << " click on the icon \"" << icon.tip << "\"\n";
        return "";
    }

    std::string Menu(const std::string& item)
    {
        m_ui.ChooseNext(item);
        if (std::string why = Click("right"); !why.empty()) {
            m_ui.TakeMenuOutcome();
            return why;
        }
        const std::string outcome = m_ui.TakeMenuOutcome();
        if (!outcome.empty())
            return outcome;
        Pump();
        m_out << "script: \"" << item << "\" chosen in the icon's menu\n";
        return "";
    }

    std::string Window(const std::string& title, HWND& w)
    {
        w = ShownWindow(title);
        return w ? "" : "no window \"" + title + "\" is shown";
    }

    std::string WindowClick(const std::string& title, const std::string& where)
    {
        HWND w = nullptr;
        if (std::string why = Window(title, w); !why.empty())
            return why;
        HWND target = w;
        POINT pt{};
        if (where[0] == '#') {
            target = GetDlgItem(w, std::atoi(where.c_str() + 1));
            if (!target || !IsWindowVisible(target))
                return "the window \"" + title + "\" shows no control " + where;
            RECT r{};
            GetClientRect(target, &r);
            pt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        } else {
            Point(where, pt);
        }
        vt::win32::test::MouseInput(target, WM_MOUSEMOVE, pt.x, pt.y);
        vt::win32::test::MouseInput(target, WM_LBUTTONDOWN, pt.x, pt.y);
        vt::win32::test::MouseInput(target, WM_LBUTTONUP, pt.x, pt.y);
        Pump();
        m_out << "script: click on \"" << title << "\" at " << where << "\n";
        return "";
    }

    std::string Drag(const std::string& title, int treeId, const std::string& prefix, const std::string& at)
    {
        HWND w = nullptr;
        if (std::string why = Window(title, w); !why.empty())
            return why;
        HWND tree = GetDlgItem(w, treeId);
        if (!tree || !IsWindowVisible(tree))
            return "the window \"" + title + "\" shows no control " + std::to_string(treeId);
        HTREEITEM item = FindItem(tree, nullptr, prefix);
        if (!item)
            return "the tree " + std::to_string(treeId) + " of \"" + title + "\" has no item starting \"" + prefix + "\"";
        // The item's parents opened and the item scrolled into view, as a user would find it.
        std::vector<HTREEITEM> parents;
        for (HTREEITEM p = Next(tree, TVGN_PARENT, item); p; p = Next(tree, TVGN_PARENT, p))
            parents.insert(parents.begin(), p);
        for (HTREEITEM p : parents)
            ::SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(p));
        ::SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        Pump();
        // TVM_GETITEMRECT takes the item in the rectangle it fills.
        RECT row{};
        std::memcpy(static_cast<void*>(&row), &item, sizeof item);
        if (!::SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)))
            return "the item \"" + ItemText(tree, item) + "\" is not shown";
        POINT target{};
        Point(at, target);
        // A long label can run past the control: press near the start of its text.
        const int x = row.left + std::min(10, static_cast<int>((row.right - row.left) / 2));
        const int y = (row.top + row.bottom) / 2;
        POINT to = target;
        ::ScreenToClient(tree, &to);

        int steps = 0;
        vt::win32::SetDragPath([&steps, target](vt::win32::DragStep& s) {
            if (steps >= 2)
                return false;
            s.kind = steps == 0 ? vt::win32::DragStep::Move : vt::win32::DragStep::Release;
            s.pt = target;
            s.keyState = steps == 0 ? MK_LBUTTON : 0;
            ++steps;
            return true;
        });
        vt::win32::test::MouseInput(tree, WM_MOUSEMOVE, x, y);
        vt::win32::test::MouseInput(tree, WM_LBUTTONDOWN, x, y);
        Pump();
        // A few pixels first, as a hand starts a drag, then off the items towards the point.
        for (int dx : {4, 8}) {
            vt::win32::test::MouseInput(tree, WM_MOUSEMOVE, x + dx, y);
            Pump();
        }
        for (int i = 1; i <= 4; ++i) {
            vt::win32::test::MouseInput(tree, WM_MOUSEMOVE, x + (to.x - x) * i / 4, y + (to.y - y) * i / 4);
            Pump();
        }
        vt::win32::test::MouseInput(tree, WM_LBUTTONUP, to.x, to.y);
        Pump();
        vt::win32::SetDragPath(nullptr);
        const std::string text = ItemText(tree, item);
        if (steps == 0)
            return "the drag of \"" + text + "\" did not start";
        m_out << "script: \"" << text << "\" dragged from \"" << title << "\" and released at " << at << "\n";
        return "";
    }

    std::string Snap(const std::string& title, const std::string& file)
    {
        HWND w = nullptr;
        if (std::string why = Window(title, w); !why.empty())
            return why;
        Pump();
        if (!vt::win32::SaveWindowPng(w, file))
            return "cannot write " + file;
        m_out << "script: \"" << title << "\" saved as " << file << "\n";
        return "";
    }

    PlansmithScriptUi& m_ui;
    std::ostream& m_out;
};

} // namespace

bool ParsePlansmithScript(const std::string& text, std::vector<PlansmithAction>& actions, std::string& error)
{
    std::vector<PlansmithAction> parsed;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> words;
        std::vector<bool> quoted;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (!Words(line, words, quoted))
            return fail("a quoted text has no closing quote");
        if (words.empty() || (!quoted[0] && words[0][0] == '#'))
            continue;
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (!quoted[0] && words[0] == s.verb)
                shape = &s;
        if (!shape)
            return fail("unknown action \"" + words[0] + "\"");
        PlansmithAction action;
        action.line = number;
        action.verb = words[0];
        action.args.assign(words.begin() + 1, words.end());
        if (std::string why = CheckArgs(shape->args, action.args, std::vector<bool>(quoted.begin() + 1, quoted.end()));
            !why.empty())
            return fail(action.verb + " " + why);
        parsed.push_back(std::move(action));
    }
    actions = std::move(parsed);
    return true;
}

bool LoadPlansmithScript(const std::string& posixPath, std::vector<PlansmithAction>& actions, std::string& error)
{
    std::ifstream in(posixPath, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + posixPath + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParsePlansmithScript(text.str(), actions, error)) {
        error = "the script " + posixPath + ", " + error;
        return false;
    }
    return true;
}

UINT PlansmithScriptUi::popupMenu(const std::vector<vt::win32::MenuItem>& items)
{
    if (!m_pending)
        return m_inner.popupMenu(items);
    m_pending = false;
    std::string offered;
    for (const vt::win32::MenuItem& item : items) {
        if (item.separator)
            continue;
        const std::string label = vt::win32::MenuItemLabel(item.text);
        if (!item.greyed && label.find(m_item) != std::string::npos) {
            m_outcome.clear();
            return item.id;
        }
        offered += (offered.empty() ? "" : ", ") + label + (item.greyed ? " (greyed)" : "");
    }
    m_outcome = "the menu has no item \"" + m_item + "\" that can be chosen (it offers " + offered + ")";
    return 0;
}

void PlansmithScriptUi::ChooseNext(const std::string& item)
{
    m_pending = true;
    m_item = item;
    m_outcome = "no menu was shown";
}

std::string PlansmithScriptUi::TakeMenuOutcome()
{
    m_pending = false;
    std::string outcome = m_outcome;
    m_outcome.clear();
    return outcome;
}

bool RunPlansmithScript(const std::vector<PlansmithAction>& actions, PlansmithScriptUi& ui, std::ostream& out,
                        std::string& error, bool& quit)
{
    Runner runner(ui, out);
    quit = false;
    g_quitAsked = false;
    for (const PlansmithAction& a : actions) {
        if (a.verb == "quit" || g_quitAsked) {
            quit = true;
            return true;
        }
        const std::string why = runner.Do(a);
        out.flush();
        if (!why.empty()) {
            error = "line " + std::to_string(a.line) + " (" + a.verb + "): " + why;
            return false;
        }
    }
    return true;
}
