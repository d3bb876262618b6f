#!/usr/bin/env bash
# The real program with the picture sky, an older build against this one on the same machine:
# standalone_cpu.sh on each in turn, alternating (the older first in odd rounds, the newer first
# in even ones), then the medians of the message thread's and the whole process's share of one
# core and of the resident memory (less a JACK server's shared memory), and the newer's medians
# as a share of the older's.
#   bench/skypics/ab_standalone.sh <old-build-dir> [<new-build-dir>] [<rounds>] [<seconds>]
# The environment passes on to both (SOLVANE_PERF_KNOB_HZ=60 for a knob repainted at 60 Hz).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
old=${1:?usage: ab_standalone.sh <old-build-dir> [<new-build-dir>] [<rounds>] [<seconds>]}
new=${2:-$here/build}
rounds=${3:-5}
seconds=${4:-10}
figures() { # build dir -> "thread process rss"
    "$here/bench/skypics/standalone_cpu.sh" "$1" "$seconds" \
        | awk '/message thread/ { t = $NF } /whole process/ { p = $NF } /resident/ { r = $NF } /shared memory/ { s = $NF }
               END { print t, p, r - s }'
}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then order="old new"; else order="new old"; fi
    for side in $order; do
        dir=$old
        [ "$side" = new ] && dir=$new
        line=$(figures "$dir")
        echo "round $round $side: thread $(echo "$line" | cut -d' ' -f1) %, process $(echo "$line" | cut -d' ' -f2) %, resident $(echo "$line" | cut -d' ' -f3) MB"
        echo "$side $line" >>"$results"
    done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for side in old new; do
    for col in 2 3 4; do
        awk -v s="$side" -v c="$col" '$1 == s { print $c }' "$results" | median
    done | paste -sd' ' | sed "s/^/$side /"
done | awk '{ t[$1] = $2; p[$1] = $3; r[$1] = $4 } END {
    printf "medians           old      new    new/old\n"
    printf "  thread %%     %7.1f  %7.1f  %6.0f %%\n", t["old"], t["new"], 100 * t["new"] / t["old"]
    printf "  process %%    %7.1f  %7.1f  %6.0f %%\n", p["old"], p["new"], 100 * p["new"] / p["old"]
    printf "  resident MB  %7.1f  %7.1f  %6.0f %%\n", r["old"], r["new"], 100 * r["new"] / r["old"] }'
