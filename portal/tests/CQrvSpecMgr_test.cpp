// CQrvSpecMgr_test.cpp: dataset uploads against the loopback portal: what counts as success
// (request sent, 2xx, no queryFailure), what a failure keeps (dirty flags, page version),
// uploads that must not be sent, the project record check, and the preview address.
#include "portal/CQrvSpecMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebQue.h"
#include "portal/tests/PortalDialogFixture.h"
#include "portal/tests/SpecFixture.h"

namespace {

using vt::testing::ScriptedProject;
using vt::testing::ScriptedProjectDialog;

// Fixture for uploads: a filled project whose N-DOORS worksheet is dirty and whose page version is
// 1, with the portal's systems already discovered so that ARCH can be looked up in the queue.
class SpecMgr : public vt::testing::PortalDialogFixture {
protected:
    void SetUp() override
    {
        PortalDialogFixture::SetUp();
        Discover();
        QrvSpecClockSet(vt::testing::FixedNow);
        project.Allow({"GetProjInfo", "GetSheet", "GetActvSys", "GetDirtySheets", "ClearSheetDirty", "PageVersionAdd",
                       "IsProjInfoComplete", "SetProjInfo"});
        vt::testing::FillSpecProject(project);
    }
    void TearDown() override
    {
        QrvSpecClockSet(nullptr);
        PortalDialogFixture::TearDown();
    }
    // Counts the POST requests logged by the portal, whatever it answered. This differs from
    // server->Uploads(), which holds the datasets it stored: a refused upload shows in the first
    // and not in the second.
    size_t Uploads() { return Requests("POST /app/").size(); }
    BOOL Dirty() { return project.sheets["N-DOORS"]->SpecDirty; }

    ScriptedProject project;
};

TEST_F(SpecMgr, WithoutDirtyWorksheetsNothingIsSent)
{
    // Having nothing to upload counts as success, but the page version stays at 1 because it is
    // raised only after a dataset has gone out.
    project.sheets["N-DOORS"]->SpecDirty = FALSE;
    CQrvSpecMgr mgr(&project);
    EXPECT_TRUE(mgr.WksUpload());
    EXPECT_EQ(Uploads(), 0u);
    EXPECT_EQ(project.pageVersion, 1);
    EXPECT_NE(Trace().find("CQrvSpecMgr::WksUpload() - no dirty sheets to upload"), std::string::npos);
}

TEST_F(SpecMgr, ASuccessfulUploadClearsTheFlagsAndRaisesThePageVersion)
{
    CQrvSpecMgr mgr(&project);
    ASSERT_TRUE(mgr.WksUpload());
    EXPECT_FALSE(Dirty());
    EXPECT_EQ(project.pageVersion, 2);
    // The portal's own port was reached, and it stored the dataset.
    const auto posts = Requests("POST /app/ARCH/lumo.do", 1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].find("agent=\"QrvLumoOnline/1.0\""), std::string::npos) << posts[0];
    EXPECT_NE(posts[0].find("status=200"), std::string::npos) << posts[0];
    // The request log must not show the user's password, even though the upload is made for a
    // logged-on user.
    EXPECT_EQ(posts[0].find("ann-secret"), std::string::npos) << posts[0];
    ASSERT_EQ(server->Uploads().size(), 1u);
    // The odd deleted value comes from the project's data and must reach the portal exactly as it
    // is, which shows that the stored dataset is the project's own.
    EXPECT_NE(server->Upload(server->Uploads()[0]).find("deleted=\"garbage\""), std::string::npos);
}

TEST_F(SpecMgr, FailedUploadsKeepTheFlagsAndThePageVersion)
{
    // Three ways to fail. In the first two the portal answers with a queryFailure element, which
    // is shown to the user; in the third the address leads nowhere, the reply has no such text,
    // and the upload fails without a message box.
    struct Case {
        const char* name;
        const char* rule;    // a control rule for lumo.do, or ""
        bool wrongAddress;   // the system's application address leads nowhere
        const char* message; // the message box expected, or null
    };
    const Case cases[] = {
        {"query failure", "action=queryfailure", false, "^<queryFailure [^>]*>$"},
        {"server error", "action=status&status=500", false, "^<queryFailure [^>]*>$"},
        {"not found, no failure text", "", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.rule) {
            ASSERT_TRUE(server->Control(std::string("/_control/rule?path=/app/ARCH/lumo.do&") + c.rule));
        }
        // This is the queue's own record, not a copy, so changing appURI redirects the upload. The
        // saved text is put back at the end of each round; the checks in between are EXPECTs,
        // which do not leave the loop early.
        CQrvWebActvSys* arch = WebQueGet()->FindActvSys("ARCH");
        const CString saved = arch->appURI;
        if (c.wrongAddress)
            arch->appURI = server->Url("/nowhere/").c_str();
        // The answer has to be scripted before WksUpload, which shows the box while it runs. The
        // anchors in the pattern require the message to be the queryFailure element and nothing
        // else.
        if (c.message)
            ui.messageBoxMatching(c.message, IDOK);
        CQrvSpecMgr mgr(&project);
        EXPECT_FALSE(mgr.WksUpload());
        // A sheet that stays dirty is picked up again by the next upload, so a failure must leave
        // both the flag and the version untouched.
        EXPECT_TRUE(Dirty());
        EXPECT_EQ(project.pageVersion, 1);
        arch->appURI = saved;
    }
    EXPECT_TRUE(server->Uploads().empty());
}

TEST_F(SpecMgr, UploadsThatCannotBeMadeSendNothing)
{
    {
        SCOPED_TRACE("no address for the active system");
        project.info.ActvSys = "NOPE";
        CQrvSpecMgr mgr(&project);
        EXPECT_FALSE(mgr.WksUpload());
        EXPECT_FALSE(mgr.ProjectAdd());
        // ARCH is put back so that the next block fails for want of a temporary file and not for
        // want of an address.
        project.info.ActvSys = "ARCH";
    }
    {
        SCOPED_TRACE("no temporary file for the dataset");
        vt::testing::ScopedEnv tmp{"TMPDIR", dir.file("no-such-folder")};
        CQrvSpecMgr mgr(&project);
        EXPECT_FALSE(mgr.WksUpload());
    }
    EXPECT_TRUE(Dirty());
    EXPECT_EQ(project.pageVersion, 1);
    // No POST was made at all, which is stricter than the portal having stored nothing.
    EXPECT_EQ(Uploads(), 0u);
}

TEST_F(SpecMgr, ANewProjectIsRegistered)
{
    CQrvSpecMgr mgr(&project);
    EXPECT_TRUE(mgr.ProjectAdd());
    ASSERT_EQ(server->Uploads().size(), 1u);
    // Registering a project sends the new-project dataset, marked NEW, where a worksheet upload
    // carries the project's own status.
    EXPECT_NE(server->Upload(server->Uploads()[0]).find("status=\"NEW\""), std::string::npos);
}

TEST_F(SpecMgr, AnIncompleteRecordIsCompletedInTheProjectDialog)
{
    // An empty project number makes the record incomplete. The cancelled round below stores
    // nothing, so the number is still empty when the second block starts.
    project.info.ProjNum = "";
    {
        SCOPED_TRACE("cancelled");
        ScriptedProjectDialog dialog;
        dialog.Answer(nullptr, IDCANCEL);
        ui.messageBox("You must complete the project information before spec generation", IDOK);
        CQrvSpecMgr mgr(&project);
        EXPECT_FALSE(mgr.ProjInfoCheck());
        EXPECT_TRUE(project.CallsOf("SetProjInfo").empty());
    }
    {
        SCOPED_TRACE("completed on the second time");
        ScriptedProjectDialog dialog;
        // The first answer changes the name but leaves the number empty, so the check asks again;
        // the second supplies the number. Each accepted answer is stored even if the record is
        // still incomplete, hence two SetProjInfo calls and a name that survives from the first
        // round.
        dialog.Answer([](CQrvProjInfo& r) { r.ProjName = "Still no number"; }, IDOK);
        dialog.Answer([](CQrvProjInfo& r) { r.ProjNum = "1002"; }, IDOK);
        ui.messageBox("You must complete the project information", IDOK);
        ui.messageBox("You must complete the project information", IDOK);
        CQrvSpecMgr mgr(&project);
        EXPECT_TRUE(mgr.ProjInfoCheck());
        EXPECT_EQ(project.info.ProjNum.str(), "1002");
        EXPECT_EQ(project.info.ProjName.str(), "Still no number");
        EXPECT_EQ(project.CallsOf("SetProjInfo").size(), 2u);
    }
}

TEST_F(SpecMgr, ThePreviewAddressIsExactAndItsTraceMasked)
{
    CQrvSpecMgr mgr(&project);
    CString url;
    mgr.UrlPreviewGet("N-DOORS", url);
    // Values are form-encoded: a space becomes +, & becomes %26 and a hyphen %2D. The address
    // carries the real password because the log-on needs it; only the trace replaces it with ***.
    const std::string expected = server->Url("/app/ARCH/") +
                                 "logon.do?value(username)=ann&value(password)=ann%2Dsecret&value(activeSystem)=ARCH"
                                 "&value(projectName)=Harbour+%26+Quay+%3Coffices%3E&value(snID)=N%2DDOORS"
                                 "&value(pageSequence)=2&value(tab)=preview-spec";
    EXPECT_EQ(url.str(), expected);
    const std::string trace = Trace();
    EXPECT_NE(trace.find("CQrvSpecMgr::UrlPreviewGet:"), std::string::npos);
    EXPECT_NE(trace.find("value(password)=***&"), std::string::npos);
    EXPECT_EQ(trace.find("ann%2Dsecret"), std::string::npos);

    // The same string still holds the address from the successful call, so finding it empty shows
    // that the method clears its output when the worksheet, or below the active system, is
    // unknown.
    mgr.UrlPreviewGet("N-UNKNOWN", url);
    EXPECT_TRUE(url.IsEmpty());
    project.info.ActvSys = "NOPE";
    mgr.UrlPreviewGet("N-DOORS", url);
    EXPECT_TRUE(url.IsEmpty());
}

} // namespace
