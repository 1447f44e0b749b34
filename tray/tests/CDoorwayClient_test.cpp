// CDoorwayClient_test.cpp: how the tray program reaches the data manager: no registered class,
// a running object attached or (refusing) replaced by a new one, a new object made; and error
// answers traced and taken as S_FALSE.
#include "tray/container/CDoorwayClient.h"

#include <fstream>
#include <sstream>

#include "foundation/CRTraceLog.h"
#include "testing/UiScript.h"
#include "tray/tests/RecordingDoorway.h"
#include "tray/tests/TrayFixture.h"

namespace {

using vt::testing::UiScript;
using vt::tray_testing::RecordingDoorway;
using vt::tray_testing::RecordingDoorwayRegistration;

// Checks how the client connects to the data manager and how it converts the results of calls.
// Constructing a client already tries to connect, so each test prepares the class registration,
// the running object and the expected message box first. Recording objects stand on the other side
// and count references and creations, which shows whom the client chose and that it let go. The
// conversion test needs no connection, only a trace file.
class DoorwayClientTest : public vt::tray_testing::TrayTest {};

TEST_F(DoorwayClientTest, WithoutTheRegisteredClassNothingConnectsAndTheReasonIsKept)
{
    // No registration object exists in this test, so looking up the class id fails; the
    // constructor still returns and keeps the reason as text.
    CDoorwayClient client;
    EXPECT_FALSE(client.m_bConnected);
    EXPECT_FALSE(client.m_pDoorway);
    EXPECT_EQ(client.m_strError.str(),
              "Can't get the class Id for Plansmith.  Probably not yet registered to the system.");
}

TEST_F(DoorwayClientTest, ARunningObjectIsAttachedAndOneThatRefusesIsReplacedByANewOne)
{
    struct Case {
        const char* id;
        bool running;
        bool runningAnswersDispatch;
        int creations;
        bool refusedMessage;
    } cases[] = {
        {"nothing running: a new object", false, true, 1, false},
        {"a running object: attached", true, true, 0, false},
        {"a running object without IDispatch: a new object", true, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingDoorway made;
        RecordingDoorwayRegistration registration(made);
        RecordingDoorway running;
        running.answersDispatch = c.runningAnswersDispatch;
        DWORD cookie = 0;
        if (c.running) {
            // A weak registration adds no lasting reference, which is why the running object's
            // count can be back at 0 below while it is still registered.
            ASSERT_EQ(S_OK, RegisterActiveObject(static_cast<IDoorway*>(&running), CLSID_Doorway, ACTIVEOBJECT_WEAK,
                                                 &cookie));
        }
        UiScript ui;
        if (c.refusedMessage)
            ui.messageBox("Unable to establish communication with running Plansmith. Creating new instance.", IDOK);
        {
            CDoorwayClient client;
            EXPECT_TRUE(client.m_bConnected);
            ASSERT_TRUE(client.m_pDoorway);
            EXPECT_EQ(registration.factory.creations, c.creations);
            // With a creation expected the client must hold the new object, otherwise the running
            // one.
            IDoorway* expected = c.creations ? static_cast<IDoorway*>(&made) : static_cast<IDoorway*>(&running);
            EXPECT_EQ(client.m_pDoorway.GetInterfacePtr(), expected);
            EXPECT_TRUE(client.Connect()) << "a held interface answers at once";
            EXPECT_EQ(registration.factory.creations, c.creations);
        }
        // The inner scope has ended, so the client's destructor has run before the counts are
        // read.
        EXPECT_EQ(made.refs, 0u) << "the client released what it held";
        EXPECT_EQ(running.refs, 0u);
        if (c.running)
            RevokeActiveObject(cookie, nullptr);
    }
}

TEST_F(DoorwayClientTest, AnErrorAnswerIsTracedAndTakenAsSFalse)
{
    const std::string log = dir.file("trace.txt");
    CRTraceLog::Get()->SetPath(log.c_str());
    // Success depends on the sign bit: 2 is a success code and passes unchanged, while 0x80004005
    // (E_FAIL) and 0x80020009 are negative and become S_FALSE.
    struct Case {
        HRESULT hr;
        HRESULT answer;
        const char* traced; // "" for nothing
    } cases[] = {
        {S_OK, S_OK, ""},
        {S_FALSE, S_FALSE, ""},
        {2, 2, ""}, // a success code other than the two
        {E_FAIL, S_FALSE, "TessacomTalk: IDoorway::Mapper failed with 0x80004005"},
        {static_cast<HRESULT>(0x80020009), S_FALSE, "TessacomTalk: IDoorway::Mapper failed with 0x80020009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hr);
        // Empties the log before each case, so a line traced by an earlier one cannot satisfy or
        // spoil the search.
        std::ofstream(log, std::ios::trunc).close();
        EXPECT_EQ(CDoorwayClient::Answer(c.hr, "Mapper"), c.answer);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        const std::string written = text.str();
        if (*c.traced)
            EXPECT_NE(written.find(c.traced), std::string::npos) << written;
        else
            EXPECT_EQ(written.find("IDoorway"), std::string::npos) << written;
    }
    CRTraceLog::Get()->SetPath("");
}

} // namespace
