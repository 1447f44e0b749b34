// dialog_test.cpp: the dialog manager: dialogs made from templates with real controls, dialog
// procedures and their results, modal dialogs (keys, close box, EndDialog from another thread),
// keyboard navigation, the dialog background colour, the item helpers, and what a template
// names (its menu bar, a bitmap static's bitmap).
#include "platform/win32/dialog.h"

#include "platform/win32/controls.h"
#include "platform/win32/display.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/ui.h"
#include "platform/win32/ctl_static.h"
#include "platform/win32/window_menu.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Template 100 carries the keyboard cases. WS_GROUP on 1011 opens the radio group and WS_GROUP on
// 1020 closes it, so the arrows move among 1011 to 1014, of which 1013 is disabled. Template 101
// makes a valid edit before it reaches a class that is not registered. Template 102 leaves most of
// its area bare so that a background pixel can be read.
const char* const kScript = R"(
100 DIALOGEX 10, 10, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Sample"
FONT 8, "MS Shell Dlg"
BEGIN
    LTEXT "&Name:", -1, 7, 9, 30, 8
    EDITTEXT 1001, 40, 7, 100, 12, ES_AUTOHSCROLL
    EDITTEXT 1002, 40, 23, 100, 30, ES_MULTILINE | ES_WANTRETURN
    AUTORADIOBUTTON "&One", 1011, 150, 7, 40, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Two", 1012, 150, 19, 40, 10
    AUTORADIOBUTTON "Three", 1013, 150, 31, 40, 10, WS_DISABLED
    AUTORADIOBUTTON "Four", 1014, 150, 43, 40, 10
    CONTROL "", 1020, "VtDialogTestCustom", WS_TABSTOP | WS_GROUP, 7, 60, 30, 12
    PUSHBUTTON "&Apply", 1003, 40, 80, 50, 14, WS_GROUP
    DEFPUSHBUTTON "OK", IDOK, 93, 80, 50, 14
    PUSHBUTTON "Cancel", IDCANCEL, 146, 80, 50, 14
END

101 DIALOG 0, 0, 100, 40
STYLE WS_POPUP
BEGIN
    EDITTEXT 1001, 4, 4, 80, 12
    CONTROL "", 1002, "VtNoSuchClass", WS_TABSTOP, 4, 20, 50, 12
END

102 DIALOGEX 0, 0, 80, 40
STYLE WS_POPUP | WS_VISIBLE
BEGIN
    PUSHBUTTON "OK", IDOK, 4, 4, 40, 14
END
)";

// Messages the custom control got.
std::vector<UINT>& CustomLog()
{
    // The window procedure has no fixture object to write to, so the log is static and outlives a
    // single test. SetUp empties it.
    static std::vector<UINT> log;
    return log;
}

LRESULT CALLBACK CustomProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Only these two messages are logged, which lets a test compare the whole log and so check
    // both their order and that each came once.
    if (m == WM_SETFONT || m == WM_CREATE)
        CustomLog().push_back(m);
    // Tells IsDialogMessage to leave the arrow keys to this control. Without it, Down on control
    // 1020 would be taken as group navigation.
    if (m == WM_GETDLGCODE)
        return DLGC_WANTARROWS;
    return DefWindowProc(h, m, w, l);
}

// What a dialog procedure saw, and how it answers.
struct ProcState {
    std::vector<UINT> commands;
    BOOL initAnswer = TRUE;
    // The control that WM_INITDIALOG named in its wParam, recorded before the procedure moves any
    // focus itself.
    HWND initFocus = nullptr;
    // With null, the WM_CTLCOLORDLG answer is 0, and the dialog falls back to its default
    // background.
    HBRUSH background = nullptr;
    LPARAM initParam = 0;
    std::map<UINT, int> endOn; // command id -> EndDialog result
    int focusOnInit = 0;       // a control WM_INITDIALOG gives the focus to (0: none)
};
// A dialog procedure gets no pointer to the fixture, so it reaches the state through this global.
// It is set in SetUp and cleared in TearDown, and TestProc uses it unchecked, so dialogs must live
// between those two.
ProcState* g_proc = nullptr;

// Returning FALSE leaves a message to the dialog manager's default handling. Escape and the close
// box reach this procedure as WM_COMMAND with IDCANCEL, so endOn governs them just as it does the
// buttons.
INT_PTR CALLBACK TestProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_INITDIALOG:
        g_proc->initFocus = reinterpret_cast<HWND>(w);
        g_proc->initParam = l;
        SetWindowLongPtr(h, DWLP_USER, 1234);
        if (g_proc->focusOnInit)
            SetFocus(GetDlgItem(h, g_proc->focusOnInit));
        return g_proc->initAnswer;
    case WM_COMMAND: {
        const UINT id = LOWORD(w);
        // The high word is the notice code. Clicks carry 0, as do commands a test posts with a
        // bare id, while an edit's change notices do not, so typing leaves the command list alone.
        if (HIWORD(w) != 0)
            return FALSE; // control notices other than clicks
        // Recorded even when endOn has no entry for the id, in which case the dialog stays open.
        g_proc->commands.push_back(id);
        auto it = g_proc->endOn.find(id);
        if (it != g_proc->endOn.end())
            EndDialog(h, it->second);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
        // This message is one of those whose result is the procedure's return value itself, so the
        // brush does not go through DWLP_MSGRESULT.
        return reinterpret_cast<INT_PTR>(g_proc->background);
    case WM_USER + 5:
        // For an ordinary message the return value only says whether it was handled. The sender's
        // answer travels in DWLP_MSGRESULT, so SendMessage yields 321 and not TRUE.
        SetWindowLongPtr(h, DWLP_MSGRESULT, 321);
        return TRUE;
    default:
        return FALSE;
    }
}

// Gives each test its own module and a fresh ProcState. Tests must destroy the dialogs and owner
// windows they make, because TearDown counts what is left.
class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc;
        wc.lpfnWndProc = CustomProc;
        wc.lpszClassName = "VtDialogTestCustom";
        // The class must exist before template 100 is instantiated. The result is not checked,
        // since nothing here unregisters the class and a later test in the same process can find
        // it already present.
        RegisterClass(&wc);
        std::string error;
        m_module = vt::win32::LoadResourceModuleFromText(kScript, "dialogs.rc", "", &error);
        // A fatal failure here makes the test framework skip the test body, so tests can use
        // m_module without checking it.
        ASSERT_NE(m_module, nullptr) << error;
        g_proc = &m_state;
        CustomLog().clear();
    }
    void TearDown() override
    {
        FreeResourceModule(m_module);
        g_proc = nullptr;
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind";
    }
    // Makes a modeless dialog. The test drives its messages itself with Pump or SendMessage, and
    // must destroy it.
    HWND Create(UINT id, LPARAM param = 0)
    {
        return CreateDialogParam(m_module, MAKEINTRESOURCE(id), nullptr, TestProc, param);
    }
    // Returns only when the dialog has ended, so input for it has to come from a UiScript or
    // another thread. The result is the value given to EndDialog, or -1 if the dialog could not be
    // made.
    INT_PTR Modal(UINT id, HWND owner = nullptr)
    {
        return DialogBoxParam(m_module, MAKEINTRESOURCE(id), owner, TestProc, 0);
    }
    static void Key(UINT vk)
    {
        vt::win32::test::KeyInput(vk, true);
        vt::win32::test::KeyInput(vk, false);
    }
    // Runs the queue through IsDialogMessage, as a modal loop would.
    static void Pump(HWND dialog)
    {
        MSG msg;
        // The null window takes messages for the focused control as well as for the dialog.
        // PeekMessage returns at once on an empty queue, so the loop ends when the work is done. A
        // message that IsDialogMessage handled must not be dispatched a second time.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    }

    HINSTANCE m_module = nullptr;
    ProcState m_state;
};

} // namespace

TEST_F(DialogManagerTest, ControlsAreMadeInTemplateOrderWithTheTemplateFont)
{
    HWND d = Create(100, 77);
    ASSERT_NE(d, nullptr);
    char name[64];
    GetClassName(d, name, sizeof name);
    EXPECT_STREQ(name, WC_DIALOG);
    EXPECT_TRUE(IsWindowVisible(d)) << "WS_VISIBLE in the template";
    EXPECT_EQ(m_state.initParam, 77);
    EXPECT_EQ(GetWindowLongPtr(d, DWLP_USER), 1234);
    // The label's id of -1 is kept as a 16-bit word, so it comes back as 0xFFFF.
    const int order[] = {0xFFFF, 1001, 1002, 1011, 1012, 1013, 1014, 1020, 1003, IDOK, IDCANCEL};
    // Siblings are walked from the first child on. The final null check shows that no control was
    // made beyond those in the list.
    HWND c = GetWindow(d, GW_CHILD);
    for (int id : order) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(GetDlgCtrlID(c), id);
        c = GetWindow(c, GW_HWNDNEXT);
    }
    EXPECT_EQ(c, nullptr);

    // The controls hold the same font handle as the dialog and not fonts of their own.
    HFONT font = reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessage(d, 1001, WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(CustomLog(), (std::vector<UINT>{WM_CREATE, WM_SETFONT})) << "a custom class by name";

    char text[32];
    GetDlgItemText(d, 1003, text, sizeof text);
    EXPECT_STREQ(text, "&Apply");
    EXPECT_TRUE(GetWindowLongPtr(GetDlgItem(d, 1002), GWL_STYLE) & ES_MULTILINE);
    // Geometry: dialog units through the font's base units.
    RECT du{40, 7, 140, 19};
    ASSERT_TRUE(MapDialogRect(d, &du));
    RECT r;
    GetWindowRect(GetDlgItem(d, 1001), &r);
    POINT origin{0, 0};
    // GetWindowRect answers in screen coordinates while the template counts from the client area,
    // so the client origin is subtracted.
    ClientToScreen(d, &origin);
    EXPECT_EQ(r.left - origin.x, du.left);
    EXPECT_EQ(r.right - r.left, du.right - du.left);
    RECT client;
    GetClientRect(d, &client);
    // A template's size is that of the client area. The caption and the frame are added outside
    // it, so the client rectangle is compared and not the window's.
    RECT size{0, 0, 200, 100};
    MapDialogRect(d, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    // The label comes first in the template but is no tab stop, so the first edit is named.
    EXPECT_EQ(m_state.initFocus, GetDlgItem(d, 1001)) << "WM_INITDIALOG names the first tab stop";
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 1001));
    // The low word is the default button's id, and the high word DC_HASDEFID says that there is
    // one.
    EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
    EXPECT_EQ(SendMessage(d, WM_USER + 5, 0, 0), 321) << "DWLP_MSGRESULT is the answer";
    DestroyWindow(d);
}

TEST_F(DialogManagerTest, AMissingTemplateOrClassLeavesNothing)
{
    struct Case {
        const char* name;
        UINT id;
        DWORD error;
    } cases[] = {
        {"a template the module lacks", 999, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a control class that does not exist", 101, ERROR_CANNOT_FIND_WND_CLASS},
    };
    vt::testing::UiScript script; // nothing is offered to the user
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the error of the previous case, so that the code read below must come from this
        // call.
        SetLastError(0);
        EXPECT_EQ(Create(c.id), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        // A dialog that cannot be made returns -1, which sets it apart from the button ids.
        EXPECT_EQ(Modal(c.id), -1);
        // Template 101 fails at its second control, when the dialog and its first edit already
        // exist. A count of 0 shows that both were taken down again.
        EXPECT_EQ(vt::win32::WindowCount(), 0u);
    }
    // The same failure by way of a string name, where the cases above use integer ids.
    EXPECT_EQ(DialogBoxParam(m_module, "NO_SUCH_NAME", nullptr, TestProc, 0), -1);
}

// After WM_INITDIALOG returns TRUE, the dialog manager sets the focus to the control it named,
// which overrides a SetFocus made inside the procedure. FALSE leaves that choice in place.
TEST_F(DialogManagerTest, TheInitDialogAnswerDecidesTheFocus)
{
    struct Case {
        const char* name;
        BOOL answer;
        int focusOnInit;
        int focus;
    } cases[] = {
        {"TRUE: the first tab stop", TRUE, 0, 1001},
        {"TRUE wins over the procedure's own choice", TRUE, 1003, 1001},
        {"FALSE keeps the procedure's choice", FALSE, 1003, 1003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state must be in place before Create, because WM_INITDIALOG is sent while the dialog
        // is being made.
        m_state.initAnswer = c.answer;
        m_state.focusOnInit = c.focusOnInit;
        HWND d = Create(100);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
        DestroyWindow(d);
    }
}

// Each action runs against a live modal dialog. The result shows how it ended, and the command
// list shows that exactly one command led there.
TEST_F(DialogManagerTest, ModalDialogsEndByKeysTheCloseBoxOrTheirProcedure)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR expected;
        std::vector<UINT> commands;
    } cases[] = {
        {"Enter in a single-line edit presses the default button", [](HWND) { Key(VK_RETURN); }, IDOK, {IDOK}},
        {"Enter in a multi-line edit with want-return is the edit's",
         [](HWND d) {
             // With TRUE as the last argument, WM_NEXTDLGCTL takes the window handle of the
             // control to focus. Enter then belongs to the edit, and the posted IDCANCEL is what
             // ends the dialog. Had Enter reached the default button, the list would start with
             // IDOK.
             SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 1002)), TRUE);
             Key(VK_RETURN);
             PostMessage(d, WM_COMMAND, IDCANCEL, 0);
         },
         IDCANCEL,
         {IDCANCEL}},
        {"Escape", [](HWND) { Key(VK_ESCAPE); }, IDCANCEL, {IDCANCEL}},
        {"the close box", [](HWND d) { PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL, {IDCANCEL}},
        {"a mnemonic presses its button",
         [](HWND d) {
             // The focus leaves the edit first, since an edit would take the letter as text. On a
             // button, a plain 'a' is matched to the mnemonic of "&Apply".
             SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), TRUE);
             vt::win32::test::CharInput('a');
         },
         1003,
         {1003}},
        {"a changed default button", [](HWND d) {
             // The focus is still in the single-line edit, so Enter goes to the default button,
             // which is now 1003 and not IDOK.
             SendMessage(d, DM_SETDEFID, 1003, 0);
             Key(VK_RETURN);
         },
         1003,
         {1003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.commands.clear();
        // Each button ends the dialog with its own id, so the result names the one that was
        // pressed. An id missing here would leave the dialog open.
        m_state.endOn = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}, {1003, 1003}};
        vt::testing::UiScript script;
        script.dialog(100, "Sample", [&](const vt::win32::ModalDialogRequest& r) {
            EXPECT_EQ(r.dialog, nullptr);
            c.act(r.window);
        });
        EXPECT_EQ(Modal(100), c.expected);
        EXPECT_EQ(m_state.commands, c.commands);
    }
}

TEST_F(DialogManagerTest, AModalDialogDisablesItsOwnerAndEndsFromAnotherThread)
{
    HWND owner = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    vt::testing::UiScript script;
    std::thread other;
    // Starts as true so that the check below fails if the scripted step does not run.
    bool ownerEnabled = true;
    script.dialog(100, "", [&](const vt::win32::ModalDialogRequest& r) {
        ownerEnabled = IsWindowEnabled(owner) != FALSE;
        HWND d = r.window;
        // The other thread's end is the dialog's own work: its scripted loop waits for it
        // however long a busy machine keeps that thread from running.
        vt::win32::SetDialogWorking(d, true);
        // The handle is captured by value because the scripted step has returned by the time the
        // thread uses it. The delay lets the modal loop get under way first.
        other = std::thread([d] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EndDialog(d, 55);
        });
    });
    // 55 is no control's id, so it can only have come from the thread's EndDialog.
    EXPECT_EQ(Modal(100, owner), 55);
    // A std::thread that is still joinable when destroyed ends the process, so it is joined before
    // leaving the test.
    other.join();
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

// A backend can decline to run a modal dialog. The caller then sees IDCANCEL, as if the user had
// dismissed it, and not the -1 of a dialog that could not be made.
TEST_F(DialogManagerTest, ARefusedDialogEndsWithCancel)
{
    // The other overrides exist only because a backend must supply them. The test depends on
    // modalDialog alone.
    struct Refuser : vt::win32::UiBackend {
        int messageBox(const vt::win32::MessageBoxRequest&) override { return IDOK; }
        bool fileDialog(const vt::win32::FileDialogRequest&, std::string&) override { return false; }
        UINT popupMenu(const std::vector<vt::win32::MenuItem>&) override { return 0; }
        void waitCursor(bool) override {}
        DWORD shellOpen(const vt::win32::ShellOpenRequest&) override { return 0; }
        DWORD launchProcess(const vt::win32::LaunchRequest&, DWORD*) override { return 0; }
        vt::win32::ModalDialogAnswer modalDialog(const vt::win32::ModalDialogRequest&) override
        {
            return vt::win32::ModalDialogAnswer::Refused;
        }
    } refuser;
    vt::win32::UiBackend& saved = vt::win32::CurrentUiBackend();
    vt::win32::SetUiBackend(&refuser);
    const INT_PTR r = Modal(100);
    // The former backend goes back before the check, since refuser is a local object and must not
    // stay installed after the test.
    vt::win32::SetUiBackend(&saved);
    EXPECT_EQ(r, IDCANCEL);
}

// The steps build on each other: each starts from the focus the previous one left, so their order
// matters.
TEST_F(DialogManagerTest, TabArrowsAndTheDefaultButtonFollowTheKeys)
{
    HWND d = Create(100);
    ASSERT_NE(d, nullptr);
    struct Step {
        const char* name;
        UINT vk;
        bool shift;
        // The expected ids show both kinds of movement: Tab goes from group to group and wraps
        // from Cancel to 1001, while the arrows stay within 1011 to 1014 and skip 1013.
        int focus; // control id with the focus afterwards
    } steps[] = {
        {"Tab to the multi-line edit", VK_TAB, false, 1002},
        {"Tab to the radio group", VK_TAB, false, 1011},
        {"Down within the group", VK_DOWN, false, 1012},
        {"Down passes the disabled radio button", VK_DOWN, false, 1014},
        {"Down wraps to the group's start", VK_DOWN, false, 1011},
        {"Up wraps to the group's end", VK_UP, false, 1014},
        {"Tab leaves the group for the custom control", VK_TAB, false, 1020},
        {"the custom control keeps its arrows", VK_DOWN, false, 1020},
        {"Tab to a push button", VK_TAB, false, 1003},
        {"Shift+Tab back", VK_TAB, true, 1020},
        {"Tab again", VK_TAB, false, 1003},
        {"Tab to OK", VK_TAB, false, IDOK},
        {"Tab to Cancel", VK_TAB, false, IDCANCEL},
        {"Tab wraps to the first edit", VK_TAB, false, 1001},
        {"Shift+Tab wraps back to Cancel", VK_TAB, true, IDCANCEL},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The key state is read as the key is handled: Shift stays down until then.
        if (s.shift)
            vt::win32::test::KeyInput(VK_SHIFT, true);
        vt::win32::test::KeyInput(s.vk, true);
        Pump(d);
        vt::win32::test::KeyInput(s.vk, false);
        if (s.shift)
            vt::win32::test::KeyInput(VK_SHIFT, false);
        // The second pump takes the key releases out of the queue, so they cannot mix with the
        // next step's key.
        Pump(d);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.focus);
    }
    // Button 1011 was checked when Down wrapped round to it. The following Up moved the check to
    // 1014, since automatic radio buttons in a group clear each other.
    EXPECT_EQ(IsDlgButtonChecked(d, 1011), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 1014), BST_CHECKED) << "arrows check automatic radio buttons";
    EXPECT_EQ(IsDlgButtonChecked(d, 1011), BST_UNCHECKED);

    // The focused push button shows as the default one; focus elsewhere gives OK that back.
    auto kind = [d](int id) { return GetWindowLongPtr(GetDlgItem(d, id), GWL_STYLE) & BS_TYPEMASK; };
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 1003)), TRUE);
    EXPECT_EQ(kind(1003), static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(kind(IDOK), static_cast<LONG_PTR>(BS_PUSHBUTTON));
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 1001)), TRUE);
    EXPECT_EQ(kind(1003), static_cast<LONG_PTR>(BS_PUSHBUTTON));
    EXPECT_EQ(kind(IDOK), static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
    // The last argument chooses the direction: FALSE searches forward, TRUE backward. Both
    // searches wrap at the ends of the dialog.
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, IDCANCEL), FALSE), GetDlgItem(d, 1001));
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 1001), TRUE), GetDlgItem(d, IDCANCEL));
    DestroyWindow(d);
}

TEST_F(DialogManagerTest, TheBackgroundIsTheBrushWmCtlColorDlgAnswers)
{
    m_state.background = CreateSolidBrush(RGB(0, 128, 255));
    HWND d = Create(102);
    ASSERT_NE(d, nullptr);
    // Forces the pending paint now, so that the pixel read below finds a drawn background.
    UpdateWindow(d);
    // The point has to miss the OK button. With base units of 6 by 13, for example, the button
    // ends at x 44 * 6 / 4 = 66 and y 18 * 13 / 8 = 29, so (70, 30) shows the background.
    EXPECT_EQ(vt::win32::GetWindowPixel(d, 70, 30), RGB(0, 128, 255));
    DestroyWindow(d);
    // The brush belongs to the test and is deleted only once the dialog that paints with it is
    // gone.
    DeleteObject(m_state.background);
    m_state.background = nullptr;
    d = Create(102);
    UpdateWindow(d);
    EXPECT_EQ(vt::win32::GetWindowPixel(d, 70, 30), GetSysColor(COLOR_BTNFACE));
    DestroyWindow(d);
}

TEST_F(DialogManagerTest, ItemHelpers)
{
    HWND d = Create(100);
    ASSERT_NE(d, nullptr);
    // Spaces around the number are accepted, but trailing letters and empty text are not. The
    // signed range is checked at both ends: 2147483648 is one too large, while -2147483648 just
    // fits and comes back as 0x80000000. Unsigned reading refuses a minus sign and reaches
    // 4294967295.
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    } cases[] = {
        {"42", TRUE, TRUE, 42},       {"  -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
        {"-7", FALSE, FALSE, 0},      {"12x", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},         {"4294967295", FALSE, TRUE, 4294967295u},
        {"2147483648", TRUE, FALSE, 0}, {"-2147483648", TRUE, TRUE, 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDlgItemText(d, 1001, c.text);
        // Preset to the opposite of the expected answer, so a call that does not write the flag
        // fails the check.
        BOOL ok = !c.translated;
        EXPECT_EQ(GetDlgItemInt(d, 1001, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.translated);
    }
    // The value is passed as a UINT, and the last argument makes it be written with its sign: -3
    // and not 4294967293.
    SetDlgItemInt(d, 1001, static_cast<UINT>(-3), TRUE);
    char text[16];
    GetDlgItemText(d, 1001, text, sizeof text);
    EXPECT_STREQ(text, "-3");

    CheckRadioButton(d, 1011, 1014, 1012);
    EXPECT_EQ(IsDlgButtonChecked(d, 1012), BST_CHECKED);
    // Checking one button clears the others between the first and last id, so 1012 loses its check
    // to 1014.
    CheckRadioButton(d, 1011, 1014, 1014);
    EXPECT_EQ(IsDlgButtonChecked(d, 1012), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 1014), BST_CHECKED);
    // No control has the id 4242, so the call reports failure.
    EXPECT_FALSE(CheckDlgButton(d, 4242, BST_CHECKED));
    // Going back from the first button of the group wraps to its last one.
    EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 1011), TRUE), GetDlgItem(d, 1014));

    // Message names are compared without regard to case, so both spellings get the same number.
    // Registered numbers start at 0xC000, above the range for private messages.
    EXPECT_EQ(RegisterWindowMessage("VtDialogTestMessage"), RegisterWindowMessage("vtdialogtestmessage"));
    EXPECT_GE(RegisterWindowMessage("VtDialogTestMessage"), 0xC000u);
    EXPECT_NE(RegisterWindowMessage("VtDialogTestMessage"), RegisterWindowMessage("VtDialogTestOther"));
    DestroyWindow(d);
}

// Stands outside the fixture because it needs a script of its own and dialogs without a procedure.
// Names that cannot be resolved, menu 99 and bitmap 9, must not keep a dialog from being made.
TEST(DialogTemplateNames, ATopLevelDialogGetsItsMenuBarAndABitmapStaticItsBitmap)
{
    vt::testing::TempDir dir;
    HDC screen = GetDC(nullptr);
    // The sides differ from each other and from the template's 40 by 40, so swapped or unchanged
    // sizes would show in the checks below.
    HBITMAP picture = CreateCompatibleBitmap(screen, 19, 17);
    ReleaseDC(nullptr, screen);
    // The picture has to be on disk before the script is loaded, because the script refers to it
    // by file name relative to this directory.
    ASSERT_TRUE(vt::win32::SaveBitmapPng(picture, dir.file("picture.png")));
    DeleteObject(picture);
    const char* script = R"(
5 BITMAP "picture.png"
6 MENU
BEGIN
    POPUP "File"
    BEGIN
        MENUITEM "Open", 10
    END
END
300 DIALOGEX 0, 0, 100, 60
STYLE WS_POPUP | WS_CAPTION
MENU 6
BEGIN
    CONTROL 5, 11, "Static", SS_BITMAP, 4, 4, 40, 40
    CONTROL 9, 12, "Static", SS_BITMAP, 50, 4, 40, 40
END
301 DIALOGEX 0, 0, 100, 60
STYLE WS_POPUP | WS_CAPTION
MENU 99
BEGIN
END
302 DIALOGEX 0, 0, 100, 60
STYLE WS_CHILD
MENU 6
BEGIN
END
)";
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFromText(script, "named.rc", dir.path(), &error);
    ASSERT_NE(module, nullptr) << error;
    // Counted once the module is loaded, so later differences come from the dialogs alone.
    const size_t objectsBefore = vt::win32::GdiObjectCount();
    struct Case {
        UINT id;
        bool menu;
    } cases[] = {{300, true}, {301, false}, {302, false}};
    HWND owner = CreateWindowEx(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A child dialog needs a parent, so only 302 gets the owner.
        HWND d = CreateDialogParam(module, MAKEINTRESOURCE(c.id), c.id == 302 ? owner : nullptr, nullptr, 0);
        ASSERT_NE(d, nullptr);
        HMENU menu = GetMenu(d);
        EXPECT_EQ(menu != nullptr, c.menu);
        if (menu) {
            EXPECT_EQ(GetMenuItemCount(menu), 1);
        }
        DestroyWindow(d);
    }
    DestroyWindow(owner);

    // The static named bitmap 5 shows it at its own size; the one naming a missing bitmap is empty.
    HWND d = CreateDialogParam(module, MAKEINTRESOURCE(300), nullptr, nullptr, 0);
    ASSERT_NE(d, nullptr);
    HWND shown = GetDlgItem(d, 11);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(SendMessage(shown, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObject(bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 19);
    EXPECT_EQ(info.bmHeight, 17);
    // The template asks for 40 by 40 units, but the static has taken on the bitmap's 19 by 17
    // pixels.
    RECT r{};
    GetClientRect(shown, &r);
    EXPECT_EQ(r.right, 19);
    EXPECT_EQ(r.bottom, 17);
    EXPECT_EQ(SendMessage(GetDlgItem(d, 12), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    DestroyWindow(d);
    EXPECT_EQ(vt::win32::GdiObjectCount(), objectsBefore) << "the static deleted the bitmap it loaded";

    // A bitmap handed back by STM_SETIMAGE is the caller's to delete.
    d = CreateDialogParam(module, MAKEINTRESOURCE(300), nullptr, nullptr, 0);
    // Setting a null image returns the bitmap shown until then. From here on the static no longer
    // deletes it.
    HBITMAP handed = reinterpret_cast<HBITMAP>(SendDlgItemMessage(d, 11, STM_SETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(handed, nullptr);
    DestroyWindow(d);
    // The one extra object is the bitmap handed back, which has outlived the dialog.
    EXPECT_EQ(vt::win32::GdiObjectCount(), objectsBefore + 1);
    EXPECT_TRUE(DeleteObject(handed));
    FreeResourceModule(module);
}
