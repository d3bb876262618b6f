#!/usr/bin/env bash
# Screenshots of the standalone application under Xvfb with the status corner's panels open:
# SOLVANE_OPEN=load (the DSP-load panel) and SOLVANE_OPEN=about (the about panel). Settings go
# to a scratch home folder, so the user's own are left alone.
#   tools/status-shots.sh <out-dir> [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:?usage: status-shots.sh <out-dir> [build-dir]}" && cd "$1" && pwd)
build=${2:-$here/build}
app="$build/Solvane_artefacts/Release/Standalone/Solvane"
[ -x "$app" ] || { echo "no application at $app; build it first" >&2; exit 1; }

shoot() { # word
    local home
    home=$(mktemp -d)
    HOME="$home" XDG_CONFIG_HOME="$home/.config" SOLVANE_OPEN="$1" xvfb-run -a -s "-screen 0 1600x900x24" \
        bash -c '"$0" & pid=$!; sleep 6; import -window root "$1"; kill $pid; wait $pid 2>/dev/null || true' \
        "$app" "$out/status-$1.png"
    rm -rf "$home"
    echo "wrote $out/status-$1.png"
}
shoot load
shoot about
