// CFixedAlloc.cpp: objects of one size in 2 MB blocks from mmap (see CFixedAlloc.h).
#include "platform/mfc/CFixedAlloc.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kMaxSize = 64 * 1024;

// A block of kBlockSize bytes aligned to its size (huge pages need the alignment).
void* MapBlock()
{
    const size_t size = CFixedAlloc::kBlockSize;
    void* raw = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + size - 1) & ~(uintptr_t(size) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (aligned + size < start + 2 * size)
        munmap(reinterpret_cast<void*>(aligned + size), start + 2 * size - (aligned + size));
    return reinterpret_cast<void*>(aligned);
}

} // namespace

CFixedAlloc::CFixedAlloc(size_t size, bool pooled)
    : m_size(Rounded(size)), m_pooled(pooled && Rounded(size) <= kMaxSize)
{
}

CFixedAlloc::~CFixedAlloc()
{
    for (void* block : m_blocks)
        munmap(block, kBlockSize);
}

bool CFixedAlloc::Sanitized()
{
    return kSanitized;
}

void* CFixedAlloc::Carve()
{
    Lock();
    if (static_cast<size_t>(m_end - m_next) < m_size) {
        try {
            Grow();
        } catch (...) {
            Unlock();
            throw;
        }
    }
    void* p = m_next;
    m_next += m_size;
    Unlock();
    return p;
}

size_t CFixedAlloc::BlockCount()
{
    Lock();
    size_t n = m_blocks.size();
    Unlock();
    return n;
}

void CFixedAlloc::Wait()
{
    // Another thread holds the lock for a few instructions (or while it maps a block).
    do {
        while (m_lock.test(std::memory_order_relaxed))
            std::this_thread::yield();
    } while (m_lock.test_and_set(std::memory_order_acquire));
}

void CFixedAlloc::Grow()
{
    m_blocks.reserve(m_blocks.size() + 1);
    void* block = MapBlock();
    // The first block is touched page by page as a small need grows; later blocks are
    // offered huge pages (a request the system may decline).
    if (!m_blocks.empty())
        madvise(block, kBlockSize, MADV_HUGEPAGE);
    m_blocks.push_back(block);
    m_next = static_cast<char*>(block);
    m_end = m_next + kBlockSize;
}
