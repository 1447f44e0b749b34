// SourceTree.h: files of the source tree that tests read (resource scripts, the loopback
// portal's catalogue, helper scripts), found through VT_SOURCE_DIR, which CTest sets.
#pragma once

#include <string>

namespace vt::testing {

// VT_SOURCE_DIR + "/" + relative. When the variable is not set (a test binary run by hand),
// the calling test fails with a message saying so, and the answer is a path that names no
// file ("<VT_SOURCE_DIR is not set>/relative"), so that the test goes on to fail cleanly.
std::string SourceFile(const std::string& relative);

} // namespace vt::testing
