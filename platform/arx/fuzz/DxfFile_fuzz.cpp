// DxfFile_fuzz.cpp: the drawing reader takes any file; a drawing it reads is walked (every
// entity of every block asked for its extents), saved, read again and saved again until two
// saves are the same: the second save of a damaged drawing may still differ from the first
// (what the first could not place is written once), the third never from the second. No
// handle is given to two records of a save. The seeds hold what the plug-in keeps in drawings: keynote
// labels and their frames (its extended data), named data split over several entries and
// entity strings (dictionaries and extension dictionaries, some written without owner groups),
// tables with their style and row-type values, and each input that once broke the fixed point.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbSymbolTable.h"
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

// Whether every record of a saved drawing has a handle (its first group 5, or 105 of a
// dimension style) of its own. The groups are pairs of lines; the header's variables are no
// records, and a later group 5 of a record is data the record keeps.
bool HandlesAreUnique(const std::string& text)
{
    std::set<std::string> seen;
    bool head = false; // in a record, before its handle
    size_t at = 0;
    while (at < text.size()) {
        const size_t codeEnd = text.find('\n', at);
        if (codeEnd == std::string::npos)
            break;
        const size_t valueEnd = text.find('\n', codeEnd + 1);
        if (valueEnd == std::string::npos)
            break;
        auto trimmed = [](std::string v) {
            while (!v.empty() && (v.back() == '\r' || v.back() == ' '))
                v.pop_back();
            return v.substr(std::min(v.find_first_not_of(' '), v.size()));
        };
        const std::string code = trimmed(text.substr(at, codeEnd - at));
        const std::string value = trimmed(text.substr(codeEnd + 1, valueEnd - codeEnd - 1));
        if (code == "0" || code == "9") {
            head = code == "0";
        } else if (head && (code == "5" || code == "105")) {
            head = false;
            if (!seen.insert(value).second)
                return false;
        }
        at = valueEnd + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    VT_FUZZ_CHECK(HandlesAreUnique(firstBytes));
    std::string secondBytes;
    {
        AcDbDatabase again(false, true);
        VT_FUZZ_CHECK(again.readDwgFile(first.c_str()) == Acad::eOk);
        Walk(again);
        VT_FUZZ_CHECK(again.saveAs(second.c_str()) == Acad::eOk);
        secondBytes = Bytes(second);
    }
    if (secondBytes == firstBytes)
        return 0; // read again, the same bytes give the same save
    VT_FUZZ_CHECK(HandlesAreUnique(secondBytes));
    const std::string third = vt::testing::FuzzFolder() + "/third.dwg";
    AcDbDatabase once(false, true);
    VT_FUZZ_CHECK(once.readDwgFile(second.c_str()) == Acad::eOk);
    VT_FUZZ_CHECK(once.saveAs(third.c_str()) == Acad::eOk);
    VT_FUZZ_CHECK(Bytes(third) == secondBytes);
    return 0;
}
