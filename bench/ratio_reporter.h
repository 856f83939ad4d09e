// The console reporter of the benchmarks: prints each run as usual and keeps one rate per benchmark (the
// median when runs are repeated), so that the program can print ratios of ours to the peers at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // `counter`: the name of the rate each benchmark reports ("bytes_per_second", "pixels", ...).
    RatioReporter(OutputOptions options, std::string counter)
        : ConsoleReporter(options), counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            auto rate = run.counters.find(counter_);
            if (run.error_occurred || rate == run.counters.end()) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration ? medians_.count(name) == 0 : median) {
                rates_[name] = rate->second.value;
                if (median) medians_[name] = true;
            }
        }
    }

    // "label  ours / peer = 1.23x", the rates scaled by `unit` and named `unit_name`; nothing when either
    // benchmark did not run.
    void print_ratio(const std::string &label, const std::string &ours, const std::string &peer, double unit,
                     const char *unit_name) const {
        auto a = rates_.find(ours);
        auto b = rates_.find(peer);
        if (a == rates_.end() || b == rates_.end() || b->second <= 0) return;
        std::printf("  %-48s %9.1f / %9.1f %s = %5.2fx\n", label.c_str(), a->second / unit, b->second / unit,
                    unit_name, a->second / b->second);
    }

    // The rate kept for a benchmark, 0 when it did not run.
    double rate(const std::string &name) const {
        auto found = rates_.find(name);
        return found == rates_.end() ? 0 : found->second;
    }

    // A rate measured outside Google Benchmark (a peer run in another process), by the same counter.
    void add_rate(const std::string &name, double rate) { rates_[name] = rate; }

  private:
    std::string counter_;
    std::map<std::string, double> rates_;
    std::map<std::string, bool> medians_;
};
