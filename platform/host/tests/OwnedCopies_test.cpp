// OwnedCopies_test.cpp: a copy owns copies of what its original owns. COPY of images (each owns
// its definition's reactor) and of texts with fields (an extension dictionary, its fields and
// their child fields), in a small drawing and in the real drawings that hold them (copied to a
// scratch folder first), saved; then ERASE of the originals, saved. An independent reader (ezdxf,
// ezdxf_owned.py) checks each save: no object has two owners, a copy owns nothing of its
// original's, an image definition lists its images' reactors, and the copies name nothing the
// erasure took away.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/tests/HostFixture.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

namespace {

namespace fs = std::filesystem;

std::string Reference(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/host/tests/ezdxf_owned.py") +
                                    "' " + args + " 2>&1");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

class OwnedCopies : public HostFixture {};

TEST_F(OwnedCopies, ACopyOwnsItsOwnCopiesOfWhatItsOriginalOwns)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        const char* name;
        const char* real;         // the real drawing's file, or null for the small drawing
        size_t copiesThatOwn;     // copies the COPY makes that own objects
    } cases[] = {
        // One of two images of one definition copied: the definition lists three reactors.
        {"two-images", nullptr, 1},
        {"acad_r14_leader", "acad_r14_leader.dxf", 6},
        {"ezdxf_graz_geo", "ezdxf_graz_geo.dxf", 8},
        // Two of its images name reactors that name no owner (0): the copies' own name theirs.
        {"ezdxf_images", "ezdxf_images.dxf", 59},
        {"netdxf_sample", "netdxf_sample.dxf", 4},
        // Attribute definitions and attributes with fields (child fields under them).
        {"acad_2000_ts1", "acad_2000_ts1.dxf", 5},
        {"acad_2018_ts1", "acad_2018_ts1.dxf", 5},
        {"ezdxf_uncommon", "ezdxf_uncommon.dxf", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = tmp.file(std::string(c.name) + ".dwg");
        std::string selection = "ALL\n";
        if (c.real) {
            ASSERT_TRUE(fs::copy_file(vt::testing::SourceFile(std::string("../shared/drawings/real/") + c.real), original));
        } else {
            const std::string made = Reference("make '" + original + "'");
            ASSERT_TRUE(fs::exists(original)) << made;
            selection = "#" + Lines(made).at(0) + "\n";
        }
        const std::string path = tmp.file(std::string(c.name) + "-work.dwg");
        const std::string copied = tmp.file(std::string(c.name) + "-copied.dwg");
        const std::string erased = tmp.file(std::string(c.name) + "-erased.dwg");
        fs::copy_file(original, path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        std::string said = run("OPEN " + path + "\n");
        ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
        said = run("COPY " + selection + "\n0,0 3,-2\n");
        EXPECT_NE(said.find(" copied\n"), std::string::npos) << said;
        said = run("QSAVE\n");
        ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
        fs::copy_file(path, copied);
        // The originals that own objects are erased: the copies must not need them.
        std::string owners;
        for (const std::string& h : Lines(Reference("owners '" + original + "'")))
            if (c.real || selection == "#" + h + "\n") owners += "#" + h + "\n";
        ASSERT_FALSE(owners.empty());
        said = run("ERASE\n" + owners + "\n");
        said += run("QSAVE\nCLOSE\n");
        ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
        fs::copy_file(path, erased);
        const std::string checked = Reference("check '" + original + "' '" + copied + "' '" + erased + "'");
        EXPECT_NE(("\n" + checked).find("\n0 faults"), std::string::npos) << checked;
        EXPECT_NE(checked.find("COPIES THAT OWN " + std::to_string(c.copiesThatOwn) + "\n"), std::string::npos) << checked;
    }
}

} // namespace
