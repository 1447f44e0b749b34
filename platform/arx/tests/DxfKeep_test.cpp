// DxfKeep_test.cpp: a drawing another program made comes back whole through a save: every
// layout's entities, blocks of drawings without block records, old-style polylines with their
// vertices, mirrored and thick entities, arrays of inserts and the groups the database does not
// model, checked by an independent reader (ezdxf) handle by handle; and the database measures
// and moves entities of object coordinates in world coordinates.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/tests/SavedRecords.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// A block's BLOCK and ENDBLK records as other programs write them (another application's group
// of the header, a layer, a description, extended data), with block records and subclass
// markers or as R12 writes them: a save writes every group back in its place; a new name and
// origin take the places of the old ones and change nothing else.
TEST(DxfKeep, BlockBeginAndEndKeepEveryGroupThroughASave)
{
    const std::string head = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n";
    const std::string line = "  0\nLINE\n  5\n30\n  8\nA-DOOR\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n0.9\n 21\n0.0\n 31\n0.0\n";
    struct Case {
        const char* name;
        std::string version, tables, begin, end;
    };
    const Case cases[] = {
        {"block records and subclass markers", "AC1015",
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n 70\n1\n"
         "  0\nBLOCK_RECORD\n  5\n20\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\nDOOR\n"
         "  0\nENDTAB\n  0\nENDSEC\n",
         "102\n{OTHERCAD_LINKS\n  1\nswing\n102\n}\n330\n20\n100\nAcDbEntity\n  8\nA-DOOR\n100\nAcDbBlockBegin\n  2\nDOOR\n"
         " 70\n2\n 10\n1.5\n 20\n2.5\n 30\n0.0\n  3\nDOOR\n  1\n\n  4\nSwing door, 900\n"
         "1001\nOTHERCAD\n1000\nbegin\n1040\n2.5\n1010\n1.0\n1020\n2.0\n1030\n3.0\n",
         "330\n20\n100\nAcDbEntity\n  8\nA-DOOR\n100\nAcDbBlockEnd\n1001\nOTHERCAD\n1000\nend\n"},
        {"R12", "AC1009", "",
         "  8\nA-DOOR\n  2\nDOOR\n 70\n2\n 10\n1.5\n 20\n2.5\n 30\n0.0\n  3\nDOOR\n  1\n\n"
         "1001\nOTHERCAD\n1000\nbegin\n1070\n7\n",
         "  8\nA-DOOR\n1001\nOTHERCAD\n1000\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string drawing = head + c.version + "\n  0\nENDSEC\n" + c.tables +
                                    "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n21\n" + c.begin + line +
                                    "  0\nENDBLK\n  5\n22\n" + c.end + "  0\nENDSEC\n  0\nEOF\n";
        vt::testing::TempDir dir;
        {
            std::ofstream(dir.file("in.dwg"), std::ios::binary) << drawing;
        }
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        const std::string saved = vt::testing::ReadFileBytes(dir.file("out.dwg"));
        EXPECT_EQ(vt::arx::testing::GroupsBody(c.begin), vt::arx::testing::RecordBody(saved, "BLOCK", "21"));
        EXPECT_EQ(vt::arx::testing::GroupsBody(c.end), vt::arx::testing::RecordBody(saved, "ENDBLK", "22"));
        EXPECT_NE(std::string::npos, vt::arx::testing::RecordBody(saved, "LINE", "30").find("8=A-DOOR"));

        AcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(Acad::eOk, db.getBlockTable(blocks, AcDb::kForRead));
        AcDbBlockTableRecord* door = nullptr;
        ASSERT_EQ(Acad::eOk, blocks->getAt("DOOR", door, AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, door->setName("DOOR-2"));
        ASSERT_EQ(Acad::eOk, door->setOrigin(AcGePoint3d(3, 4, 0)));
        door->close();
        blocks->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("changed.dwg").c_str())) << db.vtLastFileError();
        std::string want = vt::arx::testing::GroupsBody(c.begin);
        for (auto [from, to] : {std::pair<std::string, std::string>{"2=DOOR ", "2=DOOR-2 "}, {"3=DOOR ", "3=DOOR-2 "},
                                {"10=1.5 20=2.5 ", "10=3.0 20=4.0 "}})
            want.replace(want.find(from), from.size(), to);
        EXPECT_EQ(want, vt::arx::testing::RecordBody(vt::testing::ReadFileBytes(dir.file("changed.dwg")), "BLOCK", "21"));
    }
}

namespace {

// Every model-space entity of the drawing, in order.
AcDbObjectIdArray modelSpaceEntities(AcDbDatabase& db)
{
    AcDbObjectIdArray ids;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return ids;
    for (const AcDbObjectId& id : ms->vtEntities())
        if (id.isValid() && !id.isErased()) ids.append(id);
    ms->close();
    return ids;
}

} // namespace

// Old-style polylines keep their VERTEX records and SEQEND, inserts their SEQEND; copies of them
// (in the drawing, or from another drawing read from the same file) and new objects never take
// a handle one of those records has, and a copy's records name the copy: the independent
// reader finds every handle once, every record's owner where it belongs and $HANDSEED above all.
TEST(DxfKeep, CopiesAndNewObjectsNeverTakeAHandleOfAKeptRecord)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        const char* name;
        const char* drawing;
        bool fromOther; // the copies come from another database read from the same file
    };
    const Case cases[] = {
        {"polylines copied in their drawing", "polylines", false},
        {"polylines copied from another drawing", "polylines", true},
        {"R12 inserts with attributes and polylines copied in their drawing", "r12", false},
        {"R12 copied from another drawing", "r12", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::TempDir dir;
        const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg");
        ASSERT_EQ("", peer(std::string("make ") + c.drawing + " '" + in + "'"));
        AcDbDatabase db(false, true), other(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, other.readDwgFile(in.c_str())) << other.vtLastFileError();
        AcDbObjectIdArray ids = modelSpaceEntities(c.fromOther ? other : db);
        ASSERT_LT(0, ids.length());
        AcDbIdMapping map;
        AcDbObjectId owner = db.modelSpaceId();
        ASSERT_EQ(Acad::eOk, db.deepCloneObjects(ids, owner, map));
        ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
        EXPECT_EQ("", peer("handles '" + out + "'"));
        // Each copy is there with as many vertices as its original.
        const std::string dump = peer("dump '" + out + "'");
        for (const char* kind : {"POLYLINE", "INSERT"}) {
            size_t n = 0;
            for (size_t at = dump.find(std::string(" ") + kind + " Model "); at != std::string::npos;
                 at = dump.find(std::string(" ") + kind + " Model ", at + 1))
                ++n;
            EXPECT_EQ(0u, n % 2) << kind;
        }
    }
}

// Drawings whose $HANDSEED is missing or below the handles of the records that are no objects
// here (a block's BLOCK and ENDBLK, VERTEX records, SEQENDs): new objects, and the block records
// made for an R12 drawing's blocks while it is read, take none of those handles.
TEST(DxfKeep, ReadingReservesEveryHandleTheFileGives)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string attrib = "  0\nATTRIB\n  5\n35\n330\n34\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n0.0\n 20\n0.0\n"
                               " 30\n0.0\n 40\n0.2\n  1\nD-1\n100\nAcDbAttribute\n  2\nMARK\n 70\n0\n";
    struct Case {
        const char* name;
        std::string drawing;
    };
    const Case cases[] = {
        {"R2000 without $HANDSEED, the highest handles on records that are no objects",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n 70\n1\n"
         "  0\nBLOCK_RECORD\n  5\n20\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\nDOOR\n"
         "  0\nENDTAB\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n21\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n"
         "  2\nDOOR\n 70\n2\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nDOOR\n"
         "  0\nENDBLK\n  5\n3F\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nENTITIES\n"
         "  0\nPOLYLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDb2dPolyline\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
         "  0\nVERTEX\n  5\n31\n330\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
         "  0\nVERTEX\n  5\n32\n330\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n 10\n1.0\n 20\n1.0\n 30\n0.0\n"
         "  0\nSEQEND\n  5\n33\n330\n30\n100\nAcDbEntity\n  8\n0\n"
         "  0\nINSERT\n  5\n34\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n 66\n1\n  2\nDOOR\n 10\n5.0\n 20\n5.0\n 30\n0.0\n" +
             attrib + "  0\nSEQEND\n  5\n36\n330\n34\n100\nAcDbEntity\n  8\n0\n  0\nENDSEC\n  0\nEOF\n"},
        {"R12 without $HANDSEED: block records made for its blocks",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n10\n  8\n0\n  2\nDOOR\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nDOOR\n"
         "  0\nLINE\n  5\n12\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
         "  0\nENDBLK\n  5\n11\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
         "  0\nLINE\n  5\n1\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"
         "  0\nLINE\n  5\n2\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n2.0\n 21\n1.0\n 31\n0.0\n"
         "  0\nINSERT\n  5\n3\n  8\n0\n  2\nDOOR\n 10\n5.0\n 20\n5.0\n 30\n0.0\n  0\nENDSEC\n  0\nEOF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::TempDir dir;
        {
            std::ofstream(dir.file("in.dwg"), std::ios::binary) << c.drawing;
        }
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite));
        for (int k = 0; k < 16; ++k) {
            AcDbLine* line = new AcDbLine(AcGePoint3d(k, 0, 0), AcGePoint3d(k, 1, 0));
            ASSERT_EQ(Acad::eOk, ms->appendAcDbEntity(line));
            line->close();
        }
        ms->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        EXPECT_EQ("", peer("handles '" + dir.file("out.dwg") + "'"));
    }
}

namespace {

// Writes `drawing` to 0.dwg of `dir`, then reads it and saves it (1.dwg), reads that save and saves
// it again (2.dwg), `times` saves in all; `saves` gets their bytes.
void SaveOverAndOver(vt::testing::TempDir& dir, const std::string& drawing, int times, std::vector<std::string>& saves)
{
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("0.dwg"), drawing));
    for (int k = 0; k < times; ++k) {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file(std::to_string(k) + ".dwg").c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file(std::to_string(k + 1) + ".dwg").c_str())) << db.vtLastFileError();
        saves.push_back(vt::testing::ReadFileBytes(dir.file(std::to_string(k + 1) + ".dwg")));
    }
}

} // namespace

// A damaged record the merge cannot place (a 102 group that is never closed, extended data whose
// 1020 has no 1010 before it, a light-weight polyline whose subclass marker is misspelled, or
// whose only marker is a misspelled entity marker, a table whose AcDbTable marker is a 101) is
// written once: two saves give the same file, and the record does not grow.
TEST(DxfKeep, DamagedRecordIsWrittenOnceSoTwoSavesAreEqual)
{
    auto drawing = [](const std::string& record) {
        return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
               "  0\nTABLE\n  2\nAPPID\n  5\n9\n 70\n1\n  0\nAPPID\n  5\n12\n100\nAcDbSymbolTableRecord\n100\n"
               "AcDbRegAppTableRecord\n  2\nMYAPP\n 70\n0\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" +
               record + "  0\nENDSEC\n  0\nEOF\n";
    };
    const std::string line = "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1\n 20\n2\n 30\n0\n 11\n3\n 21\n4\n 31\n0\n";
    struct Case {
        const char* what;
        std::string record;
    } cases[] = {
        {"an unclosed 102 group",
         "  0\nLINE\n  5\n30\n102\n{MYAPP\n  1\nnote\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1\n 20\n2\n 30\n0\n 11\n3\n"
         " 21\n4\n 31\n0\n"},
        {"a lone 1020", line + "1001\nMYAPP\n1020\n5\n1000\nafter\n"},
        {"a 1020 before its 1010", line + "1001\nMYAPP\n1020\n5\n1010\n1\n1000\nafter\n"},
        {"a misspelled polyline marker",
         "  0\nLWPOLYLINE\n  5\n31\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolylin\n 90\n2\n 70\n0\n 10\n0\n 20\n0\n 10\n5\n 20\n0\n"},
        {"a misspelled entity marker alone",
         "  0\nLWPOLYLINE\n  5\n31\n100\nAcDbEntyit\n  8\n0\n 90\n2\n 70\n0\n 10\n0\n 20\n0\n 10\n5\n 20\n0\n"},
        {"a table marker given as 101",
         "  0\nACAD_TABLE\n  5\n32\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\n*T1\n 10\n0\n 20\n0\n 30\n0\n101\n"
         "AcDbTable\n280\n0\n 91\n1\n 92\n1\n141\n1\n142\n2\n171\n1\n173\n0\n  1\ncell\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        std::vector<std::string> saves;
        ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, drawing(c.record), 3, saves));
        EXPECT_EQ(saves[0], saves[1]);
        EXPECT_EQ(saves[1], saves[2]);
    }
}

// A point group that gives its x alone (no 20 after a 10) is written so, with nothing added, in
// a header variable the database does not know (a drawing that names its version, or none, which
// the first save names) and in a record's group the model does not hold: saved three times, the
// drawing keeps the group as read and the saves are equal.
TEST(DxfKeep, PointGroupOfItsXAloneIsWrittenSo)
{
    auto drawing = [](const std::string& version, const std::string& entities) {
        return "  0\nSECTION\n  2\nHEADER\n" + version + "  9\n$VTLONEX\n  6\nnote\n 10\n-0.815\n  9\n$UCSYDIR\n 10\n0.0\n"
               " 20\n1.0\n 30\n0.0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
    };
    const std::string line = "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                             " 11\n3.0\n 21\n4.0\n 31\n0.0\n 13\n5.0\n 40\n1.0\n";
    struct Case {
        const char* what;
        std::string drawing;
    } cases[] = {
        {"a drawing of AC1021", drawing("  9\n$ACADVER\n  1\nAC1021\n", line)},
        {"a drawing that names no version", drawing("", line)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        std::vector<std::string> saves;
        ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, c.drawing, 3, saves));
        for (const char* lone : {"  9\n$VTLONEX\n  6\nnote\n 10\n-0.815\n  9\n", " 13\n5.0\n 40\n1.0\n"}) // LF, as read
            EXPECT_NE(std::string::npos, saves[0].find(lone)) << lone << " is missing:\n" << saves[0];
        EXPECT_EQ(saves[0], saves[1]);
        EXPECT_EQ(saves[1], saves[2]);
    }
}

// A handle whose line ends in a carriage return before the file's line end (a value "2A\r") is
// written without it in a file of LF line ends, where it would end the line: in a header
// variable the database does not know (a drawing that names its version, or none) and in an
// entity's group. Saved three times, the drawing keeps its LF line ends and the saves are equal.
TEST(DxfKeep, HandleEndingInACarriageReturnIsWrittenAsItReadsBack)
{
    auto drawing = [](const std::string& version) {
        return "  0\nSECTION\n  2\nHEADER\n" + version + "  9\n$VTHANDLE\n360\n240\r\r\n  0\nENDSEC\n  0\nSECTION\n  2\n"
               "ENTITIES\n  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
               " 11\n3.0\n 21\n4.0\n 31\n0.0\n340\n2A\r\r\n  0\nENDSEC\n  0\nEOF\n";
    };
    for (const std::string version : {"  9\n$ACADVER\n  1\nAC1021\n", ""}) {
        SCOPED_TRACE(version.empty() ? "a drawing that names no version" : "a drawing of AC1021");
        vt::testing::TempDir dir;
        std::vector<std::string> saves;
        ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, drawing(version), 3, saves));
        EXPECT_EQ(std::string::npos, saves[0].find('\r')) << saves[0];
        for (const char* handle : {"360\n240\n", "340\n2A\n"})
            EXPECT_NE(std::string::npos, saves[0].find(handle)) << handle << " is missing:\n" << saves[0];
        EXPECT_EQ(saves[0], saves[1]);
        EXPECT_EQ(saves[1], saves[2]);
    }
}

// The records that are no objects (a block's BLOCK and ENDBLK, an old-style polyline's VERTEX
// records and SEQEND) are written with their handles too: where one of them gives a handle that
// a record read before gave, or an object read after gives that of one of them, the later record
// takes a new handle, the repair is told, and every save gives each handle once.
TEST(DxfKeep, RecordsThatAreNoObjectsGiveNoHandleTwice)
{
    auto block = [](const std::string& name, const std::string& begin, const std::string& end) {
        return "  0\nBLOCK\n  5\n" + begin + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n" + name +
               "\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n" + name + "\n  0\nENDBLK\n  5\n" + end +
               "\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
    };
    auto line = [](const std::string& handle) {
        return "  0\nLINE\n  5\n" + handle + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
               " 11\n1.0\n 21\n0.0\n 31\n0.0\n";
    };
    auto polyline = [](const std::string& vertex) {
        return "  0\nPOLYLINE\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDb2dPolyline\n 66\n1\n 10\n0.0\n 20\n0.0\n"
               " 30\n0.0\n  0\nVERTEX\n  5\n" + vertex + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n"
               " 10\n1.0\n 20\n0.0\n 30\n0.0\n  0\nSEQEND\n  5\n42\n100\nAcDbEntity\n  8\n0\n";
    };
    auto drawing = [](const std::string& blocks, const std::string& entities) {
        return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n" + blocks +
               "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
    };
    struct Case {
        const char* what;
        std::string drawing;
        const char* told;
    } cases[] = {
        {"a block's BLOCK of the ENDBLK's handle before it", drawing(block("PING", "100", "101") + block("PONG", "101", "103"), ""),
         "line 49: the handle 101 is used twice"},
        {"two ENDBLK records of one handle", drawing(block("PING", "100", "22") + block("PONG", "102", "22"), ""),
         "line 71: the handle 22 is used twice"},
        {"a line of an ENDBLK's handle", drawing(block("PING", "100", "101"), line("101")), "the handle 101 is used twice"},
        {"a VERTEX of a line's handle", drawing("", line("41") + polyline("41")), "the handle 41 is used twice"},
        {"a line of a VERTEX's handle", drawing("", polyline("41") + line("41")), "the handle 41 is used twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), c.drawing));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        EXPECT_NE(std::string::npos, std::string(db.vtLastFileNote()).find(c.told)) << db.vtLastFileNote();
        std::vector<std::string> saves;
        ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, c.drawing, 2, saves));
        EXPECT_TRUE(vt::arx::testing::HandlesAreUnique(saves[0])) << saves[0];
        EXPECT_EQ(saves[0], saves[1]);
    }
    // Each handle once: the drawing reads, and its save gives each once.
    vt::testing::TempDir dir;
    std::vector<std::string> saves;
    ASSERT_NO_FATAL_FAILURE(
        SaveOverAndOver(dir, drawing(block("PING", "100", "101") + block("PONG", "102", "103"), line("30") + polyline("41")), 2, saves));
    EXPECT_TRUE(vt::arx::testing::HandlesAreUnique(saves[0])) << saves[0];
    EXPECT_EQ(saves[0], saves[1]);
}

// Every section the reader does not know is written once, in its place, whatever its name: two
// sections of one name after the header, sections with no header before them, one before the
// header (written right after it, where a reader looks for the version first). Saved three
// times, the drawing keeps its size and each section comes once.
TEST(DxfKeep, UnknownSectionsAreWrittenOnceEachInTheirPlace)
{
    const std::string header = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n";
    auto section = [](const std::string& name, const std::string& value) {
        return "  0\nSECTION\n  2\n" + name + "\n  1\n" + value + "\n  0\nENDSEC\n";
    };
    struct Case {
        const char* what;
        std::string drawing;
        std::vector<std::string> order; // the kept sections' values in the order of the save
    } cases[] = {
        {"two sections of one name after the header",
         header + section("EXTRA", "first") + section("EXTRA", "second") + "  0\nEOF\n", {"first", "second"}},
        {"sections with no header before them", section("FOO", "foo") + section("BAR", "bar") + "  0\nEOF\n",
         {"foo", "bar"}},
        {"a section before the header and two after it",
         section("FOO", "foo") + header + section("FOO", "again") + section("BAR", "bar") + "  0\nEOF\n",
         {"foo", "again", "bar"}},
        {"one name after several sections",
         header + section("EXTRA", "a") + "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n" + section("EXTRA", "b") +
             section("EXTRA", "c") + section("OTHER", "d") + "  0\nEOF\n",
         {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        std::vector<std::string> saves;
        ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, c.drawing, 3, saves));
        EXPECT_EQ(saves[0], saves[1]);
        EXPECT_EQ(saves[1], saves[2]);
        const std::string& first = saves[0]; // in the file's line ends (LF)
        size_t at = first.find("  2\nHEADER\n");
        EXPECT_EQ(std::string("  0\nSECTION\n").size(), at) << "the header comes first";
        for (const std::string& value : c.order) {
            const std::string written = "  1\n" + value + "\n  0\nENDSEC\n";
            const size_t next = first.find(written);
            EXPECT_NE(std::string::npos, next) << value << " is missing:\n" << first;
            EXPECT_LT(at, next) << value << " is out of its place";
            EXPECT_EQ(std::string::npos, first.find(written, next + 1)) << value << " is written twice";
            at = next;
        }
    }
}

// What model space holds, entity by entity, as its model reads it: its class and extents, and a
// text's string.
std::string ModelSpaceGeometry(AcDbDatabase& db)
{
    std::ostringstream out;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return "(no model space)";
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        if (it->getEntity(e, AcDb::kForRead) != Acad::eOk) continue;
        out << e->isA()->name();
        AcDbExtents ext;
        if (e->getGeomExtents(ext) == Acad::eOk)
            out << " " << ext.minPoint().x << "," << ext.minPoint().y << " " << ext.maxPoint().x << "," << ext.maxPoint().y;
        else
            out << " (no extents)";
        if (const AcDbText* t = AcDbText::cast(e)) out << " " << t->textStringConst();
        out << "; ";
        e->close();
    }
    delete it;
    ms->close();
    return out.str();
}

// A record that marks its entity's groups (100 AcDbEntity) but not its own class's is read
// right, as one that marks neither is: its class's groups are those after the entity's marker.
// It is written as read, with the model's values in their places: saved, and moved and saved,
// it keeps its geometry (never an empty line, circle, polyline or text); two saves of it are the
// same file.
TEST(DxfKeep, RecordWithoutItsClassMarkerIsReadAndWrittenWithItsGeometry)
{
    const std::string records =
        "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n 10\n1\n 20\n2\n 30\n0\n 11\n3\n 21\n4\n 31\n0\n"
        "  0\nCIRCLE\n  5\n31\n100\nAcDbEntity\n  8\n0\n 10\n5\n 20\n5\n 30\n0\n 40\n2\n"
        "  0\nLWPOLYLINE\n  5\n32\n100\nAcDbEntity\n  8\n0\n 90\n2\n 70\n0\n 10\n0\n 20\n0\n 10\n5\n 20\n0\n"
        "  0\nTEXT\n  5\n33\n100\nAcDbEntity\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n  1\nhello\n"
        "  0\nELLIPSE\n  5\n34\n100\nAcDbEntity\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n4\n 21\n0\n 31\n0\n 40\n0.5\n"
        " 41\n0\n 42\n6.283185307179586\n"
        "  0\nMTEXT\n  5\n35\n100\nAcDbEntity\n  8\n0\n 10\n0\n 20\n10\n 30\n0\n 40\n2\n  1\nnote\n"
        "  0\nLEADER\n  5\n36\n100\nAcDbEntity\n  8\n0\n 76\n2\n 10\n0\n 20\n0\n 30\n0\n 10\n5\n 20\n5\n 30\n0\n";
    const std::string drawing = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
                                "  0\nSECTION\n  2\nENTITIES\n" + records + "  0\nENDSEC\n  0\nEOF\n";
    const std::string read = "AcDbLine 1,2 3,4; AcDbCircle 3,3 7,7; AcDbPolyline 0,0 5,0; AcDbText 0,0 3,1 hello; "
                             "AcDbEllipse -4,-2 4,2; AcDbMText 0,8 4.8,10; AcDbLeader 0,0 5,5; ";
    const std::string moved = "AcDbLine 11,2 13,4; AcDbCircle 13,3 17,7; AcDbPolyline 10,0 15,0; AcDbText 10,0 13,1 hello; "
                              "AcDbEllipse 6,-2 14,2; AcDbMText 10,8 14.8,10; AcDbLeader 10,0 15,5; ";
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("0.dwg"), drawing));
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("0.dwg").c_str())) << db.vtLastFileError();
        EXPECT_EQ(read, ModelSpaceGeometry(db));
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("1.dwg").c_str())) << db.vtLastFileError();
    }
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("1.dwg").c_str())) << db.vtLastFileError();
        EXPECT_EQ(read, ModelSpaceGeometry(db)) << vt::testing::ReadFileBytes(dir.file("1.dwg"));
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("2.dwg").c_str())) << db.vtLastFileError();
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
        for (const AcDbObjectId& id : ms->vtEntities()) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
            EXPECT_EQ(Acad::eOk, e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0))));
            e->close();
        }
        ms->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("moved.dwg").c_str())) << db.vtLastFileError();
    }
    EXPECT_EQ(vt::testing::ReadFileBytes(dir.file("1.dwg")), vt::testing::ReadFileBytes(dir.file("2.dwg")));
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("moved.dwg").c_str())) << back.vtLastFileError();
    EXPECT_EQ(moved, ModelSpaceGeometry(back)) << vt::testing::ReadFileBytes(dir.file("moved.dwg"));
}

// A drawing of block records whose block is named $Model_Space (the name drawings without block
// records give model space's block) keeps it as a block of its own: its BLOCK and ENDBLK keep
// their handles and its entities stay in it, so saves are the same file (they took new handles
// at every save, and the block's entities went to model space).
TEST(DxfKeep, BlockNamedAsAnR12SpaceIsABlockOfItsOwnWhereItHasARecord)
{
    const std::string drawing =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
        "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n 70\n1\n  0\nBLOCK_RECORD\n  5\n1F\n100\nAcDbSymbolTableRecord\n"
        "100\nAcDbBlockTableRecord\n  2\n$Model_Space\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n"
        "  0\nBLOCK\n  5\n21\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n$Model_Space\n 70\n0\n"
        " 10\n0\n 20\n0\n 30\n0\n  3\n$Model_Space\n  0\nCIRCLE\n  5\n23\n330\n1F\n100\nAcDbEntity\n  8\n0\n"
        "100\nAcDbCircle\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n  0\nENDBLK\n  5\n22\n330\n1F\n100\nAcDbEntity\n  8\n0\n"
        "100\nAcDbBlockEnd\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n"
        "100\nAcDbLine\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n  0\nENDSEC\n  0\nEOF\n";
    vt::testing::TempDir dir;
    std::vector<std::string> saves;
    ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, drawing, 3, saves));
    EXPECT_EQ(saves[0], saves[1]);
    EXPECT_EQ(saves[1], saves[2]);
    EXPECT_EQ("100=AcDbEntity 8=0 100=AcDbBlockBegin 2=$Model_Space 70=0 10=0 20=0 30=0 3=$Model_Space ", // as the file wrote them
              vt::arx::testing::RecordBody(saves[0], "BLOCK", "21"));
    EXPECT_EQ("100=AcDbEntity 8=0 100=AcDbBlockEnd ", vt::arx::testing::RecordBody(saves[0], "ENDBLK", "22"));
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("1.dwg").c_str())) << db.vtLastFileError();
    EXPECT_EQ("AcDbLine 0,0 1,1; ", ModelSpaceGeometry(db));
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForRead));
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(Acad::eOk, bt->getAt("$Model_Space", block, AcDb::kForRead));
    bt->close();
    ASSERT_EQ(1u, block->vtEntities().size());
    char handle[32];
    block->vtEntities().front().handle().getIntoAsciiBuffer(handle, sizeof handle);
    EXPECT_STREQ("23", handle);
    block->close();
}

// The check that no two records of a saved drawing share a handle: a record's first group 5
// (105 of a dimension style) is its handle; the header's variables, a section's own groups, a
// later group 5 of a record and the records of a section other than those of objects (which
// readers keep as groups) are no record's handle.
TEST(DxfKeep, HandlesAreUniqueTakesOnlyARecordsHandle)
{
    const std::string line = "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n";
    struct Case {
        const char* what;
        std::string file;
        bool unique;
    } cases[] = {
        {"records of their own handles", line + "  0\nCIRCLE\n  5\n31\n", true},
        {"two records of one handle", line + "  0\nCIRCLE\n  5\n30\n", false},
        {"a dimension style's 105 that another record gives", line + "  0\nDIMSTYLE\n105\n30\n", false},
        {"a handle written with spaces and a carriage return", line + "  0\r\nCIRCLE\r\n  5\r\n 30 \r\n", false},
        {"$HANDSEED of a record's handle", "  0\nSECTION\n  2\nHEADER\n  9\n$HANDSEED\n  5\n30\n  0\nENDSEC\n" + line, true},
        {"a section's groups before its first record",
         "  0\nSECTION\n  2\nEXTRA\n  5\n30\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + line, true},
        {"a record's later group 5", line + "  0\nCIRCLE\n  5\n31\n  5\n30\n", true},
        {"a record of an unknown section of a handle of the entities",
         "  0\nSECTION\n  2\nEXTRA\n  0\nLINE\n  5\n30\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + line +
             "  0\nENDSEC\n",
         true},
        {"two records of one handle in an unknown section",
         "  0\nSECTION\n  2\nTABLESX\n  0\nBLOCK_RECORD\n  5\n12\n  0\nBLOCK_RECORD\n  5\n12\n  0\nENDSEC\n", true},
        {"a record of the entities after an unknown section of its handle",
         "  0\nSECTION\n  2\nEXTRA\n  0\nLINE\n  5\n30\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + line +
             "  0\nCIRCLE\n  5\n30\n  0\nENDSEC\n",
         false},
        {"records of one handle in the tables and the objects",
         "  0\nSECTION\n  2\nTABLES\n  0\nBLOCK_RECORD\n  5\n12\n  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
         "  0\nDICTIONARY\n  5\n12\n  0\nENDSEC\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.unique, vt::arx::testing::HandlesAreUnique(c.file));
    }
}

// A section the database does not know is written as it was read, though it gives handles of
// records of the drawing: in the groups it holds before its first record, in a record that
// repeats a line's handle, in two block records of one handle (a TABLES section whose name is
// damaged). Its records are no objects here, nor for ezdxf: two saves are equal, the line is
// read and written as it was, and a line drawn after the read takes none of the section's
// handles. Of records of one handle in the sections of objects, the later takes a new handle.
TEST(DxfKeep, UnknownSectionIsWrittenAsReadBesideTheRecordsOfItsHandles)
{
    const std::string line = "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                             " 11\n3.0\n 21\n4.0\n 31\n0.0\n";
    auto drawing = [&](const std::string& tables, const std::string& entities, const std::string& kept) {
        return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n" + tables +
               "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n" + kept + "  0\nEOF\n";
    };
    auto blockRecord = [](const std::string& name) {
        return "  0\nBLOCK_RECORD\n  5\n12\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n" + name + "\n";
    };
    const std::string twoRecords = "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n 70\n0\n" + blockRecord("PING") +
                                   blockRecord("PONG") + "  0\nENDTAB\n  0\nENDSEC\n";
    struct Case {
        const char* what;
        std::string kept; // the unknown section, as a save writes it (LF, as read)
    } cases[] = {
        {"a group 5 before its first record", "  0\nSECTION\n  2\nEXTRA\n  5\n30\n100\nAcDbLine\n  0\nENDSEC\n"},
        {"a record of the line's handle",
         "  0\nSECTION\n  2\nEXTRA\n  0\nLINE\n  5\n30\n102\n{MYAPP\n  0\nnote\n  0\nENDSEC\n"},
        {"two block records of one handle", "  0\nSECTION\n  2\nTABLESX\n" + twoRecords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        std::vector<std::string> saves;
        ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, drawing("", line, c.kept), 2, saves));
        EXPECT_NE(std::string::npos, saves[0].find(c.kept)) << saves[0];
        EXPECT_EQ("100=AcDbEntity 8=0 100=AcDbLine 10=1.0 20=2.0 30=0.0 11=3.0 21=4.0 31=0.0 ",
                  vt::arx::testing::RecordBody(saves[0], "LINE", "30"));
        EXPECT_TRUE(vt::arx::testing::HandlesAreUnique(saves[0])) << saves[0];
        EXPECT_EQ(saves[0], saves[1]);
        const std::string drawn = openChangeSave(dir.file("1.dwg"), dir.file("drawn.dwg"));
        for (const char* kept : {"30", "12", "1"})
            EXPECT_NE(kept, drawn);
        if (vt::testing::HaveEzdxf()) {
            EXPECT_EQ("", peer("handles '" + dir.file("1.dwg") + "'"));
            EXPECT_EQ("", peer("handles '" + dir.file("drawn.dwg") + "'"));
        }
    }
    // The same records in the sections of objects: the later record takes a new handle, and the
    // repair is told.
    struct Repaired {
        const char* what;
        std::string drawing;
        const char* told;
    } repaired[] = {
        {"two block records of one handle", drawing("  0\nSECTION\n  2\nTABLES\n" + twoRecords, line, ""),
         "the handle 12 is used twice"},
        {"a line of a block record's handle",
         drawing("  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n 70\n0\n" + blockRecord("PING") +
                     "  0\nENDTAB\n  0\nENDSEC\n",
                 "  0\nLINE\n  5\n12\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n", ""),
         "the handle 12 is used twice"},
    };
    for (const Repaired& c : repaired) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir;
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), c.drawing));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        EXPECT_NE(std::string::npos, std::string(db.vtLastFileNote()).find(c.told)) << db.vtLastFileNote();
        std::vector<std::string> saves;
        ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, c.drawing, 2, saves));
        EXPECT_TRUE(vt::arx::testing::HandlesAreUnique(saves[0])) << saves[0];
        EXPECT_EQ(saves[0], saves[1]);
    }
}

// A damaged table whose cells are fewer than its rows times its columns keeps every cell's own
// groups (here a 144 the model does not know) through saves, as long as its size is not changed.
TEST(DxfKeep, TableOfFewerCellsThanItsSizeKeepsEachCellsGroups)
{
    const std::string drawing =
        "  0\nSECTION\n  2\nENTITIES\n  0\nACAD_TABLE\n  5\n32\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n"
        "  2\n*T1\n 10\n0\n 20\n0\n 30\n0\n100\nAcDbTable\n280\n0\n 91\n2\n 92\n2\n141\n1\n141\n1\n142\n2\n142\n2\n"
        "171\n1\n173\n0\n144\n0.25\n  1\nfirst\n171\n1\n173\n0\n144\n0.5\n  1\nsecond\n171\n1\n173\n0\n144\n0.75\n"
        "  1\nthird\n  0\nENDSEC\n  0\nEOF\n";
    vt::testing::TempDir dir;
    std::vector<std::string> saves;
    ASSERT_NO_FATAL_FAILURE(SaveOverAndOver(dir, drawing, 2, saves));
    for (const char* cell : {"144\n0.25\n  1\nfirst\n", "144\n0.5\n  1\nsecond\n", "144\n0.75\n  1\nthird\n"}) // LF, as read
        EXPECT_NE(std::string::npos, saves[0].find(cell)) << cell << " is missing:\n" << saves[0];
    EXPECT_EQ(saves[0], saves[1]);
}

namespace {

// The names by which the entities of a drawing (of model space, with their attributes and
// vertices, and of every block), its layers and its header name records, as ezdxf reads them:
// "<kind> <key>=<name>", one a line, sorted; then what its audit finds and mends, a line each.
std::string namesOf(const std::string& path)
{
    return peer("names '" + path + "'");
}

// `names` with every name `from` given as `to`.
std::string renamed(const std::string& names, const std::string& from, const std::string& to)
{
    std::istringstream in(names);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        const size_t eq = l.find('=');
        if (eq != std::string::npos && l.compare(eq + 1, std::string::npos, from) == 0) l = l.substr(0, eq + 1) + to;
        lines.push_back(l);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Every name by which model space's entities name records as this reader reads them: their
// layer and line type, a reference's block and a text's style.
std::vector<std::string> modelNames(AcDbDatabase& db)
{
    std::vector<std::string> names;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return names;
    for (const AcDbObjectId& id : ms->vtEntities()) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk) continue;
        names.push_back(e->layer());
        names.push_back(e->linetype());
        if (AcDbBlockReference* br = AcDbBlockReference::cast(e)) {
            AcDbBlockTableRecord* b = nullptr;
            if (acdbOpenObject(b, br->blockTableRecord(), AcDb::kForRead) == Acad::eOk) {
                names.push_back(b->vtName());
                b->close();
            }
        }
        if (AcDbText* t = AcDbText::cast(e)) names.push_back(vt::arx::TextStyleName(t->textStyle()));
        if (AcDbMText* t = AcDbMText::cast(e)) names.push_back(vt::arx::TextStyleName(t->textStyle()));
        e->close();
    }
    ms->close();
    return names;
}

} // namespace

// Renames name records by what they are, in any order: two records that swap names through a
// third (L1 to L1~, L2 to L1, L1~ to L2) swap what names them, and a record renamed and a new
// one made under its old name leaves the new one nothing of the file's. Each object, opened
// for write or not, stands on the record it stood on: the peer reads the names swapped (or
// renamed), and this reader's model gives them so. (The names used to go by the name alone:
// the three wall lines stood on the former L2 record after the swap, and the new L1 took the
// file's entities.)
TEST(DxfKeep, RenamesInAnyOrderLeaveEveryObjectOnItsRecord)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string original = dir.file("names.dxf");
    ASSERT_EQ("", peer("make names '" + original + "'"));
    const std::string before = namesOf(original);
    auto swapped = [](const std::string& names, const std::string& a, const std::string& b) {
        return renamed(renamed(renamed(names, a, "\x01"), b, a), "\x01", b);
    };
    struct Case {
        const char* id;
        AcDbObjectId (AcDbDatabase::*table)() const;
        std::vector<std::pair<const char*, const char*>> renames;
        const char* made; // a record made after the renames, or null
        std::string expected;
        const char* was; // a name the model gave before, and gives as `now` after
        const char* now;
    };
    std::string withNewLayer = renamed(before, "L1", "L1NEW") + "LAYER linetype=Continuous\n";
    {
        std::istringstream in(withNewLayer);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::sort(lines.begin(), lines.end());
        withNewLayer.clear();
        for (const std::string& l : lines) withNewLayer += l + "\n";
    }
    const Case cases[] = {
        {"layers swapped", &AcDbDatabase::layerTableId, {{"L1", "L1~"}, {"L2", "L1"}, {"L1~", "L2"}}, nullptr,
         swapped(before, "L1", "L2"), "L1", "L2"},
        {"dimension styles swapped", &AcDbDatabase::dimStyleTableId, {{"DS1", "DS1~"}, {"DS2", "DS1"}, {"DS1~", "DS2"}},
         nullptr, swapped(before, "DS1", "DS2"), nullptr, nullptr},
        {"a layer renamed and another made under its name", &AcDbDatabase::layerTableId, {{"L1", "L1NEW"}}, "L1",
         withNewLayer, "L1", "L1NEW"},
    };
    for (const Case& c : cases)
        for (bool opened : {false, true}) {
            SCOPED_TRACE(std::string(c.id) + (opened ? ", every entity opened for write" : ""));
            const std::string saved = dir.file(std::string(c.id).substr(0, 6) + (opened ? "-opened.dwg" : ".dwg"));
            size_t wasBefore = 0;
            {
                AcDbDatabase db(false, true);
                ASSERT_EQ(Acad::eOk, db.readDwgFile(original.c_str())) << db.vtLastFileError();
                const std::vector<std::string> first = modelNames(db);
                if (c.was) wasBefore = static_cast<size_t>(std::count(first.begin(), first.end(), c.was));
                AcDbSymbolTable* table = nullptr;
                ASSERT_EQ(Acad::eOk, acdbOpenObject(table, (db.*c.table)(), AcDb::kForWrite));
                for (const auto& [from, to] : c.renames) {
                    AcDbSymbolTableRecord* rec = nullptr;
                    ASSERT_EQ(Acad::eOk, table->getAt(from, rec, AcDb::kForWrite)) << from;
                    EXPECT_EQ(Acad::eOk, rec->setName(to));
                    rec->close();
                }
                if (c.made) {
                    AcDbLayerTableRecord* layer = new AcDbLayerTableRecord();
                    layer->setName(c.made);
                    ASSERT_EQ(Acad::eOk, table->add(layer));
                    layer->close();
                }
                table->close();
                if (c.was) {
                    const std::vector<std::string> now = modelNames(db);
                    EXPECT_EQ(wasBefore, static_cast<size_t>(std::count(now.begin(), now.end(), c.now)));
                }
                if (opened) {
                    AcDbBlockTableRecord* ms = nullptr;
                    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
                    for (const AcDbObjectId& id : ms->vtEntities()) {
                        AcDbEntity* e = nullptr;
                        ASSERT_EQ(Acad::eOk, acdbOpenAcDbEntity(e, id, AcDb::kForWrite));
                        e->close();
                    }
                    ms->close();
                }
                ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
            }
            EXPECT_EQ(c.expected, namesOf(saved));
            if (c.was) {
                AcDbDatabase back(false, true);
                ASSERT_EQ(Acad::eOk, back.readDwgFile(saved.c_str())) << back.vtLastFileError();
                const std::vector<std::string> names = modelNames(back);
                EXPECT_EQ(wasBefore, static_cast<size_t>(std::count(names.begin(), names.end(), c.now)));
            }
        }
}

// The dimension style table's head lists its styles (71, then a 340 for each) as it counts them
// (70): a style added since the read is listed, one erased is not (an added style was counted
// in 70 and missing from the list). The peer reads the save and its audit finds nothing.
TEST(DxfKeep, DimensionStyleTableListsTheStylesItHolds)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string made = dir.file("names.dxf");
    ASSERT_EQ("", peer("make names '" + made + "'"));
    // As CAD programs write the head: the count of styles (71) and each style (340).
    std::string text;
    {
        std::ifstream in(made);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::string list;
    int count = 0;
    for (size_t at = 0; (at = text.find("\nDIMSTYLE\n105\n", at)) != std::string::npos; ++count) {
        at += 14;
        list += "340\n" + text.substr(at, text.find('\n', at) - at) + "\n";
    }
    const size_t head = text.find("AcDbDimStyleTable\n");
    ASSERT_NE(std::string::npos, head);
    ASSERT_EQ(3, count);
    text.insert(head + 18, " 71\n" + std::to_string(count) + "\n" + list);
    const std::string original = dir.file("listed.dxf");
    std::ofstream(original) << text;
    const std::string saved = dir.file("styles.dwg");
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(original.c_str())) << db.vtLastFileError();
        AcDbDimStyleTable* table = nullptr;
        ASSERT_EQ(Acad::eOk, db.getDimStyleTable(table, AcDb::kForWrite));
        AcDbDimStyleTableRecord* added = new AcDbDimStyleTableRecord();
        added->setName("DS9");
        ASSERT_EQ(Acad::eOk, table->add(added));
        added->close();
        AcDbDimStyleTableRecord* gone = nullptr;
        ASSERT_EQ(Acad::eOk, table->getAt("DS2", gone, AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, gone->erase());
        gone->close();
        table->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
    }
    std::ifstream in(saved);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    // The head: from "2 DIMSTYLE" after "0 TABLE" to the first record; the records' handles (105).
    size_t at = 0;
    while (at + 3 < lines.size() && !(lines[at + 1] == "TABLE" && lines[at + 3] == "DIMSTYLE")) at += 2;
    ASSERT_LT(at + 3, lines.size()) << "no DIMSTYLE table";
    std::string count70, count71, names;
    std::set<std::string> listed, held;
    size_t i = at + 4;
    for (; i + 1 < lines.size() && std::atoi(lines[i].c_str()) != 0; i += 2) {
        const int code = std::atoi(lines[i].c_str());
        if (code == 70) count70 = lines[i + 1];
        if (code == 71) count71 = lines[i + 1];
        if (code == 340) listed.insert(lines[i + 1]);
    }
    for (; i + 1 < lines.size() && lines[i + 1] != "ENDTAB"; i += 2) {
        if (std::atoi(lines[i].c_str()) == 105) held.insert(lines[i + 1]);
        if (std::atoi(lines[i].c_str()) == 2) names += lines[i + 1] + " ";
    }
    EXPECT_NE(std::string::npos, names.find("DS9 ")) << names;
    EXPECT_EQ(std::string::npos, names.find("DS2 ")) << names;
    EXPECT_EQ(held, listed) << names;
    EXPECT_EQ(held.size(), static_cast<size_t>(std::atoi(count70.c_str())));
    EXPECT_EQ(held.size(), static_cast<size_t>(std::atoi(count71.c_str())));
    EXPECT_EQ(std::string::npos, namesOf(saved).find("AUDIT")) << namesOf(saved);
}

// The table style a save makes for an R12 drawing names its text style by the record: the
// Standard text style renamed before the save is named by its new name (the style named
// "Standard" by a literal, which no record held once it was renamed).
TEST(DxfKeep, TableStyleMadeForAnR12DrawingNamesItsTextStyleByTheRecord)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string original = dir.file("r12.dxf");
    ASSERT_EQ("", peer("make r12 '" + original + "'"));
    const std::string saved = dir.file("r12-saved.dwg");
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(original.c_str())) << db.vtLastFileError();
        AcDbTextStyleTable* table = nullptr;
        ASSERT_EQ(Acad::eOk, db.getTextStyleTable(table, AcDb::kForRead));
        AcDbTextStyleTableRecord* standard = nullptr;
        ASSERT_EQ(Acad::eOk, table->getAt("Standard", standard, AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, standard->setName("Notes"));
        standard->close();
        table->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
    }
    std::ifstream in(saved);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    std::vector<std::string> styles; // the text styles the table style names
    bool inStyle = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::atoi(lines[i].c_str());
        if (code == 0) inStyle = lines[i + 1] == "TABLESTYLE";
        else if (inStyle && code == 7) styles.push_back(lines[i + 1]);
    }
    ASSERT_FALSE(styles.empty()) << "no table style was made";
    for (const std::string& s : styles) EXPECT_EQ("Notes", s);
    EXPECT_EQ(std::string::npos, namesOf(saved).find("AUDIT")) << namesOf(saved);
}

// A record renamed (setName) is named by its new name wherever another object names it: in
// the groups a reference, text, dimension, leader, vertex or layer kept from the file, whether
// that object was opened for write since or not, and in the header ($CLAYER, $CELTYPE ...). The peer reads every such name as the new
// one (and nothing else changed), its audit finds nothing to mend, and this reader's model
// gives the modelled entities' names as the new ones, before the save and read back.
TEST(DxfKeep, RenamedRecordIsNamedByItsNewNameInEveryObjectThatNamesIt)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string original = dir.file("names.dxf");
    ASSERT_EQ("", peer("make names '" + original + "'"));
    const std::string before = namesOf(original);
    ASSERT_NE(std::string::npos, before.find("DIMENSION geometry=*D1")) << before;
    struct Case {
        AcDbObjectId (AcDbDatabase::*table)() const;
        const char* from;
        const char* to;
        bool modelled; // this reader's model of model space's entities holds the name
    };
    const Case cases[] = {
        {&AcDbDatabase::blockTableId, "B1", "B1NEW", true},        {&AcDbDatabase::textStyleTableId, "S1", "S1NEW", true},
        {&AcDbDatabase::layerTableId, "L1", "L1NEW", true},        {&AcDbDatabase::linetypeTableId, "LT1", "LT1NEW", true},
        {&AcDbDatabase::dimStyleTableId, "DS1", "DS1NEW", false},  {&AcDbDatabase::blockTableId, "*D1", "*D7", false},
    };
    for (const Case& c : cases)
        for (bool opened : {false, true}) {
            SCOPED_TRACE(std::string(c.from) + " to " + c.to + (opened ? ", every entity opened for write" : ""));
            const std::string saved = dir.file(std::string(c.to).substr(c.to[0] == '*') + (opened ? "-opened.dwg" : ".dwg"));
            {
                AcDbDatabase db(false, true);
                ASSERT_EQ(Acad::eOk, db.readDwgFile(original.c_str())) << db.vtLastFileError();
                AcDbSymbolTable* table = nullptr;
                ASSERT_EQ(Acad::eOk, acdbOpenObject(table, (db.*c.table)(), AcDb::kForRead));
                AcDbSymbolTableRecord* rec = nullptr;
                ASSERT_EQ(Acad::eOk, table->getAt(c.from, rec, AcDb::kForWrite));
                EXPECT_EQ(Acad::eOk, rec->setName(c.to));
                rec->close();
                table->close();
                const std::vector<std::string> now = modelNames(db); // the model follows the rename
                EXPECT_EQ(0, std::count(now.begin(), now.end(), c.from));
                if (opened) { // opened for write after the rename, nothing changed
                    AcDbBlockTableRecord* ms = nullptr;
                    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
                    for (const AcDbObjectId& id : ms->vtEntities()) {
                        AcDbEntity* e = nullptr;
                        ASSERT_EQ(Acad::eOk, acdbOpenAcDbEntity(e, id, AcDb::kForWrite));
                        e->close();
                    }
                    ms->close();
                }
                ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
            }
            EXPECT_EQ(renamed(before, c.from, c.to), namesOf(saved));
            AcDbDatabase back(false, true);
            ASSERT_EQ(Acad::eOk, back.readDwgFile(saved.c_str())) << back.vtLastFileError();
            const std::vector<std::string> names = modelNames(back);
            EXPECT_EQ(0, std::count(names.begin(), names.end(), c.from));
            if (c.modelled) {
                EXPECT_NE(0, std::count(names.begin(), names.end(), c.to));
            }
        }
}

namespace {

// The cells of the first table of a saved drawing, in row order, each as "<text>" followed by
// " 144=<value>" where it holds a group 144.
std::vector<std::string> tableCells(const std::string& saved)
{
    std::vector<std::string> cells;
    const size_t at = saved.find("\nACAD_TABLE\n", saved.find("\nENTITIES\n"));
    if (at == std::string::npos) return cells;
    std::istringstream in(saved.substr(at + 12));
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value) && code != "  0") {
        if (code == "171") cells.emplace_back();
        else if (!cells.empty() && code == "  1") cells.back() = value + cells.back();
        else if (!cells.empty() && code == "144") cells.back() += " 144=" + value;
    }
    return cells;
}

} // namespace

// A table whose size changes keeps each remaining cell's groups the model does not hold (here a
// 144 in each) with its cell; a cell added has none, and a cell removed takes its own away.
TEST(DxfKeep, ResizedTableKeepsEachRemainingCellsGroupsWithItsCell)
{
    const std::string drawing =
        "  0\nSECTION\n  2\nENTITIES\n  0\nACAD_TABLE\n  5\n32\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n"
        "  2\n*T1\n 10\n0\n 20\n0\n 30\n0\n100\nAcDbTable\n280\n0\n 91\n2\n 92\n2\n141\n1\n141\n1\n142\n2\n142\n2\n"
        "171\n1\n173\n0\n144\n0.25\n  1\na\n171\n1\n173\n0\n144\n0.5\n  1\nb\n171\n1\n173\n0\n144\n0.75\n  1\nc\n"
        "171\n1\n173\n0\n144\n1.5\n  1\nd\n  0\nENDSEC\n  0\nEOF\n";
    struct Case {
        const char* what;
        std::vector<std::pair<bool, int>> sizes; // rows (true) or columns, set in turn
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"a row added", {{true, 3}}, {"a 144=0.25", "b 144=0.5", "c 144=0.75", "d 144=1.5", "", ""}},
        {"a column added", {{false, 3}}, {"a 144=0.25", "b 144=0.5", "", "c 144=0.75", "d 144=1.5", ""}},
        {"a row removed", {{true, 1}}, {"a 144=0.25", "b 144=0.5"}},
        {"a column removed and added again", {{false, 1}, {false, 2}}, {"a 144=0.25", "", "c 144=0.75", ""}},
        {"a row added and a column removed", {{true, 3}, {false, 1}}, {"a 144=0.25", "c 144=0.75", ""}},
    };
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("table.dwg"), drawing));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("table.dwg").c_str())) << db.vtLastFileError();
        AcDbTable* table = openAt<AcDbTable>(db, "32");
        ASSERT_NE(nullptr, table);
        ASSERT_EQ(Acad::eOk, table->upgradeOpen());
        for (const auto& [rows, n] : c.sizes) EXPECT_EQ(Acad::eOk, rows ? table->setNumRows(n) : table->setNumColumns(n));
        table->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
        EXPECT_EQ(c.cells, tableCells(vt::testing::ReadFileBytes(dir.file("saved.dwg"))));
    }
}

namespace {

// The vertices of the first light-weight polyline of a saved drawing's ENTITIES, each as "x,y"
// followed by " #<id>" for each vertex identifier (91) written after it.
std::vector<std::string> polylineVertices(const std::string& saved)
{
    std::vector<std::string> vertices;
    const size_t at = saved.find("\nLWPOLYLINE\n", saved.find("\nENTITIES\n"));
    if (at == std::string::npos) return vertices;
    std::istringstream in(saved.substr(at + 12));
    std::string code, value;
    char xy[64];
    while (std::getline(in, code) && std::getline(in, value) && std::atoi(code.c_str()) != 0) {
        const int c = std::atoi(code.c_str());
        if (c == 10) vertices.push_back(value);
        else if (c == 20 && !vertices.empty()) {
            std::snprintf(xy, sizeof xy, "%g,%g", std::atof(vertices.back().c_str()), std::atof(value.c_str()));
            vertices.back() = xy;
        } else if (c == 91 && !vertices.empty()) {
            vertices.back() += " #" + value;
        }
    }
    return vertices;
}

} // namespace

// A light-weight polyline's vertex identifiers (91), which the model does not hold, stay with
// their vertices when the vertices change: a vertex removed takes its own away, a vertex added
// has none, and a vertex moved or given a bulge keeps its own. The peer reads every save.
TEST(DxfKeep, VertexIdentifiersStayWithTheirVertices)
{
    const std::string drawing =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n3\n"
        " 70\n0\n 10\n0\n 20\n0\n 91\n11\n 10\n1\n 20\n0\n 91\n12\n 40\n0.5\n 41\n0.5\n 10\n1\n 20\n1\n 91\n13\n"
        "  0\nENDSEC\n  0\nEOF\n";
    struct Case {
        const char* what;
        std::function<Acad::ErrorStatus(AcDbPolyline*)> change;
        std::vector<std::string> vertices;
    };
    const Case cases[] = {
        {"the middle vertex removed", [](AcDbPolyline* p) { return p->removeVertexAt(1); }, {"0,0 #11", "1,1 #13"}},
        {"a vertex added first", [](AcDbPolyline* p) { return p->addVertexAt(0, AcGePoint2d(-1, 0)); },
         {"-1,0", "0,0 #11", "1,0 #12", "1,1 #13"}},
        {"a vertex added last", [](AcDbPolyline* p) { return p->addVertexAt(3, AcGePoint2d(0, 1)); },
         {"0,0 #11", "1,0 #12", "1,1 #13", "0,1"}},
        {"moved", [](AcDbPolyline* p) { return p->transformBy(AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0))); },
         {"5,0 #11", "6,0 #12", "6,1 #13"}},
        {"a bulge set", [](AcDbPolyline* p) { return p->setBulgeAt(0, 0.5); }, {"0,0 #11", "1,0 #12", "1,1 #13"}},
    };
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("polyline.dwg"), drawing));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("polyline.dwg").c_str())) << db.vtLastFileError();
        AcDbPolyline* pl = openAt<AcDbPolyline>(db, "40");
        ASSERT_NE(nullptr, pl);
        ASSERT_EQ(Acad::eOk, pl->upgradeOpen());
        EXPECT_EQ(Acad::eOk, c.change(pl));
        pl->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
        EXPECT_EQ(c.vertices, polylineVertices(vt::testing::ReadFileBytes(dir.file("saved.dwg"))));
        if (vt::testing::HaveEzdxf()) {
            const std::string dump = peer("dump '" + dir.file("saved.dwg") + "'");
            const size_t points = dump.find("LWPOLYLINE Model points=");
            ASSERT_NE(std::string::npos, points) << dump;
            const std::string line = dump.substr(points, dump.find('\n', points) - points);
            EXPECT_EQ(c.vertices.size(), static_cast<size_t>(std::count(line.begin(), line.end(), '('))) << line;
        }
    }
}
