// DrawingStop.h: a drawing's read or save stopped part-way because its caller asks (a program
// that must end, a user who cancelled).
//
// The process installs a check, and a caller opens a StoppableWork around its own read or save
// of one database (the host, around its reads and saves of its documents). A read of that
// database asks the check before each record and every 65,536 lines it splits, then, while it
// works out the extents of what it read, before each entity (and each entity of a block a
// reference shows), every 16 spans of a curve it samples and every 256 points of a curve it fits
// through its fit points; a save asks before each object it writes and before each megabyte it
// puts in the file, and as the read does while it works out the extents. When it answers true,
// readDwgFile ends with eUserBreak and the database empty, as after a failed read, and saveAs
// ends with eUserBreak and the drawing's file exactly as it was (the temporary file removed);
// vtLastFileError then says "stopped". Every other read or save runs to its end whatever the
// check says: one of a database no scope names (an application's own drawings beside the
// documents, an automatic save, an external reference read during a document's read), one on
// another thread, and every one without a check (the default).
#pragma once

class AcDbDatabase;

namespace vt::arx {

using DrawingStopCheck = bool (*)();
// Installs the check (nullptr: none); answers the former one.
DrawingStopCheck SetDrawingStopCheck(DrawingStopCheck check);

// While one lives, the reads and saves of `db` on this thread may be stopped (see above). Scopes
// nest; the innermost counts.
class StoppableWork {
public:
    explicit StoppableWork(const AcDbDatabase* db);
    ~StoppableWork();
    StoppableWork(const StoppableWork&) = delete;
    StoppableWork& operator=(const StoppableWork&) = delete;

private:
    const AcDbDatabase* m_outer;
};

// The read or save of `db` under way on this thread (readDwgFile and saveAs open one; nested,
// the innermost counts).
class DrawingWork {
public:
    explicit DrawingWork(const AcDbDatabase* db);
    ~DrawingWork();
    DrawingWork(const DrawingWork&) = delete;
    DrawingWork& operator=(const DrawingWork&) = delete;

private:
    const AcDbDatabase* m_outer;
    bool m_outerStopped;
};

// Whether the read or save under way on this thread stops here: it is of the database the
// innermost StoppableWork names and the check answers true. False without a check. Once it
// answered true, it answers true for the rest of that read or save without asking the check
// again: whatever part of the work asks next (the loop around a curve's sampling that stopped)
// learns that the work is abandoned.
bool DrawingStopRequested();
// Whether DrawingStopRequested answered true in the read or save under way (asks nothing).
bool DrawingStopped();

} // namespace vt::arx
