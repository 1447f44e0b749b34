// HttpTransfer_test.cpp: the URL and header texts a request is built from.
#include "platform/inet/HttpTransfer.h"

#include <gtest/gtest.h>

#include "platform/inet/wininet.h"

namespace {

using vt::inet::HttpTransfer;

// Feeds tables of inputs to three static helpers of HttpTransfer and compares the results, without
// any network. A URL has its scheme checked and its spaces, quotes, control and high bytes
// percent-escaped, while an escape already there, such as %41, is kept. Header text is cut into
// lines, and a verb must consist of upper-case letters. Line breaks matter throughout: CR LF
// becomes %0D%0A in a URL and makes a verb invalid, so neither can begin a header line of its own.
TEST(HttpTransfer, UrlsAreCheckedAndEscaped)
{
    struct Case {
        const char* in;
        DWORD code;
        const char* out;
    } cases[] = {
        {"http://h/a b?q=\"x\"", ERROR_SUCCESS, "http://h/a%20b?q=%22x%22"},
        {"HTTPS://h/%41\xE9", ERROR_SUCCESS, "HTTPS://h/%41%E9"},
        {"http://h/a\r\nX-Injected: 1", ERROR_SUCCESS, "http://h/a%0D%0AX-Injected:%201"},
        {"ftp://h/a", ERROR_INTERNET_UNRECOGNIZED_SCHEME, ""},
        {"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME, ""},
        {"h/a", ERROR_INTERNET_INVALID_URL, ""},
        {"://h", ERROR_INTERNET_INVALID_URL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_EQ(HttpTransfer::NormaliseUrl(c.in, out), c.code);
        if (c.code == ERROR_SUCCESS) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(HttpTransfer, HeaderTextSplitsIntoLines)
{
    // A length of -1 means up to the null. A length of 6 covers "A: 1" and its CR LF, so the
    // second header is left out although the text goes on; empty lines yield no entry.
    struct Case {
        const char* text;
        DWORD length;
        std::vector<std::string> lines;
    } cases[] = {
        {"Accept-Encoding: gzip\r\n", static_cast<DWORD>(-1), {"Accept-Encoding: gzip"}},
        {"A: 1\r\nB: 2", static_cast<DWORD>(-1), {"A: 1", "B: 2"}},
        {"A: 1\nB: 2\r\n\r\n", static_cast<DWORD>(-1), {"A: 1", "B: 2"}},
        {"A: 1\r\nB: 2\r\n", 6, {"A: 1"}},
        {"", static_cast<DWORD>(-1), {}},
        {nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(HttpTransfer::SplitHeaders(c.text, c.length), c.lines);
    }
}

TEST(HttpTransfer, VerbsAreSingleUpperCaseWords)
{
    for (const char* good : {"GET", "POST", "HEAD", "PUT", "DELETE"})
        EXPECT_TRUE(HttpTransfer::IsVerb(good)) << good;
    for (const char* bad : {"", "get", "GET /", "POST\r\nX: y", "G3T"})
        EXPECT_FALSE(HttpTransfer::IsVerb(bad)) << bad;
}

} // namespace
