#!/usr/bin/env bash
# What the drive path alone costs: a drive playing a disc image for SECONDS
# (default 60) of real time through the SDL audio path to a null sink
# (build/bench/bench_disc_play, SDL's dummy audio driver) with no window,
# face or timers, and beside it at the same time mpv playing the same
# samples as a WAV to its null sink (`mpv --no-video --ao=null`). Prints
# each one's processor time, their ratio and the machine's load. This is a
# part of what playing a disc costs; the player itself, under X with its
# face ticking, is measured by bench/sdl_cost.py.
#
#   bench/drive_path_cost.sh [SECONDS] [image|device]
#     image   the image drive (the cue sheet read by libcue), the default
#     device  the real drive's path (paranoia on the drive thread) on the
#             same image opened as a drive
# Needs a build in build/ (scripts/test makes one), sox and mpv.
set -euo pipefail
seconds=${1:-60}
kind=${2:-image}
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/build/bench/bench_disc_play
[[ -x $bench ]] || { echo "build first: scripts/test (no $bench)"; exit 1; }
command -v mpv > /dev/null || { echo "mpv is missing (scripts/deps.sh installs it): nothing to measure beside"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The disc: one track of music-like sound, a little longer than the run.
sox -n -r 44100 -c 2 -b 16 -e signed-integer "$work/disc.wav" \
  synth $((seconds + 5)) pluck C3 pluck E4 tremolo 3 40 vol 0.5
sox "$work/disc.wav" -t raw -e signed-integer -b 16 -L "$work/disc.bin"
printf 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' > "$work/disc.cue"

# Both at once, so both see the same machine; bash's `time` gives each
# one's user and system seconds.
TIMEFORMAT='cpu %U %S'
{ time mpv --no-config --no-video --ao=null --really-quiet --length="$seconds" "$work/disc.wav"; } \
  2> "$work/mpv.time" &
mpv_pid=$!
{ time TAMBORO_BENCH_DRIVE="$kind:$work/disc.cue" TAMBORO_BENCH_SECONDS=$seconds SDL_AUDIODRIVER=dummy \
  "$bench" --benchmark_format=console > "$work/ours.out"; } 2> "$work/ours.time"
wait "$mpv_pid"

cpu() { awk '/^cpu/ {print $2 + $3}' "$1"; }
ours=$(cpu "$work/ours.time")
theirs=$(cpu "$work/mpv.time")
grep -E "PlayInRealTime|ERROR" "$work/ours.out" || true
echo "played $seconds s of real time; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'drive path (%s drive, no player): %6.2f s of processor time\n' "$kind" "$ours"
printf 'mpv:                              %6.2f s of processor time\n' "$theirs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "ratio drive path/mpv:             %6.2f\n", a / b }'
