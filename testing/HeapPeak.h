// HeapPeak.h: the most memory a piece of work held at once, for tests that bound the peak of a
// reader by the size of what it read. Meant for a child process of the test's own
// (ChildProcess.h): what the rest of the test run left behind does not count, and the peak's
// reset concerns that child alone.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);
#else
#include <malloc.h>
#endif

namespace vt::testing {

#if defined(__SANITIZE_ADDRESS__)
// Under the address checker the resident size holds shadow memory, red zones and freed blocks
// in quarantine: the bytes allocated are counted through the allocator's hooks instead.
inline std::atomic<long long> g_heapPeakLive{0};
inline std::atomic<long long> g_heapPeakMost{0};

inline void HeapPeakOnMalloc(const volatile void*, size_t size)
{
    const long long live = g_heapPeakLive += static_cast<long long>(size);
    long long most = g_heapPeakMost.load();
    while (live > most && !g_heapPeakMost.compare_exchange_weak(most, live)) {
    }
}

inline void HeapPeakOnFree(const volatile void* p)
{
    g_heapPeakLive -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}

class HeapPeak {
public:
    // Starts counting: the peak is measured from what is allocated now.
    HeapPeak()
    {
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks(HeapPeakOnMalloc, HeapPeakOnFree) != 0;
        m_hooked = hooked;
        m_start = g_heapPeakLive.load();
        g_heapPeakMost = m_start;
    }
    // The most bytes held at once beyond those held at the start; -1 when it cannot be told.
    long long Bytes() const { return m_hooked ? g_heapPeakMost.load() - m_start : -1; }

private:
    bool m_hooked = false;
    long long m_start = 0;
};
#else
// The process's resident size, after malloc has given back the pages of the blocks it holds
// free (so that work reusing them is not taken for work that holds nothing), and the kernel's
// mark of the most resident size (VmHWM) set back to it.
class HeapPeak {
public:
    HeapPeak()
    {
        malloc_trim(0);
        std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
        m_reset = f && std::fputs("5", f) >= 0;
        if (f && std::fclose(f) != 0) m_reset = false;
        m_start = Kb("VmRSS:");
    }
    // The most bytes resident at once beyond those resident at the start; -1 when it cannot be
    // told (the mark could not be set back).
    long long Bytes() const
    {
        const long long most = Kb("VmHWM:");
        return m_reset && m_start >= 0 && most >= m_start ? (most - m_start) * 1024 : -1;
    }

private:
    static long long Kb(const char* key)
    {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, std::strlen(key), key) == 0)
                return std::atoll(line.c_str() + std::strlen(key));
        return -1;
    }
    bool m_reset = false;
    long long m_start = -1;
};
#endif

} // namespace vt::testing
