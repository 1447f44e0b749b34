// mutex.cpp: recursive mutex objects behind handles; named ones are shared by name within
// the process and guarded across processes by a flock on "<runtime folder>/vt-mutex-<name>".
#include "platform/win32/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/win32/error.h"

namespace vt::win32 {
namespace {

// Ownership by a thread lives in m_owner and m_count, guarded by m_mu, which Wait and Release hold
// only while they work. The file lock is separate: it marks that the name exists and does not
// follow who owns the mutex.
class MutexObject : public KernelObject {
public:
    // Closing the descriptor drops the flock, so the name becomes free for other processes when
    // the last reference to the object goes.
    ~MutexObject() override
    {
        if (m_lockFd >= 0)
            ::close(m_lockFd);
    }
    bool Wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> lock(m_mu);
        const auto self = std::this_thread::get_id();
        // The owning thread passes at once, which makes the mutex recursive; other threads wait
        // until the count is back to 0.
        auto free = [&] { return m_count == 0 || m_owner == self; };
        if (ms == INFINITE)
            m_cv.wait(lock, free);
        else if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), free))
            return false;
        m_owner = self;
        ++m_count;
        return true;
    }
    bool Release()
    {
        std::lock_guard<std::mutex> lock(m_mu);
        // The count is tested first because m_owner keeps its last value after the final release.
        if (m_count == 0 || m_owner != std::this_thread::get_id())
            return false;
        // Two waits need two releases; only the one that brings the count to 0 wakes a waiter.
        if (--m_count == 0)
            m_cv.notify_one();
        return true;
    }
    // Open descriptor that holds the flock, owned by this object; -1 when there is none, as for
    // unnamed mutexes.
    int m_lockFd = -1;

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::thread::id m_owner;
    unsigned m_count = 0;
};

std::mutex g_namesLock;
// Weak references, so the table does not keep a mutex alive once its handles are gone. The map is
// never deleted, so it stays usable while static objects are destroyed at exit. Callers hold
// g_namesLock.
std::map<std::string, std::weak_ptr<MutexObject>>& Names()
{
    static auto* names = new std::map<std::string, std::weak_ptr<MutexObject>>;
    return *names;
}

// A file name made of the mutex name: letters and digits kept, anything else as "_xx".
std::string LockFileName(const std::string& name)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "vt-mutex-";
    // Unsigned, so that the shift and the mask below index 0 to 15 even for bytes above 127.
    // "App\1" gives "vt-mutex-App_5c1"; an underscore is itself written "_5f", which keeps escapes
    // unambiguous.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string UserRuntimeFolder()
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return dir;
    std::string dir = "/tmp/vellumtide-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return "";
    struct stat st {};
    // Never use a folder that someone else made in the shared /tmp.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
        return "";
    return dir;
}

std::string PrivateRuntimeFolder(const char* name)
{
    const std::string runtime = UserRuntimeFolder();
    if (runtime.empty())
        return "";
    const std::string folder = runtime + "/" + name;
    // A folder that already exists is accepted here and judged by the checks that follow.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "";
    struct stat st {};
    // Only a real folder of ours that no one else can enter.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0777) != 0700)
        return "";
    return folder;
}

} // namespace vt::win32

using vt::win32::MutexObject;

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    std::shared_ptr<MutexObject> obj;
    bool existed = false;
    if (name && *name) {
        // Held over the lookup and the file lock, so two threads that create the same new name end
        // up with one object.
        std::lock_guard<std::mutex> lock(vt::win32::g_namesLock);
        auto& slot = vt::win32::Names()[name];
        // Empty both for a new name and for one whose mutex has been destroyed; either way a fresh
        // object is made.
        obj = slot.lock();
        existed = obj != nullptr;
        if (!obj) {
            obj = std::make_shared<MutexObject>();
            slot = obj;
            const std::string folder = vt::win32::UserRuntimeFolder();
            if (!folder.empty()) {
                const std::string path = folder + "/" + vt::win32::LockFileName(name);
                // O_CLOEXEC keeps a program started from here from inheriting the descriptor and
                // holding the lock on after this process ends.
                int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
                // LOCK_NB fails at once instead of waiting for the process that holds the lock.
                if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    obj->m_lockFd = fd;
                } else {
                    if (fd >= 0)
                        ::close(fd);
                    existed = true; // another process holds it
                }
            }
        }
    } else {
        obj = std::make_shared<MutexObject>();
    }
    if (initialOwner && !existed)
        obj->Wait(INFINITE);
    HANDLE h = vt::win32::NewHandle(obj);
    // Set as the last step, so that nothing called earlier can overwrite the answer the caller
    // reads.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    // The cast gives null for a handle to another kind of object, which is reported like an
    // unknown handle.
    auto obj = std::dynamic_pointer_cast<MutexObject>(vt::win32::ObjectOf(mutex));
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!obj->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
