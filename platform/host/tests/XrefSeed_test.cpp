// XrefSeed_test.cpp: the handle seed of a drawing with an external reference, whose copies of
// the referenced drawing are made again at each open and never saved: saves do not raise it.
#include "platform/host/tests/HostFixture.h"

#include "testing/TempDir.h"

namespace {

class XrefSeed : public HostFixture {};

// $HANDSEED as the file says it.
std::string SeedInFile(const std::string& posixPath)
{
    const std::string text = vt::testing::ReadFileBytes(posixPath);
    const size_t at = text.find("$HANDSEED\r\n  5\r\n");
    if (at == std::string::npos) return "";
    const size_t from = at + 16;
    return text.substr(from, text.find('\r', from) - from);
}

// A drawing attaching one of three lines, saved, then opened and saved three times: the seed
// stays as the first save wrote it; a line drawn then raises it, and its handle is below it.
TEST_F(XrefSeed, SavesOfADrawingWithAnExternalReferenceKeepItsSeed)
{
    const std::string ref = tmp.file("ref.dwg"), plan = tmp.file("plan.dwg");
    run("LINE 0,0 1,0 \nLINE 0,0 2,0 \nLINE 0,0 3,0 \nSAVEAS " + ref + "\nCLOSE\nNEW\n");
    run("XATTACH\n" + ref + "\n0,0\nSAVEAS " + plan + "\nCLOSE\n");
    const std::string first = SeedInFile(plan);
    ASSERT_NE(first, "");
    for (int save = 0; save < 3; ++save) {
        run("OPEN " + plan + "\nQSAVE\nCLOSE\n");
        EXPECT_EQ(SeedInFile(plan), first) << "save " << save;
    }
    run("OPEN " + plan + "\nLINE 0,0 5,0 \nQSAVE\n");
    const std::vector<AcDbObjectId> ids = vt::host::CurrentSpaceEntities(acDocManager->curDocument());
    ASSERT_FALSE(ids.empty());
    const uint64_t seed = AcDbHandle(SeedInFile(plan).c_str()).value();
    EXPECT_GT(seed, AcDbHandle(first.c_str()).value());
    for (const AcDbObjectId& id : ids) EXPECT_LT(id.handle().value(), seed);
    run("CLOSE\n");
}

} // namespace
