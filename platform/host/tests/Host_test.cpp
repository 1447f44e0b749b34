// Host_test.cpp: applications loaded and unloaded, command lookup, queued input, the document
// notifications in order, and document locks.
#include "platform/host/tests/HostFixture.h"

#include <cstdlib>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcEdCommandStack.h"
#include "platform/host/aced.h"
#include "platform/win32/modules.h"
#include "platform/win32/registry.h"

namespace {

using Lines = std::vector<std::string>;

// A real function to register: addCommand refuses a null one with eInvalidInput, so commands
// tested just for their registration or lookup use this.
void noop() {}

class HostLoading : public HostFixture {};

TEST_F(HostLoading, LoadTellsDllMainThenEntryMessagesAndUnloadTheReverse)
{
    // A second drawing is opened before the load, so the order of kLoadDwgMsg over two documents
    // can be told.
    run("NEW\n");
    ASSERT_TRUE(loadPlugin());
    // Every open document gets kLoadDwgMsg, the current one (Drawing2) last.
    EXPECT_EQ(log(), (Lines{"DllMain attach", "kInitAppMsg", "kLoadDwgMsg Drawing1.dwg", "kLoadDwgMsg Drawing2.dwg"}));
    clearLog();
    std::string t = run("ARX U vthosttestplugin\n");
    EXPECT_NE(t.find("vthosttestplugin unloaded."), std::string::npos) << t;
    EXPECT_EQ(logOf({"k", "DllMain"}), (Lines{"kUnloadAppMsg", "DllMain detach"}));
    EXPECT_EQ(GetModuleHandle("vthosttestplugin.arx"), nullptr);
}

TEST_F(HostLoading, ArxLoadFindsTheApplicationInTheArxPathFolders)
{
    // The folder is the library's path up to its last slash; the loads below then give a bare
    // name, which can be found just through ArxPath.
    std::string plugin = VT_HOST_TEST_PLUGIN;
    std::string folder = plugin.substr(0, plugin.rfind('/'));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vellumtide\\Host", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    // The first folder does not exist: the search must go on past it to the one after the
    // semicolon.
    std::string value = "/nonexistent/folder;" + folder;
    // The size given for a REG_SZ value counts the terminating null, hence the + 1.
    RegSetValueEx(key, "ArxPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    EXPECT_EQ(acedArxLoad("VTHOSTTESTPLUGIN.arx"), RTNORM);
    // The name now lacks the extension and differs in case, yet it must be known as the
    // application already loaded.
    EXPECT_EQ(acedArxLoad("vthosttestplugin"), RTERROR) << "loaded twice";
    EXPECT_EQ(acedArxUnload("VthostTestPlugin"), RTNORM);
    EXPECT_EQ(acedArxLoad("nosuchapplication"), RTERROR);
}

TEST_F(HostLoading, RefusesWhatCannotBeAnApplication)
{
    EXPECT_FALSE(host.load("/nonexistent/libmissing.so"));
    // This library does open, so the refusal comes later than for the missing file above, and the
    // host has to close it again.
    EXPECT_FALSE(host.load(VT_HOST_NOENTRY)); // no acrxEntryPoint
    EXPECT_NE(host.transcript().find("has no entry point acrxEntryPoint"), std::string::npos) << host.transcript();
    EXPECT_EQ(GetModuleHandle("vthostnoentry"), nullptr) << "the library was closed again";
    {
        vt::testing::ScopedEnv refuse("VT_TEST_DLLMAIN_REFUSE", "1");
        // Cleared first, so that the code read below comes from this LoadLibrary and not from an
        // earlier call.
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(VT_HOST_NOENTRY), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    }
}

TEST_F(HostLoading, LockedApplicationIsNotUnloaded)
{
    // Set before the load and kept until the test ends, so it covers both the load and the attempt
    // to unload.
    vt::testing::ScopedEnv locked("VT_TEST_PLUGIN_LOCKED", "1");
    ASSERT_TRUE(loadPlugin());
    std::string t = run("ARX U vthosttestplugin\n");
    EXPECT_NE(t.find("vthosttestplugin is locked and cannot be unloaded."), std::string::npos) << t;
    EXPECT_TRUE(acrxApplicationIsLocked("vthosttestplugin"));
    EXPECT_NE(GetModuleHandle("vthosttestplugin"), nullptr);
}

TEST_F(HostLoading, ModuleHandleAnswersToItsNamesWithoutCase)
{
    ASSERT_TRUE(loadPlugin());
    // The handle found by the library's file name is the yardstick for the other spellings below.
    HMODULE m = GetModuleHandle("libvthosttestplugin.so");
    ASSERT_NE(m, nullptr);
    // A folder in front is ignored, even one the library does not lie in. A mere beginning of the
    // name ("vthosttest") or the extension .exe does not match.
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"vthosttestplugin", true},       {"VTHOSTTESTPLUGIN.ARX", true}, {"VtHostTestPlugin.dll", true},
        {"C:\\Apps\\vthosttestplugin.arx", true}, {"vthosttest", false},   {"vthosttestplugin.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetModuleHandle(c.name) == m, c.found);
    }
    // A null name asks for the running program itself, as in Win32.
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
}

TEST_F(HostLoading, ApplicationSharesTheHostsRegistriesAndCommandStack)
{
    ASSERT_TRUE(loadPlugin());
    // The application registered its commands in the host's stack and its reactor with the
    // editor found in the one system registry.
    ASSERT_NE(acedRegCmds, nullptr);
    EXPECT_NE(acedRegCmds->lookupGlobalCmd("TESTLOCK"), nullptr);
    // Had the library brought its own copy of the editor, its reactor would be registered there
    // and the host's count would be 0.
    EXPECT_EQ(acedEditor->vtReactors().size(), 1u);
    EXPECT_EQ(acDocManager->vtReactors().size(), 1u);
}

TEST_F(HostLoading, RegistrationsLeftAtUnloadAreRemovedAndTheLibraryKept)
{
    vt::testing::ScopedEnv leak("VT_TEST_PLUGIN_LEAK", "1");
    ASSERT_TRUE(loadPlugin());
    std::string t = run("ARX U vthosttestplugin\n");
    EXPECT_NE(t.find("vthosttestplugin left registrations behind, removed and kept in memory:\n  command VTLEAK "
                     "TESTLEAK\n  editor reactor"),
              std::string::npos)
        << t;
    // The host must drop both leftovers itself: a command or reactor still listed would lead later
    // input into an application that has been told to unload.
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("TESTLEAK"), nullptr);
    EXPECT_TRUE(acedEditor->vtReactors().empty());
    // A command runs without reaching the application's reactor.
    clearLog();
    run("LINE 0,0 1,0 \n");
    EXPECT_TRUE(log().empty());
}

class HostCommands : public HostFixture {};

TEST_F(HostCommands, LookupByNameAndPrefix)
{
    ASSERT_TRUE(loadPlugin());
    // The global and local names differ, so the rows below show which of the two a prefix lets
    // match.
    ASSERT_EQ(acedRegCmds->addCommand("VTLOCAL", "GLOBALONLY", "LOKAL", ACRX_CMD_MODAL, noop), Acad::eOk);
    // A space ends an answer as Enter does. In the last row 0,0 is the first point, 'ZOOM takes 2X
    // as its own answer, 1,0 goes to the LINE still waiting, and the final space is the empty
    // answer that ends it.
    struct Case {
        const char* input;
        const char* expect; // text the transcript must hold
    } cases[] = {
        {"testtrans\n", "transparent ran"},
        {"_TestTrans\n", "transparent ran"},
        {"lokal\n", "Command: lokal"},
        {"_LOKAL\n", "Unknown command \"LOKAL\"."},  // "_" takes global names only
        {"_globalonly\n", "Command: _globalonly"},
        {".TESTTRANS\n", "Unknown command \"TESTTRANS\"."}, // "." takes built-in commands only
        {"._line 0,0 1,1 \n", "Specify first point: 0,0"},
        {"'testtrans\n", "transparent ran"},
        {"nosuch\n", "Unknown command \"NOSUCH\"."},
        {"TESTECHO 'TESTTRANS hi\n", "transparent ran\nEcho: hi\necho hi"},
        {"TESTECHO 'TESTLOCK there\n", "** That command may not be invoked transparently **\nEcho: there"},
        {"LINE 0,0 'ZOOM 2X 1,0 \n", "Specify next point or [Undo]: 1,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string t = run(c.input);
        EXPECT_NE(t.find(c.expect), std::string::npos) << t;
    }
    // The rows share one log, so it holds the three failed lookups in table order, in capitals and
    // without their prefix.
    EXPECT_EQ(logOf({"unknownCommand"}), (Lines{"unknownCommand LOKAL", "unknownCommand TESTTRANS", "unknownCommand NOSUCH"}));
}

TEST_F(HostCommands, RegistrationRefusesDuplicatesAndRemovesGroups)
{
    AcEdCommandStack* s = acedRegCmds;
    EXPECT_EQ(s->addCommand("G1", "ONE", "ONE", ACRX_CMD_MODAL, noop), Acad::eOk);
    EXPECT_EQ(s->addCommand("G2", "one", "uno", ACRX_CMD_MODAL, noop), Acad::eDuplicateKey);
    // TWO is free as a global name; the clash is between the local name One and the ONE registered
    // above. Names are compared across groups and without case.
    EXPECT_EQ(s->addCommand("G2", "TWO", "One", ACRX_CMD_MODAL, noop), Acad::eDuplicateKey);
    EXPECT_EQ(s->addCommand("G2", "TWO", "TWO", ACRX_CMD_MODAL, nullptr), Acad::eInvalidInput);
    EXPECT_EQ(s->addCommand("G1", "THREE", "THREE", ACRX_CMD_MODAL, noop), Acad::eOk);
    EXPECT_EQ(s->removeCmd("G1", "three"), Acad::eOk);
    EXPECT_EQ(s->removeCmd("G1", "THREE"), Acad::eKeyNotFound);
    // ONE is all that is left in G1 by now. Removing the group takes it along, so a second removal
    // finds no group.
    EXPECT_EQ(s->removeGroup("g1"), Acad::eOk);
    EXPECT_EQ(s->lookupCmd("ONE"), nullptr);
    EXPECT_EQ(s->removeGroup("G1"), Acad::eKeyNotFound);
}

TEST_F(HostCommands, QueuedStringsRunAfterTheCommandEndsInOrderWithoutEcho)
{
    ASSERT_TRUE(loadPlugin());
    clearLog();
    std::string t = run("TESTQUEUE\n");
    // The command's string, then the reactor's (queued in commandEnded), each its own input.
    EXPECT_NE(t.find("queued\nEcho: \necho fromcommand\nEcho: \necho fromreactor"), std::string::npos) << t;
    // Exactly two TESTECHO entries: the reactor queues its string when TESTQUEUE ends, not again
    // after each echo, which would go on without end.
    EXPECT_EQ(logOf({"commandEnded"}),
              (Lines{"commandEnded TESTQUEUE", "commandEnded TESTECHO", "commandEnded TESTECHO"}));
}

TEST_F(HostCommands, StringForAnotherDocumentWaitsUntilItIsCurrent)
{
    ASSERT_TRUE(loadPlugin());
    AcApDocument* first = acDocManager->curDocument();
    run("NEW\n");
    AcApDocument* second = acDocManager->curDocument();
    ASSERT_NE(first, second);
    // The flags: do not activate the document, do not wrap up an inactive one, do echo the string.
    // The echo is why "Command: TESTECHO" is expected below.
    acDocManager->sendStringToExecute(first, "TESTECHO waited\n", false, false, true);
    std::string t = run("LINE 0,0 1,0 \n");
    EXPECT_EQ(t.find("waited"), std::string::npos) << t;
    acDocManager->activateDocument(first);
    // Nothing is typed here; the run just lets the host take what was queued for the document now
    // current.
    t = run("");
    EXPECT_NE(t.find("Command: TESTECHO\nEcho: waited\necho waited"), std::string::npos) << t;
}

TEST_F(HostCommands, AcedCommandRunsABuiltinOnlyInsideACommand)
{
    ASSERT_TRUE(loadPlugin());
    ads_point a = {0, 0, 0}, b = {1, 1, 0};
    // The empty string stands for the Enter that ends LINE, and RTNONE closes the argument list.
    // With no command active the call must fail and draw nothing.
    EXPECT_EQ(acedCommand(RTSTR, "_LINE", RTPOINT, a, RTPOINT, b, RTSTR, "", RTNONE), RTERROR);
    EXPECT_TRUE(CurrentSpaceCount() == 0);
    std::string t = run("TESTRUNLINE\n");
    // 5100 is RTNORM: the same kind of call succeeds when made from within a running command.
    EXPECT_NE(t.find("acedCommand 5100"), std::string::npos) << t;
}

} // namespace
