// SysWeb_test.cpp: response streams read to their end.
#include "foundation/SysWeb.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/CMemFile.h"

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
