// CHttpConnection_test.cpp: requests opened on a connection and sent by the caller: a form
// POST and its reply, status codes answered rather than failed, the request line built.
#include "platform/inet/CHttpConnection.h"

#include <cstring>
#include <memory>

#include "platform/inet/tests/InetTest.h"

namespace {

// Drives requests through a session, a connection and a file object against the fixture's server
// on 127.0.0.1. Each exchange runs in one order: connect, OpenRequest, SendRequest, then the
// status or the body; one test checks what happens when that order is broken. The objects are
// declared session first, so requests are destroyed before their connection and the connection
// before its session.
class CHttpConnectionTest : public InetTest {
protected:
    // The caller owns the connection. A null result stays null in the pointer, so tests assert on
    // it before use.
    std::unique_ptr<CHttpConnection> Connect(CInternetSession& session)
    {
        return std::unique_ptr<CHttpConnection>(
            session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(server.port())));
    }
};

constexpr DWORD kUploadFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_CACHE_WRITE;

TEST_F(CHttpConnectionTest, AFormPostSendsItsBodyAndReadsTheReply)
{
    CInternetSession session("QrvLumoOnline/1.0");
    auto connection = Connect(session);
    ASSERT_NE(connection, nullptr);
    std::unique_ptr<CHttpFile> request(connection->OpenRequest("POST", "echo", nullptr, 1, nullptr, nullptr, kUploadFlags));
    ASSERT_NE(request, nullptr);
    const char* headers = "Content-Type: application/x-www-form-urlencoded\r\n";
    // The body is already form-encoded: %26 keeps the "&" inside the password from starting a new
    // field. It must arrive byte for byte, with no second round of escaping.
    std::string body = "password=p%26w&activeSystem=A1&compression=gzip&xml=";
    body += std::string(200000, 'x'); // a dataset well past one network buffer
    ASSERT_TRUE(request->SendRequest(headers, static_cast<DWORD>(strlen(headers)), body.data(),
                                     static_cast<DWORD>(body.size())));
    DWORD status = 0;
    EXPECT_TRUE(request->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 200u);
    // The reply's first line gives verb, content type and body length, here 52 + 200000 = 200052,
    // so a lost header or a truncated upload shows up as well as a damaged body.
    EXPECT_EQ(ReadAll(request.get()),
              "POST application/x-www-form-urlencoded " + std::to_string(body.size()) + "\n" + body);
    EXPECT_TRUE(request->Close());
}

TEST_F(CHttpConnectionTest, EveryStatusIsAnsweredForTheCallerToRead)
{
    struct Case {
        const char* object;
        DWORD status;
    } cases[] = {{"/status/401", 401}, {"/status/404", 404}, {"/status/500", 500}, {"/hello", 200}};
    CInternetSession session;
    auto connection = Connect(session);
    ASSERT_NE(connection, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        std::unique_ptr<CHttpFile> request(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, c.object));
        ASSERT_NE(request, nullptr);
        // TRUE means only that a reply came in. A 404 or 500 passes here too, and callers must
        // query the status to tell them apart.
        EXPECT_TRUE(request->SendRequest());
        DWORD status = 0;
        EXPECT_TRUE(request->QueryInfoStatusCode(status));
        EXPECT_EQ(status, c.status);
    }
}

TEST_F(CHttpConnectionTest, TheObjectIsEscapedAndTheRefererAndAcceptTypesSent)
{
    CInternetSession session;
    auto connection = Connect(session);
    ASSERT_NE(connection, nullptr);
    // The object has no leading slash and holds a blank: "path/a b?x=1" must go out as
    // "/path/a%20b?x=1", with "?" and "=" left as they are.
    std::unique_ptr<CHttpFile> path(connection->OpenRequest("GET", "path/a b?x=1"));
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->SendRequest());
    EXPECT_EQ(ReadAll(path.get()), "/path/a%20b?x=1");

    // The null entry ends the list, since no count is passed. The types before it are joined by ",
    // " into a single Accept line.
    LPCTSTR accept[] = {"text/xml", "text/plain", nullptr};
    std::unique_ptr<CHttpFile> headers(connection->OpenRequest("GET", "/headers", "http://here/", 1, accept));
    ASSERT_NE(headers, nullptr);
    ASSERT_TRUE(headers->SendRequest());
    std::string seen = ReadAll(headers.get());
    EXPECT_NE(seen.find("Referer: http://here/\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Accept: text/xml, text/plain\n"), std::string::npos) << seen;
}

TEST_F(CHttpConnectionTest, RequestsThatCannotBeMadeOrSentAreRefused)
{
    CInternetSession session;
    CInternetException error;
    EXPECT_EQ(session.GetHttpConnection("", INTERNET_INVALID_PORT_NUMBER, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(session.GetHttpConnection("127.0.0.1", 80, "user", "secret", &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    auto connection = Connect(session);
    ASSERT_NE(connection, nullptr);
    // A verb must be one upper-case word. The first entry would otherwise carry line breaks and a
    // Host line of its own into the request; the others fail on case and on being empty.
    for (const char* verb : {"GET /x HTTP/1.1\r\nHost: y", "get", ""}) {
        SCOPED_TRACE(verb);
        EXPECT_EQ(connection->OpenRequest(verb, "/hello", nullptr, 1, nullptr, nullptr, 0, &error), nullptr);
        EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The overload taking a number must refuse one that stands for no verb.
    EXPECT_EQ(connection->OpenRequest(42, "/hello"), nullptr);

    // Nothing to query or read before the request went out; a request is sent once.
    std::unique_ptr<CHttpFile> request(connection->OpenRequest("GET", "/hello"));
    ASSERT_NE(request, nullptr);
    DWORD status = 0;
    EXPECT_FALSE(request->QueryInfoStatusCode(status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
    char buf[8];
    // Reading too early yields 0 bytes, the same count as at the end of a body, so the count alone
    // does not reveal the mistake.
    EXPECT_EQ(request->Read(buf, sizeof buf), 0u);
    ASSERT_TRUE(request->SendRequest());
    // Another exchange needs a new OpenRequest, even though the first send succeeded.
    EXPECT_FALSE(request->SendRequest(nullptr, 0, nullptr, 0, &error));
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));

    // Nobody listening on the connection's port.
    std::unique_ptr<CHttpConnection> dead(
        session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(vt::inet_testing::ClosedPort())));
    ASSERT_NE(dead, nullptr);
    // Opening does not contact the server, so both the connection and the request exist for a
    // closed port. The failure first appears in SendRequest, through the exception object and
    // GetLastError alike.
    std::unique_ptr<CHttpFile> lost(dead->OpenRequest("POST", "/echo"));
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->SendRequest(nullptr, 0, nullptr, 0, &error));
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
}

TEST_F(CHttpConnectionTest, ACookieSetOnOneRequestGoesWithTheNextOfTheSession)
{
    CInternetSession session;
    auto connection = Connect(session);
    ASSERT_NE(connection, nullptr);
    std::unique_ptr<CHttpFile> first(connection->OpenRequest("GET", "/setcookie"));
    // The body of this reply is never read: the cookie must be in the session's store once
    // SendRequest returns, ready for the second request, which uses another verb and object.
    ASSERT_TRUE(first && first->SendRequest());
    std::unique_ptr<CHttpFile> second(connection->OpenRequest("POST", "/cookie"));
    ASSERT_TRUE(second && second->SendRequest());
    EXPECT_EQ(ReadAll(second.get()), "sid=abc123");
}

} // namespace
