// HostSignals_test.cpp: a shut-down (SIGTERM) of the CAD host with the plug-in and the data
// manager, run as the road runs it (PluginHost.h), while it waits for the portal in a dialog.
// The host must end by the signal within the time a shut-down gives it (2 s is what is
// measured; the test kills it 5 s after the signal, and fails then), and keep what was done: the
// drawing's changes in its automatic save, read back with ezdxf.
#include "apps/road/tests/PluginHost.h"

#include "apps/road/DoorDrawing.h"

namespace {

using namespace road_host;

constexpr int kKillAfter = 5; // seconds after the signal

// The drawing of `doors` door references, written in the run folder.
std::string DoorDrawing(const vt::testing::TempDir& run, int doors)
{
    const std::string path = run.file("doors.dwg");
    double append = 0, save = 0;
    EXPECT_TRUE(vt::road::WriteDoorDrawing(path, doors, {"DOOR"}, append, save));
    return path;
}

// A dialog waits for the portal, which holds its reply: the signal ends the dialog as cancelled,
// no further request goes out, and the host ends by the signal with the drawing's unsaved change
// in its automatic save; the drawing itself is left as it was.
TEST_F(PluginHost, ASignalWhileADialogWaitsForThePortalEndsTheHostAndKeepsTheChanges)
{
    const std::string drawing = DoorDrawing(run, 3);
    const std::string before = ReadText(drawing);
    // The project list the master pane's first portal dialog asks for.
    const std::string held = "/app/ARCH/fetchProjects.do";
    ASSERT_TRUE(portal->Control("/_control/rule?path=" + held + "&action=hold"));
    Start("OPEN " + drawing + "\nLINE 0,0 7,7 \nVTPANE 0 L\nQSAVE\n");
    ASSERT_TRUE(WaitFor([&](const std::string&) { return portal->Arrived(held) >= 1; })) << Transcript();
    ASSERT_TRUE(WaitFor([](const std::string& t) {
        return t.find("scenario: dialog \"Retrieving information from web site\"") != std::string::npos;
    })) << Transcript();

    double seconds = 0;
    const int status = SignalAndWait(SIGTERM, kKillAfter, seconds);
    std::printf("The host ended %.3f s after SIGTERM in the dialog waiting for the portal\n", seconds);
    RecordProperty("seconds_from_signal_to_end", std::to_string(seconds));
    const std::string transcript = Transcript(), errors = Errors();
    ASSERT_EQ(status, 128 + SIGTERM) << "killed " << kKillAfter << " s after the signal (-1) or ended otherwise\n"
                                     << transcript << errors;
    EXPECT_EQ(portal->Arrived(held), 1) << "a request went out after the signal";
    EXPECT_NE(transcript.find("SIGTERM: the host ends; changed drawings are kept in automatic saves."),
              std::string::npos)
        << transcript;

    const std::vector<std::string> copies = Autosaves();
    ASSERT_EQ(copies.size(), 1u) << errors;
    EXPECT_NE(errors.find("changes not saved: " + drawing + " (kept in " + copies[0] + ")"), std::string::npos)
        << errors;
    const DrawingFacts kept = ReadDrawingFacts(copies[0], "DOOR");
    EXPECT_EQ(kept.auditErrors, 0);
    EXPECT_EQ(kept.doors.size(), 3u);
    EXPECT_EQ(kept.lines, std::vector<std::string>{"0,0 7,7"}) << "the line drawn before the signal";
    EXPECT_EQ(ReadText(drawing), before) << "the drawing is saved only when the user saves it";
}

} // namespace
