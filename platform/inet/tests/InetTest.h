// InetTest.h: the fixture of the internet stand-in's tests: a local test server, the proxy
// variables of the environment emptied (so that no request leaves the machine), and a reader
// that takes a reply to its end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/inet/afxinet.h"
#include "platform/inet/testserver/HttpTestServer.h"
#include "platform/win32/error.h"
#include "testing/TempDir.h"

class InetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.started()) << "python3 could not start the test server"; }

    vt::testing::ScopedEnv httpProxy{"http_proxy", ""};
    vt::testing::ScopedEnv httpsProxy{"https_proxy", ""};
    vt::testing::ScopedEnv httpsProxyUpper{"HTTPS_PROXY", ""};
    vt::testing::ScopedEnv allProxy{"all_proxy", ""};
    vt::testing::ScopedEnv allProxyUpper{"ALL_PROXY", ""};
    vt::inet_testing::HttpTestServer server;
};

// Reads the file in pieces of 4096 bytes until a read answers 0; *error := the last error then.
inline std::string ReadAll(CFile* file, DWORD* error = nullptr)
{
    std::string out;
    char buf[4096];
    for (;;) {
        UINT n = file->Read(buf, sizeof buf);
        if (n == 0)
            break;
        out.append(buf, n);
    }
    if (error)
        *error = GetLastError();
    return out;
}

// The bytes the test server's /bytes/<n> and /chunked/<n> send.
inline std::string Pattern(size_t n)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(i % 251);
    return out;
}
