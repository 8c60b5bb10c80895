// A console reporter that keeps every benchmark's adjusted real time per iteration, so that a run can
// end by printing the ratio of two of them measured side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Time of the first over time of the second; 0 when either is missing.
    double Ratio(const std::string& first, const std::string& second) const
    {
        const auto a = times_.find(first), b = times_.find(second);
        if (a == times_.end() || b == times_.end() || b->second <= 0)
            return 0;
        return a->second / b->second;
    }
    double Time(const std::string& name) const
    {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};
