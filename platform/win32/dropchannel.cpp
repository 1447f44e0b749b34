// dropchannel.cpp: the per-user drop channel: the private folder, the listener thread with
// its peer and size checks, the hand-off to the listening thread's message loop, and the
// sender.
//
// One request per connection: a 32-byte header ("VTDROP01", x, y, key state, allowed
// effects, clipboard format, length; little-endian 32-bit numbers) and the text; the answer is
// the effect as one 32-bit number. A refused request is answered DROPEFFECT_NONE (or closed).
#include "platform/win32/dropchannel.h"

#include "platform/win32/backend.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dialog.h"
#include "platform/win32/message.h"
#include "platform/win32/mutex.h"
#include "platform/win32/sync.h"
#include "platform/win32/ui_backend.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vt::win32 {

namespace {

// Lets processes of one user pass dragged text to each other through Unix sockets named by process
// id. On the receiving side a listener thread accepts a connection, Serve checks and reads the
// request, and HandOff parks it in the pending map and posts its id to the thread that started the
// channel. RunChannelDrop then delivers it and wakes the listener, which sends the effect back.
// SendChannelDrop is the sending side, and FindForeignDrop picks its receiver. Channel::m guards
// the pending drops and their results, while g_startLock serialises starting and stopping.
constexpr char kMagic[8] = {'V', 'T', 'D', 'R', 'O', 'P', '0', '1'};
constexpr size_t kHeaderBytes = 32;

void Put32(unsigned char* p, uint32_t v)
{
    // Shifting makes the byte order independent of the machine: 0x01020304 is stored as 04 03 02
    // 01.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t Get32(const unsigned char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads or writes `size` bytes before `deadline` (steady milliseconds); false on an error, the
// end of the stream or the time running out.
bool Transfer(int fd, void* buffer, size_t size, int64_t deadline, bool write)
{
    auto* p = static_cast<char*>(buffer);
    // A size of zero succeeds without touching the socket, which is how an empty text passes.
    while (size > 0) {
        // Computed anew each round, so the deadline bounds the whole transfer and a peer that
        // trickles single bytes cannot extend it.
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd pf{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&pf, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would end the process by default.
        const ssize_t n = write ? ::send(fd, p, size, MSG_NOSIGNAL) : ::recv(fd, p, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The user id of the process at the other end of a connected socket, or -1.
long PeerUser(int fd)
{
    // The kernel supplies these credentials for the connected socket, so they do not depend on
    // what the peer writes.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    return static_cast<long>(cred.uid);
}

std::string SocketPath(int pid)
{
    const std::string folder = DropChannelFolder();
    return folder.empty() ? std::string() : folder + "/" + std::to_string(pid);
}

bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The terminating zero must fit as well: with the 108 bytes Linux gives sun_path, the longest
    // path is 107 characters.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// ---- the listener ------------------------------------------------------------------------------

// A drop waiting for the listening thread's loop.
struct Pending {
    DragData data;
    POINT pt{};
    DWORD keyState = 0;
    DROPEFFECT allowed = 0;
    // Guarded by Channel::m, like effect, which holds the target's answer once done is true.
    bool done = false;
    DROPEFFECT effect = DROPEFFECT_NONE;
};

struct Channel {
    std::mutex m;
    std::condition_variable cv;
    // Shared ownership keeps a drop's data alive while RunChannelDrop delivers it, even if the
    // listener has given up and erased the entry.
    std::map<LPARAM, std::shared_ptr<Pending>> pending;
    LPARAM nextId = 1;
    std::thread thread;
    int listenFd = -1;
    // A pipe that ends the listener's endless poll: the thread watches wake[0], CloseChannel
    // writes to wake[1].
    int wake[2] = {-1, -1};
    int pid = 0;          // the process that started it (a forked child starts its own)
    DWORD threadId = 0;   // the thread drops are delivered on
    std::string path;
    std::string lastRefusal;
    // Atomic because the test functions set it without taking m while the listener may be reading
    // it.
    std::atomic<long> peerUser{-1}; // -1: this process's effective user
};

Channel& TheChannel()
{
    // Not deleted, so the channel still exists when g_stopAtExit stops it during static
    // destruction.
    static auto* channel = new Channel();
    return *channel;
}

std::mutex g_startLock;

void Refuse(Channel& c, const char* why)
{
    std::lock_guard<std::mutex> lock(c.m);
    c.lastRefusal = why;
}

DROPEFFECT HandOff(Channel& c, int fd, const std::shared_ptr<Pending>& p, int64_t deadline)
{
    LPARAM id;
    {
        // The entry goes in before the message is posted, because the other thread may look for
        // the id immediately.
        std::lock_guard<std::mutex> lock(c.m);
        id = c.nextId++;
        c.pending[id] = p;
    }
    if (!PostThreadMessage(c.threadId, detail::ChannelDropMessage(), 0, id)) {
        std::lock_guard<std::mutex> lock(c.m);
        c.pending.erase(id);
        c.lastRefusal = "target";
        return DROPEFFECT_NONE;
    }
    // Wait for the thread's loop, and stop waiting when the sender gave up and went: its drop
    // is then not run at all.
    std::unique_lock<std::mutex> lock(c.m);
    // Wakes at least every 20 ms to look at the sender's socket; a finished drop ends the wait
    // sooner through the condition variable.
    while (!p->done && NowMs() < deadline) {
        if (c.cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return p->done; }))
            break;
        pollfd pf{fd, POLLRDHUP, 0};
        if (::poll(&pf, 1, 0) > 0 && (pf.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            break;
    }
    // Once erased, a message still in the queue finds no entry and does nothing. A delivery that
    // has already begun runs to its end, but its effect is no longer reported.
    c.pending.erase(id);
    return p->done ? p->effect : DROPEFFECT_NONE;
}

void Serve(Channel& c, int fd)
{
    const long expected = c.peerUser.load() >= 0 ? c.peerUser.load() : static_cast<long>(::geteuid());
    if (PeerUser(fd) != expected) {
        Refuse(c, "peer");
        return; // closed unanswered
    }
    // One deadline covers reading the request, waiting for the target and sending the answer.
    const int64_t deadline = NowMs() + kDropChannelTimeoutMs;
    unsigned char header[kHeaderBytes];
    if (!Transfer(fd, header, sizeof header, deadline, false) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return;
    // The step through int32_t restores negative coordinates, as on a monitor left of the main
    // one: 0xFFFFFFF6 becomes -10.
    const POINT pt{static_cast<LONG>(static_cast<int32_t>(Get32(header + 8))),
                   static_cast<LONG>(static_cast<int32_t>(Get32(header + 12)))};
    const DWORD keyState = Get32(header + 16);
    const DROPEFFECT allowed = Get32(header + 20);
    const uint32_t format = Get32(header + 24);
    const uint32_t length = Get32(header + 28);
    unsigned char answer[4];
    Put32(answer, DROPEFFECT_NONE);
    if (format != CF_TEXT || length > kDropChannelMaxBytes) {
        Refuse(c, format != CF_TEXT ? "format" : "size");
        Transfer(fd, answer, sizeof answer, deadline, true);
        return;
    }
    // The extra zeroed byte terminates the text, which arrives without a terminator; a length of 0
    // still gives a valid one-byte block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(length) + 1);
    if (!block)
        return;
    auto* text = static_cast<char*>(GlobalLock(block));
    const bool read = text && Transfer(fd, text, length, deadline, false);
    GlobalUnlock(block);
    if (!read) {
        GlobalFree(block);
        return;
    }
    auto p = std::make_shared<Pending>();
    // From here the DragData owns the block and frees it, so the remaining paths must not.
    p->data.CacheGlobalData(CF_TEXT, block);
    p->pt = pt;
    p->keyState = keyState;
    p->allowed = allowed;
    Put32(answer, HandOff(c, fd, p, deadline));
    Transfer(fd, answer, sizeof answer, deadline, true);
}

void Listen(Channel* c, int listenFd, int wakeFd)
{
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the listening socket, so a stop wins over a connection that is waiting
        // too.
        if (fds[1].revents)
            return;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Requests are served one after another on this thread; further senders wait in the
        // socket's backlog meanwhile.
        Serve(*c, fd);
        ::close(fd);
    }
}

void CloseChannel(Channel& c, bool join)
{
    if (c.wake[1] >= 0 && ::write(c.wake[1], "x", 1) < 0) {
        // The thread is gone already; nothing to wake.
    }
    // When joining, the thread must end before its descriptors are closed, or it could poll
    // numbers that have been reused. The join also waits for a request still being served.
    if (join && c.thread.joinable())
        c.thread.join();
    else if (c.thread.joinable())
        c.thread.detach();
    for (int* fd : {&c.listenFd, &c.wake[0], &c.wake[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    // A forked child holds a copy of the path, but the socket file belongs to its parent; the pid
    // check keeps the child from removing it.
    if (!c.path.empty() && c.pid == ::getpid())
        ::unlink(c.path.c_str());
    c.path.clear();
    c.pid = 0;
}

// Removes the socket file and ends the thread on a normal exit. The object is declared after
// g_startLock, so it is destroyed before the lock that StopDropChannel takes.
struct StopAtExit {
    ~StopAtExit() { StopDropChannel(); }
} g_stopAtExit;

ForeignDropFinder& Finder()
{
    static auto* finder = new ForeignDropFinder();
    return *finder;
}
std::mutex g_finderLock;

} // namespace

std::string DropChannelFolder()
{
    return PrivateRuntimeFolder("vellumtide-drop");
}

bool StartDropChannel()
{
    std::lock_guard<std::mutex> start(g_startLock);
    Channel& c = TheChannel();
    // Comparing with the current pid, not just with 0, tells a running channel from one copied by
    // a fork.
    if (c.pid == ::getpid())
        return true;
    if (c.pid != 0)
        CloseChannel(c, false); // inherited through a fork: the thread is not in this process
    const std::string path = SocketPath(::getpid());
    sockaddr_un addr;
    if (!FillAddress(path, addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str()); // left by an earlier process of the same id
    // The mode is set before listen, so no connection can be made while the file still has its
    // default permissions. The pipe comes last, so a failure leaves no pipe ends to close.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 8) != 0 || ::pipe2(c.wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    c.listenFd = fd;
    c.path = path;
    c.pid = ::getpid();
    // The calling thread becomes the one that delivers drops, so it has to run a message loop. The
    // field is set before the listener starts, which reads it without a lock.
    c.threadId = GetCurrentThreadId();
    c.thread = std::thread(Listen, &c, fd, c.wake[0]);
    return true;
}

void StopDropChannel()
{
    std::lock_guard<std::mutex> start(g_startLock);
    Channel& c = TheChannel();
    if (c.pid != 0)
        CloseChannel(c, c.pid == ::getpid());
}

void SetForeignDropFinder(ForeignDropFinder finder)
{
    std::lock_guard<std::mutex> lock(g_finderLock);
    Finder() = std::move(finder);
}

bool FindForeignDrop(const std::string& text, POINT pt, ForeignDrop& target)
{
    ForeignDropFinder finder;
    {
        std::lock_guard<std::mutex> lock(g_finderLock);
        finder = Finder();
    }
    if (finder)
        return finder(text, pt, target);
    int pid = 0;
    if (!detail::Backend().headless()) {
        // The pid goes into a local first, so target stays unchanged when no foreign window is
        // found.
        if (!detail::Backend().foreignWindowAt(pt, pid))
            return false;
        target.pid = pid;
        target.pt = pt; // one screen for every process
        return true;
    }
    DropTargetRequest request;
    request.text = text;
    request.pt = pt;
    // Without a real screen the UI backend names the receiver, and it may fill in the point as
    // well.
    return CurrentUiBackend().dropTarget(request, target.pid, target.pt);
}

bool DraggedText(const DragData& data, std::string& text)
{
    HGLOBAL block = data.GetGlobalData(CF_TEXT);
    if (!block)
        return false;
    const char* p = static_cast<const char*>(GlobalLock(block));
    if (p) {
        // The block size bounds the scan, so a block without a terminator is read to its end; a
        // block holding "ab", a zero and "cd" gives "ab".
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return p != nullptr;
}

int FindDropChannelProcess(const std::string& name)
{
    const std::string folder = DropChannelFolder();
    if (folder.empty() || name.empty())
        return 0;
    // A name of digits alone is taken as a process id, anything else as a command name.
    const bool number = name.find_first_not_of("0123456789") == std::string::npos;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int found = 0;
    while (dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        // Nine digits at most keep stoi within int: 999999999 is below 2147483647. The test also
        // drops "." and "..".
        if (entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos || entry.size() > 9)
            continue;
        const int pid = std::stoi(entry);
        // Signal 0 sends nothing and just asks whether the process can be signalled.
        if (pid <= 0 || ::kill(pid, 0) != 0)
            continue; // left by a process that is gone
        if (number) {
            if (entry == name)
                found = pid;
        } else {
            std::ifstream comm("/proc/" + entry + "/comm");
            std::string command;
            std::getline(comm, command);
            // A longer name is cut the same way, so two programs that share their first 15
            // characters match alike, and the first one in directory order is taken.
            if (command == name.substr(0, 15)) // the kernel keeps 15 characters
                found = pid;
        }
        if (found)
            break;
    }
    ::closedir(dir);
    return found;
}

DROPEFFECT SendChannelDrop(int pid, const DragData& data, DROPEFFECT allowed, POINT pt, DWORD keyState, int timeoutMs)
{
    std::string text;
    if (!DraggedText(data, text))
        return DROPEFFECT_NONE;
    sockaddr_un addr;
    if (pid <= 0 || !FillAddress(SocketPath(pid), addr))
        return DROPEFFECT_NONE;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return DROPEFFECT_NONE;
    // Header, text and answer share this one deadline.
    const int64_t deadline = NowMs() + timeoutMs;
    DROPEFFECT effect = DROPEFFECT_NONE;
    // The receiver must be of this user too.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        PeerUser(fd) == static_cast<long>(::geteuid())) {
        unsigned char header[kHeaderBytes];
        std::memcpy(header, kMagic, sizeof kMagic);
        Put32(header + 8, static_cast<uint32_t>(pt.x));
        Put32(header + 12, static_cast<uint32_t>(pt.y));
        Put32(header + 16, keyState);
        Put32(header + 20, allowed);
        Put32(header + 24, CF_TEXT);
        Put32(header + 28, static_cast<uint32_t>(text.size()));
        unsigned char answer[4];
        // A receiver that refuses may answer before it has read the text.
        const bool sent = Transfer(fd, header, sizeof header, deadline, true) &&
                          Transfer(fd, text.data(), text.size(), deadline, true);
        // The answer is read even after a failed send, but it counts only when the whole request
        // went out. The mask keeps the receiver from reporting an effect the source did not allow.
        if (Transfer(fd, answer, sizeof answer, deadline, false) && sent)
            effect = Get32(answer) & allowed;
    }
    ::close(fd);
    return effect;
}

namespace test {

std::string LastDropChannelRefusal()
{
    Channel& c = TheChannel();
    std::lock_guard<std::mutex> lock(c.m);
    return c.lastRefusal;
}

// Changes the user id that Serve expects of a sender; the check SendChannelDrop makes on its
// receiver still uses the effective user.
void SetDropChannelPeerUser(unsigned uid) { TheChannel().peerUser = static_cast<long>(uid); }
void ResetDropChannelPeerUser() { TheChannel().peerUser = -1; }

} // namespace test

namespace detail {

UINT ChannelDropMessage()
{
    // A function-local static is initialised once even when the listener and the message loop
    // arrive together, so both use the same number.
    static const UINT message = RegisterWindowMessage("VellumtideChannelDrop");
    return message;
}

void RunChannelDrop(LPARAM id)
{
    Channel& c = TheChannel();
    std::shared_ptr<Pending> p;
    {
        // The lock is released before DeliverDrop: a sink may take long, and the listener needs
        // the mutex to time out and erase the entry.
        std::lock_guard<std::mutex> lock(c.m);
        auto it = c.pending.find(id);
        if (it == c.pending.end())
            return; // the sender's time ran out
        p = it->second;
    }
    const DROPEFFECT effect = DeliverDrop(p->data, p->allowed, p->pt, p->keyState);
    std::lock_guard<std::mutex> lock(c.m);
    if (effect == DROPEFFECT_NONE)
        c.lastRefusal = "target";
    // The effect and done change under one lock, so a waiter that sees done also sees the effect
    // that belongs to it.
    p->effect = effect;
    p->done = true;
    c.cv.notify_all();
}

} // namespace detail

} // namespace vt::win32
