// AfxParseURL_test.cpp: URLs split into service, server, object and port.
#include "platform/inet/AfxParseURL.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of URLs through AfxParseURL and checks the result and all four outputs for each.
// The rows cover a named port (8443), the defaults 80 and 443, a missing path that becomes "/", a
// bracketed IPv6 host, an unknown scheme that still succeeds with port 0, and text that fails.
TEST(AfxParseURL, SplitsServiceServerObjectAndPort)
{
    struct Case {
        const char* url;
        BOOL ok;
        DWORD service;
        const char* server;
        const char* object;
        INTERNET_PORT port;
    } cases[] = {
        {"http://updates.example.com/qrvonline/downloads/qrvcadver.txt", TRUE, AFX_INET_SERVICE_HTTP,
         "updates.example.com", "/qrvonline/downloads/qrvcadver.txt", 80},
        {"https://h.example:8443/a/b?x=1&y=2", TRUE, AFX_INET_SERVICE_HTTPS, "h.example", "/a/b?x=1&y=2", 8443},
        {"http://h.example", TRUE, AFX_INET_SERVICE_HTTP, "h.example", "/", 80},
        {"https://[::1]/x", TRUE, AFX_INET_SERVICE_HTTPS, "[::1]", "/x", 443},
        {"xyz://h.example/x", TRUE, AFX_INET_SERVICE_UNK, "h.example", "/x", 0},
        {"not a url", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        DWORD service = 1;
        // No row expects "x", so a failed parse passes only if it overwrites the outputs with
        // empty strings.
        CString server("x"), object("x");
        INTERNET_PORT port = 1;
        EXPECT_EQ(AfxParseURL(c.url, service, server, object, port), c.ok);
        EXPECT_EQ(service, c.service);
        EXPECT_STREQ(server, c.server);
        EXPECT_STREQ(object, c.object);
        EXPECT_EQ(port, c.port);
    }
}

} // namespace
