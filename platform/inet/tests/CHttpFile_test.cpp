// CHttpFile_test.cpp: a reply's headers read by query level, in each of the three forms, and
// the file calls a reply does not offer.
#include "platform/inet/CHttpFile.h"

#include <memory>

#include "platform/inet/tests/InetTest.h"

namespace {

// Opens one reply from the local test server for each test and questions it through CHttpFile:
// header values as text, as a number and in a caller's buffer, then the write, seek and close
// calls. SetUp runs InetTest's first, which asserts that the server is up, and then opens
// /setcookie, so each test starts with a fresh reply whose body is unread. The session is declared
// before the file and is therefore destroyed after it, which keeps it alive for as long as the
// reply that came from it.
class CHttpFileTest : public InetTest {
protected:
    void SetUp() override
    {
        InetTest::SetUp();
        file.reset(static_cast<CHttpFile*>(session.OpenURL(server.Url("/setcookie").c_str())));
        ASSERT_NE(file, nullptr);
    }
    CInternetSession session;
    std::unique_ptr<CHttpFile> file;
};

TEST_F(CHttpFileTest, QueryLevelsAnswerTheReplysHeaders)
{
    struct Case {
        DWORD level;
        const char* value; // null: refused with the code
        DWORD code;
    } cases[] = {
        {HTTP_QUERY_STATUS_CODE, "200", 0},
        {HTTP_QUERY_STATUS_TEXT, "OK", 0},
        {HTTP_QUERY_VERSION, "HTTP/1.1", 0},
        {HTTP_QUERY_CONTENT_TYPE, "text/plain", 0},
        {HTTP_QUERY_CONTENT_LENGTH, "3", 0},
        {HTTP_QUERY_SET_COOKIE, "sid=abc123; Path=/", 0},
        {HTTP_QUERY_LOCATION, nullptr, ERROR_HTTP_HEADER_NOT_FOUND},
        {HTTP_QUERY_CONTENT_ENCODING, nullptr, ERROR_HTTP_HEADER_NOT_FOUND},
        {4321, nullptr, ERROR_HTTP_INVALID_QUERY_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Filled beforehand, so that a refused query can be seen to leave the caller's string
        // alone.
        CString value("untouched");
        BOOL ok = file->QueryInfo(c.level, value);
        if (c.value) {
            EXPECT_TRUE(ok);
            EXPECT_STREQ(value, c.value);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(GetLastError(), c.code);
            EXPECT_STREQ(value, "untouched");
        }
    }
    CString raw;
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, raw));
    // Position 0: the raw block opens with the status line. The next two checks hold that the
    // cookie header stands on a line of its own and that an empty line closes the block.
    EXPECT_EQ(raw.Find("HTTP/1.1 200 OK\r\n"), 0);
    EXPECT_NE(raw.Find("\r\nSet-Cookie: sid=abc123; Path=/\r\n"), -1);
    EXPECT_EQ(raw.Right(4), CString("\r\n\r\n"));
}

TEST_F(CHttpFileTest, NumbersBuffersAndIndexes)
{
    DWORD number = 99;
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, number));
    EXPECT_EQ(number, 200u);
    // Set back to 99 because the next query must fail: "text/plain" is no number, and the caller's
    // variable has to keep its value.
    number = 99;
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_CONTENT_TYPE | HTTP_QUERY_FLAG_NUMBER, number));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_INVALID_QUERY_REQUEST));
    EXPECT_EQ(number, 99u);

    // A custom header named in the buffer; too small a buffer learns the size it needs.
    char buf[32] = "set-cookie";
    // Room for the name, 10 characters and a null, but not for the value "sid=abc123; Path=/" of
    // 18. The refusal reports 19, which counts the null; the later success reports 18, which does
    // not. The buffer must still hold the name after the refusal, since the second call reads it
    // from there.
    DWORD length = 11;
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_CUSTOM, buf, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(length, 19u);
    EXPECT_STREQ(buf, "set-cookie");
    length = sizeof buf;
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CUSTOM, buf, &length));
    EXPECT_STREQ(buf, "sid=abc123; Path=/");
    EXPECT_EQ(length, 18u);

    // The index walks the occurrences of a header and moves on past each one found.
    DWORD index = 0;
    CString value;
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_SET_COOKIE, value, &index));
    EXPECT_EQ(index, 1u);
    // Index 1 asks for a second Set-Cookie header. The reply has one only, so the query fails and
    // the index stays at 1.
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_SET_COOKIE, value, &index));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
    EXPECT_EQ(index, 1u);
}

TEST_F(CHttpFileTest, AReplyIsReadOnly)
{
    EXPECT_FALSE(file->Write("x", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(file->WriteString("x"));
    EXPECT_EQ(file->Seek(0, CFile::begin), static_cast<ULONGLONG>(-1));
    EXPECT_FALSE(file->SetLength(0));
    EXPECT_TRUE(file->SetReadBufferSize(4096));
    // The refused calls before this have not moved the reading position: the body still arrives
    // whole.
    EXPECT_EQ(ReadAll(file.get()), "set");
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->Close());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
