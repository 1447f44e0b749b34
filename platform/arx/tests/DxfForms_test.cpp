// DxfForms_test.cpp: drawings in the forms other programs give them, checked against an
// independent library (ezdxf, platform/arx/tests/ezdxf_forms.py): points written without their z
// (or their y), moved and turned out of their plane.
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/tests/SavedRecords.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

AcDbObjectId FirstOfKind(AcDbDatabase& db, const char* kind)
{
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return {};
    AcDbObjectId found;
    for (const AcDbObjectId& id : ms->vtEntities()) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
        const bool hit = std::string(e->isA()->dxfName()) == kind;
        e->close();
        if (hit) {
            found = id;
            break;
        }
    }
    ms->close();
    return found;
}

} // namespace

// A binary DXF drawing of every version ezdxf writes is read; saved with no change it is the same
// file byte for byte (R12, converted to the current format, is written as binary DXF too); edited,
// it is saved as binary DXF that the reference reads with the edit.
TEST(DxfForms, BinaryDrawingsAreReadAndSavedAsBinary)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    for (const char* version : {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"}) {
        SCOPED_TRACE(version);
        const std::string original = dir.file(std::string(version) + ".dxf");
        const std::string made = Forms(std::string("make ") + version + " '" + original + "'");
        ASSERT_EQ(0, Slurp(original).compare(0, 18, "AutoCAD Binary DXF")) << made;
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(original.c_str())) << db.vtLastFileError();
        EXPECT_TRUE(db.vtReadBinary());
        const std::string same = dir.file(std::string(version) + "-same.dxf");
        ASSERT_EQ(Acad::eOk, db.saveAs(same.c_str())) << db.vtLastFileError();
        const std::string saved = Slurp(same);
        ASSERT_EQ(0, saved.compare(0, 18, "AutoCAD Binary DXF"));
        if (std::string(version) != "R12") {
            EXPECT_TRUE(saved == Slurp(original)) << "the untouched save differs";
        }
        const std::string before = Forms("points '" + same + "'");
        EXPECT_NE(std::string::npos, before.find("LINE end=10,5,0 start=0,0,0")) << before;
        EXPECT_NE(std::string::npos, before.find("INSERT insert=8,5,0")) << before;

        AcDbEntity* line = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(line, FirstOfKind(db, "LINE"), AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, line->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3))));
        line->close();
        const std::string moved = dir.file(std::string(version) + "-moved.dxf");
        ASSERT_EQ(Acad::eOk, db.saveAs(moved.c_str())) << db.vtLastFileError();
        ASSERT_EQ(0, Slurp(moved).compare(0, 18, "AutoCAD Binary DXF"));
        const std::string after = Forms("points '" + moved + "'");
        EXPECT_NE(std::string::npos, after.find("LINE end=11,7,3 start=1,2,3")) << after;
        EXPECT_NE(std::string::npos, after.find("CIRCLE center=3,4,0")) << after;

        AcDbDatabase again(false, true);
        ASSERT_EQ(Acad::eOk, again.readDwgFile(moved.c_str())) << again.vtLastFileError();
    }
}

// Strings hold what an ASCII line cannot (a line feed, a carriage return, a caret before a
// letter): read from binary DXF they are those characters, and written back as the same bytes.
// A file that ends inside a group, or names a code no group has, is refused by its place.
TEST(DxfForms, BinaryValuesComeBackAsTheirBytesAndDamageIsNamed)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string ascii = dir.file("in.dxf");
    std::ofstream(ascii, std::ios::binary)
        << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n"
           "  0\nTEXT\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n1.5\n 20\n-0.1\n 30\n1e+300\n 40\n2.5\n"
           "  1\nplan^Jx\n100\nAcDbText\n"
           "  0\nENDSEC\n  0\nEOF\n";
    const std::string binary = dir.file("in-bin.dxf");
    const std::string made = Forms("binary '" + ascii + "' '" + binary + "'");
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(binary.c_str())) << db.vtLastFileError() << made;
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dxf").c_str())) << db.vtLastFileError();
    EXPECT_TRUE(Slurp(dir.file("out.dxf")) == Slurp(binary));

    const std::string bytes = Slurp(binary);
    struct Damage {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string badCode = bytes;
    badCode[22] = '\x30';
    badCode[23] = '\x75'; // code 30000
    const std::vector<Damage> damages = {
        {"cut in a real", bytes.substr(0, bytes.find("AcDbText") + 20), "ends inside its group"},
        {"cut in a string", bytes.substr(0, bytes.size() - 2), "ends inside its group"},
        {"no such code", badCode, "which no group has"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::ofstream(dir.file("bad.dxf"), std::ios::binary) << d.bytes;
        AcDbDatabase bad(false, true);
        EXPECT_EQ(Acad::eDwgNeedsRecovery, bad.readDwgFile(dir.file("bad.dxf").c_str()));
        EXPECT_NE(std::string::npos, std::string(bad.vtLastFileError()).find(d.says)) << bad.vtLastFileError();
    }
}

// Comments (999) stand wherever a group may: before the first section, as a section's first
// groups (before and after its name), inside a header and a record, between records and between
// sections. The drawing is read; saved with no change it is the file it was, byte for byte;
// edited, each comment is still where it stood.
TEST(DxfForms, CommentsAnywhereAreReadAndKeptWhereTheyStood)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string made = Forms("make R2000 '" + dir.file("ezdxf.dxf") + "' ascii");
    std::string plain;
    {
        // The drawing as a save writes it, so that an untouched save gives back each byte.
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("ezdxf.dxf").c_str())) << db.vtLastFileError() << made;
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("plain.dxf").c_str())) << db.vtLastFileError();
        plain = Slurp(dir.file("plain.dxf"));
    }
    struct Place {
        const char* after; // the comment follows the first of these lines
        const char* comment;
    };
    const std::vector<Place> places = {
        {"", "opening"},
        {"  2\nHEADER\n", "the header's first group"},
        {"$ACADVER\n  1\nAC1015\n", "between header variables"},
        {"  2\nTABLES\n", "the tables' first group"},
        {"  2\nBLOCKS\n", "the blocks' first group"},
        {"  2\nENTITIES\n", "the entities' first group"},
        {"100\nAcDbLine\n", "inside a line"},
        {"100\nAcDbCircle\n", "inside a circle"},
        {"  2\nOBJECTS\n", "the objects' first group"},
        {"  0\nENDSEC\n", "after the header"},
    };
    std::string text = plain;
    for (const Place& p : places) {
        const size_t at = *p.after ? text.find(p.after) : 0;
        ASSERT_NE(std::string::npos, at) << p.after;
        text.insert(at + std::string(p.after).size(), std::string("999\n") + p.comment + "\n");
    }
    // Between the last two records of the entities, and before the end of the file.
    const size_t endEntities = text.find("  0\nENDSEC\n", text.find("ENTITIES\n"));
    text.insert(text.rfind("  0\n", endEntities - 1), "999\nbetween entities\n");
    text.insert(text.rfind("  0\nEOF\n"), "999\nbefore the end\n");
    std::ofstream(dir.file("commented.dxf"), std::ios::binary) << text;

    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("commented.dxf").c_str())) << db.vtLastFileError();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("same.dxf").c_str())) << db.vtLastFileError();
    EXPECT_EQ(text, Slurp(dir.file("same.dxf")));

    AcDbEntity* line = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(line, FirstOfKind(db, "LINE"), AcDb::kForWrite));
    ASSERT_EQ(Acad::eOk, line->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3))));
    line->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("moved.dxf").c_str())) << db.vtLastFileError();
    const std::string moved = Slurp(dir.file("moved.dxf"));
    for (const Place& p : places)
        EXPECT_NE(std::string::npos, moved.find(std::string(p.after) + "999\n" + p.comment + "\n")) << p.comment;
    EXPECT_NE(std::string::npos, moved.find("999\nbetween entities\n  0\n"));
    EXPECT_NE(std::string::npos, moved.find("999\nbefore the end\n  0\nEOF\n"));
    const std::string seen = Forms("points '" + dir.file("moved.dxf") + "'");
    EXPECT_NE(std::string::npos, seen.find("LINE end=11,7,3 start=1,2,3")) << seen;

    // A comment between a section's head and its name is written after the name.
    std::string odd = plain;
    odd.insert(odd.find("  0\nSECTION\n") + 12, "999\nbefore the name\n");
    std::ofstream(dir.file("odd.dxf"), std::ios::binary) << odd;
    AcDbDatabase oddDb(false, true);
    ASSERT_EQ(Acad::eOk, oddDb.readDwgFile(dir.file("odd.dxf").c_str())) << oddDb.vtLastFileError();
    ASSERT_EQ(Acad::eOk, oddDb.saveAs(dir.file("odd-saved.dxf").c_str())) << oddDb.vtLastFileError();
    EXPECT_NE(std::string::npos, Slurp(dir.file("odd-saved.dxf")).find("  2\nHEADER\n999\nbefore the name\n"));
}

namespace {

// A small drawing (ezdxf's, R2000) as a save here writes it: a repaired drawing must give back
// exactly this.
std::string PlainDrawing(const vt::testing::TempDir& dir)
{
    const std::string made = Forms("make R2000 '" + dir.file("ezdxf.dxf") + "' ascii");
    AcDbDatabase db(false, true);
    EXPECT_EQ(Acad::eOk, db.readDwgFile(dir.file("ezdxf.dxf").c_str())) << db.vtLastFileError() << made;
    EXPECT_EQ(Acad::eOk, db.saveAs(dir.file("plain.dxf").c_str())) << db.vtLastFileError();
    return Slurp(dir.file("plain.dxf"));
}

// The groups from `from` up to (not with) the next "  0\n<end>\n" at or after it, with that line.
std::string Cut(std::string& text, size_t from, const std::string& end)
{
    const size_t to = text.find("  0\n" + end + "\n", from);
    if (from == std::string::npos || to == std::string::npos) return "";
    const size_t stop = to + 5 + end.size();
    std::string cut = text.substr(from, stop - from);
    text.erase(from, stop - from);
    return cut;
}

} // namespace

// Damaged drawings other readers open are opened, each repair told, and the first save writes
// the repaired drawing: what the drawing was before the damage, byte for byte; read again and
// saved, it stays so.
TEST(DxfForms, DamagedDrawingsAreRepairedAndEachRepairIsTold)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string plain = PlainDrawing(dir);
    ASSERT_NE(std::string::npos, plain.find("  0\nLINE\n  5\n34\n"));
    ASSERT_NE(std::string::npos, plain.find("  0\nCIRCLE\n  5\n35\n"));
    struct Case {
        const char* name;
        std::string damaged;
        std::string repaired; // what the save must be ("" for the plain drawing)
        const char* told;
    };
    std::vector<Case> cases;
    {
        std::string t = plain;
        t.insert(t.find("$ACADVER\n  1\nAC1015\n") + 20, "  0\nENDSEC\n");
        cases.push_back({"an ENDSEC inside the header", t, "", "an ENDSEC inside the header"});
    }
    {
        std::string t = plain;
        const size_t tables = t.find("  2\nTABLES\n");
        const std::string blockRecords = Cut(t, t.find("  0\nTABLE\n  2\nBLOCK_RECORD\n", tables), "ENDTAB");
        t.insert(t.find("  0\nENDSEC\n", tables) + 11, "  0\nSECTION\n  2\nTABLES\n" + blockRecords + "  0\nENDSEC\n");
        cases.push_back({"a second TABLES section of the block records", t, "", "a second TABLES section"});
    }
    {
        std::string t = plain;
        const size_t ws = t.rfind("  0\nLAYER\n", t.find("  2\nWalls\n")), we = t.find("  0\n", ws + 4);
        const std::string walls = t.substr(ws, we - ws);
        t.erase(ws, we - ws);
        // The layer "0" again, of another colour: the first stays.
        const std::string zero = "  0\nLAYER\n  5\n7E\n330\n7F\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n"
                                 " 70\n0\n 62\n1\n  6\nContinuous\n";
        t.insert(t.find("  0\nENDTAB\n", ws) + 11,
                 "  0\nTABLE\n  2\nLAYER\n  5\n7F\n330\n0\n100\nAcDbSymbolTable\n 70\n2\n" + zero + walls + "  0\nENDTAB\n");
        cases.push_back({"a second LAYER table", t, "", "the LAYER record \"0\" given again"});
    }
    {
        std::string t = plain;
        t.insert(t.find("  0\nSECTION\n  2\nOBJECTS\n"), "  0\nSECTION\n  2\nACDSDATA\n 70\n2\n 71\n0\n");
        std::string r = plain;
        r.insert(r.find("  0\nSECTION\n  2\nOBJECTS\n"), "  0\nSECTION\n  2\nACDSDATA\n 70\n2\n 71\n0\n  0\nENDSEC\n");
        cases.push_back({"an unknown section without its ENDSEC", t, r, "the section ACDSDATA has no ENDSEC"});
    }
    {
        std::string t = plain;
        t.erase(t.rfind("  0\nENDSEC\n"), 11);
        cases.push_back({"the last section without its ENDSEC", t, "", "the section OBJECTS has no ENDSEC"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir.file("damaged.dxf"), std::ios::binary) << c.damaged;
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("damaged.dxf").c_str())) << db.vtLastFileError();
        EXPECT_NE(std::string::npos, std::string(db.vtLastFileNote()).find(c.told)) << db.vtLastFileNote();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("repaired.dxf").c_str())) << db.vtLastFileError();
        const std::string repaired = Slurp(dir.file("repaired.dxf"));
        EXPECT_TRUE(repaired == (c.repaired.empty() ? plain : c.repaired)) << repaired;
        AcDbDatabase again(false, true);
        ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("repaired.dxf").c_str())) << again.vtLastFileError();
        EXPECT_STREQ("", again.vtLastFileNote());
        ASSERT_EQ(Acad::eOk, again.saveAs(dir.file("again.dxf").c_str())) << again.vtLastFileError();
        EXPECT_TRUE(repaired == Slurp(dir.file("again.dxf")));
    }
}

// A record whose handle a record before it gave takes a new handle: both are read and saved,
// each handle once, and the reference reads both where they were.
TEST(DxfForms, AHandleGivenTwiceIsGivenANewOne)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    std::string t = PlainDrawing(dir);
    const size_t circle = t.find("  0\nCIRCLE\n  5\n35\n");
    ASSERT_NE(std::string::npos, circle);
    t.replace(circle + 15, 2, "34");
    std::ofstream(dir.file("damaged.dxf"), std::ios::binary) << t;
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("damaged.dxf").c_str())) << db.vtLastFileError();
    EXPECT_NE(std::string::npos, std::string(db.vtLastFileNote()).find("the handle 34 is used twice")) << db.vtLastFileNote();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("repaired.dxf").c_str())) << db.vtLastFileError();
    const std::string repaired = Slurp(dir.file("repaired.dxf"));
    EXPECT_TRUE(vt::arx::testing::HandlesAreUnique(repaired));
    const std::map<std::string, std::string> seen = PointsByHandle(dir.file("repaired.dxf"));
    ASSERT_TRUE(seen.count("34"));
    EXPECT_EQ("LINE end=10,5,0 start=0,0,0", seen.at("34"));
    bool circleSeen = false;
    for (const auto& [handle, line] : seen) circleSeen = circleSeen || line == "CIRCLE center=3,4,0";
    EXPECT_TRUE(circleSeen) << repaired;
    AcDbDatabase again(false, true);
    ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("repaired.dxf").c_str())) << again.vtLastFileError();
    ASSERT_EQ(Acad::eOk, again.saveAs(dir.file("again.dxf").c_str())) << again.vtLastFileError();
    EXPECT_TRUE(repaired == Slurp(dir.file("again.dxf")));
}

namespace {

std::string TextOf(AcDbDatabase& db)
{
    AcDbText* t = nullptr;
    if (acdbOpenObject(t, FirstOfKind(db, "TEXT"), AcDb::kForRead) != Acad::eOk) return "(no text)";
    const std::string s = t->textStringConst();
    t->close();
    return s;
}

} // namespace

// An R2000 drawing of ANSI_1252 whose accented text happens to be well-formed UTF-8 ("ß±" is
// U+07F1, of NKo) is read in its code page; one whose text is UTF-8 is read so, and a text set
// in it is written as escapes that the reference, which follows the header, reads as that text.
TEST(DxfForms, TextsAreReadInTheCodePageUnlessTheFileIsUtf8AndWrittenSoThatEveryReaderAgrees)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string plain = PlainDrawing(dir);
    ASSERT_NE(std::string::npos, plain.find("ANSI_1252"));
    const size_t at = plain.find("  1\nPlan 1\n");
    ASSERT_NE(std::string::npos, at);
    {
        std::string t = plain;
        t.replace(at + 4, 6, "Ma\xDF\xB1" "0,5");
        std::ofstream(dir.file("cp.dxf"), std::ios::binary) << t;
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("cp.dxf").c_str())) << db.vtLastFileError();
        EXPECT_EQ("Ma\xC3\x9F\xC2\xB1" "0,5", TextOf(db));
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("cp-same.dxf").c_str())) << db.vtLastFileError();
        EXPECT_TRUE(t == Slurp(dir.file("cp-same.dxf")));
    }
    {
        std::string t = plain;
        t.replace(at + 4, 6, "Caf\xC3\xA9");
        std::ofstream(dir.file("utf8.dxf"), std::ios::binary) << t;
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("utf8.dxf").c_str())) << db.vtLastFileError();
        EXPECT_EQ("Caf\xC3\xA9", TextOf(db));
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("utf8-same.dxf").c_str())) << db.vtLastFileError();
        EXPECT_TRUE(t == Slurp(dir.file("utf8-same.dxf")));
        AcDbText* text = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(text, FirstOfKind(db, "TEXT"), AcDb::kForWrite));
        text->setTextString("Caf\xC3\xA9 \xC3\x98");
        text->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("utf8-set.dxf").c_str())) << db.vtLastFileError();
        const std::string saved = Slurp(dir.file("utf8-set.dxf"));
        EXPECT_EQ(std::string::npos, saved.find("\xC3\x98")) << "UTF-8 under the header of ANSI_1252";
        const std::string seen = Forms("texts '" + dir.file("utf8-set.dxf") + "'");
        EXPECT_NE(std::string::npos, seen.find(" Caf\xC3\xA9 \xC3\x98\n")) << seen;
        AcDbDatabase again(false, true);
        ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("utf8-set.dxf").c_str())) << again.vtLastFileError();
        EXPECT_EQ("Caf\xC3\xA9 \xC3\x98", TextOf(again));
    }
}


// An R2000 drawing as dxflib writes them (QCAD, LibreCAD): no CLASSES section, table heads and
// the root dictionary without an owner group, an object held by a dictionary that names owner 0,
// a last line without its line end. Saved with no change, it is the same
// file byte for byte; read again, the same.
TEST(DxfForms, DxflibDrawingsAreGivenBackAsRead)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    std::string t = PlainDrawing(dir);
    struct Edit {
        const char* what;
        std::string from, to;
        bool all;
    };
    const std::vector<Edit> edits = {
        {"table heads without owners", "\n330\n0\n100\nAcDbSymbolTable\n", "\n100\nAcDbSymbolTable\n", true},
        {"the root dictionary without owner", "  0\nDICTIONARY\n  5\nA\n330\n0\n", "  0\nDICTIONARY\n  5\nA\n", false},
        {"an owner named 0", "  0\nDICTIONARY\n  5\nB\n330\nA\n", "  0\nDICTIONARY\n  5\nB\n330\n0\n", false},
    };
    for (const Edit& e : edits) {
        size_t at = t.find(e.from);
        ASSERT_NE(std::string::npos, at) << e.what;
        while (at != std::string::npos) {
            t.replace(at, e.from.size(), e.to);
            at = e.all ? t.find(e.from, at + e.to.size()) : std::string::npos;
        }
    }
    const size_t classes = t.find("  0\nSECTION\n  2\nCLASSES\n");
    ASSERT_NE(std::string::npos, classes);
    t.erase(classes, t.find("  0\nENDSEC\n", classes) + 11 - classes);
    ASSERT_EQ('\n', t.back());
    t.pop_back(); // the last line without its line end
    std::ofstream(dir.file("dxflib.dxf"), std::ios::binary) << t;
    std::string file = dir.file("dxflib.dxf");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(file.c_str())) << db.vtLastFileError();
        const std::string saved = dir.file("saved" + std::to_string(round) + ".dxf");
        ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
        const std::string got = Slurp(saved);
        EXPECT_TRUE(t == got) << "the save differs from the file from byte " << std::mismatch(t.begin(), t.end(), got.begin(), got.end()).first - t.begin()
                              << ":\n" << got.substr(std::min(got.size(), static_cast<size_t>(std::mismatch(t.begin(), t.end(), got.begin(), got.end()).first - t.begin())), 200);
        file = saved;
    }
}
