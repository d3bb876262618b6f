#!/usr/bin/env bash
# The live sky's frames a second and the message thread's share of a core in the real program:
# the standalone application under Xvfb at 75 % (1020 x 574), the stored GL mode "live" and
# TARNWICK_GL_RENDERER naming a renderer the guard lets through, in a scratch home; once with
# the knobs still and once with SOLVANE_PERF_KNOB_HZ=60 moving one knob. The frames come from
# the sky log (SOLVANE_SKY_LOG), each line stamped as it arrives; both figures are taken over
# the same stretch, which ends before the sky's too-slow rule (5 s of slow frames) can trip
# on a software renderer.
#   bench/sky/live_frames.sh [<build-dir>] [<seconds>] [<rounds>]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
seconds=${2:-3}
rounds=${3:-3}
app="$build/Solvane_artefacts/Release/Standalone/Solvane"
[ -x "$app" ] || { echo "no program at $app" >&2; exit 1; }
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "$1"; }

# One run: prints "<frames a second> <message thread %> <whole process %>".
run() { # moving (0 or 1)
    local home log launcher pid m0 m1 p0 p1
    home=$(mktemp -d)
    log=$home/sky.log
    mkdir -p "$home/.config/Pellomar/Solvane"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="mode" val="live"/>\n</PROPERTIES>\n' \
        >"$home/.config/Pellomar/Solvane/GL.settings"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="zoom" val="0.75"/>\n</PROPERTIES>\n' \
        >"$home/.config/Pellomar/Solvane/Solvane.settings"
    local knob=()
    [ "$1" = 1 ] && knob=(SOLVANE_PERF_KNOB_HZ=60 SOLVANE_PERF_KNOB_MOVE=1)
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" SOLVANE_SKY_LOG=1 TARNWICK_GL_RENDERER="Bench GPU" "${knob[@]}" \
        xvfb-run -a -s "-screen 0 1400x900x24" bash -c \
        '"$0" 2>&1 >/dev/null | while IFS= read -r line; do printf "%s %s\n" "$(date +%s.%N)" "$line"; done >"$1"' \
        "$app" "$log" &
    launcher=$!
    pid=
    for _ in $(seq 100); do
        pid=$(pgrep -x Solvane | while read -r p; do
            { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "HOME=$home" && echo "$p"
        done | head -1)
        [ -n "$pid" ] && break
        sleep 0.1
    done
    [ -n "$pid" ] || { echo "the program did not start" >&2; kill "$launcher"; rm -rf "$home"; return 1; }
    # The first line with GL drawing, then one second for the start to settle.
    for _ in $(seq 200); do
        grep -q ', GL;' "$log" 2>/dev/null && break
        sleep 0.05
    done
    sleep 1
    local lines0 lines1
    lines0=$(wc -l <"$log")
    m0=$(ticks "/proc/$pid/task/$pid/stat")
    p0=$(ticks "/proc/$pid/stat")
    sleep "$seconds"
    m1=$(ticks "/proc/$pid/task/$pid/stat")
    p1=$(ticks "/proc/$pid/stat")
    lines1=$(wc -l <"$log")
    sleep 1.2
    kill "$pid" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    # Frames between the first log line after the start of the stretch and the last one in it.
    awk -v a="$lines0" -v b="$lines1" -v c="$m0" -v d="$m1" -v e="$p0" -v g="$p1" -v hz="$hz" -v s="$seconds" '
        / GL;/ && NR > a && NR <= b + 1 { match ($0, /frames [0-9]+/); f = substr ($0, RSTART + 7, RLENGTH - 7) + 0
            if (t0 == "") { t0 = $1; f0 = f } t1 = $1; f1 = f }
        END { m = 100 * (d - c) / hz / s; p = 100 * (g - e) / hz / s
              if (t1 == t0) printf "  nan  %5.1f  %5.1f\n", m, p
              else printf "%5.1f  %5.1f  %5.1f\n", (f1 - f0) / (t1 - t0), m, p }' "$log"
    awk -v a="$lines0" -v b="$lines1" 'NR > a && NR <= b + 1 && /PICTURES|STILL/ { found = 1 }
        END { exit ! found }' "$log" && echo "  (the sky fell back within the stretch: the figures are not the live sky's)" >&2
    rm -rf "$home"
}

printf 'live sky at 75 %%, %d s stretches, %d rounds each\n' "$seconds" "$rounds"
printf '                     frames/s  message thread %%  whole process %% (of one core)\n'
for moving in 0 1; do
    name=$([ "$moving" = 1 ] && echo "one knob at 60 Hz" || echo "knobs still      ")
    for _ in $(seq "$rounds"); do
        printf '  %s  %s\n' "$name" "$(run "$moving" | awk '{ printf "%8s  %16s  %15s", $1, $2, $3 }')"
    done
done
