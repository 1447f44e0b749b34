// DxfExact_test.cpp: what a save did not change is written as read, text for text. Drawings an
// independent writer (ezdxf, through ezdxf_exact.py) made in every version are opened and saved
// with no change, and record by record (by handle) group by group nothing differs; one change at
// a time differs only in the records and groups it touches; copies of records without subclass
// markers (R12) keep their values.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbDictionary.h"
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
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string makeDrawing(const std::string& version, const std::string& path)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_exact.py") +
                                    "' make " + version + " '" + path + "' 2>&1");
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "" when two files are the same bytes; else the first line where they differ, in both.
std::string firstDifference(const std::string& a, const std::string& b)
{
    if (a == b) return "";
    size_t at = 0, line = 1;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        if (a[at] == '\n') ++line;
        ++at;
    }
    auto lineOf = [&](const std::string& s) {
        const size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t start = from == std::string::npos || at == 0 ? 0 : from + 1;
        std::string l = s.substr(start, s.find('\n', start) - start);
        for (char& c : l)
            if (c == '\r') c = '~';
        return l;
    };
    return "line " + std::to_string(line) + ": \"" + lineOf(a) + "\" became \"" + lineOf(b) + "\"";
}

using vt::arx::testing::differences;
using vt::arx::testing::Records;
using vt::arx::testing::recordsOf;

std::string hex(AcDbObjectId id)
{
    char b[32];
    id.handle().getIntoAsciiBuffer(b, sizeof b);
    return b;
}

template <class T>
T* openAt(AcDbDatabase& db, const std::string& handle, AcDb::OpenMode mode = AcDb::kForWrite)
{
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, AcDbHandle(handle.c_str())) != Acad::eOk) return nullptr;
    T* obj = nullptr;
    if (acdbOpenObject(obj, id, mode) != Acad::eOk) return nullptr;
    return obj;
}

// The handle of the first record of a type in the ENTITIES section whose groups hold `with`.
std::string firstOf(const Records& r, const std::string& type, const std::string& with = "")
{
    for (const auto& [h, rec] : r.byHandle)
        if (rec.type == type && (with.empty() || std::find(rec.groups.begin(), rec.groups.end(), with) != rec.groups.end()))
            return h;
    return "";
}

// The handle of the object of a dictionary's entry of that key ("" when there is none): of the
// dictionary `in` when given, else of any record.
std::string entryOf(const Records& r, const std::string& key, const std::string& in = "")
{
    for (const auto& [h, rec] : r.byHandle) {
        if (!in.empty() && h != in) continue;
        for (size_t i = 0; i + 1 < rec.groups.size(); ++i)
            if (rec.groups[i] == "3=" + key && (rec.groups[i + 1].rfind("350=", 0) == 0 || rec.groups[i + 1].rfind("360=", 0) == 0))
                return rec.groups[i + 1].substr(4);
    }
    return "";
}

const char* const kVersions[] = {"R2000", "R2004", "R2007", "R2010", "R2013", "R2018"};

} // namespace

// Each version's drawing, opened and saved with no change: every record comes back text for
// text (numbers, dictionary order and codes, long texts split, carets), in the version read,
// with the sections the system does not read (the modeller data of R2013 and later): the file
// byte for byte.
TEST(DxfExact, AnUntouchedDrawingIsSavedAsRead)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    for (const char* version : kVersions) {
        SCOPED_TRACE(version);
        vt::testing::TempDir dir;
        const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg");
        ASSERT_EQ("", makeDrawing(version, in));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
        const std::string before = readText(in), after = readText(out);
        EXPECT_EQ("", differences(recordsOf(before), recordsOf(after)));
        // Byte for byte: in the version read, with the current layer read, in the file's line
        // ends (LF).
        EXPECT_EQ("", firstDifference(before, after));
    }
}

// One change at a time differs only in the records it touches, and in them only in the groups
// the change touches.
TEST(DxfExact, OneChangeDiffersOnlyInWhatItTouches)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg");
    ASSERT_EQ("", makeDrawing("R2018", in));
    const Records original = recordsOf(readText(in));
    const std::string circle = firstOf(original, "CIRCLE", "40=1.750000"), text = firstOf(original, "TEXT", "50=30.0");
    const std::string line = firstOf(original, "LINE");
    const std::string attribute = firstOf(original, "ATTRIB", "1=first line");
    const std::string soft = entryOf(original, "ZZ_SOFT"), keyA = entryOf(original, "KEY_A", soft);
    ASSERT_FALSE(circle.empty() || text.empty() || line.empty() || attribute.empty() || soft.empty() || keyA.empty());
    // The differences() line of a record whose groups `from` become `to`, one for one.
    auto changed = [&](const std::string& handle, const std::vector<std::pair<std::string, std::string>>& edits) {
        Records one, two;
        one.byHandle[handle] = two.byHandle[handle] = original.byHandle.at(handle);
        for (const auto& [from, to] : edits) {
            std::vector<std::string>& g = two.byHandle[handle].groups;
            auto at = std::find(g.begin(), g.end(), from);
            EXPECT_NE(g.end(), at) << from;
            if (at != g.end()) *at = to;
        }
        return differences(one, two);
    };
    struct Case {
        const char* what;
        std::string handle; // the record changed
        // Makes the change; answers the handle of a record it adds ("" for none).
        std::function<std::string(AcDbDatabase&)> change;
        std::string expected; // the differences() line of the changed record ("" for none)
        std::string like = ""; // the record the added one is, but for `likeDiffers`
        std::string likeDiffers = "";
        // The expected line given the added record's handle, in place of `expected`.
        std::function<std::string(const std::string&)> expectedFor = nullptr;
        std::string gone = ""; // a record the change takes out with it
    };
    const Case cases[] = {
        {"a circle moved", circle,
         [&](AcDbDatabase& db) {
             AcDbCircle* c = openAt<AcDbCircle>(db, circle);
             c->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 0)));
             c->close();
             return std::string();
         },
         "CIRCLE " + circle + ": -10=3.0 -20=4.0 +10=4.0 +20=6.0\n"},
        {"a text turned", text,
         [&](AcDbDatabase& db) {
             AcDbText* t = openAt<AcDbText>(db, text);
             t->setRotation(t->rotation() + M_PI / 2);
             t->close();
             return std::string();
         },
         // turned, it is written from the model, which holds radians
         "TEXT " + text + ": -50=30.0 +50=119.99999999999999\n"},
        {"a line erased", line,
         [&](AcDbDatabase& db) {
             AcDbLine* l = openAt<AcDbLine>(db, line);
             l->erase();
             l->close();
             return std::string();
         },
         "LINE " + line + ": not written\n"},
        {"a circle copied and the copy moved", "",
         [&](AcDbDatabase& db) {
             AcDbObjectId id;
             db.getAcDbObjectId(id, false, AcDbHandle(circle.c_str()));
             AcDbObjectIdArray ids;
             ids.append(id);
             AcDbIdMapping map;
             AcDbObjectId ms = db.modelSpaceId();
             db.deepCloneObjects(ids, ms, map);
             AcDbIdPair pair(id, AcDbObjectId::kNull, false);
             map.compute(pair);
             AcDbCircle* c = nullptr;
             acdbOpenObject(c, pair.value(), AcDb::kForWrite);
             c->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 0)));
             c->close();
             return hex(pair.value());
         },
         "", circle, "CIRCLE " + circle + ": -10=3.0 -20=4.0 +10=4.0 +20=6.0\n"},
        {"an attribute's text changed", attribute,
         [&](AcDbDatabase& db) {
             AcDbAttribute* a = openAt<AcDbAttribute>(db, attribute);
             a->setTextString("changed");
             a->close();
             return std::string();
         },
         // its embedded text of several lines too
         changed(attribute, {{"1=first line", "1=changed"}, {"1=first line\\Psecond line", "1=changed"}})},
        {"a dictionary entry added and one removed", soft,
         [&](AcDbDatabase& db) {
             AcDbDictionary* d = openAt<AcDbDictionary>(db, soft);
             AcDbObjectId id;
             d->setAt("KEY_D", new AcDbDictionary(), id);
             d->remove("KEY_A");
             d->close();
             return hex(id);
         },
         // the others as they were, in their order; the new one after the model's entry before it
         "", "", "", [&](const std::string& added) {
             Records one, two;
             one.byHandle[soft] = two.byHandle[soft] = original.byHandle.at(soft);
             std::vector<std::string>& g = two.byHandle[soft].groups;
             auto a = std::find(g.begin(), g.end(), "3=KEY_A");
             if (a == g.end() || a + 1 == g.end()) return std::string("no KEY_A");
             g.erase(a, a + 2);
             auto c = std::find(g.begin(), g.end(), "3=KEY_C");
             if (c == g.end() || c + 1 == g.end()) return std::string("no KEY_C");
             g.insert(c + 2, {"3=KEY_D", (c + 1)->substr(0, 4) + added});
             return differences(one, two);
         },
         keyA}, // the object of the entry removed, which no container holds now
        {"a line drawn", "",
         [&](AcDbDatabase& db) {
             AcDbBlockTableRecord* ms = nullptr;
             acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
             AcDbObjectId id;
             AcDbLine* l = new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(3, 4, 0));
             ms->appendAcDbEntity(id, l);
             l->close();
             ms->close();
             return hex(id);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir.file("out.dwg");
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
        const std::string added = c.change(db);
        ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
        const Records saved = recordsOf(readText(out));
        std::vector<std::string> skip;
        if (!c.handle.empty()) skip.push_back(c.handle);
        if (!c.gone.empty()) {
            skip.push_back(c.gone);
            EXPECT_FALSE(saved.byHandle.count(c.gone)) << c.gone;
        }
        if (!added.empty()) {
            skip.push_back(added);
            EXPECT_TRUE(saved.byHandle.count(added)) << "the new record is written";
        }
        // The block record of the space drawn in lists its entities in no group: nothing else differs.
        EXPECT_EQ("", differences(original, saved, skip));
        if (!c.handle.empty()) {
            Records one, two;
            one.byHandle[c.handle] = original.byHandle.at(c.handle);
            if (saved.byHandle.count(c.handle)) two.byHandle[c.handle] = saved.byHandle.at(c.handle);
            EXPECT_EQ(c.expectedFor ? c.expectedFor(added) : c.expected, differences(one, two));
        }
        if (!c.like.empty() && saved.byHandle.count(added)) { // a copy: the original as changed
            Records one, two;
            one.byHandle[c.like] = original.byHandle.at(c.like);
            two.byHandle[c.like] = saved.byHandle.at(added);
            EXPECT_EQ(c.likeDiffers, differences(one, two));
        }
    }
}

// An attribute of several lines whose text is set here is read back by the independent reader
// with the new text in both of its places: the attribute's and its embedded multi-line text's.
TEST(DxfExact, AnAttributesTextSetIsReadBackInBothItsPlaces)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg");
    ASSERT_EQ("", makeDrawing("R2018", in));
    const std::string attribute = firstOf(recordsOf(readText(in)), "ATTRIB", "1=first line");
    ASSERT_FALSE(attribute.empty());
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
    AcDbAttribute* a = openAt<AcDbAttribute>(db, attribute);
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(Acad::eOk, a->setTextString("one line now"));
    a->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
    const std::string read = vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_exact.py") +
                                                      "' attribs '" + out + "' 2>&1");
    EXPECT_NE(std::string::npos, read.find("NOTE one line now | one line now\n")) << read;
    EXPECT_NE(std::string::npos, read.find("TAG T0 | -\n")) << read;
}

// A MINSERT scaled here: its spacings (written beside its scales) are scaled with it, as the
// independent reader finds them.
TEST(DxfExact, AScaledMinsertsSpacingsAreScaledToo)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg");
    ASSERT_EQ("", makeDrawing("R2018", in));
    const std::string grid = firstOf(recordsOf(readText(in)), "INSERT", "44=2.5");
    ASSERT_FALSE(grid.empty());
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
    AcDbBlockReference* ref = openAt<AcDbBlockReference>(db, grid);
    ASSERT_NE(nullptr, ref);
    ASSERT_EQ(Acad::eOk, ref->transformBy(AcGeMatrix3d::scaling(2, AcGePoint3d::kOrigin)));
    ref->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
    EXPECT_EQ("at 160,160 scale 2,2 rows 2 by 3 columns 3 by 5\n",
              vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_exact.py") +
                                       "' grids '" + out + "' 2>&1"));
}

// A copy of an entity read from an R12 drawing (no subclass markers) is the original with a
// handle and owner of its own: text, radius, block name and attributes are there.
TEST(DxfExact, CopiesOfR12RecordsKeepTheirValues)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg");
    ASSERT_EQ("", makeDrawing("R12", in));
    const Records original = recordsOf(readText(in));
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
    struct Case {
        const char* type;
        std::string handle;
    };
    const Case cases[] = {{"TEXT", firstOf(original, "TEXT", "1=Turned 0 a^b")},
                          {"CIRCLE", firstOf(original, "CIRCLE", "40=1.750000")},
                          {"INSERT", firstOf(original, "INSERT")}};
    AcDbObjectIdArray ids;
    for (const Case& c : cases) {
        ASSERT_FALSE(c.handle.empty()) << c.type;
        AcDbObjectId id;
        ASSERT_EQ(Acad::eOk, db.getAcDbObjectId(id, false, AcDbHandle(c.handle.c_str())));
        ids.append(id);
    }
    AcDbIdMapping map;
    AcDbObjectId ms = db.modelSpaceId();
    ASSERT_EQ(Acad::eOk, db.deepCloneObjects(ids, ms, map));
    for (int k = 0; k < ids.length(); ++k) {
        SCOPED_TRACE(cases[k].type);
        AcDbIdPair pair(ids[k], AcDbObjectId::kNull, false);
        ASSERT_TRUE(map.compute(pair));
        AcDbEntity* copy = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(copy, pair.value(), AcDb::kForRead));
        if (AcDbText* t = AcDbText::cast(copy)) {
            EXPECT_STREQ("Turned 0 a^b", t->textStringConst());
        }
        if (AcDbCircle* c = AcDbCircle::cast(copy)) {
            EXPECT_DOUBLE_EQ(1.75, c->radius());
        }
        if (AcDbBlockReference* r = AcDbBlockReference::cast(copy)) {
            EXPECT_FALSE(r->blockTableRecord().isNull());
            EXPECT_EQ(1u, r->vtAttributes().size());
        }
        copy->close();
    }
}

// An R12 drawing saved is converted whole: every record has a handle and an owner (the
// independent reader's audit finds nothing), the paper space blocks have their layouts, the
// table style dictionary is there, and a second save of the same drawing writes the same file.
TEST(DxfExact, AnR12DrawingIsConvertedWhole)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg"), one = dir.file("one.dwg"), two = dir.file("two.dwg");
    ASSERT_EQ("", makeDrawing("R12", in));
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
    ASSERT_EQ(Acad::eOk, db.saveAs(one.c_str())) << db.vtLastFileError();
    ASSERT_EQ(Acad::eOk, db.saveAs(two.c_str())) << db.vtLastFileError();
    const std::string first = readText(one);
    EXPECT_EQ(first, readText(two)) << "a second save writes the same file";
    EXPECT_EQ("", vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_keep.py") +
                                           "' handles '" + one + "' 2>&1"));
    const Records saved = recordsOf(first);
    EXPECT_FALSE(firstOf(saved, "LAYOUT", "1=Layout1").empty());
    EXPECT_FALSE(firstOf(saved, "DICTIONARY", "3=ACAD_TABLESTYLE").empty());
    for (const auto& [h, r] : saved.byHandle) {
        if (r.type == "BLOCK_RECORD" || r.type == "DICTIONARY") continue; // the root dictionary names no owner
        EXPECT_TRUE(std::any_of(r.groups.begin(), r.groups.end(), [](const std::string& g) { return g.rfind("330=", 0) == 0; }))
            << r.type << " " << h << " names its owner";
    }
}

// The paper space blocks of an R12 drawing (*Paper_Space0, *Paper_Space1 beside the one of its
// paper space) each get a LAYOUT object when the drawing is converted: the independent reader's
// audit finds nothing and keeps every block with its entities.
TEST(DxfExact, EveryPaperSpaceBlockOfAnR12DrawingGetsItsLayout)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg");
    ASSERT_EQ("", makeDrawing("R12", in));
    std::string text = readText(in);
    const size_t blocks = text.find("\nBLOCKS\n");
    ASSERT_NE(std::string::npos, blocks);
    const size_t end = text.find("  0\nENDSEC\n", blocks);
    ASSERT_NE(std::string::npos, end);
    std::string sheets;
    for (const char* k : {"0", "1"})
        sheets += std::string("  0\nBLOCK\n  5\nF0") + k + "1\n  8\n0\n  2\n*Paper_Space" + k +
                  "\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Paper_Space" + k + "\n  1\n\n" +
                  "  0\nLINE\n  5\nF0" + k + "2\n  8\n0\n 67\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n" +
                  "  0\nENDBLK\n  5\nF0" + k + "3\n  8\n0\n";
    text.insert(end, sheets);
    std::ofstream(in, std::ios::binary) << text;
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
    ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
    EXPECT_EQ("", vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_keep.py") +
                                           "' handles '" + out + "' 2>&1"));
    const Records saved = recordsOf(readText(out));
    for (const char* line : {"F002", "F012"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(saved.byHandle.count(line));
        EXPECT_EQ("LINE", saved.byHandle.at(line).type);
    }
    size_t layouts = 0;
    for (const auto& [h, r] : saved.byHandle) layouts += r.type == "LAYOUT";
    EXPECT_EQ(4u, layouts) << "Model, the paper space's and one for each further block";
}

// A long multi-line text changed is written split as the format asks (250-byte pieces in
// groups 3, the rest in group 1), none of the file's former pieces left.
TEST(DxfExact, ALongTextChangedIsSplitAnew)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg");
    ASSERT_EQ("", makeDrawing("R2018", in));
    std::string handle;
    const Records original = recordsOf(readText(in));
    for (const auto& [h, r] : original.byHandle)
        if (r.type == "MTEXT" && std::any_of(r.groups.begin(), r.groups.end(), [](const std::string& g) { return g.rfind("3=Long", 0) == 0; }))
            handle = h;
    ASSERT_FALSE(handle.empty());
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
    const std::string text = "New " + std::string(520, 'x');
    AcDbMText* t = openAt<AcDbMText>(db, handle);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(Acad::eOk, t->setContents(text.c_str()));
    t->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
    std::string pieces, last;
    const Records saved = recordsOf(readText(out));
    for (const std::string& g : saved.byHandle.at(handle).groups) {
        if (g.rfind("3=", 0) == 0) pieces += g.substr(2);
        if (g.rfind("1=", 0) == 0) last = g.substr(2);
    }
    EXPECT_EQ(text, pieces + last);
    EXPECT_EQ(500u, pieces.size());
}

namespace {

// A drawing in the forms other programs write (see ezdxf_exact.py odd).
std::string makeOddDrawing(const std::string& path, bool dim71)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_exact.py") +
                                    "' odd '" + path + "'" + (dim71 ? " dim71" : "") + " 2>&1");
}

} // namespace

// A drawing another program wrote in its own forms (LF line ends, right-aligned integers, a real
// in other digits than the shortest of its value, extended-data numbers and a hatch's seed
// point as written, reactors after the extension dictionary and out of handle order, a reactor
// listed twice (by a line, an object and a dictionary), OBJECTS out of handle order, the LAYER
// head's extension dictionary of layer states, a DIMSTYLE head with and without its 71 and
// 340), saved with no change, is the same file byte for byte.
TEST(DxfExact, AnUntouchedDrawingOfOtherProgramsFormsIsSavedByteForByte)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    for (bool dim71 : {false, true}) {
        SCOPED_TRACE(dim71 ? "a DIMSTYLE head with 71 and 340" : "a DIMSTYLE head without 71");
        vt::testing::TempDir dir;
        const std::string in = dir.file("in.dwg"), out = dir.file("out.dwg"), again = dir.file("again.dwg");
        ASSERT_EQ("", makeOddDrawing(in, dim71));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
        EXPECT_EQ("", firstDifference(readText(in), readText(out)));
        ASSERT_EQ(Acad::eOk, db.saveAs(again.c_str())) << db.vtLastFileError();
        EXPECT_EQ("", firstDifference(readText(in), readText(again)));
    }
}

// One change to such a drawing differs only in the records and groups it touches: a line moved
// in its points (its other groups, extended data too, as written), the header in the extents;
// a layer added in the new record, the LAYER head's count and the seed of handles.
TEST(DxfExact, OneChangeToADrawingOfOtherProgramsFormsTouchesOnlyItsGroups)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    vt::testing::TempDir dir;
    const std::string in = dir.file("in.dwg");
    ASSERT_EQ("", makeOddDrawing(in, true));
    const std::string before = readText(in);
    const Records original = recordsOf(before);
    const std::string line = firstOf(original, "LINE", "10=91.25601042459312");
    ASSERT_FALSE(line.empty());
    // The LAYER table's head: from its name to its first record.
    auto layerHead = [](const std::string& text) {
        const size_t at = text.find("TABLE\n  2\nLAYER\n");
        return at == std::string::npos ? std::string() : text.substr(at, text.find("\n  0\n", at) - at);
    };
    ASSERT_NE(std::string::npos, layerHead(before).find("{ACAD_XDICTIONARY\n360\nF001\n"));
    {
        const std::string out = dir.file("moved.dwg");
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
        AcDbLine* l = openAt<AcDbLine>(db, line);
        ASSERT_NE(nullptr, l);
        l->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1000, 0, 0)));
        l->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
        const std::string after = readText(out);
        EXPECT_EQ("LINE " + line + ": -10=91.25601042459312 -20=0.5 -30=0.0 -11=1.0 +10=1091.2560104245931 +20=0.5 +30=0.0 "
                  "+11=1001.0\n",
                  differences(original, recordsOf(after)));
        // The header differs in the extents alone; the seed of handles is as read.
        auto header = [](const std::string& text) { return text.substr(0, text.find("ENDSEC")); };
        auto without = [](std::string h, const char* name) {
            const size_t at = h.find(name), end = h.find("\n  9\n", at + 1);
            return h.erase(at, end - at);
        };
        EXPECT_EQ(without(without(header(before), "$EXTMIN"), "$EXTMAX"), without(without(header(after), "$EXTMIN"), "$EXTMAX"));
        EXPECT_NE(header(before), header(after));
    }
    {
        const std::string out = dir.file("layer.dwg");
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(in.c_str())) << db.vtLastFileError();
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(Acad::eOk, db.getSymbolTable(layers, AcDb::kForWrite));
        AcDbLayerTableRecord* rec = new AcDbLayerTableRecord();
        rec->setName("ADDED");
        AcDbObjectId id;
        ASSERT_EQ(Acad::eOk, layers->add(id, rec));
        rec->close();
        layers->close();
        ASSERT_EQ(Acad::eOk, db.saveAs(out.c_str())) << db.vtLastFileError();
        const std::string after = readText(out);
        const Records saved = recordsOf(after);
        EXPECT_EQ("", differences(original, saved, {hex(id)}));
        std::string head = layerHead(before);
        head.replace(head.rfind(" 70\n"), std::string::npos, " 70\n4");
        EXPECT_EQ(head, layerHead(after));
        EXPECT_TRUE(saved.byHandle.count(hex(id)));
        EXPECT_EQ(std::string::npos, after.find('\r'));
    }
}
