// PackageInstaller.cpp: reads the package with libarchive twice: once to check every entry,
// the set of names and the version, once to write the files into a hidden staging folder
// inside the install folder; then moves them into place through folder descriptors opened
// without following links, keeping each replaced file until the last move has succeeded.
#include "platform/installer/PackageInstaller.h"

#include "platform/installer/PackageNames.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

// The signal that asked the install to stop (StopOnSignals), 0 while none did.
volatile sig_atomic_t g_stopSignal = 0;

void NoteStop(int signal)
{
    g_stopSignal = signal;
}

// The reason an install stopped by a signal gives.
std::string Stopped()
{
    return "the install was stopped by signal " + std::to_string(static_cast<int>(g_stopSignal));
}

} // namespace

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
    if (!SplitPackageName(name, parts)) {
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
// Each folder made is added to `made` (its components' count), when given.
int OpenFolder(int root, const std::vector<std::string>& parts, size_t count, std::string& error,
               std::vector<std::vector<std::string>>* made = nullptr)
{
    int fd = ::dup(root);
    for (size_t i = 0; i < count && fd >= 0; ++i) {
        const char* p = parts[i].c_str();
        if (::mkdirat(fd, p, 0755) == 0) {
            if (made)
                made->emplace_back(parts.begin(), parts.begin() + static_cast<long>(i) + 1);
        } else if (errno != EEXIST) {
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
        if (g_stopSignal) {
            error = Stopped();
            ok = false;
            break;
        }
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


std::string Joined(const std::vector<std::string>& parts)
{
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : "/") + p;
    return s;
}

// Moves the staged files into the install folder, keeping each file they replace under the
// staging folder's "old/" until every move has succeeded; on any failure puts everything
// back as it was (the new files removed, the old ones returned, the folders made removed).
class Mover {
public:
    Mover(int root, int staged, int old) : root_(root), staged_(staged), old_(old) {}

    bool Move(const std::vector<std::string>& parts, std::string& error)
    {
        const std::string& name = parts.back();
        const std::string shown = Joined(parts);
        int to = OpenFolder(root_, parts, parts.size() - 1, error, &made_);
        if (to < 0)
            return false;
        int from = OpenFolder(staged_, parts, parts.size() - 1, error);
        if (from < 0) {
            ::close(to);
            return false;
        }
        Done done{parts, false};
        bool ok = true;
        struct stat st;
        if (::fstatat(to, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) {
                error = "cannot put \"" + shown + "\" in place: a folder of that name is there";
                ok = false;
            } else {
                int keep = OpenFolder(old_, parts, parts.size() - 1, error);
                ok = keep >= 0 && ::renameat(to, name.c_str(), keep, name.c_str()) == 0;
                if (keep >= 0 && !ok)
                    error = "cannot keep the old \"" + shown + "\": " + std::strerror(errno);
                if (keep >= 0)
                    ::close(keep);
                done.kept = ok;
            }
        }
        if (ok && ::renameat(from, name.c_str(), to, name.c_str()) != 0) {
            error = "cannot put \"" + shown + "\" in place: " + std::strerror(errno);
            ok = false;
        }
        ::close(from);
        ::close(to);
        if (ok || done.kept)
            done_.push_back(done);
        if (ok)
            return true;
        if (done.kept) // the old file went aside but the new one did not come: only return it
            done_.back().placed = false;
        return false;
    }

    // Undoes every move, last first; then removes the folders made, deepest first.
    void Undo()
    {
        std::string ignored;
        for (auto d = done_.rbegin(); d != done_.rend(); ++d) {
            const std::string& name = d->parts.back();
            int to = OpenFolder(root_, d->parts, d->parts.size() - 1, ignored);
            if (to < 0)
                continue;
            if (d->placed)
                ::unlinkat(to, name.c_str(), 0);
            if (d->kept) {
                int keep = OpenFolder(old_, d->parts, d->parts.size() - 1, ignored);
                if (keep >= 0) {
                    ::renameat(keep, name.c_str(), to, name.c_str());
                    ::close(keep);
                }
            }
            ::close(to);
        }
        for (auto m = made_.rbegin(); m != made_.rend(); ++m) {
            int parent = OpenFolder(root_, *m, m->size() - 1, ignored);
            if (parent >= 0) {
                ::unlinkat(parent, m->back().c_str(), AT_REMOVEDIR);
                ::close(parent);
            }
        }
    }

private:
    struct Done {
        std::vector<std::string> parts;
        bool kept = false;  // an old file was moved aside
        bool placed = true; // the new file is in place
    };
    int root_, staged_, old_;
    std::vector<Done> done_;
    std::vector<std::vector<std::string>> made_;
};

// The staging folder's name in the install folder, before mkdtemp's six characters.
constexpr char kStagingPrefix[] = ".vellumtide-staging-";

// The staging folder: made inside the install folder, so that every rename (staged file into
// place, replaced file aside, and back) stays on the install folder's own file system even
// where that folder is a mount point; removed whole when the install ends, whichever way.
class Staging {
public:
    explicit Staging(const std::string& installFolder)
    {
        std::string pattern = installFolder;
        while (pattern.size() > 1 && pattern.back() == '/')
            pattern.pop_back();
        pattern += (pattern == "/" ? "" : "/") + std::string(kStagingPrefix) + "XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~Staging()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Removes the staging folders an install that was killed left in the install folder (the
// caller holds the folder's lock, so no other install is under way there).
void RemoveLeftStaging(const std::string& installFolder)
{
    DIR* d = ::opendir(installFolder.c_str());
    if (!d)
        return;
    std::vector<std::string> left;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() == sizeof kStagingPrefix - 1 + 6 && name.compare(0, sizeof kStagingPrefix - 1, kStagingPrefix) == 0)
            left.push_back(installFolder + "/" + name);
    }
    ::closedir(d);
    for (const std::string& path : left) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue; // only a folder the installer made: never a link or a file of that name
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

} // namespace

bool InstallPackage(const std::string& packagePath, const std::string& installFolder,
                    const std::string& installedVersion, std::string& newVersion, std::string& error,
                    const InstallLimits& limits)
{
    // Pass 1: check every entry alone and the names as a whole set, and read the version.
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
    std::vector<PackageName> names;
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
            if (haveVersion) {
                error = "the package holds the file \"VERSION\" twice";
                return false;
            }
            char buf[256];
            la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
            if (n < 0) {
                error = "the package's version cannot be read";
                return false;
            }
            versionText.assign(buf, static_cast<size_t>(n));
            versionText = versionText.substr(0, versionText.find_first_of("\r\n"));
            haveVersion = true;
        } else {
            names.push_back({e.parts, e.folder});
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
    if (!CheckPackageNames(names, FoldsCase(installFolder), error))
        return false;
    // The staging folder's names are the installer's own: a package cannot put a file there.
    for (const PackageName& n : names) {
        if (!n.parts.empty() && ::strncasecmp(n.parts[0].c_str(), kStagingPrefix, sizeof kStagingPrefix - 1) == 0) {
            error = "the package holds a name that is not allowed: \"files/" + n.parts[0] + "\"";
            return false;
        }
    }

    // The install folder is made first, as the staging folder lies in it; when the install
    // fails it is removed again (after the staging folder, which is declared after it).
    struct MadeFolder {
        std::string path;
        bool made = false;
        bool keep = false;
        ~MadeFolder()
        {
            if (made && !keep)
                ::rmdir(path.c_str());
        }
    } installRoot{installFolder};
    if (::mkdir(installFolder.c_str(), 0755) == 0) {
        installRoot.made = true;
    } else if (errno != EEXIST) {
        error = "cannot make the install folder \"" + installFolder + "\": " + std::strerror(errno);
        return false;
    }

    // One install at a time in a folder: the folder itself is locked while it runs. Holding
    // it, any staging folder found there was left by an install that was killed.
    struct Fd {
        int fd;
        ~Fd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    Fd folderLock{::open(installFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folderLock.fd >= 0 && ::flock(folderLock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            error = "another install into \"" + installFolder + "\" is under way";
            return false;
        }
        ::close(folderLock.fd); // a file system without locks: nothing is known of other installs
        folderLock.fd = -1;
    }
    if (folderLock.fd >= 0)
        RemoveLeftStaging(installFolder);
    if (g_stopSignal) {
        error = Stopped();
        return false;
    }

    // Pass 2: write every file into the staging folder inside the install folder.
    Staging staging(installFolder);
    if (staging.path().empty()) {
        error = "cannot make a staging folder in \"" + installFolder + "\": " + std::strerror(errno);
        return false;
    }
    const int stagedRoot = ::open(staging.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (stagedRoot < 0) {
        error = "cannot open the staging folder \"" + staging.path() + "\"";
        return false;
    }
    Fd stagedFd{stagedRoot};
    std::string ignored;
    const std::vector<std::string> newPart{"new"}, oldPart{"old"};
    Fd staged{OpenFolder(stagedRoot, newPart, 1, ignored)}, old{OpenFolder(stagedRoot, oldPart, 1, ignored)};
    if (staged.fd < 0 || old.fd < 0) {
        error = "cannot prepare the staging folder \"" + staging.path() + "\"";
        return false;
    }
    std::vector<std::vector<std::string>> files;
    a = Open(packagePath);
    bool ok = a != nullptr;
    if (!ok)
        error = "the package \"" + packagePath + "\" cannot be read";
    while (ok && (rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        Entry e;
        if (!CheckEntry(entry, limits, e, error)) { // the file changed between the passes
            ok = false;
            break;
        }
        if (e.version || e.parts.empty() || e.folder)
            continue;
        int folder = OpenFolder(staged.fd, e.parts, e.parts.size() - 1, error);
        if (folder < 0) {
            ok = false;
            break;
        }
        ok = WriteFile(a.get(), folder, e.parts.back(), error);
        ::close(folder);
        files.push_back(e.parts);
    }
    if (ok && rc != ARCHIVE_EOF) {
        error = "the package cannot be read";
        ok = false;
    }
    size_t checkedFiles = 0;
    for (const PackageName& n : names)
        checkedFiles += n.folder ? 0 : 1;
    if (ok && files.size() != checkedFiles) {
        // Another count of files than the first pass saw: the package changed in between.
        error = "the package changed while it was installed";
        ok = false;
    }
    if (ok && g_stopSignal) {
        error = Stopped();
        ok = false;
    }
    if (!ok)
        return false;

    // Pass 3: move the staged files into place, all or nothing. A signal now is not heeded:
    // the moves are quick, and ending halfway would need them undone.
    Fd root{::open(installFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (root.fd < 0) {
        error = "cannot open the install folder \"" + installFolder + "\"";
        return false;
    }
    // Folders of the package that hold no file are made too.
    Mover mover(root.fd, staged.fd, old.fd);
    for (const std::vector<std::string>& f : files) {
        if (!mover.Move(f, error)) {
            mover.Undo();
            return false;
        }
    }
    for (const PackageName& n : names) {
        if (!n.folder || n.parts.empty())
            continue;
        int folder = OpenFolder(root.fd, n.parts, n.parts.size(), ignored);
        if (folder >= 0)
            ::close(folder);
    }
    installRoot.keep = true;
    newVersion = versionText;
    return true;
}

void StopOnSignals()
{
    struct sigaction sa {};
    sa.sa_handler = NoteStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &sa, nullptr);
}

int StopSignal()
{
    return g_stopSignal;
}

} // namespace vt::installer
