#!/usr/bin/env bash
# The cost of `standin follow`, on a private session bus of its own (a dbus-daemon, a player and
# the follower on a fresh profile; each is ended by its process id at the end, also on Ctrl-C).
#
# Idle, beside a real player: mpv with its MPRIS plug-in loops one file; the follower's CPU time
# over SECONDS (at most 1% of one core), also over windows of two seconds each, and its resident
# memory, the most it reached (at most 16 MB).
#
# Under a flood (--flood PLAYER, the tests' own MPRIS player, mpris_test_player): one track plays,
# then for SECONDS the player sends floods of PropertiesChanged signals, by turns 20,000 that name
# the volume as changed without its value and 2,000 that each start a new track; right after each
# flood `standin send` asks the follower for a report, and the wall time until it answers is
# taken (at most 1 s), with the follower's resident memory at its most (at most 32 MB).
#
#   bench/follow_cost.sh [--figures] [--flood PLAYER] [STANDIN] [SECONDS]
#
# STANDIN defaults to build/bench/standin/standin (scripts/bench.sh builds it), else
# build/default/standin/standin; SECONDS to 60. The exit status is 1 when a figure misses its limit,
# 2 when it cannot measure. With --figures the output is for the benchmark program instead: a line
# `share PERCENT` per window (idle) or `send_s SECONDS` per answer (flood), and `peak_mb MB`.
set -euo pipefail

figures=0
player=""
while (($#)); do
    case $1 in
        --figures) figures=1 ;;
        --flood)
            player=$2
            shift
            ;;
        *) break ;;
    esac
    shift
done
cd "$(dirname "${BASH_SOURCE[0]}")/.."
standin=${1:-}
if [[ -z $standin ]]; then
    standin=build/bench/standin/standin
    [[ -x $standin ]] || standin=build/default/standin/standin
fi
seconds=${2:-60}
cannot() {
    echo "follow_cost.sh: $*" >&2
    exit 2
}
[[ -x $standin ]] || cannot "no standin at $standin; build it first"
if [[ -n $player ]]; then
    [[ -x $player ]] || cannot "no test player at $player"
    tools=(dbus-daemon)
else
    tools=(dbus-daemon mpv sox flac)
fi
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || cannot "$tool is not installed"
done

work=$(mktemp -d)
pids=()
finish() {
    exec 3>&- 2>/dev/null || true
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The bus stays a child of this script, in its process group, and is ended by its process id.
dbus-daemon --session --nofork --print-address=3 3>"$work/address" 2>"$work/bus.errors" &
pids+=("$!")
for _ in $(seq 100); do
    [[ $(wc -l <"$work/address") -ge 1 ]] && break
    sleep 0.05
done
if [[ $(wc -l <"$work/address") -lt 1 ]]; then
    cat "$work/bus.errors" >&2
    cannot "the private bus did not start"
fi
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/address")
export DBUS_SESSION_BUS_ADDRESS

"$standin" --profile "$work/profile" follow </dev/null >"$work/console" 2>"$work/errors" &
follower=$!
pids+=("$follower")

# Waits up to ten seconds for `text` in `file`.
wait_for() {
    for _ in $(seq 100); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

if [[ -n $player ]]; then
    mkfifo "$work/player.in"
    "$player" bench <"$work/player.in" >"$work/player.out" 2>/dev/null &
    pids+=("$!")
    exec 3>"$work/player.in"
    wait_for "$work/player.out" ready || cannot "the test player did not start"
    # Sends a command line to the player and waits until it is done.
    say() {
        local done_before
        done_before=$(grep -c '^done ' "$work/player.out" || true)
        echo "$1" >&3
        for _ in $(seq 600); do
            (($(grep -c '^done ' "$work/player.out" || true) > done_before)) && return 0
            sleep 0.05
        done
        cannot "the test player did not answer $1"
    }
    name=org.mpris.MediaPlayer2.bench
else
    # A track of three minutes, looped, so that mpv plays for as long as the measurement runs.
    sox -n -b 16 -r 44100 -c 2 "$work/track.wav" synth 180 sine 440 vol 0.5
    flac -s -f "$work/track.wav" -o "$work/track.flac"
    mpv --no-config --ao=null --vo=null --no-terminal --idle=yes --loop-file=inf \
        --script=/usr/lib/mpv-mpris/mpris.so "$work/track.flac" &
    pids+=("$!")
    name=org.mpris.MediaPlayer2.mpv
fi
wait_for "$work/errors" "following $name" ||
    { cat "$work/errors" >&2; cannot "the follower did not pick $name up"; }

peak_mb() { awk '/^VmHWM:/ { printf "%.2f", $2 * 1024 / 1e6 }' "/proc/$follower/status"; }

if [[ -n $player ]]; then
    for line in "meta mpris:trackid o /bench/1" "meta xesam:title s One" \
        "meta mpris:length x 60000000" "set PlaybackStatus s Playing" "emit" \
        "set Volume d 0.5"; do
        say "$line"
    done
    sends=()
    end=$((SECONDS + seconds))
    turn=0
    while ((SECONDS < end)); do
        if ((turn++ % 2)); then say "flood-tracks 2000"; else say "flood 20000 Volume"; fi
        start=$(date +%s.%N)
        "$standin" --profile "$work/profile" send "Tallyscope to console/Status" >/dev/null 2>&1 ||
            cannot "standin send failed during the flood"
        now=$(date +%s.%N)
        sends+=("$(awk -v a="$start" -v b="$now" 'BEGIN { printf "%.4f", b - a }')")
    done
    peak=$(peak_mb)
    if ((figures)); then
        printf 'send_s %s\n' "${sends[@]}"
        echo "peak_mb $peak"
        exit 0
    fi
    printf '%s\n' "${sends[@]}" | sort -n | awk -v peak="$peak" '{ s[NR] = $1 } END {
        printf "standin follow under a flood of signals, %d floods:\n", NR
        printf "  standin send answered in %.3f s at the median, %.3f s at most (limit 1 s)\n", s[int((NR + 1) / 2)], s[NR]
        printf "  resident memory: %.1f MB at most (limit 32 MB)\n", peak
        exit (s[NR] <= 1 && peak <= 32) ? 0 : 1
    }'
    exit
fi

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
peak=$(peak_mb)
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$follower/status")

if ((figures)); then
    printf 'share %s\n' "${shares[@]}"
    echo "peak_mb $peak"
    exit 0
fi
awk -v before="$before" -v after="$after" -v start="$start" -v end="$end" \
    -v peak="$peak" -v rss="$rss_kb" 'BEGIN {
    wall = end - start
    cpu = (after - before) / 1e9
    share = 100 * cpu / wall
    printf "standin follow while mpv plays, over %.1f s:\n", wall
    printf "  CPU: %.4f s, %.4f%% of one core (limit 1%%)\n", cpu, share
    printf "  resident memory: %.1f MB at the end, %.1f MB at most (limit 16 MB)\n", rss * 1024 / 1e6, peak
    exit (share <= 1 && peak <= 16) ? 0 : 1
}'
