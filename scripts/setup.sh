#!/usr/bin/env bash
# Installs build and test dependencies from Debian 12's packages, by named sets:
#   scripts/setup.sh                 every set (what scripts/test.sh needs)
#   scripts/setup.sh build standin   the sets named (scripts/demo.sh: what the demo needs)
# Safe to rerun: when everything is already there it touches nothing and takes well under a
# second.
set -euo pipefail

# Each set is a list of packages; add a package to the set whose part of the project uses it.
# build: the compiler and the build tools.
set_build=(build-essential cmake ninja-build g++ pkg-config)
# standin: what the stand-in builds on (audio files, the shell, the listening history, JSON,
# following a player over D-Bus).
set_standin=(libtag1-dev libedit-dev libsqlite3-dev nlohmann-json3-dev libsdbus-c++-dev libsystemd-dev tzdata
  libutf8proc-dev)
# tests: GoogleTest, the encoders that make the audio files of the tests, the history's tools
# (the page is laid out in a real browser, driven at a phone's width by Selenium), a bus with
# real players for following one (mpv, and VLC, which runs as another user), and systemd-analyze,
# which verifies the installed unit.
set_tests=(googletest libgtest-dev libgmock-dev flac lame vorbis-tools wavpack sox opus-tools speex
    sqlite3 libpng-dev chromium chromium-driver python3-selenium dbus-daemon dbus-bin mpv
    mpv-mpris playerctl bash-completion vlc-bin vlc-plugin-base systemd)
# bench: the benchmarks, and GNU time, which measures the peak memory of the programs they run.
set_bench=(libbenchmark-dev time)
# checks: formatting, fuzzing and memcheck (scripts/format.sh, fuzz.sh, valgrind.sh), and the
# symbolizer (llvm-14) that names the functions in the sanitizers' reports.
set_checks=(git clang-14 clang-format-14 libclang-rt-14-dev llvm-14 valgrind)
# windows: the 32-bit Windows build and its tests under Wine, on a virtual display.
set_windows=(g++-mingw-w64-i686-posix wine wine32:i386 xvfb xauth)
# fresh: the brand-new machine that scripts/fresh_machine.sh makes.
set_fresh=(mmdebstrap)
all_sets=(build standin tests bench checks windows fresh)

sets=("$@")
if ((${#sets[@]} == 0)); then
    sets=("${all_sets[@]}")
fi
packages=()
for set in "${sets[@]}"; do
    if [[ ! " ${all_sets[*]} " == *" $set "* ]]; then
        echo "setup.sh: no set \"$set\"; the sets are: ${all_sets[*]}" >&2
        exit 2
    fi
    list="set_${set}[@]"
    packages+=("${!list}")
done

installed() {
    [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == "install ok installed" ]]
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
need_i386=0
if [[ " ${packages[*]} " == *":i386 "* ]]; then
    dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
fi

if ((${#missing[@]} == 0 && need_i386 == 0)); then
    exit 0
fi

as_root=()
if ((EUID != 0)); then
    command -v sudo >/dev/null || { echo "setup.sh: run as root or install sudo" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Wait for another apt run to finish instead of failing on its lock.
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600
    -o Acquire::Retries=3)

echo "setup.sh: installing ${missing[*]:-i386 architecture}"
if ((need_i386)); then
    "${as_root[@]}" dpkg --add-architecture i386
fi
"${apt_get[@]}" update
"${apt_get[@]}" install --no-install-recommends "${missing[@]}"
