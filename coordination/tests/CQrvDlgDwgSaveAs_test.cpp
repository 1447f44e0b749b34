// CQrvDlgDwgSaveAs_test.cpp: the save-as choice dialog and the attachment copying dialog from
// the plug-in's resource script, driven through the UI script: their texts, enable states,
// focus, refusals and the choices they leave.
#include "coordination/CQrvDlgDwgSaveAs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "coordination/CQrvDlgAttCopy.h"
#include "coordination/CQrvDwgCopyPlan.h"
#include "datastore/CQrvSheet.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

using namespace vt::testing;

namespace {

// Runs the two save-as dialogs from the real resource script and answers them through a UI script.
// Each test first queues what is to happen inside the dialog and in the boxes it raises, then
// calls DoModal, which plays the queue, and last checks the members or the plan that the dialog
// filled. SetUp makes the loaded script the current resource module, and TearDown puts the former
// one back.
class SaveAsDialogs : public ::testing::Test {
protected:
    TempDir dir;
    // Takes its value from dir, so dir must stay declared above it.
    ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
    UiScript ui;

    void SetUp() override
    {
        std::string error;
        module = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
        ASSERT_NE(module, nullptr) << error;
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        // The former handle goes back before the module is freed, so that the current handle does
        // not point at a freed module.
        AfxSetResourceHandle(previous);
        // TearDown also runs when the assertion in SetUp has failed, and module is null then.
        if (module)
            FreeResourceModule(module);
    }

    static std::string Text(CDialog& d, int id)
    {
        CString text;
        d.GetDlgItemText(id, text);
        return text.str();
    }
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Sends the command straight to the dialog, past the button, so it arrives even while that
    // button is disabled.
    static void Press(CDialog& d, int id) { d.SendMessage(WM_COMMAND, id, 0); }
};

} // namespace

TEST_F(SaveAsDialogs, SaveAsNeedsAChoiceAndOffersAnotherProjectOnlyForACopy)
{
    ui.dialogAs<CQrvDlgDwgSaveAs>(532, "Saving a drawing with a different name", [&](CQrvDlgDwgSaveAs& d) {
        EXPECT_EQ("Z:\\jobs\\old.dwg", Text(d, IDC_SAVEAS_OLDFILE));
        EXPECT_EQ("Z:\\jobs\\new.dwg", Text(d, IDC_SAVEAS_NEWFILE));
        // The focus starts on the first option without selecting it, which is why OK is still
        // disabled.
        EXPECT_EQ(d.GetDlgItem(IDC_SAVEAS_LEAVE)->m_hWnd, ::GetFocus());
        EXPECT_FALSE(Enabled(d, IDOK));
        EXPECT_FALSE(Enabled(d, IDC_SAVEAS_OTHERPROJ));
        Press(d, IDOK); // Enter while nothing is chosen
        d.SendDlgItemMessage(IDC_SAVEAS_MOVE, BM_CLICK);
        EXPECT_TRUE(Enabled(d, IDOK));
        // Moving enables OK but not the other-project box; the box waits for the copy option.
        EXPECT_FALSE(Enabled(d, IDC_SAVEAS_OTHERPROJ));
        d.SendDlgItemMessage(IDC_SAVEAS_COPY, BM_CLICK);
        EXPECT_TRUE(Enabled(d, IDC_SAVEAS_OTHERPROJ));
        d.SendDlgItemMessage(IDC_SAVEAS_OTHERPROJ, BM_CLICK);
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    // Answers the refusal raised by the early IDOK inside the dialog, which then stays open for
    // the clicks that follow.
    ui.messageBox("You must select one on the options", IDOK);
    CQrvDlgDwgSaveAs dlg("Z:\\jobs\\old.dwg", "Z:\\jobs\\new.dwg");
    EXPECT_EQ(IDOK, dlg.DoModal());
    // The copy option is stored as 2 and the ticked project box as 1.
    EXPECT_EQ(2, dlg.m_choice);
    EXPECT_EQ(1, dlg.m_otherProject);
}

TEST_F(SaveAsDialogs, SaveAsDismissedLeavesNoChoice)
{
    ui.dialogAs<CQrvDlgDwgSaveAs>(532, "", [&](CQrvDlgDwgSaveAs& d) {
        // An option is selected first, to show that cancelling still returns IDCANCEL.
        d.SendDlgItemMessage(IDC_SAVEAS_LEAVE, BM_CLICK);
        Press(d, IDCANCEL);
    });
    CQrvDlgDwgSaveAs dlg("a", "b");
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

TEST_F(SaveAsDialogs, AttachmentCopyPreselectsThePlansActionAndKeepsTheChoice)
{
    CQrvDwgCopyPlan plan;
    plan.m_attAction = QRV_ATT_NAME;
    CQrvSheet sheet;
    sheet.Name = "Doors";
    ui.dialogAs<CQrvDlgAttCopy>(531, "Attachment Copying", [&](CQrvDlgAttCopy& d) {
        EXPECT_EQ("Doors", Text(d, IDC_ATTCOPY_SHEET));
        EXPECT_EQ("Z:\\specs\\doors.pdf", Text(d, IDC_ATTCOPY_PATH));
        EXPECT_EQ(d.GetDlgItem(IDC_ATTCOPY_NAME)->m_hWnd, ::GetFocus());
        EXPECT_EQ(BST_CHECKED, d.SendDlgItemMessage(IDC_ATTCOPY_NAME, BM_GETCHECK));
        // The drop option replaces the preselected name option, and OK writes both it and the tick
        // for all attachments into the plan.
        d.SendDlgItemMessage(IDC_ATTCOPY_DROP, BM_CLICK);
        d.SendDlgItemMessage(IDC_ATTCOPY_ALL, BM_CLICK);
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    CQrvDlgAttCopy dlg(&plan, &sheet, "Z:\\specs\\doors.pdf");
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(QRV_ATT_DROP, plan.m_attAction);
    EXPECT_TRUE(plan.m_attAll);
}

TEST_F(SaveAsDialogs, AttachmentCopyRefusesNoActionAndAsksWhereAFileGoes)
{
    // The filter and the default extension come from the attachment's name: doors.pdf gives *.pdf
    // and pdf, while README has no dot and gives *.* and an empty extension.
    struct Case {
        const char* id;
        const char* attachment;
        const char* filter;
        const char* ext;
    } cases[] = {
        {"with an extension", "Z:\\specs\\doors.pdf", "Attachment File (*.pdf)|*.pdf||", "pdf"},
        {"without one", "Z:\\specs\\README", "Attachment File (*.*)|*.*||", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A script for each case keeps the calls counted below apart from those of the other case.
        UiScript script;
        CQrvDwgCopyPlan plan;
        plan.m_attFolder = "Z:\\copies";
        CQrvSheet sheet;
        sheet.Name = "Doors";
        script.dialogAs<CQrvDlgAttCopy>(531, "", [&](CQrvDlgAttCopy& d) {
            EXPECT_EQ(d.GetDlgItem(IDC_ATTCOPY_DROP)->m_hWnd, ::GetFocus()) << "no action yet";
            // Three presses of OK follow: the first is refused for want of an option, the second
            // opens the file dialog that is cancelled, and the third opens it again and gets a
            // path.
            d.SendDlgItemMessage(IDOK, BM_CLICK);
            d.SendDlgItemMessage(IDC_ATTCOPY_FILE, BM_CLICK);
            d.SendDlgItemMessage(IDOK, BM_CLICK); // the file dialog is cancelled: still open
            d.SendDlgItemMessage(IDOK, BM_CLICK);
        });
        script.messageBox("You must select one of the copy options", IDOK);
        script.cancelFileDialog("Save Worksheet \"Doors\" Attachment As");
        script.fileDialog("Save Worksheet \"Doors\" Attachment As", "Z:\\elsewhere\\copy.bin");
        CQrvDlgAttCopy dlg(&plan, &sheet, c.attachment);
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(QRV_ATT_FILE, plan.m_attAction);
        EXPECT_FALSE(plan.m_attAll);
        EXPECT_EQ("Z:\\elsewhere\\copy.bin", dlg.m_target.str());
        // The plan's folder follows the chosen file, from Z:\copies to Z:\elsewhere.
        EXPECT_EQ("Z:\\elsewhere", plan.m_attFolder.str());
        int dialogs = 0;
        for (const UiCall& call : script.calls()) {
            if (call.kind != "file dialog")
                continue;
            ++dialogs;
            // Adding 9 skips "Z:\specs\" and leaves the bare file name. Both calls must start in
            // Z:\copies, since the cancelled one changes no folder.
            EXPECT_NE(std::string::npos, call.detail.find(std::string("save filter=\"") + c.filter + "\" ext=\"" + c.ext +
                                                          "\" file=\"" + (c.attachment + 9) + "\" folder=\"Z:\\copies\""))
                << call.detail;
        }
        // Makes sure the loop has checked both the cancelled and the accepted dialog, and has not
        // passed by finding none.
        EXPECT_EQ(2, dialogs);
    }
}
