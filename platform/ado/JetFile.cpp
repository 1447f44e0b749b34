// JetFile.cpp: opening a Jet file by reading its tables in a child process (see JetFile.h).
//
// The child is the reading program when there is one (posix_spawn: no copy of this process),
// else a fork; either runs JetReadTablesWithMdb on the file and writes the table stream into
// a pipe. Its signals are set back to their defaults and its error output goes nowhere, so a
// fault in libmdb ends the child quietly (and no handler of the program, a sanitizer's or a
// test runner's, runs in it). The program reads the pipe
// with a deadline and a size cap, waits for the child, and takes the tables only when the
// child exited cleanly and the stream reads whole.
#include "platform/ado/JetFile.h"

#include "platform/ado/JetMdbReader.h"
#include "platform/ado/JetTableWire.h"
#include "platform/win32/path_map.h"

#include <algorithm>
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
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace vt::ado {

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

[[noreturn]] void RunChild(const std::string& posix, int out, const JetReadLimits& limits, const JetTableRequest* request)
{
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE}) {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        ::sigaction(sig, &plain, nullptr);
    }
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    // A backstop beside the parent's deadline: the processor time the child may use.
    const rlim_t seconds = static_cast<rlim_t>(limits.timeoutMs / 1000 + 2);
    struct rlimit cpu {seconds, seconds};
    ::setrlimit(RLIMIT_CPU, &cpu);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::dup2(null, STDOUT_FILENO);
    }
    int code = 0;
    if (limits.childForTests)
        limits.childForTests(out);
    else
        code = JetReadTablesWithMdb(posix, request, out);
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

// Reads the child's stream (the catalogue, or the table `request` names); false when the child
// failed, ran out of time or sent more than `maxBytes`.
bool ReadFromChild(const std::string& posix, const JetReadLimits& limits, const JetTableRequest* request, size_t maxBytes,
                   std::string& stream)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeoutMs);
    pid_t pid = -1;
    const std::string reader = limits.childForTests ? std::string() : ReaderProgram();
    if (!reader.empty()) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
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
        const std::string seconds = std::to_string(limits.timeoutMs / 1000 + 2);
        std::vector<std::string> args = {reader, posix, seconds};
        if (request) {
            args.push_back(request->table);
            args.push_back(request->allColumns ? "all" : "some");
            if (!request->allColumns)
                args.insert(args.end(), request->columns.begin(), request->columns.end());
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        char* envp[] = {nullptr};
        if (::posix_spawn(&pid, reader.c_str(), &actions, &attr, argv.data(), envp) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    } else {
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            RunChild(posix, fds[1], limits, request);
        }
    }
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    ::close(fds[1]);
    auto left = [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        return static_cast<int>(std::max<long long>(ms, 0));
    };
    bool ok = true;
    char buf[64 * 1024];
    for (;;) {
        struct pollfd p {fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, left());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ok = false; // out of time
            break;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (stream.size() + static_cast<size_t>(n) > maxBytes) {
            ok = false; // too much
            break;
        }
        stream.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // The child has closed its end (or is given up on): it must be gone by the deadline.
    int status = 0;
    bool reaped = false;
    while (ok && !reaped) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            reaped = true;
        } else if (r < 0 && errno == ECHILD) {
            return true; // children are reaped by the system here: the stream alone tells
        } else if (r < 0 && errno != EINTR) {
            ok = false;
        } else if (left() == 0) {
            ok = false;
        } else {
            ::usleep(200);
        }
    }
    if (!reaped) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

JetFile::JetFile() : p(std::make_unique<Impl>()) {}

JetFile::~JetFile() = default;

int JetFile::TableReads() const
{
    return p->reads;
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
    const size_t fileBytes = static_cast<size_t>(st.st_size);
    const size_t streamLimit =
        std::min(limits.maxBytes, fileBytes > (SIZE_MAX - kStreamSlack) / kStreamPerFileByte ? SIZE_MAX
                                                                                              : kStreamPerFileByte * fileBytes + kStreamSlack);
    std::string stream, why;
    std::vector<std::shared_ptr<JetTableData>> tables;
    if (!ReadFromChild(posix, limits, nullptr, streamLimit, stream) || !JetWireRead(stream, tables, why)) {
        description = Damaged(posix);
        return nullptr;
    }
    stream = std::string();
    std::unique_ptr<JetFile> file(new JetFile());
    file->p->posix = posix;
    file->p->limits = limits;
    file->p->streamLimit = streamLimit;
    file->p->budget = std::make_shared<JetMemoryBudget>(streamLimit, Damaged(posix));
    // What the catalogue keeps: each table's entry, its map node, its name twice (the key
    // folded) and its columns.
    const size_t kMapNode = 64;
    size_t catalogue = sizeof(Impl);
    for (std::shared_ptr<JetTableData>& t : tables) {
        Impl::Entry entry{t->name, std::move(t->columns), nullptr};
        catalogue += kMapNode + sizeof(std::string) + sizeof(entry) + 2 * entry.name.capacity() +
                     entry.columns.capacity() * sizeof(JetColumnInfo);
        for (const JetColumnInfo& c : entry.columns)
            catalogue += c.name.capacity();
        file->p->tables.emplace(FoldName(entry.name), std::move(entry)); // a name given twice: the first table holds
    }
    tables.clear();
    if (!file->p->catalogue.Add(file->p->budget, catalogue)) {
        description = Damaged(posix);
        return nullptr;
    }
    return file;
}

std::shared_ptr<const JetTableData> JetFile::Table(const std::string& name, JetFailure& failure)
{
    return TableWithColumns(name, JetColumnsWanted(), failure);
}

std::shared_ptr<const JetTableData> JetFile::TableWithColumns(const std::string& name, const JetColumnsWanted& wanted,
                                                              JetFailure& failure)
{
    std::lock_guard<std::mutex> hold(p->lock);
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
    std::string stream, why;
    std::vector<std::shared_ptr<JetTableData>> tables;
    std::shared_ptr<JetTableData> read;
    if (ReadFromChild(p->posix, p->limits, &request, p->streamLimit, stream) && JetWireRead(stream, tables, why))
        for (std::shared_ptr<JetTableData>& t : tables)
            if (!read && FoldName(t->name) == it->first)
                read = std::move(t);
    stream = std::string();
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
