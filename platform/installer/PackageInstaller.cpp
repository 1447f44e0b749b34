// PackageInstaller.cpp: reads the package with libarchive twice: once to check every entry
// and read its version, once to write the files (temporary name, then rename) through folder
// descriptors opened without following links.
#include "platform/installer/PackageInstaller.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

namespace vt::installer {

bool ParseVersion(const std::string& text, std::vector<unsigned long>& parts)
{
    // Leading digits, then ".digits" groups; whatever follows them is ignored ("5.1 beta").
    parts.clear();
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return false;
    for (;;) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            break;
        unsigned long v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (v >= 100000000ul)
                return false; // no real version has such a component
            v = v * 10 + static_cast<unsigned long>(text[i] - '0');
            ++i;
        }
        parts.push_back(v);
        if (i >= text.size() || text[i] != '.')
            break;
        ++i;
    }
    return !parts.empty();
}

int CompareVersions(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned long x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

ArchivePtr Open(const std::string& path)
{
    ArchivePtr a(archive_read_new(), &archive_read_free);
    if (!a)
        return a;
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK)
        return ArchivePtr(nullptr, &archive_read_free);
    return a;
}

// The name's components; false for an absolute name, an empty name, ".." or a NUL.
bool SplitName(const std::string& name, std::vector<std::string>& parts)
{
    parts.clear();
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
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
    return !parts.empty();
}

struct Entry {
    std::vector<std::string> parts; // without the leading "files"
    bool folder = false;
    bool version = false;
};

// Checks one header; fills `e`.
bool CheckEntry(archive_entry* entry, const InstallLimits& limits, Entry& e, std::string& error)
{
    const char* raw = archive_entry_pathname(entry);
    const std::string name = raw ? raw : "";
    std::vector<std::string> parts;
    if (!SplitName(name, parts)) {
        error = "the package holds a name that is not allowed: \"" + name + "\"";
        return false;
    }
    const mode_t type = archive_entry_filetype(entry);
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
        error = "the package holds a link or special file: \"" + name + "\"";
        return false;
    }
    const la_int64_t size = archive_entry_size(entry);
    if (size < 0 || static_cast<uint64_t>(size) > limits.maxEntryBytes) {
        error = "the package holds an entry that is too large: \"" + name + "\"";
        return false;
    }
    e = Entry();
    if (parts.size() == 1 && parts[0] == "VERSION" && type == AE_IFREG) {
        e.version = true;
        return true;
    }
    if (parts[0] != "files") {
        error = "the package holds an unexpected entry: \"" + name + "\"";
        return false;
    }
    e.parts.assign(parts.begin() + 1, parts.end());
    e.folder = type == AE_IFDIR;
    if (e.parts.empty() && !e.folder) {
        error = "the package holds an unexpected entry: \"" + name + "\"";
        return false;
    }
    return true;
}

// Opens (making when missing) the folder of `parts` below `root` without following links.
int OpenFolder(int root, const std::vector<std::string>& parts, size_t count, std::string& error)
{
    int fd = ::dup(root);
    for (size_t i = 0; i < count && fd >= 0; ++i) {
        const char* p = parts[i].c_str();
        if (::mkdirat(fd, p, 0755) != 0 && errno != EEXIST) {
            error = std::string("cannot make the folder \"") + p + "\": " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        int next = ::openat(fd, p, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            error = std::string("cannot open the folder \"") + p + "\" (a link or a file is in the way)";
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool WriteFile(archive* a, int folder, const std::string& name, std::string& error)
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = "." + name + ".part" + std::to_string(rng() % 1000000000ull);
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = "cannot write \"" + name + "\": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    char buf[64 * 1024];
    for (;;) {
        la_ssize_t n = archive_read_data(a, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            error = std::string("the package cannot be read: ") + archive_error_string(a);
            ok = false;
            break;
        }
        for (la_ssize_t off = 0; off < n;) {
            ssize_t w = ::write(fd, buf + off, static_cast<size_t>(n - off));
            if (w <= 0) {
                error = "cannot write \"" + name + "\": " + std::strerror(errno);
                ok = false;
                break;
            }
            off += w;
        }
        if (!ok)
            break;
    }
    if (ok && ::fsync(fd) != 0) {
        error = "cannot write \"" + name + "\": " + std::strerror(errno);
        ok = false;
    }
    ::close(fd);
    if (ok && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        error = "cannot put \"" + name + "\" in place: " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        ::unlinkat(folder, temp.c_str(), 0);
    return ok;
}

} // namespace

bool InstallPackage(const std::string& packagePath, const std::string& installFolder,
                    const std::string& installedVersion, std::string& newVersion, std::string& error,
                    const InstallLimits& limits)
{
    // Pass 1: check every entry and read the version.
    ArchivePtr a = Open(packagePath);
    if (!a) {
        error = "the package \"" + packagePath + "\" cannot be read";
        return false;
    }
    archive_entry* entry = nullptr;
    std::string versionText;
    bool haveVersion = false;
    uint64_t total = 0;
    size_t count = 0;
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        Entry e;
        if (!CheckEntry(entry, limits, e, error))
            return false;
        total += static_cast<uint64_t>(archive_entry_size(entry));
        if (++count > limits.maxEntries || total > limits.maxTotalBytes) {
            error = "the package is too large";
            return false;
        }
        if (e.version) {
            char buf[256];
            la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
            if (n < 0) {
                error = "the package's version cannot be read";
                return false;
            }
            versionText.assign(buf, static_cast<size_t>(n));
            versionText = versionText.substr(0, versionText.find_first_of("\r\n"));
            haveVersion = true;
        }
    }
    if (rc != ARCHIVE_EOF) {
        error = std::string("the package cannot be read: ") + archive_error_string(a.get());
        return false;
    }
    std::vector<unsigned long> pkgVersion, oldVersion;
    if (!haveVersion || !ParseVersion(versionText, pkgVersion)) {
        error = "the package names no version";
        return false;
    }
    if (ParseVersion(installedVersion, oldVersion) && CompareVersions(pkgVersion, oldVersion) < 0) {
        error = "the package's version " + versionText + " is older than the installed version " + installedVersion;
        return false;
    }

    // Pass 2: write.
    if (::mkdir(installFolder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make the install folder \"" + installFolder + "\": " + std::strerror(errno);
        return false;
    }
    int root = ::open(installFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        error = "cannot open the install folder \"" + installFolder + "\"";
        return false;
    }
    a = Open(packagePath);
    bool ok = a != nullptr;
    while (ok && (rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        Entry e;
        if (!CheckEntry(entry, limits, e, error)) { // the file changed between the passes
            ok = false;
            break;
        }
        if (e.version || e.parts.empty())
            continue;
        const size_t folderParts = e.folder ? e.parts.size() : e.parts.size() - 1;
        int folder = OpenFolder(root, e.parts, folderParts, error);
        if (folder < 0) {
            ok = false;
            break;
        }
        if (!e.folder)
            ok = WriteFile(a.get(), folder, e.parts.back(), error);
        ::close(folder);
    }
    if (ok && rc != ARCHIVE_EOF) {
        error = "the package cannot be read";
        ok = false;
    }
    ::close(root);
    if (ok)
        newVersion = versionText;
    return ok;
}

} // namespace vt::installer
