// CQrvDlgProjVal_test.cpp: the project validation dialog on a real project database: the
// controls while ready, running and finished; the drawing file check's log; Cancel pressed
// inside the drawing step (the click delivered by the step's own message pump); a WM_QUIT met
// while pumping; the upload and menu steps against the loopback portal, a failed upload
// counting as an error; and Review, whose file is still there after it returned.
#include "ui/CQrvDlgProjVal.h"
#include "ui/tests/UiFixture.h"

#include "coordination/CCadFactory.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/CQrvEntityAsn.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include "platform/mfc/CStdioFile.h"
#include "platform/win32/files.h"

#include <functional>

namespace vt::ui::test {
namespace {

// A window whose WM_APP runs a function once: posted before a run, it is handled by the
// first message pump of the run.
std::function<void()> g_probe;
// Lets a test run code in the middle of a validation, which otherwise holds the thread until it is
// finished.
LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_APP && g_probe) {
        // The function is taken out of the global before it runs. It may pump messages itself, and
        // a second WM_APP must then not start it again. The explicit nullptr is needed because a
        // moved-from std::function is not guaranteed to be empty.
        const std::function<void()> f = std::move(g_probe);
        g_probe = nullptr;
        f();
    }
    return ::DefWindowProc(h, m, w, l);
}

// What the controls show.
struct Controls {
    bool boxesEnabled = false;
    bool okShown = false, okEnabled = false;
    std::string ok, cancel;
    bool statusShown = false, countsShown = false;
    std::string status, counts;
};

// Copies the state into plain values, so it can be checked after the dialog is gone. The first and
// last step boxes (5058 and 5061) speak for all four. IsWindowVisible is true only while the
// dialog itself is visible too.
Controls Read(CQrvDlgProjVal& d)
{
    Controls c;
    c.boxesEnabled = d.GetDlgItem(5058)->IsWindowEnabled() && d.GetDlgItem(5061)->IsWindowEnabled();
    c.okShown = d.m_ok.IsWindowVisible();
    c.okEnabled = d.m_ok.IsWindowEnabled();
    CString t;
    d.m_ok.GetWindowText(t);
    c.ok = t.str();
    d.m_cancel.GetWindowText(t);
    c.cancel = t.str();
    c.statusShown = d.GetDlgItem(5062)->IsWindowVisible();
    c.countsShown = d.GetDlgItem(5064)->IsWindowVisible();
    d.GetDlgItemText(5062, t);
    c.status = t.str();
    d.GetDlgItemText(5064, t);
    c.counts = t.str();
    return c;
}

// The drawing maker below is a plain function that cannot capture anything, so it finds the dialog
// through this global. Run sets it and TearDown clears it.
HWND g_dialog = nullptr;

// Steps are numbered 0 to 3 from the first check box. A test checks some of them, starts the run
// with IDOK and reads the controls and the log; code meant for the middle of the run goes through
// the probe window.
class Validation : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        vt::testing::CoordFixture::SetUp();
        project = MakeProject("Harbour offices", "HO-7");
        // The class stays registered after the first test, so registering it again fails
        // harmlessly. What counts is that the window can be created, which is asserted.
        WNDCLASS wc{};
        wc.lpfnWndProc = ProbeProc;
        wc.lpszClassName = "VtValidationProbe";
        ::RegisterClass(&wc);
        probe = ::CreateWindowEx(0, "VtValidationProbe", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, probe);
    }
    void TearDown() override
    {
        // Cleared first: the function may refer to locals of a test that has already returned, so
        // no late message may reach it.
        g_probe = nullptr;
        g_dialog = nullptr;
        ::DestroyWindow(probe);
        vt::testing::CoordFixture::TearDown();
    }
    // A drawing of the project recorded in the database.
    std::string AddDrawing(const std::string& path, int number)
    {
        CQrvDwgInfo dwg;
        // The id is the project's id, a dash and the number: project 3 and number 2 give "3-2".
        // Numbers must differ within a project for the records to stay apart.
        dwg.DwgDBID.Format("%s-%d", project->GetProjDBID().GetString(), number);
        dwg.Pathname = path.c_str();
        EXPECT_TRUE(ProjDBaseGet()->DwgPut(&dwg));
        return dwg.DwgDBID.str();
    }
    // Runs the dialog; `act` checks the steps and clicks; the dialog is closed afterwards.
    void Run(std::function<void(CQrvDlgProjVal&)> act)
    {
        ui.dialogAs<CQrvDlgProjVal>(525, "Validating project \"Harbour offices\"", [&](CQrvDlgProjVal& d) {
            g_dialog = d.m_hWnd;
            PumpMessages();
            act(d);
            // A finished run relabels this button "Close", but its id remains IDCANCEL, so DoModal
            // returns IDCANCEL whether or not a validation ran.
            Click(d, IDCANCEL);
        });
        CQrvResourceGuard guard(plugin);
        CQrvDlgProjVal dlg(project, nullptr);
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
    }
    // Step 3, for example, is box 5061. CheckDlgButton does not notify the dialog, so the click is
    // sent as well; it is what lets the dialog enable OK.
    static void Check(CQrvDlgProjVal& d, int step)
    {
        d.CheckDlgButton(5058 + step, BST_CHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(5058 + step, BN_CLICKED), 0);
    }
    // Sent, not posted: clicking IDOK returns only when the whole validation is over, so the
    // controls read on the next line are the finished ones.
    static void Click(CQrvDlgProjVal& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static std::vector<std::string> Lines(CQrvDlgProjVal& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_log.GetCount(); ++i)
            out.push_back(d.m_log.GetAt(i));
        return out;
    }
    // Calls f at the run's first message pump.
    void AtFirstPump(std::function<void()> f)
    {
        // The message is posted, so it waits until somebody pumps. Call this directly before the
        // click that starts the run; a PumpMessages in between would call f too early.
        g_probe = std::move(f);
        ::PostMessage(probe, WM_APP, 0, 0);
    }

    CQrvProject* project = nullptr;
    HWND probe = nullptr;
    vt::testing::TempDir files;
};

TEST_F(Validation, TheControlsFollowTheRunAndTheFileCheckLogsEachDrawing)
{
    ASSERT_TRUE(vt::testing::WriteFileBytes(files.file("here.dwg"), "0\nEOF\n"));
    const std::string here = files.windows("here.dwg"), gone = files.windows("gone.dwg");
    // review tells whether a file is missing, and therefore whether an error is logged and Review
    // is offered. The pictures are taken in that case only.
    struct Case {
        const char* name;
        std::vector<std::string> drawings;
        bool review;
        const char* counts;
    } cases[] = {
        {"every file there", {here}, false, "0 Errors,  0 Warnings"},
        {"a file missing", {here, gone}, true, "1 Errors,  0 Warnings"},
    };
    // Counts on across the cases, so the second case does not reuse an id the first one has
    // deleted.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's drawings only.
        CQrvDwgInfoArray old;
        ProjDBaseGet()->DwgListGet(project->GetProjDBID(), old);
        for (INT_PTR i = 0; i < old.GetSize(); ++i)
            ProjDBaseGet()->DwgDelete(project->GetProjDBID(), old[i]->DwgDBID);
        // The array holds pointers that are freed here, after the loop has read the ids it deletes
        // by.
        DwgInfoArrayFree(old);
        for (const std::string& path : c.drawings)
            AddDrawing(path, ++number);
        // Four moments of one run: just opened, one step chosen, inside the step, and after the
        // end.
        Controls ready, checked, running, finished;
        std::vector<std::string> lines;
        Run([&](CQrvDlgProjVal& d) {
            ready = Read(d);
            if (c.review) {
                PumpMessages();
                SavePng(d.m_hWnd, "dialog-525-ready");
            }
            Check(d, 3);
            checked = Read(d);
            // The captured locals are still alive when this is called, because the click below
            // does not return before the run has ended.
            AtFirstPump([&] {
                running = Read(d);
                if (c.review) {
                    PumpMessages(); // the repaint the step asked for
                    SavePng(d.m_hWnd, "dialog-525-running");
                }
            });
            Click(d, IDOK);
            finished = Read(d);
            lines = Lines(d);
            if (c.review) {
                PumpMessages();
                SavePng(d.m_hWnd, "dialog-525-finished");
            }
        });
        EXPECT_TRUE(ready.boxesEnabled);
        EXPECT_TRUE(ready.okShown);
        EXPECT_FALSE(ready.okEnabled) << "no step chosen";
        EXPECT_EQ("Validate", ready.ok);
        EXPECT_EQ("Cancel", ready.cancel);
        EXPECT_FALSE(ready.statusShown || ready.countsShown);
        EXPECT_TRUE(checked.okEnabled);

        EXPECT_FALSE(running.boxesEnabled);
        EXPECT_FALSE(running.okShown);
        EXPECT_FALSE(running.okEnabled);
        EXPECT_EQ("Validate", running.ok);
        EXPECT_EQ("Cancel", running.cancel);
        EXPECT_TRUE(running.statusShown && running.countsShown);
        EXPECT_EQ("Checking for drawing files", running.status);

        EXPECT_FALSE(finished.boxesEnabled);
        EXPECT_TRUE(finished.okShown);
        EXPECT_EQ("Review", finished.ok);
        // Review is shown after every finished run but can be used only when something was logged
        // as an error.
        EXPECT_EQ(c.review, finished.okEnabled);
        EXPECT_EQ("Close", finished.cancel);
        EXPECT_EQ("Validation completed", finished.status);
        EXPECT_EQ(c.counts, finished.counts);

        // The log keeps the order in which the drawings were added, so the missing file comes
        // after the existing one.
        std::vector<std::string> want = {"Beginning Validation", "Checking for drawing files",
                                         "  File \"" + here + "\" exists"};
        if (c.review)
            want.push_back("  File \"" + gone + "\" not found");
        want.push_back("Validation completed");
        EXPECT_EQ(want, lines);
    }
}

// The maker of drawings that are not open: while a drawing is read in the drawing step, the
// user clicks Cancel (the click waits in the queue for the step's next check).
CCadFactory* ClickCancelWhileReading(const char*)
{
    ::PostMessage(g_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // No factory means the drawing cannot be read. The step logs that as an error and goes on to
    // its next check, where the waiting click is delivered.
    return nullptr;
}

TEST_F(Validation, CancelInsideTheDrawingStepStopsTheRunAtItsNextCheck)
{
    // Both answers must be queued before EntMapFileGet asks for a file and for leave to create it.
    ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
    ui.messageBox("does not exist.  Do you want to create it?", IDYES);
    ASSERT_TRUE(EntMapFileGet()->IsOpen());
    CQrvEntMap map;
    map.MapID = "DOOR";
    auto* wks = new CQrvEntMapWks;
    wks->WksID = "W1";
    CQrvEntMapProp width;
    width.QrvID = "Width";
    width.CadIDSet("W");
    wks->PropSet(width);
    map.WksAdd(wks);
    ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    const std::string first = AddDrawing("C:\\Jobs\\a.dwg", 1);
    AddDrawing("C:\\Jobs\\b.dwg", 2);
    // Ties an entity of the first drawing to the map "DOOR" and its sheet "W1" made above; the
    // second drawing gets none.
    CQrvEntityAsn asn;
    asn.DwgDBID = first.c_str();
    asn.EntInstID = "E1";
    asn.EntMapID = "DOOR";
    asn.SheetID = "W1";
    asn.Page = 1;
    ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));

    // The maker is shared by the whole process, so the previous one is kept and put back after the
    // run.
    const CadFactoryMaker previous = CadFactoryMakerSet(ClickCancelWhileReading);
    Controls finished;
    std::vector<std::string> lines;
    Run([&](CQrvDlgProjVal& d) {
        // Two steps are chosen so that the log can show the later one left out after the cancel.
        Check(d, 2);
        Check(d, 3);
        Click(d, IDOK);
        finished = Read(d);
        lines = Lines(d);
    });
    CadFactoryMakerSet(previous);
    EXPECT_EQ((std::vector<std::string>{"Beginning Validation", "Synchronizing with CAD",
                                        "  Synchronizing drawing \"C:\\Jobs\\a.dwg\"",
                                        "    Unable to access drawing file", "Validation aborted by user"}),
              lines)
        << "the second drawing and the file check do not run";
    EXPECT_EQ("Validation Canceled", finished.status);
    EXPECT_EQ("Review", finished.ok);
    EXPECT_TRUE(finished.okEnabled);
    EXPECT_EQ("Close", finished.cancel);
    // The count stays visible after a cancel, and its errors are what keep Review enabled.
    EXPECT_EQ("2 Errors,  0 Warnings", finished.counts);
}

TEST_F(Validation, AQuitMetWhilePumpingIsPostedAgainAndStopsTheRun)
{
    AddDrawing("C:\\Jobs\\a.dwg", 1);
    Controls finished;
    std::vector<std::string> lines;
    bool quitAgain = false;
    Run([&](CQrvDlgProjVal& d) {
        Check(d, 3);
        // The quit is posted from inside the run, so it is the validation's own pump that meets it
        // and not the dialog's modal loop.
        AtFirstPump([] { ::PostQuitMessage(4); });
        Click(d, IDOK);
        finished = Read(d);
        lines = Lines(d);
        MSG msg;
        // Looks for WM_QUIT only and removes it. Left in the queue, it would reach the dialog's
        // modal loop and the tests that follow.
        quitAgain = ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.message == WM_QUIT;
    });
    EXPECT_TRUE(quitAgain) << "the loop outside still gets it";
    EXPECT_EQ("Validation canceled", finished.status);
    EXPECT_EQ(std::vector<std::string>{"Beginning Validation"}, lines) << "the step never started";
    EXPECT_EQ("Review", finished.ok);
    // A quit logs no error, so there is nothing to review, unlike the cancel in the test above.
    EXPECT_FALSE(finished.okEnabled);
}

TEST_F(Validation, TheUploadAndMenuStepsAskThePortalAndAFailedUploadIsAnError)
{
    PortalDiscovered();
    MakeSheet(project, "N-DOORS", "Doors");
    struct Case {
        const char* name;
        bool fail;
        const char* result;
    } cases[] = {{"upload accepted", false, "  Upload to QRV On-line complete"},
                 {"upload failed with 500", true, "  Upload to QRV On-line failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fail) {
            // From here on the portal answers the matching upload request with status 500. The
            // failing case comes last, so the rule does not touch the accepted one.
            ASSERT_TRUE(server->Control("/_control/rule?path=/app/ARCH/lumo.do&action=status&status=500"));
        }
        // The requests of both cases add up on the same server, so each case compares with the
        // counts taken before its own run.
        const size_t uploads = Requests("POST /app/ARCH/lumo.do").size();
        const size_t trees = Requests("fetch.do").size();
        Controls finished;
        std::vector<std::string> lines;
        int errors = -1;
        Run([&](CQrvDlgProjVal& d) {
            Check(d, 0);
            Check(d, 1);
            // Queued in the order the run needs them: the refusal belongs to step 0, the progress
            // to step 1.
            if (c.fail)
                ui.messageBox("Forced status 500", IDOK); // the upload shows the portal's refusal
            ExpectProgress(); // the tree download of the menu step
            Click(d, IDOK);
            finished = Read(d);
            lines = Lines(d);
            errors = d.m_log.CountErrors();
        });
        EXPECT_EQ(uploads + 1, Requests("POST /app/ARCH/lumo.do").size());
        // Only an increase is asked for, as the reload may need more than one request.
        EXPECT_LT(trees, Requests("fetch.do").size()) << "the menu reload asks the portal";
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ("Resending information to QRV-Online", lines[1]);
        EXPECT_EQ("  Tagging all sheets as dirty", lines[2]);
        EXPECT_EQ("  Beginning upload to QRV On-line", lines[3]);
        EXPECT_EQ(c.result, lines[4]);
        // The reload follows in both cases: a failed upload is counted but does not stop the run.
        EXPECT_EQ("Reloading division tree", lines[5]);
        EXPECT_EQ("Validation completed", lines.back());
        EXPECT_EQ(c.fail ? 1 : 0, errors);
        EXPECT_EQ(c.fail, finished.okEnabled) << "Review offers the log of a failed upload";
    }
}

TEST_F(Validation, ReviewShowsTheLogFromAFileThatStays)
{
    // The file is never created, so the check logs one error and Review becomes available.
    AddDrawing(files.windows("gone.dwg"), 1);
    std::string shown;
    std::string text;
    Run([&](CQrvDlgProjVal& d) {
        Check(d, 3);
        Click(d, IDOK);
        // Queued before the click, since the viewer is started from the Review handler.
        ui.shellOpen(".txt");
        // The same button started the run above; once it has finished, the click publishes the log
        // instead of validating again.
        Click(d, IDOK); // Review
        shown = d.m_published.str();
        EXPECT_TRUE(::IsWindow(d.m_hWnd) && d.ContinueModal()) << "the dialog stays open";
        CStdioFile file;
        if (file.Open(shown.c_str(), CFile::modeRead | CFile::typeText)) {
            CString line;
            while (file.ReadString(line))
                text += line.str() + "\n";
        }
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ("shell open", ui.calls().back().kind);
    // Checked after the dialog has been destroyed. A viewer that was just started opens the file
    // in its own time, so neither Review nor closing the dialog may delete it.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(shown.c_str())) << "still there after the viewer was started";
    // The two literals join into one string: the error mark first, then the log line with its own
    // indentation.
    EXPECT_NE(std::string::npos, text.find("Error:   " "  File \"")) << text;
    EXPECT_NE(std::string::npos, text.find("Validation completed")) << text;
}

} // namespace
} // namespace vt::ui::test
