// CMemFile_test.cpp: a memory file reads, writes and moves like a file.
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <string>

// Takes one memory file through overwriting, growing, seeking, cutting and closing, each step
// starting from the position the last one left.
TEST(CMemFile, WriteSeekReadAndGrow)
{
    CMemFile f;
    ASSERT_TRUE(f.Write("hello world", 11));
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
    ASSERT_TRUE(f.Write("WORLD!", 6));
    EXPECT_EQ(f.GetContents(), "hello WORLD!");
    // Two past the length of 12 is 14; writing there fills bytes 12 and 13 with zeros.
    EXPECT_EQ(f.Seek(2, CFile::end), 14u);
    ASSERT_TRUE(f.Write("x", 1));
    EXPECT_EQ(f.GetContents(), std::string("hello WORLD!\0\0x", 15));
    // From a length of 15 this would land at -1.
    EXPECT_EQ(f.Seek(-16, CFile::end), static_cast<ULONGLONG>(-1));
    EXPECT_EQ(f.GetPosition(), 15u) << "a failed seek does not move";
    f.SeekToBegin();
    char buf[8];
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    // The position is 5, so two bytes remain.
    ASSERT_TRUE(f.SetLength(7));
    EXPECT_EQ(f.Read(buf, 8), 2u);
    EXPECT_EQ(f.Read(buf, 8), 0u);
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.Write("x", 1));
}
