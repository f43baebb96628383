#pragma once
// The module's one edge: every call that the host makes into the module, through the entry table
// or any operation of the twelve services, passes through it. On Windows the module links its own
// static runtime with its own unwinder, so no exception may unwind into the host: the edge
// contains the failure, whatever it is (one of the host's own, a lack of memory, anything), and
// hands its text to the host's failure sink, and the host reports it as it would report the
// failure itself. Elsewhere host and module share one runtime and the failure travels back to the
// host as it is, unless the build contains failures everywhere (TALLYSCOPE_CONTAIN_FAILURES), so
// that the same path is tested on Linux.

#include <exception>
#include <type_traits>
#include <utility>

#include "exceptions.h"
#include "host_failure_sink.h"
#include "host_services.h"

namespace tallyscope {

#if defined(_WIN32) || defined(TALLYSCOPE_CONTAIN_FAILURES)
inline constexpr bool failures_contained = true;
#else
inline constexpr bool failures_contained = false;
#endif

// The text handed to the host for an exception that carries none.
inline constexpr const char unknown_failure_text[] = "an exception of unknown type";

class module_edge {
  public:
    module_edge(const host_services& services, bool contain) noexcept
        : services_(services), contain_(contain) {}

    // Runs what the host asked for and returns its result. Contained, a failure ends it, its text
    // goes to the host with whose failure it was (the host's own or the module's), and the host
    // gets the result's value-initialized form (nothing, false, 0, the all-zero GUID).
    template <class Operation>
    std::invoke_result_t<Operation> run(Operation&& operation) const {
        using result = std::invoke_result_t<Operation>;
        if (!contain_) return std::forward<Operation>(operation)();
        try {
            return std::forward<Operation>(operation)();
        } catch (const host_exception& failure) {
            hand_to_host(failure.what(), failure_origin::host);
        } catch (const std::exception& failure) {
            hand_to_host(failure.what(), failure_origin::module);
        } catch (...) {
            hand_to_host(unknown_failure_text, failure_origin::module);
        }
        if constexpr (!std::is_void_v<result>) return result{};
    }
    bool contains() const noexcept { return contain_; }

  private:
    // To the host's one failure sink; a host without one (or with several) gets the text as one
    // console line; with no console either, the failure is dropped.
    void hand_to_host(const char* message, failure_origin origin) const noexcept;

    const host_services& services_;
    bool contain_;
};

}  // namespace tallyscope
