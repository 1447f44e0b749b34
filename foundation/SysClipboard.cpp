// SysClipboard.cpp: clipboard text and global memory text (see SysClipboard.h).
#include "foundation/SysClipboard.h"

#include <cstring>

HGLOBAL AllocGlobalText(const char* text)
{
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, length + 1);
    if (!mem)
        return nullptr;
    char* bytes = static_cast<char*>(GlobalLock(mem));
    if (!bytes) {
        GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(bytes, text, length + 1);
    GlobalUnlock(mem);
    return mem;
}

void GetGlobalText(HGLOBAL mem, CString& out)
{
    out.Empty();
    const char* bytes = static_cast<const char*>(GlobalLock(mem));
    if (!bytes)
        return;
    // The block may come from anyone (a drop, the clipboard): never read past its end.
    size_t size = GlobalSize(mem);
    const void* end = std::memchr(bytes, 0, size);
    size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - bytes) : size;
    out = CString(bytes, static_cast<int>(length));
    GlobalUnlock(mem);
}

void SetClipboardText(HWND owner, const char* text)
{
    if (!OpenClipboard(owner))
        return;
    if (HGLOBAL mem = AllocGlobalText(text)) {
        EmptyClipboard();
        if (!SetClipboardData(CF_TEXT, mem))
            GlobalFree(mem); // refused: the block is still ours
    }
    CloseClipboard();
}
