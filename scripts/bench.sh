#!/usr/bin/env bash
# Builds the benchmarks (Release) with the stand-in and the module they drive, runs them, and ends
# with the ratio table: every hot path against its floor, measured in interleaved pairs in the same
# run, with the median ratio, its interquartile range and a verdict. The exit status is 1 when a
# line of the table failed its target. Arguments go to the benchmark program, for example
# --benchmark_filter=restore, or --benchmark_format=json (the table then goes to standard error).
#
#   scripts/bench.sh [--under-load] [BENCHMARK ARGUMENTS]
#
# --under-load runs the same table while every processor but one is kept busy by a loop of this
# script's own, so that anyone can see whether the verdicts hold on a busy machine. The loops are
# started here and ended by their process ids when the run ends, also on Ctrl-C.
#   TALLYSCOPE_BENCH_DIR  the build tree (default: build/bench in the checkout)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${TALLYSCOPE_BENCH_DIR:-$repo/build/bench}")

under_load=0
if [[ ${1:-} == --under-load ]]; then
    under_load=1
    shift
fi

cd "$repo"
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target tallyscope_bench
program="$build/bench/tallyscope_bench"
((under_load)) || exec "$program" "$@"

loads=()
end_loads() {
    for pid in "${loads[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${loads[@]}"; do wait "$pid" 2>/dev/null || true; done
    loads=()
}
trap end_loads EXIT
trap 'end_loads; exit 130' INT
trap 'end_loads; exit 143' TERM
busy=$(($(nproc) - 1))
for ((i = 0; i < busy; i++)); do
    bash -c 'while :; do :; done' &
    loads+=("$!")
done
echo "bench.sh: $busy busy loops running beside the benchmarks (process ids ${loads[*]})" >&2
status=0
"$program" "$@" || status=$?
exit "$status"
