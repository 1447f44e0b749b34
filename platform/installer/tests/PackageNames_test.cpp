// PackageNames_test.cpp: single package names, the whole set of names with and without a
// file system that folds case, and the probe that tells which one a folder is on.
#include "platform/installer/PackageNames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempDir.h"

namespace {

using vt::installer::CheckPackageNames;
using vt::installer::PackageName;
using vt::installer::SplitPackageName;

std::vector<PackageName> Names(const std::vector<std::string>& lines)
{
    std::vector<PackageName> out;
    for (const std::string& l : lines) {
        PackageName n;
        EXPECT_TRUE(SplitPackageName(l, n.parts)) << l;
        n.folder = l.back() == '/';
        out.push_back(n);
    }
    return out;
}

TEST(PackageNamesTest, SetsAreCheckedWhole)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool foldCase;
        const char* error; // "" when accepted
    } cases[] = {
        {"distinct files in folders", {"a", "d/a", "d/e/f", "d/"}, false, ""},
        {"a folder given twice", {"d/", "d/", "d/x"}, false, ""},
        {"a file and a file below it", {"a", "a/b"}, false, "both"},
        {"a file below and then the file", {"a/b/c", "a/b"}, false, "both"},
        {"a folder entry and a file", {"a/", "a"}, false, "both"},
        {"a file twice", {"x/a", "x//a"}, false, "twice"},
        {"case differs, the file system keeps it", {"Readme", "README"}, false, ""},
        {"case differs, the file system folds it", {"Readme", "README"}, true, "differ only in case"},
        {"case differs in a folder", {"Data/a", "data/b"}, true, "differ only in case"},
        {"same case, folded", {"Data/a", "Data/b"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const bool ok = CheckPackageNames(Names(c.names), c.foldCase, error);
        EXPECT_EQ(ok, *c.error == 0) << error;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(PackageNamesTest, TheProbeLeavesNothingBehind)
{
    vt::testing::TempDir dir;
    // This machine's temporary folder keeps case; the probe asks a folder not made yet through
    // the nearest one above it.
    EXPECT_FALSE(vt::installer::FoldsCase(dir.file("not/made/yet")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
