// CQrvWebQueDiscover_test.cpp: the user check and discovery against the loopback portal: the
// first user dialog cancelled, an unknown user corrected or given up, success, and a second
// call that sends nothing.
#include "portal/CQrvWebQue.h"

#include <gtest/gtest.h>

#include "datastore/CQrvDBaseProj.h"
#include "portal/tests/PortalDialogFixture.h"
#include "testing/PortalSeams.h"

namespace {

using vt::testing::ScriptedUserDialog;

class UserDiscover : public vt::testing::PortalDialogFixture {
protected:
    void Progress() { ui.dialog(IDD_QRV_WEBDLG, "Retrieving information from web site", [](const auto&) {}); }
};

TEST_F(UserDiscover, WithoutAUserTheCancelledUserDialogEndsIt)
{
    ProjDBaseGet()->UserIDSet("");
    ScriptedUserDialog users;
    users.Cancel();
    EXPECT_FALSE(WebQueGet()->UserDiscover());
    EXPECT_TRUE(server->Log().empty());
    EXPECT_EQ(WebQueGet()->GetActvSysCount(), 0);
}

TEST_F(UserDiscover, WithoutAUserTheDialogAsksFirstThenDiscoveryRuns)
{
    ProjDBaseGet()->UserIDSet("");
    ScriptedUserDialog users;
    users.Answer("ann", "ann-secret");
    Progress();
    EXPECT_TRUE(WebQueGet()->UserDiscover());
    EXPECT_EQ(users.runs, 1);
    EXPECT_EQ(WebQueGet()->GetActvSysCount(), 2);
}

TEST_F(UserDiscover, AnUnknownUserIsAskedToCorrectTheInformation)
{
    struct Case {
        const char* name;
        int answer;    // to "Do you want to modify your user information?"
        BOOL result;
        int systems;
    };
    const Case cases[] = {
        {"corrected", IDYES, TRUE, 2},
        {"given up", IDNO, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebQueFree();
        ProjDBaseGet()->UserIDSet("nobody");
        ScriptedUserDialog users;
        Progress();
        ui.messageBox("Do you want to modify your user information?", c.answer);
        if (c.answer == IDYES) {
            users.Answer("ann", "ann-secret");
            Progress();
        }
        EXPECT_EQ(WebQueGet()->UserDiscover(), c.result);
        EXPECT_EQ(WebQueGet()->GetActvSysCount(), c.systems);
        EXPECT_EQ(ProjDBaseGet()->UserIDGet().str(), c.answer == IDYES ? "ann" : "nobody");
    }
}

TEST_F(UserDiscover, SuccessFillsTheListAndASecondCallSendsNothing)
{
    Progress();
    ASSERT_TRUE(WebQueGet()->UserDiscover());
    CQrvWebActvSys* arch = WebQueGet()->FindActvSys("ARCH");
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(arch->appURI.str(), server->Url("/app/ARCH/"));
    const size_t sent = Requests("userDiscovery.do", 1).size();
    EXPECT_EQ(sent, 1u);
    EXPECT_TRUE(WebQueGet()->UserDiscover());
    EXPECT_EQ(server->Log().size(), sent);
}

} // namespace
