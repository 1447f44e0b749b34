// MainRoad.h: the main job's path through the data manager on the host-less CAD layer: the
// sample drawing opened (a text file under C:\Vellumtide\Drawings), switched on, a project
// created through its dialogs (registered on the loopback portal started for the road, and
// made from the portal's template of its number), its doors given pages of the catalogue's
// door worksheet, the drawing saved, closed and opened again; on a later run the drawing is
// opened with what it kept. Each step and the stored state (project, worksheets, pages with
// their values, assignments, drawing record) are printed.
#pragma once

namespace vt::mainjob {

// What the main road needs, checked before the job writes anything: the drawing folder and the
// entity-mapping file (made without asking on a first run; a file named in the settings but
// gone is asked for again, and made when the answer says so). 0, or 1 with the reason and the
// file printed on standard error.
int PrepareMainRoad();

// Closes what PrepareMainRoad opened (the mapping file, the project manager) when the job stops
// before RunMainRoad, which closes them itself.
void AbandonMainRoad();

// The project database, the preferences and the dialogs' answers are set up by the caller, and
// PrepareMainRoad has succeeded. 0 when every step succeeded or the user chose no project for
// the drawing, else 1 (the reason printed on standard error).
int RunMainRoad();

} // namespace vt::mainjob
