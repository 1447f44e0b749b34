// ui_test.cpp: the user-interface layer as tests drive it (scripted) and as the terminal answers it.
#include "platform/win32/ui.h"

#include "platform/win32/error.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui_backend.h"
#include "testing/Guard.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <sstream>
#include <thread>

using vt::testing::UiScript;

// Drives MessageBox and AfxMessageBox with a UiScript in place: the script matches the box by its
// text, hands back the prepared button and keeps a record of kind, text, detail and answer for the
// checks afterwards.
TEST(UiScript, AnExpectedMessageBoxGetsItsAnswerAndIsRecorded)
{
    struct Case {
        const char* id;
        UINT type;
        const char* text;
        int scripted;
        int want;
    };
    // The last row shows that the script decides and not the default: MB_DEFBUTTON2 on an
    // OK/Cancel box makes Cancel the default, yet the scripted IDOK comes back.
    const Case cases[] = {
        {"OK box", MB_OK | MB_ICONINFORMATION, "Export finished.", IDOK, IDOK},
        {"yes/no answered no", MB_YESNO | MB_ICONQUESTION, "Delete the sheet?", IDNO, IDNO},
        {"yes/no/cancel answered cancel", MB_YESNOCANCEL, "Save changes?", IDCANCEL, IDCANCEL},
        {"ok/cancel answered ok", MB_OKCANCEL | MB_DEFBUTTON2, "Continue?", IDOK, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new script for each row keeps calls() down to the one box of that row, so index 0 is
        // certain to be the box just shown.
        UiScript ui;
        ui.messageBox(c.text, c.scripted);
        EXPECT_EQ(MessageBox(nullptr, c.text, "Vellumtide", c.type), c.want);
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].kind, "message box");
        EXPECT_EQ(ui.calls()[0].text, c.text);
        EXPECT_EQ(ui.calls()[0].answer, vt::win32::ButtonName(c.want));
    }

    // AfxMessageBox takes no caption, so the application name stands in for it; the recorded
    // detail below starts with this word.
    vt::win32::SetAppName("Plansmith");
    HINSTANCE module = vt::win32::LoadResourceModuleFromText("STRINGTABLE { 5, \"Drawing is read-only.\" }", "t.rc");
    HINSTANCE saved = AfxGetResourceHandle();
    // AfxMessageBox with a number reads its text from the current resource module. The module must
    // therefore be set before the call with 5, and the saved handle goes back before the module is
    // freed, so the current handle does not refer to a freed module.
    AfxSetResourceHandle(module);
    UiScript ui;
    // messageBoxMatching takes a regular expression, while messageBox is content with a part of
    // the text: "read-only" fits "Drawing is read-only.". Expectations are used up in the order
    // they are queued.
    ui.messageBoxMatching("^Converting \".*\" from", IDOK).messageBox("read-only", IDOK);
    AfxMessageBox("Converting \"a.mdb\" from version \"1\" to version \"2\"", MB_OK | MB_ICONWARNING);
    AfxMessageBox(5, MB_OK);
    EXPECT_EQ(ui.calls()[0].detail, "Plansmith MB_OK|MB_ICONWARNING");
    EXPECT_EQ(ui.transcript()[1], "message box: Drawing is read-only. -> IDOK");
    AfxSetResourceHandle(saved);
    FreeResourceModule(module);
}

// Covers the ways a prompt and its script can disagree: no script, another text, an answer the box
// has no button for, another kind of prompt, and an expectation left over.
TEST(UiScript, APromptTheScriptDidNotExpectFailsTheTestWithItsText)
{
    // No UiScript is alive here, and a message box must fail the test even so.
    EXPECT_NONFATAL_FAILURE(AfxMessageBox("Before uploading, you must save", MB_OK),
                            "unexpected message box \"Before uploading, you must save\"");
    {
        UiScript ui;
        ui.messageBox("Delete?", IDYES);
        int answer = 0;
        // A box with the wrong text does not use up the expectation: "Delete?" is still waiting
        // when the next call asks for it.
        EXPECT_NONFATAL_FAILURE(answer = MessageBox(nullptr, "Overwrite?", "t", MB_YESNO | MB_DEFBUTTON2),
                                "the script expected message box with \"Delete?\"");
        EXPECT_EQ(answer, IDNO) << "an unexpected box gets its default button";
        // The text fits this time, but OK/Cancel has no Yes. The box falls back to its default,
        // the first button, hence IDOK. This also uses up the expectation, so the menu that
        // follows meets an empty script.
        EXPECT_NONFATAL_FAILURE(answer = MessageBox(nullptr, "Delete?", "t", MB_OKCANCEL),
                                "scripted answer IDYES is not a button");
        EXPECT_EQ(answer, IDOK);
        EXPECT_NONFATAL_FAILURE(vt::win32::ChooseFromMenu({{1, "One"}}), "unexpected menu \"One\"");
    }
    // Leftover expectations are reported when the script is destroyed, so its whole lifetime has
    // to lie inside the checked statement.
    EXPECT_NONFATAL_FAILURE(
        {
            UiScript ui;
            ui.messageBox("Never shown", IDOK);
        },
        "message box with \"Never shown\" -> IDOK was never used");
}

// Runs the save dialog through its rules for extension, folder and replacement, then an open
// dialog that insists on an existing file.
TEST(UiScript, FileDialogsAddTheDefaultExtensionAndAskBeforeReplacing)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("old.qrvexp"), "x"));
    vt::win32::FileDialogRequest save;
    save.save = true;
    save.title = "Export Project to File";
    save.filter = "Project Export File (*.qrvexp)|*.qrvexp||";
    save.defaultExt = "qrvexp";
    save.flags = OFN_OVERWRITEPROMPT;

    struct Case {
        const char* id;
        std::vector<std::string> answers; // dialog answers in order ("" cancels)
        int replace;                      // answer to the replace question (0: none asked)
        bool ok;
        std::string path;
    };
    // Take the last row: "old" becomes old.qrvexp, which exists, so the question comes up. IDNO
    // brings the dialog back, and its second answer "other" gives other.qrvexp. A name that has an
    // extension, such as new.txt, gets no second one.
    const Case cases[] = {
        {"extension added", {dir.windows("new")}, 0, true, dir.windows("new.qrvexp")},
        {"extension kept", {dir.windows("new.txt")}, 0, true, dir.windows("new.txt")},
        {"POSIX answer in Windows form", {dir.file("p")}, 0, true, dir.windows("p.qrvexp")},
        {"relative to the folder", {"rel"}, 0, true, dir.windows("rel.qrvexp")},
        {"cancelled", {""}, 0, false, "untouched"},
        {"existing file replaced", {dir.windows("old")}, IDYES, true, dir.windows("old.qrvexp")},
        {"existing file kept, asked again", {dir.windows("old"), dir.windows("other")}, IDNO, true,
         dir.windows("other.qrvexp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UiScript ui;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            if (c.answers[i].empty())
                ui.cancelFileDialog("Export Project");
            else
                ui.fileDialog("Export Project", c.answers[i]);
            // The replace question comes between the first and the second dialog, so it has to be
            // queued right after the first answer; the script is followed in order.
            if (i == 0 && c.replace)
                ui.messageBox("old.qrvexp already exists.", c.replace);
        }
        vt::win32::FileDialogRequest r = save;
        r.initialFolder = dir.path(); // POSIX or Windows form alike
        // The marker shows that a cancelled dialog leaves the caller's path as it was.
        std::string path = "untouched";
        EXPECT_EQ(vt::win32::FileDialog(r, path), c.ok);
        EXPECT_EQ(path, c.path);
    }

    // An open dialog with a file that must exist says so and asks again.
    UiScript ui;
    // The first answer is in Windows form, but the message is expected to name the file in POSIX
    // form. The second answer differs in case from old.qrvexp on disk and is still found; the path
    // returned keeps the spelling of the answer.
    ui.fileDialog("Open", dir.windows("missing.mdb"))
        .messageBox(dir.file("missing.mdb") + "\nFile not found.", IDOK)
        .fileDialog("Open", dir.windows("OLD.QRVEXP"));
    vt::win32::FileDialogRequest open;
    open.filter = "QRV Keynote Database (*.mdb)|*.mdb||";
    open.initialFile = "*.MDB";
    open.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    std::string path;
    EXPECT_TRUE(vt::win32::FileDialog(open, path));
    EXPECT_EQ(path, dir.windows("OLD.QRVEXP"));
    EXPECT_NE(ui.calls()[0].detail.find("file=\"*.MDB\""), std::string::npos) << ui.calls()[0].detail;

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Description and pattern alternate between the bars, and the closing double bar ends the list
    // without adding an empty pair.
    EXPECT_EQ(vt::win32::ParseFileFilter("Drawings (*.dwg)|*.dwg|All files (*.*)|*.*||"),
              (Pairs{{"Drawings (*.dwg)", "*.dwg"}, {"All files (*.*)", "*.*"}}));
}

// Builds a menu with a separator, a checked item, a greyed item and a pop-up, then lets the script
// choose from it by text, by id, through the pop-up, or not at all.
TEST(UiScript, PopupMenusAnswerTheChosenCommandOrNone)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 2000, "&Dim Leader");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 2001, "&MText");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 2004, "MText &Hexagon");
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 3000, "&Circle");
    // From here on the pop-up belongs to menu and is destroyed with it, so sub gets no DestroyMenu
    // of its own.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Shapes");
    // CheckMenuItem returns the state before the change, so a first check gives MF_UNCHECKED; an
    // id that is not in the menu gives -1.
    EXPECT_EQ(CheckMenuItem(menu, 2001, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 9999, MF_CHECKED), static_cast<DWORD>(-1));
    // The separator and the pop-up count as one item each, and Circle inside the pop-up does not
    // count: three commands, a separator and a pop-up make five.
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    // TPM_RETURNCMD makes TrackPopupMenu return the id of the chosen command, with 0 for none;
    // without it the result would only tell success from failure.
    const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;

    struct Case {
        const char* id;
        std::function<void(UiScript&)> script;
        BOOL want;
    };
    const Case cases[] = {
        {"by text without accelerators", [](UiScript& s) { s.menuChoice("Dim Leader"); }, 2000},
        {"by id", [](UiScript& s) { s.menuChoiceId(2001); }, 2001},
        {"from a pop-up", [](UiScript& s) { s.menuChoice("Shapes > Circle"); }, 3000},
        {"dismissed", [](UiScript& s) { s.menuNone(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UiScript ui;
        c.script(ui);
        EXPECT_EQ(TrackPopupMenu(menu, flags, 0, 0, 0, nullptr, nullptr), c.want);
        // In the recorded text a bar parts the items, a dash is a separator, [x] marks a checked
        // item, parentheses a greyed one, and ">" leads into a pop-up. Accelerator marks are kept
        // here although the script's choice is written without them.
        EXPECT_EQ(ui.calls()[0].text, "&Dim Leader|-|&MText[x]|(MText &Hexagon)|&Shapes > &Circle");
    }

    UiScript ui;
    ui.menuChoice("MText Hexagon");
    // Starts at a value no menu answer has, so the 0 checked below must come from the call.
    BOOL got = -1;
    EXPECT_NONFATAL_FAILURE(got = TrackPopupMenu(menu, flags, 0, 0, 0, nullptr, nullptr), "no item the script can choose");
    EXPECT_EQ(got, 0) << "a greyed item cannot be chosen";
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(sub), -1) << "pop-ups go with their menu";
}

// Builds top > Sub > Inner and then tries to close the chain into a ring. A ring would leave a
// search by command, or the destruction of the menu, without an end.
TEST(Menus, APopupAppendedInsideItselfIsRefusedAndLookupsStillEnd)
{
    HMENU top = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(inner, MF_STRING, 4000, "Deep"));
    ASSERT_TRUE(AppendMenu(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Inner"));
    ASSERT_TRUE(AppendMenu(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));

    struct Case {
        const char* id;
        HMENU into;
        HMENU popup;
    };
    // Each row appends a pop-up to a menu that is the pop-up itself or lies inside it. The third
    // needs a check deeper than one level: inner hangs under sub, which hangs under top.
    const Case loops[] = {
        {"itself", top, top},
        {"its own pop-up", sub, top},
        {"a pop-up two levels down", inner, top},
        {"a pop-up into its own sub-menu", inner, sub},
    };
    for (const Case& c : loops) {
        SCOPED_TRACE(c.id);
        const int before = GetMenuItemCount(c.into);
        // Cleared for each row, so that the error code checked below cannot be left from the row
        // before.
        SetLastError(0);
        EXPECT_FALSE(AppendMenu(c.into, MF_POPUP, reinterpret_cast<UINT_PTR>(c.popup), "Loop"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(GetMenuItemCount(c.into), before) << "nothing was appended";
    }
    // A lookup by command walks every pop-up: it ends, finding the item or not.
    EXPECT_EQ(GetMenuState(top, 4000, MF_BYCOMMAND), static_cast<UINT>(MF_STRING));
    EXPECT_EQ(GetMenuState(top, 4999, MF_BYCOMMAND), static_cast<UINT>(-1));

    HMENU outer = CreatePopupMenu();
    EXPECT_TRUE(AppendMenu(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(top), "Top"))
        << "a pop-up that does not hold the menu may be appended";
    EXPECT_EQ(GetMenuState(outer, 4000, MF_BYCOMMAND), static_cast<UINT>(MF_STRING));
    // Destroying outer takes top, sub and inner with it, so none of them is destroyed separately.
    EXPECT_TRUE(DestroyMenu(outer));
}

// Loads a menu from resource text and reads it back by command and by position, then checks which
// error each failing load reports.
TEST(UiScript, MenusLoadedFromTheResourceScriptKeepTheirPopupsIdsAndStates)
{
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFromText(R"(#define IDR_TRAY 101
IDR_TRAY MENU
BEGIN
    POPUP "Tray"
    BEGIN
        MENUITEM "&Open", 1001
        MENUITEM SEPARATOR
        MENUITEM "&Update", 1002, GRAYED
        MENUITEM "E&xit", 1003, CHECKED
    END
END
)",
                                                             "tray.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    HMENU bar = LoadMenu(module, MAKEINTRESOURCE(101));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1)) << "a pop-up has no command id";
    HMENU tray = GetSubMenu(bar, 0);
    ASSERT_NE(tray, nullptr);
    // The first entry, "&Open", is a plain command, so it has no sub-menu to return.
    EXPECT_EQ(GetSubMenu(tray, 0), nullptr);
    EXPECT_EQ(GetMenuItemCount(tray), 4);
    EXPECT_EQ(GetMenuItemID(tray, 0), 1001u);
    EXPECT_EQ(GetMenuItemID(tray, 1), 0u) << "separator";
    EXPECT_EQ(GetMenuItemID(tray, 9), static_cast<UINT>(-1));
    // Four bytes hold three characters and the terminator: "E&xit" is cut to "E&x", and the
    // returned 3 leaves the terminator out.
    char text[4];
    EXPECT_EQ(GetMenuString(tray, 1003, text, sizeof text, MF_BYCOMMAND), 3) << "cut to the buffer";
    EXPECT_STREQ(text, "E&x");
    EXPECT_EQ(GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION), 3);
    EXPECT_EQ(GetMenuString(tray, 4711, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_EQ(GetMenuState(tray, 1002, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_POPUP, static_cast<UINT>(MF_POPUP));
    EXPECT_EQ(GetMenuState(tray, 4711, MF_BYCOMMAND), static_cast<UINT>(-1));
    // The old state is returned, here MF_GRAYED. The change matters further down as well: a greyed
    // item cannot be chosen, so the script's "Update" depends on it.
    EXPECT_EQ(EnableMenuItem(tray, 1002, MF_ENABLED), static_cast<BOOL>(MF_GRAYED)) << "a loaded menu changes like a built one";

    UiScript ui;
    ui.menuChoice("Update");
    EXPECT_EQ(TrackPopupMenu(tray, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 1002);
    EXPECT_EQ(ui.calls()[0].text, "&Open|-|&Update|E&xit[x]");

    HMENU byName = LoadMenu(module, "IDR_TRAY");
    EXPECT_NE(byName, nullptr) << "by the symbol the script defines";
    EXPECT_NE(byName, bar) << "each load is a menu of its own";
    EXPECT_TRUE(DestroyMenu(byName));
    EXPECT_TRUE(DestroyMenu(bar));
    // tray came from GetSubMenu and belongs to bar, so its handle ended with bar and must not be
    // used as a menu any more.
    EXPECT_EQ(GetMenuItemCount(tray), -1) << "pop-ups go with their menu";

    SetLastError(0);
    EXPECT_EQ(LoadMenu(module, MAKEINTRESOURCE(102)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadMenu(module, "IDR_NOWHERE"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    FreeResourceModule(module);
    // Once the module is freed, the handle itself is at fault, which gives a different error from
    // a menu missing in a loaded module.
    EXPECT_EQ(LoadMenu(module, MAKEINTRESOURCE(101)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The cursor is nested by count: outer makes it 1, Begin 2, End 1 again, and the end of the block
// 0. Only the steps from 0 to 1 and back are recorded, so two nested waits leave one "on" and one
// "off".
TEST(UiScript, TheWaitCursorIsCountedAndRecorded)
{
    UiScript ui;
    {
        vt::win32::WaitCursor outer;
        vt::win32::BeginWaitCursor();
        EXPECT_TRUE(vt::win32::WaitCursorShown());
        vt::win32::EndWaitCursor();
        EXPECT_TRUE(vt::win32::WaitCursorShown());
    }
    EXPECT_FALSE(vt::win32::WaitCursorShown());
    vt::win32::EndWaitCursor(); // one too many does nothing
    EXPECT_EQ(ui.transcript(), (std::vector<std::string>{"wait cursor: on -> ", "wait cursor: off -> "}));
}

// Checks what reaches the script from ShellExecute and LaunchProcess, and how its error codes come
// back in the form each call uses.
TEST(UiScript, ShellOpenAndLaunchGoToTheScriptWithMappedPaths)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("log.txt"), "x"));
    UiScript ui;
    // The three shell opens serve the first three rows below, in order. The launch is matched by
    // its arguments joined with blanks, so "a b" shows no quotes; it reports success and exit code
    // 3.
    ui.shellOpen("https://example.invalid/help")
        .shellOpen(dir.file("log.txt"))
        .shellOpen(dir.file("log.txt"), ERROR_FILE_NOT_FOUND)
        .launch("setup --quiet a b", ERROR_SUCCESS, 3);

    struct Case {
        const char* id;
        LPCSTR verb;
        std::string file;
        intptr_t want;
    };
    // ShellExecute tells success by a value above 32, here 33, and failure by a small SE_ERR code.
    // The last three rows must be settled before the script is asked, since by then only the
    // launch is left in it.
    const Case cases[] = {
        {"URL", "open", "https://example.invalid/help", 33},
        {"file in Windows form", nullptr, dir.windows("LOG.TXT"), 33},
        {"the handler fails", "open", dir.windows("log.txt"), SE_ERR_FNF},
        {"missing file, nothing started", "open", dir.windows("none.txt"), SE_ERR_FNF},
        {"another verb", "print", dir.windows("log.txt"), SE_ERR_NOASSOC},
        {"no file", "open", "", SE_ERR_FNF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, c.verb, c.file.c_str(), nullptr, nullptr, SW_SHOW)),
                  c.want);
    }
    SHELLEXECUTEINFO info;
    info.lpFile = "Z:\\no\\such\\file";
    // Unlike ShellExecute, the Ex form returns only true or false and leaves the reason in
    // GetLastError.
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    DWORD exitCode = 0;
    EXPECT_EQ(vt::win32::LaunchProcess({{"setup", "--quiet", "a b"}, "", true}, &exitCode), ERROR_SUCCESS);
    EXPECT_EQ(exitCode, 3u);
    // An empty argument vector names no program to start, so the call ends with an error code.
    EXPECT_EQ(vt::win32::LaunchProcess({{}, "", false}), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Feeds the terminal backend from string streams and covers each kind of question, both with a
// terminal and without one.
TEST(TerminalUi, AnswersAreReadFromTheTerminalOrDefaultWhenThereIsNone)
{
    struct Case {
        const char* id;
        bool interactive;
        const char* input;
        UINT type;
        int want;
    };
    // An answer may be a letter, a word or the number of a button: 3 on Yes/No/Cancel is Cancel.
    // "maybe" fits nothing and the next line is read, while an empty line or the end of input
    // takes the default.
    const Case cases[] = {
        {"y is yes", true, "y\n", MB_YESNO, IDYES},
        {"word, any case", true, "No\n", MB_YESNOCANCEL, IDNO},
        {"number", true, "3\n", MB_YESNOCANCEL, IDCANCEL},
        {"empty line takes the default", true, "\n", MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"nonsense asks again", true, "maybe\nc\n", MB_OKCANCEL, IDCANCEL},
        {"end of input takes the default", true, "", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"not a terminal takes the default", false, "y\n", MB_YESNO | MB_DEFBUTTON2, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::istringstream in(c.input);
        std::ostringstream out;
        vt::win32::TerminalUiBackend term(in, out, c.interactive);
        EXPECT_EQ(term.messageBox({"Save changes?", "Vellumtide", c.type}), c.want);
        EXPECT_NE(out.str().find("Save changes?"), std::string::npos);
    }

    // The second entry is a separator and "Two" is set so that it cannot be chosen, which leaves
    // One and Three as the numbered choices.
    std::vector<vt::win32::MenuItem> items = {{1, "&One"}, {0, "", false, false, true}, {2, "Two", true, true}, {3, "T&hree"}};
    struct MenuCase {
        const char* id;
        bool interactive;
        const char* input;
        UINT want;
    };
    // Numbers count only what can be chosen, so 2 means Three and returns id 3. After "9" and
    // "Two" the question is asked again; with "9" alone the input then ends, and the result is 0
    // for no choice.
    const MenuCase menuCases[] = {
        {"first", true, "1\n", 1},
        {"numbers skip what cannot be chosen", true, "2\n", 3},
        {"out of range", true, "9\n", 0},
        {"no item's number, then one", true, "9\nTwo\n2\n", 3},
        {"empty", true, "\n", 0},
        {"not a terminal", false, "1\n", 0},
    };
    for (const MenuCase& c : menuCases) {
        SCOPED_TRACE(c.id);
        std::istringstream in(c.input);
        std::ostringstream out;
        vt::win32::TerminalUiBackend term(in, out, c.interactive);
        EXPECT_EQ(term.popupMenu(items), c.want);
    }

    std::istringstream in("Z:\\tmp\\a.dwg\n");
    std::ostringstream out;
    vt::win32::TerminalUiBackend term(in, out, true);
    std::string path;
    vt::win32::FileDialogRequest r;
    r.title = "Open";
    r.filter = "Drawings (*.dwg)|*.dwg||";
    EXPECT_TRUE(term.fileDialog(r, path));
    EXPECT_EQ(path, "Z:\\tmp\\a.dwg");
    EXPECT_NE(out.str().find("Drawings (*.dwg)"), std::string::npos);
    // Shares the streams with term but counts as having no terminal, so its file dialog ends as
    // cancelled.
    vt::win32::TerminalUiBackend quiet(in, out, false);
    EXPECT_FALSE(quiet.fileDialog({}, path));

    // A modal dialog nobody can answer is cancelled, and named; with a terminal its loop runs.
    vt::win32::ModalDialogRequest dialog;
    dialog.caption = "User Information";
    std::ostringstream said;
    vt::win32::TerminalUiBackend unattended(in, said, false);
    EXPECT_EQ(unattended.modalDialog(dialog), vt::win32::ModalDialogAnswer::Refused);
    EXPECT_NE(said.str().find("[User Information]"), std::string::npos) << said.str();
    EXPECT_EQ(term.modalDialog(dialog), vt::win32::ModalDialogAnswer::RunLoop);
}

// A program's own reader may cancel the wait for an answer (the program must end, or Ctrl-C):
// each question then ends as cancelled, a message box with the answer that leaves things as
// they are, whatever its default; a reader's line is an answer as a line of `in` would be.
TEST(TerminalUi, AQuestionWhoseWaitIsCancelledEndsAsCancelled)
{
    struct Case {
        const char* id;
        UINT type;
        int want;
    };
    // The answer goes by the buttons present: Cancel if there is one, otherwise No, then Abort,
    // and OK when nothing else is offered. The default plays no part: MB_DEFBUTTON3 would mean
    // Ignore, yet Abort is returned.
    const Case cases[] = {
        {"cancel where there is one", MB_YESNOCANCEL, IDCANCEL},
        {"no, not the default yes", MB_YESNO, IDNO},
        {"abort, not the default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDABORT},
        {"cancel, not the default retry", MB_RETRYCANCEL, IDCANCEL},
        {"ok when it is the only one", MB_OK, IDOK},
    };
    std::istringstream in("y\n1\nZ:\\tmp\\a.dwg\n"); // never read: the reader answers instead
    // Counts the calls of the reader. Five boxes, one file dialog and one menu must make 7; a
    // question that asked again after being cancelled would push it higher.
    int waits = 0;
    const auto cancels = [&waits](std::string&) {
        ++waits;
        return vt::win32::TerminalRead::Cancelled;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::ostringstream out;
        vt::win32::TerminalUiBackend term(in, out, true);
        term.setLineReader(cancels);
        EXPECT_EQ(term.messageBox({"Post the doors?", "Vellumtide", c.type}), c.want);
    }
    std::ostringstream out;
    vt::win32::TerminalUiBackend term(in, out, true);
    term.setLineReader(cancels);
    std::string path;
    EXPECT_FALSE(term.fileDialog({}, path));
    EXPECT_EQ(term.popupMenu({{1, "&One"}}), 0u);
    EXPECT_EQ(waits, static_cast<int>(std::size(cases)) + 2) << "each question waited once";
    EXPECT_EQ(in.tellg(), 0) << "the reader replaces the stream";

    // The blanks and the carriage return around "n" must be trimmed before the answer is matched,
    // or this box would not end with No.
    term.setLineReader([](std::string& line) {
        line = " n \r";
        return vt::win32::TerminalRead::Line;
    });
    EXPECT_EQ(term.messageBox({"Post the doors?", "Vellumtide", MB_YESNO}), IDNO);
}

// Starts real programs and checks that arguments arrive unchanged, that a failed start differs
// from a failing program, and that the target of a shell open stays one argument.
TEST(TerminalUi, ProgramsStartFromAnArgumentVectorWithoutAShell)
{
    vt::testing::TempDir dir;
    // A shell would split this at the blanks and the semicolon, run both substitutions and create
    // "pwned". Passed as one argument, it makes touch create a single file with exactly this name.
    const std::string odd = "a b;touch pwned $(id) `id` *";
    struct Case {
        const char* id;
        std::vector<std::string> argv;
        DWORD result;
        DWORD exitCode;
        std::string folder = "";
    };
    // "false" starts properly, so the result is success and the 1 appears only as exit code. Where
    // nothing could be started, the preset 99 must survive.
    const Case cases[] = {
        {"arguments passed as they are", {"touch", odd}, ERROR_SUCCESS, 0},
        {"exit status", {"false"}, ERROR_SUCCESS, 1},
        {"missing program", {"vt-no-such-program"}, ERROR_FILE_NOT_FOUND, 99},
        {"missing folder", {"true"}, ERROR_PATH_NOT_FOUND, 99, "/no/such/folder"},
        {"folder is a file", {"true"}, ERROR_DIRECTORY, 99, "/dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DWORD exitCode = 99;
        // Rows without a folder run in the temporary one, which is why the file touch creates is
        // looked for there.
        EXPECT_EQ(vt::win32::SpawnProcess(c.argv, c.folder.empty() ? dir.path() : c.folder, true, &exitCode), c.result);
        EXPECT_EQ(exitCode, c.exitCode);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file(odd)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));

    // Shell open hands the target to the opener as its one argument.
    std::istringstream in;
    std::ostringstream out;
    // With touch as the opener, opening a target creates it, so the file's existence proves that
    // the opener ran with the right path.
    vt::win32::TerminalUiBackend term(in, out, false, "touch");
    const std::string target = dir.file("opened -x.txt");
    EXPECT_EQ(term.shellOpen({"open", target, "", ""}), ERROR_SUCCESS);
    // The opener may still be at work when shellOpen returns, so the file is polled for until a
    // deadline instead of being checked once.
    for (const auto until = vt::testing::GuardDeadline(); !std::filesystem::exists(target) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(target));
}

namespace {

struct OuterDialog {
    int value = 0;
};
struct InnerDialog {
    bool done = false;
};

// What a modal dialog does once its OnInitDialog ran: offers itself to the backend.
template <class D> vt::win32::ModalDialogAnswer OfferDialog(UINT id, const char* caption, D& dialog)
{
    vt::win32::ModalDialogRequest r;
    r.templateId = id;
    r.caption = caption;
    r.dialog = &dialog;
    r.type = &typeid(D);
    return vt::win32::CurrentUiBackend().modalDialog(r);
}

} // namespace

// The outer expectation is used up before its callback runs, so the dialog and the box opened
// inside the callback meet the next two in line. The transcript lists the outer dialog first
// although it finishes last.
TEST(UiScript, ModalDialogsGetTheirScriptsInOrderAlsoWhenNested)
{
    InnerDialog inner;
    UiScript script;
    script
        .dialogAs<OuterDialog>(509, "Preferences",
                               [&](OuterDialog& d) {
                                   d.value = 7;
                                   // the outer dialog's button opens a nested dialog and a message box
                                   EXPECT_EQ(OfferDialog(510, "Division Tree", inner),
                                             vt::win32::ModalDialogAnswer::Scripted);
                                   AfxMessageBox("Saved", MB_OK);
                               })
        .dialogAs<InnerDialog>(510, "Division", [](InnerDialog& d) { d.done = true; })
        .messageBox("Saved", IDOK);
    OuterDialog outer;
    EXPECT_EQ(OfferDialog(509, "Preferences", outer), vt::win32::ModalDialogAnswer::Scripted);
    EXPECT_EQ(outer.value, 7);
    EXPECT_TRUE(inner.done);
    EXPECT_EQ(script.transcript(), (std::vector<std::string>{"dialog: Preferences -> scripted",
                                                             "dialog: Division Tree -> scripted",
                                                             "message box: Saved -> IDOK"}));
}

TEST(UiScript, AnUnexpectedDialogFailsAndIsRefused)
{
    struct Case {
        const char* id;
        std::function<void(UiScript&)> fill;
        const char* failure;
    };
    const Case cases[] = {
        {"no dialog expected", [](UiScript&) {}, "unexpected dialog"},
        {"another template", [](UiScript& s) { s.dialog(600, "", nullptr); }, "the script expected dialog 600"},
        {"another caption", [](UiScript& s) { s.dialog(509, "Help", nullptr); }, "the script expected dialog 509"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        OuterDialog d;
        // Set to the opposite of what is expected, so Refused can only come from the call.
        vt::win32::ModalDialogAnswer answer = vt::win32::ModalDialogAnswer::Scripted;
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            // The script must end while the reporter still collects: in the last two rows its
            // unused expectation adds a further failure. That is why at least one failure is asked
            // for and the first message is the one examined.
            UiScript script;
            c.fill(script);
            answer = OfferDialog(509, "Preferences", d);
        }
        ASSERT_GE(failures.size(), 1);
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(c.failure), std::string::npos)
            << failures.GetTestPartResult(0).message();
        EXPECT_EQ(answer, vt::win32::ModalDialogAnswer::Refused);
    }
}

TEST(UiScript, ADialogOfAnotherClassFailsTheTest)
{
    UiScript script;
    // The template id fits but the class does not. The callback must not run, because it would be
    // handed an OuterDialog as an InnerDialog.
    script.dialogAs<InnerDialog>(509, "", [](InnerDialog&) { FAIL() << "must not run"; });
    OuterDialog d;
    EXPECT_NONFATAL_FAILURE(OfferDialog(509, "Preferences", d), "the script expected a");
}
