// CQrvWebItem_test.cpp: the request kinds without a server: their exact URLs, credentials,
// completion texts and bad-reply traces; the log-on rule on a set clock; active systems and
// base addresses; masking of secrets.
#include "portal/CQrvWebItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebLogon.h"
#include "portal/CQrvWebQue.h"
#include "portal/CQrvXmlRoot.h"
#include "portal/tests/PortalClientFixture.h"
#include "testing/PortalSinks.h"

namespace {

using vt::testing::RecordingListSink;
using vt::testing::RecordingWebDlg;

// These tests call single steps of a request's life directly, so nothing is downloaded. BuildUrl
// turns a base address into the request's URL, AppendCredentials adds the user, AddWithLogon
// decides whether a log-on goes in front, and OnDnldCmplt is given a ready reply as if the
// download had just ended. Because no worker runs, the test's own thread can inspect the queue and
// its requests without racing anyone. The user, the portal preferences, the user-master address
// and the clock are state shared with the code under test, so a test that depends on a special
// value sets it before the call.
class WebItem : public vt::testing::PortalClientFixture {
protected:
    // A queue that never starts its worker (nothing is added through Add).
    CQrvWebQue que;

    // Returns the URL that BuildUrl writes into its output argument. BuildUrl's own return value,
    // the fetch kind, goes to `fetch` unless that is null. The item stays the caller's.
    std::string Url(CQrvWebItem* item, const char* base, int* fetch = nullptr)
    {
        // The item has not passed through Add, so its queue pointer is set by hand before BuildUrl
        // runs.
        item->m_que = &que;
        CString url;
        int f = item->BuildUrl(base, url);
        if (fetch)
            *fetch = f;
        return url.str();
    }
};

// Single values are form-encoded: "A&B" becomes A%26B, "N 1" becomes N+1 and even the hyphen of
// "N-1" becomes %2D. The filter argument goes in exactly as given, so "v[0]=x y" keeps its blank
// and brackets, and an empty filter leaves no stray separator.
TEST_F(WebItem, EveryKindBuildsItsExactUrlAndFetchKind)
{
    RecordingListSink sink;
    const char* base = "http://h:1/b/";
    // The table owns its requests through unique_ptr, which is why the loop takes each row by
    // reference and passes only a raw pointer on.
    struct Case {
        const char* name;
        std::unique_ptr<CQrvWebItem> item;
        int fetch;
        std::string url;
    } cases[] = {
        {"ActvSys", std::make_unique<CQrvWebItemActvSys>(), 1, "http://h:1/b/userDiscovery.do?username=ann"},
        {"DynList empty filter", std::make_unique<CQrvWebItemDynList>(&sink, "N 1", "", "A&B"), 2,
         "http://h:1/b/fetch.do?activeSystem=A%26B&format=xml&elt=sysnode&idref=N+1"
         "&username=qrv%2Dportal&password=portal%2Dsecret"},
        {"DynListCat filter", std::make_unique<CQrvWebItemDynListCat>(&sink, "N1", "&p[0]=P&v[0]=x y", "ARCH"), 2,
         "http://h:1/b/fetch.do?activeSystem=ARCH&format=xml&elt=sysnode&idref=N1&p[0]=P&v[0]=x y"
         "&username=qrv%2Dportal&password=portal%2Dsecret"},
        {"Login portal", std::make_unique<CQrvWebItemLogin>(2, "ARCH"), 1,
         "http://h:1/b/logon.do?username=qrv%2Dportal&password=portal%2Dsecret"},
        {"Login app", std::make_unique<CQrvWebItemLogin>(1, "ARCH"), 1,
         "http://h:1/b/logon.do?value(username)=ann&value(password)=ann%2Dsecret"},
        {"MfgPmGrp", std::make_unique<CQrvWebItemMfgPmGrp>("N1", "Door Works", "&p[0]=A&v[0]=B", "ARCH"), 2,
         "http://h:1/b/fetch.do?format=xml&resolveRefs=true&query=catalog&idref=N1&mfgName=Door+Works&p[0]=A&v[0]=B"
         "&username=qrv%2Dportal&password=portal%2Dsecret"},
        {"NodeProp", std::make_unique<CQrvWebItemNodeProp>("N-1", "ARCH"), 1,
         "http://h:1/b/fetch.do?format=xml&elt=sysnode&depth=1&idref=N%2D1&username=qrv%2Dportal&password=portal%2Dsecret"},
        {"ProjList", std::make_unique<CQrvWebItemProjList>("ARCH"), 2,
         "http://h:1/b/fetchProjects.do?username=ann&fetchTemplateData=false"},
        {"SysTree step 1", std::make_unique<CQrvWebItemSysTree>("ARCH"), 1,
         "http://h:1/b/fetch.do?format=xml&elt=sysnode&xpath=%2Fpmcatalog%2Fpmbreakdown%2Fsystem%5B%40sysID%3D%27ARCH"
         "%27%5D%2Froot%2Fchildren%2Fnode&username=qrv%2Dportal&password=portal%2Dsecret"},
        {"Tmplt", std::make_unique<CQrvWebItemTmplt>("10 01/A"), 2,
         "http://h:1/b/fetchProjects.do?username=ann&projNumber=10+01%2FA&instInclude=true"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no row expects, so a fetch kind that was not handed back cannot pass
        // as 1 or 2.
        int fetch = -1;
        EXPECT_EQ(Url(c.item.get(), base, &fetch), c.url);
        EXPECT_EQ(fetch, c.fetch);
    }
    // The tree's second step, once the root is known.
    CQrvWebItemSysTree tree("ARCH");
    // Setting the root id by hand stands for a finished first step. The same class then asks by
    // idref with depth 99 instead of by xpath, and its fetch kind changes from 1 to 2.
    tree.m_rootId = "R-1";
    int fetch = -1;
    EXPECT_EQ(Url(&tree, base, &fetch),
              "http://h:1/b/fetch.do?format=xml&elt=sysnode&depth=99&idref=R%2D1&excludePattern=%2E%2ApropDefn%2E%2A"
              "&username=qrv%2Dportal&password=portal%2Dsecret");
    EXPECT_EQ(fetch, 2);
}

// The first parameter gets "?" when the URL has no query yet and "&" when it has one. Kinds 0 and
// 1 send the project user under the value(...) names, kind 2 sends the portal user under plain
// names, and a kind outside these, here 7, leaves the URL untouched.
TEST_F(WebItem, CredentialsAreFormEncodedAfterTheRightSeparator)
{
    // The project user and the portal user get the same name on purpose, with characters that
    // would break a query. The passwords still tell the sources apart: "p w&d=1" must appear as
    // p+w%26d%3D1 for kinds 0 and 1, while kind 2 keeps portal%2Dsecret.
    ProjDBaseGet()->UserIDSet("a b&c");
    ProjDBaseGet()->UserPswdSet("p w&d=1");
    PrefsGet()->Write(kPrefPortalUser, "a b&c");
    struct Case {
        int kind;
        const char* url;
        const char* expected;
    } cases[] = {
        {0, "", "?value(username)=a+b%26c&value(password)=p+w%26d%3D1"},
        {1, "http://h/logon.do", "http://h/logon.do?value(username)=a+b%26c&value(password)=p+w%26d%3D1"},
        {1, "http://h/f.do?x=1", "http://h/f.do?x=1&value(username)=a+b%26c&value(password)=p+w%26d%3D1"},
        {2, "http://h/f.do?x=1", "http://h/f.do?x=1&username=a+b%26c&password=portal%2Dsecret"},
        {2, "http://h/logon.do", "http://h/logon.do?username=a+b%26c&password=portal%2Dsecret"},
        {7, "http://h/x", "http://h/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CString url(c.url);
        // The credentials are appended to the string in place, so each row needs its own copy of
        // the URL.
        que.AppendCredentials(c.kind, url);
        EXPECT_EQ(url.str(), c.expected);
    }
}

// Only the value is replaced, up to the next "&", the "#" or the end of the text. The parameter
// name is compared without regard to case, with plain or encoded brackets, and must match as a
// whole: "oldpassword" keeps its value. A password at the very start of the text, with no "?"
// before it, is masked too.
TEST_F(WebItem, SecretsAreMaskedInEveryTracedOrShownUrl)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://h/l.do?username=u&password=s%2Dx", "http://h/l.do?username=u&password=***"},
        {"http://h/l.do?value(username)=u&value(password)=s&x=1", "http://h/l.do?value(username)=u&value(password)=***&x=1"},
        {"http://h/l.do?value%28password%29=s", "http://h/l.do?value%28password%29=***"},
        {"http://h/l.do?PASSWORD=s#frag", "http://h/l.do?PASSWORD=***#frag"},
        {"http://h/l.do?oldpassword=keep", "http://h/l.do?oldpassword=keep"},
        {"password=first&b=2", "password=***&b=2"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(QrvMaskSecrets(c.in).str(), c.out);
    }
}

// Two requests of a kind and system, queued after a time (seconds) on a set clock.
long long g_now = 0;
// A plain function, because the queue is given it as its clock; the tests move time by changing
// g_now.
long long SetClock() { return g_now; }

// A site is the pair of base kind and system code, so a change in either one needs its own log-on
// even with no time between. The limit itself already counts as expired: a gap of 2699 seconds
// reuses the log-on, 2700 seconds queues a new one. Kind 0 gets none at all.
TEST_F(WebItem, ALogOnGoesAheadOncePerSiteEvery45Minutes)
{
    struct Case {
        const char* name;
        int kind1;
        const char* sys1;
        int kind2;
        const char* sys2;
        long long gap;
        int logons;
    } cases[] = {
        {"10 minutes", 2, "A", 2, "A", 600, 1},
        {"44:59", 2, "A", 2, "A", 44 * 60 + 59, 1},
        {"45:00", 2, "A", 2, "A", 45 * 60, 2},
        {"two systems", 2, "A", 2, "B", 0, 2},
        {"kinds 1 and 2", 1, "A", 2, "A", 0, 2},
        {"user-master", 0, "", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue for each row starts with no remembered log-ons; otherwise the earlier rows
        // for system "A" would change the counts.
        CQrvWebQue q;
        q.SetClock(SetClock);
        g_now = 1000000;
        // The queue takes over requests made with new, so they are not deleted here. The pointers
        // stay good for the comparisons below because no worker takes the requests out.
        auto* first = new CQrvWebItemLogin(c.kind1, c.sys1); // any kind will do; its site counts
        q.AddWithLogon(first);
        g_now += c.gap;
        auto* second = new CQrvWebItemLogin(c.kind2, c.sys2);
        q.AddWithLogon(second);
        int logons = 0;
        // Whatever is neither of the two requests must have been put in by AddWithLogon, so this
        // counts the generated log-ons.
        for (INT_PTR i = 0; i < q.m_queue.GetSize(); ++i)
            logons += q.m_queue[i] != first && q.m_queue[i] != second;
        EXPECT_EQ(logons, c.logons);
        EXPECT_EQ(q.m_queue.GetSize(), 2 + c.logons);
        // The log-on stands right before the request it was made for, for its site.
        if (c.logons > 0) {
            // With one log-on the queue reads log-on, first, second; with two it reads log-on,
            // first, log-on, second. That is why the first request stands at index 1 in both
            // cases, and the second at index 3 only when it got its own log-on.
            EXPECT_EQ(q.m_queue[1], first);
            EXPECT_EQ(q.m_queue[0]->m_baseKind, c.kind1);
            EXPECT_STREQ(q.m_queue[0]->m_sysCode, c.sys1);
        }
        if (c.logons == 2) {
            EXPECT_EQ(q.m_queue[3], second);
            EXPECT_EQ(q.m_queue[2]->m_baseKind, c.kind2);
        }
        // The cache holds the site with the time of its last queued log-on.
        CQrvWebLogon* entry = q.FindLogon(c.kind2, c.sys2);
        if (c.kind2 != 0) {
            ASSERT_NE(entry, nullptr);
            // A reused log-on must not refresh the time, or steady use would postpone the next one
            // forever. In the 10-minute row the clock ends at 1000600 and the entry still says
            // 1000000; in the 45:00 row the new log-on moves it to 1002700.
            EXPECT_EQ(entry->time, c.logons == 1 ? g_now - c.gap : g_now);
        } else {
            EXPECT_EQ(entry, nullptr);
        }
    }
}

// A relative address takes the scheme and host of the user-master address but not its port or
// path: 8080 and /qrvonline/ both disappear. An absolute address keeps its own port and the
// spelling of its scheme, and "HTTPS:" is recognised as well. Either way the result ends in
// exactly one slash.
TEST_F(WebItem, UriAbsoluteKeepsAbsoluteAddressesAndGivesRelativeOnesTheUserMasterHost)
{
    struct Case {
        const char* master;
        const char* uri;
        const char* out;
    } cases[] = {
        {"http://um.test:8080/qrvonline/", "/app/A", "http://um.test/app/A/"},
        {"http://um.test:8080/qrvonline/", "/app/A/", "http://um.test/app/A/"},
        {"https://um.test/qrvonline/", "/portal/A/", "https://um.test/portal/A/"},
        {"http://um.test/qrvonline/", "app/A", "http://um.test/app/A/"},
        {"http://um.test/qrvonline/", "http://other:81/x", "http://other:81/x/"},
        {"http://um.test/qrvonline/", "HTTPS://other/x/", "HTTPS://other/x/"},
        {"http://um.test/qrvonline/", "https://other/x", "https://other/x/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // Must come before the conversion, which reads the current user-master address.
        UserMasterURLSet(c.master);
        CString out;
        CQrvWebActvSys::UriAbsolute(c.uri, out);
        EXPECT_EQ(out.str(), c.out);
    }
}

// On success `out` receives the address; on failure the same string receives the message for the
// user, so the BOOL must be checked before it is used as a URL.
TEST_F(WebItem, BaseUrlsComeFromTheUserMasterAddressAndTheDiscoveryList)
{
    UserMasterURLSet("http://um.test/qrvonline/");
    CString out;
    EXPECT_TRUE(que.GetBaseUrl(0, "", out));
    EXPECT_EQ(out.str(), "http://um.test/qrvonline/");
    // Kind 0 already works without discovery, but kinds 1 and 2 need the list. An empty list gives
    // a different message from a list that lacks the code.
    EXPECT_FALSE(que.GetBaseUrl(1, "A", out));
    EXPECT_EQ(out.str(), "User discovery information unavailable");

    CString error;
    std::unique_ptr<CQrvMemRoot> doc(QrvParseReply(
        "<discovery username='ann'><sys sysID='A' appURI='/app/A' portalURI='/portal/A/'/>"
        "<sys sysID='A' appURI='http://second/'/><sys sysID='B' appURI='https://b.test/app/' portalURI='/p/B'/></discovery>",
        error));
    ASSERT_TRUE(doc) << error.GetString();
    // The parsed document remains the test's own; the unique_ptr frees it.
    que.ParseDiscovery(doc.get());
    // Both records with code "A" are kept, so the count is 3 although there are only two codes.
    ASSERT_EQ(que.GetActvSysCount(), 3);

    struct Case {
        int kind;
        const char* sys;
        BOOL ok;
        const char* out;
    } cases[] = {
        {0, "A", TRUE, "http://um.test/qrvonline/"},
        {1, "A", TRUE, "http://um.test/app/A/"}, // the first of two records with one code
        {2, "A", TRUE, "http://um.test/portal/A/"},
        {1, "B", TRUE, "https://b.test/app/"},
        {2, "B", TRUE, "http://um.test/p/B/"},
        {1, "a", FALSE, "Active System \"a\" not available for user"},
        {2, "", FALSE, "Active System \"\" not available for user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + c.sys);
        // Codes are compared exactly: "a" does not find "A", and an empty code is reported like an
        // unknown one. Kind 0 ignores the code.
        EXPECT_EQ(que.GetBaseUrl(c.kind, c.sys, out), c.ok);
        EXPECT_EQ(out.str(), c.out);
    }
    // A document that is not a discovery adds nothing.
    std::unique_ptr<CQrvMemRoot> other(QrvParseReply("<pmcatalog/>", error));
    // The entries already in the list must also survive such a document, hence the same count as
    // before.
    que.ParseDiscovery(other.get());
    EXPECT_EQ(que.GetActvSysCount(), 3);
}

// Each row hands a reply text straight to OnDnldCmplt and then checks three outcomes together: the
// last status, whether a result was handed to the dialog, and whether the reply was written to the
// trace.
TEST_F(WebItem, CompletionsReportTheirResultOrTheirErrorAndTraceBadReplies)
{
    // One tree serves several rows. It holds node N1, root R1 and manufacturer "Doorworks", so N9,
    // R9 and the lower-case "doorworks" are the misses, the last one showing that names are
    // matched by case.
    const char kTree[] =
        "<pmcatalog><pmbreakdown><system sysID='A'><root snID='R1'><children><node snID='N1'/></children></root>"
        "</system></pmbreakdown><manufacturer><mfg name='Doorworks'/></manufacturer>"
        "<aecdatamodel/></pmcatalog>";
    const char kProjects[] = "<aecdatamodel><project><proj projID='P' projectNumber='7'/></project></aecdatamodel>";
    struct Case {
        const char* name;
        std::function<CQrvWebItem*()> make;
        const char* reply;
        const char* status;   // the last status reported
        const char* context;  // the bad-reply trace's context, or null for none
    } cases[] = {
        {"node found", [] { return new CQrvWebItemNodeProp("N1", "A"); }, kTree, "2 Complete", nullptr},
        {"node missing", [] { return new CQrvWebItemNodeProp("N9", "A"); }, kTree,
         "3 Node \"N9\" not found in XML", "CQrvWebItemNodeProp"},
        {"node in a failed query", [] { return new CQrvWebItemNodeProp("N1", "A"); },
         "<queryFailure exception='Denied'/>", "3 Denied", "CQrvWebItemNodeProp"},
        {"manufacturer found", [] { return new CQrvWebItemMfgPmGrp("N1", "Doorworks", "", "A"); }, kTree,
         "2 Complete", nullptr},
        {"manufacturer missing", [] { return new CQrvWebItemMfgPmGrp("N1", "doorworks", "", "A"); }, kTree,
         "3 Manufacturer \"doorworks\" not found in XML", "CQrvWebItemMfgPnGrp"},
        {"template found", [] { return new CQrvWebItemTmplt("7"); }, kProjects, "2 Complete", nullptr},
        {"template unreadable", [] { return new CQrvWebItemTmplt("7"); }, "<aecdatamodel>",
         "3 Project \"7\" not found", "CQrvWebItemTmplt"},
        {"template failed query", [] { return new CQrvWebItemTmplt("7"); }, "<queryFailure exception='x'/>",
         "3 Project \"7\" not found", "CQrvWebItemTmplt"},
        {"discovery", [] { return new CQrvWebItemActvSys(); }, "<discovery username='u'/>", "2 Complete", nullptr},
        {"discovery unreadable", [] { return new CQrvWebItemActvSys(); }, "<nmap/>",
         "3 Unexpected root property \"nmap\"", "CQrvWebItemDnldCmpltMemRoot()"},
        {"project list", [] { return new CQrvWebItemProjList("A"); }, kProjects, "2 Complete", nullptr},
        {"tree without root", [] { return new CQrvWebItemSysTree("A"); }, "<pmcatalog><pmbreakdown/></pmcatalog>",
         "3 Root node not found in XML", "CQrvWebItemSysTree, looking for root"},
        {"tree, second step missing",
         [] {
             auto* t = new CQrvWebItemSysTree("A");
             // A root id that is already set makes the completion take the second-step path; R9 is
             // not in the reply, so the search for the whole tree fails.
             t->m_rootId = "R9";
             return t;
         },
         kTree, "3 Root Node not found in XML", "CQrvWebItemSysTree, getting entire tree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own trace file, so the check that nothing was traced cannot be upset by
        // a bad reply from an earlier row.
        CRTraceLog::Get()->SetPath(dir.windows(std::string(c.name) + ".log").c_str());
        RecordingWebDlg dlg;
        // Declared after the dialog, so the request is destroyed first and never holds a pointer
        // to a dialog that is gone.
        std::unique_ptr<CQrvWebItem> item(c.make());
        item->m_dlg = &dlg;
        // The return value says whether the request is finished, not whether it succeeded: rows
        // that end in an error return 1 as well.
        EXPECT_EQ(item->OnDnldCmplt(c.reply, nullptr), 1);
        ASSERT_FALSE(dlg.Statuses().empty());
        EXPECT_EQ(dlg.Statuses().back(), c.status);
        // The recorded status starts with its code, 2 for complete and 3 for an error; rfind from
        // position 0 is a test for that prefix.
        const bool complete = std::string(c.status).rfind("2 ", 0) == 0;
        // Taking a result makes the test responsible for freeing it. Some kinds hand over a node
        // inside a document and others the document itself, so both are asked for.
        CQrvMem* node = dlg.TakeResultNode();
        CQrvMemRoot* doc = dlg.TakeResultDoc();
        EXPECT_EQ(complete, node != nullptr || doc != nullptr);
        // A node is only part of its document, so the whole document is freed through it.
        if (node)
            node->DeleteDocument();
        delete doc;
        std::string trace = vt::testing::ReadFileBytes(dir.file(std::string(c.name) + ".log"));
        trace.erase(std::remove(trace.begin(), trace.end(), '\r'), trace.end()); // written in text mode
        if (c.context) {
            // The reply must appear unchanged between the two marker lines, directly after the
            // context that names the place of the failure.
            const std::string expected = std::string(c.context) + "\n------------- Begin Bad XML ---------------------\n" +
                                         c.reply + "\n------------- End Bad XML ----------------------\n";
            EXPECT_NE(trace.find(expected), std::string::npos) << trace;
        } else {
            EXPECT_EQ(trace.find("Bad XML"), std::string::npos) << trace;
        }
    }
}

// Returning 0 asks for another round of the same request, which is how one item makes two
// downloads. The root id found in the first round is kept in the item and selects the second step.
TEST_F(WebItem, TheTreesFirstStepKeepsTheRequestForItsSecond)
{
    RecordingWebDlg dlg;
    CQrvWebItemSysTree tree("A");
    tree.m_dlg = &dlg;
    EXPECT_EQ(tree.OnDnldCmplt("<pmcatalog><pmbreakdown><system sysID='A'><root snID='R1'/></system></pmbreakdown>"
                               "</pmcatalog>",
                               nullptr),
              0);
    EXPECT_STREQ(tree.m_rootId, "R1");
    // The dialog hears nothing from the completion between the steps, since any final status here
    // would end the wait too early.
    EXPECT_TRUE(dlg.Statuses().empty());
    EXPECT_EQ(tree.OnDnldCmplt("<pmcatalog><pmbreakdown><system sysID='A'><root snID='R1'><children><node snID='N'/>"
                               "</children></root></system></pmbreakdown></pmcatalog>",
                               nullptr),
              1);
    CQrvMem* root = dlg.TakeResultNode();
    ASSERT_NE(root, nullptr);
    // The result is the root itself, not its child N.
    EXPECT_STREQ(root->id, "R1");
    root->DeleteDocument();
}

} // namespace
