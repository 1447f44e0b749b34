// ui_scenario.h: the unattended user-interface backend. A program run without a person
// answers every message box, file dialog, menu and modal dialog from a scenario, a small text
// file of rules, and writes each prompt and the answer it gave to a report stream.
//
// Scenario text, one rule a line ('#' starts a comment line):
//     <kind> "<text found in the prompt>" -> <answer>
//   message box  "text"     -> IDOK | IDCANCEL | IDYES | IDNO | IDABORT | IDRETRY | IDIGNORE
//   file dialog  "title"    -> offered | cancel | <path>   (offered: the name the dialog offers;
//                                                           a relative POSIX path is taken from
//                                                           the current folder)
//   menu         "item"     -> choose | none               (the item whose text holds the quote)
//   dialog       "caption"  -> IDOK | IDCANCEL | wait       (the button clicked; wait: nothing
//                                                           is clicked, the dialog ends itself,
//                                                           waited for while it works)
//   control      "caption"  -> <id> = <value>              (before IDOK, the dialog's control
//                                                           of that id is filled as a user
//                                                           would: a button clicked ("click"),
//                                                           any control clicked at a client
//                                                           point ("click X,Y"), the list item
//                                                           equal to the value chosen, other
//                                                           controls typed into; in the
//                                                           scenario's order)
//   picture      "caption"  -> <file>.png                  (the dialog's client area saved
//                                                           once its controls are filled,
//                                                           before its button is clicked; a
//                                                           relative path from the current
//                                                           folder)
//   shell open   "target"   -> open | skip
//   launch       "argument" -> run | skip
//   drop         "text"     -> <process> <x>,<y> | none  (a text drag released outside the
//                                                       program's windows goes to that
//                                                       process, a process id or a program
//                                                       name, at that point of its screen)
// The first rule of a kind whose quoted text is found in the prompt answers it; rules are
// used as often as they match. A prompt no rule matches gets the safe default, and the report
// says so: a message box its default button, a file dialog, menu or dialog a cancel, a shell
// open or launch is not started (answered ERROR_CANCELLED).
//
// Error contract: ParseScenario answers false with a message naming the line for a rule it
// cannot read (nothing is kept then); LoadScenarioFile also for a file it cannot read, with
// the system's reason.
#pragma once

#include "platform/win32/ui_backend.h"

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace vt::win32 {

struct ScenarioRule {
    std::string kind;   // "message box", "file dialog", "menu", "dialog", "control", "picture", ...
    std::string text;   // found in the prompt
    std::string answer; // as written
    int line = 0;
};

bool ParseScenario(const std::string& text, std::vector<ScenarioRule>& rules, std::string& error);
bool LoadScenarioFile(const std::string& posixPath, std::vector<ScenarioRule>& rules, std::string& error);

class ScenarioUiBackend : public UiBackend {
public:
    ScenarioUiBackend(std::vector<ScenarioRule> rules, std::ostream& report);
    int messageBox(const MessageBoxRequest& request) override;
    bool fileDialog(const FileDialogRequest& request, std::string& path) override;
    UINT popupMenu(const std::vector<MenuItem>& items) override;
    void waitCursor(bool shown) override;
    DWORD shellOpen(const ShellOpenRequest& request) override;
    DWORD launchProcess(const LaunchRequest& request, DWORD* exitCode) override;
    ModalDialogAnswer modalDialog(const ModalDialogRequest& request) override;
    bool dropTarget(const DropTargetRequest& request, int& pid, POINT& pt) override;

private:
    const ScenarioRule* find(const char* kind, const std::string& prompt) const;
    void tell(const char* kind, const std::string& prompt, const std::string& answer, const ScenarioRule* rule);
    std::vector<ScenarioRule> m_rules;
    std::ostream& m_report;
    std::mutex m_mutex;
};

} // namespace vt::win32
