// ForeignDrawings_test.cpp: drawings another program wrote, in every DXF version from R12 on,
// opened in the host, a line drawn and saved: an independent reader finds every object of the
// original in the saved file, unchanged, and reads the file strictly (the differences the
// system is known to make are listed in platform/arx/tests/ezdxf_known_differences.txt).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/tests/HostFixture.h"
#include "testing/ForeignDrawings.h"

namespace {

class ForeignDrawings : public HostFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(ForeignDrawings, OpenedChangedAndSavedKeepsEveryObject)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string version = GetParam();
    std::filesystem::create_directory(tmp.file("original"));
    std::string why;
    const std::string original = vt::testing::MakeForeignDrawing(tmp.file("original"), version, why);
    ASSERT_FALSE(original.empty()) << why;
    const std::string path = tmp.file(version + ".dwg");
    std::filesystem::copy_file(original, path);

    std::string said = run("OPEN " + path + "\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    said = run("LINE 1,1 5,5 \nQSAVE\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;

    const vt::testing::Comparison c =
        vt::testing::CompareForeignDrawing(original, path, "host/" + version, {"LINE@layout:Model=1"});
    EXPECT_TRUE(c.passed) << c.output;
}

INSTANTIATE_TEST_SUITE_P(Versions, ForeignDrawings, ::testing::ValuesIn(vt::testing::ForeignVersions()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
