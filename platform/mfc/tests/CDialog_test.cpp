// CDialog_test.cpp: modal and modeless dialogs from resource templates with real controls,
// driven by the UI script: Enter, Escape and the close box, OnInitDialog's focus answer,
// EndDialog from another thread, missing templates, failing data exchange, radio groups and
// nested dialogs.
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// Runs dialogs built from a resource script held in memory and checks how they end, where the
// focus goes and what data exchange reads and writes. The fixture loads the script as a module and
// makes it the current resource source for the length of a test. For a modal dialog the test
// queues a callback on a UiScript before calling DoModal; the callback acts on the live dialog and
// hands results back through captured variables. Modeless dialogs are driven directly. TearDown
// expects that no window is left.
const char* const kScript = R"(
100 DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Sample"
FONT 8, "MS Shell Dlg"
BEGIN
    LTEXT "&Name:", -1, 7, 9, 30, 8
    EDITTEXT 1001, 40, 7, 100, 12, ES_AUTOHSCROLL
    EDITTEXT 1002, 40, 23, 100, 12, ES_AUTOHSCROLL
    PUSHBUTTON "&Apply", 1003, 7, 80, 50, 14
    DEFPUSHBUTTON "OK", IDOK, 90, 80, 50, 14
    PUSHBUTTON "Cancel", IDCANCEL, 143, 80, 50, 14
END

101 DIALOGEX 0, 0, 120, 40
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Inner"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 10, 20, 40, 14
    PUSHBUTTON "Cancel", IDCANCEL, 60, 20, 40, 14
END

102 DIALOGEX 0, 0, 120, 40
STYLE WS_POPUP
CAPTION "Broken"
BEGIN
    EDITTEXT 1001, 4, 4, 100, 12
    CONTROL "", 1005, "VtNoSuchControlClass", WS_TABSTOP, 4, 20, 50, 12
END

110 DIALOGEX 0, 0, 200, 120
STYLE WS_POPUP
CAPTION "Radios"
FONT 8, "MS Shell Dlg"
BEGIN
    AUTORADIOBUTTON "A", 2001, 4, 4, 50, 10, WS_GROUP
    AUTORADIOBUTTON "B", 2002, 4, 16, 50, 10
    AUTORADIOBUTTON "C", 2003, 4, 28, 50, 10
    PUSHBUTTON "Next group", 2009, 4, 40, 50, 14, WS_GROUP
    AUTORADIOBUTTON "D", 2101, 80, 4, 50, 10, WS_GROUP
    EDITTEXT 2104, 80, 16, 50, 12
    AUTORADIOBUTTON "E", 2102, 80, 30, 50, 10
    LTEXT "label", -1, 80, 42, 50, 8, NOT WS_GROUP
    AUTORADIOBUTTON "F", 2103, 80, 52, 50, 10
    AUTOCHECKBOX "Check", 2109, 80, 64, 50, 10, WS_GROUP
    AUTORADIOBUTTON "G", 2203, 140, 4, 50, 10, WS_GROUP
    AUTORADIOBUTTON "H", 2201, 140, 16, 50, 10
    AUTORADIOBUTTON "I", 2202, 140, 28, 50, 10
END

120 DIALOGEX 0, 0, 120, 40
STYLE WS_POPUP
CAPTION "Values"
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT 1001, 4, 4, 100, 12
    EDITTEXT 1002, 4, 20, 100, 12
END
)";

// Dialog 100 with switches that a test sets before the dialog is made and counters that it reads
// afterwards.
class CSampleDlg : public CDialog {
public:
    explicit CSampleDlg(CWnd* parent = nullptr) : CDialog(100, parent) {}

    CString m_name = "start";
    int m_count = 0;
    BOOL initAnswer = TRUE;
    bool gotoCount = false;
    int applied = 0;
    int nameChanges = 0;
    int notices = 0;
    // Runs inside the Apply handler, while the click is still being handled; the nested-dialog
    // test opens its inner dialog from here.
    std::function<void(CSampleDlg&)> onApply;

    BOOL OnInitDialog() override
    {
        // The base call comes first because it fills the controls. Only then is the focus moved,
        // and the returned answer decides whether that move lasts.
        CDialog::OnInitDialog();
        if (gotoCount)
            GotoDlgCtrl(GetDlgItem(1002));
        return initAnswer;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The same calls serve both directions: UpdateData(FALSE) fills the controls from the
        // members and UpdateData(TRUE) reads them back.
        DDX_Text(pDX, 1001, m_name);
        DDX_Text(pDX, 1002, m_count);
    }
    afx_msg void OnApply()
    {
        ++applied;
        if (onApply)
            onApply(*this);
    }
    afx_msg void OnNameChange() { ++nameChanges; }
    // What is put in result travels back to the sender as the answer to WM_NOTIFY; a test sends
    // the notice itself and expects this 3.
    afx_msg void OnNotice(NMHDR*, LRESULT* result)
    {
        ++notices;
        *result = 3;
    }
    DECLARE_MESSAGE_MAP()
};

// Notification codes are unsigned, so -2 is cast here, and the test that sends the notice uses the
// same cast to match this entry.
BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
    ON_BN_CLICKED(1003, &CSampleDlg::OnApply)
    ON_EN_CHANGE(1001, &CSampleDlg::OnNameChange)
    ON_NOTIFY(static_cast<UINT>(-2), 1002, &CSampleDlg::OnNotice)
END_MESSAGE_MAP()

// A dialog whose data exchange a test gives.
class CExchangeDlg : public CDialog {
public:
    std::function<void(CDataExchange*)> exchange;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Creating the dialog already runs an exchange from OnInitDialog, before a test has
        // assigned the function, and calling an empty std::function would throw.
        if (exchange)
            exchange(pDX);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_module = vt::win32::LoadResourceModuleFromText(kScript, "dialogs.rc", "", &error);
        ASSERT_NE(m_module, nullptr) << error;
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
    }
    void TearDown() override
    {
        // The earlier handle is put back before the module is freed, so the current resource
        // handle does not refer to a freed module.
        AfxSetResourceHandle(m_previous);
        FreeResourceModule(m_module);
        EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind";
    }
    // SendMessage returns only after the click has been handled, so callers can look at its
    // effects on the next line.
    static void Click(CWnd& dlg, int id) { ::SendMessage(::GetDlgItem(dlg.m_hWnd, id), BM_CLICK, 0, 0); }
    static int FocusId() { return ::GetDlgCtrlID(::GetFocus()); }

    HINSTANCE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
};

} // namespace

TEST_F(DialogTest, EnterEscapeAndTheCloseBoxEndTheDialog)
{
    struct Case {
        const char* name;
        // Runs while the modal dialog is up. The close cases post their message instead of sending
        // it, so it is handled after this callback has returned.
        std::function<void(CSampleDlg&)> act;
        INT_PTR expected;
    } cases[] = {
        {"Enter in an edit presses the default button",
         [](CSampleDlg&) { vt::win32::test::KeyInput(VK_RETURN, true); }, IDOK},
        {"Enter on a focused push button presses that button",
         [](CSampleDlg& d) {
             d.GotoDlgCtrl(d.GetDlgItem(IDCANCEL));
             vt::win32::test::KeyInput(VK_RETURN, true);
         },
         IDCANCEL},
        {"Escape", [](CSampleDlg&) { vt::win32::test::KeyInput(VK_ESCAPE, true); }, IDCANCEL},
        {"the close box", [](CSampleDlg& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"WM_CLOSE", [](CSampleDlg& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::UiScript script;
        // Queued before DoModal, which does not return until the dialog has ended.
        script.dialogAs<CSampleDlg>(100, "Sample", [&](CSampleDlg& d) { c.act(d); });
        CSampleDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.expected);
        // The window is gone while the C++ object still lives.
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        // Nothing pending means the scripted callback was really used, and the result did not come
        // about without it.
        EXPECT_EQ(script.pending(), 0u);
    }
}

TEST_F(DialogTest, OnInitDialogAnswerDecidesTheFocus)
{
    struct Case {
        const char* name;
        // TRUE lets the dialog manager choose the first tab stop. The label before edit 1001 is a
        // static text without a tab stop, so the choice falls on 1001.
        BOOL answer;
        bool gotoCount;
        int focus;
    } cases[] = {
        {"TRUE gives the first tab stop the focus", TRUE, false, 1001},
        {"TRUE wins over a focus set during OnInitDialog", TRUE, true, 1001},
        {"FALSE keeps the focus OnInitDialog set", FALSE, true, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::UiScript script;
        int focus = 0;
        script.dialogAs<CSampleDlg>(100, "", [&](CSampleDlg& d) {
            focus = FocusId();
            // The focus is noted before the dialog ends, since the controls are gone once DoModal
            // returns.
            d.EndDialog(IDCANCEL);
        });
        CSampleDlg dlg;
        // Both switches are set before DoModal, because OnInitDialog runs inside it.
        dlg.initAnswer = c.answer;
        dlg.gotoCount = c.gotoCount;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(focus, c.focus);
    }
}

TEST_F(DialogTest, AModalDialogEndsFromAnotherThread)
{
    struct Case {
        const char* name;
        // Gets the plain window handle, so the second thread does not touch the CWnd object.
        std::function<void(HWND)> fromThread;
        INT_PTR expected;
    } cases[] = {
        {"EndDialog", [](HWND h) { ::EndDialog(h, 42); }, 42},
        {"a posted OK command", [](HWND h) { ::PostMessage(h, WM_COMMAND, IDOK, 0); }, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::UiScript script;
        std::thread other;
        script.dialogAs<CSampleDlg>(100, "", [&](CSampleDlg& d) {
            HWND h = d.m_hWnd;
            // The other thread's end is the dialog's own work: its scripted loop waits for it
            // however long a busy machine keeps that thread from running.
            vt::win32::SetDialogWorking(h, true);
            // The handle is copied because it is a local of a callback that returns before the
            // thread wakes. The case is taken by reference, which holds because the thread is
            // joined within the same loop pass.
            other = std::thread([h, &c] {
                // The pause lets the callback return first, so that the end normally arrives while
                // the dialog is waiting in its loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                c.fromThread(h);
            });
        });
        CSampleDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.expected);
        // A std::thread destroyed while still joinable terminates the program, so it is joined
        // before the pass ends.
        other.join();
    }
}

TEST_F(DialogTest, AMissingTemplateOrControlClassMakesNothing)
{
    vt::testing::UiScript script; // no dialog may be offered
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    CDialog missing(555, &owner);
    // -1 means the dialog could not be made, which keeps it apart from a button id such as
    // IDCANCEL.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(CDialog().Create(555, &owner));
    CDialog broken(102, &owner);
    // Template 102 lists an ordinary edit before the control of an unknown class, so whatever was
    // made before the failure has to be taken down again; the window count below checks that.
    EXPECT_EQ(broken.DoModal(), -1);
    EXPECT_EQ(broken.m_hWnd, nullptr);
    EXPECT_FALSE(CDialog().Create(102));
    EXPECT_EQ(vt::win32::WindowCount(), 1u) << "only the owner";
    EXPECT_TRUE(owner.IsWindowEnabled()) << "the owner is enabled again";
    EXPECT_TRUE(script.calls().empty());
    owner.DestroyWindow();
}

TEST_F(DialogTest, ABadNumberKeepsTheDialogOpenWithTheFocusOnItsControl)
{
    vt::testing::UiScript script;
    bool stillOpen = false;
    int focus = 0;
    // The box comes up during the first OK click, while the dialog's callback is still running, so
    // its entry stands after the dialog's.
    script
        .dialogAs<CSampleDlg>(100, "Sample",
                              [&](CSampleDlg& d) {
                                  d.SetDlgItemText(1002, "12a");
                                  // The focus is put on the other edit first, so finding it on
                                  // 1002 afterwards shows that the failed read moved it.
                                  d.GotoDlgCtrl(d.GetDlgItem(1001));
                                  Click(d, IDOK);
                                  // Asked between the two clicks, since the second one does end
                                  // the dialog.
                                  stillOpen = !vt::win32::DialogEnded(d.m_hWnd) && d.ContinueModal();
                                  focus = FocusId();
                                  // Blanks around the digits are accepted, and the second OK
                                  // stores 12 in m_count.
                                  d.SetDlgItemText(1002, " 12 ");
                                  Click(d, IDOK);
                              })
        .messageBox("Please enter an integer.", IDOK);
    CSampleDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focus, 1002);
    EXPECT_EQ(dlg.m_count, 12);
}

TEST_F(DialogTest, DataExchangeReadsNumbersOrSaysWhatItWanted)
{
    struct Case {
        const char* name;
        const char* text;
        std::function<void(CDataExchange*)> exchange;
        const char* message; // "" when the value is taken
    };
    // These variables are shared by the cases through reference captures, so each keeps the value
    // of the last case that managed to read it.
    int i = 0;
    UINT u = 0;
    double d = 0;
    BYTE b = 0;
    CString s;
    // The numbers sit outside or inside their type's range: 3000000000 is above the int maximum
    // 2147483647, 4000000000 is below the UINT maximum 4294967295, and 256 is one more than a BYTE
    // holds.
    const Case cases[] = {
        {"int", "-17", [&](CDataExchange* x) { DDX_Text(x, 1001, i); }, ""},
        {"int, empty", "", [&](CDataExchange* x) { DDX_Text(x, 1001, i); }, "Please enter an integer."},
        {"int, too big", "3000000000", [&](CDataExchange* x) { DDX_Text(x, 1001, i); }, "Please enter an integer."},
        {"UINT, negative", "-1", [&](CDataExchange* x) { DDX_Text(x, 1001, u); }, "Please enter a positive integer."},
        {"UINT", "4000000000", [&](CDataExchange* x) { DDX_Text(x, 1001, u); }, ""},
        {"double", " 2.5e3 ", [&](CDataExchange* x) { DDX_Text(x, 1001, d); }, ""},
        {"double, words", "two", [&](CDataExchange* x) { DDX_Text(x, 1001, d); }, "Please enter a number."},
        {"BYTE, too big", "256", [&](CDataExchange* x) { DDX_Text(x, 1001, b); },
         "Please enter an integer between 0 and 255."},
        {"range", "11",
         [&](CDataExchange* x) {
             DDX_Text(x, 1001, i);
             // The range check works on the variable and not on the control, so it has to follow
             // the read: 11 is a valid int and fails only against 1 to 10.
             DDV_MinMaxInt(x, i, 1, 10);
         },
         "Please enter an integer between 1 and 10."},
        {"length", "abcdef",
         [&](CDataExchange* x) {
             DDX_Text(x, 1001, s);
             // Six characters against a limit of five; the text is read in full first and then
             // measured.
             DDV_MaxChars(x, s, 5);
         },
         "Please enter no more than 5 characters."},
        {"only the first bad field is reported", "x",
         [&](CDataExchange* x) {
             DDX_Text(x, 1001, i);
             // Not reached when the read above fails. Field 1002 holds "y", which is no number
             // either, so going on would bring up a second message.
             DDX_Text(x, 1002, d);
         },
         "Please enter an integer."},
    };
    CExchangeDlg dlg;
    // Modeless, so one window serves all the cases and UpdateData can be called without a modal
    // loop.
    ASSERT_TRUE(dlg.Create(120));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so that a message box is expected only where the case names
        // one.
        vt::testing::UiScript script;
        if (*c.message)
            script.messageBox(c.message, IDOK);
        dlg.SetDlgItemText(1001, c.text);
        dlg.SetDlgItemText(1002, "y");
        // Starting from 1002 makes the check for 1001 below meaningful.
        dlg.GotoDlgCtrl(dlg.GetDlgItem(1002));
        dlg.exchange = c.exchange;
        EXPECT_EQ(dlg.UpdateData(TRUE), *c.message ? FALSE : TRUE);
        if (*c.message) {
            EXPECT_EQ(FocusId(), 1001);
        }
    }
    EXPECT_EQ(u, 4000000000u);
    // The rejected "two" was tried after " 2.5e3 ", so this also shows that a failed read leaves
    // the variable as it was.
    EXPECT_EQ(d, 2500.0);
    // Values go out as text.
    i = -5;
    d = 0.1;
    dlg.exchange = [&](CDataExchange* x) {
        DDX_Text(x, 1001, i);
        DDX_Text(x, 1002, d);
    };
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    CString text;
    dlg.GetDlgItemText(1001, text);
    EXPECT_STREQ(text, "-5");
    dlg.GetDlgItemText(1002, text);
    // 0.1 has no exact binary form; the text must be the short one and not the long run of digits
    // the stored value would give.
    EXPECT_STREQ(text, "0.1");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, RadioGroupsCountRadioButtonsInDialogOrder)
{
    struct Case {
        const char* name;
        int first;   // the group's first control
        int checked; // the radio button checked before reading (0: none)
        // The index counts radio buttons only, from 0, in template order. In the group starting at
        // 2101 the edit 2104 stands between 2101 and 2102, yet 2102 gives 1. In the group 2203,
        // 2201, 2202 the button 2201 also gives 1, although its id is lower than the first one's.
        int expected;
    } cases[] = {
        {"first of three", 2001, 2001, 0},
        {"third of three", 2001, 2003, 2},
        {"none checked", 2001, 0, -1},
        {"a non-radio control inside the group is passed over", 2101, 2102, 1},
        {"a label inside the group is passed over", 2101, 2103, 2},
        {"ids out of order: the dialog's order counts", 2203, 2201, 1},
        {"ids out of order, first control", 2203, 2203, 0},
    };
    CExchangeDlg dlg;
    ASSERT_TRUE(dlg.Create(110));
    const int all[] = {2001, 2002, 2003, 2101, 2102, 2103, 2201, 2202, 2203};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CheckDlgButton changes one button and does not clear its neighbours, so the previous
        // case's choice is removed by hand.
        for (int id : all)
            dlg.CheckDlgButton(id, BST_UNCHECKED);
        if (c.checked)
            dlg.CheckDlgButton(c.checked, BST_CHECKED);
        // 99 is neither an index nor the -1 for none checked, so a read that stored nothing would
        // fail the comparison.
        int value = 99;
        dlg.exchange = [&](CDataExchange* x) { DDX_Radio(x, c.first, value); };
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(value, c.expected);
    }
    // Writing checks the radio button at the index and clears the others of its group only.
    dlg.CheckDlgButton(2001, BST_CHECKED);
    // Index 2 in this group is 2103, after 2101 at 0 and 2102 at 1.
    int value = 2;
    dlg.exchange = [&](CDataExchange* x) { DDX_Radio(x, 2101, value); };
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.IsDlgButtonChecked(2103), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(2102), BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(2001), BST_CHECKED) << "another group is left alone";
    // The exchange function captured value by reference, so it now writes -1, which matches no
    // button and leaves the whole group unchecked.
    value = -1;
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.IsDlgButtonChecked(2103), BST_UNCHECKED);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, NestedModalDialogsTakeTheirScriptsInOrder)
{
    vt::testing::UiScript script;
    INT_PTR innerResult = 0;
    bool outerDisabled = false;
    script
        .dialogAs<CSampleDlg>(100, "Sample",
                              [&](CSampleDlg& d) {
                                  // The Apply click below ends up here and blocks in the inner
                                  // DoModal until the second script entry presses Escape; only
                                  // then does the OK click for the outer dialog run.
                                  d.onApply = [&](CSampleDlg& outer) {
                                      CDialog inner(101, &outer);
                                      innerResult = inner.DoModal();
                                  };
                                  Click(d, 1003);
                                  Click(d, IDOK);
                              })
        .dialog(101, "Inner", [&](const vt::win32::ModalDialogRequest& r) {
            // Has to be asked while the inner dialog is up, because its owner is enabled again
            // when it ends.
            outerDisabled = !::IsWindowEnabled(::GetWindow(r.window, GW_OWNER));
            vt::win32::test::KeyInput(VK_ESCAPE, true);
        });
    CSampleDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_TRUE(outerDisabled) << "a modal dialog disables its owner";
    EXPECT_EQ(dlg.applied, 1);
    const std::vector<std::string> t = script.transcript();
    ASSERT_EQ(t.size(), 2u);
    // The outer dialog is listed first although it is the last to finish.
    EXPECT_EQ(t[0], "dialog: Sample -> scripted");
    EXPECT_EQ(t[1], "dialog: Inner -> scripted");
}

TEST_F(DialogTest, ControlNoticesReachTheMessageMap)
{
    vt::testing::UiScript script;
    // -1 cannot be a real count, so a callback that never ran would fail the check for 0.
    int changesAfterInit = -1;
    LRESULT noticeAnswer = 0;
    script.dialogAs<CSampleDlg>(100, "", [&](CSampleDlg& d) {
        changesAfterInit = d.nameChanges;
        d.GotoDlgCtrl(d.GetDlgItem(1001));
        vt::win32::test::CharInput('x');
        // The typed character must be delivered to the edit before its change notice can be
        // counted.
        vt::win32::test::PumpMessages();
        Click(d, 1003);
        struct {
            HWND hwndFrom;
            UINT_PTR idFrom;
            UINT code;
        } nm{::GetDlgItem(d.m_hWnd, 1002), 1002, static_cast<UINT>(-2)}; // the layout of NMHDR
        noticeAnswer = d.SendMessage(WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&nm));
        d.EndDialog(IDCANCEL);
    });
    CSampleDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(changesAfterInit, 0) << "UpdateData(FALSE) filling the edit is no change notice";
    EXPECT_EQ(dlg.nameChanges, 1);
    EXPECT_EQ(dlg.applied, 1);
    EXPECT_EQ(dlg.notices, 1);
    EXPECT_EQ(noticeAnswer, 3);
}

TEST_F(DialogTest, TabMovesTheFocusAndTheDefaultButtonFollowsIt)
{
    vt::testing::UiScript script;
    std::vector<int> focus;
    DWORD defId = 0;
    // Both start as the opposite of what is expected, so they pass only if the callback has set
    // them.
    bool cancelIsDefault = false, okIsDefault = true;
    script.dialogAs<CSampleDlg>(100, "", [&](CSampleDlg& d) {
        defId = d.GetDefID();
        for (int i = 0; i < 4; ++i) {
            d.NextDlgCtrl();
            focus.push_back(FocusId());
        }
        // Focus on Cancel: it shows as the default button, OK does not.
        cancelIsDefault = (d.GetDlgItem(IDCANCEL)->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        okIsDefault = (d.GetDlgItem(IDOK)->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        d.PrevDlgCtrl();
        focus.push_back(FocusId());
        d.EndDialog(IDCANCEL);
    });
    CSampleDlg dlg;
    dlg.DoModal();
    // The answer packs two values: the default button's id in the low word and the DC_HASDEFID
    // mark in the high word.
    EXPECT_EQ(defId, static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
    // The focus starts on 1001. Four steps forward visit 1002, 1003, OK and Cancel, and the single
    // step back returns to OK.
    EXPECT_EQ(focus, (std::vector<int>{1002, 1003, IDOK, IDCANCEL, IDOK}));
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_FALSE(okIsDefault);
}

TEST_F(DialogTest, AModelessDialogLivesUntilDestroyed)
{
    CSampleDlg dlg;
    ASSERT_TRUE(dlg.Create(100));
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    CString name;
    dlg.GetDlgItemText(1001, name);
    EXPECT_STREQ(name, "start") << "OnInitDialog filled the controls";
    // The permanent map holds only windows tied to a C++ object, so the answer must be this very
    // dialog and not a temporary wrapper.
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, AModalDialogWhoseWindowIsDestroyedEndsItsLoop)
{
    vt::testing::UiScript script;
    script.dialogAs<CSampleDlg>(100, "", [](CSampleDlg& d) { d.DestroyWindow(); });
    CSampleDlg dlg;
    // A loop that missed the window's end would wait for input until a scripted dialog counts
    // as left open, and say so.
    ::testing::internal::CaptureStderr();
    // The window was destroyed without EndDialog, so no result was given and DoModal answers -1.
    EXPECT_EQ(dlg.DoModal(), -1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("its script left it open"), std::string::npos) << "no wait for input: " << said;
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A stop requested (the program ends on a signal, or the command is cancelled) ends every modal
// dialog as cancelled: one asked for while the stop stands is not made at all (its
// initialisation, which may start work of its own, does not run, and no script answers it), and
// one whose initialisation brought the stop ends before a script is asked.
TEST_F(DialogTest, ADialogAskedForWhileAStopIsRequestedEndsCancelledUnmade)
{
    bool stop = false;
    // The function reads stop by reference, so changing the local variable below is enough to
    // raise or withdraw the request.
    vt::win32::SetModalBreak([&] { return stop; });
    // Takes the function away however the test is left, an early return from a failed assertion
    // included. It is declared after stop and so destroyed before it, which keeps the function
    // from outliving the variable it reads.
    struct Reset {
        ~Reset() { vt::win32::SetModalBreak({}); }
    } reset;

    class CStopAtInit : public CSampleDlg {
    public:
        explicit CStopAtInit(bool& stop) : m_stop(stop) {}
        BOOL OnInitDialog() override
        {
            ++inits;
            // Raises the stop from inside the initialisation, before the dialog's script would be
            // asked.
            m_stop = true;
            return CSampleDlg::OnInitDialog();
        }
        int inits = 0;

    private:
        bool& m_stop;
    };
    {
        vt::testing::UiScript script; // no dialog may be offered
        stop = true;
        CStopAtInit dlg(stop);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.inits, 0) << "the dialog was not made";
        // Static because a lambda passed as a plain dialog procedure cannot capture a local. It is
        // set to 0 separately so that a repeated run in the same process starts afresh.
        static int rawInits = 0;
        rawInits = 0;
        // The same request made through the plain API, without a CDialog in between, must behave
        // alike.
        EXPECT_EQ(::DialogBoxParam(m_module, MAKEINTRESOURCE(100), nullptr,
                                   [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
                                       rawInits += msg == WM_INITDIALOG;
                                       return FALSE;
                                   },
                                   0),
                  IDCANCEL);
        EXPECT_EQ(rawInits, 0);
        stop = false;
        // The stop is off when DoModal begins, so this dialog is made and initialised once before
        // it ends as cancelled.
        CStopAtInit during(stop);
        EXPECT_EQ(during.DoModal(), IDCANCEL);
        EXPECT_EQ(during.inits, 1);
        EXPECT_TRUE(script.calls().empty()) << "no script was asked";
    }
    // The dialog before this one left the stop raised.
    stop = false;
    vt::testing::UiScript script;
    script.dialogAs<CSampleDlg>(100, "Sample", [](CSampleDlg& d) { d.EndDialog(IDOK); });
    CSampleDlg after;
    EXPECT_EQ(after.DoModal(), IDOK) << "without a stop the dialogs go on as before";
}
