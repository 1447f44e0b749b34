// HtmlUrl_test.cpp: address kinds, file paths, resolution, the web-to-file rule and masking.
#include "platform/html/HtmlUrl.h"

#include <gtest/gtest.h>

namespace vt::html {
namespace {

TEST(HtmlUrl, KindsAndFilePaths)
{
    // Drive Z: stands for the root of the file system, so it is dropped and backslashes turn into
    // slashes: "Z:\home" becomes "/home". A fragment such as "#top" is no part of the path.
    // Schemes match in either case.
    struct Case {
        const char* url;
        UrlKind kind;
        const char* path; // nullptr: not a mappable file
    } cases[] = {
        {"file:///home/a/help.tmp", UrlKind::File, "/home/a/help.tmp"},
        {"file://Z:\\home\\a\\help.htm", UrlKind::File, "/home/a/help.htm"},
        {"file:///Z:/home/a/b.htm#top", UrlKind::File, "/home/a/b.htm"},
        {"/home/a/page.html", UrlKind::File, "/home/a/page.html"},
        {"Z:\\home\\QrvLumo1.tmp", UrlKind::File, "/home/QrvLumo1.tmp"},
        {"HTTPS://portal.example/x", UrlKind::Http, nullptr},
        {"http://127.0.0.1:8080/", UrlKind::Http, nullptr},
        {"about:blank", UrlKind::About, nullptr},
        {"app:open", UrlKind::Other, nullptr},
        {"", UrlKind::Empty, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ClassifyUrl(c.url), c.kind);
        if (c.path) {
            std::string p;
            // Stops the test on failure, because p would then hold no path worth comparing.
            ASSERT_TRUE(FilePathOf(c.url, p));
            EXPECT_EQ(p, c.path);
        }
    }
}

TEST(HtmlUrl, Resolution)
{
    // The relative part replaces all after the base's last slash, and a query in the base goes
    // too. A host without a path gains a slash first. A base written with backslashes is joined
    // with one. A bare fragment yields the base itself, and an address with its own scheme passes
    // unchanged, its case kept.
    struct Case {
        const char* base;
        const char* rel;
        const char* resolved;
    } cases[] = {
        {"http://h:1/a/b.html", "c.png", "http://h:1/a/c.png"},
        {"http://h:1/a/b.html?q=1", "/x.css", "http://h:1/x.css"},
        {"http://h:1", "x", "http://h:1/x"},
        {"http://h/a/b.html", "https://o/p", "https://o/p"},
        {"file:///home/a/help.tmp", "pic.bmp", "file:///home/a/pic.bmp"},
        {"/home/a/help.tmp", "sub/p.htm", "/home/a/sub/p.htm"},
        {"Z:\\home\\a\\help.tmp", "pic.bmp", "Z:\\home\\a\\pic.bmp"},
        {"/home/a/help.tmp", "#anchor", "/home/a/help.tmp"},
        {"/home/a/help.tmp", "APP:doit", "APP:doit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.rel);
        EXPECT_EQ(ResolveUrl(c.base, c.rel), c.resolved);
    }
}

TEST(HtmlUrl, AWebPageNeverReachesAFile)
{
    // The rule works one way. A web page is refused a file in each spelling: a file address, a
    // plain path or a drive path. A file page may load both files and web addresses.
    EXPECT_FALSE(MayLoad("http://h/a.html", "file:///etc/passwd"));
    EXPECT_FALSE(MayLoad("https://h/a.html", "/etc/passwd"));
    EXPECT_FALSE(MayLoad("https://h/a.html", "C:\\x.htm"));
    EXPECT_TRUE(MayLoad("https://h/a.html", "https://h/b.html"));
    EXPECT_TRUE(MayLoad("file:///home/a.htm", "file:///home/b.htm"));
    EXPECT_TRUE(MayLoad("file:///home/a.htm", "http://h/b.png"));
}

TEST(HtmlUrl, CredentialsAreMasked)
{
    // The hidden value runs from the equals sign to the next "&" or "#", so later parameters and
    // the fragment survive. The name matches in any case, also inside "value(...)", and is printed
    // as it was written.
    struct Case {
        const char* url;
        const char* masked;
    } cases[] = {
        {"http://h/x?user=a&password=secret&b=1", "http://h/x?user=a&password=***&b=1"},
        {"http://h/x?value(password)=s3cr3t", "http://h/x?value(password)=***"},
        {"http://h/x?PASSWORD=abc#frag", "http://h/x?PASSWORD=***#frag"},
        {"http://h/x?user=a", "http://h/x?user=a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(MaskUrl(c.url), c.masked);
    }
    // The ampersands that the replacements bring in must not be escaped again: "<" gives "&lt;",
    // not "&amp;lt;".
    EXPECT_EQ(EscapeHtml("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
}

} // namespace
} // namespace vt::html
