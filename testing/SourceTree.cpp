// SourceTree.cpp: source-tree files for tests, with a failure instead of a crash when
// VT_SOURCE_DIR is missing.
#include "testing/SourceTree.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vt::testing {

std::string SourceFile(const std::string& relative)
{
    const char* root = std::getenv("VT_SOURCE_DIR");
    if (!root || !*root) {
        ADD_FAILURE() << "VT_SOURCE_DIR is not set: run the test through ctest, or set it to the source tree to find "
                      << relative;
        return "<VT_SOURCE_DIR is not set>/" + relative;
    }
    return std::string(root) + "/" + relative;
}

} // namespace vt::testing
