// CInternetSession_test.cpp: URLs opened against a local server: replies, the error codes the
// system branches on, caps, time-outs, cancelling, cookies, redirects, proxies, certificates.
#include "testing/Guard.h"
#include "platform/inet/CInternetSession.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/inet/tests/InetTest.h"

namespace {

using Clock = std::chrono::steady_clock;

// Opens URLs of a local test server through CInternetSession and checks what comes back: a reply
// file with status, headers and body, or null with an error code. A failed open reports its code
// in the CInternetException passed to it; a failure in the middle of a body shows in the last
// error after ReadAll's final read, and again in Close. Waits are timed on a steady clock and
// compared with half the default time-out, which tells a short time-out or a cancel from the
// default one. Sessions are local to the tests, so options, caps and cookies do not carry over.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Half of a default session's time-out of that kind, in seconds: a wait that ends sooner did
// not end by that time-out, however long a busy machine made the rest of it.
double HalfTheDefault(DWORD option)
{
    CInternetSession defaults;
    DWORD ms = 0;
    EXPECT_TRUE(defaults.QueryOption(option, ms));
    // Milliseconds to seconds and halved in one division: the connect default of 30000 gives 15.0.
    return ms / 2000.0;
}

class CInternetSessionTest : public InetTest {};

TEST_F(CInternetSessionTest, OpenUrlAnswersTheReplyWithItsStatusHeadersAndBody)
{
    CInternetSession session("QrvLumo/1.0");
    CStdioFile* file = session.OpenURL(server.Url("/hello").c_str(), 1,
                                       INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_BINARY);
    ASSERT_NE(file, nullptr);
    // Ownership is taken before the next ASSERT, which returns from the test when it fails and
    // would otherwise leak the reply.
    std::unique_ptr<CStdioFile> owner(file);
    // OpenURL answers a CStdioFile pointer; the checked downcast gives null if the object is not a
    // CHttpFile, where a static_cast would go unnoticed.
    CHttpFile* http = DYNAMIC_DOWNCAST(CHttpFile, file);
    ASSERT_NE(http, nullptr);

    DWORD status = 0;
    EXPECT_TRUE(http->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 200u);
    CString value;
    EXPECT_TRUE(http->QueryInfo(HTTP_QUERY_CONTENT_TYPE, value));
    EXPECT_STREQ(value, "text/plain");
    DWORD length = 0;
    // The same length is asked for twice, from the header as a number and from the file itself:
    // "hello world" is 11 bytes.
    EXPECT_TRUE(http->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(file->GetLength(), 11u);
    EXPECT_EQ(http->GetFileURL(), CString(server.Url("/hello")));

    CString line;
    EXPECT_TRUE(file->ReadString(line));
    EXPECT_STREQ(line, "hello world");
    // The body has no line end, so the first ReadString takes all of it up to the end of the reply
    // and the second finds nothing left.
    EXPECT_FALSE(file->ReadString(line));
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->IsOpen());
}

TEST_F(CInternetSessionTest, HttpFailuresBecomeTheCodesTheSystemBranchesOn)
{
    struct Case {
        const char* path;
        DWORD code;
    } cases[] = {
        {"/status/401", 0x800C000E}, // log-on needed
        {"/status/403", 0x800C000E},
        {"/status/404", INET_E_OBJECT_NOT_FOUND},
        {"/status/410", INET_E_OBJECT_NOT_FOUND},
        {"/status/400", INET_E_DOWNLOAD_FAILURE},
        {"/status/500", INET_E_DOWNLOAD_FAILURE},
        {"/status/503", INET_E_DOWNLOAD_FAILURE},
    };
    CInternetSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CInternetException error;
        // Cleared for each row. Neighbouring rows expect the same code, 401 and 403 for example,
        // so a value left over from the row before would pass for a fresh one.
        SetLastError(ERROR_SUCCESS);
        CStdioFile* file = session.OpenURL(server.Url(c.path).c_str(), 7, INTERNET_FLAG_TRANSFER_ASCII, nullptr, 0, &error);
        EXPECT_EQ(file, nullptr);
        // Does nothing on the expected null; if an open succeeds against expectation, EXPECT lets
        // the test go on and the reply is freed here.
        delete file;
        EXPECT_EQ(error.m_dwError, c.code);
        // The context given as OpenURL's second argument comes back in the exception, which lets a
        // caller tell which request failed.
        EXPECT_EQ(error.m_dwContext, 7u);
        EXPECT_EQ(GetLastError(), c.code);
    }
    // Success replies other than 200 are replies.
    std::unique_ptr<CStdioFile> created(session.OpenURL(server.Url("/status/201").c_str()));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(ReadAll(created.get()), "status 201");
}

TEST_F(CInternetSessionTest, ExtraHeadersAndTheAgentGoWithTheRequest)
{
    CInternetSession session("QrvLumo/1.0");
    const char* headers = "Accept-Encoding: gzip\r\n";
    // The length is given outright here, 23 bytes with the closing CR LF. The test after this one
    // passes -1 instead, for a text that ends at its null.
    std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url("/headers").c_str(), 1, INTERNET_FLAG_TRANSFER_ASCII,
                                                     headers, static_cast<DWORD>(strlen(headers))));
    ASSERT_NE(file, nullptr);
    // The body of /headers is the list of headers the server received, one to a line, so the
    // search shows what was really sent.
    std::string seen = ReadAll(file.get());
    EXPECT_NE(seen.find("User-Agent: QrvLumo/1.0\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Accept-Encoding: gzip\n"), std::string::npos) << seen;
}

TEST_F(CInternetSessionTest, CompressedRepliesArriveAsSentWithTheirEncodingHeader)
{
    CInternetSession session;
    std::unique_ptr<CStdioFile> file(
        session.OpenURL(server.Url("/gzip").c_str(), 1, INTERNET_FLAG_TRANSFER_ASCII, "Accept-Encoding: gzip\r\n", -1));
    ASSERT_NE(file, nullptr);
    CString encoding;
    EXPECT_TRUE(static_cast<CHttpFile*>(file.get())->QueryInfo(HTTP_QUERY_CONTENT_ENCODING, encoding));
    // The comparison is exact in case: the value is handed on as the server spelled it and not
    // folded to "gzip".
    EXPECT_STREQ(encoding, "GZip");
    std::string body = ReadAll(file.get());
    // ASSERT and not EXPECT, because the next lines index the first two bytes.
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(body[0]), 0x1f); // the gzip magic: nothing inflated it
    EXPECT_EQ(static_cast<unsigned char>(body[1]), 0x8b);
}

TEST_F(CInternetSessionTest, LargeRepliesStreamWhole)
{
    // One size is sent both with a length announced and in chunks, where the end is known only
    // from the last chunk. The empty reply must still open as a file and simply read as nothing.
    struct Case {
        const char* path;
        size_t size;
    } cases[] = {
        {"/bytes/3000000", 3000000},
        {"/chunked/3000000", 3000000},
        {"/bytes/0", 0},
    };
    CInternetSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url(c.path).c_str()));
        ASSERT_NE(file, nullptr);
        DWORD error = 1;
        std::string body = ReadAll(file.get(), &error);
        // ReadAll stops at a read of 0 whether the reply ended or broke off; the last error is
        // what tells the two apart.
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(body.size(), c.size);
        // Byte i is i % 251. A lost or repeated piece of 4096 bytes shifts the pattern by 4096 %
        // 251 = 80 and is noticed. Comparing inside EXPECT_TRUE keeps a failure from printing both
        // bodies of three million bytes.
        EXPECT_TRUE(body == Pattern(c.size));
        EXPECT_TRUE(file->Close());
    }
}

TEST_F(CInternetSessionTest, RepliesLargerThanTheCapAreRefused)
{
    CInternetSession session;
    session.SetMaxReplySize(100000);
    EXPECT_EQ(session.GetMaxReplySize(), 100000u);

    // Announced: refused before any byte is read.
    CInternetException error;
    // One byte above the cap of 100000. The length header alone is enough to refuse it, so the
    // failure comes from the open and not from a later read.
    EXPECT_EQ(session.OpenURL(server.Url("/bytes/100001").c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));

    // Exactly the cap is allowed.
    std::unique_ptr<CStdioFile> whole(session.OpenURL(server.Url("/bytes/100000").c_str()));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(ReadAll(whole.get()).size(), 100000u);
    EXPECT_TRUE(whole->Close());

    // Not announced: the read that passes the cap fails, and Close says the reply was cut.
    std::unique_ptr<CStdioFile> streamed(session.OpenURL(server.Url("/chunked/300000").c_str()));
    ASSERT_NE(streamed, nullptr);
    DWORD readError = 0;
    std::string body = ReadAll(streamed.get(), &readError);
    // How much arrives before the failing read depends on how the data is cut into reads, so only
    // the upper bound is checked: never more than the cap.
    EXPECT_LE(body.size(), 100000u);
    EXPECT_EQ(readError, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_FALSE(streamed->Close());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
}

TEST_F(CInternetSessionTest, AReplyCutByThePeerFailsItsLastReadAndItsClose)
{
    CInternetSession session;
    std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url("/truncated").c_str()));
    ASSERT_NE(file, nullptr);
    DWORD error = 0;
    // The ten bytes that did arrive are handed over first. The read after them answers 0 with the
    // error set, and ReadAll notes it before another call can change it.
    EXPECT_EQ(ReadAll(file.get(), &error), "0123456789");
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_CONNECTION_RESET));
    // Close repeats the failure, so a caller that took the read of 0 for an ordinary end still
    // learns that the reply is incomplete.
    EXPECT_FALSE(file->Close());
}

TEST_F(CInternetSessionTest, ASilentServerTimesOut)
{
    CInternetSession session;
    // In milliseconds, far below half the default, so that the upper bounds further down can tell
    // this time-out from the default one.
    EXPECT_TRUE(session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 300));
    DWORD value = 0;
    EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_RECEIVE_TIMEOUT, value));
    EXPECT_EQ(value, 300u);

    // Silent before its headers: OpenURL fails.
    auto start = Clock::now();
    CInternetException error;
    EXPECT_EQ(session.OpenURL(server.Url("/stallheaders").c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    EXPECT_LT(SecondsSince(start), HalfTheDefault(INTERNET_OPTION_RECEIVE_TIMEOUT)) << "the session's own time-out";

    // Silent in the middle of its body: the read fails after what did arrive.
    std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url("/stall").c_str()));
    ASSERT_NE(file, nullptr);
    start = Clock::now();
    DWORD readError = 0;
    EXPECT_EQ(ReadAll(file.get(), &readError), "0123456789");
    EXPECT_EQ(readError, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    // Shows that the read did wait. The clock starts after the open has returned, when part of the
    // silence may already have passed, so the bound lies a little under the 0.3 seconds set.
    EXPECT_GE(SecondsSince(start), 0.25);
    EXPECT_LT(SecondsSince(start), HalfTheDefault(INTERNET_OPTION_RECEIVE_TIMEOUT)) << "the session's own time-out";
    EXPECT_FALSE(file->Close());
}

TEST_F(CInternetSessionTest, AServerThatNeverAcceptsTimesOutConnecting)
{
    // Its accept queue is full from the start, so the attempt to connect gets no answer, neither
    // accepted nor refused; a closed port would fail at once with another code.
    vt::inet_testing::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    CInternetSession session;
    EXPECT_TRUE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 300));
    auto start = Clock::now();
    CInternetException error;
    std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    EXPECT_EQ(session.OpenURL(url.c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    EXPECT_LT(SecondsSince(start), HalfTheDefault(INTERNET_OPTION_CONNECT_TIMEOUT)) << "the session's own time-out";
}

TEST_F(CInternetSessionTest, OptionsOutOfRangeAreRefused)
{
    CInternetSession session;
    EXPECT_FALSE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 0));
    EXPECT_FALSE(session.SetOption(12345, 10));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_OPTION));
    DWORD value = 0;
    EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_CONNECT_TIMEOUT, value));
    // The refused 0 has left the default of 30000 ms in place.
    EXPECT_EQ(value, 30000u);
}

TEST_F(CInternetSessionTest, CancelFromAnotherThreadEndsABlockedRead)
{
    CInternetSession session; // default time-outs: only the cancel can end the wait soon
    std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url("/stall").c_str()));
    ASSERT_NE(file, nullptr);
    // The pause gives the main thread time to take the ten bytes that arrive and to block in the
    // read for more. The thread uses the session by reference, so it must be joined before the
    // session goes out of scope.
    std::thread canceller([&session] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        session.Cancel();
    });
    auto start = Clock::now();
    DWORD error = 0;
    std::string body = ReadAll(file.get(), &error);
    // Taken before the join, so that only the read is measured and not the end of the other
    // thread. The join itself comes before the next ASSERT: a return with the thread still
    // joinable would end the process.
    double waited = SecondsSince(start);
    canceller.join();
    EXPECT_EQ(body, "0123456789");
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
    EXPECT_LT(waited, HalfTheDefault(INTERNET_OPTION_RECEIVE_TIMEOUT)) << "the cancel, not the time-out, ended it";
    EXPECT_FALSE(file->Close());

    // The session itself goes on working.
    std::unique_ptr<CStdioFile> again(session.OpenURL(server.Url("/hello").c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadAll(again.get()), "hello world");
}

TEST_F(CInternetSessionTest, CancelFromAnotherThreadEndsAnOpenWaitingForHeaders)
{
    CInternetSession session;
    // The cancel ends the requests in progress: it is made once the server has the request
    // (the open is then waiting for the headers).
    Clock::time_point cancelled;
    std::thread canceller([this, &session, &cancelled] {
        // The questions to the server go through a session of their own, so that they neither mix
        // with the request under test nor fall to the cancel.
        CInternetSession asking;
        const auto until = vt::testing::GuardDeadline();
        // Asks every 5 ms how often /stallheaders has been requested, until the answer is no
        // longer "0". If the deadline passes first, the cancel is made all the same and the main
        // thread is not left waiting.
        while (Clock::now() < until) {
            std::unique_ptr<CStdioFile> count(asking.OpenURL(server.Url("/arrived?path=/stallheaders").c_str()));
            if (count && ReadAll(count.get()) != "0")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Written just before the cancel and read by the main thread only after the join, which
        // makes the plain variable enough to pass the time across.
        cancelled = Clock::now();
        session.Cancel();
    });
    CInternetException error;
    CStdioFile* file = session.OpenURL(server.Url("/stallheaders").c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error);
    // Noted before the join, for the same reason: the time between the cancel and the return of
    // the open is what counts.
    const auto returned = Clock::now();
    canceller.join();
    EXPECT_EQ(file, nullptr);
    delete file;
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
    // From the cancel: the wait for the request's arrival before it is the machine's.
    EXPECT_LT(std::chrono::duration<double>(returned - cancelled).count(), HalfTheDefault(INTERNET_OPTION_RECEIVE_TIMEOUT))
        << "the cancel, not the time-out, ended it";
}

TEST_F(CInternetSessionTest, AClosedSessionRefusesNewRequests)
{
    CInternetSession session;
    session.Close();
    CInternetException error;
    EXPECT_EQ(session.OpenURL(server.Url("/hello").c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
    // A closed session hands out no connections either, so there is no way round the refusal
    // through GetHttpConnection.
    EXPECT_EQ(session.GetHttpConnection("127.0.0.1"), nullptr);
}

TEST_F(CInternetSessionTest, CookiesAreKeptForTheRequestsOfOneSession)
{
    CInternetSession session;
    std::unique_ptr<CStdioFile> set(session.OpenURL(server.Url("/setcookie").c_str()));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ReadAll(set.get()), "set");
    // The first reply is released before the next request, so the cookie has to live in the
    // session and not in the reply that brought it.
    set.reset();

    std::unique_ptr<CStdioFile> sent(session.OpenURL(server.Url("/cookie").c_str()));
    ASSERT_NE(sent, nullptr);
    // Only the name and value go back to the server; the Path attribute of the Set-Cookie header
    // stays behind.
    EXPECT_EQ(ReadAll(sent.get()), "sid=abc123");

    CInternetSession other;
    std::unique_ptr<CStdioFile> fresh(other.OpenURL(server.Url("/cookie").c_str()));
    ASSERT_NE(fresh, nullptr);
    // A second session in the same process sends no cookie: the store belongs to the session.
    EXPECT_EQ(ReadAll(fresh.get()), "");
}

TEST_F(CInternetSessionTest, RedirectsAreFollowedOverHttpOnly)
{
    CInternetSession session;
    std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url("/redirect?to=/hello").c_str()));
    ASSERT_NE(file, nullptr);
    DWORD status = 0;
    EXPECT_TRUE(static_cast<CHttpFile*>(file.get())->QueryInfoStatusCode(status));
    // The status is that of the page at the end of the redirect, not the redirect's own.
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(ReadAll(file.get()), "hello world");

    // A redirect to a local file is not followed.
    CInternetException error;
    // The scheme is checked again for the target of a redirect, with the same code as for a file
    // URL opened directly.
    EXPECT_EQ(session.OpenURL(server.Url("/redirect?to=file:///etc/passwd").c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY,
                              nullptr, 0, &error),
              nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
}

TEST_F(CInternetSessionTest, UnreachableAndMalformedAddressesFail)
{
    // Three kinds of failure are kept apart: nobody listening at a good address, a well-formed URL
    // whose scheme is not http or https, and a text without scheme or host, which is no URL at
    // all.
    struct Case {
        std::string url;
        DWORD code;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(vt::inet_testing::ClosedPort()) + "/", ERROR_INTERNET_CANNOT_CONNECT},
        {"ftp://127.0.0.1/file", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"127.0.0.1/hello", ERROR_INTERNET_INVALID_URL},
        {"", ERROR_INTERNET_INVALID_URL},
        {"http://", ERROR_INTERNET_INVALID_URL},
    };
    CInternetSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CInternetException error;
        EXPECT_EQ(session.OpenURL(c.url.c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error), nullptr);
        EXPECT_EQ(error.m_dwError, c.code);
    }
    // A null URL is answered with null like the others, here without an exception object to fill.
    EXPECT_EQ(session.OpenURL(nullptr), nullptr);
}

TEST_F(CInternetSessionTest, ThePreConfiguredProxyComesFromTheEnvironment)
{
    // The test server answers a request in proxy form itself, so nothing leaves the machine.
    vt::testing::ScopedEnv proxy("http_proxy", server.Url(""));
    // Emptied as well, since an exception list inherited from the machine could take the host out
    // of the proxy's care.
    vt::testing::ScopedEnv noProxy("no_proxy", "");
    CInternetSession session;
    // Names under .invalid never resolve, so a reply can only have come through the proxy; the
    // server repeats the full URL it was asked for.
    std::unique_ptr<CStdioFile> file(session.OpenURL("http://portal.invalid/fetch.do?x=1"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file.get()), "proxied http://portal.invalid/fetch.do?x=1");
}

// The tests run with VT_LOOPBACK_ONLY set: a request to another machine, directly, by a name
// that would be looked up, or by a redirect from a loopback server, ends the process loudly
// before anything leaves the machine; through a loopback proxy the name is the proxy's concern.
TEST_F(CInternetSessionTest, ARequestOffTheMachineEndsTheTestLoudly)
{
    // Checked before any URL is opened: without the variable the requests below would really be
    // sent.
    ASSERT_NE(std::getenv("VT_LOOPBACK_ONLY"), nullptr) << "every test process may reach only this machine";
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An IPv4 address, a name, an IPv6 address and a redirect from the local server. The addresses
    // and the .example name are from the ranges reserved for documentation.
    const std::string urls[] = {"http://192.0.2.1/qrvonline/", "https://portal.example/qrvonline/",
                                "http://[2001:db8::1]/", server.Url("/redirect?to=http://192.0.2.1/hello")};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_DEATH(
            {
                CInternetSession session;
                delete session.OpenURL(url.c_str());
            },
            "which is not this machine");
    }
    // The other side of the rule: the loopback address and the name localhost are both let
    // through.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        CInternetSession session;
        std::string url = server.Url("/hello");
        url.replace(url.find("127.0.0.1"), 9, host);
        std::unique_ptr<CStdioFile> file(session.OpenURL(url.c_str()));
        EXPECT_NE(file, nullptr) << host;
    }
}

// Keeps each notice as a pair spread over two vectors: seen[i] and contexts[i] belong to the same
// call, and the vectors grow together in the order the notices arrive.
class RecordingSession : public CInternetSession {
public:
    void OnStatusCallback(DWORD_PTR context, DWORD status, LPVOID, DWORD) override
    {
        seen.push_back(status);
        contexts.push_back(context);
    }
    std::vector<DWORD> seen;
    std::vector<DWORD_PTR> contexts;
};

TEST_F(CInternetSessionTest, StatusNoticesComeInRequestOrderWhileEnabled)
{
    RecordingSession session;
    std::unique_ptr<CStdioFile> quiet(session.OpenURL(server.Url("/hello").c_str()));
    ASSERT_NE(quiet, nullptr);
    // Overriding the callback is not enough: no notice comes until EnableStatusCallback has been
    // called.
    EXPECT_TRUE(session.seen.empty());

    EXPECT_TRUE(session.EnableStatusCallback());
    std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url("/hello").c_str(), 5));
    ASSERT_NE(file, nullptr);
    // All three notices have arrived by the time OpenURL returns, although the body has not been
    // read yet.
    EXPECT_EQ(session.seen, (std::vector<DWORD>{INTERNET_STATUS_SENDING_REQUEST, INTERNET_STATUS_RESPONSE_RECEIVED,
                                                INTERNET_STATUS_REQUEST_COMPLETE}));
    EXPECT_EQ(session.contexts, (std::vector<DWORD_PTR>{5, 5, 5}));

    // Only the notices are cleared; contexts goes on growing from here and is not compared again.
    session.seen.clear();
    EXPECT_EQ(session.OpenURL(server.Url("/status/404").c_str()), nullptr);
    // A 404 gives the same three notices as a success: for them a reply is a reply, and the
    // refusal shows only in the null result.
    EXPECT_EQ(session.seen, (std::vector<DWORD>{INTERNET_STATUS_SENDING_REQUEST, INTERNET_STATUS_RESPONSE_RECEIVED,
                                                INTERNET_STATUS_REQUEST_COMPLETE}));
}

TEST_F(CInternetSessionTest, AServerCertificateThatDoesNotVerifyIsRefused)
{
    vt::testing::TempDir dir;
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    // Makes a self-signed certificate whose alternative name is the very address the server is
    // reached at. The name therefore matches, and what is left to refuse is the unknown issuer.
    int rc = vt::inet_testing::RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                           "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                                           "-out", cert});
    if (rc != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    vt::inet_testing::HttpTestServer tls(cert, key);
    ASSERT_TRUE(tls.started());
    CInternetSession session;
    CInternetException error;
    EXPECT_EQ(session.OpenURL(tls.Url("/hello").c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_SEC_CERT_ERRORS));

    // A connection's request with INTERNET_FLAG_SECURE goes over https and is refused alike.
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(tls.port())));
    ASSERT_NE(connection, nullptr);
    // OpenRequest contacts nobody yet and succeeds; the certificate is met only when SendRequest
    // connects.
    std::unique_ptr<CHttpFile> request(
        connection->OpenRequest("POST", "/echo", nullptr, 1, nullptr, nullptr, INTERNET_FLAG_SECURE));
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->SendRequest(nullptr, 0, const_cast<char*>("a=1"), 3, &error));
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_SEC_CERT_ERRORS));
}

TEST_F(CInternetSessionTest, ATrustedCertificateFileIsAddedToTheSystemsAuthorities)
{
    vt::testing::TempDir dir;
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    int rc = vt::inet_testing::RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                           "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                                           "-out", cert});
    if (rc != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    vt::inet_testing::HttpTestServer tls(cert, key);
    ASSERT_TRUE(tls.started());
    CInternetSession session;
    EXPECT_FALSE(session.SetTrustedCertificates(dir.file("missing.pem").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The self-signed certificate is its own issuer, so the one file serves the server as its
    // certificate and the session as an authority.
    ASSERT_TRUE(session.SetTrustedCertificates(cert.c_str()));

    // Through a connection on the URL's port with INTERNET_FLAG_SECURE, and through OpenURL.
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(tls.port())));
    ASSERT_NE(connection, nullptr);
    std::unique_ptr<CHttpFile> request(
        connection->OpenRequest("GET", "/hello", nullptr, 1, nullptr, nullptr, INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD));
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(request->SendRequest());
    DWORD status = 0;
    ASSERT_TRUE(request->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 200u);
    std::unique_ptr<CStdioFile> file(session.OpenURL(tls.Url("/hello").c_str()));
    EXPECT_NE(file, nullptr);

    // Back to the system's authorities alone: refused again (verification never goes off).
    ASSERT_TRUE(session.SetTrustedCertificates(nullptr));
    CInternetException error;
    // This session has already reached the server twice. Taking the file away must count for its
    // next request too, not just for sessions made later.
    EXPECT_EQ(session.OpenURL(tls.Url("/hello").c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error.m_dwError, static_cast<DWORD>(ERROR_INTERNET_SEC_CERT_ERRORS));
}

} // namespace
