// BenchSummary: runs a program's benchmarks, keeps each result's items per second and prints ratio rows in the
// one form scripts/bench.sh gathers into its table ("SUMMARY|area|comparison|ratio|detail").
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench
{
// Items per second of every finished run, keyed by benchmark function name and thread count. With repetitions
// the median stands for the benchmark.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Colour only on a terminal, so that collected output stays plain text.
    SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const std::string key = Key(run.run_name.function_name, run.threads);
            if (median)
                m_MedianKeys.insert(key);
            if (!median && m_MedianKeys.count(key))
                continue;
            for (const auto& [name, counter] : run.counters)
                m_Counters[key + "/" + name] = counter.value;
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end() && rate->second.value > 0.0)
                m_ItemsPerSecond[key] = rate->second.value;
        }
    }

    // 0 when the benchmark did not run (filtered out or failed).
    double ItemsPerSecond(const std::string& name, int threads = 1) const
    {
        const auto found = m_ItemsPerSecond.find(Key(name, threads));
        return found != m_ItemsPerSecond.end() ? found->second : 0.0;
    }

    // A counter the benchmark set (the median's with repetitions); 0 when absent.
    double Counter(const std::string& name, const std::string& counter, int threads = 1) const
    {
        const auto found = m_Counters.find(Key(name, threads) + "/" + counter);
        return found != m_Counters.end() ? found->second : 0.0;
    }

    // Wall time per item in nanoseconds; 0 when the benchmark did not run.
    double NanosecondsPerItem(const std::string& name, int threads = 1) const
    {
        const double rate = ItemsPerSecond(name, threads);
        return rate > 0.0 ? 1e9 / rate : 0.0;
    }

private:
    static std::string Key(const std::string& name, int threads) { return name + "@" + std::to_string(threads); }

    std::map<std::string, double> m_ItemsPerSecond;
    std::map<std::string, double> m_Counters;
    std::set<std::string> m_MedianKeys;
};

// One row of the summary table; rows whose inputs did not run are left out.
inline void PrintSummaryRow(const std::string& area, const std::string& comparison, double numerator,
                            double denominator, const std::string& detail)
{
    if (numerator <= 0.0 || denominator <= 0.0)
        return;
    std::printf("SUMMARY|%s|%s|%.2fx|%s\n", area.c_str(), comparison.c_str(), numerator / denominator,
                detail.c_str());
}

// A row of time per item of a benchmark against its baseline, with both figures ("12.3 vs 4.5 ns/node").
inline void PrintTimeRatioRow(const SummaryReporter& results, const std::string& area, const std::string& comparison,
                              const std::string& name, const std::string& baseline, const std::string& unit)
{
    const double time = results.NanosecondsPerItem(name);
    const double baselineTime = results.NanosecondsPerItem(baseline);
    char detail[160];
    std::snprintf(detail, sizeof(detail), "%.1f vs %.1f %s", time, baselineTime, unit.c_str());
    PrintSummaryRow(area, comparison, time, baselineTime, detail);
}

// A row with no ratio, for a figure that stands alone.
inline void PrintSummaryNote(const std::string& area, const std::string& comparison, const std::string& detail)
{
    std::printf("SUMMARY|%s|%s|-|%s\n", area.c_str(), comparison.c_str(), detail.c_str());
}

// This thread's processor time: on a host that others load too, it leaves out the time spent waiting for a core.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline std::string FormatDetail(const char* format, double first, double second)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, first, second);
    return text;
}

// Runs the benchmarks selected on the command line, then lets printRows write the summary rows.
inline int RunWithSummary(int argc, char** argv, const std::function<void(const SummaryReporter&)>& printRows)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    printRows(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
} // namespace bench
