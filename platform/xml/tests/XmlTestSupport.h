// XmlTestSupport.h: what the XML tests share: hostile documents, processor time and the growth
// of peak memory (to show a read stays within bounds on a loaded machine and under the
// address checker).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>

#include <sys/resource.h>

#include "testing/HeapPeak.h"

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
// program holds allocated is counted through the allocator's hooks instead (HeapPeak).
// How far the peak of memory in use grew while it lived, in MB.
class PeakGrowth {
public:
    PeakGrowth() { EXPECT_GE(m_peak.Bytes(), 0) << "the allocator's hooks could not be installed"; }
    long Mb() const { return static_cast<long>(m_peak.Bytes() >> 20); }

private:
    vt::testing::HeapPeak m_peak;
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
