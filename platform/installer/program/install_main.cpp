// install_main.cpp: the installer program, `vellumtide-install /i PACKAGE REINSTALLMODE=omusa`.
// Verifies the package (its signature beside it, PACKAGE.sig, against the trusted key named by
// the registry value updateKeyFile, default location + "update-key.pem"), installs it below the
// install folder (registry value location) and writes the new version to the registry value
// version. Exits 0; on any failure shows a message and exits 1, leaving the installed product
// as it was.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/installer/PackageInstaller.h"
#include "platform/installer/PackageSignature.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"
#include "platform/win32/ui.h"

namespace {

const char kKey[] = "Software\\Qorvane\\TESSAPLAN";
const char kDefaultLocation[] = "C:\\Program Files\\Qorvane\\TESSAPLAN\\";

bool ReadText(const char* name, std::string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buf[4096] = {};
    DWORD type = 0, size = sizeof buf - 1;
    LSTATUS rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    out.assign(buf, strnlen(buf, size));
    return true;
}

bool WriteText(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS rc = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::string Posix(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::string out;
    return vt::win32::MapWindowsPath(path, out) ? out : std::string();
}

int Fail(const std::string& text)
{
    std::string message("The update could not be installed:\n");
    message += text;
    MessageBox(nullptr, message.c_str(), "Vellumtide Installer", MB_OK | MB_ICONHAND);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char usage[] = "usage: vellumtide-install /i PACKAGE REINSTALLMODE=omusa\n"
                         "  Verifies the update PACKAGE against its signature PACKAGE.sig and the trusted key,\n"
                         "  installs it into the install folder and records its version in the settings.\n";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (argc != 4 || std::strcmp(argv[1], "/i") != 0 || std::strcmp(argv[3], "REINSTALLMODE=omusa") != 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string package = Posix(argv[2]);
    std::string location = kDefaultLocation;
    ReadText("location", location);
    std::string keyFile = location + "update-key.pem";
    ReadText("updateKeyFile", keyFile);
    std::string installed;
    ReadText("version", installed);
    const std::string folder = Posix(location);
    if (package.empty() || folder.empty())
        return Fail("the package or the install folder cannot be found");

    std::string error;
    if (!vt::installer::VerifyPackage(package, package + ".sig", Posix(keyFile), &error))
        return Fail(error);
    // A log-out or a Ctrl-C while the files are staged ends the install cleanly: the staging
    // folder removed, the product as it was; the program then ends by that signal.
    vt::installer::StopOnSignals();
    std::string version;
    const bool installedNow = vt::installer::InstallPackage(package, folder, installed, version, error);
    if (installedNow) {
        if (!WriteText("version", version))
            return Fail("the new version could not be written to the registry");
        std::printf("Installed version %s into %s\n", version.c_str(), folder.c_str());
        std::fflush(stdout);
    }
    if (const int signal = vt::installer::StopSignal()) {
        std::fprintf(stderr, "vellumtide-install: %s\n",
                     installedNow ? "the install was completed before the signal was heeded" : error.c_str());
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    if (!installedNow)
        return Fail(error);
    return 0;
}
