#!/usr/bin/env bash
# Builds and tests every configuration: Linux Release, Linux with AddressSanitizer and
# UndefinedBehaviorSanitizer, and 32-bit Windows under Wine, warnings as errors. Stops at the
# first failure with a non-zero status.
#   TALLYSCOPE_BUILD_ROOT  where the build trees go (default: build/ in the checkout)
#   TALLYSCOPE_PRESETS     which presets to run (default: "default asan windows-i686")
#   TALLYSCOPE_CHECKS      which checkers to run after them (default: "format fuzz valgrind"):
#                          the formatting, every fuzz target for TALLYSCOPE_FUZZ_SECONDS (60),
#                          and the whole suite under valgrind memcheck
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
"$repo/scripts/setup.sh"

build_root=$(realpath -m "${TALLYSCOPE_BUILD_ROOT:-$repo/build}")
read -r -a presets <<<"${TALLYSCOPE_PRESETS:-default asan windows-i686}"
read -r -a checks <<<"${TALLYSCOPE_CHECKS-format fuzz valgrind}"
jobs=$(nproc)

wine_started=0
stop_wine() {
    if ((wine_started)); then
        wineserver -k 2>/dev/null || true
    fi
}
trap stop_wine EXIT

# A prefix of our own, so that ending its server never touches anyone else's Wine processes. A
# persistent server makes each Wine start take a twentieth of a second instead of half a second.
# The first Wine process of a server starts Wine's services, which live as long as the server and
# keep the output they inherited open: started here, they hold a log file and not the pipes that
# CTest reads a test's output from (CTest would wait on those for ever).
start_wine() {
    export WINEDEBUG=-all
    export WINEPREFIX=$build_root/wine-prefix
    local log=$build_root/wine-start.log ready=$WINEPREFIX/.tallyscope-ready
    mkdir -p "$WINEPREFIX"
    wineserver -k 2>/dev/null || true # left over from an interrupted run
    wineserver -p
    wine_started=1
    local first=(wine cmd.exe /c exit)
    if [[ ! -f $ready ]]; then
        # Mono and Gecko are not needed, and their installers would wait for a display.
        first=(env WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i)
    fi
    if ! "${first[@]}" </dev/null >"$log" 2>&1; then
        cat "$log" >&2
        return 1
    fi
    touch "$ready"
}

run_preset() {
    local preset=$1 dir=$build_root/$1
    echo "=== $preset: configure"
    cmake --preset "$preset" -B "$dir" -DTALLYSCOPE_WERROR=ON
    echo "=== $preset: build"
    cmake --build "$dir" -j "$jobs"
    echo "=== $preset: test"
    # Under Wine the confirmation boxes are real windows, which need a display: a virtual one.
    local display=()
    if [[ $preset == windows-* ]] && command -v xvfb-run >/dev/null; then
        display=(xvfb-run -a)
    fi
    # The test presets' options, spelled out so that ctest leaves nothing in another build root.
    "${display[@]}" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error \
        --timeout 600
}

mkdir -p "$build_root"
for preset in "${presets[@]}"; do
    start=$SECONDS
    if [[ $preset == windows-* ]]; then
        start_wine
    fi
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
