// DrawingLock.cpp: taking, reading and removing a drawing's lock file (see DrawingLock.h).
#include "platform/host/DrawingLock.h"

#include "platform/arx/DrawingFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace vt::host {

namespace {

std::string userName()
{
    std::vector<char> buf(4096);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(::geteuid());
}

std::string machineName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "an unnamed machine";
    return name;
}

std::string nowUtc()
{
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    ::gmtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
    return text;
}

// One line of the lock file may not break the format (a host name cannot hold a line end, a
// user name could in principle).
std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

std::string readAll(int fd)
{
    std::string text;
    char buf[512];
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        at += n;
        if (text.size() > 64 * 1024) break; // not a lock file of ours
    }
    return text;
}

// The owner a lock file names; false while it is not complete (its "end" line not there yet).
bool parseOwner(const std::string& text, LockOwner& owner)
{
    std::istringstream in(text);
    bool complete = false;
    for (std::string line; std::getline(in, line);) {
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (key == "user") owner.user = value;
        else if (key == "machine") owner.machine = value;
        else if (key == "since") owner.since = value;
        else if (key == "process") owner.process = std::atol(value.c_str());
        else if (key == "boot") owner.boot = value;
        else if (key == "started") owner.started = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "file") owner.file = value;
        else if (key == "end") complete = true;
    }
    return complete;
}

// The owner of a lock another host holds. It writes the file right after it took the lock, so
// a file read in between is empty or incomplete: it is read again for up to a second.
LockOwner readHeldOwner(int fd)
{
    LockOwner owner;
    for (int attempt = 0; attempt < 100; ++attempt) {
        owner = LockOwner();
        if (parseOwner(readAll(fd), owner)) return owner;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return owner;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file at `path` is the one open as fd.
bool stillAt(int fd, const std::string& path)
{
    struct stat open {}, there {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &there) == 0 && sameFile(open, there);
}

int lockWhole(int fd, short type, int command)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, command, &fl);
}

// Whether another open file description holds a lock on the file (for a file this user may
// only read).
bool heldByAnother(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// The byte of a drawing file its owner locks: far beyond any drawing's end, so that the lock
// never meets a lock a program takes on the drawing's contents.
constexpr off_t kDrawingByte = static_cast<off_t>(1) << 62;

struct flock drawingByte(short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kDrawingByte;
    fl.l_len = 1;
    return fl;
}

// Takes the drawing file's lock: 0, or EAGAIN when another holds it, or the error of a file
// system that keeps no such locks.
int lockDrawing(int fd)
{
    struct flock fl = drawingByte(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    return errno == EACCES ? EAGAIN : errno;
}

bool drawingHeldByAnother(int fd)
{
    struct flock fl = drawingByte(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// "DEVICE:INODE" of a file.
std::string fileTag(const struct stat& st)
{
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string firstLineOf(const char* path)
{
    std::string line;
    if (FILE* f = std::fopen(path, "re")) {
        char buf[128];
        if (std::fgets(buf, sizeof buf, f)) line = buf;
        std::fclose(f);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

std::string bootId()
{
    static const std::string id = firstLineOf("/proc/sys/kernel/random/boot_id");
    return id;
}

// When a process of this machine started (clock ticks after the boot, field 22 of its stat
// line); 0 when there is no such process.
unsigned long long processStart(long pid)
{
    if (pid <= 0) return 0;
    const std::string line = firstLineOf(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const size_t close = line.rfind(')'); // the command name may hold spaces and brackets
    if (close == std::string::npos) return 0;
    std::istringstream in(line.substr(close + 1));
    std::string field;
    for (int k = 3; k <= 22 && (in >> field); ++k)
        if (k == 22) return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

// Whether the process a lock file names runs still: on this machine since the same boot, the
// same process number started at the same moment.
bool runsStill(const LockOwner& o)
{
    return o.machine == machineName() && !o.boot.empty() && o.boot == bootId() && o.started != 0 &&
           processStart(o.process) == o.started;
}

std::string folderOf(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
}

// The host holding the lock of the drawing file `tag` as the lock files of `folder` say (one
// of them may be beside another name of the file); an empty owner when none says so.
LockOwner ownerInFolder(const std::string& folder, const std::string& tag)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return {};
    LockOwner found;
    const int dfd = ::dirfd(dir);
    while (struct dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry.empty() || entry[0] != '.' || entry.find(".vtlock") == std::string::npos) continue;
        const int fd = ::openat(dfd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        LockOwner o;
        const bool his = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && heldByAnother(fd) && parseOwner(readAll(fd), o) &&
                         o.file == tag;
        ::close(fd);
        if (his) {
            found = o;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// A descriptor closed when it goes out of scope, unless released.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int f = -1)
    {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// Opens a lock file for writing, making it when it is not there.
int openLockFile(const std::string& file)
{
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
}

} // namespace

std::string LockOwner::describe() const
{
    std::string text = user.empty() ? std::string("an unknown user") : user;
    text += " on ";
    text += machine.empty() ? std::string("an unknown machine") : machine;
    if (process > 0) text += " (process " + std::to_string(process) + ")";
    if (!since.empty()) text += " since " + since;
    return text;
}

bool LockOwner::isThisProcess() const
{
    return process == static_cast<long>(::getpid()) && machine == machineName();
}

std::string LockedPathOf(const std::string& posixDrawing)
{
    char real[PATH_MAX];
    if (::realpath(posixDrawing.c_str(), real)) return real;
    const size_t cut = posixDrawing.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : posixDrawing.substr(0, cut);
    if (!::realpath(folder.c_str(), real)) return posixDrawing;
    const std::string name = cut == std::string::npos ? posixDrawing : posixDrawing.substr(cut + 1);
    const std::string base(real);
    return base == "/" ? "/" + name : base + "/" + name;
}

namespace {
std::string lockFileNamed(const std::string& posixDrawing, const std::string& suffix)
{
    const size_t cut = posixDrawing.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : posixDrawing.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? posixDrawing : posixDrawing.substr(cut + 1);
    const size_t limit = vt::arx::FileNameLimit(folder.empty() ? "." : folder);
    return folder + vt::arx::FileNameWithin("." + name, suffix, limit);
}
} // namespace

std::string LockFileOf(const std::string& posixDrawing)
{
    return lockFileNamed(posixDrawing, ".vtlock");
}

std::string LockFileOf(const std::string& posixDrawing, uid_t user)
{
    return lockFileNamed(posixDrawing, ".vtlock-" + std::to_string(static_cast<unsigned long>(user)));
}

DrawingLock::DrawingLock(int fd, int drawingFd, std::string drawing, std::string file)
    : m_fd(fd), m_drawingFd(drawingFd), m_drawing(std::move(drawing)), m_file(std::move(file)), m_since(nowUtc())
{
}

DrawingLock::~DrawingLock()
{
    // Removed while still locked, so that a host waiting for the lock finds the path gone or
    // holding a new file, and never takes a file that is no longer the drawing's lock.
    if (stillHeld()) ::unlink(m_file.c_str());
    ::close(m_fd);
    if (m_drawingFd >= 0) ::close(m_drawingFd);
}

bool DrawingLock::stillHeld() const
{
    return stillAt(m_fd, m_file);
}

bool DrawingLock::writeRecord()
{
    struct stat st {};
    const bool known = m_drawingFd >= 0 ? ::fstat(m_drawingFd, &st) == 0 : ::stat(m_drawing.c_str(), &st) == 0;
    std::string text = "user " + oneLine(userName()) + "\nmachine " + oneLine(machineName()) + "\nsince " + m_since +
                       "\nprocess " + std::to_string(static_cast<long>(::getpid())) + "\n";
    if (!bootId().empty()) text += "boot " + oneLine(bootId()) + "\n";
    if (const unsigned long long started = processStart(::getpid())) text += "started " + std::to_string(started) + "\n";
    if (known && S_ISREG(st.st_mode)) text += "file " + fileTag(st) + "\n";
    text += "end\n";
    return ::ftruncate(m_fd, 0) == 0 && ::pwrite(m_fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

void DrawingLock::follow()
{
    Fd now(::open(m_drawing.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat was {}, is {};
    if (now.fd >= 0 && ::fstat(now.fd, &is) == 0 && S_ISREG(is.st_mode) &&
        !(m_drawingFd >= 0 && ::fstat(m_drawingFd, &was) == 0 && sameFile(was, is)) && lockDrawing(now.fd) == 0) {
        if (m_drawingFd >= 0) ::close(m_drawingFd);
        m_drawingFd = now.release();
    }
    writeRecord();
}

DrawingLock::Result DrawingLock::Take(const std::string& posixDrawing)
{
    Result r;
    const std::string drawing = LockedPathOf(posixDrawing);
    const std::string primary = LockFileOf(drawing);
    // The drawing's file, when it has one. A user who may only read it cannot lock it, but
    // can see whether another host has.
    Fd drawingFd(::open(drawing.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    bool mayLockDrawing = drawingFd.fd >= 0;
    if (drawingFd.fd < 0 && errno != ENOENT && errno != ENOTDIR)
        drawingFd.reset(::open(drawing.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat drawingStat {};
    if (drawingFd.fd >= 0 && (::fstat(drawingFd.fd, &drawingStat) != 0 || !S_ISREG(drawingStat.st_mode))) {
        drawingFd.reset();
        mayLockDrawing = false;
    }
    const std::string tag = drawingFd.fd >= 0 ? fileTag(drawingStat) : std::string();
    // Whether a host has the drawing's file open (under this name or another); takes its lock
    // when this user may.
    auto drawingTaken = [&]() {
        if (drawingFd.fd < 0) return false;
        if (mayLockDrawing) return lockDrawing(drawingFd.fd) == EAGAIN;
        return drawingHeldByAnother(drawingFd.fd);
    };
    auto heldUnderAnotherName = [&]() {
        r.outcome = Outcome::kHeld;
        r.owner = ownerInFolder(folderOf(drawing), tag);
        r.otherName = r.owner.user.empty() && r.owner.machine.empty();
        return std::move(r);
    };

    // A few rounds: each loses only when an owner removed the file between our open and lock.
    for (int round = 0; round < 20; ++round) {
        std::string file = primary;
        LockOwner former;
        bool formerKnown = false;
        Fd fd(openLockFile(file));
        if (fd.fd < 0 && (errno == EACCES || errno == EPERM)) {
            const int why = errno;
            struct stat st {};
            if (::lstat(primary.c_str(), &st) != 0) {
                // No lock file there, and none can be made: the folder is not this user's to write.
                if (drawingTaken()) return heldUnderAnotherName();
                r.error = "the folder " + folderOf(primary) + " may not be written: " + std::strerror(why);
                return r;
            }
            Fd readOnly(::open(primary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
            if (readOnly.fd >= 0 && heldByAnother(readOnly.fd)) {
                r.outcome = Outcome::kHeld;
                r.owner = readHeldOwner(readOnly.fd);
                return r;
            }
            if (readOnly.fd >= 0) formerKnown = parseOwner(readAll(readOnly.fd), former);
            // Another user's lock file that nobody holds and this user may not change (nor, in a
            // folder with the sticky bit, remove): it stays, and this user's own is kept beside it.
            file = LockFileOf(drawing, ::geteuid());
            fd.reset(openLockFile(file));
        }
        if (fd.fd < 0) {
            r.error = "cannot make the lock file " + file + ": " + std::strerror(errno);
            return r;
        }
        if (lockWhole(fd.fd, F_WRLCK, F_OFD_SETLK) != 0) {
            const int why = errno;
            if (why == EAGAIN || why == EACCES) {
                r.outcome = Outcome::kHeld;
                r.owner = readHeldOwner(fd.fd);
            } else {
                r.error = "cannot lock " + file + ": " + std::strerror(why);
            }
            return r;
        }
        if (!stillAt(fd.fd, file)) continue; // the owner removed it as we opened it: try the path's new file
        LockOwner inFile;
        const bool named = parseOwner(readAll(fd.fd), inFile);
        if (!formerKnown && named) {
            former = inFile;
            formerKnown = true;
        }
        // The same file open in a host under another name (a hard link, another mount): the
        // lock file made here goes again; one naming a former owner stays as it was.
        if (drawingTaken()) {
            if (!named) ::unlink(file.c_str());
            // The lock file taken here goes before the folder is searched for the holder's:
            // held by this process, it would be taken for the holder's (a stale file naming a
            // host that has ended, when the holder kept its lock file under its own name).
            fd.reset();
            return heldUnderAnotherName();
        }
        // A lock file for this very file whose process runs still, though nobody holds it:
        // record locks do not work here (some network file systems); the file is believed.
        if (formerKnown && !tag.empty() && former.file == tag && !former.isThisProcess() && runsStill(former)) {
            if (!named) ::unlink(file.c_str());
            r.outcome = Outcome::kHeld;
            r.owner = former;
            return r;
        }
        if (formerKnown) {
            r.owner = former;
            r.former = !former.file.empty() && !tag.empty() && former.file != tag ? Former::kCopied : Former::kEnded;
        }
        std::unique_ptr<DrawingLock> lock(new DrawingLock(fd.release(), mayLockDrawing ? drawingFd.release() : -1, drawing, file));
        if (!lock->writeRecord()) {
            r.error = "cannot write " + file + ": " + std::strerror(errno);
            return r; // the lock's destructor removes the file
        }
        r.outcome = Outcome::kTaken;
        r.lock = std::move(lock);
        return r;
    }
    r.error = "the lock file " + primary + " kept changing";
    return r;
}

bool FileIdentity::operator==(const FileIdentity& o) const
{
    if (exists != o.exists) return false;
    if (!exists) return true;
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

FileIdentity IdentityOf(const std::string& posixPath)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(posixPath.c_str(), &st) != 0) return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

} // namespace vt::host
