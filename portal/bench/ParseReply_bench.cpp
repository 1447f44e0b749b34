// ParseReply_bench.cpp: reading a large catalogue reply into a linked document and freeing
// it, against bare libxml2 parsing of the same bytes with the same options (the baseline).
// The reply is generated: a system tree with property definitions, value lists, units and
// history references, VT_BENCH_MB megabytes (default 32). Each benchmark reports MB/s and its
// peak memory above what the process held before, as a multiple of the reply's size. Run one
// benchmark per process (--benchmark_filter) for a clean peak. A parse that fails fails its
// benchmark with the reason.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "portal/CQrvXmlRoot.h"

namespace {

std::string MakeReply(size_t bytes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pmcatalog activeSystem=\"ARCH\" "
                      "formatVersion=\"3\"><pmbreakdown><system sysID=\"ARCH\" desc=\"Architecture\" cvREF=\"H-1\">"
                      "<root snID=\"R\" name=\"Root\"><children>";
    std::string lists = "<globalList><function functionID=\"F\">";
    int n = 0;
    while (xml.size() + lists.size() < bytes) {
        ++n;
        const std::string id = std::to_string(n);
        xml += "<node snID=\"N" + id + "\" name=\"Node " + id + "\" type=\"worksheet\" title=\"Worksheet " + id +
               "\" cvREF=\"H-" + std::to_string(n % 50) + "\" instance=\"true\"><propList>";
        for (int p = 0; p < 8; ++p) {
            const std::string pid = id + "-" + std::to_string(p);
            xml += "<propDefn propDefnID=\"P" + pid + "\" name=\"Property " + pid +
                   "\" dataType=\"string\" maxLen=\"40\" mutab=\"edit\" listType=\"lookup-single\" listREF=\"L" +
                   std::to_string(n % 200) + "\" uomREF=\"" + (p % 2 ? "MM" : "IN") +
                   "\" display=\"+ARCH\"><help>Help text for property " + pid + ".</help></propDefn>";
        }
        xml += "</propList></node>";
        if (n <= 200) {
            lists += "<list listID=\"L" + id + "\" title=\"List " + id + "\">";
            for (int i = 0; i < 12; ++i)
                lists += "<item l=\"Item " + std::to_string(i) + "\" v=\"" + std::to_string(i) + "\"/>";
            lists += "</list>";
        }
    }
    xml += "</children></root></system></pmbreakdown>" + lists + "</function></globalList>";
    xml += "<unitofmeasure><uom uomID=\"IN\" label=\"in\" preferredConversion=\"MM\"><conv toUnitREF=\"MM\" "
           "formula=\"x*25.4\"/></uom><uom uomID=\"MM\" label=\"mm\"/></unitofmeasure><changeHistory>";
    for (int h = 0; h < 50; ++h)
        xml += "<history cvID=\"H-" + std::to_string(h) + "\" serial=\"" + std::to_string(h) + "\" cUser=\"editor\"/>";
    xml += "</changeHistory></pmcatalog>\n";
    return xml;
}

const std::string& Reply()
{
    static const std::string reply = [] {
        const char* mb = std::getenv("VT_BENCH_MB");
        const long n = mb ? std::atol(mb) : 32;
        return MakeReply(static_cast<size_t>(n > 0 ? n : 32) << 20);
    }();
    return reply;
}

// The process's resident set and its peak, in kB; ResetPeak starts a new peak.
long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <class F>
void Measure(benchmark::State& state, F parse)
{
    const std::string& reply = Reply();
    // Memory freed by an earlier run goes back to the system first, so that the peak counts
    // this run's own allocations.
    malloc_trim(0);
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    std::string error;
    for (auto _ : state) {
        if (!parse(reply, error)) {
            state.SkipWithError(("the reply was not read: " + error.substr(0, 200)).c_str());
            return;
        }
    }
    const long peak = StatusKb("VmHWM:");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
    state.counters["reply_MB"] = static_cast<double>(reply.size()) / (1 << 20);
    state.counters["peak_x_reply"] = static_cast<double>(peak - before) * 1024.0 / static_cast<double>(reply.size());
}

// The same options the XML document stand-in parses replies with.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

void BM_Libxml2Parse(benchmark::State& state)
{
    Measure(state, [](const std::string& reply, std::string& error) {
        xmlDocPtr doc = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr, kOptions);
        benchmark::DoNotOptimize(doc);
        if (!doc) {
            error = "libxml2 refused it";
            return false;
        }
        xmlFreeDoc(doc);
        return true;
    });
}
BENCHMARK(BM_Libxml2Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseReplyLinkedThenDeleted(benchmark::State& state)
{
    Measure(state, [](const std::string& reply, std::string& error) {
        CString why;
        CQrvMemRoot* doc = QrvParseReply(reply.c_str(), why);
        benchmark::DoNotOptimize(doc);
        if (!doc) {
            error = why.str();
            return false;
        }
        doc->DeleteDocument();
        return true;
    });
}
BENCHMARK(BM_ParseReplyLinkedThenDeleted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
