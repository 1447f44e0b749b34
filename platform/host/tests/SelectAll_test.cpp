// SelectAll_test.cpp: ALL selects what CAD programs' ALL selects in the current space: never a
// layout's own viewport (id 1, the sheet the layout shows), nor what stands on a frozen or a
// locked layer, and it says what it left out. MOVE ALL and COPY ALL of a drawing saved with a
// layout current (a real drawing, copied to a scratch folder) and of a drawing with frozen and
// locked layers, checked by an independent reader (ezdxf, ezdxf_select_all.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/tests/HostFixture.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

namespace {

std::string Reference(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/host/tests/ezdxf_select_all.py") +
                                    "' " + args + " 2>&1");
}

class SelectAll : public HostFixture {};

TEST_F(SelectAll, LeavesOutTheLayoutsViewportAndFrozenAndLockedLayers)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        const char* id;
        std::string original;
        std::string found; // what ALL says
    } cases[] = {
        // Layout1 current: its overall viewport and the detail viewport beside it.
        {"a layout of a real drawing", vt::testing::SourceFile("../shared/drawings/real/acad_2004_material.dxf"),
         "1 found\nLeft out: 1 layout viewport\n"},
        {"frozen and locked layers", "", "1 found\nLeft out: 1 on a frozen layer, 1 on a locked layer\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string original = tmp.file(std::string(c.id).substr(0, 1) + ".dwg");
        if (c.original.empty()) {
            const std::string made = Reference("make '" + original + "'");
            ASSERT_TRUE(std::filesystem::exists(original)) << made;
        } else {
            ASSERT_TRUE(std::filesystem::copy_file(c.original, original));
        }
        std::string paths;
        for (const char* command : {"MOVE", "COPY"}) {
            const std::string path = tmp.file(std::string(c.id).substr(0, 1) + "-" + command + ".dwg");
            std::filesystem::copy_file(original, path);
            std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
            std::string said = run("OPEN " + path + "\n");
            ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
            said = run(std::string(command) + " ALL\n\n0,0 3,-2\n");
            EXPECT_NE(said.find(c.found), std::string::npos) << said;
            said = run("QSAVE\nCLOSE\n");
            ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
            paths += " '" + path + "'";
        }
        const std::string report = Reference("check '" + original + "'" + paths + " 3 -2");
        EXPECT_NE(("\n" + report).find("\n0 faults"), std::string::npos) << report;
    }
}

} // namespace
