// MainRoad.h: the main job's path through the data manager on the host-less CAD layer: the
// sample drawing opened (a text file under C:\Vellumtide\Drawings), switched on, a project
// created through its dialogs, its doors given worksheet pages, the drawing saved, closed and
// opened again; on a later run the drawing is opened with what it kept. Each step and the
// stored state (project, worksheets, pages with their values, assignments, drawing record)
// are printed.
#pragma once

namespace vt::mainjob {

// The project database, the preferences and the dialogs' answers are set up by the caller.
// 0 when every step succeeded or the user chose no project for the drawing, else 1 (the
// reason printed on standard error).
int RunMainRoad();

} // namespace vt::mainjob
