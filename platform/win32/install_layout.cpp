// install_layout.cpp: the executable's folder from /proc/self/exe and the share folder beside it.
#include "platform/win32/install_layout.h"

#include <unistd.h>

#include <vector>

namespace vt::win32 {

// Finds the installed files from the running executable's own path, so the result does not depend
// on the current directory. ShareFolder and SharedFile build on ProgramFolder and pass its empty
// string on as failure.
std::string ProgramFolder()
{
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return "";
        // readlink cuts a long path without an error, so a completely filled buffer may be
        // incomplete and is doubled.
        if (static_cast<size_t>(n) < buf.size()) {
            std::string exe(buf.data(), static_cast<size_t>(n));
            size_t slash = exe.find_last_of('/');
            return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
        }
        if (buf.size() > (1u << 20))
            return "";
        buf.resize(buf.size() * 2);
    }
}

std::string ShareFolder()
{
    std::string bin = ProgramFolder();
    if (bin.empty())
        return "";
    size_t slash = bin.find_last_of('/');
    // /opt/x/bin gives the prefix /opt/x, while /bin gives an empty one.
    std::string prefix = slash == std::string::npos || slash == 0 ? std::string() : bin.substr(0, slash);
    return prefix + "/share/vellumtide";
}

std::string SharedFile(const std::string& name)
{
    std::string share = ShareFolder();
    return share.empty() ? "" : share + "/" + name;
}

} // namespace vt::win32
