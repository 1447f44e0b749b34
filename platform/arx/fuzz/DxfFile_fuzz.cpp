// DxfFile_fuzz.cpp: the drawing reader takes any file; a drawing it reads is walked (every
// entity of every block asked for its extents), saved, read again and saved again: the second
// save is the first (a save read and saved again is the same file), and no handle is given to
// two records of a save. The input is also a text: its characters (each byte that begins no
// character of UTF-8 taken as the character of its number) are set as a text's string in a
// drawing of R2004 in one of the code pages the reader knows (chosen by the input's length),
// read in its code page or as UTF-8; saved, the drawing reads back with that text and nothing
// else, and saved again it is the same file. The seeds hold what the plug-in keeps in drawings:
// keynote labels and their frames (its extended data), named data split over several entries
// and entity strings (dictionaries and extension dictionaries, some written without owner
// groups), tables with their style and row-type values, and each input that once broke a check.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbSymbolTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/DrawingCodePage.h"
#include "platform/arx/DrawingFile.h"
#include "platform/arx/tests/SavedRecords.h"
#include "testing/FuzzCheck.h"

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Walk(AcDbDatabase& db)
{
    AcDbBlockTable* bt = nullptr;
    if (db.getBlockTable(bt, AcDb::kForRead) != Acad::eOk)
        return;
    AcDbSymbolTableIterator* it = nullptr;
    bt->newIterator(it);
    for (; it && !it->done(); it->step()) {
        AcDbBlockTableRecord* b = nullptr;
        if (it->getRecord(b, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbBlockTableRecordIterator* e = nullptr;
        b->newIterator(e);
        for (; e && !e->done(); e->step()) {
            AcDbEntity* ent = nullptr;
            if (e->getEntity(ent, AcDb::kForRead) != Acad::eOk)
                continue;
            AcDbExtents ext;
            (void)ent->getGeomExtents(ext);
            ent->close();
        }
        delete e;
        b->close();
    }
    delete it;
    bt->close();
}

// The characters of `data` as UTF-8: a well-formed character as it is, any other byte as the
// character of its number; zero bytes, which no text string holds, are left out.
std::string TextOf(const uint8_t* data, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size;) {
        const unsigned char c = data[i];
        size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (len > 1 && (i + len > size || !vt::arx::IsUtf8BeyondAscii(std::string(reinterpret_cast<const char*>(data + i), len))))
            len = 0;
        if (len == 0) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
            continue;
        }
        if (c != 0) out.append(reinterpret_cast<const char*>(data + i), len);
        i += len;
    }
    return out;
}

// A drawing of R2004 in `codePage` ("" names none) with a layer and a text 20 on it.
std::string TextDrawing(const std::string& codePage, const std::string& layer)
{
    std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1018\n";
    if (!codePage.empty()) s += "  9\n$DWGCODEPAGE\n  3\n" + codePage + "\n";
    return s + "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  5\n20\n100\nAcDbEntity\n  8\n" + layer +
           "\n100\nAcDbText\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n  1\nx\n  0\nENDSEC\n  0\nEOF\n";
}

// The strings of every entity of model space, with their layers.
std::vector<std::string> TextsOf(AcDbDatabase& db)
{
    std::vector<std::string> out;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return out;
    for (const AcDbObjectId& id : ms->vtEntities()) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
        const AcDbText* t = AcDbText::cast(e);
        out.push_back(std::string(t ? t->textStringConst() : "(not a text)") + " on " + e->layer());
        e->close();
    }
    ms->close();
    return out;
}

// The input's characters as a text of a drawing in a code page: read back as written, alone.
void CheckText(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> codePages = [] {
        std::vector<std::string> names = vt::arx::CodePageNames();
        names.push_back("");
        names.push_back("NOT-A-CODE-PAGE");
        return names;
    }();
    const std::string text = TextOf(data, std::min<size_t>(size, 600));
    const std::string& codePage = codePages[size % codePages.size()];
    // Read in its code page, or as UTF-8 (its layer's name is UTF-8 beyond ASCII).
    const std::string layer = (size / codePages.size()) % 2 ? "K\xC3\xBC" "che" : "L";
    const std::string drawing = TextDrawing(codePage, layer);
    const std::string in = vt::testing::FuzzFile("text.dwg", drawing.data(), drawing.size());
    const std::string saved = vt::testing::FuzzFolder() + "/text-saved.dwg";
    const std::string again = vt::testing::FuzzFolder() + "/text-again.dwg";
    {
        AcDbDatabase db(false, true);
        VT_FUZZ_CHECK(db.readDwgFile(in.c_str()) == Acad::eOk);
        AcDbObjectId id;
        VT_FUZZ_CHECK(db.getAcDbObjectId(id, false, AcDbHandle("20")) == Acad::eOk);
        AcDbText* t = nullptr;
        VT_FUZZ_CHECK(acdbOpenObject(t, id, AcDb::kForWrite) == Acad::eOk);
        VT_FUZZ_CHECK(t->setTextString(text.c_str()) == Acad::eOk);
        t->close();
        VT_FUZZ_CHECK(db.saveAs(saved.c_str()) == Acad::eOk);
    }
    AcDbDatabase back(false, true);
    VT_FUZZ_CHECK(back.readDwgFile(saved.c_str()) == Acad::eOk);
    VT_FUZZ_CHECK(TextsOf(back) == std::vector<std::string>{text + " on " + layer});
    VT_FUZZ_CHECK(back.saveAs(again.c_str()) == Acad::eOk);
    VT_FUZZ_CHECK(Bytes(again) == Bytes(saved));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The saves are scratch files: not flushed to the disk, which takes far longer than the rest.
    vt::arx::SaveCalls().fsync = [](int) { return 0; };
    CheckText(data, size);
    const std::string in = vt::testing::FuzzFile("in.dwg", data, size);
    const std::string first = vt::testing::FuzzFolder() + "/first.dwg";
    const std::string second = vt::testing::FuzzFolder() + "/second.dwg";
    {
        AcDbDatabase db(false, true);
        if (db.readDwgFile(in.c_str()) != Acad::eOk)
            return 0;
        Walk(db);
        VT_FUZZ_CHECK(db.saveAs(first.c_str()) == Acad::eOk);
    }
    const std::string firstBytes = Bytes(first);
    VT_FUZZ_CHECK(vt::arx::testing::HandlesAreUnique(firstBytes));
    AcDbDatabase again(false, true);
    VT_FUZZ_CHECK(again.readDwgFile(first.c_str()) == Acad::eOk);
    Walk(again);
    VT_FUZZ_CHECK(again.saveAs(second.c_str()) == Acad::eOk);
    VT_FUZZ_CHECK(Bytes(second) == firstBytes);
    return 0;
}
