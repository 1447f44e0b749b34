// KindGeometry_test.cpp: every entity kind of drawings another program wrote (R12, R2000, R2018;
// plain and turned over, extrusion (0,0,-1)) moved, turned (about z, and out of its plane about
// x), scaled, mirrored and scaled non-uniformly through transformBy is where an independent
// library (ezdxf, platform/arx/tests/ezdxf_geometry.py) puts it, in the saved file (where that
// library's transform is not exact, where the matrix puts the entity's frame), and measures as
// that library measures it; what a matrix cannot carry is refused, named and left as it was.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/EntityGeometry.h"
#include "platform/arx/tests/ReferenceTransforms.h"
#include "testing/ChildProcess.h"
#include "testing/DxfTexts.h"
#include "testing/ForeignDrawings.h"
#include "testing/HeapPeak.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Reference(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_geometry.py") +
                                    "' " + args + " 2>&1");
}

// Writes a drawing of one entity record (R2007) into the folder and reads it.
void ReadOneEntityDrawing(const vt::testing::TempDir& dir, const std::string& record, AcDbDatabase& db)
{
    std::ofstream(dir.file("in.dwg")) << vt::testing::OneEntityDrawing(record);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
}

} // namespace

TEST(KindGeometry, EveryKindMovesAndMeasuresAsTheReferenceDoes)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string made = Reference("make '" + dir.path() + "'");
    std::string cases;
    for (const char* version : {"R12", "R2000", "R2018"}) {
        const std::string original = dir.file(std::string(version) + ".dwg");
        ASSERT_TRUE(std::filesystem::exists(original)) << made;
        std::vector<vt::arx::testing::ReferenceTransform> transforms(std::begin(vt::arx::testing::kReferenceTransforms),
                                                                     std::end(vt::arx::testing::kReferenceTransforms));
        transforms.insert(transforms.end(), std::begin(vt::arx::testing::kFurtherTransforms),
                          std::end(vt::arx::testing::kFurtherTransforms));
        for (const vt::arx::testing::ReferenceTransform& t : transforms) {
            SCOPED_TRACE(std::string(version) + " " + t.name);
            AcDbDatabase db(false, true);
            ASSERT_EQ(Acad::eOk, db.readDwgFile(original.c_str())) << db.vtLastFileError();
            const std::string stem = dir.file(std::string(version) + "-" + t.name + "-api");
            std::ofstream out(stem + ".txt");
            for (const AcDbObjectId& id : vt::arx::testing::ModelSpace(db)) {
                AcDbEntity* e = nullptr;
                ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
                const Acad::ErrorStatus es = e->transformBy(t.m);
                out << vt::arx::testing::HandleOf(e) << " " << vt::arx::KindOf(e) << " " << acadErrorStatusText(es);
                AcDbExtents ext;
                if (e->getGeomExtents(ext) == Acad::eOk) {
                    out.precision(17);
                    for (const AcGePoint3d& p : {ext.minPoint(), ext.maxPoint()}) out << " " << p.x << " " << p.y << " " << p.z;
                }
                out << "\n";
                e->close();
            }
            out.close();
            ASSERT_EQ(Acad::eOk, db.saveAs((stem + ".dwg").c_str())) << db.vtLastFileError();
            cases += std::string(" ") + version + ":" + t.name + ":api";
        }
    }
    const std::string report = Reference("check '" + dir.path() + "'" + cases);
    EXPECT_NE(report.find(", 0 faults"), std::string::npos) << report;
}

// What the reference cannot move (ezdxf refuses shapes and underlays, and leaves a hatch's
// pattern and seed points) moves as the groups say: points in world or the entity's own
// coordinates, turns in the entity's plane, sizes and scales stretched; a viewport's frame moves.
TEST(KindGeometry, KindsTheReferenceCannotMoveMoveAsTheirGroupsSay)
{
    struct Expect {
        int code;
        double x, y, z; // a point, or the value in x
        int nth = 0;    // which group of the code
    };
    struct Case {
        const char* id;
        std::string record; // after "  0\n", handle 30
        AcGeMatrix3d m;
        std::vector<Expect> expect;
    };
    const std::string shape = "SHAPE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbShape\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                              " 40\n2.0\n  2\nBOX\n 50\n10.0\n";
    const std::string underlay = "PDFUNDERLAY\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbUnderlayReference\n340\n0\n"
                                 " 10\n1.0\n 20\n2.0\n 30\n0.0\n 41\n0.5\n 42\n0.5\n 43\n0.5\n 50\n3.0\n";
    // A hatch's pattern (its angle and scale, a line's angle, base point, offset and dashes) and
    // its seed point: ezdxf leaves them as they were.
    const std::string hatch = "HATCH\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbHatch\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                              "210\n0.0\n220\n0.0\n230\n1.0\n  2\nANSI31\n 70\n0\n 71\n0\n 91\n1\n 92\n2\n 72\n0\n"
                              " 73\n1\n 93\n3\n 10\n0.0\n 20\n0.0\n 10\n4.0\n 20\n0.0\n 10\n4.0\n 20\n3.0\n 97\n0\n"
                              " 75\n0\n 76\n1\n 52\n30.0\n 41\n0.5\n 77\n0\n 78\n1\n 53\n45.0\n 43\n1.0\n 44\n2.0\n"
                              " 45\n-0.5\n 46\n0.5\n 79\n2\n 49\n1.0\n 49\n-0.5\n 98\n1\n 10\n1.0\n 20\n1.0\n";
    const Case cases[] = {
        {"a hatch turned a quarter", hatch, AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis),
         {{10, 0, 4, 0, 2}, {10, -1, 1, 0, 4}, {52, 120, 0, 0}, {53, 135, 0, 0}, {43, -2, 0, 0}, {44, 1, 0, 0},
          {45, -0.5, 0, 0}, {46, -0.5, 0, 0}, {41, 0.5, 0, 0}, {49, -0.5, 0, 0, 1}}},
        {"a hatch scaled", hatch, AcGeMatrix3d::scaling(2.0),
         {{10, 8, 6, 0, 3}, {10, 2, 2, 0, 4}, {52, 30, 0, 0}, {41, 1, 0, 0}, {43, 2, 0, 0}, {44, 4, 0, 0}, {45, -1, 0, 0},
          {49, 2, 0, 0}, {49, -1, 0, 0, 1}}},
        {"a shape turned a quarter", shape, AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis),
         {{10, -2, 1, 0}, {50, 100, 0, 0}, {40, 2, 0, 0}}},
        {"a shape scaled", shape, AcGeMatrix3d::scaling(2.0), {{10, 2, 4, 0}, {50, 10, 0, 0}, {40, 4, 0, 0}}},
        {"an underlay turned a quarter", underlay, AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis),
         {{10, -2, 1, 0}, {50, 93, 0, 0}, {41, 0.5, 0, 0}}},
        {"an underlay scaled", underlay, AcGeMatrix3d::scaling(3.0), {{10, 3, 6, 0}, {41, 1.5, 0, 0}, {43, 1.5, 0, 0}}},
        {"a viewport moved", "VIEWPORT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbViewport\n 10\n1.0\n 20\n2.0\n"
                             " 30\n0.0\n 40\n4.0\n 41\n3.0\n 12\n7.0\n 22\n8.0\n",
         AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0)), {{10, 6, 2, 0}, {40, 4, 0, 0}, {12, 7, 8, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        AcDbDatabase db(false, true);
        ReadOneEntityDrawing(dir, c.record, db);
        if (HasFatalFailure()) return;
        const std::vector<AcDbObjectId> ids = vt::arx::testing::ModelSpace(db);
        ASSERT_EQ(1u, ids.size());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(e, ids[0], AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, e->transformBy(c.m));
        for (const Expect& x : c.expect) {
            SCOPED_TRACE(x.code);
            bool found = false;
            int seen = 0;
            for (const vt::arx::DxfGroup& g : AcDbProxyEntity::cast(e)->vtRaw()) {
                if (g.code != x.code || found || seen++ != x.nth) continue;
                found = true;
                if (g.dim) {
                    EXPECT_NEAR(x.x, g.pt[0], 1e-12);
                    EXPECT_NEAR(x.y, g.pt[1], 1e-12);
                    EXPECT_NEAR(x.z, g.pt[2], 1e-12);
                } else {
                    EXPECT_NEAR(x.x, std::strtod(g.text.c_str(), nullptr), 1e-12);
                }
            }
            EXPECT_TRUE(found);
        }
        e->close();
    }
}

// What a matrix cannot carry exactly is refused whole: the entity (its attributes too) is saved
// as it was read, and the reason names the kind's trouble.
TEST(KindGeometry, WhatAMatrixCannotCarryIsRefusedAndLeftAsItWas)
{
    struct Case {
        const char* id;
        std::string record; // after "  0\n", handle 30
        AcGeMatrix3d m;
        Acad::ErrorStatus status;
        vt::arx::Refusal refusal;
    };
    AcGeMatrix3d stretch;
    stretch.entry[0][0] = 2;
    const std::string arc = "ARC\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                            " 40\n3.0\n100\nAcDbArc\n 50\n10.0\n 51\n80.0\n";
    // A shear of the xy plane: x stays, y leans towards x.
    AcGeMatrix3d shear;
    shear.entry[0][1] = 1;
    const std::string text = "TEXT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                             " 40\n1.0\n  1\nA\n100\nAcDbText\n";
    const std::string insert = "INSERT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\n*Model_Space\n"
                               " 10\n1.0\n 20\n2.0\n 30\n0.0\n";
    const std::string attribute = "  0\nATTRIB\n  5\n31\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n1.0\n 20\n2.0\n"
                                  " 30\n0.0\n 40\n0.5\n  1\nFIRST\\PSECOND\n100\nAcDbAttribute\n  2\nNOTE\n 70\n0\n"
                                  "101\nEmbedded Object\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n0.5\n 41\n6.0\n"
                                  "  1\nFIRST\\PSECOND\n  0\nSEQEND\n  5\n32\n100\nAcDbEntity\n  8\n0\n";
    // A spline given by fit points alone; a matrix whose images of the entity overflow.
    const std::string fitSpline = "SPLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbSpline\n 70\n8\n 71\n3\n"
                                  " 72\n0\n 73\n0\n 74\n4\n 11\n0.0\n 21\n0.0\n 31\n0.0\n 11\n3.0\n 21\n4.0\n 31\n0.0\n"
                                  " 11\n7.0\n 21\n1.0\n 31\n0.0\n 11\n9.0\n 21\n6.0\n 31\n0.0\n";
    const AcGeMatrix3d huge = AcGeMatrix3d::scaling(1e300);
    const AcGeMatrix3d notFinite = AcGeMatrix3d::translation(AcGeVector3d(std::nan(""), 0, 0));
    const Case cases[] = {
        {"a fit-point spline stretched", fitSpline, stretch, Acad::eCannotScaleNonUniformly,
         vt::arx::Refusal::kNonUniformScale},
        {"a fit-point spline sheared", fitSpline, shear, Acad::eCannotScaleNonUniformly,
         vt::arx::Refusal::kNonUniformScale},
        {"a line scaled past what a number holds", "LINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                                                  " 10\n1e200\n 20\n2.0\n 30\n0.0\n 11\n4.0\n 21\n5.0\n 31\n0.0\n",
         huge, Acad::eNotApplicable, vt::arx::Refusal::kNotFinite},
        {"a circle scaled past what a number holds", "CIRCLE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n"
                                                    " 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n3.0\n",
         huge, Acad::eNotApplicable, vt::arx::Refusal::kNotFinite},
        {"an arc scaled past what a number holds", arc, huge, Acad::eNotApplicable, vt::arx::Refusal::kNotFinite},
        {"a text moved by no number", text, notFinite, Acad::eNotApplicable, vt::arx::Refusal::kNotFinite},
        {"a reference scaled past what a number holds", insert, huge, Acad::eNotApplicable,
         vt::arx::Refusal::kNotFinite},
        {"a fit-point spline scaled past what a number holds", fitSpline, huge, Acad::eNotApplicable,
         vt::arx::Refusal::kNotFinite},
        {"an arc under a non-uniform scale", arc, stretch, Acad::eCannotScaleNonUniformly,
         vt::arx::Refusal::kNonUniformScale},
        // A circle, a polyline's arcs and widths, a multi-line text: the scale would distort them.
        {"a circle", "CIRCLE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                     " 40\n3.0\n", stretch, Acad::eCannotScaleNonUniformly, vt::arx::Refusal::kNonUniformScale},
        {"a light-weight polyline with an arc", "LWPOLYLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n"
                                                " 70\n0\n 10\n0.0\n 20\n0.0\n 42\n0.5\n 10\n4.0\n 20\n0.0\n",
         stretch, Acad::eCannotScaleNonUniformly, vt::arx::Refusal::kNonUniformScale},
        {"a light-weight polyline with widths", "LWPOLYLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n"
                                                " 90\n2\n 70\n0\n 10\n0.0\n 20\n0.0\n 40\n0.5\n 41\n0.5\n"
                                                " 10\n4.0\n 20\n0.0\n",
         shear, Acad::eCannotScaleNonUniformly, vt::arx::Refusal::kNonUniformScale},
        {"a multi-line text", "MTEXT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbMText\n 10\n1.0\n 20\n2.0\n"
                              " 30\n0.0\n 40\n0.5\n  1\nNOTE\n", stretch, Acad::eCannotScaleNonUniformly,
         vt::arx::Refusal::kNonUniformScale},
        // A text leant past 85 degrees; a reference turned so that its block's axes would lean; a
        // reference whose multi-line attribute cannot follow the scale.
        {"a text leant too far", text, [] { AcGeMatrix3d m; m.entry[0][1] = 20; return m; }(),
         Acad::eCannotScaleNonUniformly, vt::arx::Refusal::kNonUniformScale},
        {"a turned reference", insert + " 50\n30.0\n", stretch, Acad::eCannotScaleNonUniformly,
         vt::arx::Refusal::kNonUniformScale},
        {"a reference with a multi-line attribute", insert + " 66\n1\n" + attribute, stretch,
         Acad::eCannotScaleNonUniformly, vt::arx::Refusal::kNonUniformScale},
        // An ellipse flattened into a line.
        {"an ellipse flattened", "ELLIPSE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbEllipse\n 10\n1.0\n 20\n2.0\n"
                                 " 30\n0.0\n 11\n3.0\n 21\n0.0\n 31\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n 40\n0.5\n"
                                 " 41\n0.0\n 42\n6.283185307179586\n",
         [] { AcGeMatrix3d m; m.entry[1][1] = 0; return m; }(), Acad::eCannotScaleNonUniformly,
         vt::arx::Refusal::kNonUniformScale},
        {"a body", "3DSOLID\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbModelerGeometry\n 70\n1\n",
         AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0)), Acad::eNotApplicable, vt::arx::Refusal::kNoBodyGeometry},
        {"a kind not described", "POINTCLOUD\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPointCloud\n 10\n1.0\n 20\n2.0\n 30\n0.0\n",
         AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0)), Acad::eNotApplicable, vt::arx::Refusal::kUnknownKind},
        {"a viewport turned", "VIEWPORT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbViewport\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                              " 40\n4.0\n 41\n3.0\n",
         AcGeMatrix3d::rotation(0.5, AcGeVector3d::kZAxis), Acad::eNotApplicable, vt::arx::Refusal::kUprightFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        AcDbDatabase db(false, true);
        ReadOneEntityDrawing(dir, c.record, db);
        if (HasFatalFailure()) return;
        const std::vector<AcDbObjectId> ids = vt::arx::testing::ModelSpace(db);
        ASSERT_EQ(1u, ids.size());
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("before.dwg").c_str())) << db.vtLastFileError();
        AcDbEntity* e = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(e, ids[0], AcDb::kForWrite));
        const Acad::ErrorStatus es = e->transformBy(c.m);
        EXPECT_EQ(c.status, es);
        EXPECT_EQ(c.refusal, vt::arx::RefusalOf(e, c.m, es));
        e->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("after.dwg").c_str())) << db.vtLastFileError();
        auto saved = [&](const char* name) {
            std::ifstream in(dir.file(name));
            std::stringstream text;
            text << in.rdbuf();
            const std::string all = text.str();
            const size_t from = all.find("ENTITIES");
            return from == std::string::npos ? all : all.substr(from);
        };
        EXPECT_EQ(saved("before.dwg"), saved("after.dwg"));
    }
}

// A copy of an object read from a drawing without subclass markers (R12) is the object: its
// points and its block come along (a copy used to take none of the record's groups).
TEST(KindGeometry, CopyOfAnObjectOfAnR12DrawingKeepsItsGroups)
{
    vt::testing::TempDir dir;
    std::ofstream(dir.file("in.dwg")) << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                                         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nB\n 70\n0\n 10\n0.0\n 20\n0.0\n"
                                         " 30\n0.0\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n"
                                         " 31\n0.0\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
                                         "  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  5\n30\n  8\n0\n  2\nB\n 10\n4.0\n"
                                         " 20\n5.0\n 30\n0.0\n  0\nARC\n  5\n31\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                                         " 40\n3.0\n 50\n10.0\n 51\n80.0\n  0\nENDSEC\n  0\nEOF\n";
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
    for (const AcDbObjectId& id : vt::arx::testing::ModelSpace(db)) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForRead));
        const std::string kind = vt::arx::KindOf(e);
        SCOPED_TRACE(kind);
        AcDbExtents before;
        ASSERT_EQ(Acad::eOk, e->getGeomExtents(before));
        AcDbObjectId block;
        if (AcDbBlockReference* br = AcDbBlockReference::cast(e)) block = br->blockTableRecord();
        e->close();
        AcDbObjectIdArray source;
        source.append(id);
        AcDbIdMapping map;
        AcDbObjectId owner = db.modelSpaceId();
        ASSERT_EQ(Acad::eOk, db.deepCloneObjects(source, owner, map));
        for (const AcDbIdPair& p : map.pairs()) {
            if (!p.isCloned() || !p.isPrimary()) continue;
            AcDbEntity* c = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(c, p.value(), AcDb::kForRead));
            AcDbExtents after;
            ASSERT_EQ(Acad::eOk, c->getGeomExtents(after));
            EXPECT_EQ(before.minPoint(), after.minPoint());
            EXPECT_EQ(before.maxPoint(), after.maxPoint());
            if (AcDbBlockReference* br = AcDbBlockReference::cast(c)) {
                EXPECT_EQ(block, br->blockTableRecord());
            }
            c->close();
        }
    }
}

// An entity of a turned-over plane (extrusion 0,0,-1) moved within its plane keeps the zeros it
// had: no coordinate that did not change is written as -0.0.
TEST(KindGeometry, MovedInATurnedOverPlaneWritesNoNegativeZero)
{
    const std::string below = "210\n0.0\n220\n0.0\n230\n-1.0\n";
    const char* records[] = {
        "CIRCLE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n-1.0\n 20\n2.0\n 30\n0.0\n 40\n3.0\n",
        "ARC\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n-1.0\n 20\n2.0\n 30\n0.0\n 40\n3.0\n",
        "LWPOLYLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n 70\n0\n 10\n-1.0\n 20\n2.0\n"
        " 10\n4.0\n 20\n-5.0\n",
        "TEXT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n-1.0\n 20\n2.0\n 30\n0.0\n 40\n1.0\n  1\nA\n",
        "INSERT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\n*Model_Space\n 10\n-1.0\n 20\n2.0\n 30\n0.0\n",
    };
    for (const char* record : records) {
        std::string r = record;
        // The extrusion ends the entity's own part (an arc's before its AcDbArc part).
        r += below;
        if (r.rfind("ARC", 0) == 0) r += "100\nAcDbArc\n 50\n10.0\n 51\n80.0\n";
        SCOPED_TRACE(r.substr(0, r.find('\n')));
        vt::testing::TempDir dir;
        AcDbDatabase db(false, true);
        ReadOneEntityDrawing(dir, r, db);
        if (HasFatalFailure()) return;
        const std::vector<AcDbObjectId> ids = vt::arx::testing::ModelSpace(db);
        ASSERT_EQ(1u, ids.size());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(e, ids[0], AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(3, -2, 0))));
        e->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        std::ifstream in(dir.file("out.dwg"));
        std::stringstream text;
        text << in.rdbuf();
        const std::string saved = text.str();
        const size_t at = saved.find("ENTITIES");
        ASSERT_NE(std::string::npos, at);
        EXPECT_EQ(std::string::npos, saved.find("\n-0.0", at)) << saved.substr(at, 600);
    }
}

// The extents of a curve are its exact box: an arc's, an elliptic arc's and a spline's points
// furthest along each axis count wherever they fall between the points a view draws, and a
// polyface mesh's vertex no face names is not part of it.
TEST(KindGeometry, ExtentsOfCurvesAreTheirExactBox)
{
    // A cubic Bezier span (0,0) (0,1000) (300,600) (1000,0): y = 3t(1-t)(1000 - 400t), highest
    // where 3600t^2 - 8400t + 3000 = 0.
    const double top = (8400 - std::sqrt(8400.0 * 8400 - 4 * 3600.0 * 3000)) / 7200;
    struct Case {
        const char* id;
        std::string record; // after "  0\n", handle 30
        AcGePoint3d min, max;
    };
    const Case cases[] = {
        // A bulge of 0.3 over a chord of 1000 sags 150 below it.
        {"a polyline's arc", "LWPOLYLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n 70\n0\n"
                             " 10\n0.0\n 20\n0.0\n 42\n0.3\n 10\n1000.0\n 20\n0.0\n",
         AcGePoint3d(0, -150, 0), AcGePoint3d(1000, 0, 0)},
        {"an elliptic arc", "ELLIPSE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbEllipse\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                            " 11\n1000.0\n 21\n0.0\n 31\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n 40\n0.5\n 41\n0.1\n 42\n3.0\n",
         AcGePoint3d(1000 * std::cos(3.0), 500 * std::sin(0.1), 0), AcGePoint3d(1000 * std::cos(0.1), 500, 0)},
        {"a spline", "SPLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbSpline\n 70\n8\n 71\n3\n 72\n8\n 73\n4\n 74\n0\n"
                     " 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n"
                     " 10\n0.0\n 20\n0.0\n 30\n0.0\n 10\n0.0\n 20\n1000.0\n 30\n0.0\n 10\n300.0\n 20\n600.0\n 30\n0.0\n"
                     " 10\n1000.0\n 20\n0.0\n 30\n0.0\n",
         AcGePoint3d(0, 0, 0), AcGePoint3d(1000, 3 * top * (1 - top) * (1000 - 400 * top), 0)},
        {"a polyface mesh", "POLYLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyFaceMesh\n 66\n1\n 10\n0.0\n 20\n0.0\n"
                            " 30\n0.0\n 70\n64\n 71\n3\n 72\n1\n"
                            "  0\nVERTEX\n  5\n31\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n"
                            " 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n192\n"
                            "  0\nVERTEX\n  5\n32\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n"
                            " 10\n10.0\n 20\n0.0\n 30\n0.0\n 70\n192\n"
                            "  0\nVERTEX\n  5\n33\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n"
                            " 10\n500.0\n 20\n500.0\n 30\n0.0\n 70\n192\n"
                            "  0\nVERTEX\n  5\n34\n100\nAcDbEntity\n  8\n0\n100\nAcDbFaceRecord\n 10\n0.0\n 20\n0.0\n"
                            " 30\n0.0\n 70\n128\n 71\n1\n 72\n2\n"
                            "  0\nSEQEND\n  5\n35\n100\nAcDbEntity\n  8\n0\n",
         AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        AcDbDatabase db(false, true);
        ReadOneEntityDrawing(dir, c.record, db);
        if (HasFatalFailure()) return;
        const std::vector<AcDbObjectId> ids = vt::arx::testing::ModelSpace(db);
        ASSERT_EQ(1u, ids.size());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(e, ids[0], AcDb::kForRead));
        AcDbExtents ext;
        ASSERT_EQ(Acad::eOk, e->getGeomExtents(ext));
        e->close();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.min[k], ext.minPoint()[k], 1e-9 * 1000) << "min " << k;
            EXPECT_NEAR(c.max[k], ext.maxPoint()[k], 1e-9 * 1000) << "max " << k;
        }
    }
}

// A spline's extents cost in proportion to its bytes, however many its fit points and however
// high its degree: a spline through 8,000 fit points and one of degree 60 over 3,000 control
// points are read and measured in a child process within 64 bytes a byte of their file (the
// curve through fit points was solved as a dense system, some 2,500 bytes a byte). Their boxes
// hold the curve: the fit points' span exactly, the control points' box for the high degree.
TEST(KindGeometry, SplineExtentsCostInProportionToTheirBytes)
{
    struct Case {
        const char* what;
        std::string record;
        AcGePoint3d min, max; // what the box must hold
        double minX, maxX;    // its exact x range
    };
    const Case cases[] = {
        {"8,000 fit points", vt::testing::FitPointSpline(8000), AcGePoint3d(0, -4.9, 0), AcGePoint3d(7999, 4.9, 0), 0, 7999},
        {"degree 60 over 3,000 control points", vt::testing::ControlPointSpline(60, 3000), AcGePoint3d(0, -5, 0),
         AcGePoint3d(2999, 5, 0), 0, 2999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir dir, small;
        std::ofstream(dir.file("in.dwg")) << vt::testing::OneEntityDrawing(c.record);
        const size_t bytes = std::filesystem::file_size(dir.file("in.dwg"));
        const std::string path = dir.file("in.dwg");
        vt::testing::ChildProcess child([&](vt::testing::ChildProcess& self) {
            { // what the first read of a process sets up once is not the drawing's
                AcDbDatabase first(false, true);
                ReadOneEntityDrawing(small, "POINT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n0.0\n 20\n0.0\n 30\n0.0\n", first);
            }
            vt::testing::HeapPeak peak;
            AcDbDatabase* db = new AcDbDatabase(false, true);
            if (db->readDwgFile(path.c_str()) != Acad::eOk) return 1;
            const std::vector<AcDbObjectId> ids = vt::arx::testing::ModelSpace(*db);
            AcDbEntity* e = nullptr;
            if (ids.size() != 1 || acdbOpenObject(e, ids[0], AcDb::kForRead) != Acad::eOk) return 2;
            AcDbExtents ext;
            if (e->getGeomExtents(ext) != Acad::eOk) return 3;
            e->close();
            const long long most = peak.Bytes();
            char line[256];
            std::snprintf(line, sizeof line, "%lld %.17g %.17g %.17g %.17g", most, ext.minPoint().x, ext.minPoint().y,
                          ext.maxPoint().x, ext.maxPoint().y);
            self.Send(line);
            return 0; // the database is left to the child's end: only the read and the measure count
        });
        ASSERT_TRUE(child.started());
        std::string line;
        ASSERT_TRUE(child.ReadLine(line)) << "the child did not measure the spline";
        EXPECT_EQ(0, child.Wait());
        long long peak = -1;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_EQ(5, std::sscanf(line.c_str(), "%lld %lf %lf %lf %lf", &peak, &x0, &y0, &x1, &y1)) << line;
        EXPECT_NEAR(c.minX, x0, 1e-6);
        EXPECT_NEAR(c.maxX, x1, 1e-6);
        EXPECT_LE(y0, c.min.y);
        EXPECT_GE(y1, c.max.y);
        ASSERT_GE(peak, 0) << "the peak cannot be measured here";
        EXPECT_LE(static_cast<size_t>(peak), 64 * bytes)
                << "file " << bytes << " bytes, peak " << peak << " ("
                << static_cast<double>(peak) / static_cast<double>(bytes) << " bytes a file byte)";
    }
}

// A translation moves points and nothing else: radii, angles, ratios, heights, scales, widths,
// bulges, knots, extrusions and directions keep their text, modelled kinds and kinds kept as
// their groups alike, in planes turned off the world's too (a move of an ellipse wrote its ratio
// 0.025 as 0.02499999999999991, a turned text's angle and a tilted circle's radius likewise); a
// coordinate the move does not change (z here, for what lies in the world's plane) keeps its
// text too.
TEST(KindGeometry, ATranslationChangesOnlyTheCoordinatesItMoves)
{
    const std::string e = "100\nAcDbEntity\n  8\n0\n";
    const std::string records =
        "ELLIPSE\n  5\n30\n" + e + "100\nAcDbEllipse\n 10\n1.1\n 20\n2.2\n 30\n0.3\n 11\n4.0\n 21\n0.7\n 31\n0.0\n"
        "210\n0.0\n220\n0.0\n230\n1.0\n 40\n0.025\n 41\n0.1\n 42\n3.0\n"
        "  0\nCIRCLE\n  5\n31\n" + e + "100\nAcDbCircle\n 39\n0.5\n 10\n1.1\n 20\n2.2\n 30\n0.3\n 40\n0.025\n"
        "210\n0.6\n220\n0.0\n230\n0.8\n"
        "  0\nARC\n  5\n32\n" + e + "100\nAcDbCircle\n 10\n1.1\n 20\n2.2\n 30\n0.3\n 40\n0.025\n"
        "210\n0.0\n220\n0.6\n230\n0.8\n100\nAcDbArc\n 50\n10.1\n 51\n80.3\n"
        "  0\nTEXT\n  5\n33\n" + e + "100\nAcDbText\n 10\n1.1\n 20\n2.2\n 30\n0.3\n 40\n0.025\n  1\nA\n 50\n33.3\n"
        " 41\n0.7\n 51\n12.5\n210\n0.6\n220\n0.0\n230\n0.8\n100\nAcDbText\n"
        "  0\nINSERT\n  5\n34\n" + e + "100\nAcDbBlockReference\n  2\n*Model_Space\n 10\n1.1\n 20\n2.2\n 30\n0.3\n"
        " 41\n0.025\n 42\n0.025\n 43\n0.025\n 50\n17.1\n210\n0.0\n220\n0.6\n230\n0.8\n"
        "  0\nLWPOLYLINE\n  5\n35\n" + e + "100\nAcDbPolyline\n 90\n2\n 70\n0\n 38\n0.3\n 10\n1.1\n 20\n2.2\n"
        " 40\n0.025\n 41\n0.025\n 42\n0.025\n 10\n4.1\n 20\n2.7\n210\n0.6\n220\n0.0\n230\n0.8\n"
        "  0\nSPLINE\n  5\n36\n" + e + "100\nAcDbSpline\n 70\n8\n 71\n3\n 72\n8\n 73\n4\n 74\n0\n"
        " 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n0.025\n 40\n0.025\n 40\n0.025\n 40\n0.025\n"
        " 10\n0.1\n 20\n0.2\n 30\n0.3\n 10\n0.1\n 20\n1.2\n 30\n0.3\n 10\n3.1\n 20\n0.6\n 30\n0.3\n"
        " 10\n1.1\n 20\n0.7\n 30\n0.3\n"
        "  0\nMTEXT\n  5\n37\n" + e + "100\nAcDbMText\n 10\n1.1\n 20\n2.2\n 30\n0.3\n 40\n0.025\n 41\n0.7\n"
        " 71\n1\n  1\nNOTE\n210\n0.6\n220\n0.0\n230\n0.8\n 11\n0.0\n 21\n1.0\n 31\n0.0\n";
    vt::testing::TempDir dir;
    AcDbDatabase db(false, true);
    ReadOneEntityDrawing(dir, records, db);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("before.dwg").c_str())) << db.vtLastFileError();
    const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(3, -2, 0));
    const std::vector<AcDbObjectId> ids = vt::arx::testing::ModelSpace(db);
    ASSERT_EQ(8u, ids.size());
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(ent, id, AcDb::kForWrite));
        EXPECT_EQ(Acad::eOk, ent->transformBy(move)) << vt::arx::KindOf(ent);
        ent->close();
    }
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("after.dwg").c_str())) << db.vtLastFileError();
    auto entities = [&](const char* name) {
        std::ifstream in(dir.file(name));
        std::vector<std::string> lines;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "ENTITIES") inside = true;
            else if (inside && line == "ENDSEC") break;
            if (inside) lines.push_back(line);
        }
        return lines;
    };
    const std::vector<std::string> before = entities("before.dwg"), after = entities("after.dwg");
    ASSERT_EQ(before.size(), after.size()) << "a translation added or removed groups";
    std::string record;
    bool tilted = false; // the record's plane is not the world's
    for (size_t i = 1; i + 1 < before.size(); i += 2) {
        const int code = std::atoi(before[i].c_str());
        ASSERT_EQ(before[i], after[i]) << "line " << i;
        if (code == 0) {
            record = before[i + 1];
            tilted = false;
            for (size_t k = i + 2; k + 1 < before.size() && before[k] != "  0"; k += 2)
                tilted = tilted || ((before[k] == "210" || before[k] == "220") && before[k + 1] != "0.0");
        }
        if (code >= 10 && code <= 29) continue; // x and y of points: moved
        // z of a point: kept where the entity's points are in world coordinates or its plane
        // is the world's.
        const bool worldZ = !tilted || record == "ELLIPSE" || record == "MTEXT" || record == "SPLINE";
        if (code >= 30 && code <= 39 && !worldZ) continue;
        EXPECT_EQ(before[i + 1], after[i + 1]) << record << " group " << code;
    }
}
