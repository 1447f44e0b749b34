// DxfRecover.h: a damaged drawing's groups repaired before they are read.
//
// Other programs open drawings that a strict reader refuses, and so does this one: the stream
// of a drawing's groups (whatever form its file had) is repaired where it is damaged in one of
// the ways writers are known to damage it, and each repair is told (one line each, for the
// transcript):
// - a section without its ENDSEC ends where the next section (or the file's EOF) begins;
// - an ENDSEC inside the header (header variables follow it) is dropped;
// - a second section of one name the reader knows (HEADER, CLASSES, TABLES, BLOCKS, ENTITIES,
//   OBJECTS) is read as part of the first (its records after the first's;
//   a second header gives only the variables the first did not);
// - a second table of one name is read as part of the first: its records after the first's, but
//   for a record whose name the table holds already, which is left out (what was read first
//   stays);
// - a record whose handle a record before it gave gets a new handle (above every handle of the
//   file); what names that handle still names the first.
// What cannot be repaired so is left for the reader, which refuses it naming the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vt::arx::dxf {

// Repairs the drawing's text: `data` from `textStart` on (what comes before, a byte-order mark,
// stays). Where nothing needs repair (the text is only scanned, nothing is held but the handles
// of its records) `data` is left as it is; else it becomes the repaired text, each group's lines
// as the file wrote them. Answers what was repaired, in the file's order.
std::vector<std::string> RecoverText(std::string& data, size_t textStart);

} // namespace vt::arx::dxf
