// CQrvWebQueDiscover_test.cpp: the user check and discovery against the loopback portal: the
// first user dialog cancelled, an unknown user corrected or given up, success, a second call
// that sends nothing, and a slow portal waited for by an unattended run; and against broken
// portals (a small server in the test), which are named as such and never taken for a wrong
// user.
#include "portal/CQrvWebQue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

#include "datastore/CQrvDBaseProj.h"
#include "platform/win32/ui_scenario.h"
#include "portal/CQrvWebDlg.h"
#include "portal/tests/PortalDialogFixture.h"
#include "testing/PortalSeams.h"

namespace {

using vt::testing::PumpUntil;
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

// An unattended run answers from a scenario, as the main job does: a progress dialog it lets
// run to its end is waited for as long as its request works, so a portal slower than the
// scripted limit for a dialog left open (3 s) still confirms the user.
TEST_F(UserDiscover, AScenarioWaitsForAPortalSlowerThanItsLimit)
{
    ASSERT_TRUE(server->Control("/_control/rule?path=/qrvonline/userDiscovery.do&action=slow&ms=4000"));
    std::vector<vt::win32::ScenarioRule> rules;
    std::string error;
    ASSERT_TRUE(vt::win32::ParseScenario("dialog \"Retrieving information from web site\" -> wait\n", rules, error))
        << error;
    std::ostringstream report;
    vt::win32::ScenarioUiBackend scenario(std::move(rules), report);
    vt::win32::UiBackend& saved = vt::win32::CurrentUiBackend();
    vt::win32::SetUiBackend(&scenario);
    const BOOL confirmed = WebQueGet()->UserDiscover();
    vt::win32::SetUiBackend(&saved);
    EXPECT_TRUE(confirmed) << report.str();
    EXPECT_EQ(WebQueGet()->GetActvSysCount(), 2);
    EXPECT_NE(report.str().find("runs until it ends by itself"), std::string::npos) << report.str();
}

// A portal that is broken in one way: it listens on 127.0.0.1 and answers every request
// with `answer` (read whole first), then closes; with `silent` it reads the request and never
// answers until it stops.
class BrokenPortal {
public:
    BrokenPortal(std::string answer, bool silent) : answer_(std::move(answer)), silent_(silent)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0 || ::pipe(stop_) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~BrokenPortal()
    {
        if (thread_.joinable()) {
            (void)!::write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {listen_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    int port() const { return port_; }

private:
    // Waits for `fd` to be readable; false once the portal is told to stop.
    bool Wait(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return ::poll(p, 2, -1) > 0 && !(p[1].revents & POLLIN);
    }
    void Serve()
    {
        while (Wait(listen_)) {
            const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos && Wait(c)) {
                const ssize_t got = ::read(c, buf, sizeof buf);
                if (got <= 0)
                    break;
                request.append(buf, static_cast<size_t>(got));
            }
            if (silent_) {
                while (Wait(c) && ::read(c, buf, sizeof buf) > 0) {
                }
            } else {
                (void)!::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }
    std::string answer_;
    bool silent_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
};

std::string Http200(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Each broken portal: the progress dialog reports the failure, the user closes it, and the
// message names the portal at its address. The user's information is never questioned (the
// script would fail on that question) and stays as it was.
TEST_F(UserDiscover, ABrokenPortalIsNamedAndTheUserInformationIsNotQuestioned)
{
    SetSetting("PortalReceiveTimeoutMs", 500);
    SetSetting("PortalConnectTimeoutMs", 2000);
    // A port that nothing listens on: one taken and given back.
    int closedPort = 0;
    {
        BrokenPortal gone("", false);
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::string answer;
        bool silent;
        bool listening;
    };
    const Case cases[] = {
        {"nothing listens", "", false, false},
        {"garbage instead of HTTP", std::string("\xff\xfe\x00\x01garbage \xc3\x28\r\n\r\n", 18), false, true},
        {"garbage as the reply", Http200(std::string("\x01\xff\xfe<\x00\xed\xa0\x80 \xc3(garbage", 17)), false, true},
        {"broken XML", Http200("<discovery username=\"ann\"><sys sysID=\"ARCH\" desc=\"Arch"), false, true},
        {"another document", Http200("<html><body>Welcome</body></html>"), false, true},
        {"closed in the status line", "HTTP/1.", false, true},
        {"closed before answering", "", false, true},
        {"never answers", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebQueFree();
        BrokenPortal portal(c.answer, c.silent);
        ASSERT_GT(portal.port(), 0);
        const std::string url = "http://127.0.0.1:" + std::to_string(c.listening ? portal.port() : closedPort) + "/master/";
        UserMasterURLSet(url.c_str());
        std::string status;
        ui.dialogAs<CQrvWebDlg>(IDD_QRV_WEBDLG, "Retrieving information from web site", [&](CQrvWebDlg& d) {
            EXPECT_TRUE(PumpUntil([&] { return ItemText(d, IDCANCEL) == "Close"; }));
            status = ItemText(d, IDC_WEBDLG_STATUS);
            d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
        });
        ui.messageBox("The portal at " + url + " could not be reached or answered something that is not a reply.", IDOK);
        EXPECT_FALSE(WebQueGet()->UserDiscover());
        EXPECT_FALSE(status.empty());
        EXPECT_EQ(WebQueGet()->GetActvSysCount(), 0);
        EXPECT_EQ(ProjDBaseGet()->UserIDGet().str(), "ann");
        EXPECT_EQ(ui.pending(), 0u);
    }
}

} // namespace

