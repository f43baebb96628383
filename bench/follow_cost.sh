#!/usr/bin/env bash
# The cost of `standin follow` while a real player plays: the follower's CPU time over a minute
# (at most 1% of one core) and its resident memory, the most it reached (at most 16 MB). Everything
# runs on a private session bus of its own: a dbus-daemon, mpv with its MPRIS plug-in looping one
# file, and the follower on a fresh profile; each is ended by its process id at the end.
#
#   bench/follow_cost.sh [--figures] [STANDIN] [SECONDS]
#
# STANDIN defaults to build/bench/standin/standin (scripts/bench.sh builds it), else
# build/default/standin/standin; SECONDS to 60. The exit status is 1 when a figure misses its limit,
# 2 when it cannot measure. The CPU time is taken over windows of two seconds each as well; with
# --figures the output is for the benchmark program instead, a line `share PERCENT` per window
# and a line `peak_mb MB`.
set -euo pipefail

figures=0
if [[ ${1:-} == --figures ]]; then
    figures=1
    shift
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."
standin=${1:-}
if [[ -z $standin ]]; then
    standin=build/bench/standin/standin
    [[ -x $standin ]] || standin=build/default/standin/standin
fi
seconds=${2:-60}
[[ -x $standin ]] || { echo "follow_cost.sh: no standin at $standin; build it first" >&2; exit 2; }
for tool in dbus-daemon mpv sox flac; do
    command -v "$tool" >/dev/null || { echo "follow_cost.sh: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap finish EXIT

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/address" 4>"$work/pid"
pids+=("$(cat "$work/pid")")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/address")

# A track of three minutes, looped, so that mpv plays for as long as the measurement runs.
sox -n -b 16 -r 44100 -c 2 "$work/track.wav" synth 180 sine 440 vol 0.5
flac -s -f "$work/track.wav" -o "$work/track.flac"

"$standin" --profile "$work/profile" follow </dev/null >"$work/console" 2>"$work/errors" &
follower=$!
pids+=("$follower")
mpv --no-config --ao=null --vo=null --no-terminal --idle=yes --loop-file=inf \
    --script=/usr/lib/mpv-mpris/mpris.so "$work/track.flac" &
pids+=("$!")

for _ in $(seq 100); do
    grep -q "following org.mpris.MediaPlayer2.mpv" "$work/errors" && break
    sleep 0.1
done
grep -q "following org.mpris.MediaPlayer2.mpv" "$work/errors" ||
    { echo "follow_cost.sh: the follower did not pick mpv up:" >&2; cat "$work/errors" >&2; exit 2; }

# Nanoseconds on a CPU of all the follower's threads, from the scheduler's statistics (the first
# field of each /proc/PID/task/TID/schedstat); the user and system times of /proc/PID/stat count
# in ticks of 10 ms, too coarse for a minute of this.
cpu_ns() { cat /proc/"$follower"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
window=2
before=$(cpu_ns)
start=$(date +%s.%N)
shares=()
window_cpu=$before
window_start=$start
for ((passed = 0; passed < seconds; passed += window)); do
    sleep "$window"
    now_cpu=$(cpu_ns)
    now=$(date +%s.%N)
    shares+=("$(awk -v c="$((now_cpu - window_cpu))" -v a="$window_start" -v b="$now" \
        'BEGIN { printf "%.4f", 100 * c / 1e9 / (b - a) }')")
    window_cpu=$now_cpu
    window_start=$now
done
after=$window_cpu
end=$window_start
peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$follower/status")
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$follower/status")

if ((figures)); then
    printf 'share %s\n' "${shares[@]}"
    awk -v peak="$peak_kb" 'BEGIN { printf "peak_mb %.2f\n", peak * 1024 / 1e6 }'
    exit 0
fi

awk -v before="$before" -v after="$after" -v start="$start" -v end="$end" \
    -v peak="$peak_kb" -v rss="$rss_kb" 'BEGIN {
    wall = end - start
    cpu = (after - before) / 1e9
    share = 100 * cpu / wall
    peak_mb = peak / 1024
    printf "standin follow while mpv plays, over %.1f s:\n", wall
    printf "  CPU: %.4f s, %.4f%% of one core (limit 1%%)\n", cpu, share
    printf "  resident memory: %.1f MB at the end, %.1f MB at most (limit 16 MB)\n", rss / 1024, peak_mb
    exit (share <= 1 && peak_mb <= 16) ? 0 : 1
}'
