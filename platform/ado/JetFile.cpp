// JetFile.cpp: opening a Jet file by reading its tables in a child process (see JetFile.h).
//
// The child is the reading program when there is one (posix_spawn: no copy of this process),
// else a fork; either runs JetServeWithMdb on the file over a socket pair: it sends the
// catalogue, then stays up for the file and answers each table asked for, so that opening a
// file and reading the table a query names start one process. Its signals are set back to
// their defaults and its error output goes nowhere, so a fault in libmdb ends the child quietly
// (and no handler of the program, a sanitizer's or a test runner's, runs in it). The program
// reads each answer with a deadline and a size cap and takes it only when it is closed (its
// empty chunk) and its stream reads whole. A child that fails an answer is ended at once; the
// next table asked for starts another. Closing the file closes the socket: the child ends.
#include "platform/ado/JetFile.h"

#include "platform/ado/JetMdbReader.h"
#include "platform/ado/JetTableWire.h"
#include "platform/win32/path_map.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace vt::ado {

namespace {

// A running reading child and the program's end of its socket.
struct ReaderChild {
    pid_t pid = -1;
    int fd = -1;
    bool Running() const { return pid > 0; }
};

} // namespace

struct JetFile::Impl {
    struct Entry {
        std::string name;
        std::vector<JetColumnInfo> columns;      // all of them, from the catalogue
        std::shared_ptr<const JetTableData> kept; // read for a query: null until one asks
    };
    std::string posix;
    JetReadLimits limits;
    size_t streamLimit = 0;
    std::mutex lock;
    std::map<std::string, Entry> tables; // by folded name
    int reads = 0;
    // What the file may keep (the catalogue, the tables read, their indexes and the results
    // of queries over them): as much as a child may send.
    std::shared_ptr<JetMemoryBudget> budget;
    JetMemoryCharge catalogue;
    ReaderChild reader; // up from the open until the file closes or the child fails
    // The file's identity when its catalogue was read: a file found with another one at a
    // request was replaced (or rewritten) since, and is read again from its start.
    struct stat identity {};

    // Starts a child on the file (whose identity is `st`) and takes its catalogue, in place
    // of what was kept; false (the child stopped, nothing kept changed) when it cannot be read.
    bool LoadCatalogue(const struct stat& st);
    // True when the file on disk is no longer the one whose catalogue is kept. A file that
    // cannot be found is not taken as replaced: the child keeps the file it opened.
    bool Replaced() const;
};

namespace {

std::string FoldName(const std::string& s)
{
    std::string f = s;
    for (char& c : f)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return f;
}

// The stream a child may send: in proportion to the file (a yes/no cell, one bit of the file,
// is half a byte of the stream), and never above the limits' cap.
const size_t kStreamPerFileByte = 8;
const size_t kStreamSlack = size_t{1} << 20;

std::string Damaged(const std::string& posix)
{
    return "The keynote file \"" + posix + "\" is damaged or is not a keynote file.";
}

bool LooksLikeJet(const std::string& posixPath)
{
    std::ifstream f(posixPath, std::ios::binary);
    char head[20] = {};
    f.read(head, sizeof head);
    return f.gcount() == sizeof head && head[0] == 0 && std::memcmp(head + 4, "Standard Jet DB", 15) == 0;
}

const int CannotStart = 6; // the child's exit code when it cannot set itself up

[[noreturn]] void RunChild(const std::string& posix, int io, const JetReadLimits& limits)
{
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE}) {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        ::sigaction(sig, &plain, nullptr);
    }
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::dup2(null, STDOUT_FILENO);
    }
    // The child keeps its socket and nothing else of this process: a copy of another file's
    // socket would keep that file's child from seeing its file close.
    const int kIo = 3;
    if (io != kIo && ::dup2(io, kIo) < 0)
        ::_exit(CannotStart);
    io = kIo;
    if (::close_range(kIo + 1, ~0U, 0) != 0)
        for (int fd = kIo + 1; fd < 1024; ++fd)
            ::close(fd);
    const unsigned seconds = static_cast<unsigned>(limits.timeoutMs / 1000 + 2);
    int code = 0;
    if (limits.childForTests) {
        // A backstop beside the program's deadline: the processor time the child may use.
        struct rlimit cpu {seconds, seconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        limits.childForTests(io);
    } else {
        code = JetServeWithMdb(posix, seconds, io, io);
    }
    ::_exit(code);
}

// The reading program: $VELLUMTIDE_JET_READER, else vellumtide-jet-reader beside the running
// program; "" when there is none (the child is then a fork of this process).
std::string ReaderProgram()
{
    if (const char* set = std::getenv("VELLUMTIDE_JET_READER"))
        return ::access(set, X_OK) == 0 ? set : "";
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.find_last_of('/') + 1) + "vellumtide-jet-reader";
    return ::access(path.c_str(), X_OK) == 0 ? path : "";
}

std::atomic<int> g_readerStarts{0};

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, INT32_MAX));
}

// Starts the child serving `posix`; false when it cannot be started.
bool StartReader(const std::string& posix, const JetReadLimits& limits, ReaderChild& reader)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    pid_t pid = -1;
    const std::string program = limits.childForTests ? std::string() : ReaderProgram();
    if (!program.empty()) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> args = {program, posix, std::to_string(limits.timeoutMs / 1000 + 2), "--serve"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        char* envp[] = {nullptr};
        if (::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    } else {
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            RunChild(posix, fds[1], limits);
        }
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return false;
    }
    ++g_readerStarts;
    reader.pid = pid;
    reader.fd = fds[0];
    return true;
}

// Ends the child: closes the socket (an idle child ends on it), waits for it until `deadline`
// and kills it past that. `now`: kill it at once (it failed an answer, or may be in the middle
// of one).
void StopReader(ReaderChild& reader, Clock::time_point deadline, bool now)
{
    if (!reader.Running())
        return;
    ::close(reader.fd);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(reader.pid, &status, WNOHANG);
        if (r == reader.pid || (r < 0 && errno == ECHILD))
            break; // gone (or reaped by the system, where children are)
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || now || MsLeft(deadline) == 0) {
            ::kill(reader.pid, SIGKILL);
            while (::waitpid(reader.pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        ::usleep(200);
    }
    reader = ReaderChild();
}

// Sends a request to the child by `deadline`.
bool SendRequest(ReaderChild& reader, const JetTableRequest& request, Clock::time_point deadline)
{
    const std::string bytes = JetWireRequest(request);
    size_t sent = 0;
    while (sent < bytes.size()) {
        struct pollfd p {reader.fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, MsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::send(reader.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads one answer of the child: its chunks, until the empty one, into `stream`; false when the
// child ends or fails first, sends past `deadline` or more than `maxBytes`, or sends anything
// after the answer's end.
bool ReadAnswer(ReaderChild& reader, Clock::time_point deadline, size_t maxBytes, std::string& stream)
{
    stream.clear();
    std::vector<char> buf(64 * 1024);
    size_t have = 0;      // bytes in buf not yet taken
    size_t chunkLeft = 0; // bytes of the current chunk still to come
    bool inChunk = false;
    for (;;) {
        // Take what is in the buffer: a chunk's bytes, or a chunk's length.
        size_t at = 0;
        bool closed = false;
        while (at < have) {
            if (inChunk) {
                const size_t n = std::min(chunkLeft, have - at);
                stream.append(buf.data() + at, n);
                at += n;
                chunkLeft -= n;
                inChunk = chunkLeft > 0;
                continue;
            }
            if (have - at < 4)
                break;
            const auto* b = reinterpret_cast<const unsigned char*>(buf.data() + at);
            const uint32_t n = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
            at += 4;
            if (n == 0) {
                closed = true;
                break;
            }
            if (n > maxBytes || stream.size() > maxBytes - n)
                return false; // too much
            chunkLeft = n;
            inChunk = true;
        }
        if (closed)
            return at == have; // nothing may follow an answer unasked
        std::memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
        struct pollfd p {reader.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, MsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false; // out of time
        const ssize_t n = ::read(reader.fd, buf.data() + have, buf.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the child ended (or failed) before closing its answer
        have += static_cast<size_t>(n);
    }
}

} // namespace

JetFile::JetFile() : p(std::make_unique<Impl>()) {}

JetFile::~JetFile()
{
    // An idle child ends as soon as its socket closes; one that does not is killed soon after.
    StopReader(p->reader, Clock::now() + std::chrono::milliseconds(std::min(p->limits.timeoutMs, 2000)), false);
}

int JetFile::TableReads() const
{
    return p->reads;
}

int JetFile::ReaderStarts()
{
    return g_readerStarts.load();
}

std::unique_ptr<JetFile> JetFile::Open(const std::string& path, std::string& description, const JetReadLimits& limits)
{
    std::string posix;
    if (!vt::win32::MapWindowsPath(path, posix)) {
        description = "Could not find file '" + path + "'.";
        return nullptr;
    }
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        description = "Could not find file '" + path + "'.";
        return nullptr;
    }
    if (!LooksLikeJet(posix)) {
        description = "Unrecognized database format '" + path + "'.";
        return nullptr;
    }
    std::unique_ptr<JetFile> file(new JetFile());
    file->p->posix = posix;
    file->p->limits = limits;
    if (!file->p->LoadCatalogue(st)) {
        description = Damaged(posix);
        return nullptr;
    }
    return file;
}

bool JetFile::Impl::Replaced() const
{
    struct stat now;
    if (::stat(posix.c_str(), &now) != 0)
        return false;
    return now.st_dev != identity.st_dev || now.st_ino != identity.st_ino || now.st_size != identity.st_size ||
           now.st_mtim.tv_sec != identity.st_mtim.tv_sec || now.st_mtim.tv_nsec != identity.st_mtim.tv_nsec;
}

bool JetFile::Impl::LoadCatalogue(const struct stat& st)
{
    StopReader(reader, Clock::now() + std::chrono::milliseconds(std::min(limits.timeoutMs, 2000)), false);
    if (!LooksLikeJet(posix))
        return false;
    const size_t fileBytes = static_cast<size_t>(st.st_size);
    const size_t limit =
        std::min(limits.maxBytes, fileBytes > (SIZE_MAX - kStreamSlack) / kStreamPerFileByte ? SIZE_MAX
                                                                                             : kStreamPerFileByte * fileBytes + kStreamSlack);
    // The child reads the catalogue and stays up for the tables queries will ask for. The
    // identity is taken before it starts: a file replaced while it starts is found replaced at
    // the next request and read again, never kept as the file read.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
    std::string stream, why;
    std::vector<std::shared_ptr<JetTableData>> read;
    if (!StartReader(posix, limits, reader) || !ReadAnswer(reader, deadline, limit, stream) ||
        !JetWireRead(stream, read, why)) {
        StopReader(reader, deadline, true);
        return false;
    }
    stream = std::string();
    auto fileBudget = std::make_shared<JetMemoryBudget>(limit, Damaged(posix));
    // What the catalogue keeps: each table's entry, its map node, its name twice (the key
    // folded) and its columns.
    const size_t kMapNode = 64;
    size_t bytes = sizeof(Impl);
    std::map<std::string, Entry> entries;
    for (std::shared_ptr<JetTableData>& t : read) {
        Entry entry{t->name, std::move(t->columns), nullptr};
        bytes += kMapNode + sizeof(std::string) + sizeof(entry) + 2 * entry.name.capacity() +
                 entry.columns.capacity() * sizeof(JetColumnInfo);
        for (const JetColumnInfo& c : entry.columns)
            bytes += c.name.capacity();
        entries.emplace(FoldName(entry.name), std::move(entry)); // a name given twice: the first table holds
    }
    read.clear();
    JetMemoryCharge charge;
    if (!charge.Add(fileBudget, bytes)) {
        StopReader(reader, deadline, true);
        return false;
    }
    // The new file's catalogue in place of the old one's; the tables read of the old file go
    // (a result still held keeps its own rows, charged to the old file's budget).
    tables = std::move(entries);
    catalogue = std::move(charge);
    budget = std::move(fileBudget);
    streamLimit = limit;
    identity = st;
    return true;
}

std::shared_ptr<const JetTableData> JetFile::Table(const std::string& name, JetFailure& failure)
{
    return TableWithColumns(name, JetColumnsWanted(), failure);
}

std::shared_ptr<const JetTableData> JetFile::TableWithColumns(const std::string& name, const JetColumnsWanted& wanted,
                                                              JetFailure& failure)
{
    std::lock_guard<std::mutex> hold(p->lock);
    // A file replaced since its catalogue was read (a new file renamed over it) is read again:
    // a new child on the new file, its catalogue, and none of the old file's tables.
    if (p->Replaced()) {
        struct stat st;
        if (::stat(p->posix.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !p->LoadCatalogue(st)) {
            // Nothing of the old file is answered any more: every table is read again (and
            // the file found replaced again) at the next request.
            for (auto& [folded, entry] : p->tables)
                entry.kept = nullptr;
            failure = {JetError::Unreadable, Damaged(p->posix)};
            return nullptr;
        }
    }
    auto it = p->tables.find(FoldName(name));
    if (it == p->tables.end()) {
        failure = {JetError::NoTable, "Cannot find the input table '" + name + "'."};
        return nullptr;
    }
    Impl::Entry& entry = it->second;
    // The columns to hold: those kept already and those asked for, in the table's order.
    auto asked = [&](const std::string& column) {
        if (wanted.all)
            return true;
        for (const std::string& w : wanted.names)
            if (FoldName(w) == FoldName(column))
                return true;
        return false;
    };
    auto kept = [&](const std::string& column) {
        if (!entry.kept)
            return false;
        for (const JetColumnInfo& c : entry.kept->columns)
            if (c.name == column)
                return true;
        return false;
    };
    JetTableRequest request;
    request.table = entry.name;
    bool missing = !entry.kept;
    for (const JetColumnInfo& c : entry.columns) {
        const bool have = kept(c.name);
        if (asked(c.name) || have)
            request.columns.push_back(c.name);
        missing = missing || (asked(c.name) && !have);
    }
    if (!missing)
        return entry.kept;
    request.allColumns = request.columns.size() == entry.columns.size();
    if (request.allColumns)
        request.columns.clear();
    // Asked of the child that read the catalogue, or (when it has gone) of a new one.
    const auto deadline = Clock::now() + std::chrono::milliseconds(p->limits.timeoutMs);
    std::string stream, why;
    std::vector<std::shared_ptr<JetTableData>> tables;
    bool answered = p->reader.Running();
    if (!answered)
        answered = StartReader(p->posix, p->limits, p->reader) && ReadAnswer(p->reader, deadline, p->streamLimit, stream);
    answered = answered && SendRequest(p->reader, request, deadline) &&
               ReadAnswer(p->reader, deadline, p->streamLimit, stream) && JetWireRead(stream, tables, why);
    if (!answered)
        StopReader(p->reader, deadline, true);
    stream = std::string();
    std::shared_ptr<JetTableData> read;
    for (std::shared_ptr<JetTableData>& t : tables)
        if (!read && FoldName(t->name) == it->first)
            read = std::move(t);
    // What the table keeps is charged to the file's budget (given back when the table goes).
    if (read) {
        read->budget = p->budget;
        if (!read->charge.Add(p->budget, read->Bytes()))
            read = nullptr;
    }
    if (!read) {
        failure = {JetError::Unreadable, Damaged(p->posix)};
        return nullptr;
    }
    entry.kept = std::move(read);
    ++p->reads;
    return entry.kept;
}

} // namespace vt::ado
