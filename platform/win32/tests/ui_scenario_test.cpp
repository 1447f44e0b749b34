// ui_scenario_test.cpp: the unattended backend: scenario rules as read from text, and every
// kind of prompt answered through the user-interface layer with the line it reports.
#include "platform/win32/ui_scenario.h"

#include "platform/win32/ctl_button.h"
#include "platform/win32/ctl_combobox.h"
#include "platform/win32/ctl_listbox.h"
#include "platform/win32/dialog.h"
#include "platform/win32/dropchannel.h"
#include "platform/win32/error.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace vt::win32;

namespace {

// A scenario backend installed for the scope of a test; the test main's backend after it.
class Scenario {
public:
    // Parses the text and puts a backend with these rules in force. A parse fault is recorded with
    // EXPECT, since an ASSERT cannot leave a constructor; the test then fails but goes on with the
    // rules it has.
    explicit Scenario(const std::string& text)
    {
        std::vector<ScenarioRule> rules;
        std::string error;
        EXPECT_TRUE(ParseScenario(text, rules, error)) << error;
        m_backend = std::make_unique<ScenarioUiBackend>(std::move(rules), m_report);
        SetUiBackend(m_backend.get());
    }
    // Puts the earlier backend back before the members are destroyed, so the layer does not keep a
    // pointer to a backend that is gone. Nested scenarios therefore have to end in the reverse
    // order of their start.
    ~Scenario() { SetUiBackend(&m_saved); }
    std::string report() const { return m_report.str(); }

private:
    // Initialised before the constructor's body runs, so it holds the backend that was in force
    // before SetUiBackend replaced it.
    UiBackend& m_saved = CurrentUiBackend();
    std::ostringstream m_report;
    // Declared after m_report and so destroyed before it, because the backend writes its lines
    // into that stream.
    std::unique_ptr<ScenarioUiBackend> m_backend;
};

TEST(ScenarioParse, ReadsRulesAndNamesTheLineOfAFault)
{
    std::vector<ScenarioRule> rules;
    std::string error;
    // The first rule carries several allowances at once: leading blanks, a capital letter, a run
    // of blanks inside the kind, escaped quotes and a CR at the end of the line. The kind comes
    // out in lower case with single blanks.
    ASSERT_TRUE(ParseScenario("# comment\n\n  Message   Box \"Save \\\"x\\\"?\" -> IDNO\r\n"
                              "file dialog \"Open\" -> /tmp/a b.dwg\n"
                              "menu \"Copy\" -> choose\n",
                              rules, error))
        << error;
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].kind, "message box");
    EXPECT_EQ(rules[0].text, "Save \"x\"?");
    EXPECT_EQ(rules[0].answer, "IDNO");
    EXPECT_EQ(rules[0].line, 3);
    // An answer runs to the end of the line without quotes, so a path may contain blanks.
    EXPECT_EQ(rules[1].answer, "/tmp/a b.dwg");

    // The second row starts with two empty lines to show that the line named in the message is
    // counted from the start of the text. The answers are checked against their own kind of
    // prompt: IDYES suits a message box but not a dialog. For controls the id must be a number
    // other than 0, followed by an equals sign.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"message box Save -> IDOK", "line 1: the prompt text must be in double quotes"},
        {"\n\nwindow \"x\" -> IDOK", "line 3: unknown kind \"window\""},
        {"menu \"x -> choose", "line 1: the prompt text has no closing quote"},
        {"menu \"x\" choose", "line 1: \"->\" must follow the prompt text"},
        {"message box \"x\" -> YES", "line 1: \"YES\" is no answer to a message box"},
        {"dialog \"x\" -> IDYES", "line 1: \"IDYES\" is no answer to a dialog"},
        {"file dialog \"x\" ->", "line 1: \"\" is no answer to a file dialog"},
        {"launch \"x\" -> yes", "line 1: \"yes\" is no answer to a launch"},
        {"control \"x\" -> name = a", "line 1: \"name = a\" is no answer to a control"},
        {"control \"x\" -> 0 = a", "line 1: \"0 = a\" is no answer to a control"},
        {"control \"x\" -> 5012 a", "line 1: \"5012 a\" is no answer to a control"},
        {"drop \"x\" -> 12", "line 1: \"12\" is no answer to a drop"},
        {"drop \"x\" -> host 1;2", "line 1: \"host 1;2\" is no answer to a drop"},
        {"drop \"x\" -> host 1,2 3", "line 1: \"host 1,2 3\" is no answer to a drop"},
        {"picture \"x\" -> shot.bmp", "line 1: \"shot.bmp\" is no answer to a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with one rule in it, so the size check below shows that a failed parse neither
        // clears nor extends the caller's list.
        std::vector<ScenarioRule> kept(1);
        EXPECT_FALSE(ParseScenario(c.text, kept, error));
        // A search limited to position 0 is a test for how the message begins; the parser may add
        // more text after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(kept.size(), 1u) << "nothing kept on a fault";
    }
}

TEST(ScenarioParse, AFileThatCannotBeReadSaysWhy)
{
    vt::testing::TempDir dir;
    std::vector<ScenarioRule> rules;
    std::string error;
    EXPECT_FALSE(LoadScenarioFile(dir.file("none.scenario"), rules, error));
    const std::string none = dir.file("none.scenario"), bad = dir.file("bad.scenario");
    // Here the fault lies with the file itself, so the message has the system's reason and no line
    // number.
    EXPECT_EQ(error, "Cannot read the scenario " + none + ": No such file or directory");
    ASSERT_TRUE(vt::testing::WriteFileBytes(bad, "menu x\n"));
    EXPECT_FALSE(LoadScenarioFile(bad, rules, error));
    // A fault in the text is reported with the path and the line, so that it can be found when the
    // rules come from a file.
    EXPECT_EQ(error.rfind("The scenario " + bad + ", line 1:", 0), 0u) << error;
}

TEST(ScenarioUi, MessageBoxesTakeTheFirstMatchingRuleOrTheirDefault)
{
    // The order of the rules decides, not how closely they match. "Delete" comes first and also
    // fits "Delete the sheet?", so that box gets IDYES and the more exact second rule is not
    // reached.
    Scenario s("message box \"Delete\" -> IDYES\n"
               "message box \"Delete the sheet\" -> IDNO\n"
               "message box \"Retry\" -> IDRETRY\n");
    // The second row has Cancel as its default button, yet the rule's IDYES wins. The third has no
    // rule, and its second button, No, is the default. In the fourth a rule matches, but an OK and
    // Cancel box has no Retry button, so the default is taken and the report says why. A line
    // break in the prompt appears as " / ", which keeps each report to one line.
    struct Case {
        const char* text;
        UINT type;
        int want;
        const char* line;
    } cases[] = {
        {"Delete the sheet?", MB_YESNO, IDYES, "message box \"Delete the sheet?\" -> IDYES\n"},
        {"Delete the sheet?\nIt has pages.", MB_YESNOCANCEL | MB_DEFBUTTON3, IDYES,
         "message box \"Delete the sheet? / It has pages.\" -> IDYES\n"},
        {"Save changes?", MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO,
         "message box \"Save changes?\" -> IDNO (not in the scenario: the default)\n"},
        {"Retry the upload?", MB_OKCANCEL, IDOK,
         "message box \"Retry the upload?\" -> IDOK (the scenario's IDRETRY is not offered: the default)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The report grows over the whole scenario, so its length before the call is kept to cut
        // out the line of this row alone.
        std::string before = s.report();
        EXPECT_EQ(MessageBox(nullptr, c.text, "Vellumtide", c.type), c.want);
        EXPECT_EQ(s.report().substr(before.size()), std::string("scenario: ") + c.line);
    }
}

TEST(ScenarioUi, FileDialogsGetTheOfferedNameAPathOrACancel)
{
    vt::testing::TempDir dir;
    char cwd[4096];
    // The answer out/list is relative, and the path expected for it is built on the directory the
    // test runs in.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    Scenario s("file dialog \"Open project\" -> offered\n"
               "file dialog \"Export\" -> out/list\n"
               "file dialog \"Import\" -> " + dir.file("in.csv") + "\n"
               "file dialog \"Save\" -> cancel\n");
    // The default extension is added when the name has none: Projects becomes Projects.qrvprj and
    // out/list becomes list.qrvprj, while in.csv stays as it is. "Open project" appears twice,
    // because the same rule gives a path when the dialog offers a name and a cancel when it offers
    // none. "Print" has no rule and is cancelled by default.
    struct Case {
        const char* title;
        const char* offered;
        bool ok;
        std::string path;
    } cases[] = {
        {"Open project", "C:\\Vellumtide\\Projects", true, "C:\\Vellumtide\\Projects.qrvprj"},
        {"Export sheet", "", true, PosixToWindowsPath(std::string(cwd) + "/out/list") + ".qrvprj"},
        {"Import", "", true, PosixToWindowsPath(dir.file("in.csv"))},
        {"Save As", "x.qrvprj", false, "untouched"},
        {"Open project", "", false, "untouched"},
        {"Print", "C:\\a.txt", false, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FileDialogRequest r;
        r.title = c.title;
        r.initialFile = c.offered;
        r.defaultExt = "qrvprj";
        // Filled in beforehand, so a cancelled dialog shows that it leaves the caller's path
        // alone.
        std::string path = "untouched";
        EXPECT_EQ(FileDialog(r, path), c.ok);
        EXPECT_EQ(path, c.path);
    }
    EXPECT_NE(s.report().find("scenario: file dialog \"Print\" -> cancel (not in the scenario: the default)\n"),
              std::string::npos)
        << s.report();
    EXPECT_NE(s.report().find("scenario: file dialog \"Open project\" -> cancel (the dialog offers no name)\n"),
              std::string::npos)
        << s.report();
}

TEST(ScenarioUi, MenusLaunchesAndShellOpens)
{
    Scenario s("menu \"Paste\" -> choose\nmenu \"Cut\" -> choose\n"
               "launch \"never-run\" -> skip\n");
    // The prompt of a menu is made from its item texts joined by a bar. The report below shows
    // what is dropped: the ampersand, the shortcut after the tab and the separator. Cut is greyed,
    // so Paste, with id 2, is the one that can be chosen.
    std::vector<MenuItem> items{{1, "&Cut", false, true, false}, {0, "", false, false, true}, {2, "&Paste\tCtrl+V"}};
    EXPECT_EQ(ChooseFromMenu(items), 2u) << "a greyed item is never chosen";
    // Ids of real items are not 0, so 0 can mean that nothing was chosen.
    EXPECT_EQ(ChooseFromMenu({{3, "Delete"}}), 0u);
    LaunchRequest launch;
    launch.argv = {"/nonexistent/never-run", "--now"};
    // A skipped launch returns an error code as a refused start would, so the caller takes its
    // usual path for failures and no process is made.
    EXPECT_EQ(LaunchProcess(launch), static_cast<DWORD>(ERROR_CANCELLED));
    // ShellExecute reports failure by a value of 32 or less, in the form of a handle that has to
    // be cast back to a number.
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", "https://example.test/", nullptr, nullptr, SW_SHOW)),
              32);
    EXPECT_EQ(s.report(), "scenario: menu \"Cut|Paste\" -> Paste\n"
                          "scenario: menu \"Delete\" -> none (not in the scenario: the default)\n"
                          "scenario: launch \"/nonexistent/never-run --now\" -> not started\n"
                          "scenario: shell open \"https://example.test/\" -> not opened (not in the scenario: the default)\n");
}

TEST(ScenarioUi, DropsGoToTheProcessAndPointNamed)
{
    ASSERT_TRUE(StartDropChannel()) << "this process listens, as it would with a drop target";
    const std::string self = std::to_string(getpid());
    std::string program;
    // On Linux this file holds the process name as the kernel keeps it, cut to 15 characters.
    // Reading it here makes the name in the rule equal to the one that a search through the
    // processes can find.
    std::getline(std::ifstream("/proc/self/comm"), program);
    // The target is named once by process id and once by program name, and both must lead back to
    // this process. The second point has a negative y, as a point above or left of the main screen
    // would.
    Scenario s("drop \"QRVCLIPTEXT|A\" -> " + self + " 10,20\n" + "drop \"QRVCLIPTEXT|B\" -> " + program +
               " 30,-40\n" + "drop \"QRVCLIPTEXT|C\" -> none\n" + "drop \"QRVCLIPTEXT|D\" -> no-such-program 1,2\n");
    // C is told to go nowhere, D names a program that is not running, and E has no rule. All three
    // end without a target, though for different reasons.
    struct Case {
        const char* text;
        bool goes;
        POINT pt;
    } cases[] = {
        {"QRVCLIPTEXT|A|x", true, {10, 20}},   {"QRVCLIPTEXT|B|x", true, {30, -40}},
        {"QRVCLIPTEXT|C|x", false, {0, 0}},    {"QRVCLIPTEXT|D|x", false, {0, 0}},
        {"QRVCLIPTEXT|E|x", false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DropTargetRequest request;
        request.text = c.text;
        int pid = 0;
        POINT pt{};
        // Asks the backend directly for the target, so no drop is really sent and the test sees
        // just the process and the point chosen.
        EXPECT_EQ(CurrentUiBackend().dropTarget(request, pid, pt), c.goes);
        if (c.goes) {
            EXPECT_EQ(pid, getpid());
            EXPECT_EQ(pt.x, c.pt.x);
            EXPECT_EQ(pt.y, c.pt.y);
        }
    }
    // A missing process does not fail the run: the line keeps the rule's answer and adds the
    // reason why no target was used.
    EXPECT_NE(s.report().find("scenario: drop \"QRVCLIPTEXT|D|x\" -> no-such-program 1,2 (no such process: none)"),
              std::string::npos)
        << s.report();
}

// Ends the dialog with the id of the button pressed, and that id becomes the result of
// DialogBoxParam. A click and a cancel both arrive as WM_COMMAND with the id in the low word, so
// one test covers them.
INT_PTR CALLBACK EndOnCommand(HWND h, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(h, LOWORD(wp));
        return TRUE;
    }
    // True for WM_INITDIALOG lets the dialog manager set the first focus; false for the rest
    // leaves those messages to the default handling.
    return msg == WM_INITDIALOG;
}

TEST(ScenarioUi, ModalDialogsAreClickedOrCancelled)
{
    std::string error;
    HINSTANCE module = LoadResourceModuleFromText(R"(
200 DIALOGEX 0, 0, 100, 40
STYLE WS_POPUP | WS_CAPTION
CAPTION "Choose a sheet"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 4, 4, 40, 14
    PUSHBUTTON "Cancel", IDCANCEL, 50, 4, 40, 14
END
201 DIALOGEX 0, 0, 100, 40
STYLE WS_POPUP | WS_CAPTION
CAPTION "Unexpected"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 4, 4, 40, 14
END
)",
                                                  "scenario.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    {
        // The inner block ends the scenario before the module is freed.
        Scenario s("dialog \"Choose\" -> IDOK\n");
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(200), nullptr, EndOnCommand, 0), IDOK);
        // This dialog has no Cancel button, so the default answer must reach the procedure as a
        // command with IDCANCEL and not depend on a button to press.
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(201), nullptr, EndOnCommand, 0), IDCANCEL);
        EXPECT_EQ(s.report(), "scenario: dialog \"Choose a sheet\" -> IDOK\n"
                              "scenario: dialog \"Unexpected\" -> IDCANCEL (not in the scenario: the default)\n");
    }
    FreeResourceModule(module);
    // Both dialogs and their controls must be gone; a window left behind would also disturb the
    // tests that count windows later.
    EXPECT_EQ(WindowCount(), 0u);
}

// What the dialog's controls held when OK ended it, and which notices its procedure got.
struct Filled {
    std::string name, city, kind, notices;
    bool ticked = false;
};
// Global because the dialog procedure has no other link to the test. KeepOnOk appends to the
// notices, so a test has to reset it before each dialog.
Filled g_filled;

// Fills the two lists when the dialog starts, notes the choices it is told about, and copies the
// controls into g_filled on OK or Cancel. The copying comes before EndDialog, while the controls
// can still be asked.
INT_PTR CALLBACK KeepOnOk(HWND h, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        // The lists are filled here, before the rules for the controls are applied; otherwise a
        // rule naming "Retail" would find an empty list.
        for (const char* kind : {"Office", "Retail"})
            SendDlgItemMessage(h, 12, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        for (const char* city : {"Springfield", "Shelbyville"})
            SendDlgItemMessage(h, 13, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(city));
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    // These notices are sent to a dialog when the user picks an item, not when a program sets the
    // selection by message. Noting them shows that the rule went the user's way.
    if ((LOWORD(wp) == 12 && HIWORD(wp) == CBN_SELENDOK) || (LOWORD(wp) == 13 && HIWORD(wp) == LBN_SELCHANGE))
        g_filled.notices += std::to_string(LOWORD(wp)) + " ";
    if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        char text[64] = {};
        GetDlgItemText(h, 11, text, sizeof text);
        g_filled.name = text;
        const LRESULT kind = SendDlgItemMessage(h, 12, CB_GETCURSEL, 0, 0);
        // A negative index means that nothing is selected, and the field then keeps its empty
        // text.
        if (kind >= 0) {
            SendDlgItemMessage(h, 12, CB_GETLBTEXT, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(text));
            g_filled.kind = text;
        }
        const LRESULT city = SendDlgItemMessage(h, 13, LB_GETCURSEL, 0, 0);
        if (city >= 0) {
            SendDlgItemMessage(h, 13, LB_GETTEXT, static_cast<WPARAM>(city), reinterpret_cast<LPARAM>(text));
            g_filled.city = text;
        }
        g_filled.ticked = SendDlgItemMessage(h, 14, BM_GETCHECK, 0, 0) == BST_CHECKED;
        EndDialog(h, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

// "control" rules fill a dialog's controls as a user would before its OK: text typed into an
// edit, a list item chosen (the dialog told), a button clicked; a control the dialog lacks, or an
// item its list does not offer, is named in the report and left alone. "wait" clicks nothing.
TEST(ScenarioUi, ControlRulesFillTheDialogBeforeItsOk)
{
    std::string error;
    HINSTANCE module = LoadResourceModuleFromText(R"(
300 DIALOGEX 0, 0, 200, 120
STYLE WS_POPUP | WS_CAPTION
CAPTION "Project Information"
BEGIN
    EDITTEXT 11, 4, 4, 80, 14
    COMBOBOX 12, 4, 22, 80, 60, CBS_DROPDOWNLIST
    LISTBOX 13, 4, 40, 80, 40, LBS_NOTIFY
    AUTOCHECKBOX "Active", 14, 4, 84, 80, 12
    DEFPUSHBUTTON "OK", IDOK, 100, 4, 40, 14
    PUSHBUTTON "Cancel", IDCANCEL, 100, 22, 40, 14
END
)",
                                                  "controls.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    {
        Scenario s("dialog \"Project Information\" -> IDOK\n"
                   "control \"Project Information\" -> 11 = Harbour offices\n"
                   "control \"Project Information\" -> 12 = Retail\n"
                   "control \"Project Information\" -> 13 = Shelbyville\n"
                   "control \"Project Information\" -> 14 = click\n"
                   "control \"Project Information\" -> 99 = x\n"
                   "control \"Project Information\" -> 12 = Warehouse\n"
                   "control \"Other dialog\" -> 11 = not here\n");
        g_filled = {};
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(300), nullptr, KeepOnOk, 0), IDOK);
        EXPECT_EQ(g_filled.name, "Harbour offices");
        // The later rule for the same list asks for Warehouse, which is not offered, so the
        // earlier choice of Retail has to survive it.
        EXPECT_EQ(g_filled.kind, "Retail");
        EXPECT_EQ(g_filled.city, "Shelbyville");
        EXPECT_TRUE(g_filled.ticked);
        // One notice for each list, in the order of the rules. The refused Warehouse must not send
        // a second one for 12.
        EXPECT_EQ(g_filled.notices, "12 13 ");
        // The rules that worked and those that did not stand in one line in the order of the
        // scenario, and the dialog is still answered with IDOK.
        EXPECT_EQ(s.report(), "scenario: dialog \"Project Information\" -> IDOK (11 = Harbour offices, 12 = Retail, "
                              "13 = Shelbyville, 14 = click, 99 = x not set: the dialog has no such control (line 6), "
                              "12 = Warehouse not set: the list offers no such item (line 7))\n");
    }
    FreeResourceModule(module);
    EXPECT_EQ(WindowCount(), 0u);
}

} // namespace

namespace {

// A control that draws itself and keeps the client points of the presses it got, in order.
std::vector<POINT> g_presses;

// The point comes packed into lp, x in the low half and y in the high half. The cast to short
// keeps the sign, so -1 would not turn into 65535. The message is passed on afterwards, so the
// control otherwise behaves as a plain window.
LRESULT CALLBACK PadProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_LBUTTONDOWN)
        g_presses.push_back(POINT{static_cast<LONG>(static_cast<short>(LOWORD(lp))),
                                  static_cast<LONG>(static_cast<short>(HIWORD(lp)))});
    return DefWindowProc(h, msg, wp, lp);
}

// Writes the points as "12,30 0,0 ", with a blank after the last one too, which the expected texts
// have to include.
std::string Presses()
{
    std::string out;
    for (const POINT& p : g_presses)
        out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return out;
}

// The width and height a PNG file's header gives; {0, 0} when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(24, '\0');
    // 24 bytes reach exactly to the end of the height: 8 for the signature, 4 for the chunk
    // length, 4 for "IHDR" and 4 for each number. A missing or shorter file fails the read and
    // also gives {0, 0}.
    if (!in.read(&bytes[0], 24) || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG stores numbers with the highest byte first, so the bytes 0, 0, 1, 44 give 1 * 256 + 44 =
    // 300. The cast to unsigned char keeps a byte above 127 from being read as negative.
    auto number = [&](size_t at) {
        unsigned v = 0;
        for (size_t i = at; i < at + 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[i]);
        return v;
    };
    return {number(16), number(20)};
}

// Control 20 takes the clicks; control 21 is the same but disabled, for the row in which a click
// must be refused.
const char kPadDialog[] = R"(
400 DIALOGEX 0, 0, 200, 100
STYLE WS_POPUP | WS_CAPTION
CAPTION "Manual choice"
BEGIN
    CONTROL "", 20, "VtScenarioPad", WS_TABSTOP, 4, 4, 120, 60
    CONTROL "", 21, "VtScenarioPad", WS_TABSTOP | WS_DISABLED, 130, 4, 40, 20
    DEFPUSHBUTTON "OK", IDOK, 130, 70, 40, 14
END
)";

} // namespace

// "click X,Y" presses the mouse at a client point of any control, the way a row of a list the
// control draws itself is ticked; points outside the control and disabled controls are named in
// the report and get nothing. The clicks come in the scenario's order, before the OK.
TEST(ScenarioUi, ControlsAreClickedAtAClientPoint)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = PadProc;
    wc.lpszClassName = "VtScenarioPad";
    // The class has to exist before the dialog is made, because the template names it for two of
    // its controls.
    RegisterClass(&wc);
    std::string error;
    HINSTANCE module = LoadResourceModuleFromText(kPadDialog, "pad.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    struct Case {
        const char* rules;
        const char* presses;
        const char* report;
    } cases[] = {
        {"control \"Manual\" -> 20 = click 12,30\ncontrol \"Manual\" -> 20 = click 0,0\n", "12,30 0,0 ",
         "(20 = click 12,30, 20 = click 0,0)"},
        {"control \"Manual\" -> 20 = click 5000,3\n", "",
         "(20 = click 5000,3 not set: the point is outside the control (line 2))"},
        {"control \"Manual\" -> 20 = click -1,3\n", "",
         "(20 = click -1,3 not set: the point is outside the control (line 2))"},
        {"control \"Manual\" -> 21 = click 2,2\n", "", "(21 = click 2,2 not set: the control is disabled (line 2))"},
        {"control \"Manual\" -> 20 = click 12\n", "",
         "(20 = click 12 not set: \"click X,Y\" names a client point of the control (line 2))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        // The list is global and the pad only adds to it, so presses from the row before have to
        // be removed.
        g_presses.clear();
        Scenario s(std::string("dialog \"Manual choice\" -> IDOK\n") + c.rules);
        // The dialog ends with IDOK in each row, also where the click was refused: a control that
        // cannot be set does not stop the answer.
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(400), nullptr, EndOnCommand, 0), IDOK);
        EXPECT_EQ(Presses(), c.presses);
        EXPECT_EQ(s.report(), std::string("scenario: dialog \"Manual choice\" -> IDOK ") + c.report + "\n");
    }
    FreeResourceModule(module);
    EXPECT_EQ(WindowCount(), 0u);
}

// A "picture" rule saves the dialog's client area once its controls are filled, before its
// button; a file that cannot be written is said in the report, and the dialog is answered all
// the same.
TEST(ScenarioUi, APictureRuleSavesTheAnsweredDialog)
{
    vt::testing::TempDir dir;
    std::string error;
    HINSTANCE module = LoadResourceModuleFromText(R"(
500 DIALOGEX 0, 0, 120, 50
STYLE WS_POPUP | WS_CAPTION
CAPTION "Project Information"
BEGIN
    EDITTEXT 11, 4, 4, 80, 14
    DEFPUSHBUTTON "OK", IDOK, 4, 24, 40, 14
END
)",
                                                  "picture.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    // The second path lies in a folder that does not exist, so the picture cannot be written
    // there.
    struct Case {
        std::string file;
        bool written;
    } cases[] = {{dir.file("project.png"), true}, {dir.file("no-such-folder/project.png"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The rules stand in the order in which they take effect on the dialog, except for the
        // first: the button named there is pressed last.
        Scenario s("dialog \"Project\" -> IDOK\ncontrol \"Project\" -> 11 = Harbour\npicture \"Project\" -> " + c.file +
                   "\n");
        g_filled = {};
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(500), nullptr, KeepOnOk, 0), IDOK);
        EXPECT_EQ(g_filled.name, "Harbour");
        // The control is reported inside the dialog's line, but the picture gets a line of its own
        // after it, with " not written" added when the file could not be made.
        EXPECT_EQ(s.report(), "scenario: dialog \"Project Information\" -> IDOK (11 = Harbour)\n"
                              "scenario: picture \"Project Information\" -> " +
                                  c.file + (c.written ? "" : " not written") + "\n");
        const std::pair<unsigned, unsigned> size = PngSize(c.file);
        // One comparison serves both rows: the written file must have a header with a real width
        // and height, and for the other PngSize gives {0, 0} because there is nothing to read.
        EXPECT_EQ(size.first > 0 && size.second > 0, c.written) << size.first << "x" << size.second;
    }
    FreeResourceModule(module);
    EXPECT_EQ(WindowCount(), 0u);
}
