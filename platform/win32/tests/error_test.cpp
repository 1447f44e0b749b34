// error_test.cpp: last error per thread and message texts.
#include "platform/win32/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

// Checks that the last error belongs to one thread, that errno values translate to Win32 codes,
// and that system messages come back in an allocated or a caller's buffer with the right length
// and error.
TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at 1 so that the 0 found later must have been read in the new thread.
    DWORD inOther = 1;
    std::thread([&] { inOther = GetLastError(); SetLastError(ERROR_DISK_FULL); }).join();
    EXPECT_EQ(inOther, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(LastError, ErrnoMapsToWin32Codes)
{
    struct Case {
        int err;
        DWORD code;
    };
    const Case cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_PATH_NOT_FOUND}, {EACCES, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_ALREADY_EXISTS}, {ENOSPC, ERROR_DISK_FULL},       {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {EXDEV, ERROR_NOT_SAME_DEVICE}, {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(vt::win32::Win32ErrorFromErrno(c.err), c.code);
    }
}

TEST(LastError, FormatMessageFromTheSystem)
{
    // The system's way: allocated buffer, inserts ignored, user default language, LocalFree.
    char* text = nullptr;
    DWORD n = FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                            nullptr, ERROR_FILE_NOT_FOUND, 0x0400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    // The length returned leaves out the terminator but counts the closing "\r\n". LocalFree
    // returns null when it succeeds.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "The system cannot find the file specified.\r\n");
    EXPECT_EQ(n, std::string(text).size());
    EXPECT_EQ(LocalFree(text), nullptr);

    // Eight bytes cannot hold the message, so the call writes no partial result to rely on: it
    // returns 0 and sets the error.
    char buf[8];
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buf, sizeof buf, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // For an unknown message number the pointer must stay null, leaving the caller nothing to
    // free.
    char* none = nullptr;
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 987654, 0,
                            reinterpret_cast<LPSTR>(&none), 0, nullptr),
              0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}
