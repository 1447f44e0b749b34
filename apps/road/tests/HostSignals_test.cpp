// HostSignals_test.cpp: a shut-down (SIGTERM) of the CAD host with the plug-in and the data
// manager, run as the road runs it (PluginHost.h), while it waits for the portal in a dialog and
// while it posts thousands of doors (hundreds in the sanitizer build). The host must end by the
// signal within the time a shut-down gives it (the time is measured; a build without the address
// checker kills it 5 s after the signal, and fails then: KillAfter in PluginHost.h), and keep
// what was done: the drawing's changes in its
// automatic save, read back with ezdxf, and for a post every door either posted in the
// automatic save with its assignment in the project database, or in neither.
#include "apps/road/tests/PluginHost.h"

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "apps/road/DoorDrawing.h"

namespace {

using namespace road_host;

// The drawing of `doors` door references, written in the run folder.
std::string DoorDrawing(const vt::testing::TempDir& run, int doors)
{
    const std::string path = run.file("doors.dwg");
    double append = 0, save = 0;
    EXPECT_TRUE(vt::road::WriteDoorDrawing(path, doors, {"DOOR"}, append, save));
    return path;
}

// The assignments the project database holds for the worksheet (entity handle -> page), and
// the worksheet's live pages, read from the project database's report.
struct Assignments {
    std::map<std::string, std::string> pageOf;
    std::set<std::string> livePages;
};

Assignments ReadAssignments(const std::string& report, const std::string& sheet)
{
    Assignments a;
    std::istringstream in(report);
    bool inSheet = false;
    const std::regex page("^ +Page ([^ :]+):"), entity("^ +Entity ([0-9A-F]+) -> worksheet ([^ ]+) page ([^ ]+)$"),
        worksheet("^ +Worksheet ([^ ]+) ");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, worksheet))
            inSheet = m[1] == sheet;
        else if (inSheet && std::regex_search(line, m, page))
            a.livePages.insert(m[1]);
        else if (std::regex_search(line, m, entity) && m[2] == sheet)
            a.pageOf[m[1]] = m[3];
    }
    return a;
}

// The handles of the doors the transcript says were handed to the worksheet, in order.
std::vector<std::string> AddedDoors(const std::string& transcript)
{
    std::vector<std::string> handles;
    const std::regex added("QRV Worksheet item Added for DOOR/([0-9A-F]+)");
    for (std::sregex_iterator it(transcript.begin(), transcript.end(), added), end; it != end; ++it)
        handles.push_back((*it)[1]);
    return handles;
}

// A dialog waits for the portal, which holds its reply: the signal ends the dialog as cancelled,
// no further request goes out, and the host ends by the signal with the drawing's unsaved change
// in its automatic save; the drawing itself is left as it was.
TEST_F(PluginHost, ASignalWhileADialogWaitsForThePortalEndsTheHostAndKeepsTheChanges)
{
    const std::string drawing = DoorDrawing(run, 3);
    const std::string before = vt::testing::ReadFileBytes(drawing);
    // The project list the master pane's first portal dialog asks for.
    const std::string held = "/app/ARCH/fetchProjects.do";
    ASSERT_TRUE(portal->Control("/_control/rule?path=" + held + "&action=hold"));
    Start("OPEN " + drawing + "\nLINE 0,0 7,7 \nVTPANE 0 L\nQSAVE\n");
    ASSERT_TRUE(WaitFor([&](const std::string&) { return portal->Arrived(held) >= 1; })) << Transcript();
    ASSERT_TRUE(WaitFor([](const std::string& t) {
        return t.find("scenario: dialog \"Retrieving information from web site\"") != std::string::npos;
    })) << Transcript();

    double seconds = 0;
    const int status = SignalAndWait(SIGTERM, KillAfter(), seconds);
    std::printf("The host ended %.3f s after SIGTERM in the dialog waiting for the portal\n", seconds);
    RecordProperty("seconds_from_signal_to_end", std::to_string(seconds));
    const std::string transcript = Transcript(), errors = Errors();
    ASSERT_EQ(status, 128 + SIGTERM) << "killed " << KillAfter() << " s after the signal (-1) or ended otherwise\n"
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
    EXPECT_EQ(vt::testing::ReadFileBytes(drawing), before) << "the drawing is saved only when the user saves it";
}

// A post of thousands of doors, signalled once posting has visibly begun: the post stops at its
// next door, the host ends by the signal, and each door is posted in both the automatic save
// (its posted mark) and the project database (its assignment, to a live page of the worksheet),
// or in neither. Two doors inserted and saved before the post are posted in both; the doors the
// post handed over before the signal have their assignments pending (an automatic save is not a
// save of the drawing), so they are in neither: the copy holds them as before the post.
TEST_F(PluginHost, ASignalDuringAPostKeepsEachDoorPostedInBothTheCopyAndTheDatabaseOrInNeither)
{
    // A post of thousands of doors, as a user's is. After the signal the host writes the whole
    // drawing to its automatic save: an optimised build ends 0.2 s after the signal with 2,000
    // doors, while the sanitizer build needs about 0.9 s of processor time plus 1.5 ms a door on
    // a crowded machine, so there the drawing has 500, which still puts the signal early in the
    // post and the end well within the kill bound.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kDoors = 500;
#else
    constexpr int kDoors = 3000;
#endif
    const std::string drawing = DoorDrawing(run, kDoors);
    const std::string added = "QRV Worksheet item Added for DOOR/";
    Start("OPEN " + drawing + "\nVTPANE 0 L\nINSERT DOOR -10,5\nINSERT DOOR -20,5\nQSAVE\nQRVPostAll\nQSAVE\n");
    std::vector<std::string> saved;
    ASSERT_TRUE(WaitFor([&](const std::string& t) {
        const size_t post = t.find("Command: QRVPostAll");
        if (post == std::string::npos)
            return false;
        saved = AddedDoors(t.substr(0, post));
        return Count(t.substr(post), added) >= 20;
    })) << Transcript();
    ASSERT_EQ(saved.size(), 2u) << "the two doors inserted before the post were posted";

    double seconds = 0;
    const int status = SignalAndWait(SIGTERM, KillAfter(), seconds);
    const std::string transcript = Transcript(), errors = Errors();
    const std::string post = transcript.substr(transcript.find("Command: QRVPostAll"));
    const int announced = Count(post, added);
    std::printf("The host ended %.3f s after SIGTERM during the post (the post stopped after %.3f s, the automatic "
                "save was said after %.3f s), %d of %d doors handed over\n",
                seconds, SecondsUntilSaid("*Cancel*"), SecondsUntilSaid("Changes to "), announced, kDoors);
    RecordProperty("seconds_from_signal_to_end", std::to_string(seconds));
    RecordProperty("doors_handed_over", announced);
    ASSERT_EQ(status, 128 + SIGTERM) << "killed " << KillAfter() << " s after the signal (-1) or ended otherwise\n"
                                     << errors;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(post, m, std::regex("\\*Cancel\\* ([0-9]+) of ([0-9]+) changes posted")))
        << post.substr(post.size() > 2000 ? post.size() - 2000 : 0);
    const int handedOver = std::stoi(m[1]);
    EXPECT_EQ(handedOver, announced);
    EXPECT_GE(handedOver, 20);
    EXPECT_LT(handedOver, kDoors) << "the signal came mid-post";

    const std::vector<std::string> copies = Autosaves();
    ASSERT_EQ(copies.size(), 1u) << errors;
    const DrawingFacts kept = ReadDrawingFacts(copies[0], "DOOR");
    EXPECT_EQ(kept.auditErrors, 0);
    ASSERT_EQ(kept.doors.size(), static_cast<size_t>(kDoors + 2));
    std::set<std::string> postedInCopy;
    for (const auto& [handle, mark] : kept.doors)
        if (mark)
            postedInCopy.insert(handle);

    const Assignments db = ReadAssignments(vt::road::ProjectReport(), "N-DOORS");
    std::set<std::string> assigned;
    for (const auto& [handle, page] : db.pageOf) {
        assigned.insert(handle);
        EXPECT_EQ(db.livePages.count(page), 1u) << "door " << handle << " is assigned to page " << page
                                                << ", which the worksheet does not hold";
    }
    EXPECT_EQ(assigned, postedInCopy) << "a door posted in the copy or in the database only";
    EXPECT_EQ(assigned, std::set<std::string>(saved.begin(), saved.end()))
        << "the doors saved before the post, and no door of the post whose assignment was not stored";
    const DrawingFacts file = ReadDrawingFacts(drawing, "DOOR");
    EXPECT_EQ(file.doors.size(), static_cast<size_t>(kDoors + 2)) << "the drawing as saved before the post";
}

// A drawing attached to a project and its doors posted, its first save not made yet, kept in an
// automatic save at SIGTERM: opened again from that copy, it is the same drawing, not another
// one's copy. It keeps its id (no "The QRV information for this drawing ... has been deleted.")
// and its project; the doors whose assignments were not stored yet are posted again (the copy
// marks none of them posted), and its save stores it under that id, its doors on their page,
// none made twice.
TEST_F(PluginHost, ARecoveredPostedDrawingKeepsItsIdAndItsPages)
{
    const std::string drawing = DoorDrawing(run, 3);
    const std::string idSaid = "QrvDwgDBID is: ";
    Start("OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nQRVDUMP\nVTWAITDROP 600\n");
    std::string id;
    ASSERT_TRUE(WaitFor([&](const std::string& t) {
        const size_t at = t.find(idSaid);
        if (at == std::string::npos || t.find("Seconds to wait for a drop: ", at) == std::string::npos)
            return false;
        id = t.substr(at + idSaid.size(), t.find_first_of("\r\n", at) - at - idSaid.size());
        return true;
    })) << Transcript();
    ASSERT_EQ(Count(Transcript(), "QRV Worksheet item Added for DOOR/"), 3) << Transcript();
    double seconds = 0;
    ASSERT_EQ(SignalAndWait(SIGTERM, KillAfter(), seconds), 128 + SIGTERM) << Transcript() << Errors();
    ASSERT_EQ(Autosaves().size(), 1u) << Errors();

    Start("OPEN " + drawing + "\nYes\nQRVDUMP\nVTPANE 0 L\nQRVPostAll\nQSAVE\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string again = Transcript();
    EXPECT_NE(again.find(drawing + " is opened from its automatic save "), std::string::npos) << again;
    EXPECT_EQ(again.find("has been deleted"), std::string::npos) << again;
    EXPECT_NE(again.find(idSaid + id + "\n"), std::string::npos) << "the id " << id << " kept:\n" << again;
    EXPECT_TRUE(Autosaves().empty()) << "saved: the copy goes";
    const std::string report = vt::road::ProjectReport();
    EXPECT_NE(report.find("doors.dwg: 3 assignment(s)"), std::string::npos) << report;
    const Assignments db = ReadAssignments(report, "N-DOORS");
    EXPECT_EQ(db.pageOf.size(), 3u) << report;
    for (const auto& [handle, page] : db.pageOf)
        EXPECT_EQ(db.livePages.count(page), 1u) << "door " << handle << " on page " << page << "\n" << report;
    EXPECT_EQ(db.livePages.size(), 2u) << "the template's page and the page of the three doors, which are alike: "
                                          "none made twice\n"
                                       << report;
    EXPECT_EQ(Count(report, "Drawing "), 1) << "one drawing, under its one id\n" << report;
}

} // namespace
