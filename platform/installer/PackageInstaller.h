// PackageInstaller.h: installs an update package, a gzip'd tar holding a file "VERSION" (the
// product version in dotted form on its first line) and the folder "files/", whose contents
// go below the install folder.
//
// The package is checked whole before anything is written: every entry must be "VERSION",
// "files/" or a regular file or folder below "files/"; absolute names, ".." components, links,
// devices, pipes, entries over the size limits and a version older than the installed one
// refuse the package, and so does a set of names that cannot be installed whole (a file named
// twice, a name both file and folder, names differing only in case where the install folder's
// file system folds case: PackageNames.h), and so does a name of the installer's own staging
// folder (".vellumtide-staging-..." at the top). The files are then written into that hidden
// staging folder inside the install folder (so that every move stays on the install folder's
// own file system, even where it is a mount point) and moved into place one by one; each file
// they replace is kept there until the last move has succeeded, and the staging folder is
// removed when the install ends. Folders are made as needed and never followed through a link.
// One install runs in a folder at a time (the folder is locked while it runs); an install
// removes the staging folders a killed one left there. After StopOnSignals, SIGTERM, SIGINT
// or SIGHUP while the files are checked or staged ends the install as a failure (the staging
// folder removed, the product as it was); during the final moves it is heeded after them.
//
// Error contract: InstallPackage answers false with the reason in `error`; a package refused
// by the check writes nothing, and a package that fails later leaves the install folder as it
// was (new files and folders removed, replaced files put back).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt::installer {

struct InstallLimits {
    uint64_t maxEntryBytes = 256ull << 20;
    uint64_t maxTotalBytes = 1ull << 30;
    size_t maxEntries = 100000;
};

// Versions in dotted form compared component by component as integers ("4.10" > "4.7.2",
// missing components count as 0). ParseVersion answers false for a text whose first component
// is not a number (blanks around the text are ignored).
bool ParseVersion(const std::string& text, std::vector<unsigned long>& parts);
int CompareVersions(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b);

// Installs `packagePath` below `installFolder` (POSIX; made when missing). `installedVersion`
// "" means none. On success `newVersion` is the package's version text.
bool InstallPackage(const std::string& packagePath, const std::string& installFolder,
                    const std::string& installedVersion, std::string& newVersion, std::string& error,
                    const InstallLimits& limits = InstallLimits());

// Makes SIGTERM, SIGINT and SIGHUP stop an install under way instead of ending the process
// (for the installer program); StopSignal then tells which came, 0 while none did.
void StopOnSignals();
int StopSignal();

} // namespace vt::installer
