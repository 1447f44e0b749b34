// PageEdits_test.cpp: what the user types into the data manager reaches the project database
// and the drawing, with the CAD host and the plug-in run as the road runs them (PluginHost.h) on
// a copy of the road's sample drawing (doors 35, 3A and 3F, marked D01, D02 and D03, posted to a
// page each). A value typed into a page editor ("QRV Worksheet", opened from a door's context
// menu) and answered Yes at "Save changes?" is stored whatever ends the editing: the window's
// own close, another page opened in it, the host's CLOSE, QUIT, QSAVE, a log-out (SIGTERM) and
// the automatic save recovered after it. The project database is read back, the drawing with
// ezdxf.
#include "apps/road/tests/PluginHost.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

namespace {

using namespace road_host;

// The sample drawing, copied into the run folder.
std::string SampleDrawing(const vt::testing::TempDir& run)
{
    const std::string path = run.file("plan.dwg");
    std::error_code ec;
    std::filesystem::copy_file(kShare + "/road/sample.dwg", path, ec);
    EXPECT_FALSE(ec) << ec.message();
    return path;
}

// The script's lines that attach the drawing to a new project and post its doors, saved.
std::string PostedDrawing(const std::string& drawing)
{
    return "OPEN " + drawing + "\nVTPANE 0 L\nQRVPostAll\nQSAVE\n";
}

// Door `handle`'s page opened in the page editor from its context menu ("QRV Worksheet").
std::string OpenPage(const std::string& handle)
{
    return "VTRCLICK\n#" + handle + "\n\n32788\n";
}

// The Mark of the page shown replaced by `value` in its field, typed and not committed.
std::string TypeMark(const std::string& value)
{
    std::string s = "VTCLICK\nQRV Worksheet\n420,81\nVTKEY END\n";
    for (int i = 0; i < 8; ++i)
        s += "VTKEY BACK\n";
    return s + "VTTYPE\n" + value + "\n";
}

// The window's own "Save Changes" button.
const char kSaveButton[] = "VTCLICK\nQRV Worksheet\n325,468\n";

// The page editor's question answered Yes.
const char kSayYes[] = "message box \"Save changes?\" -> IDYES";

std::string MarkOf(const DrawingFacts& f, const std::string& handle)
{
    const auto it = f.attribs.find(handle + " MARK");
    return it == f.attribs.end() ? std::string("(none)") : it->second;
}

// The Marks of the doors' worksheet's live pages, sorted: the template's page (D01) and one page
// for each door.
std::vector<std::string> Marks()
{
    std::vector<std::string> marks = vt::road::PageValues("N-DOORS", "Mark");
    std::sort(marks.begin(), marks.end());
    return marks;
}

// Each way the editing can end after door 35's Mark was typed, the typed value left in its
// field: the value reaches the page in the project database and door 35's attribute in the
// drawing file, once the user answered Yes to the page editor and to the drawing's save.
struct Ending {
    const char* name;
    std::string script; // after the typing
    bool asked;         // the page editor asks "Save changes?"
};

class PageEdits : public PluginHost, public ::testing::WithParamInterface<Ending> {};

TEST_P(PageEdits, ATypedValueAnsweredYesReachesThePageAndTheDrawing)
{
    const std::string drawing = SampleDrawing(run);
    Start(PostedDrawing(drawing) + OpenPage("35") + TypeMark("D01-X") + GetParam().script, kSayYes);
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string transcript = Transcript();
    EXPECT_EQ(transcript.find("scenario: message box \"Save changes?\"") != std::string::npos, GetParam().asked)
        << transcript;
    EXPECT_EQ(Marks(), (std::vector<std::string>{"D01", "D01-X", "D02", "D03"}))
        << vt::road::ProjectReport() << transcript;
    const DrawingFacts file = ReadDrawingFacts(drawing, "DOOR");
    EXPECT_EQ(MarkOf(file, "35"), "D01-X") << transcript;
    EXPECT_EQ(MarkOf(file, "3A"), "D02");
    EXPECT_TRUE(Autosaves().empty()) << "saved: no copy is left";
}

const Ending kEndings[] = {
    // The host's CLOSE: the page editor asks first, then the drawing, now changed, is saved.
    {"Close", "CLOSE\nYes\n", true},
    {"Quit", "QUIT\nYes\n", true},
    {"QsaveThenQuit", "QSAVE\nQUIT\n", true},
    // Another door's page opened in the same window: the edited page is asked about first.
    {"AnotherPageThenQsave", OpenPage("3A") + "QSAVE\n", true},
    // Saved with the window's button: a pending change of the drawing, which now counts as
    // changed, so that CLOSE asks to save it.
    {"SaveButtonThenClose", std::string(kSaveButton) + "CLOSE\nYes\n", false},
};

INSTANTIATE_TEST_SUITE_P(Endings, PageEdits, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

// A log-out (SIGTERM) while door 35's Mark was typed (and left in its field, or saved with the
// window's button as a pending change of the drawing): the automatic save keeps the value as the
// door's attribute. Opened again from that copy and saved, the drawing and its page agree: the
// page takes the value the drawing holds.
struct LogOut {
    const char* name;
    std::string script; // after the typing
};

class PageEditsAtLogOut : public PluginHost, public ::testing::WithParamInterface<LogOut> {};

TEST_P(PageEditsAtLogOut, KeepsTheTypedValueAndTheRecoveredCopyBringsPageAndDrawingTogether)
{
    const std::string drawing = SampleDrawing(run);
    Start(PostedDrawing(drawing) + OpenPage("35") + TypeMark("D01-X") + GetParam().script + "VTWAITDROP 600\n",
          kSayYes);
    ASSERT_TRUE(WaitFor([](const std::string& t) {
        return t.find("Seconds to wait for a drop: ") != std::string::npos;
    })) << Transcript();
    double seconds = 0;
    ASSERT_EQ(SignalAndWait(SIGTERM, KillAfter(), seconds), 128 + SIGTERM) << Transcript() << Errors();
    const std::string first = Transcript();
    EXPECT_EQ(first.find("could not be kept"), std::string::npos) << first;
    const std::vector<std::string> copies = Autosaves();
    ASSERT_EQ(copies.size(), 1u) << "the typed value is a change to keep\n" << first << Errors();
    EXPECT_EQ(MarkOf(ReadDrawingFacts(copies[0], "DOOR"), "35"), "D01-X") << first;
    EXPECT_EQ(MarkOf(ReadDrawingFacts(drawing, "DOOR"), "35"), "D01") << "the file is as saved";

    Start("OPEN " + drawing + "\nYes\nQSAVE\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string again = Transcript();
    EXPECT_NE(again.find(" is opened from its automatic save "), std::string::npos) << again;
    EXPECT_EQ(Marks(), (std::vector<std::string>{"D01", "D01-X", "D02", "D03"})) << vt::road::ProjectReport() << again;
    EXPECT_EQ(MarkOf(ReadDrawingFacts(drawing, "DOOR"), "35"), "D01-X") << again;
    EXPECT_TRUE(Autosaves().empty()) << "saved: the copy goes";
}

const LogOut kLogOuts[] = {
    {"Typed", ""},
    {"SavedWithTheButton", kSaveButton},
};

INSTANTIATE_TEST_SUITE_P(LogOuts, PageEditsAtLogOut, ::testing::ValuesIn(kLogOuts),
                         [](const ::testing::TestParamInfo<LogOut>& i) { return std::string(i.param.name); });

// The assignments the project database holds, one "<drawing> <entity> <worksheet> <page>" each.
std::vector<std::string> AssignmentRows(const std::string& report)
{
    std::vector<std::string> rows;
    const std::regex drawingLine("^      Drawing ([^ ]+) "),
        entityLine("^        Entity ([^ ]+) -> worksheet ([^ ]+) page ([^ ]+)$");
    std::istringstream in(report);
    std::string drawing;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, drawingLine))
            drawing = m[1];
        else if (std::regex_search(line, m, entityLine))
            rows.push_back(drawing + " " + std::string(m[1]) + " " + std::string(m[2]) + " " + std::string(m[3]));
    }
    return rows;
}

// A posted door copied twice, the drawing saved after each copy: the project database holds one
// assignment for each entity and page, the copies' included.
TEST_F(PluginHost, CopiesOfAPostedDoorLeaveOneAssignmentPerEntityAndPage)
{
    const std::string drawing = SampleDrawing(run);
    Start(PostedDrawing(drawing) + "COPY\n#35\n\n0,0\n10,0\nQSAVE\nCOPY\n#35\n\n0,0\n20,0\nQSAVE\n");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string report = vt::road::ProjectReport();
    std::vector<std::string> rows = AssignmentRows(report);
    ASSERT_GE(rows.size(), 3u) << report << Transcript();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << "a row stored twice\n" << report;
    const DrawingFacts file = ReadDrawingFacts(drawing, "DOOR");
    EXPECT_EQ(file.doors.size(), 5u) << Transcript();
}

// SAVEAS to a path relative to the host's current folder, the data manager's information moved
// to the new file: the project database records the new file by its absolute path, as the host
// resolved it, and the copy opens again without a question about its name.
TEST_F(PluginHost, ASaveUnderARelativePathIsRecordedByItsAbsolutePath)
{
    const std::string drawing = SampleDrawing(run);
    std::filesystem::create_directories(run.file("copies"));
    const std::string absolute = run.file("copies/plan-v2.dwg");
    const std::string relative = std::filesystem::relative(absolute, std::filesystem::current_path()).string();
    ASSERT_NE(relative.front(), '/');
    Start(PostedDrawing(drawing) + "SAVEAS\n" + relative + "\nCLOSE\nOPEN " + absolute + "\nQRVDUMP\n",
          "dialog \"Saving a drawing with a different name\" -> IDOK\n"
          "control \"Saving a drawing with a different name\" -> 5094 = click\n"
          "dialog \"Drawing Filename Conflict\" -> IDCANCEL");
    ASSERT_EQ(WaitForEnd(), 0) << Transcript() << Errors();
    const std::string report = vt::road::ProjectReport(), transcript = Transcript();
    EXPECT_NE(report.find(" " + vt::win32::PosixToWindowsPath(absolute) + ": "), std::string::npos) << report;
    EXPECT_EQ(report.find(relative), std::string::npos) << report;
    EXPECT_EQ(transcript.find("Drawing Filename Conflict"), std::string::npos) << transcript;
}

} // namespace
