#!/usr/bin/env bash
# Builds the benchmarks (Release) with the stand-in and the module they drive, runs them, and ends
# with the ratio table: every hot path against its limit measured in the same run. The exit status
# is 1 when a line of the table missed its target. Arguments go to the benchmark program, for
# example --benchmark_filter=restore, or --benchmark_format=json (the table then goes to standard
# error).
#   TALLYSCOPE_BENCH_DIR  the build tree (default: build/bench in the checkout)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${TALLYSCOPE_BENCH_DIR:-$repo/build/bench}")

cd "$repo"
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target tallyscope_bench
exec "$build/bench/tallyscope_bench" "$@"
