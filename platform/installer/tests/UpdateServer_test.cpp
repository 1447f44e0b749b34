// UpdateServer_test.cpp: the update server program over HTTPS with the test authority: files
// below its root only, and its faults.
#include "platform/installer/testserver/UpdateServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "platform/inet/afxinet.h"
#include "testing/TempDir.h"

namespace {

using namespace vt::installer_testing;
using vt::testing::TempDir;
using vt::testing::WriteFileBytes;

// GET over the session: status (0 when no reply), the body, and whether the body came whole.
struct Reply {
    DWORD status = 0;
    std::string body;
    bool whole = false;
};

// Each failure before a reply returns early with status 0, be it a bad URL, no connection or a
// refused certificate. The file object is declared after the connection and so is destroyed before
// it.
Reply Get(CInternetSession& session, const std::string& url)
{
    Reply r;
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url.c_str(), service, server, object, port))
        return r;
    std::unique_ptr<CHttpConnection> c(session.GetHttpConnection(server, port));
    if (!c)
        return r;
    // INTERNET_FLAG_RELOAD asks for the data from the server, not from a cache.
    std::unique_ptr<CHttpFile> f(c->OpenRequest("GET", object, nullptr, 1, nullptr, nullptr,
                                                INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD));
    if (!f || !f->SendRequest())
        return r;
    f->QueryInfoStatusCode(r.status);
    char buf[4096];
    for (UINT n; (n = f->Read(buf, sizeof buf)) > 0;)
        r.body.append(buf, n);
    // The read loop also ends when the body is cut short, so the answer of Close is what tells a
    // whole body from a part.
    r.whole = f->Close() != FALSE;
    return r;
}

TEST(UpdateServerTest, ServesTheFilesBelowItsRootWithItsFaults)
{
    TempDir root, outside;
    ASSERT_EQ(::mkdir(root.file("d").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(root.file("d/a.txt"), "hello"));
    ASSERT_TRUE(WriteFileBytes(root.file("d/big.bin"), std::string(200000, 'b')));
    ASSERT_TRUE(WriteFileBytes(outside.file("secret"), "secret"));
    // The link's name is below the root but its target is not; the server is expected to answer
    // 404.
    ASSERT_EQ(::symlink(outside.file("secret").c_str(), root.file("d/link").c_str()), 0);
    UpdateServer server(root.path(), {"--fault", "/d/gone=404", "--fault", "/d/a.txt=empty", "--fault",
                                      "/d/big.bin=truncate"});
    ASSERT_TRUE(server.started());
    // A second server on the same folder without faults shows that "/d/a.txt" really holds
    // "hello", so the empty reply below comes from the fault.
    UpdateServer clean(root.path());
    ASSERT_TRUE(clean.started());

    CInternetSession session;
    ASSERT_TRUE(session.SetTrustedCertificates(SharedTestKeys().caCert.c_str()));
    Reply r = Get(session, clean.Url("/d/a.txt"));
    EXPECT_EQ(r.status, 200u);
    EXPECT_EQ(r.body, "hello");
    EXPECT_TRUE(r.whole);

    // An empty reply is still whole, having 0 bytes as announced. The truncated one sends 100000
    // of 200000 bytes, so its status is 200 but the body is incomplete.
    struct Case {
        const char* path;
        DWORD status;
        size_t bodySize;
        bool whole;
    } cases[] = {
        {"/d/gone", 404, 0, true},
        {"/d/missing", 404, 0, true},
        {"/d/link", 404, 0, true},
        {"/d/../../etc/passwd", 404, 0, true},
        {"/d/a.txt", 200, 0, true},
        {"/d/big.bin", 200, 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Reply x = Get(session, server.Url(c.path));
        EXPECT_EQ(x.status, c.status);
        EXPECT_EQ(x.body.size(), c.bodySize);
        EXPECT_EQ(x.whole, c.whole);
    }
    // Stopping answers 0 after all the requests, including the faulty ones.
    EXPECT_EQ(server.Stop(), 0);
}

TEST(UpdateServerTest, WithoutTheTestAuthorityTheServerIsNotTrusted)
{
    TempDir root;
    ASSERT_TRUE(WriteFileBytes(root.file("a"), "x"));
    UpdateServer server(root.path());
    ASSERT_TRUE(server.started());
    CInternetSession session;
    // The session was not given the test authority's certificate, so the connection fails before
    // any HTTP reply and the status stays 0.
    EXPECT_EQ(Get(session, server.Url("/a")).status, 0u);
}

} // namespace
