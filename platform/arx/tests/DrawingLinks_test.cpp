// DrawingLinks_test.cpp: the links objects hold to one another through a deep clone, an erasure
// and a move, on drawings an independent writer made (ezdxf, platform/arx/tests/ezdxf_links.py):
// a copy names the copies of what was copied with it and nothing else changes; an erased object
// leaves its group and an associative hatch; a hatch moved alone is associative no more. Each
// save is read back by ezdxf (audited) and by this reader.
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbProxyObject.h"
#include "platform/arx/DrawingLinks.h"
#include "platform/arx/EntityGeometry.h"
#include "platform/arx/tests/ReferenceTransforms.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Links(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_links.py") + "' " +
                                    args + " 2>&1");
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

bool Has(const std::string& report, const std::string& line)
{
    for (const std::string& l : LinesOf(report))
        if (l == line) return true;
    return false;
}

std::string HandleText(const AcDbObjectId& id)
{
    char buf[32];
    id.handle().getIntoAsciiBuffer(buf, sizeof buf);
    return buf;
}

// A drawing of one kind the independent writer made, open in a database of its own, its model
// space's entities known by their kind ("LINE", "HATCH" ...; each kind once in these drawings).
class Linked {
public:
    // The drawing `made` (a file the writer made before) or, where none is given, one it makes.
    explicit Linked(const std::string& kind, const std::string& made = "")
    {
        if (!made.empty()) {
            if (!vt::testing::WriteFileBytes(dir.file("in.dwg"), vt::testing::ReadFileBytes(made))) why = "cannot copy " + made;
        } else if (const std::string said = Links("make " + kind + " '" + dir.file("in.dwg") + "'"); !said.empty()) {
            why = said;
        }
        if (why.empty() && db.readDwgFile(dir.file("in.dwg").c_str()) != Acad::eOk) why = std::string("read: ") + db.vtLastFileError();
        AcDbBlockTableRecord* ms = nullptr;
        if (why.empty() && acdbOpenObject(ms, db.currentSpaceId(), AcDb::kForRead) == Acad::eOk) {
            for (const AcDbObjectId& id : ms->vtEntities()) byKind[vt::arx::KindOf(AcDbEntity::cast(id.stub()->obj))] = id;
            ms->close();
        }
    }
    AcDbObjectId operator[](const std::string& kind) { return byKind[kind]; }
    std::string handle(const std::string& kind) { return HandleText(byKind[kind]); }
    AcDbObjectId byHandle(const std::string& handle) { return AcDbObjectId(db.vtStub(std::strtoull(handle.c_str(), nullptr, 16), false)); }
    // Saves the drawing and answers what the independent reader finds in the save.
    std::string saved() { return saved(db); }
    std::string saved(AcDbDatabase& which)
    {
        if (which.saveAs(dir.file("out.dwg").c_str()) != Acad::eOk) return std::string("save: ") + which.vtLastFileError();
        return Links("read '" + dir.file("out.dwg") + "'");
    }
    // Copies the entities of the kinds into the model space of `into` (this drawing, or another
    // one); answers each source's copy by kind.
    std::map<std::string, std::string> copy(const std::vector<std::string>& kinds, AcDbDatabase& into)
    {
        AcDbObjectIdArray ids;
        for (const std::string& k : kinds) ids.append(byKind[k]);
        AcDbIdMapping map;
        AcDbObjectId owner = into.currentSpaceId();
        std::map<std::string, std::string> copies;
        if (into.deepCloneObjects(ids, owner, map) != Acad::eOk) return copies;
        for (const auto& [kind, id] : byKind) {
            AcDbIdPair p(id, AcDbObjectId::kNull, false);
            if (map.compute(p) && p.isCloned()) copies[kind] = HandleText(p.value());
        }
        return copies;
    }
    bool erase(const std::string& kind, bool erasing = true)
    {
        AcDbObject* o = nullptr;
        if (acdbOpenObject(o, byKind[kind], AcDb::kForWrite, true) != Acad::eOk) return false;
        const bool done = o->erase(erasing) == Acad::eOk;
        o->close();
        return done;
    }
    Acad::ErrorStatus move(const std::string& kind, const AcGeMatrix3d& m)
    {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, byKind[kind], AcDb::kForWrite) != Acad::eOk) return Acad::eNotOpenForWrite;
        const Acad::ErrorStatus es = e->transformBy(m);
        e->close();
        return es;
    }

    vt::testing::TempDir dir;
    AcDbDatabase db{false, true};
    std::string why;
    std::map<std::string, AcDbObjectId> byKind;
};

// What this reader finds of the hatch and the group in a saved drawing: "HATCH 1 <boundary
// handles>" and "GROUP <entry handles, by commas>".
std::string ReadBack(const std::string& path)
{
    AcDbDatabase db(false, true);
    if (db.readDwgFile(path.c_str()) != Acad::eOk) return std::string("read: ") + db.vtLastFileError();
    std::string out;
    for (const auto& [handle, stub] : db.vtStubs()) {
        (void)handle;
        if (!stub->obj || stub->obj->isErased()) continue;
        if (const AcDbProxyEntity* h = AcDbProxyEntity::cast(stub->obj); h && h->originalDxfName() == "HATCH") {
            out += std::string("HATCH ") + (vt::arx::IsAssociativeHatch(*h) ? "1" : "0");
            for (const AcDbObjectId& b : vt::arx::HatchBoundaries(*h)) out += " " + HandleText(b);
            out += "\n";
        }
        if (const AcDbProxyObject* g = AcDbProxyObject::cast(stub->obj); g && g->originalDxfName() == "GROUP") {
            std::string entries;
            for (size_t i = vt::arx::ReadObjectHeader(g->vtRaw()).end; i < g->vtRaw().size(); ++i)
                if (g->vtRaw()[i].code == 340) entries += (entries.empty() ? "" : ",") + g->vtRaw()[i].text;
            out += "GROUP " + entries + "\n";
        }
    }
    return out;
}

// "{LINE}" in an expected line is the fixture's line's handle, "{LINE'}" its copy's.
std::string Expand(std::string text, Linked& d, const std::map<std::string, std::string>& copies)
{
    for (size_t at; (at = text.find('{')) != std::string::npos;) {
        const size_t end = text.find('}', at);
        std::string kind = text.substr(at + 1, end - at - 1);
        const bool copy = !kind.empty() && kind.back() == '\'';
        if (copy) kind.pop_back();
        auto it = copies.find(kind);
        text.replace(at, end - at + 1, copy ? (it == copies.end() ? "<not copied>" : it->second) : d.handle(kind));
    }
    return text;
}

} // namespace

// A deep clone translates each handle a copy holds to an object copied with it, of every kind
// of link, and leaves a handle of an object not copied as it was. The fixture: a polyline and a
// hatch associative to it (330 in the hatch's path, the hatch a reactor of the polyline), a
// leader naming its text (340; the leader a reactor of the text), a circle, and a line whose
// extended data names the polyline, the text and the circle (1005).
TEST(DrawingLinks, ACopyNamesTheCopiesOfWhatWasCopiedWithIt)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    struct Case {
        std::vector<std::string> copied;
        std::vector<std::string> expected; // lines the reader lists of the save
        std::vector<std::string> absent;   // lines it must not list
        bool intoNew = false;              // copied into a new drawing (the save is of that one)
    } cases[] = {
        // 1005 of extended data: to copies where copied, else as they were.
        {{"LINE", "LWPOLYLINE", "MTEXT"}, {"XLINK {LINE'} {LWPOLYLINE'},{MTEXT'},{CIRCLE}", "XLINK {LINE} {LWPOLYLINE},{MTEXT},{CIRCLE}"}, {}},
        {{"LINE"}, {"XLINK {LINE'} {LWPOLYLINE},{MTEXT},{CIRCLE}"}, {}},
        // A pointer in the groups (330 of a hatch's path) and a reactor (330 in {ACAD_REACTORS).
        {{"HATCH", "LWPOLYLINE"},
         {"HATCH {HATCH'} 1 {LWPOLYLINE'}", "REACTORS {LWPOLYLINE'} {HATCH'}", "HATCH {HATCH} 1 {LWPOLYLINE}",
          "REACTORS {LWPOLYLINE} {HATCH}"},
         {}},
        // A hatch copied alone still names the boundary it had; the boundary does not name it.
        {{"HATCH"}, {"HATCH {HATCH'} 1 {LWPOLYLINE}", "REACTORS {LWPOLYLINE} {HATCH}"}, {}},
        // A boundary copied alone is no hatch's boundary: the hatch never names the copy.
        {{"LWPOLYLINE"}, {"ENTITY LWPOLYLINE {LWPOLYLINE'}", "REACTORS {LWPOLYLINE} {HATCH}"}, {"REACTORS {LWPOLYLINE'} {HATCH}"}},
        // A leader's annotation (340) and the text's reactor naming the leader.
        {{"LEADER", "MTEXT"}, {"LEADER {LEADER'} {MTEXT'}", "REACTORS {MTEXT'} {LEADER'}", "LEADER {LEADER} {MTEXT}"}, {}},
        {{"LEADER"}, {"LEADER {LEADER'} {MTEXT}", "LEADER {LEADER} {MTEXT}"}, {}},
        // From another drawing (an insertion of a drawing): the same links between the copies.
        {{"HATCH", "LWPOLYLINE", "LEADER", "MTEXT", "LINE"},
         {"HATCH {HATCH'} 1 {LWPOLYLINE'}", "REACTORS {LWPOLYLINE'} {HATCH'}", "LEADER {LEADER'} {MTEXT'}",
          "REACTORS {MTEXT'} {LEADER'}"},
         {},
         true},
    };
    vt::testing::TempDir fixture;
    const std::string made = Links("make handles '" + fixture.file("handles.dwg") + "'");
    ASSERT_TRUE(made.empty()) << made;
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& k : c.copied) what += k + " ";
        SCOPED_TRACE("copied: " + what);
        Linked d("handles", fixture.file("handles.dwg"));
        ASSERT_TRUE(d.why.empty()) << d.why;
        AcDbDatabase other;
        AcDbDatabase& into = c.intoNew ? other : d.db;
        const std::map<std::string, std::string> copies = d.copy(c.copied, into);
        ASSERT_EQ(copies.size(), c.copied.size());
        const std::string report = d.saved(into);
        EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
        for (const std::string& e : c.expected) EXPECT_TRUE(Has(report, Expand(e, d, copies))) << Expand(e, d, copies) << "\n" << report;
        for (const std::string& e : c.absent) EXPECT_FALSE(Has(report, Expand(e, d, copies))) << Expand(e, d, copies) << "\n" << report;
    }
}

// A multi-column text copied: its column texts come with it, and the copy's links (1005) name
// the copy's columns; the reader links each text to its own columns.
TEST(DrawingLinks, AMultiColumnTextIsCopiedWithItsColumns)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    Linked d("columns");
    ASSERT_TRUE(d.why.empty()) << d.why;
    const std::string before = d.saved();
    std::string main, columns;
    for (const std::string& l : LinesOf(before))
        if (l.rfind("COLUMNS ", 0) == 0) {
            std::istringstream in(l.substr(8));
            in >> main >> columns;
        }
    ASSERT_FALSE(columns.empty()) << before;
    AcDbObjectIdArray ids;
    ids.append(d.byHandle(main));
    AcDbIdMapping map;
    AcDbObjectId owner = d.db.currentSpaceId();
    ASSERT_EQ(d.db.deepCloneObjects(ids, owner, map), Acad::eOk);
    std::map<std::string, std::string> copyOf;
    for (const AcDbIdPair& p : map.pairs()) copyOf[HandleText(p.key())] = HandleText(p.value());
    std::string copiedColumns;
    for (size_t at = 0; at < columns.size();) {
        const size_t end = std::min(columns.find(',', at), columns.size());
        copiedColumns += (copiedColumns.empty() ? "" : ",") + copyOf[columns.substr(at, end - at)];
        at = end + 1;
    }
    const std::string report = d.saved();
    EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
    EXPECT_TRUE(Has(report, "COLUMNS " + main + " " + columns)) << report;
    EXPECT_TRUE(Has(report, "COLUMNS " + copyOf[main] + " " + copiedColumns)) << report;
    EXPECT_TRUE(Has(report, "XLINK " + copyOf[main] + " " + copiedColumns)) << report;
}

// An erased line leaves its group, in the save; unerased, it is in it again.
TEST(DrawingLinks, AnErasedEntityLeavesItsGroupUntilItIsUnerased)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    Linked d("group");
    ASSERT_TRUE(d.why.empty()) << d.why;
    d.saved();
    const std::string read = ReadBack(d.dir.file("out.dwg")); // "GROUP a,b" in the file's order
    const size_t comma = read.find(',');
    ASSERT_NE(comma, std::string::npos) << read;
    const std::string a = read.substr(6, comma - 6), b = read.substr(comma + 1, read.size() - comma - 2);
    const std::string both = a < b ? a + "," + b : b + "," + a; // as the independent reader lists them
    d.byKind["A"] = d.byHandle(a);
    ASSERT_TRUE(d.erase("A"));
    std::string erased = d.saved();
    EXPECT_TRUE(Has(erased, "ERRORS 0") && Has(erased, "FIXES 0")) << erased;
    EXPECT_TRUE(Has(erased, "GROUP PAIR " + b)) << erased;
    EXPECT_EQ(ReadBack(d.dir.file("out.dwg")), "GROUP " + b + "\n");
    ASSERT_TRUE(d.erase("A", false));
    const std::string back = d.saved();
    EXPECT_TRUE(Has(back, "GROUP PAIR " + both)) << back;
    EXPECT_EQ(ReadBack(d.dir.file("out.dwg")), read);
}

// An associative hatch and its boundary: what an erasure or a move of either leaves.
TEST(DrawingLinks, AHatchLosesItsAssociationToAnErasedOrUnmovedBoundary)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const AcGeMatrix3d shift = AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0));
    struct Case {
        const char* what;
        void (*act)(Linked& d, const AcGeMatrix3d& m);
        bool associative;        // the hatch stays associative
        bool boundaryNamesHatch; // the boundary keeps the hatch as a reactor
    } cases[] = {
        {"boundary erased", [](Linked& d, const AcGeMatrix3d&) { d.erase("LWPOLYLINE"); }, false, false},
        {"boundary erased and unerased",
         [](Linked& d, const AcGeMatrix3d&) {
             d.erase("LWPOLYLINE");
             d.erase("LWPOLYLINE", false);
         },
         false, false},
        {"hatch moved alone", [](Linked& d, const AcGeMatrix3d& m) { d.move("HATCH", m); }, false, false},
        {"hatch moved with its boundary",
         [](Linked& d, const AcGeMatrix3d& m) {
             const vt::arx::MovedTogether together({d["HATCH"], d["LWPOLYLINE"]});
             d.move("HATCH", m);
             d.move("LWPOLYLINE", m);
         },
         true, true},
        {"hatch moved in a selection without its boundary",
         [](Linked& d, const AcGeMatrix3d& m) {
             const vt::arx::MovedTogether together({d["HATCH"]});
             d.move("HATCH", m);
         },
         false, false},
    };
    vt::testing::TempDir fixture;
    const std::string made = Links("make hatch '" + fixture.file("hatch.dwg") + "'");
    ASSERT_TRUE(made.empty()) << made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Linked d("hatch", fixture.file("hatch.dwg"));
        ASSERT_TRUE(d.why.empty()) << d.why;
        c.act(d, shift);
        const std::string report = d.saved();
        EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
        const std::string h = d.handle("HATCH"), p = d.handle("LWPOLYLINE");
        EXPECT_TRUE(Has(report, "HATCH " + h + (c.associative ? " 1 " + p : " 0 -"))) << report;
        EXPECT_EQ(Has(report, "REACTORS " + p + " " + h), c.boundaryNamesHatch) << report;
        EXPECT_EQ(ReadBack(d.dir.file("out.dwg")), c.associative ? "HATCH 1 " + p + "\n" : "HATCH 0\n");
    }
}

// An associative hatch and its boundary transformed one at a time through transformBy, as an
// application does, in either order: by the same matrices (a turn, a scale, a mirror, a move;
// a turn in two steps and the same turn in one), the hatch stays associative, and both stand
// where the reference's transform puts them (its paths and pattern with them); by another
// matrix, the hatch is associative no more.
TEST(DrawingLinks, AHatchTransformedWithItsBoundaryStaysAssociative)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    using vt::arx::testing::kReferenceTransforms;
    const AcGeMatrix3d turn = kReferenceTransforms[1].m, half = AcGeMatrix3d::rotation(M_PI / 12, AcGeVector3d::kZAxis, AcGePoint3d(1, 2, 0));
    struct Step {
        const char* kind;
        AcGeMatrix3d m;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* reference; // the reference's transform of both, or null
        bool associative;
    } cases[] = {
        {"turned, the hatch first", {{"HATCH", turn}, {"LWPOLYLINE", turn}}, "turn", true},
        {"turned, the boundary first", {{"LWPOLYLINE", turn}, {"HATCH", turn}}, "turn", true},
        {"scaled", {{"HATCH", kReferenceTransforms[2].m}, {"LWPOLYLINE", kReferenceTransforms[2].m}}, "scale", true},
        {"mirrored", {{"LWPOLYLINE", kReferenceTransforms[3].m}, {"HATCH", kReferenceTransforms[3].m}}, "mirror", true},
        {"moved", {{"HATCH", kReferenceTransforms[0].m}, {"LWPOLYLINE", kReferenceTransforms[0].m}}, "move", true},
        {"turned in two steps, the boundary in one", {{"HATCH", half}, {"LWPOLYLINE", turn}, {"HATCH", half}}, "turn", true},
        {"turned, the boundary moved", {{"HATCH", turn}, {"LWPOLYLINE", kReferenceTransforms[0].m}}, nullptr, false},
        {"turned alone", {{"HATCH", turn}}, nullptr, false},
    };
    vt::testing::TempDir fixture;
    const std::string made = Links("make hatch '" + fixture.file("hatch.dwg") + "'");
    ASSERT_TRUE(made.empty()) << made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Linked d("hatch", fixture.file("hatch.dwg"));
        ASSERT_TRUE(d.why.empty()) << d.why;
        for (const Step& s : c.steps) ASSERT_EQ(Acad::eOk, d.move(s.kind, s.m));
        const std::string report = d.saved();
        EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
        const std::string h = d.handle("HATCH"), p = d.handle("LWPOLYLINE");
        EXPECT_TRUE(Has(report, "HATCH " + h + (c.associative ? " 1 " + p : " 0 -"))) << report;
        EXPECT_EQ(Has(report, "REACTORS " + p + " " + h), c.associative) << report;
        if (!c.reference) continue;
        // The reference's check of both: the original beside the save, with the status and
        // extents of each entity.
        const std::string stem = d.dir.file(std::string("hatch-") + c.reference + "-api");
        ASSERT_TRUE(vt::testing::WriteFileBytes(d.dir.file("hatch.dwg"), vt::testing::ReadFileBytes(fixture.file("hatch.dwg"))));
        ASSERT_EQ(Acad::eOk, d.db.saveAs((stem + ".dwg").c_str())) << d.db.vtLastFileError();
        std::ofstream out(stem + ".txt");
        out.precision(17);
        for (const char* kind : {"HATCH", "LWPOLYLINE"}) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(e, d[kind], AcDb::kForRead));
            out << d.handle(kind) << " " << kind << " eOk";
            vt::arx::testing::WriteExtents(out, e);
            out << "\n";
            e->close();
        }
        out.close();
        const std::string check = vt::testing::ShellOutput("/usr/bin/python3 '" +
                                                           vt::testing::SourceFile("platform/arx/tests/ezdxf_geometry.py") +
                                                           "' check '" + d.dir.path() + "' hatch:" + c.reference + ":api 2>&1");
        EXPECT_NE(check.find("2 entities compared, 0 faults"), std::string::npos) << check;
    }
}

// An erased hatch is no reactor of its boundary in the save; unerased, it is again.
TEST(DrawingLinks, AnErasedReactorIsNotWrittenUntilItIsUnerased)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    Linked d("hatch");
    ASSERT_TRUE(d.why.empty()) << d.why;
    const std::string h = d.handle("HATCH"), p = d.handle("LWPOLYLINE");
    ASSERT_TRUE(d.erase("HATCH"));
    const std::string erased = d.saved();
    EXPECT_TRUE(Has(erased, "ERRORS 0") && Has(erased, "FIXES 0")) << erased;
    EXPECT_TRUE(Has(erased, "ENTITY LWPOLYLINE " + p)) << erased;
    EXPECT_FALSE(Has(erased, "REACTORS " + p + " " + h)) << erased;
    ASSERT_TRUE(d.erase("HATCH", false));
    const std::string back = d.saved();
    EXPECT_TRUE(Has(back, "REACTORS " + p + " " + h)) << back;
    EXPECT_TRUE(Has(back, "HATCH " + h + " 1 " + p)) << back;
}

// A leader's text erased: the leader names it no more (340 gone, 73 "no annotation"), in the
// save and in this reader's model.
TEST(DrawingLinks, AnErasedAnnotationLeavesItsLeader)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    Linked d("handles");
    ASSERT_TRUE(d.why.empty()) << d.why;
    const std::string leader = d.handle("LEADER");
    ASSERT_TRUE(d.erase("MTEXT"));
    const std::string report = d.saved();
    EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
    EXPECT_TRUE(Has(report, "LEADER " + leader + " -")) << report;
    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(d.dir.file("out.dwg").c_str()), Acad::eOk);
    AcDbLeader* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, AcDbObjectId(back.vtStub(std::strtoull(leader.c_str(), nullptr, 16), false)), AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(l->annotationObjId().isNull());
    l->close();
}

// An erased entity leaves every list that names it without owning it: the draw order, its
// block's list of references, an image definition's reactors (the image's IMAGEDEF_REACTOR goes
// with the image), an underlay definition's, a dimension style's and a text's reactors. Nothing
// of the save names an object the save left out (read from the files' text), and the
// independent reader's audit finds nothing. Unerased, it is in every list again.
TEST(DrawingLinks, AnErasedEntityLeavesEveryListThatNamesIt)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    // "{KIND}" is the last entity of a kind, "{KIND0}" the first; the lists are in handle order.
    struct Case {
        const char* erased; // the last entity of the kind
        std::vector<std::string> expected, absent;
    } cases[] = {
        {"INSERT", {"BLKREFS DOOR {INSERT0}", "SORTENTS {IMAGE},{LEADER},{LINE}"}, {}},
        {"IMAGE",
         {"DEFREACTORS IMAGEDEF {IMAGEDEF} {IMAGEDICT},{IMAGE0-REACTOR}", "SORTENTS {INSERT},{LEADER},{LINE}"},
         {"IMAGE {IMAGE} {IMAGE-REACTOR}"}},
        {"PDFUNDERLAY", {"DEFREACTORS PDFDEFINITION {PDFDEFINITION} {PDFDICT}"}, {}},
        {"DIMENSION", {}, {"STYLEREACTORS Standard {DIMENSION}"}},
        {"LEADER", {"SORTENTS {INSERT},{IMAGE},{LINE}"}, {"REACTORS {MTEXT} {LEADER}"}},
        {"LINE", {"SORTENTS {INSERT},{IMAGE},{LEADER}"}, {}},
    };
    vt::testing::TempDir fixture;
    const std::string made = Links("make erase '" + fixture.file("erase.dwg") + "'");
    ASSERT_TRUE(made.empty()) << made;
    const std::string asMade = Links("read '" + fixture.file("erase.dwg") + "'");
    // The handles the expectations name, from what the reader lists of the fixture.
    std::map<std::string, std::string> names;
    for (const std::string& l : LinesOf(asMade)) {
        std::istringstream in(l);
        std::string what, a, b, c;
        in >> what >> a >> b >> c;
        if (what == "ENTITY" && !names.count(a + "0")) names[a + "0"] = b; // the first of a kind
        if (what == "IMAGE") names[names.count("IMAGE0-REACTOR") ? "IMAGE-REACTOR" : "IMAGE0-REACTOR"] = b;
        if (what == "DEFREACTORS") { // the definition, and its dictionary (its first reactor)
            names[a] = b;
            names[a == "IMAGEDEF" ? "IMAGEDICT" : "PDFDICT"] = c.substr(0, c.find(','));
        }
    }
    auto expand = [&](std::string text, Linked& d) {
        for (size_t at; (at = text.find('{')) != std::string::npos;) {
            const size_t end = text.find('}', at);
            const std::string name = text.substr(at + 1, end - at - 1);
            text.replace(at, end - at + 1, names.count(name) ? names[name] : d.handle(name));
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("erased: ") + c.erased);
        Linked d("erase", fixture.file("erase.dwg"));
        ASSERT_TRUE(d.why.empty()) << d.why;
        const std::string before = d.saved();
        ASSERT_TRUE(d.erase(c.erased));
        const std::string report = d.saved();
        EXPECT_TRUE(Has(report, "ERRORS 0") && Has(report, "FIXES 0")) << report;
        EXPECT_FALSE(Has(report, expand(std::string("ENTITY ") + c.erased + " {" + c.erased + "}", d))) << report;
        for (const std::string& e : c.expected) EXPECT_TRUE(Has(report, expand(e, d))) << expand(e, d) << "\n" << report;
        for (const std::string& e : c.absent) EXPECT_FALSE(Has(report, expand(e, d))) << expand(e, d) << "\n" << report;
        const std::string links = Links("dangling '" + d.dir.file("in.dwg") + "' '" + d.dir.file("out.dwg") + "'");
        EXPECT_TRUE(Has(links, "DANGLING 0")) << links;
        ASSERT_TRUE(d.erase(c.erased, false));
        EXPECT_EQ(d.saved(), before);
    }
}
