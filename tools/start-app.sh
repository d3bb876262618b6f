#!/usr/bin/env bash
# Starts the standalone application from a build folder (default: build/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
for config in Release RelWithDebInfo Debug MinSizeRel; do
    app="$build/Solvane_artefacts/$config/Standalone/Solvane"
    if [ -x "$app" ]; then
        exec "$app"
    fi
done
echo "No Solvane application in $build; build it first: tools/setup.sh build" >&2
exit 1
