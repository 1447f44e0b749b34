// Schedule_bench.cpp: a schedule of 1,000 rows and 12 columns written as a table into a new
// drawing (laid out, the table made and formatted, the viewport fitted, the drawing written
// twice as the writer does), timed against appending 12,000 single-line texts of the same cells
// to a new drawing and writing it once, in the same iterations. The counter x_texts is the
// ratio of the two. A schedule that was not written, or a drawing that does not read back with
// its table or texts, fails the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coordination/CQrvSchedTbl.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/arx/AcDbTable.h"
#include "platform/arx/AcDbText.h"
#include "platform/host/Host.h"
#include "plugin/CAutoCadQrvSchedGen.h"

namespace {

// Counts the data rows only. The heading is row 0 on top of them, so the data rows run from 1 to
// 1000 and make 1000 x 12 = 12,000 cells.
constexpr int kRows = 1000;
constexpr int kColumns = 12;

// Computes each cell from its position instead of storing it, so the grid has no state and both
// timed halves get the same text for the same cell.
class GridTable : public CQrvSchedTbl {
public:
    CString GetCell(int column, int row) override
    {
        // The row test is > and not >=, because row 1000 is the last data row. Row 1001 or column
        // 12 gives an empty string.
        if (column < 0 || column >= kColumns || row < 0 || row > kRows)
            return CString();
        char text[32];
        // Columns are numbered from 1 in the text: column 0 of row 7 gives "R0007-C01", and column
        // 11 of row 0 gives "Column 12".
        if (row == 0)
            std::snprintf(text, sizeof text, "Column %d", column + 1);
        else
            std::snprintf(text, sizeof text, "R%04d-C%02d", row, column + 1);
        return CString(text);
    }
    int GetColCount() override { return kColumns; }
    CString GetSchedFile() override { return CString(); }
    void SetSchedFile(const char*) override {}
    int GetRowCount() override { return kRows + 1; }
    CString GetTitle() override { return "Benchmark Schedule"; }
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The entities of the drawing's model space: tables and texts counted.
bool ReadBack(const std::string& path, int& tables, int& texts, int& tableCells)
{
    // Zeroed before anything can fail, so an early false return leaves no counts from an earlier
    // call.
    tables = texts = tableCells = 0;
    // Built without a default drawing, since readDwgFile supplies the contents.
    AcDbDatabase db(false, true);
    if (db.readDwgFile(path.c_str()) != Acad::eOk)
        return false;
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return false;
    for (const AcDbObjectId& id : model->vtEntities()) {
        AcDbObject* obj = nullptr;
        // An entity that cannot be opened is left out, so the caller's exact count comes up short
        // and the run fails.
        if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk)
            continue;
        if (AcDbTable* t = AcDbTable::cast(obj)) {
            ++tables;
            // Overwritten by each table found, so the figure describes the whole drawing only when
            // tables is 1, which the caller checks first.
            tableCells = static_cast<int>(t->numRows() * t->numColumns());
        } else if (AcDbText::cast(obj)) {
            ++texts;
        }
        obj->close();
    }
    model->close();
    return true;
}

void BM_ScheduleTableIntoNewDrawing(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vt-schedule-bench";
    std::filesystem::create_directories(folder);
    const std::string tablePath = (folder / "schedule.dwg").string();
    const std::string textPath = (folder / "texts.dwg").string();
    vt::host::Host host;
    if (!host.start(vt::host::HostOptions())) {
        state.SkipWithError("the host did not start");
        return;
    }
    GridTable table;
    double schedule = 0, texts = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Declared outside the block so that it outlives the writer, whose destruction then falls
        // inside the measured time.
        bool saved = false;
        {
            CAutoCadQrvSchedGen writer(&table, AcGePoint3d(0, 0, 0), tablePath.c_str());
            writer.Generate();
            saved = writer.Save();
        }
        const double took = Seconds(start);
        schedule += took;
        state.SetIterationTime(took);
        if (!saved) {
            state.SkipWithError("the schedule drawing was not written");
            // Leaves the loop without returning, so the host is still stopped and the folder
            // removed below.
            break;
        }

        start = std::chrono::steady_clock::now();
        Acad::ErrorStatus es = Acad::eOk;
        {
            AcDbDatabase db(true, false);
            AcDbBlockTableRecord* model = nullptr;
            es = acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite);
            // Starts at row 1, leaving the headings out. The test on es also ends this outer loop
            // after a failed append breaks the inner one.
            for (int r = 1; es == Acad::eOk && r <= kRows; ++r)
                for (int c = 0; c < kColumns; ++c) {
                    auto* text = new AcDbText(AcGePoint3d(c * 100.0, -r * 20.0, 0), table.GetCell(c, r));
                    text->setDatabaseDefaults(&db);
                    if ((es = model->appendAcDbEntity(text)) != Acad::eOk) {
                        // A text that was not appended still belongs to this code. Once appended,
                        // the database owns it and it is only closed.
                        delete text;
                        break;
                    }
                    text->close();
                }
            // Model space is closed before the save; the pointer stays null if it could not be
            // opened.
            if (model)
                model->close();
            if (es == Acad::eOk)
                es = db.saveAs(textPath.c_str());
        }
        texts += Seconds(start);
        if (es != Acad::eOk) {
            state.SkipWithError("the drawing of texts was not written");
            break;
        }
    }
    // Checked once, after the loop and outside both timings. Each iteration writes to the same two
    // paths, so this reads the files of the last one.
    int tables = 0, textCount = 0, cells = 0, ignored = 0;
    if (!state.error_occurred()) {
        // The table must have one row more than the 1001 GetRowCount reports: 1002 x 12 = 12,024
        // cells.
        if (!ReadBack(tablePath, tables, ignored, cells) || tables != 1 || cells != (kRows + 2) * kColumns)
            state.SkipWithError("the schedule drawing does not hold the whole table");
        else if (!ReadBack(textPath, ignored, textCount, ignored) || textCount != kRows * kColumns)
            state.SkipWithError("the drawing of texts does not hold every text");
    }
    host.stop();
    std::filesystem::remove_all(folder);
    // Without a completed measurement there is nothing to divide by, so no counters are set.
    if (state.error_occurred() || state.iterations() == 0 || texts <= 0)
        return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["texts_ms"] = texts * 1e3 / iterations;
    state.counters["cells"] = static_cast<double>(kRows * kColumns);
    state.counters["x_texts"] = schedule / texts;
}

} // namespace

BENCHMARK(BM_ScheduleTableIntoNewDrawing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
