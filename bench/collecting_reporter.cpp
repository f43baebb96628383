/*
 * Forwards each report to the chosen Google Benchmark reporter and, on the way, files the figures
 * of the runs that succeeded under their benchmark's name.
 */
#include "collecting_reporter.h"

namespace tallyscope::bench {

namespace {

// Leaves out suffixes such as "/iterations:1", so repetitions and their median share one key.
std::string base_name(const benchmark::BenchmarkName& name) {
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

measured figures_of(const benchmark::BenchmarkReporter::Run& run) {
    measured out;
    // The adjusted time is in the run's own unit: 250 ns divided by 1e9 gives 2.5e-7 s.
    out.seconds_per_iteration =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [name, counter] : run.counters) out.counters[name] = counter.value;
    return out;
}

}  // namespace

collecting_reporter::collecting_reporter(bool json) {
    if (json)
        shown_ = std::make_unique<benchmark::JSONReporter>();
    else
        shown_ =
            std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_Tabular);
}

bool collecting_reporter::ReportContext(const Context& context) {
    return shown_->ReportContext(context);
}

void collecting_reporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // A failed run gets no entry in the results, but is still shown below.
        if (run.error_occurred) continue;
        const std::string name = base_name(run.run_name);
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name != "median") continue;
            results_[name] = figures_of(run);
            have_median_.insert(name);
        } else if (!have_median_.contains(name)) {
            // Without a median, the latest single run stands.
            results_[name] = figures_of(run);
        }
    }
    shown_->ReportRuns(runs);
}

void collecting_reporter::Finalize() { shown_->Finalize(); }

}  // namespace tallyscope::bench
