// PackageNames.cpp: single names, the whole set of names, and the case probe (see
// PackageNames.h).
#include "platform/installer/PackageNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <random>

namespace vt::installer {

// Cuts the name at each "/" and keeps the parts in order. A refusal can come midway: "a/../b"
// leaves "a" in parts, so parts counts only when the answer is true.
bool SplitPackageName(const std::string& name, std::vector<std::string>& parts)
{
    parts.clear();
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound is <= because a trailing slash puts start exactly at size(), where substr still
    // gives an empty part, which is dropped: "files/" ends as the one part "files".
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    // Names such as "." or "./" pass every test above yet leave no component, and are refused
    // here.
    return !parts.empty();
}

namespace {

std::string Joined(const std::vector<std::string>& parts, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            s += '/';
        s += parts[i];
    }
    return s;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// stay as they are.
std::string Folded(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

bool CheckPackageNames(const std::vector<PackageName>& names, bool foldCase, std::string& error)
{
    struct Seen {
        std::string name; // as the package spells it
        bool folder = false;
    };
    std::map<std::string, Seen> seen; // by the name as the file system compares it
    // Records `count` leading components of `parts` as a file or a folder; false on a clash.
    auto record = [&](const std::vector<std::string>& parts, size_t count, bool folder) {
        const std::string name = Joined(parts, count);
        const std::string key = foldCase ? Folded(name) : name;
        // emplace keeps an entry already there, so later names are compared with the first
        // spelling and kind recorded.
        auto [it, added] = seen.emplace(key, Seen{name, folder});
        if (added)
            return true;
        // Without foldCase the key is the name itself and this cannot differ. With it, "Docs/x"
        // and "docs/y" already clash at their folders, both keyed "docs".
        if (it->second.name != name) {
            error = "the package holds names that differ only in case: \"" + it->second.name + "\" and \"" + name + "\"";
            return false;
        }
        if (!folder && !it->second.folder) {
            error = "the package holds the file \"" + name + "\" twice";
            return false;
        }
        // Two folders of one name pass, since many files share a parent; a file and a folder do
        // not.
        if (folder != it->second.folder) {
            error = "the package holds \"" + name + "\" both as a file and as a folder";
            return false;
        }
        return true;
    };
    for (const PackageName& n : names) {
        if (n.parts.empty())
            continue; // the package's root folder
        // Parents are recorded even when the package has no entry for them, so a file "a" beside
        // "a/b" is caught in either order.
        for (size_t i = 1; i < n.parts.size(); ++i)
            if (!record(n.parts, i, true))
                return false;
        if (!record(n.parts, n.parts.size(), n.folder))
            return false;
    }
    return true;
}

bool FoldsCase(const std::string& folder)
{
    std::string at = folder.empty() ? "." : folder;
    struct stat st;
    // Climbs to the nearest existing folder: "/opt/x/y" tries "/opt/x", then "/opt", then "/". The
    // root keeps its slash (cut 0 gives length 1), and a relative name without a slash ends at
    // ".".
    while (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const size_t cut = at.find_last_of('/');
        // Cut in place: GCC 12's optimiser misreads assigning a short literal to this string as
        // an overlapping copy (an error in the release build).
        if (cut == std::string::npos) {
            at.assign(1, '.');
            break;
        }
        at.resize(cut == 0 ? 1 : cut);
    }
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const std::string lower = ".vt-case-probe-" + std::to_string(rng() % 1000000000ull) + "-a";
    std::string upper = lower;
    upper.back() = 'A';
    const int dir = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return true;
    // O_EXCL makes the call fail on a name already there, so the probe removed below is one made
    // here.
    const int fd = ::openat(dir, lower.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::close(dir);
        return true;
    }
    struct stat a, b;
    // The upper-case name must lead to the same inode and device; another file that happens to
    // bear that name does not count as folding.
    const bool folds = ::fstat(fd, &a) == 0 && ::fstatat(dir, upper.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
                       a.st_ino == b.st_ino && a.st_dev == b.st_dev;
    ::close(fd);
    ::unlinkat(dir, lower.c_str(), 0);
    ::close(dir);
    return folds;
}

} // namespace vt::installer
