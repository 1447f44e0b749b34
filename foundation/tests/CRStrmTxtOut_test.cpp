// CRStrmTxtOut_test.cpp: the file writer's exact bytes (indent, labels, CR LF), its checks,
// write failures reported on a full device, and a round trip through the file reader.
#include "foundation/CRStrmTxtOut.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "foundation/CRStrmTxtIn.h"
#include "testing/TempDir.h"

namespace {

TEST(CRStrmTxtOut, WritesTheIndentedFileLayout)
{
    vt::testing::TempDir dir;
    const std::string path = dir.file("out.qrvexp");
    CRStrmTxtOut out;
    ASSERT_EQ(out.Open(path.c_str()), 1);
    // The quotes and the line feed are written as escapes, which keeps the item on one line of the
    // file.
    out.WriteString("Name", "Door \"1\"\n");
    out.BeginObject("Item");
    out.WriteString("Abbrv", "A");
    // A label starts in the first column even inside an object, while the items around it keep
    // their indent.
    out.WriteLabel("Pos");
    out.WriteInt("W", 3);
    out.BeginObject("Sub", "T");
    out.WriteDouble("D", -0.5, 2);
    out.WriteIdent("K", "Door");
    out.EndObject();
    // Any value but 0 should come out as 1, hence the 7.
    out.WriteBool("B", 7);
    out.EndObject();
    out.WriteRaw("R", "a b");
    // Close and CloseFile report separately: the first also fails for text with unbalanced
    // objects, the second tells whether the bytes reached the file.
    EXPECT_EQ(out.Close(), 1);
    EXPECT_EQ(out.CloseFile(), 1);
    EXPECT_EQ(vt::testing::ReadFileBytes(path),
              "Name(\"Door \\\"1\\\"\\n\")\r\n"
              "Item {\r\n"
              " Abbrv(\"A\")\r\n"
              "Pos:\r\n"
              " W(3)\r\n"
              " Sub.T {\r\n"
              "  D(-0.50)\r\n"
              "  K(Door)\r\n"
              " }\r\n"
              " B(1)\r\n"
              "}\r\n"
              "R(a b)\r\n");
}

TEST(CRStrmTxtOut, ChecksObjectsAndOpenFile)
{
    vt::testing::TempDir dir;
    const std::string path = dir.file("open.txt");
    CRStrmTxtOut out;
    ASSERT_EQ(out.Open(path.c_str()), 1);
    out.BeginObject("A");
    out.EndObject();
    out.EndObject(); // nothing open: recorded, nothing written, indent intact
    out.BeginObject("B");
    out.WriteInt("N", 1);
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(out.CloseFile(), 1); // every byte reached the file
    // Only the extra EndObject is recorded. B left open adds no error, and no brace is written for
    // it.
    ASSERT_EQ(out.GetErrorCount(), 1);
    EXPECT_EQ(out.GetErrorCode(0), 12);
    EXPECT_EQ(vt::testing::ReadFileBytes(path), "A {\r\n}\r\nB {\r\n N(1)\r\n");

    CRStrmTxtOut notOpen;
    EXPECT_EQ(notOpen.Open(dir.file("no/such/folder/x.txt").c_str()), 0);
    EXPECT_EQ(notOpen.GetErrorCount(), 0);
    notOpen.WriteInt("N", 1);
    // The second write to a file that is not open adds no further error, so the count stays 1.
    notOpen.WriteInt("M", 2);
    ASSERT_EQ(notOpen.GetErrorCount(), 1);
    EXPECT_EQ(notOpen.GetErrorCode(0), 11);
    EXPECT_STREQ(notOpen.GetErrorMessage(0), "file is not opened");
    EXPECT_EQ(notOpen.Close(), 0);
    EXPECT_EQ(notOpen.CloseFile(), 0);

    { // the destructor closes what the owner left open
        // The block ends the writer's life before the file is read back, so the text can only have
        // arrived through the destructor.
        CRStrmTxtOut scoped;
        ASSERT_EQ(scoped.Open(dir.file("left.txt").c_str()), 1);
        scoped.WriteInt("N", 1);
    }
    EXPECT_EQ(vt::testing::ReadFileBytes(dir.file("left.txt")), "N(1)\r\n");
}

TEST(CRStrmTxtOut, ReportsWriteFailures)
{
    struct Case {
        const char* name;
        // Each item is 39 bytes with its CR LF, so 3 items make 117 bytes, few enough to wait for
        // Close, and 20000 make 780000, which have to be written out on the way.
        int items;
    } cases[] = {
        {"small text failing at Close", 3},
        {"large text failing while writing", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRStrmTxtOut out;
        // This Linux device opens normally and refuses every write as if the disk were full.
        ASSERT_EQ(out.Open("/dev/full"), 1);
        for (int i = 0; i < c.items; ++i)
            out.WriteString("Name", "a value that fills the device");
        EXPECT_EQ(out.Close(), 0);
        EXPECT_EQ(out.CloseFile(), 0);
        // However many writes fail, the failure is recorded once.
        ASSERT_EQ(out.GetErrorCount(), 1);
        EXPECT_EQ(out.GetErrorCode(0), 14);
        EXPECT_STREQ(out.GetErrorMessage(0), "file write failed");
    }
}

TEST(CRStrmTxtOut, RandomValuesRoundTripThroughAFile)
{
    vt::testing::TempDir dir;
    const std::string path = dir.file("round.qrvexp");
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 rng(1213);
    // Zero is left out because WriteString gets a C string, which would end at that byte.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> len(0, 300);
    std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
    // Counts millionths, so each double has at most six decimals: 1234567 becomes 1.234567. Six
    // written decimals then name the value fully, and reading must give back the identical double.
    std::uniform_int_distribution<int> micro(-2000000000, 2000000000);
    struct Record {
        std::string s;
        int32_t i;
        double d;
    };
    std::vector<Record> records(300);
    CRStrmTxtOut out;
    ASSERT_EQ(out.Open(path.c_str()), 1);
    for (Record& r : records) {
        for (int n = len(rng); n > 0; --n)
            r.s += static_cast<char>(byte(rng));
        r.i = anyInt(rng);
        r.d = micro(rng) / 1000000.0;
        out.BeginObject("Rec");
        out.WriteString("S", r.s.c_str());
        out.WriteInt("I", r.i);
        out.WriteDouble("D", r.d, 6);
        out.EndObject();
    }
    // Both closes must come before the reader opens the path, or text still held by the writer
    // would be missing.
    ASSERT_EQ(out.Close(), 1);
    ASSERT_EQ(out.CloseFile(), 1);

    CRStrmTxtIn in;
    ASSERT_EQ(in.Open(path.c_str()), 1);
    for (size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(in.NextItem(), 1);
        ASSERT_TRUE(in.IsObject());
        ASSERT_EQ(in.NextItem(), 1);
        EXPECT_EQ(in.GetString().str(), records[k].s);
        ASSERT_EQ(in.NextItem(), 1);
        EXPECT_EQ(in.GetInt(), records[k].i);
        ASSERT_EQ(in.NextItem(), 1);
        // Compared exactly, without a tolerance, which holds only because the values were made
        // from whole millionths.
        EXPECT_EQ(in.GetDouble(), records[k].d);
        // This call takes the end of the object; without it the next round would start inside the
        // old Rec.
        EXPECT_EQ(in.NextItem(), 0);
    }
    EXPECT_EQ(in.NextItem(), 0);
    // NextItem returns 0 for an error as well as for an end, so the error count has to confirm
    // that the file was read to its end.
    EXPECT_EQ(in.GetErrorCount(), 0);
}

} // namespace
