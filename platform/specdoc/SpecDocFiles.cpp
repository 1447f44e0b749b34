// SpecDocFiles.cpp: whole-file writes by temporary file and rename, and reads.
#include "platform/specdoc/SpecDocFiles.h"

#include "platform/win32/path_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace vt::specdoc {
namespace {

// A path that begins with "/" is taken as POSIX already; any other, the empty one included, goes
// through the Windows mapping, which may refuse it.
bool Posix(const std::string& path, std::string& out)
{
    if (!path.empty() && path[0] == '/') {
        out = path;
        return true;
    }
    return vt::win32::MapWindowsPath(path, out);
}

} // namespace

// "a\r\nb\nc" becomes "a\r\nb\r\nc". A "\r" with no "\n" after it is kept as it is.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the "\n" that follows writes the pair
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
    return out;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::string target;
    if (!Posix(path, target))
        return false;
    // mkstemp writes the chosen name over the X letters, so it needs a buffer it may change; the
    // rename and unlink below use that name.
    std::vector<char> temp(target.begin(), target.end());
    const char suffix[] = ".tmpXXXXXX";
    temp.insert(temp.end(), suffix, suffix + sizeof suffix); // with its terminating zero
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0 && ok) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
        ok = w > 0;
        if (ok) {
            p += w;
            left -= static_cast<size_t>(w);
        }
    }
    // The bytes must be on disk before the rename gives them the target's name.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.data(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.data());
    return ok;
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::string source;
    if (!Posix(path, source))
        return false;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    // Reached only after a successful open, so a file that cannot be opened leaves `bytes`
    // unchanged.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace vt::specdoc
