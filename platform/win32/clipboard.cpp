// clipboard.cpp: one clipboard per process, guarded by a mutex; formats kept in the order set.
// Its text is shared with the user's other programs (clipboard_shared.h): a close after a change
// offers the CF_TEXT text to them, and when another program has taken the clipboard since, the
// next open (or a look while it is closed) finds that program's text in place of everything
// this process held.
//
// Taking in another program's text may wait on that program (up to the shared clipboard's own
// deadline); the mutex is let go meanwhile, so calls that only use what the process holds go
// on. One thread takes in at a time; the calls that look at the shared clipboard wait for it.
#include "platform/win32/clipboard.h"

#include "platform/win32/clipboard_shared.h"
#include "platform/win32/error.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct Clipboard {
    std::mutex mutex;
    std::condition_variable takenIn;             // a take-in ended
    bool takingIn = false;                       // a thread asks the shared clipboard, mutex let go
    unsigned long offers = 0;                    // this process's offers to the other programs
    bool open = false;
    std::thread::id opener;
    HWND openedBy = nullptr;
    HWND owner = nullptr;
    bool changed = false;                        // emptied or set since it was opened
    std::vector<std::pair<UINT, HANDLE>> data;    // in the order set
    std::shared_ptr<vt::win32::detail::SharedClipboard> shared; // kept alive by a take-in using it
    int sharedPid = 0;                           // the process `shared` was made in
    std::map<std::string, UINT> registered;      // upper-cased name -> id
    std::map<UINT, std::string> names;           // id -> name as first registered
};

Clipboard& Board()
{
    static auto* board = new Clipboard();
    return *board;
}

// True when the calling thread has the clipboard open (under the mutex).
bool OpenedHere(const Clipboard& c)
{
    if (c.open && c.opener == std::this_thread::get_id())
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

void FreeAll(Clipboard& c)
{
    for (auto& entry : c.data)
        GlobalFree(entry.second);
    c.data.clear();
}

// Lets go of the shared clipboard of a parent process (after a fork) without closing it: an
// X11 connection is the parent's.
void LetGoOfParents(Clipboard& c)
{
    if (c.shared && c.sharedPid != ::getpid())
        new std::shared_ptr<vt::win32::detail::SharedClipboard>(std::move(c.shared)); // never freed
    c.shared.reset();
}

// The shared clipboard of this process; a forked child leaves its parent's and starts on the
// per-user channel.
std::shared_ptr<vt::win32::detail::SharedClipboard> Shared(Clipboard& c)
{
    if (!c.shared || c.sharedPid != ::getpid()) {
        LetGoOfParents(c);
        c.shared = vt::win32::detail::NewChannelClipboard();
        c.sharedPid = ::getpid();
    }
    return c.shared;
}

// Waits until no thread takes in the shared clipboard.
void WaitForTakeIn(std::unique_lock<std::mutex>& lock, Clipboard& c)
{
    c.takenIn.wait(lock, [&c] { return !c.takingIn; });
}

// Takes in what another program put on the clipboard since this process last looked. Not while
// the clipboard is open: its content holds still until it is closed. The mutex is let go while
// the shared clipboard is asked; what it answers is dropped when this process offered its own
// clipboard, or switched to another shared clipboard, meanwhile.
void TakeInShared(std::unique_lock<std::mutex>& lock, Clipboard& c)
{
    WaitForTakeIn(lock, c);
    if (c.open)
        return;
    std::shared_ptr<vt::win32::detail::SharedClipboard> shared;
    try {
        shared = Shared(c);
    } catch (...) {
        return; // out of memory: what this process holds stays
    }
    const unsigned long offers = c.offers;
    c.takingIn = true;
    lock.unlock();
    vt::win32::detail::SharedText text;
    bool changed = false;
    try {
        changed = shared->changedElsewhere(text);
    } catch (...) {
        changed = false; // out of memory reading it: what this process holds stays
    }
    lock.lock();
    c.takingIn = false;
    c.takenIn.notify_all();
    if (!changed || c.open || c.offers != offers || c.shared != shared)
        return;
    FreeAll(c);
    c.owner = nullptr;
    if (!text.has)
        return;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.text.size() + 1)) {
        if (auto* bytes = static_cast<char*>(GlobalLock(block))) {
            std::memcpy(bytes, text.text.c_str(), text.text.size() + 1);
            GlobalUnlock(block);
            c.data.emplace_back(CF_TEXT, block);
        } else {
            GlobalFree(block);
        }
    }
}

// Offers this process's CF_TEXT (up to its first NUL) to the user's other programs.
void OfferShared(Clipboard& c)
{
    ++c.offers;
    try {
        vt::win32::detail::SharedText text;
        for (auto& entry : c.data) {
            if (entry.first != CF_TEXT)
                continue;
            if (const char* bytes = static_cast<const char*>(GlobalLock(entry.second))) {
                text.has = true;
                text.text.assign(bytes, strnlen(bytes, GlobalSize(entry.second)));
                GlobalUnlock(entry.second);
            }
        }
        Shared(c)->publish(text);
    } catch (...) {
        // Out of memory: the other programs keep the clipboard as it was.
    }
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    Clipboard& c = Board();
    std::unique_lock<std::mutex> lock(c.mutex);
    WaitForTakeIn(lock, c);
    if (c.open && c.opener != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!c.open)
        TakeInShared(lock, c);
    c.open = true;
    c.opener = std::this_thread::get_id();
    c.openedBy = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return FALSE;
    if (c.changed)
        OfferShared(c);
    c.changed = false;
    c.open = false;
    c.openedBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return FALSE;
    FreeAll(c);
    c.owner = c.openedBy;
    c.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return nullptr;
    if (!data || format == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = std::find_if(c.data.begin(), c.data.end(), [format](auto& e) { return e.first == format; });
    if (it != c.data.end()) {
        if (it->second != data)
            GlobalFree(it->second);
        it->second = data;
    } else {
        try {
            c.data.emplace_back(format, data);
        } catch (...) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY); // `data` stays the caller's
            return nullptr;
        }
    }
    c.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return nullptr;
    for (auto& entry : c.data)
        if (entry.first == format)
            return entry.second;
    SetLastError(ERROR_SUCCESS);
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = Board();
    std::unique_lock<std::mutex> lock(c.mutex);
    TakeInShared(lock, c);
    for (auto& entry : c.data)
        if (entry.first == format)
            return TRUE;
    return FALSE;
}

int CountClipboardFormats()
{
    Clipboard& c = Board();
    std::unique_lock<std::mutex> lock(c.mutex);
    TakeInShared(lock, c);
    return static_cast<int>(c.data.size());
}

UINT EnumClipboardFormats(UINT format)
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedHere(c))
        return 0;
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return c.data.empty() ? 0 : c.data.front().first;
    for (size_t i = 0; i + 1 < c.data.size(); ++i)
        if (c.data[i].first == format)
            return c.data[i + 1].first;
    return 0;
}

HWND GetClipboardOwner()
{
    Clipboard& c = Board();
    std::unique_lock<std::mutex> lock(c.mutex);
    TakeInShared(lock, c);
    return c.owner;
}

UINT RegisterClipboardFormat(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::string key = name;
        for (char& ch : key)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        Clipboard& c = Board();
        std::lock_guard<std::mutex> lock(c.mutex);
        auto it = c.registered.find(key);
        if (it != c.registered.end())
            return it->second;
        UINT id = static_cast<UINT>(0xC000 + c.registered.size());
        if (id > 0xFFFF) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        c.names[id] = name; // (a name left by a failed registration is replaced with its id)
        c.registered[key] = id;
        return id;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.names.find(format);
    if (it == c.names.end()) {
        buffer[0] = '\0';
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = std::min(it->second.size(), static_cast<size_t>(size - 1));
    it->second.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace vt::win32 {

void ResetClipboard()
{
    Clipboard& c = Board();
    std::unique_lock<std::mutex> lock(c.mutex);
    WaitForTakeIn(lock, c);
    FreeAll(c);
    c.open = false;
    c.changed = false;
    c.openedBy = nullptr;
    c.owner = nullptr;
    ++c.offers;
    try {
        Shared(c)->publish(detail::SharedText{});
    } catch (...) {
        // Out of memory: the other programs keep the clipboard as it was.
    }
}

namespace detail {

void ClipboardDisplayOpened(const char* name)
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    try {
        if (auto x11 = NewX11Clipboard(name)) {
            LetGoOfParents(c);
            c.shared = std::move(x11);
            c.sharedPid = ::getpid();
        }
    } catch (...) {
        // Out of memory: the clipboard stays shared as it was.
    }
}

void ClipboardDisplayClosed()
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    LetGoOfParents(c);
    try {
        c.shared = NewChannelClipboard();
        c.sharedPid = ::getpid();
    } catch (...) {
        // Out of memory: the next use makes the channel.
    }
}

} // namespace detail

} // namespace vt::win32
