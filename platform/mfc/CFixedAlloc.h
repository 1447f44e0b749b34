// CFixedAlloc.h: an allocator of objects of one size, and DECLARE_FIXED_ALLOC /
// IMPLEMENT_FIXED_ALLOC, which give a class operator new and delete from its own allocator.
// For the records a program holds by the hundred thousand (a project's loaded pages and
// their values).
//
// Why: such a record is a handful of small heap objects, and 100,000 pages take ~100 MB from
// the system; the first time, each 4 KB of it costs a page fault, which made the kernel's
// share of loading a project as large as all the parsing. An allocator carves its objects
// out of 2 MB blocks aligned to 2 MB. From its second block on it asks the system to back
// its blocks with huge pages where transparent huge pages are given on request (one fault
// per 2 MB; where they are not, nothing changes), so a program that needs one block holds no
// more than it touches. Objects are packed without a header and reused last in, first out.
// Blocks are kept for later objects (as the C library's heap keeps freed memory) and never
// given back to the system.
//
// Alloc and Free may be called from any thread (one spin lock per allocator: it is held for a
// few instructions). Sizes other than the
// allocator's go to the global operator new and delete, and so do all objects of a
// DECLARE_FIXED_ALLOC class in builds with the address sanitizer, so that its checks and its
// leak check see every object.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

class CFixedAlloc {
public:
    static constexpr size_t kBlockSize = size_t(2) << 20;

    // Objects of size bytes (rounded up to a multiple of 8, at least a pointer; at most 64 KB;
    // larger ones, and all when not pooled, go to the global operator new).
    explicit CFixedAlloc(size_t size, bool pooled = true);
    ~CFixedAlloc();
    CFixedAlloc(const CFixedAlloc&) = delete;
    CFixedAlloc& operator=(const CFixedAlloc&) = delete;

    // Room for an object of size bytes (the allocator's size, or any other through the global
    // operator new); throws std::bad_alloc when the system has no memory.
    void* Alloc(size_t size)
    {
        if (!Mine(size))
            return ::operator new(size);
        Lock();
        void* p = m_free;
        if (p)
            m_free = *static_cast<void**>(p);
        Unlock();
        return p ? p : Carve();
    }
    // Takes back what Alloc answered for the same size; null is ignored.
    void Free(void* p, size_t size)
    {
        if (!p)
            return;
        if (!Mine(size)) {
            ::operator delete(p);
            return;
        }
        Lock();
        *static_cast<void**>(p) = m_free;
        m_free = p;
        Unlock();
    }

    // Blocks taken from the system so far.
    size_t BlockCount();
    // TRUE in builds with the address sanitizer.
    static bool Sanitized();

private:
    static size_t Rounded(size_t size) { return size < sizeof(void*) ? sizeof(void*) : (size + 7) & ~size_t(7); }
    bool Mine(size_t size) const { return m_pooled && size > 0 && Rounded(size) == m_size; }
    // An object from the newest block's untouched room (a new block when it is used up).
    void* Carve();
    void Grow();
    void Lock()
    {
        if (m_lock.test_and_set(std::memory_order_acquire))
            Wait();
    }
    void Wait();
    void Unlock() { m_lock.clear(std::memory_order_release); }

    std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
    const size_t m_size;
    const bool m_pooled;
    void* m_free = nullptr; // freed objects, each holding the next
    char* m_next = nullptr; // room of the newest block not handed out yet
    char* m_end = nullptr;
    std::vector<void*> m_blocks;
};

// In a class body: operator new and delete from the class's allocator (made on first use and
// never destroyed, as objects may be deleted by static destructors at exit). The block size
// (objects per block) is accepted and ignored. Leaves the body's access public.
#define DECLARE_FIXED_ALLOC(cls, blockSize)                                        \
private:                                                                           \
    static CFixedAlloc& FixedAllocOf();                                            \
                                                                                   \
public:                                                                            \
    static void* operator new(size_t size) { return FixedAllocOf().Alloc(size); }  \
    static void operator delete(void* p, size_t size) { FixedAllocOf().Free(p, size); }

// In the class's source file.
#define IMPLEMENT_FIXED_ALLOC(cls, blockSize)                                      \
    CFixedAlloc& cls::FixedAllocOf()                                               \
    {                                                                              \
        static_assert(alignof(cls) <= 8, "objects in a CFixedAlloc are 8-aligned"); \
        static CFixedAlloc* alloc = new CFixedAlloc(sizeof(cls), !CFixedAlloc::Sanitized()); \
        return *alloc;                                                             \
    }
