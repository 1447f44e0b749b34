// clipboard.cpp: one clipboard per process, guarded by a mutex; formats kept in the order set.
#include "platform/win32/clipboard.h"

#include "platform/win32/error.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Clipboard {
    std::mutex mutex;
    bool open = false;
    std::thread::id opener;
    HWND openedBy = nullptr;
    HWND owner = nullptr;
    std::vector<std::pair<UINT, HANDLE>> data;    // in the order set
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

} // namespace

BOOL OpenClipboard(HWND owner)
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.open && c.opener != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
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
    for (auto& entry : c.data)
        if (entry.first == format)
            return TRUE;
    return FALSE;
}

int CountClipboardFormats()
{
    Clipboard& c = Board();
    std::lock_guard<std::mutex> lock(c.mutex);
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
    c.openedBy = nullptr;
    c.owner = nullptr;
}

} // namespace vt::win32
