#!/usr/bin/env bash
# The plug-in's face in a real host with the picture sky: the LV2 bundle's editor in jalv.gtk3
# under Xvfb at 100 % (the face's window 1360 x 765), SOLVANE_SKY=pictures, in a scratch home,
# on a dummy JACK server of its own (48 kHz, 256 frames, not realtime). After the face has
# settled, each busy thread's CPU time over a stretch of seconds as a share of one core, with
# the thread that paints the face called out, the whole process's share (the audio included),
# and the resident memory at the end (the JACK server's shared memory that jalv maps counts in
# it, so it is shown on a line of its own).
# While an LV2 editor is open, JUCE's message loop runs on the host's thread, pumped by the
# UI's idle call (JUCE stops its own plug-in message thread for that time): in jalv that is the
# GTK main thread, so the face is painted there. JACK's process thread (the plug-in's audio) is
# the one waiting on the client's semaphore in /dev/shm/jack_sem.*. A thread whose name starts
# with "sky" composes the picture sky's frames for the face, and counts in the face's total.
#   bench/skypics/lv2_cpu.sh [<build-dir>] [<seconds>] [<screenshot.png>]
# LV2_SHOT=<png> does what the third argument does: a picture of the whole Xvfb screen, taken
# as the measuring ends, to see that the face with its sky was showing. LV2_UI_HZ=<rate> asks
# jalv to call the UI's idle that often (jalv's own rate otherwise, 30 Hz here), which bounds the
# face's frame rate. The environment passes on (SOLVANE_PERF_KNOB_HZ=60 repaints a knob 60
# times a second).
set -euo pipefail

# Inside xvfb-run (the script runs itself there): start jalv, let the face settle, measure it,
# take the picture. Arguments: seconds, picture path (may be empty), jalv's log.
if [ -n "${LV2_CPU_INSIDE:-}" ]; then
    seconds=$1 shot=$2 log=$3
    hz_flag=()
    [ -n "${LV2_UI_HZ:-}" ] && hz_flag=(-r "$LV2_UI_HZ")
    jalv.gtk3 "${hz_flag[@]}" "$LV2_CPU_URI" >"$log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
    sleep 5
    kill -0 "$pid" 2>/dev/null || { echo "jalv.gtk3 did not stay up; its log:" >&2; cat "$log" >&2; exit 1; }
    # The face's own window is the innermost one on the screen (no window manager under Xvfb:
    # jalv's top-level, GTK's socket, suil's plug, JUCE's window).
    face=$(xwininfo -root -tree | awk '{ depth = match($0, /[^ ]/) }
               match($0, / [0-9]+x[0-9]+\+/) && depth > best { best = depth; found = substr($0, RSTART + 1, RLENGTH - 2) }
               END { print found }')
    [ -n "$face" ] || { echo "no window of the face on the screen; jalv's log:" >&2; cat "$log" >&2; exit 1; }
    # CPU ticks (user + system) of a /proc stat file; the name in parentheses may hold spaces.
    ticks() { sed 's/^.*) //' "$1" | awk '{ print $12 + $13 }'; }
    # "tid ticks" for every thread.
    snapshot() {
        local stat tid
        for stat in /proc/"$pid"/task/*/stat; do
            tid=${stat%/stat}
            tid=${tid##*/}
            echo "$tid $(ticks "$stat" 2>/dev/null || echo 0)"
        done
    }
    # The threads waiting (futex) on the plug-in client's semaphore in JACK's shared memory.
    jack_waiters() {
        local lo hi sc nr addr tid
        read -r lo hi < <(awk '/\/dev\/shm\/jack_sem\./ && $NF !~ /_(system|freewheel)$/ { split($1, r, "-"); print r[1], r[2]; exit }' "/proc/$pid/maps")
        [ -n "${lo:-}" ] || return 0
        for sc in /proc/"$pid"/task/*/syscall; do
            read -r nr addr _ 2>/dev/null <"$sc" || continue
            [ "$nr" = 202 ] || continue
            if (( addr >= 0x$lo && addr < 0x$hi )); then
                tid=${sc%/syscall}
                echo "${tid##*/}"
            fi
        done
    }
    hz=$(getconf CLK_TCK)
    scratch=$(dirname "$log")
    snapshot >"$scratch/t0"
    jack_waiters >"$scratch/jack"
    p0=$(ticks "/proc/$pid/stat")
    sleep "$seconds"
    p1=$(ticks "/proc/$pid/stat")
    snapshot >"$scratch/t1"
    jack_waiters >>"$scratch/jack"
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    shm=$(awk '/^RssShmem/ { print $2 }' "/proc/$pid/status")
    for tid in $(ls "/proc/$pid/task"); do
        echo "$tid $(cat 2>/dev/null "/proc/$pid/task/$tid/comm" || echo gone)"
    done >"$scratch/names"
    [ -z "$shot" ] || import -window root "$shot"
    awk -v pid="$pid" -v hz="$hz" -v s="$seconds" -v a="$p0" -v b="$p1" -v rss="$rss" -v shm="$shm" \
        -v face="$face" -v knob="${SOLVANE_PERF_KNOB_HZ:-}" -v ui="$(awk '/^Update rate:/ { print $3 }' "$log")" '
        FILENAME ~ /t0$/ { t0[$1] = $2; next }
        FILENAME ~ /t1$/ { t1[$1] = $2; next }
        FILENAME ~ /jack$/ { jack[$1] = 1; next }
        FILENAME ~ /names$/ { name[$1] = substr($0, length($1) + 2); next }
        function share(t) { return (t in t1) ? 100 * (t1[t] - ((t in t0) ? t0[t] : 0)) / hz / s : 0 }
        END {
            printf "LV2 face in jalv.gtk3 with the picture sky, face window %s", face
            if (knob != "") printf ", knob at %s Hz", knob
            printf ", UI idle at %s Hz, over %d s, in %% of one core:\n", (ui != "") ? ui : "?", s
            n = 0
            for (t in t1) if (share(t) > 0) busy[++n] = t
            for (i = 2; i <= n; i++) # busiest first
                for (j = i; j > 1 && share(busy[j]) > share(busy[j - 1]); j--) { k = busy[j]; busy[j] = busy[j - 1]; busy[j - 1] = k }
            faces = share(pid)
            for (i = 1; i <= n; i++) {
                t = busy[i]
                what = ""
                if (t == pid) what = "main: GTK loop, JUCE message loop via the UI idle: face, X11"
                else if (t in jack) what = "JACK process thread: the audio"
                else if (name[t] ~ /^sky/) { what = "the picture sky'"'"'s frames, off the message thread"; faces += share(t) }
                else if (name[t] ~ /^JUCE Plugin Mes/) what = "JUCE plug-in loop thread, awake though the UI is open"
                printf "    thread %-7s %-16s %5.1f%s\n", t, (t in name) ? name[t] : "?", share(t), (what != "") ? "  <- " what : ""
            }
            printf "  message thread (the face, jalv main) %5.1f\n", share(pid)
            printf "  face in all (with its sky worker)    %5.1f\n", faces
            printf "  whole process (audio included)       %5.1f\n", 100 * (b - a) / hz / s
            printf "  resident memory at the end, MB       %5.1f\n", rss / 1024
            printf "  of it shared memory (JACK), MB       %5.1f\n", shm / 1024
        }' "$scratch/t0" "$scratch/t1" "$scratch/jack" "$scratch/names"
    # jalv's own lines, less its banner ("Key: value") and its goodbye.
    grep -Ev '^[A-Za-z][A-Za-z ]*: |^Exiting\.\.\.$|^$' "$log" | sed 's/^/  jalv: /' || true
    exit 0
fi

here=$(cd "$(dirname "$0")/../.." && pwd)
self=$here/bench/skypics/$(basename "$0")
build=$(realpath -m "${1:-$here/build}")
seconds=${2:-10}
shot=${3:-${LV2_SHOT:-}}
[ -z "$shot" ] || shot=$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")
bundle="$build/Solvane_artefacts/Release/LV2/Solvane.lv2"
[ -f "$bundle/manifest.ttl" ] || { echo "no LV2 bundle at $bundle" >&2; exit 1; }
uri=$(awk '/a lv2:Plugin/ { print prev } { prev = $0 }' "$bundle/manifest.ttl" | tr -d '<> \t' | head -1)
[ -n "$uri" ] || { echo "no plug-in URI in $bundle/manifest.ttl" >&2; exit 1; }
home=$(mktemp -d)
jack=
launcher=
trap '[ -z "$launcher" ] || kill "$launcher" 2>/dev/null || true
      [ -z "$jack" ] || { kill "$jack" 2>/dev/null || true; wait "$jack" 2>/dev/null || true; }
      rm -rf "$home"' EXIT
server=lv2bench$$
export HOME=$home XDG_CONFIG_HOME=$home/.config
jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >"$home/jackd.log" 2>&1 &
jack=$!
jack_wait -s "$server" -w -t 10 >/dev/null 2>&1 || { echo "the JACK server did not start; its log:" >&2; cat "$home/jackd.log" >&2; exit 1; }
# jalv connects to this server only; it starts none of its own.
JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 LV2_PATH=$(dirname "$bundle") SOLVANE_SKY=pictures \
    LV2_CPU_INSIDE=1 LV2_CPU_URI=$uri \
    xvfb-run -a -s "-screen 0 1920x1200x24" bash "$self" "$seconds" "$shot" "$home/jalv.log" &
launcher=$!
status=0
wait "$launcher" || status=$?
launcher=
exit "$status"
