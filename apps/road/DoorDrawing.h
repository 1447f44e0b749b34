// DoorDrawing.h: a drawing of door block references, each with the attributes MARK ("D") and
// WIDTH ("36"), made and written through the drawing database alone (no host): the drawing a
// post of many doors is measured or tested on.
#pragma once

#include <string>
#include <vector>

namespace vt::road {

// Appends `doors` references of the blocks named (in turn, one block definition each, made
// here) to a new drawing's model space and writes it to `path`. `append` and `save` receive the
// seconds each part took. False when a step failed.
bool WriteDoorDrawing(const std::string& path, int doors, const std::vector<const char*>& blocks, double& append,
                      double& save);

} // namespace vt::road
