// SplineExtents_bench.cpp: reading a drawing of one spline and measuring its extents, for a
// spline through many fit points (its curve solved from them) and one of a high degree over many
// control points; the time should grow in proportion to the points (the argument), the bytes of
// the file. The memory of the same work is bounded by a test (KindGeometry_test.cpp).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"
#include "testing/DxfTexts.h"

namespace {

struct File {
    std::string folder, path;
    explicit File(const std::string& record)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vt-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        path = folder + "/spline.dwg";
        std::ofstream(path) << vt::testing::OneEntityDrawing(record);
    }
    ~File() { std::filesystem::remove_all(folder); }
};

void ReadAndMeasure(benchmark::State& state, const std::string& record)
{
    const File file(record);
    for (auto _ : state) {
        AcDbDatabase db(false, true);
        if (db.readDwgFile(file.path.c_str()) != Acad::eOk) {
            state.SkipWithError("the drawing was not read");
            return;
        }
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead);
        const std::vector<AcDbObjectId> ids = ms->vtEntities();
        ms->close();
        AcDbEntity* e = nullptr;
        AcDbExtents extents;
        if (ids.size() == 1 && acdbOpenObject(e, ids[0], AcDb::kForRead) == Acad::eOk) {
            e->getGeomExtents(extents);
            e->close();
        }
        benchmark::DoNotOptimize(extents);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(file.path)));
}

void BM_FitPointSplineExtents(benchmark::State& state) { ReadAndMeasure(state, vt::testing::FitPointSpline(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_FitPointSplineExtents)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

// Degree 60: each point of the curve costs 3,600 steps, the control points' box a few.
void BM_HighDegreeSplineExtents(benchmark::State& state)
{
    ReadAndMeasure(state, vt::testing::ControlPointSpline(60, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_HighDegreeSplineExtents)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
