// SysWeb_test.cpp: response streams read to their end; URLs fetched into a text from a local
// server.
#include "foundation/SysWeb.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/inet/testserver/HttpTestServer.h"
#include "platform/inet/wininet.h"
#include "platform/mfc/CMemFile.h"
#include "platform/win32/error.h"
#include "testing/TempDir.h"

TEST(SysWeb, ReadsEveryPieceAndCountsTheBytes)
{
    std::string reply(2500, 'r');
    reply[1500] = '\0'; // a zero byte ends the text of its piece (bytes 1024..2047)
    CMemFile stream(reinterpret_cast<const BYTE*>(reply.data()), static_cast<UINT>(reply.size()));
    CString out("stale");
    EXPECT_EQ(ReadStreamToString(&stream, out), 2500);
    EXPECT_EQ(out.GetLength(), 1024 + 476 + (2500 - 2048));

    CMemFile empty;
    EXPECT_EQ(ReadStreamToString(&empty, out), 0);
    EXPECT_TRUE(out.IsEmpty());
}

class HttpGetToStringTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.started()) << "python3 could not start the test server"; }

    // No request may leave the machine through a proxy of the person running the tests.
    vt::testing::ScopedEnv httpProxy{"http_proxy", ""};
    vt::testing::ScopedEnv allProxy{"all_proxy", ""};
    vt::testing::ScopedEnv allProxyUpper{"ALL_PROXY", ""};
    vt::inet_testing::HttpTestServer server;
};

TEST_F(HttpGetToStringTest, ReadsTheWholeReplyAsText)
{
    CString out("stale");
    EXPECT_TRUE(HttpGetToString("QrvLumo/1.0", server.Url("/hello").c_str(), out));
    EXPECT_STREQ(out, "hello world");

    EXPECT_TRUE(HttpGetToString("QrvLumo/1.0", server.Url("/headers").c_str(), out));
    EXPECT_NE(out.Find("User-Agent: QrvLumo/1.0\n"), -1) << out.GetString();

    // Redirects are followed; an empty reply is an empty text.
    EXPECT_TRUE(HttpGetToString("QrvLumo/1.0", server.Url("/redirect?to=/bytes/0").c_str(), out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(HttpGetToStringTest, FailuresLeaveTheMessage)
{
    struct Case {
        std::string url;
        DWORD why;
    } cases[] = {
        {server.Url("/status/404"), INET_E_OBJECT_NOT_FOUND},
        {server.Url("/status/401"), INET_E_SECURITY_PROBLEM},
        {"http://127.0.0.1:" + std::to_string(vt::inet_testing::ClosedPort()) + "/", ERROR_INTERNET_CANNOT_CONNECT},
        {"not a url", ERROR_INTERNET_INVALID_URL},
        // Cut short by the server: what did arrive is not handed out as the reply.
        {server.Url("/truncated"), ERROR_INTERNET_CONNECTION_RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CString out("stale");
        EXPECT_FALSE(HttpGetToString("QrvLumo/1.0", c.url.c_str(), out));
        EXPECT_STREQ(out, "Couldn't open response URL");
        EXPECT_EQ(GetLastError(), c.why);
    }
}
