// globalmem.cpp: global memory blocks, checked by a table of live handles.
#include "platform/win32/globalmem.h"

#include "platform/win32/error.h"

#include <atomic>
#include <limits>
#include <new>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

std::mutex g_mutex;
std::atomic<int> g_failAllocs{0};
std::unordered_map<HGLOBAL, Block*>& Blocks()
{
    static auto* blocks = new std::unordered_map<HGLOBAL, Block*>();
    return *blocks;
}

// The block behind a handle (under g_mutex); null, with the last error, when it is not live.
Block* Find(HGLOBAL mem)
{
    auto it = Blocks().find(mem);
    if (it == Blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, SIZE_T bytes)
{
    // Blocks are always zeroed: GMEM_ZEROINIT is the only difference the flags make, and
    // handing out zeroes when it is missing costs nothing the callers notice.
    if (bytes > static_cast<SIZE_T>(std::numeric_limits<int>::max())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int failing = g_failAllocs.load();
    while (failing > 0 && !g_failAllocs.compare_exchange_weak(failing, failing - 1)) {
    }
    auto* block = failing > 0 ? nullptr : new (std::nothrow) Block;
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        block->bytes.resize(bytes ? bytes : 1);
    } catch (...) {
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    HGLOBAL handle = block;
    Blocks()[handle] = block;
    if (bytes == 0)
        block->bytes.clear();
    return handle;
}

LPVOID GlobalLock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(mem);
    if (!block)
        return nullptr;
    if (block->bytes.empty()) {
        SetLastError(ERROR_INVALID_HANDLE); // a zero-sized block has no address to give
        return nullptr;
    }
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(mem);
    if (!block)
        return FALSE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    if (!mem)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(mem);
    if (!block)
        return mem;
    Blocks().erase(mem);
    delete block;
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* block = Find(mem);
    return block ? block->bytes.size() : 0;
}

namespace vt::win32 {

size_t GlobalBlockCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return Blocks().size();
}

void FailNextGlobalAllocs(int count)
{
    g_failAllocs.store(count > 0 ? count : 0);
}

} // namespace vt::win32
