// CRXmlNode_bench.cpp: speed of reading a generated catalogue-like reply (VT_BENCH_MB
// megabytes, 4 by default, well under the DOM's limit of 1,000,000 nodes) through the XML
// walker: loading alone (the DOM's parse, the baseline) and loading plus a walk that reads
// every attribute and every element in depth, as the portal's readers do; and, apart, how
// fast a reply over the node limit is refused. Figures are bytes per second of the reply.
// Run with --benchmark_filter=Xml to see these alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "foundation/CRXmlNode.h"

namespace {

std::string MakeReply(size_t mb)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<reply status=\"ok\">\n";
    for (int i = 0; xml.size() < (mb << 20); ++i) {
        xml += " <node id=\"" + std::to_string(i) + "\" name=\"Door &amp;amp; frame " + std::to_string(i) +
               "\" kind=\"product\">\n";
        for (int p = 0; p < 4; ++p)
            xml += "  <prop name=\"Finish " + std::to_string(p) + "\" unit=\"mm\">Satin chrome &#233;</prop>\n";
        xml += " </node>\n";
    }
    xml += "</reply>\n";
    return xml;
}

const std::string& Reply()
{
    static const std::string reply = [] {
        size_t mb = 4;
        if (const char* env = std::getenv("VT_BENCH_MB"))
            mb = static_cast<size_t>(std::atoi(env));
        return MakeReply(mb);
    }();
    return reply;
}

// A reply of the same layout with more than 1,000,000 nodes, which the DOM refuses.
const std::string& OverLimitReply()
{
    static const std::string reply = MakeReply(24);
    return reply;
}

// Reads every attribute (decoded by the base class) and walks every element in depth.
class Reader : public CRXmlNode {
public:
    Reader(IXMLDOMNode* n, size_t& sink) : CRXmlNode(TRUE, TRUE, n), m_sink(sink) {}
    void OnText(const char* text) override { m_sink += std::char_traits<char>::length(text); }
    void OnValue(const char* name, const char* text, IXMLDOMNode* n) override
    {
        m_sink += std::char_traits<char>::length(name);
        if (text)
            m_sink += std::char_traits<char>::length(text);
        if (n) {
            Reader child(n, m_sink);
            child.Walk();
        }
    }

private:
    size_t& m_sink;
};

void BM_Xml_Baseline_LoadText(benchmark::State& state)
{
    const std::string& xml = Reply();
    for (auto _ : state) {
        CRXmlNode doc(FALSE, FALSE);
        CString error;
        if (!doc.LoadText(xml.c_str(), error))
            state.SkipWithError(error.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void BM_Xml_RefuseOverLimit(benchmark::State& state)
{
    const std::string& xml = OverLimitReply();
    for (auto _ : state) {
        CRXmlNode doc(FALSE, FALSE);
        CString error;
        if (doc.LoadText(xml.c_str(), error))
            state.SkipWithError("a reply over the node limit was loaded");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void BM_Xml_LoadTextAndWalk(benchmark::State& state)
{
    const std::string& xml = Reply();
    for (auto _ : state) {
        size_t sink = 0;
        Reader doc(nullptr, sink);
        CString error;
        if (!doc.LoadText(xml.c_str(), error))
            state.SkipWithError(error.GetString());
        doc.Walk();
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

BENCHMARK(BM_Xml_Baseline_LoadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_LoadTextAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_RefuseOverLimit)->Unit(benchmark::kMillisecond);

} // namespace
