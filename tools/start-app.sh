#!/usr/bin/env bash
# Starts the main program from a build folder. Until the standalone application exists this
# renders a short demo through the engine into a WAV file.
set -euo pipefail
build=$1
if [ -x "$build/Solvane_artefacts/Release/Standalone/Solvane" ]; then
    exec "$build/Solvane_artefacts/Release/Standalone/Solvane"
fi
out="$build/solvane-demo.wav"
"$build/tools/render/solvane_render" --demo "$out"
echo "Demo written to $out"
