// InstallerLaunch.cpp: verify, then start the installer program.
#include "platform/installer/InstallerLaunch.h"

#include "platform/installer/PackageSignature.h"
#include "platform/win32/error.h"
#include "platform/win32/ui.h"

namespace vt::installer {

// Only joins the strings, without looking for the file: a relative folder gives a relative path,
// which LaunchInstaller refuses.
std::string InstallerProgramIn(const std::string& programFolder) { return programFolder + "/vellumtide-install"; }

std::vector<std::string> InstallerArguments(const std::string& installer, const std::string& package)
{
    // The package path is an element of its own, so spaces in it need no quoting.
    return {installer, "/i", package, "REINSTALLMODE=omusa"};
}

bool LaunchInstaller(const std::string& installer, const std::string& package, const std::string& signature,
                     const std::string& publicKey, std::string* error)
{
    // A relative path would depend on the current directory, so it is refused before verification
    // begins.
    if (installer.empty() || installer[0] != '/' || package.empty() || package[0] != '/') {
        if (error)
            *error = "the installer and the package must be named by absolute paths";
        return false;
    }
    // Must stay ahead of the launch; for "/tmp/a.pkg" and an empty signature it checks against
    // "/tmp/a.pkg.sig", and VerifyPackage gets `error` to fill.
    if (!VerifyPackage(package, signature.empty() ? package + ".sig" : signature, publicKey, error))
        return false;
    vt::win32::LaunchRequest request;
    request.argv = InstallerArguments(installer, package);
    DWORD rc = vt::win32::LaunchProcess(request);
    // The code in `rc` is not passed on; the caller learns only which installer failed to start.
    if (rc != ERROR_SUCCESS) {
        if (error)
            *error = "the installer \"" + installer + "\" could not be started";
        return false;
    }
    return true;
}

} // namespace vt::installer
