#!/usr/bin/env bash
# Builds the Linux configuration without sanitizers (RelWithDebInfo) in BUILD/valgrind and runs
# the whole test suite under valgrind memcheck (ctest -T memcheck): every unit-test case, and in
# each end-to-end session the stand-in host with the module it loads. Fails on any invalid access,
# use of an undefined value, or leak (definite, indirect or possible).
#   TALLYSCOPE_BUILD_ROOT  where the build tree goes (default: build/ in the checkout)
# valgrind's report of a failing test is BUILD/valgrind/Testing/Temporary/MemoryChecker.N.log.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh"
build_root=$(realpath -m "${TALLYSCOPE_BUILD_ROOT:-$repo/build}")
dir=$build_root/valgrind
jobs=$(nproc)

options=(
    --error-exitcode=1 --leak-check=full
    "--errors-for-leak-kinds=definite,indirect,possible"
    "--show-leak-kinds=definite,indirect,possible"
    # A test that counts allocations defines operator new and delete over malloc and free;
    # valgrind would take over its operator new alone and see every delete as a mismatch, so it
    # leaves a program's own allocation functions alone and watches malloc and free beneath them.
    --soname-synonyms=somalloc=nouserintercepts
    # The sessions run the stand-in from a CMake script: follow into the programs of the build,
    # not into the system's (encoders, nm, mpv, dbus-daemon), nor into the follower tests' own
    # MPRIS player, which only plays a part for them, nor into the program that poses as a
    # follower of another user (it runs as that user, who may not write valgrind's log here).
    --trace-children=yes "--trace-children-skip=/usr/*,/bin/*,*/mpris_test_player,*/impostor_follower"
    "--suppressions=$repo/scripts/valgrind.supp"
    --num-callers=40
)

echo "=== valgrind: configure"
# Each test program runs as a few CTest tests of at most 8 cases each rather than one per case:
# valgrind takes about a second to start a program, which a thousand cases would pay each.
cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYSCOPE_WERROR=ON \
    -DTALLYSCOPE_TEST_SHARD_CASES=8
echo "=== valgrind: build"
cmake --build "$dir" -j "$jobs"
echo "=== valgrind: test"
start=$SECONDS
# Without a dashboard configuration ctest says it cannot find DartConfiguration.tcl; the check
# does not need one.
set +e
ctest --test-dir "$dir" -j "$jobs" -T memcheck --output-on-failure --no-tests=error \
    --timeout 1200 --overwrite MemoryCheckCommand="$(command -v valgrind)" \
    --overwrite MemoryCheckCommandOptions="${options[*]}" 2>&1 |
    grep -a -v 'DartConfiguration.tcl'
status=${PIPESTATUS[0]}
set -e
if ((status != 0)); then
    echo "=== valgrind: FAILED; reports in $dir/Testing/Temporary/MemoryChecker.*.log" >&2
    exit "$status"
fi
echo "=== valgrind: passed in $((SECONDS - start)) s"
