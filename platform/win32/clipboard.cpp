// clipboard.cpp: one clipboard per process, guarded by a mutex; formats kept in the order set.
// Its text is shared with the user's other programs (clipboard_shared.h): a close after a change
// offers the CF_TEXT text to them, and when another program has taken the clipboard since, the
// next open (or a look while it is closed) finds that program's text in place of everything
// this process held.
#include "platform/win32/clipboard.h"

#include "platform/win32/clipboard_shared.h"
#include "platform/win32/error.h"

#include <algorithm>
#include <cctype>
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
    bool open = false;
    std::thread::id opener;
    HWND openedBy = nullptr;
    HWND owner = nullptr;
    bool changed = false;                        // emptied or set since it was opened
    std::vector<std::pair<UINT, HANDLE>> data;    // in the order set
    std::unique_ptr<vt::win32::detail::SharedClipboard> shared;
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

// The shared clipboard of this process; a forked child leaves its parent's (an X11 connection
// is the parent's) and starts on the per-user channel.
vt::win32::detail::SharedClipboard& Shared(Clipboard& c)
{
    if (!c.shared || c.sharedPid != ::getpid()) {
        (void)c.shared.release(); // never closed here: it is the parent's
        c.shared = vt::win32::detail::NewChannelClipboard();
        c.sharedPid = ::getpid();
    }
    return *c.shared;
}

// Takes in what another program put on the clipboard since this process last looked. Not while
// the clipboard is open: its content holds still until it is closed.
void TakeInShared(Clipboard& c)
{
    vt::win32::detail::SharedText text;
    try {
        if (c.open || !Shared(c).changedElsewhere(text))
            return;
    } catch (...) {
        return; // out of memory reading it: what this process holds stays
    }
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
        Shared(c).publish(text);
    } catch (...) {
        // Out of memory: the other programs keep the clipboard as it was.
    }
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.open && c.opener != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!c.open)
        TakeInShared(c);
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
        c.data.emplace_back(format, data);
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
    std::lock_guard<std::mutex> lock(c.mutex);
    TakeInShared(c);
    for (auto& entry : c.data)
        if (entry.first == format)
            return TRUE;
    return FALSE;
}

int CountClipboardFormats()
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    TakeInShared(c);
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
    std::lock_guard<std::mutex> lock(c.mutex);
    TakeInShared(c);
    return c.owner;
}

UINT RegisterClipboardFormat(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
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
    c.registered[key] = id;
    c.names[id] = name;
    return id;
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
    std::lock_guard<std::mutex> lock(c.mutex);
    FreeAll(c);
    c.open = false;
    c.changed = false;
    c.openedBy = nullptr;
    c.owner = nullptr;
    Shared(c).publish(detail::SharedText{});
}

namespace detail {

void ClipboardDisplayOpened(const char* name)
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (auto x11 = NewX11Clipboard(name)) {
        Shared(c); // a parent's channel (after a fork) is let go, not closed
        c.shared = std::move(x11);
    }
}

void ClipboardDisplayClosed()
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    Shared(c); // a parent's channel (after a fork) is let go, not closed
    c.shared = NewChannelClipboard();
}

} // namespace detail

} // namespace vt::win32
