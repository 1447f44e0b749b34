// CMainFrame_datamanager_test.cpp: the frame's commands that reach the data manager, each to its
// IDoorway member; a project choice that opens nothing dropping the connection; the commands
// without a connection; a keynote mapped on the keynote dialog's request; the mapping test.
#include "tray/CMainFrame.h"

#include <unistd.h>

#include <string>

#include "platform/win32/message.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/window_menu.h"
#include "testing/UiScript.h"
#include "tray/container/CDoorwayClient.h"
#include "tray/tests/PanelFixture.h"

namespace {

using vt::testing::UiScript;
using vt::tray_testing::kNoDataManager;

class DataManagerCommandTest : public vt::tray_testing::PanelTest {
protected:
    // A command of the panel's menu bar, chosen as the user would.
    void ChoosePanelMenu(int position, const char* item)
    {
        UiScript ui;
        ui.menuChoice(item);
        vt::win32::OpenMenuBarItem(Panel()->m_hWnd, position);
        vt::win32::test::PumpMessages();
    }
    // A command sent to the panel as its button would send it (also to a disabled button).
    void SendPanelCommand(int id)
    {
        ::SendMessage(Panel()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(Panel()->m_hWnd, id)));
        vt::win32::test::PumpMessages();
    }
    LRESULT MapKeynote(const char* key, const char* title)
    {
        return ::SendMessage(Frame(), PLANSMITH_WM_MAPKEYNOTE, reinterpret_cast<WPARAM>(new CString(key)),
                             reinterpret_cast<LPARAM>(new CString(title)));
    }
};

TEST_F(DataManagerCommandTest, EachCommandOfThePanelReachesItsDataManagerMember)
{
    struct Case {
        const char* id;
        int button;         // a button clicked, or 0
        int menuPosition;   // else a menu bar item chosen
        const char* item;
        std::vector<int> dispids; // Project and Catalogue ask for the buttons' state afterwards
    } cases[] = {
        {"Project", PANEL_BUTTON_PROJECT, 0, nullptr, {21, 17}},
        {"WorkSheets", PANEL_BUTTON_WORKSHEETS, 0, nullptr, {6}},
        {"Catalogue", PANEL_BUTTON_CATALOGUE, 0, nullptr, {7, 17}},
        {"Schedule", PANEL_BUTTON_SCHEDULE, 0, nullptr, {8}},
        {"Specifications", PANEL_BUTTON_SPECIFICATIONS, 0, nullptr, {9}},
        {"User Settings", 0, 0, "User Settings", {11}},
        {"Setup QRV", 0, 0, "Setup QRV", {12}},
    };
    OpenPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        doorway.calls.clear();
        if (c.button)
            ClickButton(c.button);
        else
            ChoosePanelMenu(c.menuPosition, c.item);
        EXPECT_EQ(doorway.Dispids(), c.dispids);
    }
    EXPECT_EQ(registration->factory.creations, 1);
    // Project names no drawing.
    doorway.calls.clear();
    ClickButton(PANEL_BUTTON_PROJECT);
    ASSERT_FALSE(doorway.calls.empty());
    EXPECT_EQ(doorway.calls[0].texts, std::vector<std::string>{"NoDrawing"});
}

TEST_F(DataManagerCommandTest, AProjectChoiceThatOpensNothingDropsTheConnectionAndTheNextCommandConnectsAnew)
{
    struct Case {
        const char* id;
        HRESULT answer;
    } cases[] = {{"S_FALSE", S_FALSE}, {"an error answer", E_FAIL}};
    OpenPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int creations = registration->factory.creations;
        doorway.answers[21] = c.answer;
        ClickButton(PANEL_BUTTON_PROJECT);
        EXPECT_EQ(app->m_pFrame->m_pDataManager, nullptr);
        EXPECT_EQ(doorway.refs, 0u) << "the data manager was released";
        EXPECT_FALSE(ButtonEnabled(PANEL_BUTTON_CATALOGUE)) << "no data manager, no active project";
        // Without a connection these do nothing at all ...
        doorway.calls.clear();
        for (int id : {PANEL_BUTTON_CATALOGUE, PANEL_BUTTON_SCHEDULE, PANEL_BUTTON_SPECIFICATIONS, 1009, 1010})
            SendPanelCommand(id);
        EXPECT_TRUE(doorway.calls.empty());
        EXPECT_EQ(registration->factory.creations, creations);
        // ... and WorkSheets connects again first.
        SendPanelCommand(PANEL_BUTTON_WORKSHEETS);
        EXPECT_EQ(registration->factory.creations, creations + 1);
        EXPECT_EQ(doorway.Dispids(), (std::vector<int>{25, 6}));
        doorway.answers.erase(21);
    }
}

TEST_F(DataManagerCommandTest, TheCommandsThatConnectSayWhenTheDataManagerCannotBeReached)
{
    OpenPanel();
    doorway.answers[21] = S_FALSE;
    ClickButton(PANEL_BUTTON_PROJECT); // drops the connection
    registration.reset();              // and the data manager is gone
    for (int id : {PANEL_BUTTON_PROJECT, PANEL_BUTTON_WORKSHEETS}) {
        SCOPED_TRACE(id);
        UiScript ui;
        ui.messageBox(kNoDataManager, IDOK);
        SendPanelCommand(id);
    }
    UiScript ui; // the others say nothing
    for (int id : {PANEL_BUTTON_CATALOGUE, PANEL_BUTTON_SCHEDULE, PANEL_BUTTON_SPECIFICATIONS, 1009, 1010})
        SendPanelCommand(id);
}

TEST_F(DataManagerCommandTest, TheKeynoteDialogsMappingRequestReachesTheMapperWithKeyAndTitle)
{
    struct Case {
        const char* id;
        HRESULT answer;
    } cases[] = {{"mapped", S_OK}, {"S_FALSE", S_FALSE}, {"an error answer", E_FAIL}};
    RegisterRecorder();
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        doorway.calls.clear();
        doorway.answers[19] = c.answer;
        UiScript ui;
        EXPECT_EQ(MapKeynote("01 10 00.A1", "Verify dimensions - on site"), 0);
        ASSERT_FALSE(doorway.calls.empty());
        EXPECT_EQ(doorway.calls.back().dispid, 19);
        EXPECT_EQ(doorway.calls.back().texts,
                  (std::vector<std::string>{"01 10 00.A1", "Verify dimensions - on site"}));
    }
    EXPECT_EQ(registration->factory.creations, 1) << "the first request connected, the others used it";
}

TEST_F(DataManagerCommandTest, AMappingRequestWithoutTheDataManagerSaysSoAndFreesItsTexts)
{
    ASSERT_TRUE(Start());
    UiScript ui;
    ui.messageBox(kNoDataManager, IDOK);
    // The two heap texts are the frame's to delete on this path too (the leak checker of the
    // sanitizer build would report them).
    EXPECT_EQ(MapKeynote("01 10 00.A1", "Verify dimensions"), 0);
}

TEST_F(DataManagerCommandTest, TheMappingTestAnswersWhatTheDataManagerSays)
{
    struct Case {
        const char* key;
        HRESULT answer;
        short expected;
    } cases[] = {
        {"01 10 00.A1", S_OK, 1},
        {"01 10 00.A2", S_OK, 0},
        {"01 10 00.A1", E_FAIL, 0}, // an error answer: not mapped
    };
    doorway.mapped["01 10 00.A1"] = 1;
    RegisterRecorder();
    ASSERT_TRUE(Start());
    UiScript ui; // connecting on the way says nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        doorway.answers[20] = c.answer;
        EXPECT_EQ(app->IsItemMapped(c.key), c.expected);
        EXPECT_EQ(doorway.calls.back().texts, std::vector<std::string>{c.key});
    }
    EXPECT_EQ(registration->factory.creations, 1);
}

TEST_F(DataManagerCommandTest, TheMappingTestWithoutTheDataManagerAnswersNotMappedQuietly)
{
    ASSERT_TRUE(Start());
    UiScript ui; // no message
    EXPECT_EQ(app->IsItemMapped("01 10 00.A1"), 0);
    EXPECT_EQ(app->IsItemMapped("01 10 00.A1"), 0);
}

TEST_F(DataManagerCommandTest, TheTrayMenusQrvItemShowsThePanelAndKeepsItShown)
{
    RegisterRecorder();
    ASSERT_TRUE(Start());
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        UiScript ui;
        ui.menuChoice("QRV");
        ClickIcon(WM_RBUTTONDOWN);
        EXPECT_TRUE(PanelShown());
    }
    EXPECT_EQ(registration->factory.creations, 1);
    // Without the data manager it says so, and opens nothing.
    End();
    registration.reset();
    ASSERT_TRUE(Start());
    UiScript ui;
    ui.menuChoice("QRV");
    ui.messageBox(kNoDataManager, IDOK);
    ClickIcon(WM_RBUTTONDOWN);
    EXPECT_EQ(Panel(), nullptr);
}

// "KillTESSACOM" is taken by the application thread, which posts the number 32790 to the frame
// as a message of its own, not as the tray menu's "QRV" command: the panel stays as it was,
// shown or hidden, and so does the connection.
TEST_F(DataManagerCommandTest, TheKillTessacomMessageLeavesThePanelAndTheConnectionAsTheyWere)
{
    OpenPanel();
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        Panel()->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        vt::win32::test::PumpMessages();
        ::PostThreadMessage(GetCurrentThreadId(), WM_PLANSMITH_KILL_TESSACOM, 0, 0);
        MSG msg;
        ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_PLANSMITH_KILL_TESSACOM, WM_PLANSMITH_KILL_TESSACOM, PM_REMOVE));
        EXPECT_TRUE(app->DispatchThreadMessageEx(&msg)) << "the application's map takes it";
        ASSERT_TRUE(::PeekMessage(&msg, Frame(), 32790, 32790, PM_NOREMOVE)) << "32790 posted to the frame";
        EXPECT_EQ(msg.message, 32790u);
        vt::win32::test::PumpMessages();
        EXPECT_EQ(PanelShown(), shown);
        EXPECT_TRUE(app->m_pFrame->HasDataManager());
        EXPECT_TRUE(doorway.calls.empty());
    }
    EXPECT_EQ(registration->factory.creations, 1);
}

// Standard input replaced by a pipe for the scope; the pipe's writing end is the test's.
class TypedInput {
public:
    TypedInput()
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        saved = ::dup(0);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        writer = fds[1];
    }
    ~TypedInput()
    {
        Close();
        ::dup2(saved, 0);
        ::close(saved);
    }
    void Type(const std::string& text) { EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void Close()
    {
        if (writer >= 0)
            ::close(writer);
        writer = -1;
    }

private:
    int saved = -1;
    int writer = -1;
};

// On a terminal the program ends through the tray menu's Exit when "quit" is typed and when the
// typed input ends: the frame goes and the data manager is released, then the loop ends. While
// a download runs that Exit is refused; the data manager is released when the program ends all
// the same.
TEST_F(DataManagerCommandTest, TypedQuitAndTheEndOfTypedInputReleaseTheDataManager)
{
    struct Case {
        const char* id;
        const char* typed;
        bool inputEnds;
        bool downloading;
    } cases[] = {
        {"quit typed", "left\nquit\n", false, false},
        {"the input ends", "left\n", true, false},
        {"quit typed while a download runs", "quit\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        OpenPanel();
        ASSERT_GT(doorway.refs, 0u);
        TypedInput input;
        input.Type(c.typed);
        if (c.inputEnds)
            input.Close();
        g_bDownloading = c.downloading;
        vt::win32::StartTerminalNotifyInput(true, [this] { app->EndThroughExit(); });
        for (int i = 0; i < 5; ++i) {
            vt::win32::test::AdvanceClock(100);
            vt::win32::test::PumpMessages();
        }
        MSG msg;
        EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop is ended";
        if (c.downloading) {
            EXPECT_NE(app->m_pFrame, nullptr) << "the Exit is refused while a download runs";
            app->ExitInstance(); // as the program's loop ends
            COleObjectFactory::RevokeAll();
            app.reset();
            g_bDownloading = false;
        }
        EXPECT_TRUE(!app || app->m_pFrame == nullptr) << "the frame is gone";
        EXPECT_EQ(doorway.refs, 0u) << "the data manager was released";
        End();
    }
}

} // namespace
