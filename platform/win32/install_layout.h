// install_layout.h: where a program finds what it ships. Programs live in <prefix>/bin and
// their resources (resource scripts, bitmaps, scenarios, fixtures) in
// <prefix>/share/vellumtide; the build tree is laid out the same way, so a program runs alike
// from the build tree, from an installed prefix, and from any current folder. No source
// path is compiled into a program.
//
// Error contract: the folders come back without a trailing "/"; "" when the executable's own
// path cannot be read (/proc is not mounted).
#pragma once

#include <string>

namespace vt::win32 {

// The folder of the running executable (POSIX).
std::string ProgramFolder();
// <ProgramFolder>/../share/vellumtide, with the ".." taken away.
std::string ShareFolder();
// A file shipped with the programs: ShareFolder() + "/" + name.
std::string SharedFile(const std::string& name);

} // namespace vt::win32
