// XmlTestSupport.h: what the XML tests share: hostile documents, processor time and the growth
// of peak memory (to show a read stays within bounds on a loaded machine and under the
// address checker).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>

#include <sys/resource.h>

namespace vt::xml::test {

// Ten levels of entities, each referring ten times to the one below: a billion "lol"s.
inline std::string BillionLaughs()
{
    std::string xml = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 10; ++i) {
        xml += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            xml += "&l" + std::to_string(i - 1) + ";";
        xml += "\">";
    }
    return xml + "]><r><a>&l10;</a></r>";
}

// Elements nested depth levels deep around text.
inline std::string Nested(int depth, const std::string& text = "")
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    xml += text;
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

// Empty elements of 4 bytes each under one root, to at least bytes in all.
inline std::string TinyElements(size_t bytes)
{
    std::string xml = "<r>";
    while (xml.size() < bytes)
        xml += "<a/>";
    return xml + "</r>";
}

// Processor time of this process, so that a loaded machine does not fail the test.
inline double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address checker the resident size also holds its shadow memory, the red zones
// around every block and the freed blocks it keeps in quarantine, so the peak of what the
// program holds allocated is counted through the allocator's hooks instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);

inline std::atomic<long long> g_liveBytes{0};
inline std::atomic<long long> g_peakBytes{0};

inline void OnMalloc(const volatile void*, size_t size)
{
    const long long live = g_liveBytes += static_cast<long long>(size);
    long long peak = g_peakBytes.load();
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
}

inline void OnFree(const volatile void* p)
{
    g_liveBytes -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}

// How far the peak of memory in use grew while it lived, in MB.
class PeakGrowth {
public:
    PeakGrowth()
    {
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        EXPECT_TRUE(hooked);
        m_start = g_liveBytes.load();
        g_peakBytes = m_start;
    }
    long Mb() const { return static_cast<long>((g_peakBytes.load() - m_start) >> 20); }

private:
    long long m_start = 0;
};
#else
inline long MaxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// How far the peak resident size grew while it lived, in MB.
class PeakGrowth {
public:
    PeakGrowth() : m_start(MaxRssKb()) {}
    long Mb() const { return (MaxRssKb() - m_start) / 1024; }

private:
    long m_start;
};
#endif

} // namespace vt::xml::test
