// DxfKeep_test.cpp: a drawing another program made comes back whole through a save: every
// layout's entities, blocks of drawings without block records, old-style polylines with their
// vertices, mirrored and thick entities, arrays of inserts and the groups the database does not
// model, checked by an independent reader (ezdxf) handle by handle; and the database measures
// and moves entities of object coordinates in world coordinates.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string peer(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_keep.py") +
                                    "' " + args + " 2>&1");
}

// The lines of a that b lacks, one a line, leaving out those that name a handle of `skip`.
std::string linesMissing(const std::string& a, const std::string& b, const std::set<std::string>& skip = {})
{
    std::set<std::string> have;
    std::istringstream in(b);
    for (std::string l; std::getline(in, l);) have.insert(l);
    std::string out;
    std::istringstream from(a);
    for (std::string l; std::getline(from, l);) {
        std::istringstream words(l);
        std::string kind, handle;
        words >> kind >> handle;
        if (!have.count(l) && !skip.count(handle)) out += l + "\n";
    }
    return out;
}

std::string hex(AcDbObjectId id)
{
    char b[32];
    id.handle().getIntoAsciiBuffer(b, sizeof b);
    return b;
}

// Reads `in`, draws one line in model space, saves to `out`; answers the new line's handle.
std::string openChangeSave(const std::string& in, const std::string& out)
{
    AcDbDatabase db(false, true);
    if (db.readDwgFile(in.c_str()) != Acad::eOk) {
        ADD_FAILURE() << db.vtLastFileError();
        return "";
    }
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
    AcDbObjectId id;
    AcDbLine* line = new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(3, 4, 0));
    EXPECT_EQ(Acad::eOk, ms->appendAcDbEntity(id, line));
    line->close();
    ms->close();
    EXPECT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
    return hex(id);
}

template <class T>
T* openAt(AcDbDatabase& db, const std::string& handle)
{
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, AcDbHandle(handle.c_str())) != Acad::eOk) return nullptr;
    T* obj = nullptr;
    if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk) return nullptr;
    return obj;
}

// Each entity and object of the peer's listing as "E <handle> <type> <layout or block>" (its
// attributes left out), one a line.
std::string objectsOf(const std::string& dump)
{
    std::set<std::string> seen;
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::string kind, handle, type, where;
        words >> kind >> handle >> type >> where;
        if (kind == "E") {
            std::string rest;
            words >> rest;
            if (where == "block" || where == "Sheet") where += " " + rest; // names of two words
        } else {
            where.clear();
        }
        seen.insert(kind + " " + handle + " " + type + (where.empty() ? "" : " " + where));
    }
    std::string out;
    for (const std::string& s : seen) out += s + "\n";
    return out;
}

// The peer's listing without its objects ("O" lines).
std::string withoutObjects(const std::string& dump)
{
    std::istringstream lines(dump);
    std::string out;
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("O ", 0) != 0) out += l + "\n";
    return out;
}

// The handle of the first entity of a kind in model space in the peer's listing.
std::string firstHandleOf(const std::string& dump, const std::string& type)
{
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::string kind, handle, t, where;
        words >> kind >> handle >> t >> where;
        if (kind == "E" && t == type && where == "Model") return handle;
    }
    return "";
}

::testing::AssertionResult near(const AcGePoint3d& a, const AcGePoint3d& b)
{
    if (std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << "," << a.y << "," << a.z << ") is not (" << b.x << ","
                                         << b.y << "," << b.z << ")";
}

} // namespace

// Each drawing of the peer's, opened, changed (one line drawn) and saved: the peer's strict
// reader reads the saved file, and finds every entity and layout object of the original by its
// handle with every attribute as it was; nothing is new but the line.
TEST(DxfKeep, PeerDrawingsComeBackWholeThroughASave)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        const char* name;
        const char* what;
        bool everyAttribute; // false: only that every entity and object is there
    };
    const Case cases[] = {
        {"layouts", "every paper layout's frame, title block with attributes, note, viewport and page setup", true},
        {"r12", "an R12 drawing's blocks (no block records) and the references to them", true},
        {"polylines", "old-style polylines (2D with bulges, 3D, polyface) with vertices and SEQEND", true},
        {"mirrored", "extrusion, thickness and a MINSERT's rows and columns", true},
        {"groups", "groups the database does not model: text alignment, line weight, true colour, "
                   "transparency, MTEXT background, multi-line attributes, leader flags", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.what);
        vt::testing::TempDir dir;
        const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg");
        const std::string made = peer(std::string("make ") + c.name + " '" + in + "'");
        ASSERT_TRUE(made.empty()) << made;
        std::string before = peer("dump '" + in + "'");
        ASSERT_EQ(std::string::npos, before.find("REFUSED")) << before;
        const std::string line = openChangeSave(in, out);
        std::string after = peer("dump '" + out + "'");
        // A drawing of R12 has no layout objects (the peer makes some up, with handles of its
        // own, when it reads one): those of the saved drawing are new.
        if (std::string(c.name) == "r12") before = withoutObjects(before), after = withoutObjects(after);
        if (after.find("REFUSED") != std::string::npos) {
            ADD_FAILURE() << "the peer refuses the saved file: " << after;
            continue;
        }
        EXPECT_EQ("", linesMissing(objectsOf(before), objectsOf(after))) << "lost by the save";
        EXPECT_EQ("", linesMissing(objectsOf(after), objectsOf(before), {line})) << "added by the save";
        if (c.everyAttribute) {
            EXPECT_EQ("", linesMissing(before, after)) << "lost or changed by the save";
            EXPECT_EQ("", linesMissing(after, before, {line})) << "added or changed by the save";
        }
        EXPECT_NE(std::string::npos, after.find("E " + line + " LINE Model start=(1,2,0)"));
    }
}

// A circle mirrored in the y axis keeps its centre (8,2) in object coordinates, extrusion
// (0,0,-1): it stands at world (-8,2). Its extents, a move and its data are in world coordinates;
// the same for a text and a block reference mirrored so.
TEST(DxfKeep, EntitiesOfObjectCoordinatesAreMeasuredAndMovedInWorldCoordinates)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg");
    ASSERT_TRUE(peer("make mirrored '" + in + "'").empty());
    const std::string dump = peer("dump '" + in + "'");
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();

    AcDbCircle* circle = openAt<AcDbCircle>(db, firstHandleOf(dump, "CIRCLE"));
    ASSERT_NE(nullptr, circle);
    EXPECT_TRUE(near(AcGePoint3d(0, 0, -1), AcGePoint3d(circle->normal().x, circle->normal().y, circle->normal().z)));
    AcDbExtents e;
    ASSERT_EQ(Acad::eOk, circle->getGeomExtents(e));
    EXPECT_TRUE(near(e.minPoint(), AcGePoint3d(-9.5, 0.5, 0)));
    EXPECT_TRUE(near(e.maxPoint(), AcGePoint3d(-6.5, 3.5, 0)));
    ASSERT_EQ(Acad::eOk, circle->upgradeOpen());
    ASSERT_EQ(Acad::eOk, circle->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 1, 0))));
    ASSERT_EQ(Acad::eOk, circle->getGeomExtents(e));
    EXPECT_TRUE(near(e.minPoint(), AcGePoint3d(-8.5, 1.5, 0)));
    EXPECT_TRUE(near(e.maxPoint(), AcGePoint3d(-5.5, 4.5, 0)));
    circle->close();

    // The text's insertion point (8,2) in object coordinates is world (-8,2); it reads to the
    // left (rotated 30 degrees in its own plane), so its box lies left of it: its corners are
    // (8,2) (12.157,4.4) (7.5,2.866) (11.657,5.266) in object coordinates.
    AcDbText* text = openAt<AcDbText>(db, firstHandleOf(dump, "TEXT"));
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(Acad::eOk, text->getGeomExtents(e));
    EXPECT_NEAR(-7.5, e.maxPoint().x, 1e-9);
    EXPECT_NEAR(-8 - 4.8 * std::cos(M_PI / 6), e.minPoint().x, 1e-9);
    EXPECT_NEAR(2, e.minPoint().y, 1e-9);
    text->close();

    // The reference at (10,10) in object coordinates stands at world (-10,10); its block's circle
    // of radius 0.4 is measured by its box turned 20 degrees.
    AcDbBlockReference* ref = openAt<AcDbBlockReference>(db, firstHandleOf(dump, "INSERT"));
    ASSERT_NE(nullptr, ref);
    ASSERT_EQ(Acad::eOk, ref->getGeomExtents(e));
    const double reach = 0.4 * (std::cos(M_PI / 9) + std::sin(M_PI / 9));
    EXPECT_TRUE(near(e.minPoint(), AcGePoint3d(-10 - reach, 10 - reach, 0)));
    EXPECT_TRUE(near(e.maxPoint(), AcGePoint3d(-10 + reach, 10 + reach, 0)));
    ref->close();

    // The MINSERT at (20,20) of 4 columns 2.5 apart and 3 rows 1.5 apart covers them all.
    AcDbBlockReference* grid = nullptr;
    {
        std::istringstream in(dump);
        for (std::string l; std::getline(in, l) && !grid;)
            if (l.find(" INSERT Model column_count=4") != std::string::npos)
                grid = openAt<AcDbBlockReference>(db, l.substr(2, l.find(' ', 2) - 2));
    }
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(4, grid->vtColumns());
    EXPECT_EQ(3, grid->vtRows());
    ASSERT_EQ(Acad::eOk, grid->getGeomExtents(e));
    EXPECT_TRUE(near(e.minPoint(), AcGePoint3d(19.6, 19.6, 0)));
    EXPECT_TRUE(near(e.maxPoint(), AcGePoint3d(20.4 + 3 * 2.5, 20.4 + 2 * 1.5, 0)));
    grid->close();

    // The polyline at elevation 2 with vertices (1,1) (5,1) (5,4) lies at world z -2, x negated.
    AcDbPolyline* pl = openAt<AcDbPolyline>(db, firstHandleOf(dump, "LWPOLYLINE"));
    ASSERT_NE(nullptr, pl);
    ASSERT_EQ(Acad::eOk, pl->getGeomExtents(e));
    EXPECT_TRUE(near(e.minPoint(), AcGePoint3d(-5, 1, -2)));
    EXPECT_TRUE(near(e.maxPoint(), AcGePoint3d(-1, 4, -2)));
    pl->close();
}

// The kept groups are held packed: every group comes back as it went in, whatever its code,
// text (long, empty, holding a zero byte) or coordinates (zero, negative zero, huge), and
// forgetting a code leaves the others in their order.
TEST(DxfKeep, KeptGroupsComeBackBitForBit)
{
    auto group = [](int code, std::string text, int dim = 0, double x = 0, double y = 0, double z = 0) {
        vt::arx::DxfGroup g;
        g.code = code;
        g.text = std::move(text);
        g.dim = dim;
        g.pt[0] = x, g.pt[1] = y, g.pt[2] = z;
        return g;
    };
    const std::vector<vt::arx::DxfGroup> groups = {
        group(5, "2F"), group(330, "1F"), group(100, "AcDbEntity"), group(8, ""),
        group(1, std::string(300, 'x') + std::string(1, '\0') + "end"), group(1071, "-2147483648"),
        group(10, "", 3, 1.5, -0.0, 0), group(11, "", 2, 0, 1e308, 0), group(12, "", 3, 0, 0, -4.25),
        group(-3, "odd code"), group(1000, std::string(20000, 'q')), group(8, "again")};
    vt::arx::KeptGroups kept;
    EXPECT_TRUE(kept.empty());
    kept = groups;
    ASSERT_FALSE(kept.empty());
    const std::vector<vt::arx::DxfGroup> back = kept.groups();
    ASSERT_EQ(back.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].code, groups[i].code);
        EXPECT_EQ(back[i].text, groups[i].text);
        EXPECT_EQ(back[i].dim, groups[i].dim);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(back[i].pt[k], groups[i].pt[k]);
            EXPECT_EQ(std::signbit(back[i].pt[k]), std::signbit(groups[i].pt[k]));
        }
    }
    EXPECT_TRUE(kept.has(8));
    EXPECT_TRUE(kept.has(-3));
    EXPECT_FALSE(kept.has(7));
    kept.drop(8);
    EXPECT_FALSE(kept.has(8));
    std::vector<int> codes;
    for (const vt::arx::DxfGroup& g : kept.groups()) codes.push_back(g.code);
    EXPECT_EQ(codes, (std::vector<int>{5, 330, 100, 1, 1071, 10, 11, 12, -3, 1000}));
    for (int code : codes) kept.drop(code);
    EXPECT_TRUE(kept.empty());
}
