#!/usr/bin/env bash
# Installs every build and test dependency from Debian 12's packages. Safe to rerun: when
# everything is already there it touches nothing and takes well under a second.
set -euo pipefail

packages=(
    build-essential cmake ninja-build g++ pkg-config git zip
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 clang-format-14 libclang-rt-14-dev valgrind
    g++-mingw-w64-i686-posix wine wine32:i386 xvfb xauth
    libtag1-dev libedit-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libpng-dev chromium
    flac lame vorbis-tools wavpack sox opus-tools
)

installed() {
    [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == "install ok installed" ]]
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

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
