// CQrvDlgAttach_test.cpp: the attachments dialog on a real project database: adding (as it is,
// as a copy, a copy that fails, cancelled at each step), deleting, opening, and a path added
// twice.
#include "ui/CQrvDlgAttach.h"
#include "ui/tests/UiFixture.h"

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvSheet.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace vt::ui::test {
namespace {

// Asked after a file has been chosen. IDNO attaches the file itself, IDYES goes on to the save
// dialog, IDCANCEL attaches nothing.
const char* const kAsk = "Do you want to make a separate copy of this file?";

// Binary mode keeps line ends as they are. A file that can't be opened gives "", which differs
// from the "spec" and "notes" the tests look for, so a missing file fails the comparison.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Attach : public vt::testing::CoordFixture {
protected:
    // The base class goes first because the project is made on what it sets up. One file has an
    // extension and one has none, as the save dialog's filter depends on it; "copies" exists
    // beforehand so that a copy can be written there.
    void SetUp() override
    {
        vt::testing::CoordFixture::SetUp();
        project = MakeProject();
        sheet = MakeSheet(project, "W1", "Doors");
        ASSERT_TRUE(vt::testing::WriteFileBytes(files.file("spec.pdf"), "spec"));
        ASSERT_TRUE(vt::testing::WriteFileBytes(files.file("README"), "notes"));
        std::filesystem::create_directory(files.file("copies"));
    }
    // The worksheet's attachments as stored in the project database.
    std::vector<std::string> Stored()
    {
        std::unique_ptr<CQrvSheet> s(ProjDBaseGet()->SheetGet(project->GetProjDBID(), "W1"));
        std::vector<std::string> out;
        for (INT_PTR i = 0; s && i < s->Attach.GetSize(); ++i)
            out.push_back(s->Attach[i].GetString());
        return out;
    }
    // Runs the dialog; `act` presses its buttons while the script answers the prompts that
    // `prompts` expects.
    void Run(std::function<void()> prompts, std::function<void(CQrvDlgAttach&)> act)
    {
        // Registered before the prompts because the dialog comes up first. The callback ends it
        // with IDOK after `act`, otherwise DoModal would not return.
        ui.dialogAs<CQrvDlgAttach>(530, "Attach Documents", [&](CQrvDlgAttach& d) {
            PumpMessages();
            act(d);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        prompts();
        CQrvResourceGuard guard(plugin); // the dialog's template comes from the plug-in's module
        CQrvDlgAttach dlg(project, project->GetSheet("W1"), nullptr);
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    // The low word of wParam is the control and the high word the notification. SendMessage
    // returns after the button's whole action, prompts included, so the list can be read on the
    // next line.
    static void Press(CQrvDlgAttach& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static std::vector<std::string> Listed(CQrvDlgAttach& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_list.GetCount(); ++i) {
            CString t;
            d.m_list.GetText(i, t);
            out.push_back(t.GetString());
        }
        return out;
    }

    // file() gives the path the test itself reads and writes, windows() the path as the dialog
    // sees and stores it.
    vt::testing::TempDir files;
    CQrvProject* project = nullptr;
    CQrvSheet* sheet = nullptr;
};

TEST_F(Attach, AddAttachesTheFileItselfOrACopyAndRemembersTheFolders)
{
    const std::string pdf = files.windows("spec.pdf"), readme = files.windows("README");
    const std::string pdfCopy = files.windows("copies\\spec-copy.pdf"), readmeCopy = files.windows("copies\\README.txt");
    struct Case {
        const char* name;
        std::string chosen;
        int copy;            // IDNO, IDYES, IDCANCEL; 0: the open dialog is cancelled
        std::string target;  // the save dialog's answer ("": cancelled)
        const char* filter;  // what the save dialog offers
        std::string attached; // "": nothing
        bool copyFails;
    } cases[] = {
        {"cancelled at the open dialog", pdf, 0, "", "", "", false},
        {"cancelled at the question", pdf, IDCANCEL, "", "", "", false},
        {"no copy", pdf, IDNO, "", "", pdf, false},
        {"cancelled at the save dialog", pdf, IDYES, "", "filter=\"Attachment File (*.pdf)|*.pdf||\" ext=\"pdf\"", "",
         false},
        {"a copy", pdf, IDYES, pdfCopy, "filter=\"Attachment File (*.pdf)|*.pdf||\" ext=\"pdf\"", pdfCopy, false},
        {"a copy of a file without extension", readme, IDYES, readmeCopy,
         "filter=\"Attachment File (*.*)|*.*||\" ext=\"\"", readmeCopy, false},
        {"a copy onto the file itself", readme, IDYES, readme, "", "", true},
    };
    // The cases run on one worksheet and build on each other: after the third it holds the PDF,
    // after the fifth its copy too, after the sixth the README copy. Each is therefore compared
    // with what was stored before it plus at most one path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Stored();
        std::vector<std::string> listed;
        Run([&] {
        if (c.copy == 0) {
            ui.cancelFileDialog("Add an Attachment File");
        } else {
            // Queued in the order the user meets them. For IDNO and IDCANCEL the question is the
            // last prompt.
            ui.fileDialog("Add an Attachment File", c.chosen).messageBox(kAsk, c.copy);
            if (c.copy == IDYES) {
                if (c.target.empty())
                    ui.cancelFileDialog("Attachment Copy File");
                else
                    ui.fileDialog("Attachment Copy File", c.target);
                // The target is the README itself, so it exists and the replacement is confirmed.
                // The copy onto itself then fails and nothing is attached.
                if (c.copyFails)
                    ui.messageBox("README already exists.\nDo you want to replace it?", IDYES)
                        .messageBox("Unable to copy file", IDOK);
            }
        }
        }, [&](CQrvDlgAttach& d) {
            Press(d, 5083);
            // Taken while the dialog is open, because the list box goes with its window.
            listed = Listed(d);
        });
        std::vector<std::string> want = before;
        if (!c.attached.empty())
            want.push_back(c.attached);
        EXPECT_EQ(Stored(), want);
        if (!c.attached.empty()) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), c.attached), listed.end());
        }
        // Looks at the last recorded call, so it fits cases that end with the save dialog. The
        // failing copy gives no filter, as message boxes follow its save dialog.
        if (*c.filter) {
            const auto calls = ui.calls();
            EXPECT_NE(calls.back().detail.find(c.filter), std::string::npos) << calls.back().detail;
        }
        if (c.copyFails) {
            EXPECT_EQ(Slurp(files.file("README")), "notes") << "the file is left whole";
        }
    }
    CString folder;
    ASSERT_TRUE(PrefsGet()->Read(kPrefAttachDirSrc, folder));
    EXPECT_EQ(std::string(folder.GetString()), files.windows(""));
    // The two good copies went to "copies", but the last case asked for a target in the folder
    // above it. That folder is remembered although the copy failed.
    ASSERT_TRUE(PrefsGet()->Read(kPrefAttachDirDst, folder));
    EXPECT_EQ(std::string(folder.GetString()), files.windows("")) << "the folder of the last copy asked for";
    EXPECT_EQ(Slurp(files.file("copies/spec-copy.pdf")), "spec");
}

TEST_F(Attach, PathAddedTwiceIsListedOnce)
{
    const std::string pdf = files.windows("spec.pdf");
    std::string upper = pdf;
    // "spec.pdf" is 8 characters long, so this changes the case of the file name alone. Windows
    // takes both spellings for the same file.
    upper.replace(upper.size() - 8, 8, "SPEC.PDF");
    std::vector<std::string> listed;
    Run([&] {
        ui.fileDialog("Add an Attachment File", pdf).messageBox(kAsk, IDNO);
        // The second round is scripted in full: the question is asked again and the duplicate
        // dropped after it. The spelling added first is the one that stays.
        ui.fileDialog("Add an Attachment File", upper).messageBox(kAsk, IDNO);
    }, [&](CQrvDlgAttach& d) {
        Press(d, 5083);
        Press(d, 5083);
        listed = Listed(d);
    });
    EXPECT_EQ(Stored(), std::vector<std::string>{pdf});
    EXPECT_EQ(listed, std::vector<std::string>{pdf});
}

TEST_F(Attach, DeleteStoresTheWorksheetAndOpenHandsThePathToTheShell)
{
    const std::string pdf = files.windows("spec.pdf"), odd = files.windows("a b;$(x).txt");
    ASSERT_TRUE(vt::testing::WriteFileBytes(files.file("a b;$(x).txt"), "x"));
    // Both are stored before the dialog opens, so the test starts from a filled list and needs no
    // add prompts.
    project->AddSheetAttachment("W1", pdf.c_str());
    project->AddSheetAttachment("W1", odd.c_str());
    BOOL enabledAtOpen = FALSE;
    std::vector<std::string> listed;
    // The one expected prompt is the shell call for the odd path; the PDF is deleted without being
    // opened.
    Run([&] { ui.shellOpen(files.file("a b;$(x).txt")); }, [&](CQrvDlgAttach& d) {
        SavePng(d.m_hWnd, "dialog-530-attach");
        enabledAtOpen = d.m_delete.IsWindowEnabled() && d.m_open.IsWindowEnabled();
        // Starting at -1 searches the list from its first row, and the exact match ignores rows
        // that merely begin with the text.
        d.m_list.SetCurSel(d.m_list.FindStringExact(-1, odd.c_str()));
        Press(d, 5086); // opened as one argument, blanks, ";" and "$(...)" as they are
        d.m_list.SetCurSel(d.m_list.FindStringExact(-1, pdf.c_str()));
        Press(d, 5084);
        listed = Listed(d);
        EXPECT_FALSE(d.m_delete.IsWindowEnabled()) << "nothing selected after the delete";
    });
    EXPECT_TRUE(enabledAtOpen) << "both start enabled";
    // Deleting removed the selected row and its stored path, and left the other path unchanged in
    // both places.
    EXPECT_EQ(Stored(), std::vector<std::string>{odd});
    EXPECT_EQ(listed, std::vector<std::string>{odd});
}

} // namespace
} // namespace vt::ui::test
