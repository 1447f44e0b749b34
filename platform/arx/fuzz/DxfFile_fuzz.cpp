// DxfFile_fuzz.cpp: the drawing reader takes any file; a drawing it reads is walked (every
// entity of every block asked for its extents), saved, read again and saved again until two
// saves are the same: the second save of a damaged drawing may still differ from the first
// (what the first could not place is written once), the third never from the second. No
// handle is given to two records of a save. The seeds hold what the plug-in keeps in drawings: keynote
// labels and their frames (its extended data), named data split over several entries and
// entity strings (dictionaries and extension dictionaries, some written without owner groups),
// tables with their style and row-type values, and each input that once broke the fixed point.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "platform/arx/AcDbSymbolTable.h"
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
    VT_FUZZ_CHECK(vt::arx::testing::HandlesAreUnique(firstBytes));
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
    VT_FUZZ_CHECK(vt::arx::testing::HandlesAreUnique(secondBytes));
    const std::string third = vt::testing::FuzzFolder() + "/third.dwg";
    AcDbDatabase once(false, true);
    VT_FUZZ_CHECK(once.readDwgFile(second.c_str()) == Acad::eOk);
    VT_FUZZ_CHECK(once.saveAs(third.c_str()) == Acad::eOk);
    VT_FUZZ_CHECK(Bytes(third) == secondBytes);
    return 0;
}
