#!/usr/bin/env bash
# A/B speed of the chain: this checkout's tree (uncommitted changes included) against a named
# git revision, each built by its own tree's engine-only build into a shared library, both run
# in one process in alternating rounds on one pinned core (see bench/ab/ab_bench.cpp).
#   bench/ab.sh [--new REV] [BASE_REV] [seconds per round (0.5)] [pairs (400)] [setting]
# BASE_REV defaults to 406f9b1; --new REV measures a second revision instead of the tree.
# SOLVANE_BENCH_CPU picks the core (default: the one the harness starts on); SOLVANE_AB_DISPATCH
# (all, avx2, avx512f or none) builds both sides with only those vector versions.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
newrev=""
if [ "${1:-}" = "--new" ]; then
    newrev=$2
    shift 2
fi
baserev=${1:-406f9b1}
[ $# -gt 0 ] && shift
dispatch=${SOLVANE_AB_DISPATCH:-all}
out=${SOLVANE_AB_DIR:-$here/build-ab}
[ "$dispatch" = all ] || out=$out-$dispatch
jobs=${SOLVANE_JOBS:-6}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# A revision's tree, unpacked once under the output folder.
tree_of() { # revision -> prints the folder
    local sha
    sha=$(git -C "$here" rev-parse --short=10 "$1^{commit}")
    if [ ! -d "$out/tree-$sha" ]; then
        rm -rf "$out/tree-$sha.part"
        mkdir -p "$out/tree-$sha.part"
        git -C "$here" archive "$sha" | tar -x -C "$out/tree-$sha.part"
        mv "$out/tree-$sha.part" "$out/tree-$sha"
    fi
    echo "$out/tree-$sha"
}

# The tree's own engine library, built as its CMake project builds it.
build_engine() { # tree, build folder
    cmake -S "$1" -B "$2" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DSOLVANE_ENGINE_ONLY=ON -DSOLVANE_TESTS=OFF -DSOLVANE_DISPATCH="$dispatch" >/dev/null
    cmake --build "$2" -j "$jobs" --target solvane_engine >/dev/null
}

mkdir -p "$out"
base_name=$(git -C "$here" rev-parse --short "$baserev^{commit}")
base_tree=$(tree_of "$baserev")
if [ -n "$newrev" ]; then
    new_name=$(git -C "$here" rev-parse --short "$newrev^{commit}")
    new_tree=$(tree_of "$newrev")
else
    new_name=tree
    new_tree=$here
fi
[ "$new_name" = "$base_name" ] && new_name="$new_name-again"
build_engine "$base_tree" "$out/engine-$base_name"
build_engine "$new_tree" "$out/engine-$new_name"

cmake -S "$here/bench/ab" -B "$out/ab" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DSOLVANE_AB_HARNESS_TREE="$here" \
    -DSOLVANE_AB_BASE_NAME="$base_name" -DSOLVANE_AB_BASE_TREE="$base_tree" \
    -DSOLVANE_AB_BASE_ENGINE="$out/engine-$base_name/engine/libsolvane_engine.a" \
    -DSOLVANE_AB_NEW_NAME="$new_name" -DSOLVANE_AB_NEW_TREE="$new_tree" \
    -DSOLVANE_AB_NEW_ENGINE="$out/engine-$new_name/engine/libsolvane_engine.a" >/dev/null
cmake --build "$out/ab" -j "$jobs" >/dev/null
exec "$out/ab/ab_bench" "$out/ab/$base_name.so" "$out/ab/$new_name.so" "$@"
