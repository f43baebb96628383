#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each of them for SECONDS (default 60), all at the same time, from fresh seed corpora, the
# kept regression inputs and the corpus earlier runs left. Prints the executions and coverage of
# every target, and fails when one of them finds an input that breaks its checks.
#   scripts/fuzz.sh [SECONDS]
#   TALLYSCOPE_BUILD_ROOT  where the build tree goes (default: build/ in the checkout)
# A failing input is kept under BUILD/fuzz/artifacts/TARGET/; once the fault is fixed, copy it into
# fuzz/regressions/TARGET/, where the reliability tests replay it in every build.
set -euo pipefail

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh"
build_root=$(realpath -m "${TALLYSCOPE_BUILD_ROOT:-$repo/build}")
dir=$build_root/fuzz
targets=(restore text_to_number title_format script shell_line audio_file history_look
    listenbrainz_read scrobbler_log_read)

echo "=== fuzz: configure and build"
CC=clang-14 CXX=clang++-14 cmake -S "$repo/fuzz" -B "$dir" -G Ninja -DTALLYSCOPE_FUZZ=ON \
    -DTALLYSCOPE_WERROR=ON -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$dir" -j "$(nproc)"

echo "=== fuzz: seed corpora"
rm -rf "$dir/seeds"
"$dir/make_seeds" "$dir/seeds"
mkdir -p "$dir/seeds/script"
cp "$repo"/fuzz/seeds/*.script "$repo"/standin/program/*.script "$dir/seeds/script/" 2>/dev/null || true
shopt -s nullglob
for session in "$repo"/tests/*/*.script; do
    cp "$session" "$dir/seeds/script/"
done
shopt -u nullglob
# The shell reads the lines of scripts as typed.
mkdir -p "$dir/seeds/shell_line"
cp "$dir"/seeds/script/* "$dir/seeds/shell_line/"
# The audio reader's: a quarter of a second in every format the installed encoders write, tagged,
# each under every extension the reader takes.
if [[ -x $dir/make_audio_seeds ]]; then
    encoded=$dir/seeds/encoded
    mkdir -p "$encoded"
    sox -n -r 8000 -b 16 -c 1 "$encoded/tone.wav" synth 0.25 sine 440
    sox "$encoded/tone.wav" -b 8 "$encoded/tone.aiff"
    flac -s --no-padding -T TITLE=Tone -T RATING=3 -o "$encoded/tone.flac" "$encoded/tone.wav"
    flac -s --no-padding --ogg -T DATE=2001 -o "$encoded/tone.oga" "$encoded/tone.wav"
    lame --quiet -b 32 --tt Tone --tv TXXX=PLAY_COUNT=2 "$encoded/tone.wav" "$encoded/tone.mp3"
    lame --quiet -V 9 "$encoded/tone.wav" "$encoded/vbr.mp3"
    oggenc -Q -q 0 -c TITLE=Tone -o "$encoded/tone.ogg" "$encoded/tone.wav"
    opusenc --quiet --bitrate 16 "$encoded/tone.wav" "$encoded/tone.opus"
    wavpack -q -y -w Year=1999 "$encoded/tone.wav" -o "$encoded/tone.wv"
    "$dir/make_audio_seeds" "$encoded" "$dir/seeds"
fi

# The history look's: histories that the store's own writer makes.
if [[ -x $dir/make_history_seeds ]]; then
    "$dir/make_history_seeds" "$dir/seeds"
fi

# The listen readers': the hand-written files of the import tests, and the listens that the
# history tests export.
mkdir -p "$dir/seeds/listenbrainz_read" "$dir/seeds/scrobbler_log_read"
cp "$repo"/tests/history/imports/*.json* "$repo"/tests/history/expected/*.jsonl \
    "$dir/seeds/listenbrainz_read/"
cp "$repo"/tests/history/imports/*.log "$dir/seeds/scrobbler_log_read/"

# Options by target beyond the common ones.
declare -A extra=(
    [restore]="-max_len=8192 -dict=$dir/seeds/restore.dict"
    [shell_line]="-max_len=65536"
    [audio_file]="-max_len=16384 -dict=$dir/seeds/audio_file.dict"
    [history_look]="-max_len=65536"
    [listenbrainz_read]="-max_len=8192"
    [scrobbler_log_read]="-max_len=8192"
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/fuzz/lsan.supp}

# An input that takes longer than this is a hang. TagLib's parsers make many small allocations,
# which AddressSanitizer's bookkeeping slows far more than the parsing: a crafted ASF header of
# 2.6 kB took 7.8 s under it on a quiet processor (13 ms in the program), and more than 10 s with
# every target running on two processors.
hang_seconds=60

run_target() {
    local target=$1
    mkdir -p "$dir/corpus/$target" "$dir/artifacts/$target" "$dir/seeds/$target"
    local inputs=("$dir/corpus/$target" "$dir/seeds/$target")
    [[ -d $repo/fuzz/regressions/$target ]] && inputs+=("$repo/fuzz/regressions/$target")
    # shellcheck disable=SC2086 # the extra options are words
    "$dir/${target}_fuzz" -max_total_time="$seconds" -timeout="$hang_seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$target/" ${extra[$target]:-} "${inputs[@]}" \
        >"$dir/logs/$target.log" 2>&1
}

echo "=== fuzz: run each target for $seconds s"
rm -rf "$dir/logs"
mkdir -p "$dir/logs"
for target in "${targets[@]}"; do
    if [[ ! -x $dir/${target}_fuzz ]]; then
        echo "$target: the build made no $dir/${target}_fuzz" >&2
        exit 1
    fi
done
declare -A pids=()
for target in "${targets[@]}"; do
    run_target "$target" &
    pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
    status=0
    wait "${pids[$target]}" || status=$?
    log=$dir/logs/$target.log
    # libFuzzer's last status line: "#EXECS DONE cov: N ft: N corp: N/SIZE ...".
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(sed -En 's/.* cov: ([0-9]+).*/\1/p' <<<"$done_line")
    features=$(sed -En 's/.* ft: ([0-9]+).*/\1/p' <<<"$done_line")
    corpus=$(sed -En 's/.* corp: ([0-9]+)\/.*/\1/p' <<<"$done_line")
    if ((status == 0)) && [[ -n $done_line ]]; then
        echo "$target: #execs ${execs:-?} cov: ${cov:-?} ft: ${features:-?} corpus: ${corpus:-?} inputs"
    else
        failed=1
        echo "$target: FAILED (status $status) after #execs ${execs:-?}; log: $log" >&2
        grep -E 'broken rule|ERROR: |SUMMARY: |runtime error|Test unit written' "$log" >&2 || tail -n 30 "$log" >&2
        echo "$target: once fixed, copy the input into fuzz/regressions/$target/" >&2
    fi
done
exit "$failed"
