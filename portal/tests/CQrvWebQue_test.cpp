// CQrvWebQue_test.cpp: the request queue against the loopback portal: discovery and every
// request kind, log-ons (first, after an expired session, with a wrong password), cancels,
// requests of several steps, gzip, misbehaving replies, widget results on the user-interface
// thread, and freeing the queue while it works.
#include "portal/CQrvWebQue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/tests/PortalClientFixture.h"
#include "testing/Guard.h"
#include "testing/PortalServer.h"
#include "testing/PortalSinks.h"

namespace {

using vt::testing::PumpUntil;
using vt::testing::RecordingListSink;
using vt::testing::RecordingWebDlg;

// What happened to a counting request; kept outside the request, which the queue deletes.
struct Calls {
    std::mutex lock;
    std::vector<std::string> events;
    std::atomic<bool> addressed{false};
    void Add(const std::string& e)
    {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(e);
    }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
};

// A node request that records its handlers; the first completions answer 0 while again > 0.
class CountingItem : public CQrvWebItemNodeProp {
public:
    CountingItem(Calls* calls, const char* name, const char* node = "N-DOORS", int again = 0)
        : CQrvWebItemNodeProp(node, "ARCH"), m_calls(calls), m_name(name), m_again(again)
    {
    }
    void SetAddress(const char* url) override
    {
        CQrvWebItemNodeProp::SetAddress(url);
        m_calls->addressed = true;
    }
    void OnCancel() override { m_calls->Add(m_name + " cancel"); }
    int OnDnldCmplt(const char*, CStdioFile*) override
    {
        m_calls->Add(m_name + " complete");
        return m_again-- > 0 ? 0 : 1;
    }
    void OnError() override { m_calls->Add(m_name + " error"); }

private:
    Calls* m_calls;
    std::string m_name;
    int m_again;
};

class WebQue : public vt::testing::PortalClientFixture {
protected:
    std::unique_ptr<vt::testing::PortalServer> server;

    void SetUp() override
    {
        PortalClientFixture::SetUp();
        server = std::make_unique<vt::testing::PortalServer>();
        ASSERT_TRUE(server->started());
        UserMasterURLSet(server->UserMasterUrl().c_str());
    }
    void TearDown() override
    {
        PortalClientFixture::TearDown();
        server.reset();
    }

    // Runs a request in a recording dialog to its end.
    void Run(CQrvWebItem* item, RecordingWebDlg& dlg)
    {
        item->m_dlg = &dlg;
        dlg.SetRequest(WebQueGet()->Add(item));
        ASSERT_TRUE(dlg.WaitEnd());
    }
    // Discovery through the queue, as the user check does it.
    void Discover()
    {
        RecordingWebDlg dlg;
        Run(new CQrvWebItemActvSys, dlg);
        CQrvMemRoot* doc = dlg.TakeResultDoc();
        ASSERT_NE(doc, nullptr) << dlg.GetStatusText().GetString();
        WebQueGet()->ParseDiscovery(doc);
        delete doc;
        ASSERT_EQ(WebQueGet()->GetActvSysCount(), 2);
    }
    // The log lines that contain the text, once there are at least n of them (a line is
    // written just after its reply, so it may come a little after the client is done).
    std::vector<std::string> Requests(const std::string& text, size_t n)
    {
        std::vector<std::string> out;
        const auto deadline = vt::testing::GuardDeadline();
        do {
            out.clear();
            for (const std::string& line : server->Log()) {
                if (line.find(text) != std::string::npos)
                    out.push_back(line);
            }
        } while (out.size() < n && std::chrono::steady_clock::now() < deadline &&
                 (std::this_thread::sleep_for(std::chrono::milliseconds(5)), true));
        return out;
    }
    static bool Has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }
};

TEST_F(WebQue, DiscoveryThenEveryKindOfRequestAgainstThePortal)
{
    EXPECT_EQ(WebQueGet()->m_worker, nullptr);
    Discover();
    EXPECT_NE(WebQueGet()->m_worker, nullptr) << "the first Add starts the worker";
    CQrvWebActvSys* arch = WebQueGet()->FindActvSys("ARCH");
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(arch->appURI.str(), server->Url("/app/ARCH/"));
    EXPECT_EQ(arch->portalURI.str(), server->Url("/portal/ARCH/"));

    {
        RecordingWebDlg dlg;
        Run(new CQrvWebItemNodeProp("N-DOORS", "ARCH"), dlg);
        auto* node = dynamic_cast<CQrvMemNode*>(dlg.TakeResultNode());
        ASSERT_NE(node, nullptr) << dlg.GetStatusText().GetString();
        EXPECT_STREQ(node->name, "Doors");
        auto* width = dynamic_cast<CQrvMemPropDefn*>(node->GetRoot()->IndexGet("P-DOOR-WIDTH"));
        ASSERT_NE(width, nullptr);
        ASSERT_NE(width->list, nullptr);
        EXPECT_EQ(width->list->GetChildCount(), 3);
        EXPECT_EQ(dlg.Statuses().front(), "1 Download in Progress...");
        EXPECT_EQ(dlg.GetAddress().str().find("portal-secret"), std::string::npos);
        EXPECT_NE(dlg.GetAddress().str().find("password=***"), std::string::npos);
        node->DeleteDocument();
    }
    {
        RecordingWebDlg dlg;
        Run(new CQrvWebItemMfgPmGrp("N-DOORS", "Doorworks", "&p[0]=Material&v[0]=Steel", "ARCH"), dlg);
        auto* mfg = dynamic_cast<CQrvMemMfg*>(dlg.TakeResultNode());
        ASSERT_NE(mfg, nullptr) << dlg.GetStatusText().GetString();
        CQrvMemRoot* doc = mfg->GetRoot();
        EXPECT_NE(doc->IndexGet("PM-F200"), nullptr);
        EXPECT_EQ(doc->IndexGet("PM-F100"), nullptr) << "the wooden door does not pass the filter";
        mfg->DeleteDocument();
    }
    {
        RecordingWebDlg dlg;
        Run(new CQrvWebItemProjList("ARCH"), dlg);
        std::unique_ptr<CQrvMemRoot> doc(dlg.TakeResultDoc());
        ASSERT_TRUE(doc) << dlg.GetStatusText().GetString();
        CQrvMemCont* projects = doc->FindCont(QRVMEM_PROJECT);
        ASSERT_NE(projects, nullptr);
        EXPECT_EQ(projects->GetChildCount(), 4);
    }
    {
        RecordingWebDlg dlg;
        Run(new CQrvWebItemTmplt("TPL-OFFICE"), dlg);
        auto* proj = dynamic_cast<CQrvMemProj*>(dlg.TakeResultNode());
        ASSERT_NE(proj, nullptr) << dlg.GetStatusText().GetString();
        EXPECT_FALSE(proj->notTemplate);
        ASSERT_EQ(proj->GetChildCount(), 2);
        EXPECT_STREQ(static_cast<CQrvMemInst*>(proj->GetChild(1))->extClass, "N-WINDOWS");
        proj->DeleteDocument();
    }
    {
        RecordingWebDlg dlg;
        Run(new CQrvWebItemSysTree("ARCH"), dlg);
        auto* root = dynamic_cast<CQrvMemNode*>(dlg.TakeResultNode());
        ASSERT_NE(root, nullptr) << dlg.GetStatusText().GetString();
        EXPECT_STREQ(root->id, "R-ARCH");
        CQrvMemRoot* doc = root->GetRoot();
        EXPECT_NE(doc->IndexGet("N-SIGNS"), nullptr) << "the whole tree";
        EXPECT_EQ(doc->IndexGet("P-DOOR-WIDTH"), nullptr) << "without definitions";
        root->DeleteDocument();
        std::vector<std::string> statuses = dlg.Statuses();
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), "1 Root ID Download in progress..."), statuses.end());
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), "1 Tree Download in progress..."), statuses.end());
    }

    // The log: one log-on per site before its first request; gzip asked (and given) only by
    // the requests of fetch kind 2; no password in the clear.
    const std::vector<std::string> log = server->WaitForLog(11);
    std::vector<std::string> paths;
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("portal-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("ann-secret"), std::string::npos) << line;
        EXPECT_TRUE(Has(line, "agent=\"QrvLumo/1.0\"")) << line;
        const std::string path = line.substr(4, line.find('?') - 4);
        paths.push_back(path.substr(0, path.find(' ')) + (Has(line, "gzip=yes") ? " gz" : "") +
                        (Has(line, "status=200") ? "" : " failed"));
    }
    const std::vector<std::string> expected = {
        "/qrvonline/userDiscovery.do",
        "/portal/ARCH/logon.do",
        "/portal/ARCH/fetch.do",       // node
        "/portal/ARCH/fetch.do gz",    // manufacturer
        "/app/ARCH/logon.do",
        "/app/ARCH/fetchProjects.do gz",
        "/qrvonline/fetchProjects.do failed", // the template: no session on the user-master site yet
        "/qrvonline/logon.do",
        "/qrvonline/fetchProjects.do gz",
        "/portal/ARCH/fetch.do",       // tree, first step
        "/portal/ARCH/fetch.do gz",    // tree, second step
    };
    EXPECT_EQ(paths, expected);
}

TEST_F(WebQue, AnExpiredSessionGetsALogOnAheadAndTheRequestRunsAgain)
{
    Discover();
    {
        RecordingWebDlg dlg;
        Run(new CQrvWebItemProjList("ARCH"), dlg);
        EXPECT_EQ(dlg.GetStatusCode(), 2);
    }
    ASSERT_TRUE(server->Control("/_control/expire"));
    RecordingWebDlg dlg;
    Run(new CQrvWebItemProjList("ARCH"), dlg);
    EXPECT_EQ(dlg.GetStatusCode(), 2) << dlg.GetStatusText().GetString();
    delete dlg.TakeResultDoc();
    std::vector<std::string> app = Requests("/app/ARCH/", 5);
    ASSERT_EQ(app.size(), 5u);
    EXPECT_TRUE(Has(app[0], "logon.do") && Has(app[0], "status=200"));
    EXPECT_TRUE(Has(app[1], "fetchProjects.do") && Has(app[1], "status=200"));
    EXPECT_TRUE(Has(app[2], "fetchProjects.do") && Has(app[2], "status=401"));
    EXPECT_TRUE(Has(app[3], "logon.do") && Has(app[3], "status=200"));
    EXPECT_TRUE(Has(app[4], "fetchProjects.do") && Has(app[4], "session=yes"));
}

TEST_F(WebQue, AWrongPasswordEndsTheRequestAfterTwoMoreLogOns)
{
    Discover();
    PortalPswdSet("not-the-password");
    RecordingWebDlg dlg;
    Run(new CQrvWebItemNodeProp("N-DOORS", "ARCH"), dlg);
    EXPECT_EQ(dlg.Statuses().back(), "3 Unable to get response from server");
    std::vector<std::string> portal = Requests("/portal/ARCH/", 6);
    int logons = 0, fetches = 0;
    for (const std::string& line : portal) {
        logons += Has(line, "logon.do");
        fetches += Has(line, "fetch.do");
        EXPECT_TRUE(Has(line, "status=401") && Has(line, "credentials=bad")) << line;
        EXPECT_EQ(line.find("not-the-password"), std::string::npos);
    }
    EXPECT_EQ(logons, 3);  // the first, then one for each refusal but the last
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(Trace().find("not-the-password"), std::string::npos);
}

TEST_F(WebQue, ACompletionAnsweringZeroRunsAgainBeforeTheRequestsBehindIt)
{
    Discover();
    Calls calls;
    WebQueGet()->Add(new CountingItem(&calls, "A", "N-DOORS", 1));
    WebQueGet()->Add(new CountingItem(&calls, "B"));
    ASSERT_TRUE(PumpUntil([&] { return calls.Get().size() >= 3; }));
    EXPECT_EQ(calls.Get(), (std::vector<std::string>{"A complete", "A complete", "B complete"}));
}

TEST_F(WebQue, CancelledRequestsReachOnlyOnCancelOrNothing)
{
    Discover();
    const std::string fetch = "/portal/ARCH/fetch.do";
    // The worker is busy with a request held at the portal until the next one is cancelled.
    ASSERT_TRUE(server->Control("/_control/rule?path=" + fetch + "&action=hold&count=1"));
    Calls calls;
    WebQueGet()->Add(new CountingItem(&calls, "slow"));
    // Cancelled before the worker takes it: OnCancel only.
    const long long waiting = WebQueGet()->Add(new CountingItem(&calls, "waiting"));
    WebQueGet()->Cancel(waiting);
    ASSERT_TRUE(server->Release(fetch));
    ASSERT_TRUE(PumpUntil([&] { return calls.Get().size() >= 2; }));
    EXPECT_EQ(calls.Get(), (std::vector<std::string>{"slow complete", "waiting cancel"}));

    // Cancelled while its reply is on the way (held at the portal): no handler at all.
    ASSERT_TRUE(server->Control("/_control/rule?path=" + fetch + "&action=hold&count=1"));
    Calls during;
    const long long inFlight = WebQueGet()->Add(new CountingItem(&during, "during"));
    RecordingWebDlg marker;
    auto* end = new CQrvWebItemNodeProp("N-PAINT", "ARCH");
    end->m_dlg = &marker;
    WebQueGet()->Add(end);
    ASSERT_TRUE(PumpUntil([&] { return during.addressed.load(); }));
    WebQueGet()->Cancel(inFlight);
    WebQueGet()->Cancel(inFlight + 1000); // an unknown ticket changes nothing
    ASSERT_TRUE(server->Release(fetch));
    ASSERT_TRUE(marker.WaitEnd());
    EXPECT_EQ(marker.GetStatusCode(), 2);
    EXPECT_TRUE(during.Get().empty());
}

TEST_F(WebQue, MisbehavingRepliesEndInTheRightReport)
{
    SetSetting("PortalReceiveTimeoutMs", 300);
    SetSetting("PortalMaxReplyBytes", 200000);
    SetSetting("PortalMaxInflatedBytes", 1 << 20);
    Discover();
    struct Case {
        const char* rule;
        const char* status;
    } cases[] = {
        {"action=stall", "3 Unable to get response from server"}, // first: read with the short time-out
        {"action=oversize&size=2000000", "3 Unable to get response from server"},
        {"action=gzipbomb&size=8000000", "3 Unable to get response from server"},
        {"action=status&status=500", "3 Unable to get response from server"},
        {"action=status&status=404", "3 Unable to get response from server"},
        {"action=reset", "3 Unable to get response from server"},
        {"action=queryfailure", "3 Forced query failure"},
        {"action=unknownroot", "3 Unexpected root property \"catalogue\""},
        {"action=malformed", "3 Can't load text \"<pmcatalog><pmbreakdown></pmcatalog>\""},
        {"action=slow&ms=50", "2 Complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_TRUE(server->Control(std::string("/_control/rule?path=/portal/ARCH/fetch.do&") + c.rule));
        RecordingWebDlg dlg;
        Run(new CQrvWebItemNodeProp("N-DOORS", "ARCH"), dlg);
        EXPECT_EQ(dlg.Statuses().back(), c.status);
        EXPECT_EQ(dlg.TakeResultDoc(), nullptr);
        if (&c == &cases[0]) {
            // Only the stalled reply needs the short receive time-out: the other replies are
            // read with the usual one, however long a loaded machine keeps the portal from
            // answering.
            WebQueFree();
            SetSetting("PortalReceiveTimeoutMs", 60000);
            Discover();
        }
    }
    // Failed downloads are traced with their URL, its password masked.
    const std::string trace = Trace();
    EXPECT_NE(trace.find("CQrvWebQue::ReadToStr(" + server->Url("/portal/ARCH/fetch.do?format=xml")), std::string::npos);
    EXPECT_NE(trace.find("&password=***, ...) FAILED"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("portal-secret"), std::string::npos);
    EXPECT_EQ(trace.find("ann-secret"), std::string::npos);
}

TEST_F(WebQue, GzipIsReadByTheReplysOwnHeaderAlone)
{
    CQrvWebQue* que = WebQueGet();
    CString reply;
    // Offered and given.
    ASSERT_EQ(que->ReadToStr(server->Url("/qrvonline/userDiscovery.do?username=ann").c_str(), reply, TRUE), 0);
    EXPECT_NE(reply.str().find("<sys sysID=\"ARCH\""), std::string::npos);
    // A header value in another case and with blanks around it.
    ASSERT_TRUE(server->Control("/_control/rule?path=/qrvonline/userDiscovery.do&action=gzipas&encoding=%20GZip%20"));
    ASSERT_EQ(que->ReadToStr(server->Url("/qrvonline/userDiscovery.do?username=ann").c_str(), reply, FALSE), 0);
    EXPECT_NE(reply.str().find("<sys sysID=\"ARCH\""), std::string::npos) << reply.GetString();
    // Offered but switched off on the portal: the plain reply is read as it is.
    ASSERT_TRUE(server->Control("/_control/gzip?on=0"));
    ASSERT_EQ(que->ReadToStr(server->Url("/qrvonline/userDiscovery.do?username=ann").c_str(), reply, TRUE), 0);
    EXPECT_NE(reply.str().find("<sys sysID=\"ARCH\""), std::string::npos);
    std::vector<std::string> log = Requests("GET /qrvonline/userDiscovery", 3);
    ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
    EXPECT_TRUE(Has(log[0], "gzip=yes"));
    EXPECT_TRUE(Has(log[1], "gzip=yes"));
    EXPECT_TRUE(Has(log[2], "gzip=no"));
    // A file download is whole, or nothing.
    CStdioFile* file = nullptr;
    ASSERT_EQ(que->HttpFileGet(server->Url("/portal/ARCH/catalog_images/door-flush.jpg?username=qrv-portal&password="
                                           "portal-secret").c_str(),
                               file),
              0);
    ASSERT_NE(file, nullptr);
    unsigned char head[3] = {};
    EXPECT_EQ(file->Read(head, 3), 3u);
    EXPECT_EQ(head[0], 0xFF);
    EXPECT_EQ(head[1], 0xD8);
    file->Close();
    delete file;
    ASSERT_TRUE(server->Control("/_control/rule?path=/portal/ARCH/catalog_images/door-flush.jpg&action=reset"));
    file = nullptr;
    EXPECT_EQ(que->HttpFileGet(server->Url("/portal/ARCH/catalog_images/door-flush.jpg?username=qrv-portal&password="
                                           "portal-secret").c_str(),
                               file),
              1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(que->HttpFileGet(server->Url("/portal/ARCH/catalog_images/door-flush.jpg").c_str(), file), 2)
        << "no credentials: log-on needed";
}

TEST_F(WebQue, WidgetResultsReachTheirSinkOnceOnTheUserInterfaceThread)
{
    Discover();
    RecordingListSink ok, failed, cancelled;
    int finishes = 0;
    ok.onLoaded = [&](CQrvMemRoot* doc) {
        ASSERT_NE(doc, nullptr) << Trace();
        CQrvMemList* list = doc->GetPropDefnList("P-DOOR-FINISH");
        ASSERT_NE(list, nullptr);
        finishes = list->GetChildCount();
    };
    ASSERT_TRUE(server->Control("/_control/rule?path=/portal/INT/fetch.do&action=status&status=500&count=1"));
    WebQueGet()->Add(new CQrvWebItemDynList(&ok, "N-DOORS", "&p[0]=Material&v[0]=Steel", "ARCH"));
    WebQueGet()->Add(new CQrvWebItemDynListSch(&failed, "N-SEATING", "", "INT"));
    ASSERT_TRUE(PumpUntil([&] { return ok.calls > 0 && failed.calls > 0; }));
    EXPECT_EQ(finishes, 2) << "powder coat and primed";
    EXPECT_EQ(ok.thread, std::this_thread::get_id());
    EXPECT_EQ(failed.thread, std::this_thread::get_id());
    EXPECT_FALSE(failed.withDocument);

    // Cancelled after the worker finished it but before the result arrived: never called,
    // the result freed.
    const long long ticket = WebQueGet()->Add(new CQrvWebItemDynListCat(&cancelled, "N-DOORS", "", "ARCH"));
    RecordingWebDlg marker;
    auto* after = new CQrvWebItemNodeProp("N-PAINT", "ARCH");
    after->m_dlg = &marker;
    WebQueGet()->Add(after);
    ASSERT_TRUE(marker.WaitEnd()); // without pumping: the list's result waits in the queue
    WebQueGet()->Cancel(ticket);
    // Another request's result, to know every posted result has been handled.
    RecordingListSink later;
    WebQueGet()->Add(new CQrvWebItemDynList(&later, "N-WINDOWS", "", "ARCH"));
    ASSERT_TRUE(PumpUntil([&] { return later.calls > 0; }));
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(ok.calls, 1);
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(later.calls, 1);
}

// A list request that hands its result over and then stays at the head of the queue for a
// second round, whose start waits until the test lets it go: the window in which a result is
// waiting for delivery while its request is still queued.
class PostThenStayItem : public CQrvWebItemDynList {
public:
    PostThenStayItem(CQrvDynListSink* sink, std::atomic<bool>* posted, std::atomic<bool>* release)
        : CQrvWebItemDynList(sink, "N-DOORS", "", "ARCH"), m_posted(posted), m_release(release)
    {
    }
    int BuildUrl(const char* base, CString& url) override
    {
        if (m_rounds > 0)
            while (!m_release->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return CQrvWebItemDynList::BuildUrl(base, url);
    }
    int OnDnldCmplt(const char* reply, CStdioFile* file) override
    {
        const int done = CQrvWebItemDynList::OnDnldCmplt(reply, file);
        if (m_rounds++ > 0)
            return done;
        *m_posted = true;
        return 0; // again
    }

private:
    std::atomic<bool>* m_posted;
    std::atomic<bool>* m_release;
    int m_rounds = 0;
};

TEST_F(WebQue, ACancelledRequestsWaitingResultNeverReachesItsSink)
{
    Discover();
    std::atomic<bool> posted{false}, release{false};
    RecordingListSink sink;
    const long long ticket = WebQueGet()->Add(new PostThenStayItem(&sink, &posted, &release));
    const auto deadline = vt::testing::GuardDeadline();
    while (!posted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(posted) << Trace();
    WebQueGet()->Cancel(ticket); // the sink is about to go away
    release = true;
    RecordingListSink later;
    WebQueGet()->Add(new CQrvWebItemDynList(&later, "N-WINDOWS", "", "ARCH"));
    ASSERT_TRUE(PumpUntil([&] { return later.calls > 0; }));
    EXPECT_EQ(sink.calls, 0) << "a cancelled request's result was delivered";
}

TEST_F(WebQue, FreeingTheQueueNeverWaitsForTheNetworkAndCallsNothing)
{
    // Waiting for the stalled download would take its receive time-out (60 s by default); a free
    // that does not wait takes a moment, which a busy machine may stretch to seconds.
    constexpr auto kWithoutTheNetwork = std::chrono::seconds(30);
    // Never started: nothing to stop.
    WebQueGet();
    auto start = std::chrono::steady_clock::now();
    WebQueFree();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWithoutTheNetwork);

    // A stalled download and requests waiting behind it.
    Discover();
    ASSERT_TRUE(server->Control("/_control/rule?path=/portal/ARCH/fetch.do&action=stall"));
    Calls calls;
    WebQueGet()->Add(new CountingItem(&calls, "stalled"));
    RecordingListSink sink;
    WebQueGet()->Add(new CQrvWebItemDynList(&sink, "N-DOORS", "", "ARCH"));
    WebQueGet()->Add(new CountingItem(&calls, "waiting"));
    ASSERT_TRUE(PumpUntil([&] { return calls.addressed.load(); }));
    start = std::chrono::steady_clock::now();
    WebQueFree();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWithoutTheNetwork);
    PumpUntil([] { return false; }, 0);
    EXPECT_TRUE(calls.Get().empty());
    EXPECT_EQ(sink.calls, 0);
}

} // namespace
