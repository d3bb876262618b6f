#!/usr/bin/env bash
# Screenshots of the standalone application's sky under Xvfb (Mesa's llvmpipe): the live sky with
# the stored mode "live" (sky-live.png, taken before the too-slow rule can trip), and the picture
# sky that a forced failure of the context falls back to (sky-fell-back.png), with its GL.log.
# Settings go to a scratch home folder, so the user's own are left alone.
#   tools/sky-shots.sh <out-dir> [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:?usage: sky-shots.sh <out-dir> [build-dir]}" && cd "$1" && pwd)
build=${2:-$here/build}
app="$build/Solvane_artefacts/Release/Standalone/Solvane"
[ -x "$app" ] || { echo "no application at $app; build it first" >&2; exit 1; }

shoot() { # name, seconds, environment...
    local name=$1 seconds=$2 home
    shift 2
    home=$(mktemp -d)
    mkdir -p "$home/.config/Pellomar/Solvane"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="mode" val="live"/>\n</PROPERTIES>\n' \
        >"$home/.config/Pellomar/Solvane/GL.settings"
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" SOLVANE_SKY_LOG=1 "$@" xvfb-run -a -s "-screen 0 1400x900x24" \
        bash -c '"$0" 2>"$2" & pid=$!; sleep "$3"; import -window root "$1"; kill $pid; wait $pid 2>/dev/null || true' \
        "$app" "$out/sky-$name.png" "$out/sky-$name.log" "$seconds"
    cp "$home/.config/Pellomar/Solvane/GL.log" "$out/sky-$name.gl.log" 2>/dev/null || true
    rm -rf "$home"
    echo "wrote $out/sky-$name.png"
}
shoot live 4
shoot fell-back 5 TARNWICK_GL_FAIL=init
