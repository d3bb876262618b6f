#!/usr/bin/env bash
# Screenshots of the standalone application's input menu: starts a JACK dummy server of its own
# with four capture channels (so the shared default server is left alone), plays a tone into
# the application's third input, opens the input menu (SOLVANE_OPEN=input) in a window under
# Xvfb, and writes PNGs of it: as opened, after a click on IN 3, after a Shift-click on IN 4
# (summed) and after a Ctrl-click on IN 2 (stereo pair).
#   tools/input-shots.sh <out-dir> [build-dir]   (SOLVANE_SHOT_INPUTS=12: a dummy with 12 inputs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/input-shots.sh <out-dir> [build-dir]}
build=${2:-$here/build}
app="$build/Solvane_artefacts/Release/Standalone/Solvane"
[ -x "$app" ] || { echo "No application at $app; build it first: tools/setup.sh build" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

server="solvane-shots-$$"
scratch=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1
jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 -C "${SOLVANE_SHOT_INPUTS:-4}" -P 2 >"$scratch/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.2; done

mkdir -p "$scratch/.config"
cat >"$scratch/.config/Solvane.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

# A 440 Hz beep ten times a second, to make the third input's meter move.
jack_metro -n tone -b 600 -f 440 -D 80 -A 0.5 >/dev/null 2>&1 &
pids+=($!)

cat >"$scratch/run.sh" <<SH
#!/usr/bin/env bash
set -u
HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" SOLVANE_OPEN=input "$app" 2>"$scratch/app.log" &
app=\$!
for _ in \$(seq 100); do jack_lsp 2>/dev/null | grep -q ':in_3\$' && break; sleep 0.2; done
client=\$(jack_lsp | grep ':in_3\$' | head -1 | cut -d: -f1)
jack_disconnect system:capture_3 "\$client:in_3" 2>/dev/null || true
jack_connect tone:600_bpm "\$client:in_3"
sleep 4
import -window root "$out/input-menu.png"
# The list's cells, found from the menu window: the newest window of the program.
menu=\$(xdotool search --pid \$app | tail -1)
eval \$(xdotool getwindowgeometry --shell "\$menu")
echo "menu window at \$X,\$Y size \$WIDTH x \$HEIGHT" >&2
cell() { # input (0-based, up to 8 inputs): the middle of its cell, below the menu's heading
    echo \$((X + 60)) \$((Y + 78 + \$1 * 28))
}
xdotool mousemove \$(cell 2) click 1; sleep 1
import -window root "$out/input-menu-in3.png"
xdotool mousemove \$(cell 3) keydown shift click 1 keyup shift; sleep 1
import -window root "$out/input-menu-in3+4.png"
xdotool mousemove \$(cell 1) keydown ctrl click 1 keyup ctrl; sleep 1
xdotool getmouselocation >&2
import -window root "$out/input-menu-in3-2.png"
kill \$app
wait \$app
SH
chmod +x "$scratch/run.sh"
xvfb-run -a -s "-screen 0 1280x800x24" "$scratch/run.sh"
echo "wrote $out/input-menu*.png"
