// PortalServer_test.cpp: the loopback portal program itself: its port line, two at once, its
// end when its input closes, bad arguments, credentials and sessions, images, uploads, the
// masked request log; and its catalogue read by the client's readers with links resolved.
#include "testing/PortalServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "foundation/CRCodec.h"
#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"
#include "portal/CQrvMemProj.h"
#include "portal/CQrvXmlRoot.h"
#include "testing/Guard.h"
#include "testing/SourceTree.h"

namespace {

using vt::testing::PortalServer;

// Plain, case-sensitive substring search. The expectations below therefore carry their own
// delimiters, such as a trailing space or a leading equals sign, where the edge of a field
// matters.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Runs two servers side by side and ends them in different ways: a by Stop, b by Terminate.
// Between the two, b is asked again, so that the end of one is shown to leave the other serving.
TEST(PortalServer, TwoServersListenOnTheirOwnPortsAndEndWhenTheirInputCloses)
{
    PortalServer a, b;
    ASSERT_TRUE(a.started());
    ASSERT_TRUE(b.started());
    EXPECT_NE(a.port(), b.port());
    std::string body;
    EXPECT_EQ(a.Get("/qrvonline/userDiscovery.do?username=ann", &body), 200);
    // The application address in the reply must lead back to the server that answered, on its own
    // port, and not to b.
    EXPECT_TRUE(Has(body, "appURI=\"" + a.Url("/app/ARCH/") + "\"")) << body;
    // An unknown user still gets status 200, so only the body tells the two answers apart.
    EXPECT_EQ(b.Get("/qrvonline/userDiscovery.do?username=nobody", &body), 200);
    EXPECT_FALSE(Has(body, "<sys")) << "an unknown user has no systems";
    EXPECT_EQ(a.Stop(), 0);
    EXPECT_EQ(b.Get("/qrvonline/userDiscovery.do?username=ann"), 200) << "the other one still serves";
    EXPECT_EQ(b.Terminate(), 0) << "SIGTERM ends it as well";
}

// Each case runs the program with arguments it must refuse, and checks both the exit code and the
// message it leaves in error.
TEST(PortalServer, BadArgumentsOrDataEndWithAMessageAndCode2)
{
    // Nothing is put into this folder, so the last case points the server at data without a
    // catalogue.xml. The number 70000 fails for being above 65535, the highest TCP port, and 12x
    // for its trailing letter.
    vt::testing::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--port"}, "--port needs a number"},
        {{"--port", "70000"}, "bad port \"70000\""},
        {{"--port", "12x"}, "bad port \"12x\""},
        {{"--verbose"}, "unknown argument \"--verbose\""},
        {{"--data", dir.path()}, "catalogue.xml: not a readable pmcatalog document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string error;
        EXPECT_EQ(vt::testing::RunPortalServer(c.args, &error), 2);
        EXPECT_TRUE(Has(error, c.message)) << error;
    }
}

// Sends one request per case and then reads the log by case index, so log[5] is the sixth request.
// Inserting or moving a case means adjusting those indexes.
TEST(PortalServer, SitesCheckTheirOwnCredentialsAndSessions)
{
    PortalServer s;
    ASSERT_TRUE(s.started());
    // In the form values a plus is a space and %26 and %3D are & and =, so a+b%26c is the user "a
    // b&c" and p+w%26d%3D1 the password "p w&d=1". That pair opens ARCH but not INT. In the image
    // paths ..%2F decodes to ../, which must give 404 even with good credentials.
    struct Case {
        const char* request;
        int status;
    } cases[] = {
        {"/portal/ARCH/fetch.do?idref=N-DOORS&username=qrv-portal&password=portal-secret", 200},
        {"/portal/ARCH/fetch.do?idref=N-DOORS&username=qrv-portal&password=wrong", 401},
        {"/portal/ARCH/fetch.do?idref=N-DOORS", 401},
        {"/portal/NOPE/fetch.do?idref=N-DOORS&username=qrv-portal&password=portal-secret", 404},
        {"/portal/ARCH/logon.do?value(username)=ann&value(password)=ann-secret", 401}, // the wrong form
        {"/app/ARCH/logon.do?value(username)=ann&value(password)=ann-secret", 200},
        {"/app/ARCH/logon.do?value(username)=a+b%26c&value(password)=p+w%26d%3D1", 200},
        {"/app/INT/logon.do?value(username)=a+b%26c&value(password)=p+w%26d%3D1", 401}, // not his system
        {"/app/ARCH/fetchProjects.do?username=ann", 401},                                   // no session
        {"/portal/ARCH/catalog_images/door-flush.jpg?username=qrv-portal&password=portal-secret", 200},
        {"/portal/ARCH/catalog_images/none.gif?username=qrv-portal&password=portal-secret", 404},
        {"/portal/ARCH/catalog_images/..%2Fcatalogue.xml?username=qrv-portal&password=portal-secret", 404},
        {"/portal/ARCH/catalog_images/door-flush.jpg", 401},
        {"/elsewhere", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(s.Get(c.request), c.status);
    }
    // The log masks both password forms and says what it saw.
    const std::vector<std::string> log = s.WaitForLog(std::size(cases));
    // One line for each request, refused ones included; the indexing below relies on this count,
    // hence the assertion.
    ASSERT_EQ(log.size(), std::size(cases));
    // The searched texts are the passwords as the requests spelled them, so p+w stands for the
    // form-encoded one.
    for (const std::string& line : log) {
        EXPECT_FALSE(Has(line, "portal-secret") || Has(line, "ann-secret") || Has(line, "p+w") || Has(line, "=wrong"))
            << line;
    }
    // Credentials in the query of a fetch are accepted for that request without opening a session,
    // unlike the logon in log[5].
    EXPECT_TRUE(Has(log[0], "&password=*** agent=\"\" credentials=ok session=no gzip=no status=200")) << log[0];
    EXPECT_TRUE(Has(log[1], "credentials=bad")) << log[1];
    // Both this request and the one before end in 401; the log keeps missing credentials apart
    // from wrong ones.
    EXPECT_TRUE(Has(log[2], "credentials=none")) << log[2];
    EXPECT_TRUE(Has(log[5], "value(password)=*** ")) << log[5];
    EXPECT_TRUE(Has(log[5], "session=new")) << log[5];
}

// A held request is answered once released, not before; arrivals are counted as they come,
// held or not.
TEST(PortalServer, AHeldRequestWaitsForItsReleaseAndArrivalsAreCounted)
{
    // Get blocks until its reply arrives, so the held request runs on a second thread while this
    // one watches the counters and releases it.
    PortalServer s;
    ASSERT_TRUE(s.started());
    const std::string path = "/qrvonline/userDiscovery.do";
    // Counts answered requests for the path. The "GET " directly before it leaves out the control
    // request, which carries the same path only as a parameter.
    auto logged = [&] {
        size_t n = 0;
        for (const std::string& line : s.Log())
            n += Has(line, "GET " + path + "?");
        return n;
    };
    EXPECT_EQ(s.Arrived(path), 0);
    // The rule has to be in place before the client starts, or the request would be answered at
    // once.
    ASSERT_TRUE(s.Control("/_control/rule?path=" + path + "&action=hold"));
    // No HTTP status is -1, so the value means that no reply has come. It is atomic because the
    // client thread writes it while this one reads it.
    std::atomic<int> status{-1};
    std::thread client([&] { status = s.Get(path + "?username=ann"); });
    const auto deadline = vt::testing::GuardDeadline();
    // Waits for the arrival, not for a fixed time; if it never comes, the deadline ends the loop
    // and the next check fails.
    while (s.Arrived(path) < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(s.Arrived(path), 1);
    EXPECT_EQ(status, -1) << "held: no reply yet";
    EXPECT_EQ(logged(), 0u) << "logged once answered";
    ASSERT_TRUE(s.Release(path));
    // Only after the join is the client's status sure to be written.
    client.join();
    EXPECT_EQ(status, 200);
    // This call runs on the test's own thread and would block here if the rule still held
    // requests.
    EXPECT_EQ(s.Get(path + "?username=ann"), 200) << "the rule held one request";
    EXPECT_EQ(s.Arrived(path), 2);
    EXPECT_EQ(s.Arrived("/qrvonline/other.do"), 0);
    EXPECT_EQ(logged(), 2u) << "each logged before its reply went out";
}

// The form body of an upload: password, system and the dataset gzipped and in base64.
std::string UploadBody(const std::string& password, const std::string& system, const std::string& xml)
{
    vt::testing::TempDir dir;
    CRCodec codec;
    codec.AppendText(xml.c_str());
    codec.WriteGzipFile(dir.windows("d.gz").c_str());
    codec.ReadFileBase64(dir.windows("d.gz").c_str());
    // Base64 may contain plus, slash and equals signs; unescaped, a plus would be read as a space
    // in a form body.
    codec.UrlEncode();
    CString data;
    codec.GetText(data);
    return "password=" + password + "&activeSystem=" + system + "&compression=gzip&xml=" + data.str();
}

TEST(PortalServer, UploadsAreCheckedDecodedAndStored)
{
    PortalServer s;
    ASSERT_TRUE(s.started());
    // The malformed dataset lacks its end tag, and %21%21 decodes to two exclamation marks, which
    // are outside the Base64 alphabet. A wrong password and a system the user may not use get the
    // same reply.
    struct Case {
        const char* name;
        std::string body;
        const char* reply;
        bool stored;
    } cases[] = {
        {"dataset", UploadBody("ann-secret", "ARCH", "<aecdatamodel><project/></aecdatamodel>"), "status=\"ok\"", true},
        {"malformed", UploadBody("ann-secret", "ARCH", "<aecdatamodel>"), "Malformed dataset", false},
        {"wrong password", UploadBody("nope", "ARCH", "<aecdatamodel/>"), "Invalid password or system", false},
        {"other system", UploadBody("ann-secret", "INT", "<aecdatamodel/>"), "Invalid password or system", false},
        {"not base64", "password=ann-secret&activeSystem=ARCH&compression=gzip&xml=%21%21", "Malformed dataset", false},
    };
    size_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply;
        // Refused uploads are answered too, so the outcome is read from the reply's text.
        ASSERT_TRUE(s.Post("/app/ARCH/lumo.do", c.body, &reply));
        EXPECT_TRUE(Has(reply, c.reply)) << reply;
        EXPECT_EQ(Has(reply, "<queryFailure"), !c.stored);
        // Adds 1 for a stored case and 0 otherwise: the expected count is 1 after the first case
        // and stays 1 through the four refusals.
        stored += c.stored;
        EXPECT_EQ(s.Uploads().size(), stored);
    }
    ASSERT_EQ(s.Uploads().size(), 1u);
    // What is stored is the decoded XML itself, not the Base64 or gzip form it travelled in.
    EXPECT_EQ(s.Upload(s.Uploads()[0]), "<aecdatamodel><project/></aecdatamodel>");
}

// Parses the server's data files directly, without starting a server, and follows links between
// elements to see that each leads to the right object.
TEST(PortalServer, ItsCatalogueReadsWhole)
{
    std::string xml = vt::testing::ReadFileBytes(vt::testing::SourceFile("portal/server/catalogue/catalogue.xml"));
    CString error;
    // The document is held by this pointer, and the objects looked up below are used only while it
    // lives and are not deleted here.
    std::unique_ptr<CQrvMemRoot> doc(QrvParseReply(xml.c_str(), error));
    ASSERT_TRUE(doc) << error.GetString();
    EXPECT_EQ(doc->FindCont(QRVMEM_PMBREAKDOWN)->GetChildCount(), 2);
    // The index hands out the common base type; the cast gives null if the identifier is absent or
    // belongs to another kind of element.
    auto* finish = dynamic_cast<CQrvMemPropDefn*>(doc->IndexGet("P-DOOR-FINISH"));
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(finish->list, nullptr);
    // The same four finishes that an unfiltered dynamic list brings in the end-to-end test.
    EXPECT_EQ(finish->list->GetChildCount(), 4);
    EXPECT_FALSE(finish->displayInclude);
    auto* width = dynamic_cast<CQrvMemPropDefn*>(doc->IndexGet("P-DOOR-WIDTH"));
    ASSERT_NE(width->uom, nullptr);
    EXPECT_STREQ(width->uom->label, "mm");
    auto* doors = dynamic_cast<CQrvMemNode*>(doc->IndexGet("N-DOORS"));
    ASSERT_NE(doors, nullptr);
    ASSERT_NE(doors->history, nullptr);
    EXPECT_EQ(doors->history->serial, 2);
    CQrvMemMfg* mfg = doc->FindMfg("Doorworks");
    ASSERT_NE(mfg, nullptr);
    auto* product = dynamic_cast<CQrvMemPmNode*>(doc->IndexGet("PM-F100"));
    CMapStringToPtr values;
    EXPECT_EQ(product->GetPropVals(values), 3);
    auto* group = dynamic_cast<CQrvMemPmGroup*>(doc->IndexGet("G-FLUSH"));
    ASSERT_NE(group, nullptr);
    auto* map = dynamic_cast<CQrvMemMap*>(group->FindCont(QRVMEM_SYSMAPPING)->GetChild(0));
    ASSERT_NE(map, nullptr);
    // Compares identity, not content: the mapping must point to the very node the index returned.
    // Both sides are cast to the shared base so that the addresses are comparable.
    EXPECT_EQ(static_cast<CQrvMem*>(map->node), static_cast<CQrvMem*>(doors));
    const std::string projects =
        vt::testing::ReadFileBytes(vt::testing::SourceFile("portal/server/catalogue/projects.xml"));
    std::unique_ptr<CQrvMemRoot> proj(QrvParseReply(projects.c_str(), error));
    ASSERT_TRUE(proj) << error.GetString();
    // Taken by position, the third project in the file, so reordering projects.xml affects this
    // check.
    auto* p1001 = dynamic_cast<CQrvMemProj*>(proj->FindCont(QRVMEM_PROJECT)->GetChild(2));
    ASSERT_NE(p1001, nullptr);
    ASSERT_NE(p1001->templateProj, nullptr);
    // The template is reached through the project's own link, which shows that references between
    // projects are resolved as well.
    EXPECT_STREQ(p1001->templateProj->projID, "T-OFFICE");
}

} // namespace
