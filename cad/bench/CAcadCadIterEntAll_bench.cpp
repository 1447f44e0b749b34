// CAcadCadIterEntAll_bench.cpp: the iterator over all entities of a drawing read from a file
// (a wrapper made and deleted for every entity some wrapper class accepts) against one plain
// walk of the same space that opens each entity once, measured in the same run; the counter
// x_plain is the ratio. The drawing holds lines, blocks with two attributes and keynote labels
// in equal numbers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "cad/AcadUtils/ArxDbgAppXdata.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CAcadCadIterEntAll.h"
#include "cad/XdataTags.h"
#include "platform/arx/AcDbBlockReference.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbText.h"

namespace {

// A drawing of n entities: a third lines, a third references of a block with two attributes,
// a third keynote labels. Null when it could not be made.
std::unique_ptr<AcDbDatabase> MixedDrawing(int n)
{
    auto db = std::make_unique<AcDbDatabase>(true, true);
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
    rec->setName("DOOR");
    AcDbObjectId block;
    Acad::ErrorStatus es = table->add(block, rec);
    table->close();
    if (es != Acad::eOk) {
        delete rec;
        return nullptr;
    }
    rec->close();
    for (int i = 0; i < n; ++i) {
        AcDbEntity* e = nullptr;
        switch (i % 3) {
        case 0:
            e = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0));
            break;
        case 1:
            e = new AcDbBlockReference(AcGePoint3d(i, 0, 0), block);
            break;
        default: {
            AcDbMText* text = new AcDbMText();
            text->setContents("Paint the door");
            e = text;
        }
        }
        AcDbObjectId id;
        if (ArxDbgUtils::appendToCurrentSpaceWithId(e, id, db.get()) != Acad::eOk)
            return nullptr;
        if (AcDbBlockReference* ref = AcDbBlockReference::cast(e)) {
            for (const char* tag : {"WIDTH", "FINISH"}) {
                AcDbAttribute* attr = new AcDbAttribute();
                attr->setTag(tag);
                attr->setTextString("900");
                if (ref->appendAttribute(attr) != Acad::eOk)
                    return nullptr;
                attr->close();
            }
        } else if (AcDbMText::cast(e)) {
            ArxDbgAppXdata xdata(kXdataAppName, db.get());
            xdata.setStringByTag(XdataTag::kKeynoteId, "K-1");
            xdata.setStringByTag(XdataTag::kKeynoteText, "Paint the door");
            if (xdata.writeToObject(e) != Acad::eOk)
                return nullptr;
        }
        e->close();
    }
    return db;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens every entity of the current space once; the count opened.
int PlainWalk(AcDbDatabase* db)
{
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->currentSpaceId(), AcDb::kForRead) != Acad::eOk)
        return -1;
    AcDbBlockTableRecordIterator* raw = nullptr;
    int opened = 0;
    if (space->newIterator(raw, true, true) == Acad::eOk) {
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        for (; !it->done(); it->step(true, true)) {
            AcDbEntity* e = nullptr;
            if (it->getEntity(e, AcDb::kForRead) == Acad::eOk) {
                ++opened;
                e->close();
            }
        }
    }
    space->close();
    return opened;
}

void BM_IterEntAll(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<AcDbDatabase> db = MixedDrawing(n);
    if (!db) {
        state.SkipWithError("the drawing could not be made");
        return;
    }
    const int accepted = n / 3 + (n + 1) / 3; // blocks and labels
    double iter = 0, plain = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CAcadCadIterEntAll it(db.get());
        int wrapped = 0;
        while (it.HasNext()) {
            std::unique_ptr<CCadEntity> e(it.GetNext());
            if (!e)
                break;
            ++wrapped;
        }
        double seconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        int opened = PlainWalk(db.get());
        double baseline = Seconds(start);
        if (wrapped != accepted || opened != n) {
            state.SkipWithError("the walk did not find every entity");
            break;
        }
        iter += seconds;
        plain += baseline;
        state.SetIterationTime(seconds);
    }
    if (state.iterations() == 0 || plain <= 0)
        return;
    state.counters["plain_ms"] = plain * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_plain"] = iter / plain;
    state.counters["us_per_entity"] = iter * 1e6 / (static_cast<double>(state.iterations()) * n);
}
BENCHMARK(BM_IterEntAll)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
