// CReadStream_test.cpp: one reader loop serves a disk file in either mode and a memory file.
#include "platform/mfc/CReadStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CStdioFile.h"
#include "testing/TempDir.h"

namespace {

// Reads a stream to its end in small pieces, as the stream readers of the system do.
std::string ReadAll(CReadStream& s)
{
    std::string all;
    char buf[7];
    while (UINT n = s.Read(buf, sizeof buf))
        all.append(buf, n);
    return all;
}

} // namespace

TEST(CReadStream, EveryFileKindReadsToItsEnd)
{
    vt::testing::TempDir dir;
    const std::string bytes = "first\r\nsecond\r\nlast";
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("s.txt"), bytes));
    const BYTE* raw = reinterpret_cast<const BYTE*>(bytes.data());

    struct Case {
        const char* id;
        std::unique_ptr<CFile> file;
        std::string want;
    };
    Case cases[] = {
        {"plain file", std::make_unique<CFile>(dir.file("s.txt").c_str(), CFile::modeRead), bytes},
        {"binary stdio file", std::make_unique<CStdioFile>(dir.file("s.txt").c_str(), CFile::modeRead | CFile::typeBinary),
         bytes},
        {"text stdio file", std::make_unique<CStdioFile>(dir.file("s.txt").c_str(), CFile::modeRead | CFile::typeText),
         "first\nsecond\nlast"},
        {"memory file", std::make_unique<CMemFile>(raw, static_cast<UINT>(bytes.size())), bytes},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(c.file->IsOpen());
        CReadStream& stream = *c.file;
        EXPECT_EQ(stream.GetLength(), bytes.size());
        EXPECT_EQ(ReadAll(stream), c.want);
        char b;
        EXPECT_EQ(stream.Read(&b, 1), 0u);
    }
}
