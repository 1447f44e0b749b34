// CInternetException_test.cpp: error texts, cut to the caller's buffer.
#include "platform/inet/CInternetException.h"

#include <gtest/gtest.h>

namespace {

TEST(CInternetException, ErrorMessagesFitTheBuffer)
{
    char buf[64];
    UINT help = 7;
    CInternetException timeout(ERROR_INTERNET_TIMEOUT);
    EXPECT_TRUE(timeout.GetErrorMessage(buf, sizeof buf, &help));
    EXPECT_STREQ(buf, "The operation timed out");
    EXPECT_EQ(help, 0u);
    EXPECT_TRUE(timeout.GetErrorMessage(buf, 4));
    EXPECT_STREQ(buf, "The");

    EXPECT_TRUE(CInternetException(0x800C000E).GetErrorMessage(buf, sizeof buf));
    EXPECT_STREQ(buf, "A log-on is needed to reach the object");

    // A code without a text: the caller shows its own.
    EXPECT_FALSE(CInternetException(0).GetErrorMessage(buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(CInternetException(ERROR_INTERNET_TIMEOUT).GetErrorMessage(nullptr, 10));
}

} // namespace
