// CQrvWebDlgTmplt_test.cpp: the template download against the loopback portal, with and
// without the system tree: the menu tree stored, worksheets downloaded in document order
// (none that the project has when there is no tree step), a failed worksheet skipped or
// ending the download, the pages merged and the page version raised.
#include "portal/CQrvWebDlgTmplt.h"

#include <gtest/gtest.h>

#include <memory>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvMenuNode.h"
#include "portal/tests/PortalDialogFixture.h"
#include "testing/PortalSeams.h"

namespace {

using vt::testing::PumpUntil;
using vt::testing::ScriptedProject;
using Strings = std::vector<std::string>;

// Fixture that gives each test a fresh project database as well as the portal, because the tree
// step stores its menu tree there. The scripted project records the calls made on it as text,
// which the tests compare in order.
class WebDlgTmplt : public vt::testing::PortalDialogFixture {
protected:
    void SetUp() override
    {
        PortalDialogFixture::SetUp();
        // The menu tree goes into a project database on a file.
        ProjDBaseFree();
        // The new database becomes the one ProjDBaseGet returns, so a test can load back from it
        // what the dialog stored.
        CQrvDBaseProj* db = OpenNew();
        db->UserIDSet("ann");
        db->UserPswdSet("ann-secret");
        Discover();
        project.Allow({"GetActvSys", "GetProjDBID", "GetProjInfo", "LoadMenuTree", "GetSheet", "SheetFromNode",
                       "PageUpdate", "PageVersionAdd"});
    }
    ScriptedProject project;
};

TEST_F(WebDlgTmplt, WithTheTreeStepTheMenuTreeIsStoredAndEveryWorksheetDownloaded)
{
    // The script does nothing, so the dialog has to end by itself when the download completes;
    // DoModal then returns IDOK.
    ui.dialog(IDD_QRV_WEBDLG, "", [](const auto&) {});
    CQrvWebDlgTmplt dlg(&project, TRUE, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);

    CMapStringToPtr sheets, products;
    // Reads the tree back from the database instead of trusting the project's calls. The loaded
    // root belongs to the caller.
    std::unique_ptr<CQrvMenuNode> root(ProjDBaseGet()->MenuTreeLoad("P1", nullptr, sheets, products));
    ASSERT_NE(root, nullptr) << "the system tree is the project's menu tree";
    EXPECT_GT(root->Children.GetSize(), 0);
    EXPECT_EQ(project.CallsOf("LoadMenuTree").size(), 1u);
    EXPECT_EQ(project.CallsOf("SheetFromNode"), (Strings{"SheetFromNode N-DOORS", "SheetFromNode N-WINDOWS"}));
    // With the tree step the pages arrive as "new"; without it, in the tests below, the same pages
    // arrive as "merge".
    EXPECT_EQ(project.CallsOf("PageUpdate"), (Strings{"PageUpdate N-DOORS/D01 new", "PageUpdate N-WINDOWS/W01 new"}));
    // Two pages were updated but the version rises from 1 to 2: once for each download, not for
    // each page.
    EXPECT_EQ(project.pageVersion, 2);
    EXPECT_EQ(Requests("xpath=").size(), 1u);
    EXPECT_EQ(Requests("depth=99").size(), 1u);
}

TEST_F(WebDlgTmplt, WithoutTheTreeStepOnlyMissingWorksheetsAreDownloadedAndAllPagesMerged)
{
    struct Case {
        const char* name;
        Strings has;        // worksheets the project has already
        Strings downloaded; // SheetFromNode calls
    };
    // Worksheets the project has are not fetched again, but their pages are still merged. In the
    // last case nothing is downloaded, yet both PageUpdate calls are made and the version rises.
    const Case cases[] = {
        {"none yet", {}, {"SheetFromNode N-DOORS", "SheetFromNode N-WINDOWS"}},
        {"doors known", {"N-DOORS"}, {"SheetFromNode N-WINDOWS"}},
        {"all known", {"N-DOORS", "N-WINDOWS"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own project, so that recorded calls, worksheets and page version do
        // not carry over. LoadMenuTree is left out of its allowed calls because this path must not
        // touch the tree.
        ScriptedProject p;
        p.Allow({"GetActvSys", "GetProjDBID", "GetProjInfo", "GetSheet", "SheetFromNode", "PageUpdate",
                 "PageVersionAdd"});
        for (const std::string& id : c.has)
            p.AddSheet(id.c_str());
        ui.dialog(IDD_QRV_WEBDLG, "", [](const auto&) {});
        CQrvWebDlgTmplt dlg(&p, FALSE, nullptr);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(p.CallsOf("SheetFromNode"), c.downloaded);
        EXPECT_EQ(p.CallsOf("PageUpdate"), (Strings{"PageUpdate N-DOORS/D01 merge", "PageUpdate N-WINDOWS/W01 merge"}));
        EXPECT_EQ(p.pageVersion, 2);
        EXPECT_TRUE(p.CallsOf("LoadMenuTree").empty());
    }
}

TEST_F(WebDlgTmplt, AFailedWorksheetAnsweredYesIsSkippedWithItsPages)
{
    // The error meets the first worksheet in document order, N-DOORS; N-WINDOWS still comes
    // through after the user answers Yes.
    ASSERT_TRUE(server->Control("/_control/rule?path=/portal/ARCH/fetch.do&action=status&status=500"));
    ui.dialog(IDD_QRV_WEBDLG, "", [](const auto&) {});
    ui.messageBox("Sheet \"N-DOORS\" could not be downloaded.\nDo you want to continue?", IDYES);
    CQrvWebDlgTmplt dlg(&project, FALSE, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(project.CallsOf("SheetFromNode"), (Strings{"SheetFromNode N-WINDOWS"}));
    // No page of N-DOORS is merged, since the project has no worksheet to hold it, but the
    // download still counts as done and raises the version.
    EXPECT_EQ(project.CallsOf("PageUpdate"), (Strings{"PageUpdate N-WINDOWS/W01 merge"}));
    EXPECT_EQ(project.pageVersion, 2);
}

TEST_F(WebDlgTmplt, AFailedWorksheetAnsweredNoLeavesTheDialogToBeClosed)
{
    ASSERT_TRUE(server->Control("/_control/rule?path=/portal/ARCH/fetch.do&action=status&status=500"));
    std::string button;
    // This runs inside DoModal. After the No the dialog stays open with Cancel renamed to Close,
    // so the script must press it or DoModal would not return. PumpUntil keeps messages flowing
    // while it waits, and the label is copied out because the control is gone once the dialog
    // ends.
    ui.dialogAs<CQrvWebDlgTmplt>(IDD_QRV_WEBDLG, "", [&](CQrvWebDlgTmplt& d) {
        EXPECT_TRUE(PumpUntil([&] { return ItemText(d, IDCANCEL) == "Close"; }));
        button = ItemText(d, IDCANCEL);
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    ui.messageBox("Sheet \"N-DOORS\" could not be downloaded.", IDNO);
    CQrvWebDlgTmplt dlg(&project, FALSE, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(button, "Close");
    // Pages are merged only after the worksheets are dealt with, so stopping there leaves pages
    // and version as they were.
    EXPECT_TRUE(project.CallsOf("PageUpdate").empty());
    EXPECT_EQ(project.pageVersion, 1);
}

TEST_F(WebDlgTmplt, AnUnknownTemplateEndsWithCloseAndNothingMerged)
{
    // The template is looked up by the project's number. An unknown one is reported in the status
    // line, with no message box, and the dialog waits to be closed.
    project.info.ProjNum = "NO-SUCH";
    std::string status;
    ui.dialogAs<CQrvWebDlgTmplt>(IDD_QRV_WEBDLG, "", [&](CQrvWebDlgTmplt& d) {
        EXPECT_TRUE(PumpUntil([&] { return ItemText(d, IDCANCEL) == "Close"; }));
        status = ItemText(d, IDC_WEBDLG_STATUS);
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    CQrvWebDlgTmplt dlg(&project, FALSE, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(status, "Project \"NO-SUCH\" not found");
    EXPECT_TRUE(project.CallsOf("PageUpdate").empty());
}

} // namespace
