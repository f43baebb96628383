#pragma once
// A display reporter that passes every run on to Google Benchmark's console or JSON reporter and
// keeps, per benchmark, the figures of its median run (or of its only run), for the ratio table.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tallyscope::bench {

struct measured {
    double seconds_per_iteration = 0;
    // User counters as Google Benchmark finished them: rates per second, averages per iteration.
    std::map<std::string, double> counters;
};

// By benchmark name, without the repetition and aggregate suffixes.
using measurements = std::map<std::string, measured>;

class collecting_reporter final : public benchmark::BenchmarkReporter {
  public:
    explicit collecting_reporter(bool json);

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    const measurements& results() const noexcept { return results_; }

  private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    measurements results_;
    // Names whose median has been kept; their single runs do not replace it.
    std::set<std::string> have_median_;
};

}  // namespace tallyscope::bench
