// RealDrawings_test.cpp: the drawings other programs wrote (shared/drawings/real beside the
// project, each copied to a scratch folder first) opened in the host, saved with no change and
// saved again, moved, copied and erased whole (MOVE ALL, COPY ALL, ERASE ALL), and every
// model-space entity moved, turned, scaled and mirrored through the entity's transform; an
// independent reader (ezdxf, platform/arx/tests/ezdxf_real.py, one process for a batch of
// drawings) checks every result.
// The differences known today are listed, each with its reason, in
// platform/arx/tests/ezdxf_real_allowed.txt; one it does not list fails, and so does a listed
// one that no longer happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/EntityGeometry.h"
#include "platform/arx/tests/ReferenceTransforms.h"
#include "platform/host/tests/HostFixture.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

namespace {

namespace fs = std::filesystem;

// The drawings are checked in this many batches, each a test of its own (CTest runs them side
// by side), balanced by size (see InBatch).
constexpr size_t kBatches = 12;

std::string Folder()
{
    return vt::testing::SourceFile("../shared/drawings/real");
}

// The drawings the folder's README lists (its table's first column), largest first.
std::vector<std::string> Listed()
{
    std::vector<std::pair<uintmax_t, std::string>> sized;
    std::ifstream in(Folder() + "/README.md");
    static const std::regex row(R"(^\| ([A-Za-z0-9_]+\.dxf) \|)");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, row)) {
            std::error_code ec;
            const uintmax_t size = fs::file_size(Folder() + "/" + m[1].str(), ec);
            sized.emplace_back(ec ? 0 : size, m[1].str());
        }
    std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    std::vector<std::string> out;
    for (const auto& s : sized) out.push_back(s.second);
    return out;
}

// The drawings of one batch: each drawing, largest first, goes to the batch of the fewest bytes
// so far (the first such), so that no batch waits long for others.
std::vector<std::string> InBatch(size_t batch)
{
    std::vector<uintmax_t> bytes(kBatches, 0);
    std::vector<std::string> out;
    for (const std::string& file : Listed()) {
        const size_t to = static_cast<size_t>(std::min_element(bytes.begin(), bytes.end()) - bytes.begin());
        std::error_code ec;
        const uintmax_t size = fs::file_size(Folder() + "/" + file, ec);
        bytes[to] += ec ? 0 : std::max<uintmax_t>(size, 1);
        if (to == batch) out.push_back(file);
    }
    return out;
}

class RealDrawings : public HostFixture, public ::testing::WithParamInterface<size_t> {
protected:
    // A copy of the original (as <stem>.dwg in the scratch folder) that the host may write.
    void copyOriginal(const std::string& name, const std::string& stem)
    {
        fs::copy_file(tmp.file(name + ".dwg"), tmp.file(stem + ".dwg"));
        fs::permissions(tmp.file(stem + ".dwg"), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }

    // Opens <stem>.dwg of the scratch folder: "" or what the host said refusing it.
    std::string open(const std::string& stem)
    {
        const std::string said = run("OPEN " + tmp.file(stem + ".dwg") + "\n");
        return said.find("Cannot") != std::string::npos ? said : "";
    }

    // Runs the command on the open drawing and saves it (a copy of that save as
    // <copyOfFirstSave>.dwg, and saved again, when named), then closes it: "" or what the
    // host said of a failure. What the command said is kept as <stem>.said for the report.
    std::string commandAndSave(const std::string& stem, const std::string& command, const std::string& copyOfFirstSave = "")
    {
        std::string said = run(command);
        std::ofstream(tmp.file(stem + ".said")) << said;
        said += run("QSAVE\n");
        if (!copyOfFirstSave.empty()) {
            fs::copy_file(tmp.file(stem + ".dwg"), tmp.file(copyOfFirstSave + ".dwg"));
            said += run("QSAVE\n");
        }
        said += run("CLOSE\n");
        return said.find("Cannot") != std::string::npos ? said : "";
    }

    // Every model-space entity of the drawing transformed through transformBy and saved as
    // <name>-<transform>-api.dwg, with the status and extents of each in <...>.txt.
    void transformAll(const std::string& name, const vt::arx::testing::ReferenceTransform& t)
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(tmp.file(name + ".dwg").c_str())) << db.vtLastFileError();
        const std::string stem = tmp.file(name + "-" + t.name + "-api");
        std::ofstream out(stem + ".txt");
        out.precision(17);
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
        const std::vector<AcDbObjectId> ids = ms->vtEntities();
        ms->close();
        for (const AcDbObjectId& id : ids) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
            const Acad::ErrorStatus es = e->transformBy(t.m);
            out << vt::arx::testing::HandleOf(e) << " " << vt::arx::KindOf(e) << " " << acadErrorStatusText(es);
            vt::arx::testing::WriteExtents(out, e);
            out << "\n";
            e->close();
        }
        ASSERT_EQ(Acad::eOk, db.saveAs((stem + ".dwg").c_str())) << db.vtLastFileError();
    }

    // Takes one drawing through the host; a refusal is written to <name>.refused.
    void take(const std::string& file)
    {
        const std::string name = file.substr(0, file.size() - 4);
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::copy_file(Folder() + "/" + file, tmp.file(name + ".dwg")));
        copyOriginal(name, name + "-save2");
        const std::string refused = open(name + "-save2");
        if (!refused.empty()) {
            std::ofstream(tmp.file(name + ".refused")) << refused;
            return;
        }
        EXPECT_EQ("", commandAndSave(name + "-save2", "", name + "-save1"));
        for (const char* command : {"MOVE", "COPY"}) {
            const std::string stem = name + "-move-" + (command == std::string("MOVE") ? "move" : "copy");
            copyOriginal(name, stem);
            ASSERT_EQ("", open(stem));
            // ALL is what the current space holds: model space, which the reference compares (a
            // drawing saved in a paper layout is turned to model space, as TILEMODE 1 does).
            acDocManager->curDocument()->database()->setTilemode(true);
            EXPECT_EQ("", commandAndSave(stem, std::string(command) + " ALL\n\n0,0 3,-2\n"));
        }
        // ERASE ALL: what named the erased entities (draw order, block references, reactors)
        // names them no more.
        copyOriginal(name, name + "-erase");
        ASSERT_EQ("", open(name + "-erase"));
        acDocManager->curDocument()->database()->setTilemode(true);
        EXPECT_EQ("", commandAndSave(name + "-erase", "ERASE ALL\n\n"));
        for (const vt::arx::testing::ReferenceTransform& t : vt::arx::testing::kReferenceTransforms) transformAll(name, t);
    }
};

} // namespace

// The folder is part of the project's test data: without it (or a drawing its README lists)
// the test fails rather than passing on nothing.
TEST(RealDrawingsFolder, HoldsEveryListedDrawing)
{
    ASSERT_TRUE(fs::is_directory(Folder())) << Folder() << " is missing";
    const std::vector<std::string> listed = Listed();
    EXPECT_EQ(71u, listed.size());
    for (const std::string& file : listed) EXPECT_TRUE(fs::is_regular_file(Folder() + "/" + file)) << file;
}

TEST_P(RealDrawings, OpenSaveMoveCopyAndTransformAsTheReferenceDoes)
{
    ASSERT_TRUE(fs::is_directory(Folder())) << Folder() << " is missing";
    ASSERT_TRUE(vt::testing::HaveEzdxf()) << "python3-ezdxf is not installed";
    const std::vector<std::string> batch = InBatch(GetParam());
    ASSERT_FALSE(batch.empty());
    std::string names;
    for (const std::string& file : batch) {
        take(file);
        names += " '" + file.substr(0, file.size() - 4) + "'";
    }
    const std::string report = vt::testing::ShellOutput(
        "/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_real.py") + "' '" + tmp.path() + "' '" +
        vt::testing::SourceFile("platform/arx/tests/ezdxf_real_allowed.txt") + "'" + names + " 2>&1");
    // VT_REAL_DRAWINGS_KEEP names a folder to keep what the host made in, for a closer look.
    if (const char* keep = std::getenv("VT_REAL_DRAWINGS_KEEP"))
        fs::copy(tmp.path(), std::string(keep) + "/" + std::to_string(GetParam()), fs::copy_options::recursive);
    const bool passed = report.find("\nNEW 0 FIXED 0\n") != std::string::npos;
    EXPECT_TRUE(passed) << report;
    if (passed) std::cout << report; // the report of each drawing
}

INSTANTIATE_TEST_SUITE_P(Batches, RealDrawings, ::testing::Range<size_t>(0, kBatches));
