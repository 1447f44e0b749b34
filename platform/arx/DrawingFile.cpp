// DrawingFile.cpp: a saved drawing's bytes put in place of its file: through its symbolic
// links, refused when the user may not write it, by a temporary file that keeps the drawing's
// mode and is renamed over it; leftovers of killed saves of the same drawing removed first.
#include "platform/arx/DrawingFile.h"

#include "platform/arx/DrawingStop.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vt::arx {

namespace {

// When this process loaded the drawing layer: a temporary file older than that was left by a
// save of a host that ran before this one.
struct timespec startedAt()
{
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}
const struct timespec g_started = startedAt();

const char kInfix[] = ".saving-";
constexpr size_t kRandom = 6; // the XXXXXX of mkstemp

bool olderThanThisProcess(const struct stat& st)
{
    if (st.st_mtim.tv_sec != g_started.tv_sec) return st.st_mtim.tv_sec < g_started.tv_sec;
    return st.st_mtim.tv_nsec < g_started.tv_nsec;
}

std::string folderOf(const std::string& path)
{
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return path.substr(0, cut == 0 ? 1 : cut);
}

std::string nameOf(const std::string& path)
{
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file a path names at the end of its symbolic links (which need not exist yet: a save
// through a dangling link makes the file it names).
bool followLinks(std::string path, std::string& out, std::string& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
            error = std::string("the symbolic link cannot be read: ") + std::strerror(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string target(buf.data(), static_cast<size_t>(n));
        if (target.empty()) break;
        path = target[0] == '/' ? target : folderOf(path) + "/" + target;
    }
    error = std::strerror(ELOOP);
    return false;
}

// The process's file-mode mask, read without changing it (umask(2) can only be read by
// setting it, which another thread creating a file at that moment would see).
mode_t currentUmask()
{
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8)) & 0777;
                break;
            }
        std::fclose(f);
    }
    return mask;
}

// What a temporary file of the drawing `name` is named before its six random characters:
// "<name>.saving-", the name shortened as FileNameWithin says when that would be too long.
std::string temporaryPrefix(const std::string& name, size_t limit)
{
    return FileNameWithin(name, kInfix, limit - kRandom);
}

// Whether `entry` is `prefix` followed by the six letters and digits of mkstemp.
bool namedAfter(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kRandom || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t k = prefix.size(); k < entry.size(); ++k)
        if (!std::isalnum(static_cast<unsigned char>(entry[k]))) return false;
    return true;
}

// Saves of earlier versions named their temporary files "<name>.XXXXXX", a name a person may
// give a file too ("plan.dwg.backup"): such a file is taken for a leftover only when it holds
// the beginning of a drawing this host writes and not its end (a copy of a whole drawing stays).
bool partialDrawing(int fd, const struct stat& st)
{
    static const char kStart[] = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1021\r\n";
    static const char kEnd[] = "EOF\r\n";
    const size_t startSize = sizeof kStart - 1, endSize = sizeof kEnd - 1;
    if (st.st_size <= 0) return false;
    char head[sizeof kStart] = {};
    const size_t want = std::min(startSize, static_cast<size_t>(st.st_size));
    if (::pread(fd, head, want, 0) != static_cast<ssize_t>(want) || std::memcmp(head, kStart, want) != 0) return false;
    if (static_cast<size_t>(st.st_size) < endSize) return true;
    char tail[sizeof kEnd] = {};
    if (::pread(fd, tail, endSize, st.st_size - static_cast<off_t>(endSize)) != static_cast<ssize_t>(endSize)) return false;
    return std::memcmp(tail, kEnd, endSize) != 0;
}

// Removes the files of the folder that killed saves of the drawing `name` left: regular files
// of this user, older than this process, that no running save holds locked, named
// "<name>.saving-XXXXXX" (shortened as temporaryPrefix says for a long name; or, by earlier
// versions, "<name>.XXXXXX" and holding part of a drawing).
void removeLeftovers(const std::string& folder, const std::string& name)
{
    const std::string prefix = temporaryPrefix(name, FileNameLimit(folder)), former = name + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (struct dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        const bool ours = namedAfter(entry, prefix);
        if (!ours && !namedAfter(entry, former)) continue;
        int fd = ::openat(dfd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && olderThanThisProcess(st) &&
            (ours || partialDrawing(fd, st)) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, entry.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

std::string FileNameWithin(const std::string& name, const std::string& suffix, size_t limit)
{
    if (name.size() + suffix.size() <= limit) return name + suffix;
    uint32_t hash = 2166136261u; // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    char tag[10];
    std::snprintf(tag, sizeof tag, "~%08x", static_cast<unsigned>(hash));
    const size_t room = limit > std::strlen(tag) + suffix.size() ? limit - std::strlen(tag) - suffix.size() : 0;
    size_t cut = std::min(room, name.size());
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + tag + suffix;
}

size_t FileNameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

DrawingSaveCalls& SaveCalls()
{
    static DrawingSaveCalls calls{::write, ::fsync};
    return calls;
}

const char* SavingInfix()
{
    return kInfix;
}

DrawingFileWriter::~DrawingFileWriter()
{
    abandon();
}

Acad::ErrorStatus DrawingFileWriter::open(const std::string& posixPath, std::string& error)
{
    abandon();
    if (!followLinks(posixPath, m_target, error)) return Acad::eFileAccessErr;
    struct stat was {};
    const bool exists = ::stat(m_target.c_str(), &was) == 0;
    if (exists) {
        if (S_ISDIR(was.st_mode)) {
            error = std::strerror(EISDIR);
            return Acad::eFileAccessErr;
        }
        if ((was.st_mode & 0222) == 0) {
            error = "the file is read-only";
            return Acad::eFileAccessErr;
        }
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
            error = std::strerror(errno);
            return Acad::eFileAccessErr;
        }
    }
    const std::string folder = folderOf(m_target);
    removeLeftovers(folder, nameOf(m_target));

    std::string tmpl = folder + "/" + temporaryPrefix(nameOf(m_target), FileNameLimit(folder)) + std::string(kRandom, 'X');
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back('\0');
    m_fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        error = "cannot write in " + folder + ": " + std::strerror(errno);
        return Acad::eFileAccessErr;
    }
    m_temporary = tmp.data();
    ::flock(m_fd, LOCK_EX); // a new file: nobody else holds it; a later save's clean-up leaves it
    // The drawing's owner and group where this user may give them (chown first: it clears
    // the set-id bits that the mode then puts back), then its mode.
    if (exists && (was.st_uid != ::geteuid() || was.st_gid != ::getegid()))
        if (::fchown(m_fd, was.st_uid, was.st_gid) != 0) (void)::fchown(m_fd, static_cast<uid_t>(-1), was.st_gid);
    ::fchmod(m_fd, exists ? (was.st_mode & 07777) : (0666 & ~currentUmask()));
    m_why = 0;
    m_stopped = false;
    return Acad::eOk;
}

bool DrawingFileWriter::write(std::string_view bytes)
{
    if (m_fd < 0 || m_why || m_stopped) return false;
    DrawingSaveCalls& calls = SaveCalls();
    // A megabyte at a time, so that a caller's request to stop (DrawingStop.h) is not left
    // waiting for a long piece.
    constexpr size_t kPiece = size_t(1) << 20;
    size_t done = 0;
    while (done < bytes.size()) {
        if (vt::arx::DrawingStopRequested()) {
            m_stopped = true;
            return false;
        }
        ssize_t n = calls.write(m_fd, bytes.data() + done, std::min(kPiece, bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_why = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool DrawingFileWriter::restart()
{
    if (m_fd < 0 || m_why || m_stopped) return false;
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        m_why = errno;
        return false;
    }
    return true;
}

Acad::ErrorStatus DrawingFileWriter::commit(std::string& error)
{
    if (m_fd < 0) {
        error = std::strerror(EBADF);
        return Acad::eFileAccessErr;
    }
    if (!m_why && !m_stopped && SaveCalls().fsync(m_fd) != 0) m_why = errno;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && !m_why && !m_stopped) m_why = errno;
    if (!m_why && !m_stopped && std::rename(m_temporary.c_str(), m_target.c_str()) != 0) m_why = errno;
    if (m_why || m_stopped) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        error = m_stopped ? "stopped" : std::strerror(m_why);
        return m_stopped ? Acad::eUserBreak : Acad::eFileAccessErr;
    }
    m_temporary.clear();
    return Acad::eOk;
}

void DrawingFileWriter::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

Acad::ErrorStatus WriteDrawingFile(const std::string& posixPath, const std::string& bytes, std::string& error)
{
    DrawingFileWriter file;
    if (const Acad::ErrorStatus es = file.open(posixPath, error); es != Acad::eOk) return es;
    file.write(bytes);
    return file.commit(error);
}

} // namespace vt::arx
