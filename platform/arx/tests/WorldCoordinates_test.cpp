// WorldCoordinates_test.cpp: entities whose geometry is in object coordinates (an extrusion
// direction other than +z, as a mirror leaves them) or carries directions (a multi-line text's
// lines, an attribute's text of several lines) are measured and moved in world coordinates: a
// move, turn or mirror moves what the user sees, and a save and a read keep it there.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using vt::arx::DxfGroup;

std::string Normal(double z) { return "210\n0.0\n220\n0.0\n230\n" + std::to_string(z) + "\n"; }

// A drawing of the entities (records from "  0" on), with a block B of an asymmetric line and
// an attribute definition of two lines.
std::string Drawing(const std::string& entities)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nB\n"
           " 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nB\n  0\nLINE\n  5\n21\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
           " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n2.0\n 21\n1.0\n 31\n0.0\n  0\nENDBLK\n  5\n22\n100\nAcDbEntity\n  8\n0\n"
           "100\nAcDbBlockEnd\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n" +
           entities + "  0\nENDSEC\n  0\nEOF\n";
}

// A database read from the text of a drawing file.
struct ReadDrawing {
    vt::testing::TempDir dir;
    AcDbDatabase db{false, true};
    bool ok = false;
    explicit ReadDrawing(const std::string& text)
    {
        std::ofstream(dir.file("in.dwg")) << text;
        ok = db.readDwgFile(dir.file("in.dwg").c_str()) == Acad::eOk;
        EXPECT_TRUE(ok) << db.vtLastFileError();
    }
    template <class T = AcDbEntity>
    T* open(const char* handle, AcDb::OpenMode mode = AcDb::kForWrite)
    {
        AcDbObjectId id;
        T* obj = nullptr;
        if (db.getAcDbObjectId(id, false, AcDbHandle(handle)) != Acad::eOk || acdbOpenObject(obj, id, mode) != Acad::eOk)
            return nullptr;
        return obj;
    }
    // Saves the drawing and reads the saved file into `again`.
    void saveAndRead(std::unique_ptr<ReadDrawing>& again)
    {
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        std::ifstream in(dir.file("out.dwg"));
        again = std::make_unique<ReadDrawing>(std::string(std::istreambuf_iterator<char>(in), {}));
    }
};

::testing::AssertionResult Near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-9)
{
    if (a.distanceTo(b) < tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << "," << a.y << "," << a.z << ") is not (" << b.x << "," << b.y
                                         << "," << b.z << ")";
}

// The axis-aligned box of the images of a box's eight corners.
AcDbExtents Moved(const AcDbExtents& e, const AcGeMatrix3d& m)
{
    AcDbExtents out;
    const AcGePoint3d& a = e.minPoint();
    const AcGePoint3d& b = e.maxPoint();
    for (int i = 0; i < 8; ++i) out.addPoint(m * AcGePoint3d(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z));
    return out;
}

// The thickness of an entity as a world vector: along its extrusion (210, +z when it has none),
// as long as its thickness (39) says, from the groups it keeps from its file.
AcGeVector3d Extrusion(const AcDbObject* obj)
{
    AcGeVector3d n(0, 0, 1);
    double t = 0;
    for (const DxfGroup& g : obj->vtKept().groups()) {
        if (g.code == 101) break;
        if (g.code == 210) n = AcGeVector3d(g.pt[0], g.pt[1], g.pt[2]);
        if (g.code == 39) t = std::strtod(g.text.c_str(), nullptr);
    }
    return n.normal() * t;
}

// The mirror in the y axis (x to -x).
AcGeMatrix3d MirrorInYAxis()
{
    AcGeMatrix3d m;
    m.entry[0][0] = -1;
    return m;
}

// The mirror in the line y = 1 (y to 2 - y).
AcGeMatrix3d MirrorInY1()
{
    AcGeMatrix3d m;
    m.entry[1][1] = -1;
    m.entry[1][3] = 2;
    return m;
}

} // namespace

// A multi-line text reads along its direction (group 11, world coordinates) in the plane of its
// extrusion: mirrored in the y axis (direction (-1,0,0), extrusion (0,0,-1)) it reads from
// (8,2) to the left, as the mirror image of a text at (-8,2) reading to the right.
TEST(WorldCoordinates, MultiLineTextIsMeasuredAlongItsDirectionInItsPlane)
{
    struct Case {
        const char* id;
        std::string groups; // after the contents
        AcGePoint3d topRight, bottomLeft;
    };
    const Case cases[] = {
        {"plain", "", {10.4, 2, 0}, {8, 1, 0}},
        {"mirrored", Normal(-1) + " 11\n-1.0\n 21\n0.0\n 31\n0.0\n", {5.6, 2, 0}, {8, 1, 0}},
        {"direction up", " 11\n0.0\n 21\n1.0\n 31\n0.0\n", {8, 4.4, 0}, {9, 2, 0}},
        {"direction wins over rotation", " 11\n0.0\n 21\n1.0\n 31\n0.0\n 50\n45.0\n", {8, 4.4, 0}, {9, 2, 0}},
        {"rotation alone, mirrored", Normal(-1) + " 50\n90.0\n", {8, 4.4, 0}, {7, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ReadDrawing d(Drawing("  0\nMTEXT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbMText\n 10\n8.0\n 20\n2.0\n 30\n0.0\n"
                              " 40\n1.0\n 71\n1\n  1\nABCD\n" +
                              c.groups));
        ASSERT_TRUE(d.ok);
        AcDbMText* t = d.open<AcDbMText>("30", AcDb::kForRead);
        ASSERT_NE(nullptr, t);
        AcGePoint3dArray pts;
        t->getBoundingPoints(pts);
        ASSERT_EQ(4, pts.length());
        EXPECT_TRUE(Near(pts[0], AcGePoint3d(8, 2, 0))) << "top left: where the lines begin";
        EXPECT_TRUE(Near(pts[1], c.topRight));
        EXPECT_TRUE(Near(pts[2], c.bottomLeft));
        AcDbExtents e;
        ASSERT_EQ(Acad::eOk, t->getGeomExtents(e));
        AcDbExtents corners;
        for (const AcGePoint3d& p : pts) corners.addPoint(p);
        EXPECT_TRUE(Near(e.minPoint(), corners.minPoint()));
        EXPECT_TRUE(Near(e.maxPoint(), corners.maxPoint()));
        t->close();
    }
}

// Each entity of a kind that holds points or directions, plain and with extrusion (0,0,-1),
// moved, turned and mirrored: its extents are the image of what they were, also after a save
// and a read, and so is its thickness as a world vector. A multi-line text's box corners are
// each the image of the corner it was.
TEST(WorldCoordinates, EntitiesMoveTurnAndMirrorAsTheUserSeesThem)
{
    struct Entity {
        const char* kind;
        std::string record; // handle 30, after "  0\n<kind>\n  5\n30\n" and its entity part; the extrusion follows
    };
    const Entity entities[] = {
        {"TEXT", "100\nAcDbText\n 39\n0.5\n 10\n8.0\n 20\n2.0\n 30\n0.0\n 40\n1.0\n  1\nABCD\n 50\n30.0\n"},
        {"MTEXT", "100\nAcDbMText\n 10\n8.0\n 20\n2.0\n 30\n1.0\n 40\n1.0\n 71\n4\n  1\nAB\\PCDEF\n 50\n30.0\n"},
        {"MTEXT", "100\nAcDbMText\n 10\n8.0\n 20\n2.0\n 30\n0.0\n 40\n1.0\n 71\n9\n  1\nABCD\n 11\n0.6\n 21\n0.8\n 31\n0.0\n"},
        {"LWPOLYLINE", "100\nAcDbPolyline\n 90\n2\n 70\n0\n 38\n2.0\n 39\n3.0\n 10\n1.0\n 20\n1.0\n 42\n0.5\n 10\n5.0\n 20\n1.0\n"},
        {"CIRCLE", "100\nAcDbCircle\n 39\n2.5\n 10\n8.0\n 20\n2.0\n 30\n0.0\n 40\n1.5\n"},
        {"ELLIPSE", "100\nAcDbEllipse\n 10\n3.0\n 20\n1.0\n 30\n0.0\n 11\n2.0\n 21\n0.0\n 31\n0.0\n 40\n0.5\n 41\n0.3\n"
                    " 42\n2.0\n"},
        {"INSERT", "100\nAcDbBlockReference\n  2\nB\n 10\n10.0\n 20\n10.0\n 30\n0.0\n 50\n20.0\n"},
    };
    struct Transform {
        const char* id;
        AcGeMatrix3d m;
    };
    const Transform transforms[] = {
        {"move", AcGeMatrix3d::translation(AcGeVector3d(3, -2, 1))},
        {"turn a quarter about (1,2)", AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis, AcGePoint3d(1, 2, 0))},
        {"mirror in the y axis", MirrorInYAxis()},
        {"mirror in y = 1", MirrorInY1()},
        {"turn upside down about the x axis", AcGeMatrix3d::rotation(M_PI, AcGeVector3d::kXAxis)},
    };
    for (const Entity& entity : entities)
        for (double z : {1.0, -1.0})
            for (const Transform& t : transforms) {
                SCOPED_TRACE(std::string(entity.kind) + (z < 0 ? " mirrored, " : " plain, ") + t.id);
                ReadDrawing d(Drawing(std::string("  0\n") + entity.kind + "\n  5\n30\n100\nAcDbEntity\n  8\n0\n" +
                                      entity.record + Normal(z)));
                ASSERT_TRUE(d.ok);
                AcDbEntity* e = d.open("30");
                ASSERT_NE(nullptr, e);
                AcDbExtents before, after;
                ASSERT_EQ(Acad::eOk, e->getGeomExtents(before));
                const AcGeVector3d extrusion = t.m * Extrusion(e);
                AcGePoint3dArray corners;
                if (AcDbMText* mt = AcDbMText::cast(e)) mt->getBoundingPoints(corners);
                ASSERT_EQ(Acad::eOk, e->transformBy(t.m));
                ASSERT_EQ(Acad::eOk, e->getGeomExtents(after));
                const AcDbExtents expected = Moved(before, t.m);
                EXPECT_TRUE(Near(after.minPoint(), expected.minPoint()));
                EXPECT_TRUE(Near(after.maxPoint(), expected.maxPoint()));
                if (AcDbMText* mt = AcDbMText::cast(e)) {
                    AcGePoint3dArray moved;
                    mt->getBoundingPoints(moved);
                    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(moved[i], t.m * corners[i])) << "corner " << i;
                }
                e->close();

                std::unique_ptr<ReadDrawing> again;
                d.saveAndRead(again);
                ASSERT_TRUE(again && again->ok);
                AcDbEntity* saved = again->open("30", AcDb::kForRead);
                ASSERT_NE(nullptr, saved);
                ASSERT_EQ(Acad::eOk, saved->getGeomExtents(after));
                EXPECT_TRUE(Near(after.minPoint(), expected.minPoint())) << "after a save";
                EXPECT_TRUE(Near(after.maxPoint(), expected.maxPoint())) << "after a save";
                const AcGeVector3d thick = Extrusion(saved);
                EXPECT_TRUE(Near(AcGePoint3d::kOrigin + thick, AcGePoint3d::kOrigin + extrusion)) << "thickness";
                saved->close();
            }
}

// An attribute's text of several lines (an embedded object after its record, kept as read)
// moves, turns and turns over with the attribute, whether the attribute or its reference moves,
// and whether or not the text gives a direction of its own (without one it reads along its
// plane's x axis: a turned one is given the turned direction).
TEST(WorldCoordinates, AttributeTextOfSeveralLinesMovesWithTheAttribute)
{
    const std::string undirected = "101\nEmbedded Object\n 10\n4.0\n 20\n3.0\n 30\n0.0\n 40\n0.5\n 41\n6.0\n 46\n0.0\n"
                                   " 71\n1\n 72\n5\n  1\nFIRST\\PSECOND\n  7\nStandard\n";
    const std::string embedded = undirected + " 11\n1.0\n 21\n0.0\n 31\n0.0\n";
    const std::string text = "100\nAcDbText\n 10\n4.0\n 20\n3.0\n 30\n0.0\n 40\n0.5\n  1\nFIRST\\PSECOND\n";
    struct Case {
        const char* id;
        std::string entities;
        const char* moved;     // the handle transformBy is called on
        const char* attribute; // the handle of the attribute
    };
    const Case cases[] = {
        {"definition", "  0\nATTDEF\n  5\n30\n100\nAcDbEntity\n  8\n0\n" + text +
                           "100\nAcDbAttributeDefinition\n  3\nNote\n  2\nNOTE\n 70\n0\n" + embedded,
         "30", "30"},
        {"definition whose text gives no direction", "  0\nATTDEF\n  5\n30\n100\nAcDbEntity\n  8\n0\n" + text +
                           "100\nAcDbAttributeDefinition\n  3\nNote\n  2\nNOTE\n 70\n0\n" + undirected,
         "30", "30"},
        {"attribute of a reference", "  0\nINSERT\n  5\n31\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n 66\n1\n"
                                     "  2\nB\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                     "  0\nATTRIB\n  5\n30\n100\nAcDbEntity\n  8\n0\n" + text +
                                     "100\nAcDbAttribute\n  2\nNOTE\n 70\n0\n" + embedded +
                                     "  0\nSEQEND\n  5\n32\n100\nAcDbEntity\n  8\n0\n",
         "31", "30"},
    };
    struct Transform {
        const char* id;
        AcGeMatrix3d m;
    };
    const Transform transforms[] = {
        {"move", AcGeMatrix3d::translation(AcGeVector3d(3, -2, 0))},
        {"turn a quarter", AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis, AcGePoint3d(1, 2, 0))},
        {"mirror in the y axis", MirrorInYAxis()},
        {"scale by 2", AcGeMatrix3d::scaling(2)},
        {"turn a quarter about x", AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kXAxis, AcGePoint3d(0, 2, 0))},
    };
    for (const Case& c : cases)
        for (const Transform& t : transforms) {
            SCOPED_TRACE(std::string(c.id) + ", " + t.id);
            ReadDrawing d(Drawing(c.entities));
            ASSERT_TRUE(d.ok);
            AcDbEntity* e = d.open(c.moved);
            ASSERT_NE(nullptr, e);
            ASSERT_EQ(Acad::eOk, e->transformBy(t.m));
            e->close();
            std::unique_ptr<ReadDrawing> again;
            d.saveAndRead(again);
            ASSERT_TRUE(again && again->ok);
            AcDbText* attr = again->open<AcDbText>(c.attribute, AcDb::kForRead);
            ASSERT_NE(nullptr, attr);
            // The embedded text's location, direction, normal and height as saved.
            AcGePoint3d at;
            AcGeVector3d direction, normal(0, 0, 1);
            double height = 0;
            bool inside = false;
            for (const DxfGroup& g : attr->vtKept().groups()) {
                inside = inside || g.code == 101;
                if (!inside) continue;
                if (g.code == 10) at = AcGePoint3d(g.pt[0], g.pt[1], g.pt[2]);
                if (g.code == 11) direction = AcGeVector3d(g.pt[0], g.pt[1], g.pt[2]);
                if (g.code == 210) normal = AcGeVector3d(g.pt[0], g.pt[1], g.pt[2]);
                if (g.code == 40) height = std::strtod(g.text.c_str(), nullptr);
            }
            ASSERT_TRUE(inside) << "the embedded text is kept";
            // (Without a direction: its plane's x axis.)
            if (direction.isZeroLength()) direction = AcGeMatrix3d::planeToWorld(normal) * AcGeVector3d::kXAxis;
            EXPECT_TRUE(Near(at, t.m * AcGePoint3d(4, 3, 0))) << "its location moved with the attribute";
            EXPECT_TRUE(Near(at, attr->vtWorldPosition())) << "it starts where the attribute does";
            const AcGeVector3d along = (t.m * AcGeVector3d::kXAxis).normal(), up = (t.m * AcGeVector3d::kYAxis).normal();
            EXPECT_TRUE(Near(AcGePoint3d::kOrigin + direction, AcGePoint3d::kOrigin + along)) << "its direction turned";
            EXPECT_TRUE(Near(AcGePoint3d::kOrigin + normal.crossProduct(direction), AcGePoint3d::kOrigin + up))
                << "its lines stack as the mirror image does";
            EXPECT_NEAR(0.5 * (t.m * AcGeVector3d::kYAxis).length(), height, 1e-12);
            attr->close();
        }
}

// An attribute made from its block's definition stands where the reference shows the
// definition: moved, turned, mirrored (extrusion (0,0,-1)) and scaled with the reference.
TEST(WorldCoordinates, AttributeFromItsDefinitionStandsWhereTheReferenceShowsIt)
{
    struct Case {
        const char* id;
        std::string reference; // the INSERT's groups after its block name
    };
    const Case cases[] = {
        {"moved", " 10\n5.0\n 20\n1.0\n 30\n0.0\n"},
        {"turned a quarter", " 10\n5.0\n 20\n1.0\n 30\n0.0\n 50\n90.0\n"},
        {"mirrored", " 10\n5.0\n 20\n1.0\n 30\n0.0\n" + Normal(-1)},
        {"scaled and turned", " 10\n5.0\n 20\n1.0\n 30\n0.0\n 41\n2.0\n 42\n2.0\n 43\n2.0\n 50\n180.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ReadDrawing d(Drawing("  0\nATTDEF\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n1.0\n 20\n2.0\n"
                              " 30\n0.0\n 40\n0.5\n  1\nD01\n 50\n30.0\n100\nAcDbAttributeDefinition\n  3\nMark\n  2\nMARK\n"
                              " 70\n0\n  0\nINSERT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\nB\n" +
                              c.reference));
        ASSERT_TRUE(d.ok);
        AcDbAttributeDefinition* def = d.open<AcDbAttributeDefinition>("40", AcDb::kForRead);
        AcDbBlockReference* ref = d.open<AcDbBlockReference>("30", AcDb::kForRead);
        ASSERT_NE(nullptr, def);
        ASSERT_NE(nullptr, ref);
        AcDbExtents shown;
        ASSERT_EQ(Acad::eOk, def->getGeomExtents(shown));
        const AcDbExtents expected = Moved(shown, ref->blockTransform());
        AcDbAttribute attr;
        ASSERT_EQ(Acad::eOk, attr.setAttributeFromBlock(def, ref->blockTransform()));
        def->close();
        ref->close();
        AcDbExtents e;
        ASSERT_EQ(Acad::eOk, attr.getGeomExtents(e));
        EXPECT_TRUE(Near(e.minPoint(), expected.minPoint()));
        EXPECT_TRUE(Near(e.maxPoint(), expected.maxPoint()));
    }
}
