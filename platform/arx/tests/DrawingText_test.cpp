// DrawingText_test.cpp: the strings of a drawing through a read and two saves: no byte of a text
// refused in any code page, UTF-8 text under a code page's header, escapes and carets decoded
// inside their own value, zero bytes kept whole or refused by line, the header's code page kept;
// an independent reader (ezdxf) as the peer that writes such drawings and reads the saved ones.
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingCodePage.h"
#include "platform/arx/DrawingFile.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vt::testing::ReadFileBytes;
using vt::testing::WriteFileBytes;

// A drawing of the given version and code page (none when empty) with one layer and one text
// on it, both given as the bytes the file holds, and the records given as the file holds them
// put into a table of their own.
std::string drawing(const std::string& version, const std::string& codePage, const std::string& layer,
                    const std::string& text, const std::string& tableName = "", const std::string& records = "")
{
    std::string s = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\n" + version + "\r\n";
    if (!codePage.empty()) s += "  9\r\n$DWGCODEPAGE\r\n  3\r\n" + codePage + "\r\n";
    s += "  0\r\nENDSEC\r\n";
    s += "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n  5\r\n2\r\n 70\r\n1\r\n";
    s += "  0\r\nLAYER\r\n  5\r\n10\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\nAcDbLayerTableRecord\r\n  2\r\n" + layer +
         "\r\n 70\r\n0\r\n 62\r\n7\r\n  6\r\nContinuous\r\n";
    s += "  0\r\nENDTAB\r\n";
    if (!tableName.empty()) s += "  0\r\nTABLE\r\n  2\r\n" + tableName + "\r\n  5\r\n3\r\n 70\r\n1\r\n" + records + "  0\r\nENDTAB\r\n";
    s += "  0\r\nENDSEC\r\n";
    s += "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n  5\r\n20\r\n100\r\nAcDbEntity\r\n  8\r\n" + layer +
         "\r\n100\r\nAcDbText\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n" + text + "\r\n";
    s += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return s;
}

// The last layer's name and every text of model space with its layer.
struct Strings {
    std::string layer;
    std::vector<std::string> texts;
    bool operator==(const Strings& o) const { return layer == o.layer && texts == o.texts; }
};

Strings stringsOf(AcDbDatabase& db)
{
    Strings out;
    AcDbLayerTable* lt = nullptr;
    EXPECT_EQ(Acad::eOk, db.getSymbolTable(lt, AcDb::kForRead));
    if (lt) {
        for (const AcDbObjectId& id : lt->vtRecords()) {
            AcDbLayerTableRecord* r = nullptr;
            if (acdbOpenObject(r, id, AcDb::kForRead) != Acad::eOk) continue;
            out.layer = r->vtName();
            r->close();
        }
        lt->close();
    }
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(Acad::eOk, acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead));
    if (!ms) return out;
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        if (it->getEntity(e, AcDb::kForRead) != Acad::eOk) continue;
        const AcDbText* t = AcDbText::cast(e);
        out.texts.push_back(t ? std::string(t->textStringConst()) + " on " + t->layer() : std::string("a ") + e->isA()->name());
        e->close();
    }
    delete it;
    ms->close();
    return out;
}

// The value of a header variable in a saved file ("" when it is not there).
std::string headerValue(const std::string& file, const std::string& name)
{
    const size_t at = file.find("\r\n" + name + "\r\n");
    if (at == std::string::npos) return "";
    const size_t value = file.find("\r\n", at + name.size() + 4);
    const size_t end = file.find("\r\n", value + 2);
    return value == std::string::npos || end == std::string::npos ? "" : file.substr(value + 2, end - value - 2);
}

// Reads `bytes` as a drawing, saves it, reads the save and saves that again: the strings read
// each time and the two saves are the same. Gives the strings first read and the first save.
void readSaveReadSave(const std::string& bytes, Strings& read, std::string& saved)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("old.dwg"), bytes));
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("old.dwg").c_str())) << db.vtLastFileError();
    read = stringsOf(db);
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
    saved = ReadFileBytes(dir.file("saved.dwg"));
    AcDbDatabase back(false, true);
    ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("saved.dwg").c_str())) << back.vtLastFileError();
    EXPECT_EQ(read, stringsOf(back));
    ASSERT_EQ(Acad::eOk, back.saveAs(dir.file("again.dwg").c_str())) << back.vtLastFileError();
    EXPECT_EQ(saved, ReadFileBytes(dir.file("again.dwg")));
}

// Saves of a test whose files need not reach the disk, for as long as it lives: a save's flush
// takes several milliseconds, and such tests save hundreds of drawings.
struct SavesNotFlushed {
    SavesNotFlushed() { vt::arx::SaveCalls().fsync = [](int) { return 0; }; }
    ~SavesNotFlushed() { vt::arx::SaveCalls() = saved; }
    vt::arx::DrawingSaveCalls saved = vt::arx::SaveCalls();
};

// Reads `bytes` as a drawing, sets the string of its text 20 to `text` and saves it: gives the
// strings of the save read back, its bytes, and the bytes of the save read back saved again.
void setTextSaveAndReadBack(const std::string& bytes, const std::string& text, Strings& back, std::string& saved,
                            std::string& savedAgain)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("in.dwg"), bytes));
    AcDbDatabase db(false, true);
    ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
    AcDbObjectId id;
    ASSERT_EQ(Acad::eOk, db.getAcDbObjectId(id, false, AcDbHandle("20")));
    AcDbText* t = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(t, id, AcDb::kForWrite));
    ASSERT_EQ(Acad::eOk, t->setTextString(text.c_str()));
    t->close();
    ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
    saved = ReadFileBytes(dir.file("out.dwg"));
    AcDbDatabase again(false, true);
    ASSERT_EQ(Acad::eOk, again.readDwgFile(dir.file("out.dwg").c_str())) << again.vtLastFileError();
    back = stringsOf(again);
    ASSERT_EQ(Acad::eOk, again.saveAs(dir.file("again.dwg").c_str())) << again.vtLastFileError();
    savedAgain = ReadFileBytes(dir.file("again.dwg"));
}

std::string peer(const std::string& args)
{
    return vt::testing::ShellOutput("/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_text.py") +
                                    "' " + args + " 2>&1");
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

} // namespace

// Every text reads, whatever bytes it holds: a byte its code page lacks is the character of the
// same number (as Windows reads it), a character held back for a following mark (CP1255,
// CP1258) is given, text that is UTF-8 throughout is read as UTF-8, escapes and carets give
// their characters inside their own value; saved, every string reads back the same.
TEST(DrawingText, EveryTextReadsAndKeepsItsCharactersThroughTwoSaves)
{
    struct Case {
        const char* name;
        std::string version, codePage, layer, text; // as the file holds them
        std::string wantLayer, wantText;            // UTF-8
    } cases[] = {
        {"874", "AC1015", "ANSI_874", "\xA1\xDB", "\x81\xDB\xFC\xFF\xE0\xA1", "ก\u00DB", "\u0081\u00DB\u00FC\u00FF\u0E40\u0E01"},
        {"1250", "AC1015", "ANSI_1250", "\x8C", "\x81\x83\x88\x90\x98\x8C", "Ś", "\u0081\u0083\u0088\u0090\u0098Ś"},
        {"1251", "AC1015", "ANSI_1251", "\xC0", "\x98\xC0", "А", "\u0098А"},
        {"1252", "AC1015", "ANSI_1252", "x\x81y", "\x81\x8D\x8F\x90\x9D\xE4", "x\u0081y", "\u0081\u008D\u008F\u0090\u009Dä"},
        {"1253", "AC1015", "ANSI_1253", "\xC1\xAA",
         "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F\xAA\xD2\xFF\xC1", "Α\u00AA",
         "\u0081\u0088\u008A\u008C\u008D\u008E\u008F\u0090\u0098\u009A\u009C\u009D\u009E\u009F\u00AA\u00D2\u00FFΑ"},
        {"1254", "AC1015", "ANSI_1254", "\xF0", "\x81\x8D\x8E\x8F\x90\x9D\x9E\xF0", "ğ", "\u0081\u008D\u008E\u008F\u0090\u009D\u009Eğ"},
        {"1255", "AC1015", "ANSI_1255", "\xF9\xEC\xE5\xED",
         "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F\xCA\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF \xF9\xEC\xE5\xED",
         "שלום",
         "\u0081\u008A\u008C\u008D\u008E\u008F\u0090\u009A\u009C\u009D\u009E\u009F\u00CA\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE"
         "\u00DF\u00FB\u00FC\u00FF שלום"},
        {"1256", "AC1015", "ANSI_1256", "\xC7", "\x81\xC7", "ا", "پا"},
        {"1257", "AC1015", "ANSI_1257", "\xE0", "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F\xA1\xA5\xE0", "ą",
         "\u0081\u0083\u0088\u008A\u008C\u0090\u0098\u009A\u009C\u009F\u00A1\u00A5ą"},
        {"1258", "AC1015", "ANSI_1258", "ABC", "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E Vi\xEA\xF2t", "ABC",
         "\u0081\u008A\u008D\u008E\u008F\u0090\u009A\u009D\u009E Viê\u0323t"},
        // The bytes Windows reads as characters of private use, and a first byte cut off.
        {"932", "AC1015", "ANSI_932", "\x83\x5E", "\x80\xA0\xFD\xFE\xFF\x82\xA0\x83", "タ",
         "\u0080\uF8F0\uF8F1\uF8F2\uF8F3あ\u0083"},
        {"936", "AC1015", "ANSI_936", "\xC4\xE3", "\x80\xFF\xC4\xE3\xC4", "你", "€\u00FF你\u00C4"},
        {"949", "AC1015", "ANSI_949", "\xB0\xA1", "\x80\xFF\xB0\xA1\xC9", "가", "\u0080\u00FF가\u00C9"},
        {"950", "AC1015", "ANSI_950", "\xA4\xA4", "\x80\xFF\xA4\xA4", "中", "\u0080\u00FF中"},
        {"UTF-8 under ANSI_1252", "AC1015", "ANSI_1252", "K\xC3\xBC" "che", "W\xC3\xA4nde \xE2\x82\xAC", "Küche", "Wände €"},
        {"UTF-8 under no code page", "AC1018", "", "K\xC3\xBC" "che", "W\xC3\xA4nde", "Küche", "Wände"},
        {"not UTF-8 throughout: ANSI_1252", "AC1015", "ANSI_1252", "K\xFC" "che", "W\xC3\xA4nde", "Küche", "WÃ¤nde"},
        {"escaped line feeds", "AC1015", "ANSI_1252", "A\\U+000AB", "Note\\U+000A  0\\U+000ACIRCLE\\U+000A 10\\U+000A0",
         "A\nB", "Note\n  0\nCIRCLE\n 10\n0"},
        {"double-byte escapes", "AC1015", "ANSI_1252", "\\M+182A0",
         "\\M+182A0\\M+5C4E3\\M+2A4A4\\M+3B0A1\\M+48861 \\M+1FFFF \\M+9ABCD \\M+182", "あ",
         "あ你中가가 \\M+1FFFF \\M+9ABCD \\M+182"},
        {"double-byte escapes in a double-byte code page", "AC1015", "ANSI_932", "\\m+182a0", "\x95\x5C\\M+182A0", "あ", "表あ"},
        {"escapes of the current format stay", "AC1021", "ANSI_1252", "A\\U+000AB", "\\M+182A0", "A\\U+000AB", "\\M+182A0"},
        {"carets", "AC1021", "ANSI_1252", "2^3", "H\xC3\xB6he 2^3 m \\S+0.1^-0.2; a^Jb^ Ac^I^^x^", "2^3",
         "Höhe 2^3 m \\S+0.1^-0.2; a\nb^Ac\t\x1Ex^"},
        {"carets of an older drawing", "AC1015", "ANSI_1252", "2^3 m\xB2", "H\xF6he 2^3 m a^Jb^ Ac", "2^3 m²", "Höhe 2^3 m a\nb^Ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strings read;
        std::string saved;
        readSaveReadSave(drawing(c.version, c.codePage, c.layer, c.text), read, saved);
        EXPECT_EQ(c.wantLayer, read.layer);
        EXPECT_EQ((std::vector<std::string>{c.wantText + " on " + c.wantLayer}), read.texts);
        // The header keeps the drawing's own code page. A drawing of R2000 or later is saved
        // in its version and its texts, which the program did not change, keep their bytes;
        // an older one is converted to the current version (UTF-8).
        // (A drawing of its version that named none names none after a save either: it reads
        // in ANSI_1252 again.)
        const bool own = c.version >= "AC1015";
        EXPECT_EQ(c.codePage.empty() ? (own ? "" : "ANSI_1252") : c.codePage, headerValue(saved, "$DWGCODEPAGE"));
        EXPECT_EQ(own ? c.version : "AC1021", headerValue(saved, "$ACADVER"));
        if (own) {
            EXPECT_NE(std::string::npos, saved.find("\r\n" + c.layer + "\r\n")) << hex(c.layer);
            EXPECT_NE(std::string::npos, saved.find("\r\n" + c.text + "\r\n")) << hex(c.text);
        }
        EXPECT_EQ(std::string::npos, saved.find('\0'));
    }
}

// A text the program did not change keeps its carets as written, bare ones too.
TEST(DrawingText, AnUnchangedTextKeepsItsCaretsAsWritten)
{
    Strings read;
    std::string saved;
    readSaveReadSave(drawing("AC1021", "ANSI_1252", "L", "H\xC3\xB6he 2^3 m \\S+0.1^-0.2; a^Jb^ Ac^ ^I^"), read, saved);
    EXPECT_EQ((std::vector<std::string>{"Höhe 2^3 m \\S+0.1^-0.2; a\nb^Ac^\t^ on L"}), read.texts);
    EXPECT_NE(std::string::npos, saved.find("\r\nH\xC3\xB6he 2^3 m \\S+0.1^-0.2; a^Jb^ Ac^ ^I^\r\n")) << saved;
}

// A text the program changes is written anew in the form of the drawing's file: every caret as
// "^ ", control characters in caret form, and in a drawing of R2000 or R2004 its code page, with
// "\U+XXXX" for what the code page lacks (and for a backslash that would read as an escape); a
// text beside it that the program did not change keeps its bytes, whatever form they had.
TEST(DrawingText, AChangedTextIsWrittenAnewInTheFormOfTheDrawingAndAnUnchangedOneKeepsItsBytes)
{
    struct Case {
        const char* name;
        std::string version, codePage, kept; // the file's; `kept` the bytes of the text not changed
        std::string text, written;           // the changed text (UTF-8) and its bytes in the save
    } cases[] = {
        {"carets", "AC1018", "ANSI_1252", "x^y ^ z \\U+00E9 ^ a", "a^b ^ c\tx^", "a^ b ^  c^Ix^ "},
        {"code page", "AC1015", "ANSI_1251", "\xC4\xE2\xE5\xF0\xFC \\u+00e9", "Дверь Łé",
         "\xC4\xE2\xE5\xF0\xFC \\U+0141\\U+00E9"},
        {"beyond U+FFFF", "AC1015", "ANSI_1252", "\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80 €", "\\U+D83D\\U+DE00 \x80"},
        {"a backslash that would be an escape", "AC1015", "ANSI_1252", "C:\\plans",
         "\\U+0041 \\M+182A0 C:\\plans", "\\U+005CU+0041 \\U+005CM+182A0 C:\\plans"},
        {"double-byte code page", "AC1015", "ANSI_932", "\x95\x5C\\U+00E9", "表あé^", "\x95\x5C\x82\xA0\\U+00E9^ "},
        {"current version", "AC1021", "ANSI_1251", "x^y ^ z", "Дверь a^b", "Дверь a^ b"},
        {"R12, converted", "AC1009", "ANSI_1251", "x", "Дверь a^b", "Дверь a^ b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = drawing(c.version, c.codePage, "L", "changed");
        const std::string second = "  0\r\nTEXT\r\n  5\r\n21\r\n100\r\nAcDbEntity\r\n  8\r\nL\r\n100\r\nAcDbText\r\n"
                                   " 10\r\n0\r\n 20\r\n5\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n" + c.kept + "\r\n";
        bytes.insert(bytes.rfind("  0\r\nENDSEC"), second);
        vt::testing::TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.file("in.dwg"), bytes));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("in.dwg").c_str())) << db.vtLastFileError();
        AcDbObjectId id;
        ASSERT_EQ(Acad::eOk, db.getAcDbObjectId(id, false, AcDbHandle("20")));
        AcDbText* text = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(text, id, AcDb::kForWrite));
        ASSERT_EQ(Acad::eOk, text->setTextString(c.text.c_str()));
        text->close();
        const Strings before = stringsOf(db);
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("out.dwg").c_str())) << db.vtLastFileError();
        const std::string saved = ReadFileBytes(dir.file("out.dwg"));
        EXPECT_NE(std::string::npos, saved.find("\r\n  1\r\n" + c.written + "\r\n")) << hex(c.written) << "\n" << saved;
        if (c.version >= "AC1015") {
            EXPECT_NE(std::string::npos, saved.find("\r\n  1\r\n" + c.kept + "\r\n")) << hex(c.kept);
        }
        AcDbDatabase back(false, true);
        ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("out.dwg").c_str())) << back.vtLastFileError();
        EXPECT_EQ(before, stringsOf(back));
    }
}

// A zero byte in a text (written "^@") is kept whole where the drawing keeps the text as read
// (a dimension style's groups, also through binary filing as a copy files it; a line type's
// description; a style's fonts), and otherwise (a name, a text's string) the drawing is
// refused naming the line: a text is never cut at it.
TEST(DrawingText, ZeroByteIsKeptWholeOrTheDrawingIsRefusedByItsLine)
{
    const std::string dimstyle = "  0\r\nDIMSTYLE\r\n105\r\n30\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
                                 "AcDbDimStyleTableRecord\r\n  2\r\nNOTE\r\n 70\r\n0\r\n  3\r\nx^@y <>\r\n";
    const std::string ltype = "  0\r\nLTYPE\r\n  5\r\n31\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
                              "AcDbLinetypeTableRecord\r\n  2\r\nDASH\r\n 70\r\n0\r\n  3\r\n- - ^@ -\r\n 72\r\n65\r\n"
                              " 73\r\n0\r\n 40\r\n0.0\r\n";
    const std::string style = "  0\r\nSTYLE\r\n  5\r\n32\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n"
                              "AcDbTextStyleTableRecord\r\n  2\r\nNOTE\r\n 70\r\n0\r\n  3\r\narial^@.ttf\r\n"
                              "  4\r\nbig^@\r\n";
    struct Kept {
        const char* table;
        std::string records, group;
    } kept[] = {
        {"DIMSTYLE", dimstyle, "\r\n  3\r\nx^@y <>\r\n"},
        {"LTYPE", ltype, "\r\n  3\r\n- - ^@ -\r\n"},
        {"STYLE", style, "\r\n  3\r\narial^@.ttf\r\n  4\r\nbig^@\r\n"},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.table);
        Strings read;
        std::string saved;
        readSaveReadSave(drawing("AC1015", "ANSI_1252", "L", "t", k.table, k.records), read, saved);
        EXPECT_NE(std::string::npos, saved.find(k.group)) << saved;
    }
    {
        // An entity of a kind this database does not know is kept as its groups, whole.
        std::string bytes = drawing("AC1021", "ANSI_1252", "L", "t");
        bytes.insert(bytes.find("  0\r\nENDSEC\r\n  0\r\nEOF"),
                     "  0\r\nSHAPE_X\r\n  5\r\n21\r\n100\r\nAcDbEntity\r\n  8\r\nL\r\n  1\r\nname^@more\r\n");
        Strings read;
        std::string saved;
        readSaveReadSave(bytes, read, saved);
        EXPECT_NE(std::string::npos, saved.find("\r\nSHAPE_X\r\n")) << saved;
        EXPECT_NE(std::string::npos, saved.find("\r\n  1\r\nname^@more\r\n")) << saved;
    }
    {
        vt::testing::TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.file("old.dwg"), drawing("AC1015", "ANSI_1252", "L", "t", "DIMSTYLE", dimstyle)));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("old.dwg").c_str())) << db.vtLastFileError();
        AcDbDimStyleTable* table = nullptr;
        ASSERT_EQ(Acad::eOk, db.getDimStyleTable(table, AcDb::kForRead));
        AcDbObjectId id;
        ASSERT_EQ(Acad::eOk, table->getAt("NOTE", id));
        table->close();
        AcDbDimStyleTableRecord* rec = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(rec, id, AcDb::kForRead));
        AcDbDwgFiler filer;
        rec->dwgOutFields(&filer);
        rec->close();
        AcDbDimStyleTableRecord copy;
        filer.rewind();
        ASSERT_EQ(Acad::eOk, copy.dwgInFields(&filer));
        AcDbDxfFiler out;
        copy.dxfOutFields(&out);
        bool whole = false;
        for (const vt::arx::DxfGroup& g : out.groups()) whole = whole || (g.code == 3 && g.text == std::string("x\0y <>", 6));
        EXPECT_TRUE(whole);
    }
    struct Case {
        const char* name;
        std::string bytes, message;
    } refused[] = {
        {"layer name", drawing("AC1015", "ANSI_1252", "A^@B", "t"), "line 36: the text of group code 2 holds a zero byte, which a LAYER cannot keep"},
        {"text", drawing("AC1021", "ANSI_1252", "L", "a^@b"), "line 70: the text of group code 1 holds a zero byte, which a TEXT cannot keep"},
        {"raw zero byte", drawing("AC1021", "ANSI_1252", "L", std::string("a\0b", 3)), "line 70: the text of group code 1 holds a zero byte"},
        {"block's path", [] {
             std::string b = drawing("AC1021", "ANSI_1252", "L", "t");
             b.insert(b.find("  0\r\nSECTION\r\n  2\r\nENTITIES"),
                      "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nBLOCK\r\n  5\r\n40\r\n  2\r\nREF\r\n 70\r\n4\r\n"
                      "  1\r\nC:\\x^@.dwg\r\n  0\r\nENDBLK\r\n  5\r\n41\r\n  0\r\nENDSEC\r\n");
             return b;
         }(),
         "line 60: the text of group code 1 holds a zero byte, which a BLOCK cannot keep"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        vt::testing::TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.file("old.dwg"), c.bytes));
        AcDbDatabase db(false, true);
        EXPECT_EQ(Acad::eDwgNeedsRecovery, db.readDwgFile(dir.file("old.dwg").c_str()));
        EXPECT_NE(std::string::npos, std::string(db.vtLastFileError()).find(c.message)) << db.vtLastFileError();
    }
}

// A "\M+NXXXX" escape whose bytes are not exactly one character of code page N (two
// characters, the second a zero; two characters; a lead byte without its trail) is kept as
// written, in a drawing of a double-byte code page: never cut at a zero, never two characters.
TEST(DrawingText, DoubleByteEscapeOfNoSingleCharacterIsKeptAsWritten)
{
    for (const char* text : {"Note \\M+14100 end", "Room \\M+14070 A", "\\M+182FF and \\M+10000"}) {
        SCOPED_TRACE(text);
        Strings read;
        std::string saved;
        readSaveReadSave(drawing("AC1015", "ANSI_949", "L", text), read, saved);
        EXPECT_EQ((std::vector<std::string>{std::string(text) + " on L"}), read.texts);
    }
    Strings read;
    std::string saved;
    readSaveReadSave(drawing("AC1015", "ANSI_949", "L", "\\M+182A0\\M+3C7D1"), read, saved);
    EXPECT_EQ((std::vector<std::string>{"あ한 on L"}), read.texts);
}

// The code page the strings are read in is the one a save writes them in: a drawing whose header
// gives its code page's name in a group other than 3, or in a header that is not the file's
// first section, is read in ANSI_1252 (or as UTF-8, a drawing whose version is not read either)
// and saved so; before, the save wrote its strings in the code page so named, and they read
// back as other characters at each save.
TEST(DrawingText, ACodePageNamedWhereNoReaderTakesItIsNotTheOneASaveWritesIn)
{
    auto namedIn4 = [](std::string bytes) {
        const size_t at = bytes.find("  3\r\nANSI_949\r\n");
        EXPECT_NE(std::string::npos, at);
        return bytes.replace(at, 3, "  4");
    };
    auto headerSecond = [](std::string bytes) {
        return "  0\r\nSECTION\r\n  2\r\nEXTRA\r\n  1\r\nfirst\r\n  0\r\nENDSEC\r\n" + bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* text; // as read, "" where only its reading back matters
    } cases[] = {
        {"AC1015, named in a group 4", namedIn4(drawing("AC1015", "ANSI_949", "L", "a\x93" "b")), "a\u201C" "b"},
        {"AC1009, named in a group 4", namedIn4(drawing("AC1009", "ANSI_949", "L", "a\x93" "b")), "a\u201C" "b"},
        {"AC1015, a header after another section", headerSecond(drawing("AC1015", "ANSI_949", "L", "a\x93" "b")), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strings read;
        std::string saved;
        readSaveReadSave(c.bytes, read, saved);
        ASSERT_EQ(1u, read.texts.size());
        if (*c.text) {
            EXPECT_EQ(std::string(c.text) + " on L", read.texts[0]);
        }
    }
}

// Drawings the peer writes in each Windows code page, their layer and text holding every byte
// above ASCII (bytes the code page lacks among them): read, saved and read again, every string
// is what the peer shows for the original, and the peer reads the saved drawing.
TEST(DrawingText, PeerDrawingsOfEveryCodePageKeepTheirStrings)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    std::string high;
    for (int b = 0x80; b < 0x100; ++b) high += static_cast<char>(b);
    struct Case {
        const char* encoding;
        std::string layer, text;
        const char* readAs; // how the peer reads the original and the save ("" as the header says)
    } cases[] = {
        {"cp874", "L" + high.substr(0x21), high, ""},
        {"cp1250", "L" + high.substr(0x20), high, ""},
        {"cp1251", "L" + high.substr(0x20), high, ""},
        {"cp1252", "L" + high.substr(0x20), high, ""},
        {"cp1253", "L" + high.substr(0x20), high, ""},
        {"cp1254", "L" + high.substr(0x20), high, ""},
        {"cp1255", "L" + high.substr(0x20), high, ""},
        {"cp1256", "L" + high.substr(0x20), high, ""},
        {"cp1257", "L" + high.substr(0x20), high, ""},
        {"cp1258", "L" + high.substr(0x20), high, ""},
        // Double-byte code pages: characters, lone bytes they lack, a first byte cut off (the
        // peer reads 0x80 of cp936 as no character, Windows as the euro sign: left out).
        {"cp932", "L\x83\x5E", "\x80\xA0\xFD\xFE\xFF\x82\xA0\x95\x5C 2^3\\U+00E9\x83", ""},
        {"cp936", "L\xC4\xE3", "\xFF\xC4\xE3\xB1\xED\\U+00E9 \xC4", ""},
        {"cp949", "L\xB0\xA1", "\x80\xFF\xB0\xA1\xC7\xD1\\U+00E9 \xC9", ""},
        {"cp950", "L\xA4\xA4", "\x80\xFF\xA4\xA4\xAA\xED\\U+00E9 \xA4", ""},
        {"cp1252", "K\xC3\xBC" "che", "W\xC3\xA4nde \xE2\x82\xAC", "utf-8"},
        {"cp1252", "A\\U+000AB", "Note\\U+000A  0\\U+000ACIRCLE\\M+182A0", ""},
    };
    vt::testing::TempDir dir;
    std::string make, before, after;
    auto file = [&](size_t k, const char* name) { return dir.file(std::to_string(k) + name); };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        make += " '" + file(k, "old.dwg") + "' " + c.encoding + " " + hex(c.layer) + " " + hex(c.text);
        before += " '" + file(k, "old.dwg") + "' " + (*c.readAs ? c.readAs : "-");
        after += " '" + file(k, "saved.dwg") + "' " + (*c.readAs ? c.readAs : "-"); // saved in the original's form
    }
    const std::string out = peer("make" + make);
    ASSERT_TRUE(out.empty()) << out;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(std::string(cases[k].encoding) + " " + hex(cases[k].text));
        const std::string old = file(k, "old.dwg"), saved = file(k, "saved.dwg"), again = file(k, "again.dwg");
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(old.c_str())) << db.vtLastFileError();
        const Strings read = stringsOf(db);
        ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
        AcDbDatabase back(false, true);
        ASSERT_EQ(Acad::eOk, back.readDwgFile(saved.c_str())) << back.vtLastFileError();
        EXPECT_EQ(read, stringsOf(back));
        ASSERT_EQ(Acad::eOk, back.saveAs(again.c_str())) << back.vtLastFileError();
        EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(again));
    }
    // Each file's strings as the peer shows them, one block a file: the saved ones are the
    // originals'.
    const std::string original = peer("strings" + before), kept = peer("strings" + after);
    EXPECT_EQ(std::string::npos, kept.find("Traceback")) << kept;
    size_t files = 0;
    for (size_t at = kept.find("END\n"); at != std::string::npos; at = kept.find("END\n", at + 4)) ++files;
    EXPECT_EQ(std::size(cases), files) << kept;
    EXPECT_EQ(original, kept);
}

// Whatever the code page (DOS864 reads the byte 0x25 as U+066A, so ASCII is not its own there),
// a text set here is written so that it reads back as itself and never ends its line early:
// lines that would be records of their own stay inside the text, and carets and backslashes
// that would read as escapes are escaped.
TEST(DrawingText, ATextSetHereReadsBackAsItselfInEveryCodePageAndAddsNoRecord)
{
    const std::string texts[] = {
        "a\n  0\nPOINT\n  8\nINJECTED", "a\r\n  0\r\nPOINT\r\n  8\r\nINJECTED\r\n", "x^Jy", "C:\\U+0041", "a ^ b",
        "\\M+182A0 \\u+00e9 ^@ 50% %%c", "tab\there^",
    };
    SavesNotFlushed quick;
    for (const std::string& codePage : vt::arx::CodePageNames())
        for (const std::string& text : texts) {
            SCOPED_TRACE(codePage + ": " + hex(text));
            Strings back;
            std::string saved, savedAgain;
            ASSERT_NO_FATAL_FAILURE(
                setTextSaveAndReadBack(drawing("AC1018", codePage, "L", "x"), text, back, saved, savedAgain));
            EXPECT_EQ((std::vector<std::string>{text + " on L"}), back.texts) << saved;
            EXPECT_EQ(std::string::npos, saved.find("\nINJECTED")) << saved;
        }
}

// A text set here in a drawing of R2000 or R2004 reads back as itself in every code page, one of
// an unknown name and none, whether the drawing was read in its code page or as UTF-8: a reader
// takes such a drawing as UTF-8 where its whole text is UTF-8 beyond ASCII, so a text in the code
// page that happens to be UTF-8 ("图" in ANSI_936, "Ø±" in ANSI_1252), or a drawing read as
// UTF-8 whose text is ASCII now ("%" in DOS864), is written so that it reads the same either way.
// Saved again, the save is the same.
TEST(DrawingText, ATextSetHereReadsBackInTheFormTheSaveIsReadIn)
{
    SavesNotFlushed quick;
    std::vector<std::string> codePages = vt::arx::CodePageNames();
    codePages.push_back("");
    codePages.push_back("NOT-A-CODE-PAGE");
    const std::string texts[] = {"\xE5\x9B\xBE" "1", "\xC3\x98\xC2\xB1" "0,1", "50% of ^", "\xC3\xA9\xE2\x82\xAC\xD8\xB1\xF0\x9F\x98\x80 \\U+0041"};
    for (const std::string& codePage : codePages)
        // Read in the code page; read as UTF-8, which the layer's name keeps; read as UTF-8 for
        // the text alone, which the new one replaces.
        for (const auto& [layer, was] : {std::pair<std::string, std::string>("L", "x"), {"K\xC3\xBC" "che", "x"},
                                         {"L", "K\xC3\xBC" "che"}})
            for (const std::string& text : texts) {
                SCOPED_TRACE(codePage + ", layer " + layer + ", text " + was + ": " + text);
                Strings back;
                std::string saved, savedAgain;
                ASSERT_NO_FATAL_FAILURE(
                    setTextSaveAndReadBack(drawing("AC1018", codePage, layer, was), text, back, saved, savedAgain));
                EXPECT_EQ((std::vector<std::string>{text + " on " + layer}), back.texts) << saved;
                EXPECT_EQ(saved, savedAgain);
            }
}
