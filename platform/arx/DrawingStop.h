// DrawingStop.h: a drawing's read or save stopped part-way because its caller asks (a program
// that must end, a user who cancelled).
//
// The caller installs a check. A read asks it before each record and every 65,536 lines it
// splits; a save before each object it writes and before each megabyte it puts in the file.
// When it answers true, readDwgFile ends with eUserBreak and the database empty, as after a
// failed read, and saveAs ends with eUserBreak and the drawing's file exactly as it was (the
// temporary file removed); vtLastFileError then says "stopped". Without a check (the default)
// reads and saves run to their end.
#pragma once

namespace vt::arx {

using DrawingStopCheck = bool (*)();
// Installs the check (nullptr: none); answers the former one.
DrawingStopCheck SetDrawingStopCheck(DrawingStopCheck check);
// What the check answers now; false without one.
bool DrawingStopRequested();

} // namespace vt::arx
