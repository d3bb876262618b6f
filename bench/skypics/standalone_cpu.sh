#!/usr/bin/env bash
# The real program's CPU use with the picture sky: the standalone application under Xvfb at
# 100 % (1360 x 765), SOLVANE_SKY=pictures, in a scratch home; after the face has settled, its
# process's CPU time over a stretch of seconds as a share of one core (audio included when a
# device opens; run it with a JACK dummy server for a fixed load, or without any device), and
# its resident memory at the end (with a JACK server running, the server's shared memory that
# the program maps counts in it: about 100 MB, shown on a line of its own). The environment passes on (SOLVANE_PERF_KNOB_HZ=60 repaints
# a knob 60 times a second).
#   bench/skypics/standalone_cpu.sh [<build-dir>] [<seconds>]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
seconds=${2:-10}
app="$build/Solvane_artefacts/Release/Standalone/Solvane"
[ -x "$app" ] || { echo "no program at $app" >&2; exit 1; }
home=$(mktemp -d)
trap '[ -z "$launcher" ] || kill "$launcher" 2>/dev/null || true; rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/.config SOLVANE_SKY=pictures \
    xvfb-run -a -s "-screen 0 1920x1200x24" "$app" >/dev/null 2>&1 &
launcher=$!
pid=
for _ in $(seq 100); do
    pid=$(pgrep -x Solvane -P "$launcher" || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "the program did not start" >&2; exit 1; }
sleep 5
# The whole process, and its main thread (the message thread: the sky, the face, X11).
ticks() { awk '{ print $14 + $15 }' "$1"; }
hz=$(getconf CLK_TCK)
p0=$(ticks "/proc/$pid/stat")
m0=$(ticks "/proc/$pid/task/$pid/stat")
sleep "$seconds"
p1=$(ticks "/proc/$pid/stat")
m1=$(ticks "/proc/$pid/task/$pid/stat")
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
shm=$(awk '/^RssShmem/ { print $2 }' "/proc/$pid/status")
awk -v a="$p0" -v b="$p1" -v c="$m0" -v d="$m1" -v hz="$hz" -v s="$seconds" -v rss="$rss" -v shm="$shm" 'BEGIN {
    printf "standalone with the picture sky at 100 %%, over %d s, in %% of one core:\n", s
    printf "  message thread (sky, face, window)  %5.1f\n", 100 * (d - c) / hz / s
    printf "  whole process (audio included)      %5.1f\n", 100 * (b - a) / hz / s
    printf "  resident memory at the end, MB      %5.1f\n", rss / 1024
    printf "  of it shared memory (JACK), MB      %5.1f\n", shm / 1024 }'
kill "$pid" 2>/dev/null || true
# xvfb-run takes its server down once the program has gone.
wait "$launcher" 2>/dev/null || true
launcher=
