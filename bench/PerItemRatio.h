// A console reporter that keeps the time per item of every benchmark run, so that a benchmark can print
// how the time per item of a large input compares with that of a small one.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class PerItemRatio : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && items->second.value > 0)
                m_PerItem[run.benchmark_name()] = 1.0 / items->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time per item of the first run over that of the second; 0 when either is missing.
    double Ratio(const std::string& large, const std::string& small) const
    {
        const auto a = m_PerItem.find(large), b = m_PerItem.find(small);
        return a == m_PerItem.end() || b == m_PerItem.end() || b->second <= 0 ? 0 : a->second / b->second;
    }

private:
    std::map<std::string, double> m_PerItem;
};

// Runs the benchmarks of the program, then prints the label and the time per item of the large run over
// that of the small one.
inline int RunAndPrintRatio(int argc, char** argv, const std::string& large, const std::string& small,
                            const char* label)
{
    benchmark::Initialize(&argc, argv);
    PerItemRatio reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("%s: %.2f\n", label, reporter.Ratio(large, small));
    return 0;
}

}  // namespace bench
