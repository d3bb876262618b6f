#!/usr/bin/env bash
# Writes PNGs of the face, without a display of your own:
#   face-*.png    painted offscreen: 75, 100 and 200 %, a 1920 x 1200 full screen, each with
#                 the PRO row closed and open (solvane_faceshots)
#   window-*.png  the real program's window under Xvfb with a fresh home folder: 100 %, 75 %
#                 and full screen (SOLVANE_START_FULLSCREEN), and with the picture sky
#                 (SOLVANE_SKY=pictures) at 75, 100 and 200 %
# usage: tools/face-shots.sh [out-dir (default build/face-shots)] [build-dir (default build)]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$here/build/face-shots}")
build=$(realpath -m "${2:-$here/build}")
mkdir -p "$out"

"$build/tools/faceshots/solvane_faceshots" "$out"

app="$build/Solvane_artefacts/Release/Standalone/Solvane"
[ -x "$app" ] || { echo "no $app; build first: tools/setup.sh build" >&2; exit 1; }

shot() { # name zoom [VAR=value ...]; SCREEN=<w>x<h>x24 for a larger screen
    local name=$1 zoom=$2 screen=${SCREEN:-1920x1200x24}
    shift 2
    local home
    home=$(mktemp -d)
    mkdir -p "$home/.config/Pellomar/Solvane"
    cat >"$home/.config/Pellomar/Solvane/Solvane.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES><VALUE name="zoom" val="$zoom"/></PROPERTIES>
XML
    # The input stays unmuted so that the face is not pushed down by the mute notice.
    cat >"$home/.config/Solvane.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES><VALUE name="shouldMuteInput" val="0"/></PROPERTIES>
XML
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@" \
        xvfb-run -a -s "-screen 0 $screen" bash -c \
        "\"$app\" >/dev/null 2>&1 & pid=\$!; sleep 4; import -window root \"$out/$name.png\"; kill \$pid; wait \$pid || true"
    echo "wrote $out/$name.png"
    rm -rf "$home"
}

shot window-100 1.0
shot window-75 0.75
shot window-fullscreen 1.0 SOLVANE_START_FULLSCREEN=1
shot window-pictures-75 0.75 SOLVANE_SKY=pictures
shot window-pictures-100 1.0 SOLVANE_SKY=pictures
SCREEN=2880x1700x24 shot window-pictures-200 2.0 SOLVANE_SKY=pictures
