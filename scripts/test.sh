#!/usr/bin/env bash
# Builds and tests every configuration: Linux Release, Linux with AddressSanitizer and
# UndefinedBehaviorSanitizer, and 32-bit Windows under Wine, warnings as errors. Stops at the
# first failure with a non-zero status.
#   TALLYSCOPE_BUILD_ROOT  where the build trees go (default: build/ in the checkout)
#   TALLYSCOPE_PRESETS     which presets to run (default: "default asan windows-i686"; "": none)
#   TALLYSCOPE_CHECKS      which checkers to run after them (default: "format fuzz valgrind"):
#                          the formatting, every fuzz target for TALLYSCOPE_FUZZ_SECONDS (60),
#                          and the whole suite under valgrind memcheck
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
"$repo/scripts/setup.sh"

build_root=$(realpath -m "${TALLYSCOPE_BUILD_ROOT:-$repo/build}")
read -r -a presets <<<"${TALLYSCOPE_PRESETS-default asan windows-i686}"
read -r -a checks <<<"${TALLYSCOPE_CHECKS-format fuzz valgrind}"
jobs=$(nproc)

run_preset() {
    local preset=$1 dir=$build_root/$1
    echo "=== $preset: configure"
    cmake --preset "$preset" -B "$dir" -DTALLYSCOPE_WERROR=ON
    echo "=== $preset: build"
    cmake --build "$dir" -j "$jobs"
    echo "=== $preset: test"
    # The test presets' options, spelled out so that ctest leaves nothing in another build root.
    local run=(ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error --timeout 600)
    if [[ $preset == windows-* ]]; then
        # Under Wine, with a prefix and a server of our own, so that ending the server never
        # touches anyone else's Wine processes; the server starts inside a virtual display, since
        # the real-time tests show real message boxes.
        run=(xvfb-run -a "$repo/scripts/wine_session.sh" "$build_root/wine-prefix" "${run[@]}")
    fi
    "${run[@]}"
}

mkdir -p "$build_root"
for preset in "${presets[@]}"; do
    start=$SECONDS
    run_preset "$preset"
    echo "=== $preset: passed in $((SECONDS - start)) s"
done

for check in "${checks[@]}"; do
    start=$SECONDS
    echo "=== $check"
    case $check in
    format) "$repo/scripts/format.sh" ;;
    fuzz) TALLYSCOPE_BUILD_ROOT=$build_root "$repo/scripts/fuzz.sh" "${TALLYSCOPE_FUZZ_SECONDS:-60}" ;;
    valgrind) TALLYSCOPE_BUILD_ROOT=$build_root "$repo/scripts/valgrind.sh" ;;
    *)
        echo "unknown check: $check" >&2
        exit 2
        ;;
    esac
    echo "=== $check: passed in $((SECONDS - start)) s"
done
