// EditLinks_test.cpp: COPY, MOVE, ERASE and OOPS on drawings whose objects name one another (an
// independent writer's: platform/arx/tests/ezdxf_links.py), each saved and read back by it: a
// copied multi-column text names its own columns, a hatch moved alone is associative no more
// and one moved with its boundary stays so, an erased line leaves its group until OOPS.
#include "platform/host/tests/HostFixture.h"

#include "platform/arx/EntityGeometry.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace {

std::string Links(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_links.py") + "' " +
                                    args + " 2>&1");
}

bool Has(const std::string& report, const std::string& line)
{
    std::istringstream in(report);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

// The lines of the report that begin with the prefix.
std::vector<std::string> Starting(const std::string& report, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(report);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::string HandleText(const AcDbObjectId& id)
{
    char buf[32];
    id.handle().getIntoAsciiBuffer(buf, sizeof buf);
    return buf;
}

class EditLinks : public HostFixture {
protected:
    // Opens a drawing of the kind the independent writer makes; false when it cannot.
    bool open(const std::string& kind)
    {
        path = tmp.file(kind + ".dwg");
        const std::string made = Links("make " + kind + " '" + path + "'");
        if (!made.empty()) {
            ADD_FAILURE() << made;
            return false;
        }
        const std::string said = run("OPEN " + path + "\n");
        if (said.find("Cannot") != std::string::npos) {
            ADD_FAILURE() << said;
            return false;
        }
        for (const AcDbObjectId& id : vt::host::CurrentSpaceEntities(acDocManager->curDocument()))
            handleOf.emplace(vt::arx::KindOf(AcDbEntity::cast(id.stub()->obj)), HandleText(id)); // the first of a kind
        return true;
    }
    // Saves the drawing and answers what the independent reader finds in it.
    std::string saved()
    {
        run("QSAVE\n");
        return Links("read '" + path + "'");
    }
    std::string path;
    std::map<std::string, std::string> handleOf; // by kind
};

// A multi-column text copied alone or with its columns (ALL selects them too): the save holds two
// texts of three columns each, the copy's columns its own, and nothing the reader must mend.
TEST_F(EditLinks, ACopiedMultiColumnTextNamesItsOwnColumns)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    for (const char* selection : {"main", "ALL"}) {
        SCOPED_TRACE(selection);
        run("CLOSE\n");
        ASSERT_TRUE(open("columns"));
        const std::string original = handleOf["MTEXT"];
        const std::string before = saved();
        const std::vector<std::string> was = Starting(before, "COLUMNS ");
        ASSERT_EQ(was.size(), 1u) << before;
        const std::string what = std::string(selection) == "ALL" ? "ALL" : "#" + original;
        const std::string said = run("COPY " + what + "  0,0 40,0\n");
        EXPECT_NE(said.find("3 copied"), std::string::npos) << said;
        const std::string report = saved();
        EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
        const std::vector<std::string> columns = Starting(report, "COLUMNS ");
        ASSERT_EQ(columns.size(), 2u) << report;
        EXPECT_EQ(columns[0], was[0]) << "the original keeps its columns";
        // The copy: another text, two columns of its own, and its 1005 links name them.
        std::istringstream in(columns[1].substr(8));
        std::string copy, its;
        in >> copy >> its;
        EXPECT_NE(copy, original);
        EXPECT_EQ(std::count(its.begin(), its.end(), ','), 1) << its;
        EXPECT_EQ(was[0].find(its.substr(0, its.find(','))), std::string::npos) << columns[1];
        EXPECT_TRUE(Has(report, "XLINK " + copy + " " + its)) << report;
        EXPECT_EQ(Starting(report, "ENTITY MTEXT ").size(), 2u) << "the columns stand in their texts: " << report;
    }
}

// MOVE of an associative hatch alone drops its association (its flag, its boundary links and the
// boundary's reactor); MOVE of the hatch with its boundary keeps it.
TEST_F(EditLinks, AHatchMovedAloneIsAssociativeNoMore)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        const char* selection; // "#hatch" or "ALL"
        bool associative;
    } cases[] = {{"#hatch", false}, {"ALL", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        run("CLOSE\n");
        ASSERT_TRUE(open("hatch"));
        const std::string h = handleOf["HATCH"], p = handleOf["LWPOLYLINE"];
        const std::string what = std::string(c.selection) == "ALL" ? "ALL" : "#" + h;
        run("MOVE " + what + "  0,0 5,5\n");
        const std::string report = saved();
        EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
        EXPECT_TRUE(Has(report, "HATCH " + h + (c.associative ? " 1 " + p : " 0 -"))) << report;
        EXPECT_EQ(Has(report, "REACTORS " + p + " " + h), c.associative) << report;
    }
}

// ERASE of a line of a group and of a hatch's boundary, then OOPS: the group holds the line
// again; the hatch stays without its association (OOPS does not make it associative again).
TEST_F(EditLinks, EraseAndOopsOfLinkedObjects)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_TRUE(open("group"));
    const std::string whole = Starting(saved(), "GROUP PAIR ").at(0);
    const std::string a = whole.substr(11, whole.find(',') - 11), b = whole.substr(whole.find(',') + 1);
    run("ERASE #" + a + " \n");
    std::string report = saved();
    EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
    EXPECT_TRUE(Has(report, "GROUP PAIR " + b)) << report;
    run("OOPS\n");
    report = saved();
    EXPECT_TRUE(Has(report, whole)) << report;

    run("CLOSE\n");
    ASSERT_TRUE(open("hatch"));
    const std::string h = handleOf["HATCH"], p = handleOf["LWPOLYLINE"];
    run("ERASE #" + p + " \n");
    report = saved();
    EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
    EXPECT_TRUE(Has(report, "HATCH " + h + " 0 -")) << report;
    run("OOPS\n");
    report = saved();
    EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
    EXPECT_TRUE(Has(report, "ENTITY LWPOLYLINE " + p)) << report;
    EXPECT_TRUE(Has(report, "HATCH " + h + " 0 -")) << report;
    EXPECT_FALSE(Has(report, "REACTORS " + p + " " + h)) << report;
}

} // namespace
