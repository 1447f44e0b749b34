// DxfForms_test.cpp: drawings in the forms other programs give them, checked against an
// independent library (ezdxf, platform/arx/tests/ezdxf_forms.py): points written without their z
// (or their y), moved and turned out of their plane.
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Forms(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_forms.py") +
                                    "' " + args + " 2>&1");
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each line of the reference's "points" answer by its handle.
std::map<std::string, std::string> PointsByHandle(const std::string& file)
{
    std::map<std::string, std::string> out;
    std::istringstream in(Forms("points '" + file + "'"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        if (sp != std::string::npos) out[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return out;
}

Acad::ErrorStatus TransformAll(AcDbDatabase& db, const AcGeMatrix3d& m)
{
    AcDbBlockTableRecord* ms = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead);
    if (es != Acad::eOk) return es;
    const std::vector<AcDbObjectId> ids = ms->vtEntities();
    ms->close();
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* e = nullptr;
        if ((es = acdbOpenObject(e, id, AcDb::kForWrite)) != Acad::eOk) return es;
        es = e->transformBy(m);
        e->close();
        if (es != Acad::eOk) return es;
    }
    return Acad::eOk;
}

// Entities as 2D writers give them: no 30 group anywhere (a POINT of x alone too).
const char kFlatEntities[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nPOINT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n1.0\n 20\n2.0\n"
    "  0\nPOINT\n  5\n31\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n5.0\n"
    "  0\nSOLID\n  5\n32\n100\nAcDbEntity\n  8\n0\n100\nAcDbTrace\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n0.0\n"
    " 12\n0.0\n 22\n1.0\n 13\n1.0\n 23\n1.0\n"
    "  0\nTRACE\n  5\n33\n100\nAcDbEntity\n  8\n0\n100\nAcDbTrace\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n0.0\n"
    " 12\n0.0\n 22\n1.0\n 13\n1.0\n 23\n1.0\n"
    "  0\n3DFACE\n  5\n34\n100\nAcDbEntity\n  8\n0\n100\nAcDbFace\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n0.0\n"
    " 12\n1.0\n 22\n1.0\n 13\n0.0\n 23\n1.0\n"
    "  0\nARC\n  5\n35\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n1.0\n 20\n2.0\n 40\n1.0\n100\nAcDbArc\n"
    " 50\n0.0\n 51\n90.0\n"
    "  0\nSPLINE\n  5\n36\n100\nAcDbEntity\n  8\n0\n100\nAcDbSpline\n 70\n8\n 71\n3\n 72\n8\n 73\n4\n 74\n0\n"
    " 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n0.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n 40\n1.0\n"
    " 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n1.0\n 10\n2.0\n 20\n1.0\n 10\n3.0\n 20\n0.0\n"
    "  0\nRAY\n  5\n37\n100\nAcDbEntity\n  8\n0\n100\nAcDbRay\n 10\n1.0\n 20\n1.0\n 11\n1.0\n 21\n0.0\n"
    "  0\nXLINE\n  5\n38\n100\nAcDbEntity\n  8\n0\n100\nAcDbXline\n 10\n1.0\n 20\n1.0\n 11\n0.0\n 21\n1.0\n"
    "  0\nSHAPE\n  5\n39\n100\nAcDbEntity\n  8\n0\n100\nAcDbShape\n 10\n4.0\n 20\n5.0\n 40\n1.0\n  2\nBOX\n"
    "  0\nTOLERANCE\n  5\n3A\n100\nAcDbEntity\n  8\n0\n100\nAcDbFcf\n  3\nStandard\n 10\n6.0\n 20\n7.0\n"
    "  1\n{\\Fgdt;j}%%v0.1\n 11\n1.0\n 21\n0.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

} // namespace

// A point its file gives without z (or without y) moved out of its plane is saved where the move
// put it: the coordinate the file left out is written where it is no longer 0. A record the move
// leaves in its plane keeps the coordinates its file gave, and an untouched save adds none.
TEST(DxfForms, PointsWithoutZMovedOutOfTheirPlaneAreSavedWhereTheyWent)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    std::ofstream(dir.file("flat.dwg"), std::ios::binary) << kFlatEntities;
    struct Case {
        const char* name;
        AcGeMatrix3d m;
        std::map<std::string, std::string> expect; // by handle: the reference's line
    };
    const AcGeMatrix3d up = AcGeMatrix3d::translation(AcGeVector3d(0, 0, 3));
    const AcGeMatrix3d turn = AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis, AcGePoint3d::kOrigin);
    const std::vector<Case> cases = {
        {"up",
         up,
         {{"30", "POINT location=1,2,3"},
          {"31", "POINT location=5,0,3"},
          {"32", "SOLID vtx0=0,0,3 vtx1=1,0,3 vtx2=0,1,3 vtx3=1,1,3"},
          {"33", "TRACE vtx0=0,0,3 vtx1=1,0,3 vtx2=0,1,3 vtx3=1,1,3"},
          {"34", "3DFACE vtx0=0,0,3 vtx1=1,0,3 vtx2=1,1,3 vtx3=0,1,3"},
          {"35", "ARC center=1,2,3"},
          {"36", "SPLINE cp=0,0,3 cp=1,1,3 cp=2,1,3 cp=3,0,3"},
          {"37", "RAY start=1,1,3 unit_vector=1,0,0"},
          {"38", "XLINE start=1,1,3 unit_vector=0,1,0"},
          {"39", "SHAPE insert=4,5,3"},
          {"3A", "TOLERANCE insert=6,7,3 x_axis_vector=1,0,0"}}},
        {"turned",
         turn,
         {{"30", "POINT location=-2,1,0"},
          {"31", "POINT location=0,5,0"},
          {"35", "ARC center=-2,1,0"},
          {"39", "SHAPE insert=-5,4,0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("flat.dwg").c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, TransformAll(db, c.m));
        const std::string saved = dir.file(std::string(c.name) + ".dwg");
        ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
        const std::map<std::string, std::string> got = PointsByHandle(saved);
        for (const auto& [handle, line] : c.expect) {
            const auto it = got.find(handle);
            ASSERT_NE(it, got.end()) << handle << "\n" << Slurp(saved);
            EXPECT_EQ(line, it->second) << handle;
        }
    }
}

// A move within the plane writes no z the file left out; an untouched save adds none either.
TEST(DxfForms, PointsWithoutZMovedInTheirPlaneStayWithoutZ)
{
    vt::testing::TempDir dir;
    std::ofstream(dir.file("flat.dwg"), std::ios::binary) << kFlatEntities;
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "untouched");
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("flat.dwg").c_str())) << db.vtLastFileError();
        if (move) {
            ASSERT_EQ(Acad::eOk, TransformAll(db, AcGeMatrix3d::translation(AcGeVector3d(2, 1, 0))));
        }
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        const std::string file = Slurp(dir.file("out.dwg"));
        const size_t from = file.find("ENTITIES\n");
        ASSERT_NE(std::string::npos, from) << file;
        const std::string saved = file.substr(from, file.find("ENDSEC", from) - from);
        for (const char* z : {"\n 30\n", "\n 31\n", "\n 32\n", "\n 33\n"})
            EXPECT_EQ(std::string::npos, saved.find(z)) << z << "\n" << saved;
    }
}
