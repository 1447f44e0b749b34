// SplineExtents_bench.cpp: reading a drawing of one spline and measuring its extents, for a
// spline through many fit points (its curve solved from them) and one of a high degree over many
// control points; the time should grow in proportion to the points (the argument), the bytes of
// the file. The memory of the same work is bounded by a test (KindGeometry_test.cpp).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbEntity.h"

namespace {

struct File {
    std::string folder, path;
    explicit File(const std::string& record)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vt-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        path = folder + "/spline.dwg";
        std::ofstream(path) << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
                               "  0\nSECTION\n  2\nENTITIES\n  0\n"
                            << record << "  0\nENDSEC\n  0\nEOF\n";
    }
    ~File() { std::filesystem::remove_all(folder); }
};

std::string FitPoints(int count)
{
    std::string r = "SPLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbSpline\n 70\n8\n 71\n3\n 72\n0\n 73\n0\n 74\n" +
                    std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        r += " 11\n" + std::to_string(i) + "\n 21\n" + std::to_string(5 * std::sin(i * 0.7)) + "\n 31\n0.0\n";
    return r;
}

std::string ControlPoints(int degree, int count)
{
    std::string r = "SPLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbSpline\n 70\n8\n 71\n" + std::to_string(degree) +
                    "\n 72\n" + std::to_string(count + degree + 1) + "\n 73\n" + std::to_string(count) + "\n 74\n0\n";
    for (int k = 0; k < count + degree + 1; ++k)
        r += " 40\n" + std::to_string(std::clamp(k - degree, 0, count - degree)) + "\n";
    for (int i = 0; i < count; ++i)
        r += " 10\n" + std::to_string(i) + "\n 20\n" + std::to_string(i % 2 ? 5 : -5) + "\n 30\n0.0\n";
    return r;
}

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

void BM_FitPointSplineExtents(benchmark::State& state) { ReadAndMeasure(state, FitPoints(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_FitPointSplineExtents)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

// Degree 60: each point of the curve costs 3,600 steps, the control points' box a few.
void BM_HighDegreeSplineExtents(benchmark::State& state)
{
    ReadAndMeasure(state, ControlPoints(60, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_HighDegreeSplineExtents)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
