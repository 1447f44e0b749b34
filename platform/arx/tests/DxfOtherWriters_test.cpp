// DxfOtherWriters_test.cpp: what other programs' drawings hold that this system's own saves do
// not, each in a few lines as such a writer puts it: a bound block keeping the path it was bound
// from, several shape-file text styles without names, a reference that says attributes follow
// and has none, an R12 drawing with an OBJECTS section, an empty placeholder a dictionary names
// as its default, a handle after the layer, a line of the oldest kind, the insertion base, a
// model space named as an anonymous block, and points written x's first. Each drawing opens,
// keeps what it held, and its save is read by an independent reader (ezdxf) without complaint.
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/tests/SavedRecords.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using vt::arx::testing::RecordBody;

std::string Header(const std::string& version, const std::string& more = "")
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + version + "\n" + more + "  0\nENDSEC\n";
}

std::string Section(const std::string& name, const std::string& records)
{
    return "  0\nSECTION\n  2\n" + name + "\n" + records + "  0\nENDSEC\n";
}

// A BLOCK_RECORD table holding records of these handles and names (the first two the spaces').
std::string BlockRecords(const std::vector<std::pair<std::string, std::string>>& records)
{
    std::string out = "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n330\n0\n100\nAcDbSymbolTable\n 70\n" + std::to_string(records.size()) + "\n";
    for (const auto& [handle, name] : records)
        out += "  0\nBLOCK_RECORD\n  5\n" + handle + "\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n" + name + "\n";
    return out + "  0\nENDTAB\n";
}

// A block's BLOCK and ENDBLK records (handles begin, begin + 1) around its entities.
std::string Block(const std::string& owner, int begin, const std::string& name, const std::string& entities,
                  const std::string& path = "", int flags = 0)
{
    auto hex = [](int h) {
        char b[16];
        std::snprintf(b, sizeof b, "%X", h);
        return std::string(b);
    };
    return "  0\nBLOCK\n  5\n" + hex(begin) + "\n330\n" + owner + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n" + name +
           "\n 70\n" + std::to_string(flags) + "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n" + name + "\n  1\n" + path + "\n" + entities +
           "  0\nENDBLK\n  5\n" + hex(begin + 1) + "\n330\n" + owner + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
}

std::string Line(const std::string& handle, const std::string& owner)
{
    return "  0\nLINE\n  5\n" + handle + "\n330\n" + owner + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
           " 11\n5.0\n 21\n2.0\n 31\n0.0\n";
}

using Records = std::vector<std::pair<std::string, std::string>>;

// A drawing of R2000 or later: its tables (`tables`, then the block records of the spaces and of
// `blocks`), the spaces' blocks and the further BLOCKs, and its entities.
std::string Drawing(const std::string& version, const std::string& tables, const Records& blocks, const std::string& blockRecords,
                    const std::string& entities)
{
    Records all = {{"1F", "*Model_Space"}, {"1B", "*Paper_Space"}};
    all.insert(all.end(), blocks.begin(), blocks.end());
    return Header(version) + Section("TABLES", tables + BlockRecords(all)) +
           Section("BLOCKS", Block("1F", 0x20, "*Model_Space", "") + Block("1B", 0x1C, "*Paper_Space", "") + blockRecords) +
           Section("ENTITIES", entities) + "  0\nEOF\n";
}

// Writes the drawing, reads it into db and saves it: the saved text ("" when either fails,
// the reason in `why`).
std::string ReadAndSave(const vt::testing::TempDir& dir, const std::string& drawing, AcDbDatabase& db, std::string& why)
{
    why.clear();
    if (!vt::testing::WriteFileBytes(dir.file("in.dwg"), drawing)) why = "cannot write";
    else if (db.readDwgFile(dir.file("in.dwg").c_str()) != Acad::eOk) why = std::string("read: ") + db.vtLastFileError();
    else if (db.saveAs(dir.file("out.dwg").c_str()) != Acad::eOk) why = std::string("save: ") + db.vtLastFileError();
    return !why.empty() ? "" : vt::testing::ReadFileBytes(dir.file("out.dwg"));
}

// A saved file's text with LF line ends alone, whichever the file had (a save keeps them).
std::string Lf(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// What the independent reader says of a saved drawing (its strict reader and audit: "ERRORS 0"
// among the lines when it reads it without complaint, then the entities by layout).
std::string Peer(const std::string& path)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_check.py") +
                                    "' read '" + path + "' 2>&1");
}

std::vector<AcDbObjectId> EntitiesOf(AcDbDatabase& db, const char* block)
{
    AcDbBlockTable* bt = nullptr;
    AcDbBlockTableRecord* b = nullptr;
    std::vector<AcDbObjectId> out;
    if (db.getBlockTable(bt, AcDb::kForRead) != Acad::eOk) return out;
    if (bt->getAt(block, b, AcDb::kForRead) == Acad::eOk) {
        out = b->vtEntities();
        b->close();
    }
    bt->close();
    return out;
}

} // namespace

// A block bound from an external reference keeps the path it came from (group 1) while its
// flags say it is an ordinary block: it is one, with its entities, and a save writes them.
// Only the flag (4) makes a block an external reference.
TEST(DxfOtherWriters, BoundBlockWithAPathKeepsItsEntities)
{
    vt::testing::TempDir dir;
    auto drawing = [](int flags) {
        return Drawing("AC1015", "", {{"30", "WALLS"}}, Block("30", 0x31, "WALLS", Line("33", "30"), "C:\\plans\\walls.dwg", flags),
                       "  0\nINSERT\n  5\n40\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\nWALLS\n"
                       " 10\n1.0\n 20\n1.0\n 30\n0.0\n");
    };
    AcDbDatabase db(false, true);
    std::string why;
    const std::string saved = ReadAndSave(dir, drawing(0), db, why);
    ASSERT_FALSE(saved.empty()) << why;
    EXPECT_EQ(Acad::eOk, acdbResolveCurrentXRefs(&db)); // nothing to read from elsewhere
    ASSERT_EQ(1u, EntitiesOf(db, "WALLS").size());
    EXPECT_NE(std::string::npos, Lf(saved).find("LINE\n  5\n33\n")) << saved;
    EXPECT_NE(std::string::npos, Lf(saved).find("\n  1\nC:\\plans\\walls.dwg\n")) << "the path stays";
    AcDbDatabase again(false, true);
    ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("out.dwg").c_str())) << again.vtLastFileError();
    EXPECT_EQ(1u, EntitiesOf(again, "WALLS").size());
    // Flag 4 makes one an external reference: its entities are its drawing's.
    AcDbDatabase xref(false, true);
    ASSERT_FALSE(ReadAndSave(dir, drawing(4), xref, why).empty()) << why;
    EXPECT_TRUE(EntitiesOf(xref, "WALLS").empty());
}

// Complex line types load shape files through text styles with flag 1 and no name, one for each
// file: the styles are told apart by their file (group 3), and each is written back.
TEST(DxfOtherWriters, ShapeFileStylesWithoutNamesAreKeptEach)
{
    vt::testing::TempDir dir;
    std::string styles = "  0\nTABLE\n  2\nSTYLE\n  5\n3\n330\n0\n100\nAcDbSymbolTable\n 70\n3\n";
    for (const auto& [handle, name, flags, file] :
         std::vector<std::tuple<std::string, std::string, int, std::string>>{
             {"11", "Standard", 0, "txt"}, {"12", "", 1, "ltypeshp.shx"}, {"13", "", 1, "genltshp.shx"}})
        styles += "  0\nSTYLE\n  5\n" + handle + "\n330\n3\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n  2\n" + name +
                  "\n 70\n" + std::to_string(flags) + "\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n0.2\n  3\n" + file + "\n  4\n\n";
    styles += "  0\nENDTAB\n";
    AcDbDatabase db(false, true);
    std::string why;
    const std::string saved = ReadAndSave(dir, Drawing("AC1015", styles, {}, "", ""), db, why);
    ASSERT_FALSE(saved.empty()) << why;
    EXPECT_NE(std::string::npos, RecordBody(saved, "STYLE", "12").find(" 3=ltypeshp.shx ")) << RecordBody(saved, "STYLE", "12");
    EXPECT_NE(std::string::npos, RecordBody(saved, "STYLE", "13").find(" 3=genltshp.shx ")) << RecordBody(saved, "STYLE", "13");
    EXPECT_NE(std::string::npos, Peer(dir.file("out.dwg")).find("ERRORS 0")) << Peer(dir.file("out.dwg"));
}

// A reference that says attributes follow (66 = 1) and has none still ends with its SEQEND, as
// read and after a move, so that every reader reads the save: whether the file gave the SEQEND
// or not (another entity, the section's or the block's end right after the reference), with
// handles or without (R12), in a block, as a multiple insert, and converted from R14.
TEST(DxfOtherWriters, ReferenceSayingAttributesFollowWithoutAnyKeepsItsSequenceEnd)
{
    auto insert = [](const std::string& owner, const std::string& marker = "AcDbBlockReference", const std::string& more = "") {
        return "  0\nINSERT\n  5\n40\n330\n" + owner + "\n100\nAcDbEntity\n  8\n0\n100\n" + marker + "\n 66\n1\n  2\nMARK\n" +
               " 10\n1.0\n 20\n1.0\n 30\n0.0\n" + more;
    };
    const std::string seqend = "  0\nSEQEND\n  5\n41\n330\n40\n100\nAcDbEntity\n  8\n0\n";
    const std::string mark = Block("30", 0x31, "MARK", Line("33", "30"));
    // The same in an R12 drawing, whose records have no markers (and maybe no handles).
    auto r12 = [](const std::string& entities) {
        return Header("AC1009") +
               Section("BLOCKS", "  0\nBLOCK\n  8\n0\n  2\nMARK\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nMARK\n"
                                 "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDBLK\n  8\n0\n") +
               Section("ENTITIES", entities) + "  0\nEOF\n";
    };
    const std::string r12Insert = "  0\nINSERT\n  8\n0\n 66\n1\n  2\nMARK\n 10\n1.0\n 20\n1.0\n 30\n0.0\n";
    const std::string r12Line = "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
    struct Case {
        const char* name;
        std::string drawing;
        const char* handle; // the reference's in model space, where it has one
    } const cases[] = {
        {"R2000 with its SEQEND", Drawing("AC1015", "", {{"30", "MARK"}}, mark, insert("1F") + seqend), "40"},
        {"R2000, a line next", Drawing("AC1015", "", {{"30", "MARK"}}, mark, insert("1F") + Line("42", "1F")), "40"},
        {"R2000, the section's end next", Drawing("AC1015", "", {{"30", "MARK"}}, mark, Line("42", "1F") + insert("1F")), "40"},
        {"R2000, in a block, its end next", Drawing("AC1015", "", {{"30", "MARK"}, {"50", "OUTER"}}, mark + Block("50", 0x51, "OUTER", insert("50")), ""), ""},
        {"R2000 multiple insert",
         Drawing("AC1015", "", {{"30", "MARK"}}, mark, insert("1F", "AcDbMInsertBlock", " 70\n2\n 71\n2\n 44\n3.0\n 45\n3.0\n") + Line("42", "1F")), "40"},
        {"R14 converted", Drawing("AC1014", "", {{"30", "MARK"}}, mark, insert("1F") + seqend), "40"},
        {"R12 with its SEQEND", r12("  0\nINSERT\n  5\n40\n  8\n0\n 66\n1\n  2\nMARK\n 10\n1.0\n 20\n1.0\n 30\n0.0\n  0\nSEQEND\n  5\n41\n  8\n0\n"), "40"},
        {"R12 without handles, a line next", r12(r12Insert + r12Line), ""},
        {"R12 without handles, the section's end next", r12(r12Line + r12Insert), ""},
    };
    for (const Case& c : cases)
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (moved ? ", moved" : ", untouched"));
            vt::testing::TempDir dir;
            AcDbDatabase db(false, true);
            ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), c.drawing));
            ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
            if (moved)
                for (const char* space : {ACDB_MODEL_SPACE, "OUTER"})
                    for (const AcDbObjectId& id : EntitiesOf(db, space)) {
                        AcDbEntity* e = nullptr;
                        ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
                        EXPECT_EQ(Acad::eOk, e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(3, -2, 0))));
                        e->close();
                    }
            ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
            // Every reference that says attributes follow is followed by its SEQEND.
            const std::string text = Lf(vt::testing::ReadFileBytes(dir.file("out.dwg")));
            size_t says = 0, ends = 0;
            for (size_t at = text.find("\n 66\n1\n"); at != std::string::npos; at = text.find("\n 66\n1\n", at + 1)) ++says;
            for (size_t at = text.find("\nSEQEND\n"); at != std::string::npos; at = text.find("\nSEQEND\n", at + 1)) ++ends;
            EXPECT_EQ(1u, says) << text;
            EXPECT_EQ(says, ends) << text;
            const std::string peer = Peer(dir.file("out.dwg"));
            EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
            if (*c.handle) {
                EXPECT_NE(std::string::npos, peer.find(std::string("ENTITY Model INSERT ") + c.handle)) << peer;
            }
            // Read back here, the reference is where it was.
            AcDbDatabase again(false, true);
            ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("out.dwg").c_str())) << again.vtLastFileError();
            size_t references = 0;
            for (const char* space : {ACDB_MODEL_SPACE, "OUTER"})
                for (const AcDbObjectId& id : EntitiesOf(again, space))
                    if (AcDbBlockReference::cast(id.stub()->obj)) ++references;
            EXPECT_EQ(1u, references);
        }
}

// An R12 drawing of a writer that adds an OBJECTS section (layouts, a plot-style dictionary
// with an empty placeholder as its default) and gives its block records no handles is converted
// with layouts naming the block records that name them, and keeps the placeholder.
TEST(DxfOtherWriters, R12DrawingWithObjectsGetsLayoutsOfItsRecordsAndKeepsThePlaceholder)
{
    const std::string drawing =
        Header("AC1009") +
        Section("TABLES", "  0\nTABLE\n  2\nBLOCK_RECORD\n 70\n1\n  0\nBLOCK_RECORD\n  2\n*Model_Space\n340\n22\n"
                          "  0\nBLOCK_RECORD\n  2\n*Paper_Space\n340\n1E\n  0\nENDTAB\n") +
        Section("BLOCKS", "  0\nBLOCK\n  2\n*Model_Space\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Model_Space\n  1\n\n  0\nENDBLK\n"
                          "  0\nBLOCK\n  2\n*Paper_Space\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Paper_Space\n  1\n\n  0\nENDBLK\n") +
        Section("ENTITIES", "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n") +
        Section("OBJECTS",
                "  0\nDICTIONARY\n  5\nC\n100\nAcDbDictionary\n281\n1\n  3\nACAD_LAYOUT\n350\n1A\n  3\nACAD_PLOTSTYLENAME\n350\nE\n"
                "  0\nACDBDICTIONARYWDFLT\n  5\nE\n100\nAcDbDictionary\n281\n1\n  3\nNormal\n350\nF\n100\nAcDbDictionaryWithDefault\n340\nF\n"
                "  0\nACDBPLACEHOLDER\n  5\nF\n"
                "  0\nDICTIONARY\n  5\n1A\n100\nAcDbDictionary\n281\n1\n  3\nLayout1\n350\n1E\n  3\nModel\n350\n22\n"
                "  0\nLAYOUT\n  5\n1E\n100\nAcDbPlotSettings\n  1\n\n 70\n688\n100\nAcDbLayout\n  1\nLayout1\n 70\n1\n 71\n1\n330\n1B\n"
                "  0\nLAYOUT\n  5\n22\n100\nAcDbPlotSettings\n  1\n\n 70\n1712\n100\nAcDbLayout\n  1\nModel\n 70\n1\n 71\n0\n330\n1F\n") +
        "  0\nEOF\n";
    vt::testing::TempDir dir;
    AcDbDatabase db(false, true);
    std::string why;
    const std::string saved = ReadAndSave(dir, drawing, db, why);
    ASSERT_FALSE(saved.empty()) << why;
    EXPECT_NE(std::string::npos, Lf(saved).find("ACDBPLACEHOLDER\n  5\nF\n")) << saved;
    const std::string peer = Peer(dir.file("out.dwg"));
    EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
    EXPECT_NE(std::string::npos, peer.find("ENTITY Model LINE")) << peer;
}

// An R12 drawing converted: a handle the writer put after the layer is written once, where the
// header has it, and a line of the oldest drawings (3DLINE) becomes a LINE.
TEST(DxfOtherWriters, ConvertedDrawingWritesAHandleOnceAndAnOldLineAsALine)
{
    const std::string drawing = Header("AC1009", "  9\n$HANDLING\n 70\n1\n") +
                                Section("ENTITIES", "  0\nLINE\n  8\n0\n  5\n2A\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"
                                                    "  0\n3DLINE\n  8\n0\n 10\n5.0\n 20\n9.0\n 30\n0.0\n 11\n6.0\n 21\n10.0\n 31\n1.0\n") +
                                "  0\nEOF\n";
    vt::testing::TempDir dir;
    AcDbDatabase db(false, true);
    std::string why;
    const std::string saved = ReadAndSave(dir, drawing, db, why);
    ASSERT_FALSE(saved.empty()) << why;
    const std::string line = RecordBody(saved, "LINE", "2A");
    EXPECT_EQ(std::string::npos, line.find(" 5=")) << line;
    EXPECT_EQ(std::string::npos, saved.find("3DLINE")) << saved;
    const std::string peer = Peer(dir.file("out.dwg"));
    EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
    EXPECT_NE(std::string::npos, peer.find("ENTITY Model LINE 2A")) << peer;
    EXPECT_EQ(2u, EntitiesOf(db, ACDB_MODEL_SPACE).size());
}

// The insertion base ($INSBASE) is read and written back.
TEST(DxfOtherWriters, InsertionBaseIsKept)
{
    const std::string drawing = Header("AC1015", "  9\n$INSBASE\n 10\n21.80219510337526\n 20\n56.22944148001\n 30\n0.5\n") +
                                Section("ENTITIES", "") + "  0\nEOF\n";
    vt::testing::TempDir dir;
    AcDbDatabase db(false, true);
    std::string why;
    ASSERT_FALSE(ReadAndSave(dir, drawing, db, why).empty()) << why;
    EXPECT_EQ(AcGePoint3d(21.80219510337526, 56.22944148001, 0.5), db.insbase());
    AcDbDatabase again(false, true);
    ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("out.dwg").c_str())) << again.vtLastFileError();
    EXPECT_EQ(AcGePoint3d(21.80219510337526, 56.22944148001, 0.5), again.insbase());
}

// A writer that named the model space's record as an anonymous block ("*U") with its true name
// in extended data: the drawing opens with its model space, and a save writes it as the model
// space.
TEST(DxfOtherWriters, ModelSpaceNamedAsAnAnonymousBlockIsTheModelSpace)
{
    const std::string records =
        "  0\nTABLE\n  2\nAPPID\n  5\n9\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
        "  0\nAPPID\n  5\nD0B\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n  2\nACDBDYNAMICBLOCKTRUENAME2\n 70\n0\n"
        "  0\nENDTAB\n"
        "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n330\n0\n100\nAcDbSymbolTable\n 70\n2\n"
        "  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*U\n"
        "1001\nACDBDYNAMICBLOCKTRUENAME2\n1000\n*MODEL_SPACE\n"
        "  0\nBLOCK_RECORD\n  5\n55\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*PAPER_SPACE\n  0\nENDTAB\n";
    const std::string drawing = Header("AC1014") + Section("TABLES", records) +
                                Section("BLOCKS", Block("1F", 0x20, "*U", "", "", 1) + Block("55", 0x56, "*PAPER_SPACE", "")) +
                                Section("ENTITIES", Line("60", "1F")) + "  0\nEOF\n";
    vt::testing::TempDir dir;
    AcDbDatabase db(false, true);
    std::string why;
    const std::string saved = ReadAndSave(dir, drawing, db, why);
    ASSERT_FALSE(saved.empty()) << why;
    EXPECT_EQ(1u, EntitiesOf(db, ACDB_MODEL_SPACE).size());
    EXPECT_EQ("1F", [&] {
        char b[32];
        db.modelSpaceId().handle().getIntoAsciiBuffer(b, sizeof b);
        return std::string(b);
    }());
    EXPECT_NE(std::string::npos, RecordBody(saved, "BLOCK_RECORD", "1F").find(" 2=*Model_Space ")) << RecordBody(saved, "BLOCK_RECORD", "1F");
    EXPECT_EQ(std::string::npos, Lf(saved).find("\n*U\n")) << saved;
    const std::string peer = Peer(dir.file("out.dwg"));
    EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
    EXPECT_NE(std::string::npos, peer.find("ENTITY Model LINE 60")) << peer;
}

// The oldest writers give a line's points coordinate by coordinate: 10 11 20 21 (30 31), the
// x's first.
TEST(DxfOtherWriters, PointsWrittenXsFirstReadEachCoordinate)
{
    struct Case {
        const char* groups;
        AcGePoint3d start, end;
    } const cases[] = {
        {" 10\n1.5\n 11\n2.0\n 20\n-0.5\n 21\n3.0\n 30\n0.25\n 31\n1.0\n", {1.5, -0.5, 0.25}, {2, 3, 1}},
        {" 10\n1.5\n 11\n2.0\n 20\n-0.5\n 21\n3.0\n", {1.5, -0.5, 0}, {2, 3, 0}},
        {" 10\n1.5\n 20\n-0.5\n 30\n0.25\n 11\n2.0\n 21\n3.0\n 31\n1.0\n", {1.5, -0.5, 0.25}, {2, 3, 1}}, // as usual
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        const std::string drawing = Header("AC1003") + Section("ENTITIES", std::string("  0\nLINE\n  8\n1\n") + c.groups) + "  0\nEOF\n";
        vt::testing::TempDir dir;
        AcDbDatabase db(false, true);
        std::string why;
        ASSERT_FALSE(ReadAndSave(dir, drawing, db, why).empty()) << why;
        const std::vector<AcDbObjectId> ids = EntitiesOf(db, ACDB_MODEL_SPACE);
        ASSERT_EQ(1u, ids.size());
        AcDbLine* line = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(line, ids[0], AcDb::kForRead));
        EXPECT_EQ(c.start, line->startPoint());
        EXPECT_EQ(c.end, line->endPoint());
        line->close();
        const std::string peer = Peer(dir.file("out.dwg"));
        EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
    }
}

// A drawing older than R2000 is converted at a save: its table heads keep their extended data
// and extension dictionaries, as every other object of it does (an R14 writer puts its save
// version on the viewport table's head).
TEST(DxfOtherWriters, ConvertedTableHeadsKeepTheirExtendedData)
{
    const std::string tables =
        "  0\nTABLE\n  2\nVPORT\n  5\n8\n102\n{ACAD_XDICTIONARY\n360\nDBA\n102\n}\n330\n0\n100\nAcDbSymbolTable\n 70\n     0\n"
        "1001\nACAD\n1000\nDbSaveVer\n1071\n       30\n  0\nENDTAB\n"
        "  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n     1\n1001\nACAD\n1000\nLayerNote\n1040\n2.5\n"
        "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
        "  0\nENDTAB\n";
    const std::string objects = "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nACAD_GROUP\n350\nD\n"
                                "  0\nDICTIONARY\n  5\nD\n330\nC\n100\nAcDbDictionary\n"
                                "  0\nDICTIONARY\n  5\nDBA\n330\n8\n100\nAcDbDictionary\n";
    for (const char* version : {"AC1014", "AC1012"}) {
        SCOPED_TRACE(version);
        const std::string drawing = Header(version, "  9\n$HANDSEED\n  5\nE00\n") + Section("TABLES", tables) + Section("ENTITIES", "") +
                                    Section("OBJECTS", objects) + "  0\nEOF\n";
        vt::testing::TempDir dir;
        AcDbDatabase db(false, true);
        std::string why;
        const std::string saved = ReadAndSave(dir, drawing, db, why);
        ASSERT_FALSE(saved.empty()) << why;
        // A head's groups after its table's name (2), as "code=value " items.
        auto head = [&](const std::string& table) {
            const std::string text = Lf(saved), start = "  0\nTABLE\n  2\n" + table + "\n";
            const size_t at = text.find(start);
            if (at == std::string::npos) return "(no " + table + " head)";
            const size_t from = at + start.size();
            return vt::arx::testing::GroupsBody(text.substr(from, text.find("  0\n", from) - from));
        };
        const std::string vport = head("VPORT"), layer = head("LAYER");
        EXPECT_NE(std::string::npos, vport.find("360=DBA ")) << vport;
        EXPECT_NE(std::string::npos, vport.find("1001=ACAD 1000=DbSaveVer 1071=       30 ")) << vport;
        EXPECT_NE(std::string::npos, layer.find("1001=ACAD 1000=LayerNote 1040=2.5")) << layer;
        const std::string peer = Peer(dir.file("out.dwg"));
        EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
        // What a second save of the converted drawing writes is what it read.
        AcDbDatabase again(false, true);
        ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("out.dwg").c_str())) << again.vtLastFileError();
        ASSERT_EQ(Acad::eOk, again.saveAs(dir.file("out2.dwg").c_str())) << again.vtLastFileError();
        EXPECT_EQ(saved, vt::testing::ReadFileBytes(dir.file("out2.dwg")));
    }
}

// Some writers name owners that are not the records' (a record of another table, a block
// record that does not exist or holds another block) or none (an entity of the ENTITIES
// section). The reader places each where it stands; a save in the format read writes the owner
// group as the file had it, while the record is where the reader placed it: read again, here
// or by another reader, it lands in the same place.
TEST(DxfOtherWriters, OwnersNamedWronglyAreWrittenAsReadWhileTheRecordStaysWhereItWasRead)
{
    auto record = [](const std::string& file, const std::string& type, const std::string& handle) {
        const std::string text = Lf(file), start = "  0\n" + type + "\n  5\n" + handle + "\n";
        const size_t at = text.find(start);
        return at == std::string::npos ? "(no " + type + " " + handle + ")" : text.substr(at, text.find("  0\n", at + 4) - at);
    };
    const std::string tables =
        "  0\nTABLE\n  2\nVPORT\n  5\n8\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
        "  0\nVPORT\n  5\n31\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbViewportTableRecord\n  2\n*Active\n 70\n0\n"
        "  0\nENDTAB\n"
        "  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
        "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n0\n 62\n7\n  6\nContinuous\n"
        "  0\nENDTAB\n"
        "  0\nTABLE\n  2\nSTYLE\n  5\n3\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
        "  0\nSTYLE\n  5\n45\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n  2\nStandard\n 70\n0\n"
        " 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n2.5\n  3\ntxt\n  4\n\n"
        "  0\nENDTAB\n";
    const std::string paper = "  0\nBLOCK\n  5\n1C\n330\n1B\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n*Paper_Space\n 70\n0\n"
                              " 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Paper_Space\n  1\n\n"
                              "  0\nENDBLK\n  5\n1D\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
    const std::string line = "  0\nLINE\n  5\n47\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                             " 11\n5.0\n 21\n2.0\n 31\n0.0\n";
    const std::string drawing = Header("AC1015") + Section("TABLES", tables + BlockRecords({{"1F", "*Model_Space"}, {"1E", "*Paper_Space"}})) +
                                Section("BLOCKS", Block("1F", 0x20, "*Model_Space", "") + paper) + Section("ENTITIES", line) + "  0\nEOF\n";
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "the line moved" : "untouched");
        vt::testing::TempDir dir;
        AcDbDatabase db(false, true);
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.dwg"), drawing));
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        if (moved) {
            AcDbObjectId id;
            ASSERT_EQ(Acad::eOk, db.getAcDbObjectId(id, false, AcDbHandle("47")));
            AcDbEntity* e = nullptr;
            ASSERT_EQ(Acad::eOk, acdbOpenObject(e, id, AcDb::kForWrite));
            EXPECT_EQ(Acad::eOk, e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(3, -2, 0))));
            e->close();
        }
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        const std::string saved = vt::testing::ReadFileBytes(dir.file("out.dwg"));
        for (const auto& [type, handle] : std::vector<std::pair<std::string, std::string>>{
                 {"VPORT", "31"}, {"STYLE", "45"}, {"BLOCK", "1C"}, {"ENDBLK", "1D"}})
            EXPECT_EQ(record(drawing, type, handle), record(saved, type, handle));
        const std::string moved47 = record(saved, "LINE", "47");
        if (moved) EXPECT_NE(std::string::npos, moved47.find(" 10\n3.0\n")) << moved47;
        else EXPECT_EQ(record(drawing, "LINE", "47"), moved47);
        EXPECT_EQ(std::string::npos, moved47.find("330\n")) << moved47;
        // Read again, each record stands where it stood.
        AcDbDatabase again(false, true);
        ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("out.dwg").c_str())) << again.vtLastFileError();
        EXPECT_EQ(1u, EntitiesOf(again, ACDB_MODEL_SPACE).size());
        AcDbViewportTable* vports = nullptr;
        ASSERT_EQ(Acad::eOk, again.getViewportTable(vports, AcDb::kForRead));
        EXPECT_TRUE(vports->has("*Active"));
        vports->close();
        const std::string peer = Peer(dir.file("out.dwg"));
        EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
        EXPECT_NE(std::string::npos, peer.find("ENTITY Model LINE 47")) << peer;
    }
}

// A block whose BLOCK record gives no path (group 1) is written without one, as read; one that
// gives an empty path keeps it. A block made here writes its empty path.
TEST(DxfOtherWriters, BlockWithoutAPathGroupIsWrittenWithout)
{
    const std::string noPath = "  0\nBLOCK\n  5\n31\n330\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nMARK\n 70\n0\n"
                               " 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nMARK\n" +
                               Line("33", "30") + "  0\nENDBLK\n  5\n32\n330\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
    struct Case {
        const char* name;
        std::string blocks;
        bool path;
    } const cases[] = {
        {"no path", noPath, false},
        {"an empty path", Block("30", 0x31, "MARK", Line("33", "30")), true},
    };
    for (const Case& c : cases)
        for (const char* version : {"AC1015", "AC1027"}) {
            SCOPED_TRACE(std::string(c.name) + " " + version);
            vt::testing::TempDir dir;
            AcDbDatabase db(false, true);
            std::string why;
            const std::string saved = ReadAndSave(dir, Drawing(version, "", {{"30", "MARK"}}, c.blocks, ""), db, why);
            ASSERT_FALSE(saved.empty()) << why;
            const std::string block = " " + RecordBody(saved, "BLOCK", "31");
            EXPECT_EQ(c.path, block.find(" 1= ") != std::string::npos) << block;
            const std::string peer = Peer(dir.file("out.dwg"));
            EXPECT_NE(std::string::npos, peer.find("ERRORS 0")) << peer;
        }
    // A block made here.
    vt::testing::TempDir dir;
    AcDbDatabase db(true, true);
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(Acad::eOk, db.getBlockTable(bt, AcDb::kForWrite));
    auto* rec = new AcDbBlockTableRecord();
    rec->setName("NEW");
    AcDbObjectId id;
    ASSERT_EQ(Acad::eOk, bt->add(id, rec));
    rec->close();
    bt->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("new.dwg").c_str())) << db.vtLastFileError();
    const std::string text = Lf(vt::testing::ReadFileBytes(dir.file("new.dwg")));
    const size_t at = text.find("AcDbBlockBegin\n  2\nNEW\n");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_NE(std::string::npos, text.substr(at, text.find("  0\n", at) - at).find("\n  1\n\n")) << text.substr(at, 200);
}
