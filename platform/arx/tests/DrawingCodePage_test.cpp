// DrawingCodePage_test.cpp: drawings of older formats read in the code page their header names,
// "\U+XXXX" decoded, and saved in UTF-8 with a header that keeps the drawing's code page;
// unknown code pages read as the Western one and named; an independent reader (ezdxf) as the peer that writes
// such drawings and reads what a save made of them.
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingCodePage.h"
#include "testing/ForeignDrawings.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vt::testing::ReadFileBytes;
using vt::testing::WriteFileBytes;

// A small drawing of the given version and code page (none when empty) with one layer and one
// text on it, both given as the bytes the file holds.
std::string smallDrawing(const std::string& version, const std::string& codePage, const std::string& layer,
                         const std::string& text)
{
    std::string s = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\n" + version + "\r\n";
    if (!codePage.empty()) s += "  9\r\n$DWGCODEPAGE\r\n  3\r\n" + codePage + "\r\n";
    s += "  0\r\nENDSEC\r\n";
    s += "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n  5\r\n2\r\n 70\r\n1\r\n";
    s += "  0\r\nLAYER\r\n  5\r\n10\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\nAcDbLayerTableRecord\r\n  2\r\n" + layer +
         "\r\n 70\r\n0\r\n 62\r\n7\r\n  6\r\nContinuous\r\n";
    s += "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n";
    s += "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n  5\r\n20\r\n100\r\nAcDbEntity\r\n  8\r\n" + layer +
         "\r\n100\r\nAcDbText\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n" + text + "\r\n";
    s += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return s;
}

// The names of the drawing's layers and the texts of its model space.
struct Strings {
    std::vector<std::string> layers, texts;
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
            out.layers.push_back(r->vtName());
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
        if (AcDbText* t = AcDbText::cast(e)) out.texts.push_back(std::string(t->textStringConst()) + " on " + t->layer());
        e->close();
    }
    delete it;
    ms->close();
    return out;
}

std::string peer(const std::string& args)
{
    std::string cmd = "/usr/bin/python3 '" + vt::testing::SourceFile("platform/arx/tests/ezdxf_codepage.py") + "' " +
                      args + " 2>&1";
    return vt::testing::ShellOutput(cmd);
}

} // namespace

// Each drawing read gives the same strings, read again after a save; a drawing of R2000 or
// later is saved in its version and code page (its strings, unchanged, as their bytes were), an
// older one as an AC1021 file in UTF-8; the header keeps the name of the drawing's code page.
TEST(DrawingCodePage, OlderDrawingIsReadInItsCodePageAndSavedInItsVersion)
{
    struct Case {
        const char* name;
        std::string version, codePage, layer, text; // as the file holds them
        std::string wantLayer, wantText;            // UTF-8
    } cases[] = {
        {"cp1252", "AC1015", "ANSI_1252", "Fa\xE7" "ade \xC4", "Gr\xF6\xDF" "e \\U+0141\xF3" "d\\U+017A \x80",
         "Façade Ä", "Größe Łódź €"},
        {"cp1252 by default", "AC1018", "", "K\xFC" "che", "\xBD m\xB2", "Küche", "½ m²"},
        {"cp1252 named in small letters", "AC1015", "ansi_1252", "\xE9t\xE9", "caf\xE9", "été", "café"},
        {"cp1251", "AC1018", "ANSI_1251", "\xCF\xEB\xE0\xED", "\xC4\xE2\xE5\xF0\xFC \\U+00E9", "План", "Дверь é"},
        {"cp1250", "AC1015", "ANSI_1250", "\xA3\xF3" "d\x9F", "\x8C" "ciana \\u+00e6", "Łódź", "Ściana æ"},
        // Shift-JIS: the second byte of タ is a caret, of 表 a backslash.
        {"cp932", "AC1015", "ANSI_932", "\x83\x5E\x83\x43\x83\x67\x83\x8B", "\x95\x5C", "タイトル", "表"},
        {"DOS850", "AC1009", "DOS850", "\x8E" "rger", "\x81" "ber", "Ärger", "über"},
        // Johab: a backslash is one, alone and beside a character of two bytes.
        {"Johab", "AC1015", "ANSI_1361", "\xD0\x65\x8B\x69", "C:\\plans \\U+00E9 \xD0\x65\\U+00E9", "한글", "C:\\plans é 한é"},
        {"UTF-8 named", "AC1015", "UTF-8", "Façade", "\\U+D83D\\U+DE00", "Façade", "\xF0\x9F\x98\x80"},
        // A drawing of AC1021 or later is UTF-8 whatever its header names, and has no escapes.
        {"AC1021", "AC1021", "ANSI_1251", "Façade", "\\U+0141", "Façade", "\\U+0141"},
        {"no version", "", "ANSI_1251", "Façade", "x", "Façade", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt::testing::TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.file("old.dwg"), smallDrawing(c.version, c.codePage, c.layer, c.text)));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("old.dwg").c_str())) << db.vtLastFileError();
        Strings read = stringsOf(db);
        EXPECT_EQ((std::vector<std::string>{c.wantLayer}), std::vector<std::string>(read.layers.end() - 1, read.layers.end()));
        EXPECT_EQ((std::vector<std::string>{c.wantText + " on " + c.wantLayer}), read.texts);
        AcDbLayerTable* lt = nullptr;
        ASSERT_EQ(Acad::eOk, db.getSymbolTable(lt, AcDb::kForRead));
        EXPECT_TRUE(lt->has(c.wantLayer.c_str()));
        lt->close();

        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
        const std::string saved = ReadFileBytes(dir.file("saved.dwg"));
        const bool own = c.version >= "AC1015";
        EXPECT_NE(std::string::npos, saved.find("$ACADVER\r\n  1\r\n" + (own ? c.version : "AC1021") + "\r\n"));
        // The code page the drawing named (a drawing of its version that named none names none
        // after a save either: it is read in ANSI_1252 again).
        if (c.codePage.empty() && own) {
            EXPECT_EQ(std::string::npos, saved.find("$DWGCODEPAGE"));
        } else {
            const std::string codePage = c.codePage.empty() ? "ANSI_1252" : c.codePage;
            EXPECT_NE(std::string::npos, saved.find("$DWGCODEPAGE\r\n  3\r\n" + codePage + "\r\n"));
        }
        EXPECT_NE(std::string::npos, saved.find("\r\n" + (own ? c.layer : c.wantLayer) + "\r\n"));
        if (own) {
            EXPECT_NE(std::string::npos, saved.find("\r\n" + c.text + "\r\n"));
        }
        AcDbDatabase back(false, true);
        ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("saved.dwg").c_str())) << back.vtLastFileError();
        Strings again = stringsOf(back);
        EXPECT_EQ(read.layers, again.layers);
        EXPECT_EQ(read.texts, again.texts);
    }
}

// A code page name that the reader does not know (older programs wrote names of their own) is
// read as ANSI_1252, and the reading says so naming it; the saved header keeps the name as read
// and its texts, in ANSI_1252, read back the same (with the same word).
TEST(DrawingCodePage, UnknownCodePageIsReadAsAnsi1252AndKeepsItsName)
{
    for (const char* name : {"mac-roman", "ansi_1200", "undefined", "DOS737", "ANSI_9999"}) {
        SCOPED_TRACE(name);
        vt::testing::TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.file("old.dwg"), smallDrawing("AC1015", name, "Fa\xE7" "ade", "caf\xE9 \\U+0141")));
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(dir.file("old.dwg").c_str())) << db.vtLastFileError();
        EXPECT_EQ(std::string("The code page \"") + name + "\" that the drawing names is not known here: its texts are read as ANSI_1252.",
                  db.vtLastFileNote());
        EXPECT_EQ((std::vector<std::string>{"café Ł on Façade"}), stringsOf(db).texts);
        ASSERT_EQ(Acad::eOk, db.saveAs(dir.file("saved.dwg").c_str())) << db.vtLastFileError();
        const std::string saved = ReadFileBytes(dir.file("saved.dwg"));
        EXPECT_NE(std::string::npos, saved.find(std::string("$DWGCODEPAGE\r\n  3\r\n") + name + "\r\n")) << saved;
        AcDbDatabase back(false, true);
        ASSERT_EQ(Acad::eOk, back.readDwgFile(dir.file("saved.dwg").c_str())) << back.vtLastFileError();
        EXPECT_STREQ(db.vtLastFileNote(), back.vtLastFileNote());
        EXPECT_EQ(stringsOf(db).texts, stringsOf(back).texts);
    }
}

TEST(DrawingCodePage, UnicodeEscapesAreDecoded)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"\\U+00E9", "é"},
        {"a\\U+0141b\\u+017ac", "aŁbźc"},
        {"\\U+20AC\\U+20AC", "€€"},
        {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"}, // a pair of surrogates: one character
        {"\\U+D83D", "\\U+D83D"},                 // half a pair is kept as it is
        {"\\U+DE00\\U+D83D", "\\U+DE00\\U+D83D"},
        {"\\U+0000", "\\U+0000"},                 // never a zero byte
        {"\\U+12", "\\U+12"},
        {"\\U+12G4", "\\U+12G4"},
        {"\\U0141", "\\U0141"},
        {"\\\\U+0041", "\\A"},
        {"a^Jb\\U+000Ac", "a^Jb\nc"},               // carets are left to the caller
        {"\\M+182A0\\M+5C4E3", "あ你"},            // a double-byte code page's character
        {"\\M+1FFFF\\M+6C4E3\\M+1C4", "\\M+1FFFF\\M+6C4E3\\M+1C4"},
        // Bytes that are not exactly one character of the code page: two characters (the
        // second a zero), a lead byte whose trail is none.
        {"Note \\M+14100 end", "Note \\M+14100 end"},
        {"Room \\M+34070 A", "Room \\M+34070 A"},
        {"\\M+182FF", "\\M+182FF"},
        {"\\M+10041\\M+4D065\\M+4005C", "A한\\"}, // one byte; Johab's; Johab's backslash
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, vt::arx::DecodeUnicodeEscapes(c.in));
    }
}

// An older drawing is read as UTF-8 only where all of its text is well-formed UTF-8 and some
// of it is beyond ASCII.
TEST(DrawingCodePage, WellFormedUtf8BeyondAsciiIsTold)
{
    struct Case {
        const char* in;
        bool utf8;
    } cases[] = {
        {"plain ASCII", false},      {"W\xC3\xA4nde", true},     {"\xF0\x9F\x98\x80", true},
        {"W\xE4nde", false},         {"\xC3", false},             {"\xC0\xAF", false}, // cut off; overlong
        {"\xE0\x80\xAF", false},    {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false},
        {"\xC3\xA4\xFF", false},    {"\xC3\x28", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.utf8, vt::arx::IsUtf8BeyondAscii(c.in));
    }
}

// A drawing that the peer writes in R2000 format in a code page, with accented layer names,
// texts, a multi-line text, an attribute and its definition, a group, an application and
// extended data (characters outside the code page as \U+XXXX), keeps every string through a
// read and a save, as the peer reads it back.
TEST(DrawingCodePage, PeerDrawingInACodePageKeepsEveryStringThroughASave)
{
    if (!vt::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    for (const char* encoding : {"cp1252", "cp1251", "cp1250"}) {
        SCOPED_TRACE(encoding);
        vt::testing::TempDir dir;
        const std::string old = dir.file("office-2000.dwg"), saved = dir.file("saved.dwg");
        std::string out = peer("make '" + old + "' " + encoding);
        ASSERT_TRUE(out.empty()) << out;
        AcDbDatabase db(false, true);
        ASSERT_EQ(Acad::eOk, db.readDwgFile(old.c_str())) << db.vtLastFileError();
        ASSERT_EQ(Acad::eOk, db.saveAs(saved.c_str())) << db.vtLastFileError();
        const std::string both = peer("strings '" + old + "' '" + saved + "'");
        const size_t cut = both.find("END\n");
        ASSERT_NE(std::string::npos, cut) << both;
        const std::string before = both.substr(0, cut), after = both.substr(cut + 4);
        EXPECT_EQ(before + "END\n", after);
        for (const char* kind : {"LAYER ", "TEXT ", "MTEXT ", "ATTRIB ", "ATTDEF ", "GROUP ", "APPID ", "XDATA "})
            EXPECT_NE(std::string::npos, after.find(kind)) << kind << " is missing:\n" << after;
        EXPECT_EQ(std::string::npos, after.find("\\U+")) << after;
        EXPECT_EQ(std::string::npos, after.find("Traceback")) << after;
    }
}
