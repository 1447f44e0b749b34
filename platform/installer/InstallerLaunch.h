// InstallerLaunch.h: hands a downloaded package to the installer program: the package is
// verified against the trusted key first, and only then is the installer started, from an
// argument vector (no shell) through the UI layer's process launch, without waiting.
//
// Error contract: LaunchInstaller answers false, with the reason in `error`, when the installer
// path is not absolute, the package does not verify, or the program could not be started.
#pragma once

#include <string>
#include <vector>

namespace vt::installer {

// The installer program beside the programs of this build or installation.
std::string InstallerProgramIn(const std::string& programFolder);

// The argument vector of an installer start: {installer, "/i", package, "REINSTALLMODE=omusa"}.
std::vector<std::string> InstallerArguments(const std::string& installer, const std::string& package);

// All paths POSIX; the signature is the package's path + ".sig" when `signature` is "".
bool LaunchInstaller(const std::string& installer, const std::string& package, const std::string& signature,
                     const std::string& publicKey, std::string* error = nullptr);

} // namespace vt::installer
