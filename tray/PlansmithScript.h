// PlansmithScript.h: a script of user input for the tray program run without a person: what a
// user does with the tray icon, its menu, the program's windows and the keynote dialog's tree,
// one action a line, run in order on the program's user-interface thread. The dialogs those
// actions open are answered by the UI backend (a scenario); a drag released outside the
// program's windows goes where the backend's drop rule says.
//
// Script text, one action a line ('#' starts a comment line; texts in double quotes, in which a
// backslash keeps the quote or backslash after it):
//   left | right | double                a click on the tray icon (a double click: its press
//                                        and its double-click message)
//   menu "<item>"                        the icon's menu opened by a right click, and its item
//                                        whose text holds <item> chosen
//   click "<window title>" <x>,<y>       a left click at a client point of the shown window of
//   click "<window title>" #<id>         that title, or at the middle of its child <id>
//   drag "<window title>" <tree id> "<item>" <x>,<y>
//                                        the left button pressed on the item of the tree
//                                        control <tree id> whose text starts with <item> (its
//                                        parents opened), moved a few pixels, then off the
//                                        items to the screen point <x>,<y> and released there
//   wait <ms>                            the program's messages handled for ms milliseconds
//   snap "<window title>" <file>         the window's client area as a PNG file
//   quit                                 the program ends
//
// Error contract: ParsePlansmithScript answers false with a message naming the line for a line
// it cannot read (nothing is kept then). Running stops at the first action that cannot be done
// (no such window, control, item or menu item, a drag that never started) with a message
// naming the line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/ui_backend.h"

struct PlansmithAction {
    int line = 0;
    std::string verb;              // left, right, double, menu, click, drag, wait, snap, quit
    std::vector<std::string> args; // as written, quotes removed
};

bool ParsePlansmithScript(const std::string& text, std::vector<PlansmithAction>& actions, std::string& error);
bool LoadPlansmithScript(const std::string& posixPath, std::vector<PlansmithAction>& actions, std::string& error);

// The UI backend while a script runs: everything goes to `inner`, except the menu a `menu`
// action opens, which it answers with the item the action names.
class PlansmithScriptUi : public vt::win32::UiBackend {
public:
    explicit PlansmithScriptUi(vt::win32::UiBackend& inner) : m_inner(inner) {}
    int messageBox(const vt::win32::MessageBoxRequest& request) override { return m_inner.messageBox(request); }
    bool fileDialog(const vt::win32::FileDialogRequest& request, std::string& path) override
    {
        return m_inner.fileDialog(request, path);
    }
    UINT popupMenu(const std::vector<vt::win32::MenuItem>& items) override;
    void waitCursor(bool shown) override { m_inner.waitCursor(shown); }
    DWORD shellOpen(const vt::win32::ShellOpenRequest& request) override { return m_inner.shellOpen(request); }
    DWORD launchProcess(const vt::win32::LaunchRequest& request, DWORD* exitCode) override
    {
        return m_inner.launchProcess(request, exitCode);
    }
    bool fontDialog(const vt::win32::FontDialogRequest& request, vt::win32::FontDialogRequest& chosen) override
    {
        return m_inner.fontDialog(request, chosen);
    }
    vt::win32::ModalDialogAnswer modalDialog(const vt::win32::ModalDialogRequest& request) override
    {
        return m_inner.modalDialog(request);
    }
    bool commandPrompt(const vt::win32::CommandPromptRequest& request, std::string& answer) override
    {
        return m_inner.commandPrompt(request, answer);
    }
    bool dropTarget(const vt::win32::DropTargetRequest& request, int& pid, POINT& pt) override
    {
        return m_inner.dropTarget(request, pid, pt);
    }

    // The next menu shown is answered with its item whose text holds `item`.
    void ChooseNext(const std::string& item);
    // After the menu: "" when the item was chosen, otherwise why not.
    std::string TakeMenuOutcome();

private:
    vt::win32::UiBackend& m_inner;
    bool m_pending = false;
    std::string m_item;
    std::string m_outcome;
};

// Runs the actions in order, each followed by the messages it caused; what each did goes to
// `out`. `ui` must be the backend in use. False at the first action that fails, with `error`
// naming its line; `quit` is set when a quit action ended the script.
bool RunPlansmithScript(const std::vector<PlansmithAction>& actions, PlansmithScriptUi& ui, std::ostream& out,
                        std::string& error, bool& quit);
