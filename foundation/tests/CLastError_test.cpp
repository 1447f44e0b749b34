// CLastError_test.cpp: the last error code and its system text are captured.
#include "foundation/CLastError.h"

#include <gtest/gtest.h>

#include "platform/win32/error.h"

namespace {

// Checks that a code with a system message yields that message plus CR LF.
TEST(CLastError, CapturesCodeAndSystemText)
{
    struct Case {
        DWORD code;
        bool hasText;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, true},
        {ERROR_ACCESS_DENIED, true},
        {0x7FFF1234, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetLastError(c.code);
        // Built straight after SetLastError, since a system call in between could replace the
        // thread's last error code.
        CLastError last;
        EXPECT_EQ(last.code, c.code);
        if (c.hasText) {
            EXPECT_EQ(last.text.str(), std::string(vt::win32::SystemMessageText(c.code)) + "\r\n");
        } else {
            // Without a message not even the line end is added.
            EXPECT_TRUE(last.text.IsEmpty());
        }
    }
}

} // namespace
