// CAutoCadQrvSchedGen.h: the schedule writer of the drawing host: the row model of the layout
// engine (title, headings, data rows) written as one table entity, into the working drawing at
// a point or into a new drawing file.
//
// The table has the style "QRVTableStyle", made once per drawing (title text colour 1, heading
// text colour 2, all cells centred, no background) and found again by later schedules. The
// title row is one merged cell; column widths follow the widest text of a column below the
// title (at most 240 units), row heights the tallest text of a row (at most 150 units).
//
// With a path the writer owns a new drawing: Save fits the active viewport to the drawing and
// writes it, and the destructor writes it once more before freeing it. Without a path it writes
// into the working drawing and Save has nothing to do. A lock on the working drawing's document
// is held for the writer's whole life.
//
// A stop (Ctrl-C, or the host ending) is taken at the safe points of the measuring and of the
// building of the table: the writer then writes nothing at all (neither the style, nor the
// table, nor the new drawing's file) and says so; Stopped() tells.
#pragma once

#include <memory>

#include "coordination/CQrvSchedGen.h"
#include "platform/arx/AcGePoint3d.h"
#include "platform/arx/AcadErrorStatus.h"

class AcDbDatabase;
class DocLock;

// The name of the table style of schedules.
constexpr const char kScheduleTableStyle[] = "QRVTableStyle";

class CAutoCadQrvSchedGen : public CQrvSchedGen {
public:
    // `path` null: the working drawing, at `insertion`. The table source must outlive the writer.
    CAutoCadQrvSchedGen(CQrvSchedTbl* table, const AcGePoint3d& insertion, const char* path);
    ~CAutoCadQrvSchedGen() override;

    // Writes the table (the style first when the drawing lacks it), unless stopped.
    void Generate() override;
    // The new drawing fitted and written to the path: true when the write succeeded (also for
    // the working drawing, which is not written); false when stopped.
    bool Save();
    // Whether a stop was taken: nothing was written, and nothing will be.
    bool Stopped() const { return m_stopped; }

    // A text of the drawing's defaults, height 11, measured by its extents (truncated).
    void MeasureText(const char* text, int& width, int& height) override;
    // A text of height 8 at the cell's lower left corner (2 units in), and a line, both in model
    // space, moved by the insertion point.
    void DrawText(int left, int top, int right, int bottom, const char* text) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;

    Acad::ErrorStatus m_saveStatus = Acad::eOk; // of the last write
    AcDbDatabase* m_db = nullptr;
    AcGePoint3d m_insertion;
    CString m_path;
    bool m_working = true; // writes into the working drawing (not owned)

private:
    // A safe point: true (and said once) when the schedule stops here.
    bool StopHere();
    Acad::ErrorStatus CreateTableStyle();
    void FormatTable(class AcDbTable* table);
    void FitViewport();

    std::unique_ptr<DocLock> m_lock;
    bool m_stopped = false;
};
