// PackageNames.h: the names of an update package checked one by one and as a whole set,
// before anything of the package is written.
//
// One name alone: relative, not empty, no ".." component, no NUL and no backslash ("." and
// empty components are dropped). The whole set: no file named twice, no name that is both a
// file and a folder (a file "a" beside "a/b"), and, where the target file system folds case,
// no two names that differ only in the case of their ASCII letters. This is the pure part:
// the installer asks the target folder whether it folds case (FoldsCase).
#pragma once

#include <string>
#include <vector>

namespace vt::installer {

// The name's components; false for an absolute name, an empty one, ".." or a NUL.
bool SplitPackageName(const std::string& name, std::vector<std::string>& parts);

struct PackageName {
    std::vector<std::string> parts; // below the install folder
    bool folder = false;
};

// False with the reason in `error` (naming the entry) when the set cannot be installed whole.
bool CheckPackageNames(const std::vector<PackageName>& names, bool foldCase, std::string& error);

// Whether names differing only in case are one name in `folder` (or, when it does not exist
// yet, in the nearest folder above it that does). Asks by making and removing a probe file;
// when that cannot be done the answer is true, the careful one.
bool FoldsCase(const std::string& folder);

} // namespace vt::installer
