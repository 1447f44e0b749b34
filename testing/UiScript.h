// UiScript.h: the scripted user interface of the tests. A test lists the prompts it expects,
// in order, with their answers; every user-interface call is answered from that list and
// recorded. A call the script did not expect, or an answer the script left unused when it
// ends, fails the test with the prompt's text. Nothing in a test waits for a person.
//
// The scripted backend is installed for every test executable by the test main, so a test
// without a UiScript fails on its first prompt instead of blocking. Wait-cursor changes are
// only recorded; they need no script.
#pragma once

#include "platform/win32/ui.h"
#include "platform/win32/ui_backend.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vt::testing {

struct UiCall {
    std::string kind;   // "message box", "file dialog", "font dialog", "menu", "wait cursor", "shell open", "launch",
                        // "point prompt", "string prompt", ... (a command-line prompt)
    std::string text;   // message text, dialog title, menu items ("|"-joined), target, argument vector, prompt
    std::string detail; // caption and type, dialog settings ...
    std::string answer; // "IDYES", the chosen path or "cancel", the chosen id, "on"/"off", result
};

class UiScript {
public:
    UiScript();  // becomes the script of the test
    ~UiScript(); // fails the test for every expectation left unused
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;

    // Texts are found in the prompt (a substring); the ...Matching forms take an ECMAScript
    // regular expression searched in the prompt.
    UiScript& messageBox(const std::string& text, int answer);
    UiScript& messageBoxMatching(const std::string& pattern, int answer);
    // A file dialog whose title holds `title`: answered with `path`, or cancelled.
    UiScript& fileDialog(const std::string& title, const std::string& path);
    UiScript& cancelFileDialog(const std::string& title);
    // A font dialog opened on a face holding `initialFace`: answered with the font `chosen`
    // (sizes in tenths of a point), or cancelled.
    UiScript& fontDialog(const std::string& initialFace, const win32::FontDialogRequest& chosen);
    UiScript& cancelFontDialog(const std::string& initialFace);
    // A pop-up menu: the item whose text (without '&') is `itemText`, or the item `id`, or none.
    UiScript& menuChoice(const std::string& itemText);
    UiScript& menuChoiceId(UINT id);
    UiScript& menuNone();
    // A shell open of a target holding `target`, answered with `result` (ERROR_SUCCESS or a
    // Win32 code); nothing is started.
    UiScript& shellOpen(const std::string& target, DWORD result = ERROR_SUCCESS);
    // A process launch whose argument vector (joined by spaces) holds `args`; nothing is started.
    UiScript& launch(const std::string& args, DWORD result = ERROR_SUCCESS, DWORD exitCode = 0);

    // A command-line prompt of the CAD host (one that found no typed input left) of `kind`
    // whose text holds `text`: answered with `answer` as it would be typed (a point "x,y", an
    // entity "#2A", a selection's picks separated by blanks such as "ALL" or "W 0,0 5,5",
    // after which the empty answer that ends the selection follows by itself), with nothing
    // (Enter), or cancelled ("^C").
    UiScript& commandPrompt(win32::CommandPromptKind kind, const std::string& text, const std::string& answer);
    UiScript& emptyCommandPrompt(win32::CommandPromptKind kind, const std::string& text);
    UiScript& cancelCommandPrompt(win32::CommandPromptKind kind, const std::string& text);

    // A modal dialog of template `templateId` whose caption holds `caption` ("" for any): when
    // its DoModal runs, `act` gets the live dialog after OnInitDialog to set its controls and
    // click its buttons. Nested dialogs take the next dialog expectations in order. A dialog the
    // script does not expect fails the test and is cancelled.
    using DialogAction = std::function<void(const win32::ModalDialogRequest&)>;
    UiScript& dialog(UINT templateId, const std::string& caption, DialogAction act);
    // The same with the dialog object as its class D; a dialog of another class fails the test.
    template <class D> UiScript& dialogAs(UINT templateId, const std::string& caption, std::function<void(D&)> act)
    {
        return dialog(templateId, caption, [act](const win32::ModalDialogRequest& r) {
            if (!r.type || *r.type != typeid(D) || !r.dialog) {
                WrongDialogClass(r, typeid(D).name());
                return;
            }
            act(*static_cast<D*>(r.dialog));
        });
    }

    // Every call so far, in order, and the same as lines "kind: text -> answer".
    std::vector<UiCall> calls() const;
    std::vector<std::string> transcript() const;
    size_t pending() const; // expectations not used yet

    struct Impl;

private:
    static void WrongDialogClass(const win32::ModalDialogRequest& r, const char* wanted);
    std::unique_ptr<Impl> m;
};

// Installs the scripted backend for the whole process (done by the test main).
void InstallScriptedUi();

} // namespace vt::testing
