// KindCommands_test.cpp: MOVE and COPY of everything in drawings another program wrote (R12,
// R2000, R2018, every entity kind, plain and turned over): each object stands where an
// independent library (ezdxf, platform/arx/tests/ezdxf_geometry.py) moves it, a copy's original
// stays, and the command says how many it moved or copied and names what it could not.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/tests/HostFixture.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

namespace {

std::string Reference(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_geometry.py") +
                                    "' " + args + " 2>&1");
}

class KindCommands : public HostFixture {};

TEST_F(KindCommands, MoveAndCopyCarryEveryKindAndNameWhatTheyCannot)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string folder = tmp.file("drawings");
    const std::string made = Reference("make '" + folder + "'");
    std::string cases;
    for (const char* version : {"R12", "R2000", "R2018"})
        for (const char* command : {"MOVE", "COPY"}) {
            SCOPED_TRACE(std::string(version) + " " + command);
            const std::string original = folder + "/" + version + ".dwg";
            ASSERT_TRUE(std::filesystem::exists(original)) << made;
            const std::string how = command == std::string("MOVE") ? "move" : "copy";
            const std::string path = folder + "/" + version + "-move-" + how + ".dwg";
            std::filesystem::copy_file(original, path);
            std::string said = run("OPEN " + path + "\n");
            ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
            said = run(std::string(command) + " ALL\n\n0,0 3,-2\n");
            // Every kind but the bodies moves; those are named.
            const std::string verb = how == "move" ? " moved" : " copied";
            EXPECT_NE(said.find(verb + "\n"), std::string::npos) << said;
            if (version != std::string("R12")) {
                EXPECT_NE(said.find(" objects not" + verb + ": 1 3DSOLID (no body geometry), 1 BODY (no body geometry), "
                                    "1 REGION (no body geometry)\n"),
                          std::string::npos)
                    << said;
            } else {
                EXPECT_EQ(said.find(" not" + verb), std::string::npos) << said;
            }
            said = run("QSAVE\nCLOSE\n");
            ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
            cases += std::string(" ") + version + ":move:" + how;
        }
    const std::string report = Reference("check '" + folder + "'" + cases);
    EXPECT_NE(report.find(", 0 faults"), std::string::npos) << report;
}

} // namespace
