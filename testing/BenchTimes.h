// BenchTimes.h: a console reporter for the benchmarks that print a ratio of two of their times
// at the end: it keeps each benchmark's wall time (its median when the run is repeated, its one
// run otherwise) and whether any measured work failed; and the initialization that makes such a
// program repeat its benchmarks interleaved by default. Header only: benchmarks include it
// without linking the tests' library.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vt::testing {

class BenchTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, a benchmark's median stands for it (its mean, deviation and
        // variation come after it and are not times to compare); without, its one run.
        for (const Run& r : runs) {
            failed = failed || r.error_occurred;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    m_ms[name] = r.GetAdjustedRealTime();
                    m_medians.insert(name);
                }
            } else if (!m_medians.count(name)) {
                m_ms[name] = r.GetAdjustedRealTime();
            }
        }
    }
    // The time of a benchmark ("BM_Name" or "BM_Name/arg") in its unit; 0 when it did not run.
    double ms(const std::string& name) const
    {
        auto it = m_ms.find(name);
        return it == m_ms.end() ? 0.0 : it->second;
    }
    bool failed = false; // a measured piece of work failed: the program fails

private:
    std::map<std::string, double> m_ms;
    std::set<std::string> m_medians; // the benchmarks whose median was reported
};

// benchmark::Initialize with, unless the program's arguments set the repetitions themselves,
// `repetitions` repetitions run in random interleaved order: the two benchmarks of a ratio then
// take turns, so that a change in the machine's load between them (another program starting,
// the processor's clock) moves both alike instead of only the one that ran at that time. False
// (after saying so) when an argument is not the library's.
inline bool InitializeInterleaved(int argc, char** argv, int repetitions)
{
    bool set = false;
    for (int i = 1; i < argc; ++i)
        set = set || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    std::vector<std::string> defaults;
    if (!set) {
        defaults.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
        defaults.push_back("--benchmark_enable_random_interleaving=true");
    }
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults)
        args.push_back(d.data());
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

} // namespace vt::testing
