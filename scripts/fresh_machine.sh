#!/usr/bin/env bash
# Runs COMMAND as a brand-new machine would: in a clean clone of a commit of the project, inside a
# minimal Debian 12 that has nothing installed beyond its base system.
#
#   scripts/fresh_machine.sh [OPTIONS] COMMAND...
#   scripts/fresh_machine.sh scripts/demo.sh
#   scripts/fresh_machine.sh --cpus 2 'scripts/demo.sh && scripts/test.sh'
#
# COMMAND's words are joined and run by bash in the clone, as root. The exit status is COMMAND's.
# Options:
#   --ref REV    the commit to clone (a branch, tag or commit id; default HEAD, or
#                TALLYSCOPE_FRESH_REF). Only what is committed is in the clone.
#   --cpus N     run COMMAND on the first N processors only (as a machine with N cores would)
#   --keep       keep the unpacked system afterwards and say where it is
#   --new-base   make the base system again (new package lists) before the run
# Environment: TALLYSCOPE_FRESH_CACHE, the folder of the base system's tarball (default
# $XDG_CACHE_HOME/tallyscope-fresh, or /var/cache/tallyscope-fresh); TALLYSCOPE_FRESH_WORK, where
# each run's system is unpacked (default /var/tmp); TALLYSCOPE_FRESH_MIRROR, the Debian mirror
# (default deb.debian.org). CI and TERM are passed into the system; nothing else is.
#
# Needs root, unshare (util-linux) and a Debian package source: the base system is made once with
# mmdebstrap (scripts/setup.sh fresh installs it) and kept as a tarball, so that later runs take
# seconds to start; each run unpacks a new copy, so nothing installed by one run is there for the
# next. COMMAND runs in mount and process namespaces of its own: when it ends, fails or is
# interrupted, every process it started ends with it (the namespace's first process is ended by
# its id, and the kernel ends the rest), and the system is removed.
set -euo pipefail

me=fresh_machine.sh
say() { echo "$me: $*" >&2; }
cannot() {
    say "$*"
    exit 2
}
usage() {
    sed -n '4,15p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

ref=${TALLYSCOPE_FRESH_REF:-HEAD}
cpus=
keep=0
new_base=0
while (($#)); do
    case $1 in
    --ref)
        (($# >= 2)) || usage
        ref=$2
        shift 2
        ;;
    --cpus)
        (($# >= 2)) && [[ $2 =~ ^[1-9][0-9]*$ ]] || cannot "--cpus takes a number of processors, from 1"
        cpus=$2
        shift 2
        ;;
    --keep) keep=1 && shift ;;
    --new-base) new_base=1 && shift ;;
    --help | -h) usage ;;
    --) shift && break ;;
    -*) cannot "no option $1 (--ref, --cpus, --keep, --new-base)" ;;
    *) break ;;
    esac
done
(($#)) || usage

((EUID == 0)) || cannot "run it as root: it makes a system and runs COMMAND there as root"
command -v unshare >/dev/null || cannot "no unshare on the PATH (Debian: util-linux)"
unshare --mount --pid --fork true 2>/dev/null ||
    cannot "unshare cannot make mount and process namespaces here (a container that forbids them?)"
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
commit=$(git -C "$repo" rev-parse --verify --quiet "$ref^{commit}") ||
    cannot "\"$ref\" is no commit of $repo"
if [[ -n $cpus ]]; then
    available=$(nproc --all)
    ((cpus <= available)) || cannot "--cpus $cpus: this machine has $available processors"
fi

cache=${TALLYSCOPE_FRESH_CACHE:-${XDG_CACHE_HOME:+$XDG_CACHE_HOME/tallyscope-fresh}}
cache=${cache:-/var/cache/tallyscope-fresh}
mirror=${TALLYSCOPE_FRESH_MIRROR:-http://deb.debian.org/debian}
base=$cache/debian-12-minbase.tar

step_start=$SECONDS
step() {
    say "$1: $((SECONDS - step_start)) s"
    step_start=$SECONDS
}

# The base system, made once; two runs that start together make it once.
mkdir -p "$cache"
exec 9>"$cache/base.lock"
flock 9
if [[ ! -s $base || $new_base == 1 ]]; then
    if ! command -v mmdebstrap >/dev/null; then
        "$repo/scripts/setup.sh" fresh >&2 || cannot "mmdebstrap is not installed, and installing it failed"
    fi
    say "making the Debian 12 base system in $base (about a minute, once)"
    rm -f "$base.part"
    mmdebstrap --quiet --format=tar --variant=minbase bookworm "$base.part" "$mirror" ||
        cannot "mmdebstrap could not make the base system from $mirror (no package source?)"
    mv "$base.part" "$base"
    step "base system made"
else
    step "base system (kept, $(date -r "$base" '+%F'); --new-base makes it again)"
fi
flock -u 9

root=
namespace_pid=
finish() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [[ -n $namespace_pid ]] && kill -0 "$namespace_pid" 2>/dev/null; then
        # Once unshare is gone, --kill-child ends the namespace's first process, and with it the
        # kernel ends every process of the namespace.
        kill -KILL "$namespace_pid" 2>/dev/null || true
        wait "$namespace_pid" 2>/dev/null || true
    fi
    if [[ -n $root ]]; then
        if ((keep)); then
            say "the system is kept in $root"
        else
            rm -rf --one-file-system "$root"
            step "system removed"
        fi
    fi
    exit "$status"
}
trap finish EXIT
trap 'say "interrupted"; exit 130' INT
trap 'say "ended by a signal"; exit 143' TERM HUP

work=${TALLYSCOPE_FRESH_WORK:-/var/tmp}
root=$(mktemp -d "$work/tallyscope-fresh.XXXXXX")
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# A machine's names of itself, as Debian's installer writes them (a bare system has none, and
# there "localhost" names nothing).
printf '%s\n' "127.0.0.1 localhost" "::1 localhost ip6-localhost ip6-loopback" >"$root/etc/hosts"
step "system unpacked in $root"

git clone --quiet --no-hardlinks --no-checkout "$repo" "$root/project"
git -C "$root/project" fetch --quiet "$repo" "$commit"
git -C "$root/project" checkout --quiet --detach "$commit"
if [[ -n $(git -C "$repo" status --porcelain --untracked-files=no) && $ref == HEAD ]]; then
    say "note: the checkout has uncommitted changes; the clone has only what is committed"
fi
step "clean clone of $ref ($(git -C "$repo" rev-parse --short "$commit"))"

limit=()
[[ -n $cpus ]] && limit=(taskset --cpu-list "0-$((cpus - 1))")
say "running on a new Debian 12${cpus:+ with $cpus processors}: $*"
environment=(HOME=/root LANG=C.UTF-8 "TERM=${TERM:-dumb}"
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
[[ -n ${CI:-} ]] && environment+=("CI=$CI")
# Run in the background and waited for, so that a signal reaches the traps above at once.
"${limit[@]}" unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" bash -c '
    set -e
    root=$1
    shift
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount -t sysfs sysfs "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    mount -t tmpfs tmpfs "$root/run"
    exec chroot "$root" /usr/bin/env -i "$@"
' fresh_machine "$root" "${environment[@]}" bash -c 'cd /project && eval "$1"' COMMAND "$*" \
    </dev/null &
namespace_pid=$!
status=0
wait "$namespace_pid" || status=$?
namespace_pid=
step "COMMAND ended with status $status"
exit "$status"
