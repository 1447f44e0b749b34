// DrawingLock.cpp: taking, reading and removing a drawing's lock file (see DrawingLock.h).
#include "platform/host/DrawingLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

std::string LockFileOf(const std::string& posixDrawing)
{
    const size_t cut = posixDrawing.find_last_of('/');
    if (cut == std::string::npos) return "." + posixDrawing + ".vtlock";
    return posixDrawing.substr(0, cut + 1) + "." + posixDrawing.substr(cut + 1) + ".vtlock";
}

DrawingLock::DrawingLock(int fd, std::string drawing, std::string file)
    : m_fd(fd), m_drawing(std::move(drawing)), m_file(std::move(file))
{
}

DrawingLock::~DrawingLock()
{
    // Removed while still locked, so that a host waiting for the lock finds the path gone or
    // holding a new file, and never takes a file that is no longer the drawing's lock.
    struct stat mine {}, there {};
    if (::fstat(m_fd, &mine) == 0 && ::stat(m_file.c_str(), &there) == 0 && sameFile(mine, there))
        ::unlink(m_file.c_str());
    ::close(m_fd);
}

DrawingLock::Result DrawingLock::Take(const std::string& posixDrawing)
{
    Result r;
    const std::string drawing = LockedPathOf(posixDrawing);
    const std::string file = LockFileOf(drawing);
    // A few rounds: each loses only when an owner removed the file between our open and lock.
    for (int round = 0; round < 20; ++round) {
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EACCES) {
            // Another user's lock file this user may not write: read who holds it.
            fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0 && heldByAnother(fd)) {
                r.outcome = Outcome::kHeld;
                r.owner = readHeldOwner(fd);
                ::close(fd);
                return r;
            }
            if (fd >= 0) ::close(fd);
            // Left by a host that ended: removed when the folder lets this user, then made anew.
            if (::unlink(file.c_str()) == 0) continue;
            r.error = "the lock file " + file + " is another user's and cannot be replaced: " + std::strerror(errno);
            return r;
        }
        if (fd < 0) {
            r.error = "cannot make " + file + ": " + std::strerror(errno);
            return r;
        }
        if (lockWhole(fd, F_WRLCK, F_OFD_SETLK) != 0) {
            const int why = errno;
            if (why == EAGAIN || why == EACCES) {
                r.outcome = Outcome::kHeld;
                r.owner = readHeldOwner(fd);
            } else {
                r.error = "cannot lock " + file + ": " + std::strerror(why);
            }
            ::close(fd);
            return r;
        }
        struct stat locked {}, there {};
        if (::fstat(fd, &locked) != 0 || ::stat(file.c_str(), &there) != 0 || !sameFile(locked, there)) {
            ::close(fd); // the owner removed it as we opened it: try again on the path's new file
            continue;
        }
        LockOwner former;
        if (parseOwner(readAll(fd), former)) {
            r.tookOver = true;
            r.owner = former;
        }
        const std::string text = "user " + oneLine(userName()) + "\nmachine " + oneLine(machineName()) + "\nsince " +
                                 nowUtc() + "\nprocess " + std::to_string(static_cast<long>(::getpid())) + "\nend\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            r.error = "cannot write " + file + ": " + std::strerror(errno);
            ::unlink(file.c_str());
            ::close(fd);
            return r;
        }
        r.outcome = Outcome::kTaken;
        r.lock.reset(new DrawingLock(fd, drawing, file));
        return r;
    }
    r.error = "the lock file " + file + " kept changing";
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
