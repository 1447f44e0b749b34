// DoorDrawing.cpp: door block references appended and written through the drawing database.
#include "apps/road/DoorDrawing.h"

#include <chrono>
#include <utility>

#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"

namespace vt::road {

namespace {
// Builds a drawing in memory, with one block definition per name and then the door references in
// model space, and saves it, timing the two parts separately. One status, es, links the stages:
// after a failure the later ones are skipped, while the block table and model space are still
// closed. The steady clock keeps the timings free of system clock changes.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

bool WriteDoorDrawing(const std::string& path, int doors, const std::vector<const char*>& names, double& append,
                      double& save)
{
    auto start = std::chrono::steady_clock::now();
    AcDbDatabase db(true, false);
    AcDbBlockTable* table = nullptr;
    // Without a name, the modulo that picks a door's block would divide by zero.
    if (names.empty() || db.getBlockTable(table, AcDb::kForWrite) != Acad::eOk)
        return false;
    std::vector<AcDbObjectId> blocks;
    Acad::ErrorStatus es = Acad::eOk;
    for (const char* name : names) {
        auto* rec = new AcDbBlockTableRecord();
        rec->setName(name);
        AcDbObjectId block;
        es = table->add(block, rec);
        rec->close();
        if (es != Acad::eOk)
            break;
        blocks.push_back(block);
    }
    table->close();
    AcDbBlockTableRecord* model = nullptr;
    if (es == Acad::eOk)
        es = acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite);
    for (int i = 0; es == Acad::eOk && i < doors; ++i) {
        // Doors stand one unit apart along x and take the blocks in turn: with two names, doors 0
        // to 4 use blocks 0, 1, 0, 1, 0.
        auto* ref = new AcDbBlockReference(AcGePoint3d(i, 0, 0), blocks[static_cast<size_t>(i) % blocks.size()]);
        AcDbObjectId id;
        // A refused reference never became the database's, so it is deleted here; an appended one
        // is only closed.
        if ((es = model->appendAcDbEntity(id, ref)) != Acad::eOk) {
            delete ref;
            break;
        }
        for (const auto& a : {std::pair<const char*, const char*>{"MARK", "D"}, {"WIDTH", "36"}}) {
            auto* attr = new AcDbAttribute();
            attr->setTag(a.first);
            attr->setTextString(a.second);
            AcDbObjectId attrId;
            // The break leaves just the attribute loop: the reference is still closed, and es then
            // ends the door loop.
            if ((es = ref->appendAttribute(attrId, attr)) != Acad::eOk) {
                delete attr;
                break;
            }
            attr->close();
        }
        ref->close();
    }
    if (model)
        model->close();
    // Set even when appending failed; `save` is written only once a save was tried.
    append = Seconds(start);
    if (es != Acad::eOk)
        return false;
    start = std::chrono::steady_clock::now();
    es = db.saveAs(path.c_str());
    save = Seconds(start);
    return es == Acad::eOk;
}

} // namespace vt::road
