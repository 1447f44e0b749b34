// CQrvDlgQuestions_test.cpp: the one-question dialogs of the coordination layer, on their
// templates: the drawing file name conflict (the warning and "moved" preselected only when the
// recorded file is gone; OK without a choice refused; Escape ends with IDCANCEL), the missing
// drawing of an import (the caller's file and choice shown, the focus on "browse"), and the
// external reference (the stored answer preselected, OK only with a choice, "combine" only
// with a transfer, OK storing both).
#include "ui/CQrvDlgDwgFile.h"
#include "ui/CQrvDlgImpDwg.h"
#include "ui/CQrvDlgXRef.h"
#include "ui/tests/UiFixture.h"

#include "coordination/CQrvResourceGuard.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "platform/win32/ctl_edit.h"
#include "testing/UiScript.h"

#include <fstream>
#include <functional>
#include <string>

namespace vt::ui::test {
namespace {

// Shared helpers for three small dialogs. The tests build the dialog object themselves, so its
// result members can still be read after Run has returned.
class Questions : public vt::testing::CoordFixture {
protected:
    // Runs the dialog under the plug-in's resources, `act` acting on it once it is open; a
    // message box it shows answers `message` with OK.
    template <class D> INT_PTR Run(D& dlg, UINT id, std::function<void(D&)> act, const char* message = nullptr)
    {
        ui.dialogAs<D>(id, "", [&](D& d) {
            PumpMessages();
            act(d);
        });
        // Expected after the dialog because it appears while the dialog is open. Tests whose OK is
        // accepted pass no message.
        if (message)
            ui.messageBox(message, IDOK);
        // The dialog object was constructed by the caller, outside this guard; creating the window
        // from its template is what happens under the plug-in's resources.
        CQrvResourceGuard guard(plugin);
        return dlg.DoModal();
    }
    static bool Checked(CWnd& d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
    // A control that does not exist counts as not enabled, and likewise as not visible below,
    // instead of crashing the test.
    static bool Enabled(CWnd& d, int id) { return d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Visible(CWnd& d, int id) { return d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowVisible(); }
    static std::string Text(CWnd& d, int id)
    {
        CString t;
        d.GetDlgItemText(id, t);
        return t.str();
    }
    // Tells a refused OK from an accepted one: after acceptance the window lives on until DoModal
    // unwinds, but ContinueModal is already false.
    static bool Open(CDialog& d) { return ::IsWindow(d.m_hWnd) && d.ContinueModal(); }
    // Presses the real button, so a radio button or check box changes its state before the dialog
    // is notified. A bare WM_COMMAND, as in Ok, would not change it.
    static void Click(CWnd& d, int id) { d.SendDlgItemMessage(id, BM_CLICK); }
    static void Ok(CWnd& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }
    // Reads the stored preference; "(none)" marks a name that was never written, which keeps it
    // apart from a stored empty text.
    static std::string Stored(const char* name)
    {
        CString v;
        return PrefsGet()->Read(name, v) ? v.str() : "(none)";
    }
};

// The recorded file decides the start: if it is gone, the warning shows and "moved" is checked; if
// it exists, there is neither warning nor preselection.
TEST_F(Questions, FileConflictPreselectsMovedOnlyWhenTheRecordedFileIsGone)
{
    std::ofstream(dir.file("present.dwg")) << "0\nEOF\n";
    // Choice 0 is "moved" (5052) and 1 is "copy" (5054). The first row clicks nothing and still
    // ends with 0, which proves the preselection counts as an answer; the second shows it can be
    // overruled.
    struct Case {
        const char* name;
        const char* other;
        bool gone;
        int click;       // 0: nothing clicked
        const char* png; // "" none
        INT_PTR result;
        int choice;
    } cases[] = {
        {"gone, OK at once", "gone.dwg", true, 0, "dialog-523-file-conflict-gone", IDOK, 0},
        {"gone, a copy after all", "gone.dwg", true, 5054, "", IDOK, 1},
        {"present, moved", "present.dwg", false, 5052, "dialog-523-file-conflict", IDOK, 0},
        {"present, a copy", "present.dwg", false, 5054, "", IDOK, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string other = dir.windows(c.other);
        CQrvDlgDwgFile dlg("C:\\Drawings\\new.dwg", other.c_str(), nullptr);
        // Each flag starts as the opposite of what is expected, so a callback that never ran
        // cannot pass. For a gone file, warning starts false and must become true.
        bool warning = !c.gone, moved = !c.gone, copy = true;
        std::string shownThis, shownOther;
        const INT_PTR result = Run<CQrvDlgDwgFile>(dlg, 523, [&](CQrvDlgDwgFile& d) {
            // The opening state is read before any click, since a click on the other radio button
            // would change it.
            warning = Visible(d, 5055);
            moved = Checked(d, 5052);
            copy = Checked(d, 5054);
            shownThis = Text(d, 5050);
            shownOther = Text(d, 5051);
            if (c.click)
                Click(d, c.click);
            if (*c.png) {
                PumpMessages();
                SavePng(d.m_hWnd, c.png);
            }
            Ok(d);
        });
        EXPECT_EQ(c.gone, warning);
        EXPECT_EQ(c.gone, moved);
        EXPECT_FALSE(copy);
        EXPECT_EQ("C:\\Drawings\\new.dwg", shownThis);
        EXPECT_EQ(other, shownOther);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.choice, dlg.m_choice);
    }
}

// The recorded file exists, so nothing is preselected and the first OK must bring up the message
// and leave the dialog open.
TEST_F(Questions, FileConflictRefusesOkWithoutAChoiceAndEscapeIsNoAnswer)
{
    std::ofstream(dir.file("present.dwg")) << "0\nEOF\n";
    const std::string other = dir.windows("present.dwg");
    CQrvDlgDwgFile dlg("C:\\new.dwg", other.c_str(), nullptr);
    bool stayed = false;
    EXPECT_EQ(IDCANCEL, Run<CQrvDlgDwgFile>(
                            dlg, 523,
                            [&](CQrvDlgDwgFile& d) {
                                Ok(d);
                                stayed = Open(d);
                                // Escape, left to the dialog's own loop (a key handled here
                                // would go to the button, not through the dialog manager).
                                d.GetDlgItem(5052)->SetFocus();
                                KeyInput(VK_ESCAPE, true);
                                KeyInput(VK_ESCAPE, false);
                            },
                            "You must select one of the radio buttons"));
    EXPECT_TRUE(stayed);
    // The value -1 stands for no answer; Escape must not leave 0, which would mean "moved".
    EXPECT_EQ(-1, dlg.m_choice);
}

// Choice 0 is "browse" (5105) and 1 is "remove" (5106). The caller's value decides which is
// checked, but the focus goes to "browse" in both runs.
TEST_F(Questions, ImportShowsTheMissingFileWithTheCallersChoiceAndFocusOnBrowse)
{
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        CQrvDlgImpDwg dlg(nullptr);
        // Set before DoModal, because the dialog takes its opening state from these members.
        dlg.m_choice = choice;
        dlg.m_file = "C:\\Projects\\Tower\\level 2.dwg";
        std::string file;
        bool browse = false, remove = false, focusOnBrowse = false, readOnly = false;
        const INT_PTR result = Run<CQrvDlgImpDwg>(dlg, 535, [&](CQrvDlgImpDwg& d) {
            file = Text(d, 5103);
            browse = Checked(d, 5105);
            remove = Checked(d, 5106);
            focusOnBrowse = ::GetFocus() == d.GetDlgItem(5105)->m_hWnd;
            readOnly = (d.GetDlgItem(5103)->GetStyle() & ES_READONLY) != 0;
            if (choice == 0) {
                PumpMessages();
                SavePng(d.m_hWnd, "dialog-535-importing-drawing");
                Click(d, 5106); // the user changes the answer
            }
            Ok(d);
        });
        EXPECT_EQ("C:\\Projects\\Tower\\level 2.dwg", file);
        EXPECT_TRUE(readOnly);
        EXPECT_EQ(choice == 0, browse);
        EXPECT_EQ(choice == 1, remove);
        EXPECT_TRUE(focusOnBrowse);
        EXPECT_EQ(IDOK, result);
        // Both runs end with 1 by different routes: the first by the click that changes 0 to 1,
        // the second by keeping the caller's value.
        EXPECT_EQ(1, dlg.m_choice);
    }
}

// The steps form a chain through the stored preferences: each starts from what the one before left
// behind. Step one stores 1 and 1, step two finds them and stores 0 and 1, step three finds those.
// Reordering the steps breaks the expectations.
TEST_F(Questions, ExternalReferenceAsksForAChoiceAndRemembersIt)
{
    struct Step {
        const char* name;
        const char* storedChoice; // nullptr: nothing stored
        const char* storedCombine;
        int preselected; // -1 none, else the choice's radio is checked
        bool combineChecked;
        std::function<void(CQrvDlgXRef&)> act;
        int choice;
        BOOL combine;
    } steps[] = {
        {"first time: nothing preselected", nullptr, nullptr, -1, false,
         [](CQrvDlgXRef& d) {
             EXPECT_FALSE(Enabled(d, IDOK)) << "no choice yet";
             EXPECT_FALSE(Enabled(d, 5087));
             Click(d, 5086);
             EXPECT_TRUE(Enabled(d, IDOK));
             EXPECT_FALSE(Enabled(d, 5087)) << "combine goes with a transfer only";
             Click(d, 5095);
             EXPECT_TRUE(Enabled(d, 5087));
             Click(d, 5087);
             PumpMessages();
             SavePng(d.m_hWnd, "dialog-537-xref");
         },
         1, TRUE},
        {"the last answer preselected", "1", "1", 1, true,
         [](CQrvDlgXRef& d) {
             EXPECT_TRUE(Enabled(d, IDOK));
             EXPECT_TRUE(Enabled(d, 5087));
             // Switching to "don't transfer" disables the combine box but does not clear it, which
             // is why this step still ends with combine TRUE and the next one finds the box
             // checked though disabled.
             Click(d, 5086);
             EXPECT_FALSE(Enabled(d, 5087));
         },
         0, TRUE},
        {"not transferring preselected", "0", "1", 0, true,
         [](CQrvDlgXRef& d) { EXPECT_FALSE(Enabled(d, 5087)); },
         0, TRUE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Checked before the dialog is built, so a broken link in the chain is reported here and
        // not as a wrong preselection.
        EXPECT_EQ(s.storedChoice ? s.storedChoice : "(none)", Stored("XRefTransfer"));
        EXPECT_EQ(s.storedCombine ? s.storedCombine : "(none)", Stored("XRefCombine"));
        CQrvDlgXRef dlg("Annex", nullptr);
        std::string project;
        bool dont = true, transfer = true, combine = !s.combineChecked;
        const INT_PTR result = Run<CQrvDlgXRef>(dlg, 537, [&](CQrvDlgXRef& d) {
            project = Text(d, 5085);
            dont = Checked(d, 5086);
            transfer = Checked(d, 5095);
            combine = Checked(d, 5087);
            s.act(d);
            Ok(d);
        });
        EXPECT_EQ("Annex", project);
        // With -1 both comparisons are false, so neither radio button may be checked; 0 and 1 each
        // require exactly one.
        EXPECT_EQ(s.preselected == 0, dont);
        EXPECT_EQ(s.preselected == 1, transfer);
        EXPECT_EQ(s.combineChecked, combine);
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(s.choice, dlg.m_choice);
        EXPECT_EQ(s.combine, dlg.m_combine);
        // The answers are kept as decimal text, so choice 1 is stored as "1" and combine TRUE
        // likewise.
        EXPECT_EQ(std::to_string(s.choice), Stored("XRefTransfer"));
        EXPECT_EQ(std::to_string(s.combine), Stored("XRefCombine"));
    }
}

TEST_F(Questions, ExternalReferenceRefusesOkWithoutAChoiceAndStoresNothingOnCancel)
{
    CQrvDlgXRef dlg("Annex", nullptr);
    bool stayed = false;
    EXPECT_EQ(IDCANCEL, Run<CQrvDlgXRef>(
                            dlg, 537,
                            [&](CQrvDlgXRef& d) {
                                Ok(d); // the command comes, as from Enter, though the button is off
                                stayed = Open(d);
                                // Makes a valid choice before cancelling, so the unchanged
                                // preferences below show that Cancel discards a real answer and
                                // not merely an absent one.
                                Click(d, 5095);
                                d.SendMessage(WM_COMMAND, IDCANCEL, 0);
                            },
                            "You must select one on the options"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ("(none)", Stored("XRefTransfer"));
    EXPECT_EQ("(none)", Stored("XRefCombine"));
}

} // namespace
} // namespace vt::ui::test
